/*
 * Moves the boxes listed for an origin chamber, and optionally one address in it, to a destination
 * chamber and optional address. The sai* methods run on the codes held in the shared state and
 * turn them into descriptions and database ids, with 0 standing for nothing chosen. localizar
 * lists the boxes and remembers which origin they were listed for. transferir works on that list,
 * so localizar has to come first and the origin must not change in between. It checks the
 * destination again, moves the boxes one by one inside one transaction and then lists the origin
 * anew.
 */
#include "warehouse/rules/TransferenciaCaixa.h"

#include "warehouse/rules/EnderecamentoSql.h"

#include "common/routines/Rotinas.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <vector>

using fl::db::Query;
namespace tt = textos_transferencia;

namespace textos_transferencia {

QString bloqueado(const QString &motivo)
{
    return QStringLiteral("Endereço não pode ser utilizado porque ele está bloqueado pelo Motivo: \"") + motivo
           + QStringLiteral("\" ! Por favor, verifique!");
}

QString confirmacao(qint64 origem, const QString &descOrigem, qint64 destino, const QString &descDestino)
{
    return QStringLiteral("Todas as caixas da Câmara ") + QString::number(origem) + QStringLiteral(" - ") + descOrigem
           + QStringLiteral(" serão transferidas para a Câmara ") + QString::number(destino) + QStringLiteral(" - ") + descDestino
           + QStringLiteral("! Deseja continuar?");
}

QString mistura(const QString &caixas, const QString &codigo, const QString &descricao)
{
    return QStringLiteral("Já existem ") + caixas + QStringLiteral(" Caixas/Peças do Produto ") + codigo + QStringLiteral(" - ")
           + descricao + QStringLiteral(" endereçadas neste endereço, e não é permitido misturar Produtos! Por favor, verifique!");
}

} // namespace textos_transferencia

// The statement of the grid is set once here; localizar only binds new values and reopens it.
TransferenciaCaixa::TransferenciaCaixa(EstadoTransferencia &estado, TelaTransferencia &tela) : m_estado(estado), m_tela(tela)
{
    Q_Caixas.setSql(QString::fromUtf8(enderecamento_sql::Q_Caixas));
}

// Asked again for each statement, so a change of current company takes effect at the next query.
// Text that is not a number gives 0.
int TransferenciaCaixa::empresa() const
{
    return static_cast<int>(EmpresaAtual().toLongLong());
}

// Leaving the field empty (0) is accepted and clears the description and id. An unknown chamber is
// refused and the code is zeroed too, so a second call on the same state passes as an empty field.
bool TransferenciaCaixa::saiOrigem()
{
    if (m_estado.origem == 0) {
        m_estado.descOrigem.clear();
        m_estado.v_IdCamaraOrigem = 0;
        return true;
    }
    Query q;
    q.setSql(QString::fromUtf8(enderecamento_sql::CamaraOrigem));
    q.param(QStringLiteral("codigo_camara")).setInteger(m_estado.origem);
    q.open();
    if (q.isEmpty()) {
        m_tela.informacao(tt::origemInexistente);
        m_estado.origem = 0;
        m_estado.descOrigem.clear();
        m_estado.v_IdCamaraOrigem = 0;
        return false;
    }
    m_estado.descOrigem = q.field(QStringLiteral("DESCRICAO")).asString();
    m_estado.v_IdCamaraOrigem = q.field(QStringLiteral("ID_CAMARA")).asFloat();
    return true;
}

// The destination chamber must be active and belong to the current company.
bool TransferenciaCaixa::destinoValido()
{
    // On a refusal the state is left untouched, and the caller decides what to clear: saiDestino
    // empties the field, while transferir only reports and stops. On success the id and
    // description are refreshed from the database.
    Query q;
    q.setSql(QString::fromUtf8(enderecamento_sql::CamaraDestino));
    q.param(QStringLiteral("codigo_camara")).setInteger(m_estado.destino);
    q.param(QStringLiteral("codigo_empresa")).setInteger(empresa());
    q.open();
    if (q.isEmpty())
        return false;
    m_estado.descDestino = q.field(QStringLiteral("DESCRICAO")).asString();
    m_estado.v_IdCamaraDestino = q.field(QStringLiteral("ID_CAMARA")).asFloat();
    return true;
}

bool TransferenciaCaixa::saiDestino()
{
    bool aceito = true;
    if (m_estado.destino == 0) {
        m_estado.descDestino.clear();
        m_estado.v_IdCamaraDestino = 0;
    } else if (!destinoValido()) {
        m_tela.informacao(tt::destinoInexistente);
        m_estado.destino = 0;
        m_estado.descDestino.clear();
        m_estado.v_IdCamaraDestino = 0;
        aceito = false;
    }
    // An address chosen for another chamber does not go with this one.
    if (m_estado.v_IdCamaraDestino != m_destinoAceito) {
        // The comparison is by id against the last one handled here, so retyping the same chamber
        // keeps its address. With id 7 handled before, typing the chamber with id 9 clears the
        // address, and so does a refused or empty chamber, whose id is 0.
        m_estado.enderecoDestino = 0;
        m_estado.descEnderecoDestino = QStringLiteral("-");
        m_estado.v_IdEnderecoDestino = 0;
        m_destinoAceito = m_estado.v_IdCamaraDestino;
    }
    return aceito;
}

// The address code is looked up within the origin chamber code, so the origin must be settled
// first. A code that does not exist in that chamber is refused and cleared.
bool TransferenciaCaixa::saiEnderecoOrigem()
{
    if (m_estado.enderecoOrigem == 0) {
        m_estado.descEnderecoOrigem = QStringLiteral("-");
        m_estado.v_IdEnderecoOrigem = 0;
        return true;
    }
    Query q;
    q.setSql(QString::fromUtf8(enderecamento_sql::EnderecoDaCamara));
    q.param(QStringLiteral("codigo_camara")).setInteger(m_estado.origem);
    q.param(QStringLiteral("busca")).setInteger(m_estado.enderecoOrigem);
    q.open();
    if (q.isEmpty()) {
        m_tela.aviso(tt::enderecoNaoLocalizado);
        m_estado.enderecoOrigem = 0;
        m_estado.descEnderecoOrigem = QStringLiteral("-");
        m_estado.v_IdEnderecoOrigem = 0;
        return false;
    }
    m_estado.descEnderecoOrigem = q.field(QStringLiteral("DESCRICAO")).asString();
    m_estado.v_IdEnderecoOrigem = q.field(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).asFloat();
    return true;
}

// The destination address in the destination chamber, not blocked. With `mostra` the refusal
// is shown; in every refusal the address is no longer chosen.
bool TransferenciaCaixa::enderecoDestinoValido(bool mostra)
{
    Query q;
    q.setSql(QString::fromUtf8(enderecamento_sql::EnderecoDaCamara));
    q.param(QStringLiteral("codigo_camara")).setInteger(m_estado.destino);
    q.param(QStringLiteral("busca")).setInteger(m_estado.enderecoDestino);
    q.open();
    if (q.isEmpty()) {
        if (mostra)
            m_tela.aviso(tt::enderecoNaoLocalizado);
        m_estado.enderecoDestino = 0;
        m_estado.descEnderecoDestino = QStringLiteral("-");
        m_estado.v_IdEnderecoDestino = 0;
        return false;
    }
    const double id = q.field(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).asFloat();
    // A row from this query means the address is blocked and carries the reason; no row means it
    // may be used.
    Query b;
    b.setSql(QString::fromUtf8(enderecamento_sql::BloqueioEndereco));
    b.param(QStringLiteral("ID_ENDERECO")).setFloat(id);
    b.open();
    if (!b.isEmpty()) {
        if (mostra)
            m_tela.mensagemEstacao(tt::bloqueado(b.field(QStringLiteral("DESCRICAO")).asString()));
        // Unlike an unknown address, a blocked one keeps its typed code and loses only its id.
        // Because the code stays above 0, transferir checks the address again instead of treating
        // it as not given.
        m_estado.v_IdEnderecoDestino = 0;
        return false;
    }
    m_estado.descEnderecoDestino = q.field(QStringLiteral("DESCRICAO")).asString();
    m_estado.v_IdEnderecoDestino = id;
    return true;
}

bool TransferenciaCaixa::saiEnderecoDestino()
{
    if (m_estado.enderecoDestino == 0) {
        m_estado.descEnderecoDestino = QStringLiteral("-");
        m_estado.v_IdEnderecoDestino = 0;
        return true;
    }
    return enderecoDestinoValido(true);
}

void TransferenciaCaixa::localizar()
{
    // The chamber comes before the address because the address lookup uses the chamber code. The
    // results are not tested: a refused field has already been set to 0, and the grid opens with
    // that value.
    saiOrigem();
    saiEnderecoOrigem();
    Q_Caixas.close();
    Q_Caixas.param(QStringLiteral("codigo_camara")).setInteger(m_estado.origem);
    Q_Caixas.param(QStringLiteral("id_endereco_almoxarifado")).setFloat(m_estado.v_IdEnderecoOrigem);
    Q_Caixas.param(QStringLiteral("codigo_empresa")).setInteger(empresa());
    Q_Caixas.open();
    // Remembers the origin this list belongs to; transferir compares both values with the state
    // before moving anything.
    m_localizado = true;
    m_origemLocalizada = m_estado.origem;
    m_enderecoLocalizado = m_estado.v_IdEnderecoOrigem;
    m_tela.caixasAtualizadas();
}

void TransferenciaCaixa::transferir()
{
    // The grid must still match the origin on the screen. If it was listed for address id 40 and
    // the address was then cleared, 0 differs from 40 and the user is told to refresh first.
    if (!m_localizado || !Q_Caixas.active() || m_origemLocalizada != m_estado.origem
        || m_enderecoLocalizado != m_estado.v_IdEnderecoOrigem) {
        m_tela.aviso(tt::atualize);
        return;
    }
    if (Q_Caixas.isEmpty()) {
        m_tela.aviso(tt::semCaixas);
        return;
    }
    if (!m_tela.pergunta(tt::confirmacao(m_estado.origem, m_estado.descOrigem, m_estado.destino, m_estado.descDestino)))
        return;
    // The ids are tested, not the typed codes, since an id above 0 exists only after a chamber was
    // found in the database.
    if (m_estado.v_IdCamaraOrigem <= 0 || m_estado.v_IdCamaraDestino <= 0) {
        m_tela.aviso(tt::informeCamaras);
        return;
    }
    if (m_estado.v_IdCamaraOrigem == m_estado.v_IdCamaraDestino) {
        m_tela.aviso(tt::camarasIguais);
        return;
    }
    // The destination is checked again: it may have changed in the database since it was typed.
    if (!destinoValido()) {
        m_tela.informacao(tt::destinoInexistente);
        return;
    }
    // The address is optional: with code 0 this check is skipped and the boxes go to the chamber
    // alone.
    if (m_estado.enderecoDestino > 0 && !enderecoDestinoValido(true))
        return;

    struct Caixa {
        double id;
        QString numero;
    };
    // The ids and numbers are copied out of the grid first, so the loop and its total do not
    // depend on the query while boxes are being moved.
    std::vector<Caixa> caixas;
    const int colId = Q_Caixas.fieldIndex(QStringLiteral("ID_LOTE_ENTRADA"));
    const int colNumero = Q_Caixas.fieldIndex(QStringLiteral("NUMERO_CAIXA"));
    for (const auto &linha : Q_Caixas.allRows())
        caixas.push_back({linha.at(static_cast<size_t>(colId)).toDouble(), linha.at(static_cast<size_t>(colNumero)).toString()});
    const int total = static_cast<int>(caixas.size());

    fl::db::Database *db = fl::db::Database::find(QStringLiteral("Data_Base"));
    if (!db)
        throw fl::db::DbError(QStringLiteral("unknown database name 'Data_Base'"));
    // Ends the progress display on whichever way the function is left, an exception included. It
    // is declared outside the transaction block, so on the normal path it runs after the commit
    // and after the grid is listed again.
    struct Fim {
        TelaTransferencia &tela;
        ~Fim() { tela.progresso(0, 0, QString()); }
    } fim{m_tela};
    {
        fl::db::TransactionGuard transacao(*db);
        m_tela.progresso(1, total, QString());
        for (int i = 0; i < total; ++i) {
            // The index starts at 0 and the display at 1: with three boxes, i = 0 shows
            // "Transferindo 1 de 3".
            m_tela.progresso(i + 1, total, QStringLiteral("Transferindo %1 de %2").arg(i + 1).arg(total));
            Query m;
            m.setSql(QString::fromUtf8(enderecamento_sql::MisturaCaixas));
            m.param(QStringLiteral("id_camara")).setFloat(m_estado.v_IdCamaraDestino);
            m.param(QStringLiteral("id_endereco")).setFloat(m_estado.v_IdEnderecoDestino);
            m.param(QStringLiteral("numero_caixa")).setText(caixas[static_cast<size_t>(i)].numero);
            m.open();
            if (!m.isEmpty()) {
                // The boxes moved before the conflict stay moved.
                m_tela.mensagemEstacao(tt::mistura(m.field(QStringLiteral("CAIXAS_ENDERECADAS")).asString(),
                                                   m.field(QStringLiteral("CODIGO_PRODUTO")).asString(),
                                                   m.field(QStringLiteral("DESCRICAO")).asString()));
                // Leaves only the loop, so control still reaches the commit. With a conflict at
                // box 4 of 10, boxes 1 to 3 are committed and 4 to 10 are not sent.
                break;
            }
            Query t;
            t.setSql(QString::fromUtf8(enderecamento_sql::TransferirCaixa));
            t.param(QStringLiteral("p_id_camara_destino")).setFloat(m_estado.v_IdCamaraDestino);
            t.param(QStringLiteral("id_lote_entrada")).setFloat(caixas[static_cast<size_t>(i)].id);
            // Without a destination address the parameter is null, not 0, although the mixing
            // query above receives the id as it stands.
            if (m_estado.enderecoDestino > 0)
                t.param(QStringLiteral("id_endereco")).setFloat(m_estado.v_IdEnderecoDestino);
            else
                t.param(QStringLiteral("id_endereco")).setNull();
            t.execSql();
        }
        // Reached after a full run and after a mixing conflict alike. An exception from a
        // statement in the loop skips it.
        transacao.commit();
    }
    // Lists the origin again after the commit, so the grid reflects the moves and a further
    // transfer starts from a fresh list.
    localizar();
}

QString TransferenciaCaixa::sqlPesquisaOrigem() const
{
    // The company number is written into the text itself, so the lookup receives a statement with
    // no company parameter left to bind.
    return QString::fromUtf8(enderecamento_sql::PesquisaCamaraOrigem).arg(empresa());
}

QString TransferenciaCaixa::sqlPesquisaDestino() const
{
    return QString::fromUtf8(enderecamento_sql::PesquisaCamaraDestino).arg(empresa());
}

// The chamber code is passed in rather than read from the state, so one statement can serve the
// origin and the destination lookup.
QString TransferenciaCaixa::sqlPesquisaEndereco(qint64 codigoCamara) const
{
    return QString::fromUtf8(enderecamento_sql::PesquisaEnderecoCamara).arg(codigoCamara);
}
