/*
 * Carries out the manual withdrawal of a box from a pallet and the manual addition or transfer of
 * a box to one, with helpers to extract a box number from a barcode and to check, dismantle or
 * close a pallet. The two manual operations talk to the user through a TelaAlocacao, return
 * Recusada when a rule or the user stops them, and run their database block through emTransacao.
 * Database failures there end in a rollback and an exception rather than a result value. The
 * smaller helpers open no transaction themselves.
 */
#include "pallet/rules/RetiradaPallet.h"

#include "pallet/rules/CodigoBarras.h"
#include "pallet/rules/DadosPallet.h"
#include "pallet/rules/LeituraPallet.h"
#include "pallet/rules/PalletSql.h"
#include "pallet/rules/TelasPalletSql.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

using fl::db::Query;

namespace textos_retirada {

QString perguntaRetirada(const QString &idPallet)
{
    return QStringLiteral("Confirma a retirada da caixa do Pallet ") + idPallet + QStringLiteral(" ?");
}

QString perguntaTransferencia(const QString &idPallet)
{
    return QStringLiteral("Esta Etiqueta já pertence ao Pallet ") + idPallet + QStringLiteral("!    Deseja fazer a transferência?");
}

QString outroContrato(const QString &idOrdemVenda)
{
    return QStringLiteral("Esta caixa não pertence ao contrato(Ordem Venda) nº ") + idOrdemVenda;
}

QString falhaExclusao(const QString &mensagemBanco)
{
    return mensagemBanco + QStringLiteral("\r") + QStringLiteral("Problemas na exclusão da Etiqueta.") + QStringLiteral("\r")
           + QStringLiteral("Processo Cancelado!");
}

} // namespace textos_retirada

// Gives ids one spelling whatever type the database returned: 123, 123.0 and "0123" all become
// "123", while "12.5" or non-numeric text is kept as it is and null becomes empty. The pallet
// comparison in adicionaCaixaManual relies on this.
QString textoId(const QVariant &v)
{
    if (v.isNull())
        return QString();
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    if (ok && d == static_cast<double>(static_cast<qint64>(d)))
        return QString::number(static_cast<qint64>(d));
    return v.toString();
}

namespace {

// Keeps null as null, so that an absent id is bound as SQL NULL and not as id 0.
QVariant numero(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}

// Treats null as 0, which suits flags and ids where 0 means none; it must not be used for values
// to be written.
qint64 numeroOuZero(const QVariant &v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

// A column missing from the query reads as null instead of failing, so a misspelt name shows up
// only as a rule that behaves as if the value were unset.
QVariant campo(const Query &q, const char *nome)
{
    if (q.fieldIndex(QString::fromLatin1(nome)) < 0)
        return {};
    return DadosPallet::valor(q, QString::fromLatin1(nome));
}

fl::db::Database &base()
{
    fl::db::Database *db = fl::db::Database::find(QStringLiteral("Data_Base"));
    if (!db)
        throw fl::db::DbError(QStringLiteral("unknown database name 'Data_Base'"));
    return *db;
}

QString mensagemErro(const std::exception &e)
{
    const auto *dbError = dynamic_cast<const fl::db::DbError *>(&e);
    return dbError ? dbError->message() : QString::fromUtf8(e.what());
}

// Runs `passo` in a transaction of the shared connection (opened unless one is open) and
// commits; on a failure rolls back, suspends the reader and raises `erro(database message)`.
template <class Passo, class Erro>
void emTransacao(TelaAlocacao &tela, Passo passo, Erro erro)
{
    fl::db::Database &db = base();
    // Joins a transaction that is already open, but still ends it below: work the caller had
    // pending is committed or rolled back together with this step.
    if (!db.inTransaction())
        db.startTransaction();
    try {
        passo();
    } catch (const std::exception &e) {
        if (db.inTransaction())
            db.rollback();
        tela.suspendeLeitor();
        // The handler is expected to throw. If it returned, emTransacao would return normally
        // after the rollback and the caller would report Feita.
        erro(mensagemErro(e));
    }
    if (db.inTransaction())
        db.commit();
}

} // namespace

NumeroCaixaLido numeroCaixaDoCodigo(DadosPallet &dados, const QString &codigo, int empresa)
{
    NumeroCaixaLido r;
    const QString texto = codigo.trimmed();
    // The length of the code selects its layout, so blanks are trimmed first; one extra space
    // would look up a different layout. With no layout for that length, the result goes back with
    // its initial state and no number.
    dados.LocalizaParametros(static_cast<int>(texto.size()), QString());
    if (dados.Q_ParametoCodigoBarras.isEmpty())
        return r;
    const PosicaoNumeroCaixa pos = LocalizaNumeroCaixa(dados, static_cast<int>(texto.size()), empresa);
    const std::optional<QString> cortado = RecortaNumeroCaixa(texto, pos.posicao, pos.digitos);
    // Set before the checks so that a failed cut returns Invalido. The trimmed piece must have
    // exactly the configured size: with 10 digits expected, a piece of 9 characters is refused.
    r.resultado = NumeroCaixaLido::Resultado::Invalido;
    if (!cortado || cortado->trimmed().size() != pos.digitos)
        return r;
    r.resultado = NumeroCaixaLido::Resultado::Ok;
    r.numero = cortado->trimmed();
    return r;
}

// Opens no transaction and checks nothing, so callers wrap it as retiraCaixaManual does. The
// chamber is bound as null because a withdrawal has no target chamber to pass.
void retiraCaixaPallet(const QVariant &idLoteEntrada)
{
    Query q;
    q.setSql(QString::fromUtf8(telas_pallet_sql::RetiraCaixaPallet));
    q.param(QStringLiteral("id_lote_entrada")).setValue(numero(idLoteEntrada));
    q.param(QStringLiteral("id_camara")).setNull();
    q.execSql();
}

// Only reads: desmontaPallet does no checks of its own, so this has to be called and its answer
// respected beforehand.
PalletDesmontagem verificaPalletDesmontagem(double idPallet)
{
    Query q;
    q.setSql(QString::fromUtf8(telas_pallet_sql::PalletPorId));
    q.param(QStringLiteral("id_pallet")).setFloat(idPallet);
    q.open();
    if (q.isEmpty())
        return PalletDesmontagem::NaoCadastrado;
    if (!q.field(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).isNull())
        return PalletDesmontagem::Enderecado;
    return PalletDesmontagem::Ok;
}

// An unknown pallet gives false, just like one without an address; verificaPalletDesmontagem tells
// the two apart.
bool palletEnderecado(double idPallet)
{
    Query q;
    q.setSql(QString::fromUtf8(telas_pallet_sql::EnderecoPallet));
    q.param(QStringLiteral("id_pallet")).setFloat(idPallet);
    q.open();
    return !q.isEmpty() && !q.field(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).isNull();
}

void desmontaPallet(double idPallet)
{
    Query q;
    q.setSql(QString::fromUtf8(telas_pallet_sql::DesmontarPallet));
    q.param(QStringLiteral("id_pallet")).setFloat(idPallet);
    q.execSql();
}

// The block commits, so calling this within a larger transaction ends that transaction.
void fechaPallet(double idPallet)
{
    Query q;
    q.setSql(QString::fromUtf8(pallet_sql::FecharPallet));
    q.param(QStringLiteral("id_pallet")).setFloat(idPallet);
    q.execSql();
}

// Expects the query to stand on the box's row. Nothing is written before the user confirms, and a
// database failure surfaces as a runtime_error carrying the deletion text.
ResultadoAlocacao retiraCaixaManual(const Query &caixa, TelaAlocacao &tela)
{
    const QVariant idPallet = campo(caixa, "ID_PALLET");
    if (idPallet.isNull()) {
        tela.mensagem(textos_retirada::semPallet);
        return ResultadoAlocacao::Recusada;
    }
    if (!tela.pergunta(textos_retirada::perguntaRetirada(textoId(idPallet))))
        return ResultadoAlocacao::Recusada;
    emTransacao(
        tela,
        [&] {
            retiraCaixaPallet(campo(caixa, "ID_LOTE_ENTRADA"));
            tela.somOk();
        },
        [](const QString &m) { throw std::runtime_error(textos_retirada::falhaExclusao(m).toStdString()); });
    return ResultadoAlocacao::Feita;
}

// Runs the checks in order and stops at the first that fails, so the user sees one reason at a
// time and nothing is written until all have passed. Box and destination rules come first, then
// the pallet is loaded again for the product, contract and capacity rules.
ResultadoAlocacao adicionaCaixaManual(DadosPallet &dados, const Query &caixa, const Query &palletManual, TelaAlocacao &tela)
{
    if (!caixa.active() || caixa.isEmpty() || caixa.eof()) {
        tela.mensagem(textos_retirada::etiquetaNaoLocalizada);
        return ResultadoAlocacao::Recusada;
    }
    const QVariant idP = campo(palletManual, "ID_PALLET");
    if (idP.isNull()) {
        // No valid pallet chosen: never work on "pallet 0".
        tela.mensagem(textos_retirada::informePallet);
        return ResultadoAlocacao::Recusada;
    }
    const QVariant palletCaixa = campo(caixa, "ID_PALLET");
    if (!palletCaixa.isNull()) {
        if (textoId(palletCaixa) == textoId(idP)) {
            tela.mensagemFixa(textos_retirada::jaNestePallet, 20);
            return ResultadoAlocacao::Recusada;
        }
        // Agreeing only lets the remaining checks go on; the box can still be refused. No separate
        // withdrawal is made for a transfer, the same add block receives the box with its new
        // pallet.
        if (!tela.perguntaFixa(textos_retirada::perguntaTransferencia(textoId(palletCaixa)), 16))
            return ResultadoAlocacao::Recusada;
    }
    if (numeroOuZero(campo(caixa, "EXPEDIDO")) == 1) {
        tela.mensagem(textos_leitura::expedida);
        return ResultadoAlocacao::Recusada;
    }
    if (numeroOuZero(campo(caixa, "CANCELADO")) == 1) {
        tela.mensagem(textos_leitura::cancelada);
        return ResultadoAlocacao::Recusada;
    }
    // The flags treat null differently in effect: a null EXPEDIDO or CANCELADO lets the box
    // through, but a null LIBERADO reads as 0 and refuses it.
    if (numeroOuZero(campo(caixa, "LIBERADO")) == 0) {
        tela.mensagem(textos_retirada::naoLiberada);
        return ResultadoAlocacao::Recusada;
    }

    const qint64 destinoPallet = numeroOuZero(campo(palletManual, "ID_DESTINO_ABATE"));
    // Applies only when the pallet has a destination and the parameter is on. For a pallet with
    // destination 3, a box without one reads as 0 and is refused.
    if (destinoPallet != 0 && destinoPallet != numeroOuZero(campo(caixa, "ID_DESTINO_ABATE"))
        && dados.utilizaBloqDestinoPalletOv() == 1) {
        tela.mensagem(textos_leitura::destinoDiferente);
        return ResultadoAlocacao::Recusada;
    }

    dados.abreBuscaPallet(idP.toDouble());
    const Query &busca = dados.Q_BuscaPallet;
    const QVariant produtoPallet = campo(busca, "CODIGO_PRODUTO");
    const QString produtoCaixa = campo(caixa, "COD_PRODUTO").toString();
    // Only type 'N' pallets with a product are tied to it; others accept any product here. A
    // different code still passes if the pallet's product is among the box product's parents: with
    // parents 100 and 150, a 200 box may join a 100 pallet.
    if (campo(busca, "TIPO_PALLET").toString() == QLatin1String("N") && !produtoPallet.isNull()
        && produtoPallet.toString() != produtoCaixa) {
        Query &similar = dados.Q_Similar;
        similar.close();
        similar.param(QStringLiteral("codigo_produto")).setText(produtoCaixa);
        similar.open();
        bool similarDoPallet = false;
        for (; !similar.eof(); similar.next())
            if (similar.field(QStringLiteral("CODIGO_PRODUTO")).asString() == produtoPallet.toString())
                similarDoPallet = true;
        similar.close();
        if (!similarDoPallet) {
            tela.mensagem(textos_leitura::produtoInvalido);
            tela.reiniciaLeitor();
            return ResultadoAlocacao::Recusada;
        }
    }

    const QVariant contratoPallet = campo(busca, "ID_ORDEM_VENDA");
    // A pallet without a contract takes boxes of any contract. On a pallet for contract 77, a box
    // with no contract reads as 0 and is refused.
    if (!contratoPallet.isNull() && numeroOuZero(campo(caixa, "ID_ORDEM_VENDA")) != contratoPallet.toLongLong()) {
        tela.mensagem(textos_retirada::outroContrato(textoId(contratoPallet)));
        return ResultadoAlocacao::Recusada;
    }

    // A full pallet is handed to the screen for closing and the box is not added; Encerrada tells
    // the caller that this box still needs a pallet.
    if (dados.palletCompleto()) {
        tela.encerraPallet(textoId(idP));
        return ResultadoAlocacao::Encerrada;
    }

    emTransacao(
        tela,
        [&] {
            Query q;
            q.setSql(QString::fromUtf8(pallet_sql::AdicionaCaixaPallet));
            // The pallet and chamber ids come from the row just loaded by abreBuscaPallet, so that
            // query must stay open and on its row until here.
            q.param(QStringLiteral("id_pallet")).setValue(numero(campo(busca, "ID_PALLET")));
            q.param(QStringLiteral("id_camara")).setValue(numero(campo(busca, "ID_CAMARA")));
            q.param(QStringLiteral("id_lote_entrada")).setValue(numero(campo(caixa, "ID_LOTE_ENTRADA")));
            q.execSql();
            tela.somOk();
        },
        [](const QString &m) { throw ErroInsercaoEtiqueta(textos_leitura::falhaInsercao(m)); });
    return ResultadoAlocacao::Feita;
}
