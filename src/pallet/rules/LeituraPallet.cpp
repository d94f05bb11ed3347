/*
 * Turns each scanned text into either a pallet selection or the attachment of a box to the current
 * pallet. ComDataPacketLeitorPacket picks the path by the leading letter; LePallet loads the
 * pallet, and LeCaixa runs its checks and hands an accepted box to anexaCaixa, which writes it in
 * a transaction. The steps share EstadoPallet and the open queries of DadosPallet, so a later step
 * depends on what an earlier one loaded. Refusals are shown through TelaLeitura, while a failed
 * write leaves as ErroInsercaoEtiqueta.
 */
#include "pallet/rules/LeituraPallet.h"

#include "pallet/rules/CodigoBarras.h"
#include "pallet/rules/DadosPallet.h"
#include "pallet/rules/PalletSql.h"

#include "common/routines/Rotinas.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLeitura, "floorline.pallet", QtWarningMsg)

using fl::db::Query;

namespace textos_leitura {

QString jaPertence(const QString &idPallet)
{
    return QStringLiteral("Esta Etiqueta já pertence ao Pallet ") + idPallet + QStringLiteral("!");
}

QString pertenceOutro(const QString &idPallet)
{
    return QStringLiteral("Esta Etiqueta pertence ao Pallet \"") + idPallet
           + QStringLiteral("\" que não está em montagem neste momento.") + QStringLiteral("\rDeseja abrir o pallet para montagem?");
}

QString outroContrato(const QString &idOrdemVenda)
{
    return QStringLiteral("Esta caixa não pertence ao contrato (Ordem Venda) nº ") + idOrdemVenda;
}

QString falhaInsercao(const QString &mensagemBanco)
{
    return mensagemBanco + QStringLiteral("\r") + QStringLiteral("Problemas na inserção da Etiqueta.") + QStringLiteral("\r")
           + QStringLiteral("Processo Cancelado!");
}

} // namespace textos_leitura

namespace {

// A number kept as text or as a database value, compared as the screen compares ids.
bool mesmoId(const QVariant &a, const QVariant &b)
{
    // Two nulls count as the same id, and one null never matches a value. Otherwise numbers are
    // compared by value, so "0512" equals 512.0; if either side is not numeric, the trimmed texts
    // are compared.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool okA = false;
    bool okB = false;
    const double x = a.toString().trimmed().toDouble(&okA);
    const double y = b.toString().trimmed().toDouble(&okB);
    if (okA && okB)
        return x == y;
    return a.toString().trimmed() == b.toString().trimmed();
}

qint64 numeroOuZero(const QVariant &v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

QString texto(const QVariant &v)
{
    if (v.isNull())
        return QString();
    // A whole double is written as an integer, so 512.0 gives "512". LeCaixa puts this text after
    // "P" to build a pallet code, where a decimal part or exponent would not belong.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == static_cast<double>(static_cast<qint64>(d)))
            return QString::number(static_cast<qint64>(d));
    }
    return v.toString();
}

// Holds the busy flag for the length of one read. The destructor clears it on early returns and on
// exceptions too; otherwise one failed attach would make every later packet be dropped.
class Processando {
public:
    explicit Processando(bool &flag) : m_flag(flag) { m_flag = true; }
    ~Processando() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

ErroInsercaoEtiqueta::ErroInsercaoEtiqueta(const QString &texto)
    : std::runtime_error(texto.toStdString()), m_texto(texto)
{
}

LeituraPallet::LeituraPallet(DadosPallet &dados, EstadoPallet &estado, TelaLeitura &tela)
    : m_dados(dados), m_estado(estado), m_tela(tela)
{
}

void LeituraPallet::ComDataPacketLeitorPacket(const QString &entrada)
{
    if (m_processando) {
        // The read in progress (or its message) owns the reader; its buffers are emptied when
        // it ends, so what arrived meanwhile is not read.
        ++m_descartados;
        qCInfo(lcLeitura) << "reader packet dropped during a read";
        return;
    }
    Processando guarda(m_processando);

    m_estado.DadosEntrada = entrada.trimmed();
    m_dados.LocalizaParametros(static_cast<int>(m_estado.DadosEntrada.size()), QString());
    // Either case of the letter selects the pallet path. Everything else, an empty text included,
    // is handled as a box, and only that path requires the barcode parameters.
    if (m_estado.DadosEntrada.left(1).toUpper() == QLatin1String("P")) {
        m_tela.SuspendeLeituraPorta();
        LePallet();
        m_tela.ReiniciaLeituraPorta();
    } else {
        if (m_dados.Q_ParametoCodigoBarras.isEmpty()) {
            m_tela.mensagem(textos_leitura::naoParametrizado);
            return;
        }
        m_tela.SuspendeLeituraPorta();
        LeCaixa();
        m_tela.ReiniciaLeituraPorta();
        m_tela.encerrarSegueLinha();
    }
    m_estado.DadosEntrada.clear();
    // Done after the read because the read may have moved the grid to another row or added a box
    // to the pallet.
    m_dados.abreTotais(m_tela.valorGrade(QStringLiteral("ID_PALLET")));
}

void LeituraPallet::LePallet()
{
    // Cleared before anything is checked, so an empty or wrongly prefixed code leaves no current
    // pallet instead of the previous one.
    m_estado.numero_pallet.clear();
    if (m_estado.DadosEntrada.isEmpty())
        return;
    const QString codigo = m_estado.DadosEntrada.trimmed();
    if (codigo.left(1).toUpper() != QLatin1String("P")) {
        m_tela.mensagem(textos_leitura::palletInvalido);
        return;
    }
    // Skips the "P" and keeps at most 14 characters: "P00000000000512" gives "00000000000512", and
    // the shorter "P512" built by LeCaixa gives "512".
    m_estado.numero_pallet = codigo.mid(1, 14);
    const double id = numeroPallet(m_estado.numero_pallet);
    Query q;
    q.setSql(QString::fromUtf8(pallet_sql::PalletPorId));
    q.param(QStringLiteral("id_pallet")).setFloat(id);
    q.open();
    if (q.isEmpty()) {
        m_tela.mensagem(textos_leitura::palletNaoCadastrado);
        return;
    }
    // Copied while the row is still open, since the query is closed before the value is used.
    const QString situacao = q.field(QStringLiteral("SITUACAO")).asString();
    q.close();

    // The pallet joins list 0 before the grid is reopened. The same list later selects the pallets
    // whose layouts listaLayoutsGrf gathers.
    InsereClausulaIn(0, id);
    m_tela.AtualizaGradePallets();
    m_dados.abreBuscaPallet(id);
    // The closed state is tested first, so a pallet already in "E" is only announced and not
    // closed a second time. A full pallet that is still open is closed here, by the read itself.
    if (situacao == QLatin1String("E")) {
        m_tela.mensagem(textos_leitura::palletEncerrado);
    } else if (m_dados.palletCompleto()) {
        Query fecha;
        fecha.setSql(QString::fromUtf8(pallet_sql::FecharPallet));
        fecha.param(QStringLiteral("id_pallet")).setFloat(id);
        fecha.execSql();
        m_tela.mensagem(textos_leitura::palletConcluido);
    } else {
        m_tela.TocaSomOk();
    }
}

// Runs the checks in a fixed order and stops at the first refusal, so anexaCaixa is reached only
// by a box that passed them all. The first checks look at the grid's row, the later ones at the
// pallet in numero_pallet.
void LeituraPallet::LeCaixa()
{
    const QString codigo = m_estado.DadosEntrada.trimmed();
    const PosicaoNumeroCaixa pos = LocalizaNumeroCaixa(m_dados, static_cast<int>(m_estado.DadosEntrada.size()),
                                                       static_cast<int>(EmpresaAtual().toLongLong()));
    const std::optional<QString> numero = RecortaNumeroCaixa(codigo, pos.posicao, pos.digitos);
    if (!numero)
        return;
    const QString numeroCaixa = numero->trimmed();

    // Stays open after this method's checks: the box lambda reads its fields from it, and
    // anexaCaixa takes ID_LOTE_ENTRADA from the same row.
    Query &caixa = m_dados.Q_LoteEntrada;
    caixa.close();
    caixa.param(QStringLiteral("numero_caixa")).setText(numeroCaixa);
    caixa.open();
    if (caixa.isEmpty()) {
        m_tela.mensagem(textos_leitura::etiquetaNaoLocalizada);
        return;
    }
    auto box = [&](const char *campo) { return DadosPallet::valor(caixa, QString::fromLatin1(campo)); };

    // The box's product line must be of the kind of the boxes already on the grid's pallet.
    const QVariant palletGrade = m_tela.valorGrade(QStringLiteral("ID_PALLET"));
    Query &linha = m_dados.Q_ValidaOrigemLinha;
    linha.close();
    linha.param(QStringLiteral("id_pallet")).setValue(palletGrade.isNull() ? QVariant() : QVariant(palletGrade.toDouble()));
    linha.param(QStringLiteral("origem")).setValue(box("ORIGEM"));
    linha.open();
    // A returned row means a conflict, so an empty result lets the box through.
    const bool outraLinha = !linha.isEmpty();
    linha.close();
    if (outraLinha) {
        m_tela.mensagem(textos_leitura::linhaDiferente);
        return;
    }

    // A box that already has a pallet is never attached again. If it is on 512 while the grid
    // shows 700, a Yes rewrites the input as "P512" and LePallet opens that pallet; a No changes
    // nothing.
    const QVariant palletCaixa = box("ID_PALLET");
    if (!palletCaixa.isNull()) {
        const QString id = texto(palletCaixa);
        if (!mesmoId(palletCaixa, palletGrade)) {
            if (m_tela.pergunta(textos_leitura::pertenceOutro(id))) {
                m_estado.DadosEntrada = QStringLiteral("P") + id;
                LePallet();
            }
        } else {
            m_tela.mensagem(textos_leitura::jaPertence(id));
        }
        return;
    }

    if (numeroOuZero(box("EXPEDIDO")) == 1) {
        m_tela.mensagem(textos_leitura::expedida);
        return;
    }
    if (numeroOuZero(box("CANCELADO")) == 1) {
        m_tela.mensagem(textos_leitura::cancelada);
        return;
    }

    // Applies only when the pallet has a destination and the blocking parameter is 1. A box
    // without a destination counts as 0, so it differs from any pallet that has one.
    const qint64 destinoPallet = numeroOuZero(m_tela.valorGrade(QStringLiteral("ID_DESTINO_ABATE")));
    if (destinoPallet != 0 && destinoPallet != numeroOuZero(box("ID_DESTINO_ABATE"))
        && m_dados.utilizaBloqDestinoPalletOv() == 1) {
        m_tela.mensagem(textos_leitura::destinoDiferente);
        return;
    }

    // Loads the row that the remaining checks read and from which anexaCaixa takes the pallet and
    // chamber ids, so it must come before both.
    m_dados.abreBuscaPallet(m_estado.numero_pallet);
    auto pallet = [&](const char *campo) { return DadosPallet::valor(m_dados.Q_BuscaPallet, QString::fromLatin1(campo)); };

    const QVariant produtoPallet = pallet("CODIGO_PRODUTO");
    const QString produtoCaixa = box("COD_PRODUTO").toString();
    // A type "N" pallet with a product also accepts a box whose product leads to it through
    // Q_Similar. With pallet product "100", a box of "105" passes if the lookup for "105" returns
    // "100". Codes are compared as text, so "0100" and "100" differ.
    if (pallet("TIPO_PALLET").toString() == QLatin1String("N") && !produtoPallet.isNull()
        && produtoPallet.toString() != produtoCaixa) {
        Query &similar = m_dados.Q_Similar;
        similar.close();
        similar.param(QStringLiteral("codigo_produto")).setText(produtoCaixa);
        similar.open();
        const QVariant pai = DadosPallet::valor(similar, QStringLiteral("CODIGO_PRODUTO"));
        similar.close();
        if (pai.isNull() || pai.toString() != produtoPallet.toString()) {
            m_tela.mensagem(textos_leitura::produtoInvalido);
            return;
        }
    }

    // A pallet without a contract takes boxes of any order. With one, a box that has no order
    // counts as 0 and is refused unless the contract is also 0.
    const QVariant contratoPallet = pallet("ID_ORDEM_VENDA");
    if (!contratoPallet.isNull() && numeroOuZero(box("ID_ORDEM_VENDA")) != contratoPallet.toLongLong()) {
        m_tela.mensagem(textos_leitura::outroContrato(texto(contratoPallet)));
        return;
    }

    if (m_dados.palletCompleto()) {
        // Closed through B_Encerrar; when that is disabled (the pallet is "COMPLETO") the read
        // is refused aloud, never swallowed.
        if (!m_tela.pressionaEncerrar())
            m_tela.mensagem(textos_leitura::palletJaConcluido);
        return;
    }

    anexaCaixa(numeroCaixa);
}

void LeituraPallet::anexaCaixa(const QString &numeroCaixa)
{
    fl::db::Database *db = fl::db::Database::find(QStringLiteral("Data_Base"));
    if (!db)
        throw fl::db::DbError(QStringLiteral("unknown database name 'Data_Base'"));
    // A transaction that is already open is joined rather than nested, and the commit or rollback
    // below then ends it as a whole.
    if (!db->inTransaction())
        db->startTransaction();

    // Keeps the failure until the grid has been refreshed and the label printed; it is thrown only
    // as the last step.
    std::exception_ptr falha;
    try {
        Query q;
        q.setSql(QString::fromUtf8(pallet_sql::AdicionaCaixaPallet));
        const QVariant idPallet = DadosPallet::valor(m_dados.Q_BuscaPallet, QStringLiteral("ID_PALLET"));
        const QVariant idCamara = DadosPallet::valor(m_dados.Q_BuscaPallet, QStringLiteral("ID_CAMARA"));
        const QVariant idCaixa = DadosPallet::valor(m_dados.Q_LoteEntrada, QStringLiteral("ID_LOTE_ENTRADA"));
        auto numero = [](const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toDouble()); };
        q.param(QStringLiteral("id_pallet")).setValue(numero(idPallet));
        q.param(QStringLiteral("id_camara")).setValue(numero(idCamara));
        q.param(QStringLiteral("id_lote_entrada")).setValue(numero(idCaixa));
        q.execSql();
        m_tela.TocaSomOk();
    } catch (const std::exception &e) {
        // After this rollback no transaction is open, so the commit after the catch block is
        // skipped for a failed attach.
        if (db->inTransaction())
            db->rollback();
        // The rethrow at the end skips the ReiniciaLeituraPorta call in ComDataPacketLeitorPacket,
        // so the port is not restarted there after a failed attach.
        m_tela.SuspendeLeituraPorta();
        const auto *dbError = dynamic_cast<const fl::db::DbError *>(&e);
        const QString mensagem = dbError ? dbError->message() : QString::fromUtf8(e.what());
        falha = std::make_exception_ptr(ErroInsercaoEtiqueta(textos_leitura::falhaInsercao(mensagem)));
    }
    // Committed before the grid is reopened and before any label is printed, so neither runs while
    // the attach is still pending.
    if (db->inTransaction())
        db->commit();
    m_tela.AtualizaGradePallets();
    if (m_estado.ImprimeLayoutCaixa) {
        if (!falha) {
            m_tela.ImprimeEtiquetaCaixa(numeroCaixa);
        } else {
            // The label is still printed after a failed attach, but the attach's failure is
            // what the operator must see, not a stop of the printing.
            try {
                m_tela.ImprimeEtiquetaCaixa(numeroCaixa);
            } catch (...) {
            }
        }
    }
    if (falha)
        std::rethrow_exception(falha);
}

void LeituraPallet::encerraPallet()
{
    // The grid's pallet is only a fallback, but once taken it is stored and remains the current
    // pallet after the closing.
    if (m_estado.numero_pallet.isEmpty())
        m_estado.numero_pallet = texto(m_tela.valorGrade(QStringLiteral("ID_PALLET")));
    m_dados.abreBuscaPallet(m_estado.numero_pallet);
    Query fecha;
    fecha.setSql(QString::fromUtf8(pallet_sql::FecharPallet));
    fecha.param(QStringLiteral("id_pallet")).setFloat(numeroPallet(m_estado.numero_pallet));
    fecha.execSql();
    m_tela.mensagem(textos_leitura::palletJaConcluido);
}
