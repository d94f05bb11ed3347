/*
 * Turns a text read by the form into a chamber, an address or a pallet of the current batch, and
 * writes the batch's allocation or removal to the database. processaLeitura classifies the text; a
 * pallet that passes its checks joins the batch, the list query is reopened and confirma runs at
 * once. The operation, chamber, address and batch live in EstadoEnderecamento between calls, and
 * messages leave through TelaEnderecamento. abreParametros has to run before the first read, since
 * it loads the settings that steer chamber handling. Changing the operation or moving to another
 * address empties the batch.
 */
#include "warehouse/rules/EnderecamentoPallet.h"

#include "warehouse/rules/EnderecamentoSql.h"

#include "common/routines/Rotinas.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QRegularExpression>
#include <stdexcept>

using fl::db::Query;

namespace textos_enderecamento {

// The capacity comes first and the current count second. Both are qint64, so swapped arguments
// would compile and show a wrong message.
QString coletivoCheio(qint64 posicoes, qint64 enderecados)
{
    return QStringLiteral("OPERAÇÃO NÃO PERMITIDA!\rEndereço Almoxarifado é do tipo Coletivo com Capacidade para ")
           + QString::number(posicoes) + QStringLiteral(" Pallets") + QStringLiteral("\r") + QStringLiteral("e já existe(m) ")
           + QString::number(enderecados) + QStringLiteral(" Pallets endereçados.");
}

QString bloqueado(const QString &motivo)
{
    return QStringLiteral("Endereço não pode ser utilizado porque ele está bloqueado pelo Motivo: \"") + motivo + QStringLiteral("\" !");
}

// An empty read arrives here as an empty text and is shown as a pair of quotes with nothing
// between them.
QString primeiraPosicao(const QString &caractere)
{
    return QStringLiteral("Etiqueta fora do Padrão de Pallet!\rA 1° posição deve ser \"P\" e foi lido \"") + caractere
           + QStringLiteral("\"");
}

QString palletNaoNumerico(const QString &texto)
{
    return QStringLiteral("Etiqueta fora do Padrão de Pallet!\rO N° do Pallet lido \"") + texto + QStringLiteral("\" deve ser numérico!");
}

QString palletNaoEncontrado(const QString &numero)
{
    return QStringLiteral("Pallet \"") + numero + QStringLiteral("\" não encontrado!");
}

QString situacaoNaoPermitida(const QString &numero, const QString &situacao)
{
    return QStringLiteral("Operação não permitida! O Pallet \"") + numero + QStringLiteral("\" está \"") + situacao + QStringLiteral("\" !");
}

// All three arguments are texts taken from the row of the mixture query, in the order quantity,
// product code, description.
QString misturaProdutos(const QString &qtde, const QString &codigo, const QString &descricao)
{
    return QStringLiteral("Já existem ") + qtde + QStringLiteral(" Pallets do Produto ") + codigo + QStringLiteral(" - ") + descricao
           + QStringLiteral(" endereçadas neste endereço, e não é permitido misturar Produtos! Por favor, verifique!");
}

QString mercadoDiferentePallet(const QString &idPallet)
{
    return QStringLiteral("Mercado de Destino do Pallet: ") + idPallet + QStringLiteral(" difere do Mercado de Destino do Endereço.");
}

QString estacaoNaoConfigurada(const QString &estacao)
{
    return QStringLiteral("Atenção!\rEstação de trabalho ") + estacao + QStringLiteral(" não configurada nos Parâmetros de Produção!");
}

} // namespace textos_enderecamento

namespace te = textos_enderecamento;

namespace {

// Gives a null value when the query is closed, empty or past its last row. Callers rely on this: a
// null converts to 0 or to an empty text, so a missing row needs no test of its own.
QVariant valor(const Query &q, const char *campo)
{
    if (!q.active() || q.isEmpty() || q.eof())
        return {};
    return q.field(QString::fromLatin1(campo)).value();
}

// Ids travel as doubles. QString::number on the double itself would turn 123456789 into
// "1.23457e+08"; the cast to an integer keeps all its digits.
QString inteiro(double v)
{
    return QString::number(static_cast<qint64>(v));
}

// Throws instead of returning null, so callers can use the reference directly. confirma calls it
// ahead of its try blocks, so this error goes out without the cancellation line.
fl::db::Database &baseDados()
{
    fl::db::Database *db = fl::db::Database::find(QStringLiteral("Data_Base"));
    if (!db)
        throw fl::db::DbError(QStringLiteral("unknown database name 'Data_Base'"));
    return *db;
}

// The database's message of a failed confirmation, followed by the screen's last line.
std::runtime_error cancelada(const std::exception &e)
{
    // A DbError offers its message as a QString; for other exceptions what() is read as UTF-8. The
    // result is encoded as UTF-8 again by toStdString, so whoever shows it must decode it that
    // way.
    const auto *db = dynamic_cast<const fl::db::DbError *>(&e);
    const QString texto = (db ? db->message() : QString::fromUtf8(e.what())) + QStringLiteral("\r\r") + te::operacaoCancelada;
    return std::runtime_error(texto.toStdString());
}

} // namespace

// Joins the batch in reading order: pallets 12 and 7 give "12, 7", and an empty batch gives an
// empty text.
QString EstadoEnderecamento::clausula_in() const
{
    QStringList s;
    for (qint64 p : pallets)
        s << QString::number(p);
    return s.join(QStringLiteral(", "));
}

// The state and the screen belong to the caller and must outlive this object. The three fixed SQL
// texts are set once here, while the list query gets its text in AtualizaListaPallets, where its
// IN clause is filled in.
EnderecamentoPallet::EnderecamentoPallet(EstadoEnderecamento &estado, TelaEnderecamento &tela) : m_estado(estado), m_tela(tela)
{
    Q_Parametros.setSql(QString::fromUtf8(enderecamento_sql::Q_Parametros));
    Q_BuscaPallet.setSql(QString::fromUtf8(enderecamento_sql::Q_BuscaPallet));
    Q_Endereco.setSql(QString::fromUtf8(enderecamento_sql::Q_Endereco));
}

// A company code that is not numeric becomes 0.
int EnderecamentoPallet::empresa() const
{
    return static_cast<int>(EmpresaAtual().toLongLong());
}

// Without a parameter row for the company both settings become 0, which means that the chamber is
// taken from the address instead of being read.
void EnderecamentoPallet::abreParametros(int codigoEmpresa)
{
    Q_Parametros.close();
    Q_Parametros.param(QStringLiteral("codigo_empresa")).setInteger(codigoEmpresa);
    Q_Parametros.open();
    m_estado.mensagemAutomatica = valor(Q_Parametros, "MENSAGEM_AUTOMATICA").toInt();
    m_estado.informaCamara = valor(Q_Parametros, "INFORMA_CAMARA_ENDERECAMENTO").toInt();
}

// Decides by the first letter, in either case, and by the operation. During "E", "C12" is a
// chamber if the setting is 1 and the chamber panel is visible, otherwise it is ignored, and "E45"
// is an address. During "S" both are ignored, as no address is chosen then. Everything else, even
// an empty text, counts as a pallet, so that ProcessaLeituraPallet can answer with the reason for
// refusing it.
EnderecamentoPallet::Leitura EnderecamentoPallet::classifica(const QString &texto) const
{
    const QChar primeiro = texto.trimmed().isEmpty() ? QChar() : texto.trimmed().at(0).toUpper();
    if (m_estado.operacao == QLatin1String("E")) {
        if (primeiro == QLatin1Char('C'))
            return m_estado.informaCamara == 1 && m_estado.painelCamaraVisivel ? Leitura::Camara : Leitura::Ignorada;
        if (primeiro == QLatin1Char('E'))
            return Leitura::Endereco;
    } else if (primeiro == QLatin1Char('C') || primeiro == QLatin1Char('E')) {
        return Leitura::Ignorada;
    }
    return Leitura::Pallet;
}

EnderecamentoPallet::Leitura EnderecamentoPallet::processaLeitura(const QString &texto)
{
    m_estado.DadosEntrada = texto.trimmed();
    const Leitura tipo = classifica(m_estado.DadosEntrada);
    // The destructor empties DadosEntrada on every way out, including an exception from the
    // confirmation, so a read cannot leak into the next one.
    struct Limpa {
        QString &s;
        ~Limpa() { s.clear(); }
    } limpa{m_estado.DadosEntrada};

    switch (tipo) {
    case Leitura::Camara: {
        // The label carries the internal id after its letter: "C12" gives the key "12", which is
        // looked up as ID_CAMARA to obtain the code a user would type.
        const QString chave = QString(m_estado.DadosEntrada).replace(QLatin1Char('C'), QLatin1Char(' ')).trimmed();
        const QVariant codigo = BuscaValor(QStringLiteral("TARVO_MAT.CAMARA"), QStringLiteral("CODIGO_CAMARA"),
                                           QStringLiteral("ID_CAMARA"), QString(), chave);
        // The previous chamber is saved before it is overwritten, because verificaCamara compares
        // the two to decide whether the batch still applies. An unknown id becomes chamber 0.
        m_estado.v_old_camara = static_cast<double>(m_estado.camara);
        m_estado.camara = codigo.isNull() ? 0 : codigo.toLongLong();
        verificaCamara();
        break;
    }
    case Leitura::Endereco: {
        const QString chave = QString(m_estado.DadosEntrada).replace(QLatin1Char('E'), QLatin1Char(' ')).trimmed();
        const QVariant busca = BuscaValor(QStringLiteral("TARVO_MAT.ENDERECO_ALMOXARIFADO"), QStringLiteral("BUSCA"),
                                          QStringLiteral("ID_ENDERECO_ALMOXARIFADO"), QString(), chave);
        // As with the chamber, the old address must be kept first: verificaEndereco empties the
        // batch when it differs from the new one.
        m_estado.v_old_endereco = static_cast<double>(m_estado.endereco);
        m_estado.endereco = busca.isNull() ? 0 : busca.toLongLong();
        if (m_estado.endereco == 0) {
            // A label of an address that does not exist: the same refusal as a typed code.
            m_tela.mensagemCorpo(te::enderecoNaoEncontrado);
            m_estado.V_ID_ENDERECO = 0;
            m_estado.lblEndereco.clear();
            break;
        }
        verificaEndereco();
        break;
    }
    case Leitura::Pallet:
        // Nothing is ever allocated without an address: the chosen address must exist.
        if (m_estado.operacao == QLatin1String("S") || (m_estado.endereco != 0 && m_estado.V_ID_ENDERECO > 0))
            ProcessaLeituraPallet();
        else
            m_tela.mensagemTitulo(te::informeEndereco);
        break;
    case Leitura::Ignorada:
        break;
    }
    return tipo;
}

// Checks the chamber code in the state against the current company. Chamber 0 means none chosen
// and is accepted with an empty description; an unknown code is reported and gives false. A valid
// one sets the description and id and then leads to an address proposal.
bool EnderecamentoPallet::verificaCamara()
{
    if (m_estado.camara == 0) {
        m_estado.lblCamara.clear();
        return true;
    }
    Query q;
    q.setSql(QString::fromUtf8(enderecamento_sql::CamaraEmpresa));
    q.param(QStringLiteral("CODIGO_EMPRESA")).setInteger(empresa());
    q.param(QStringLiteral("CODIGO_CAMARA")).setInteger(m_estado.camara);
    q.open();
    if (q.isEmpty()) {
        m_estado.lblCamara.clear();
        m_tela.caixaErro(te::camaraNaoEncontrada);
        return false;
    }
    // Pallets gathered for one chamber must not be confirmed in another, so a new code drops the
    // batch, while the same code read again keeps it.
    if (static_cast<double>(m_estado.camara) != m_estado.v_old_camara) {
        m_estado.v_old_camara = static_cast<double>(m_estado.camara);
        m_estado.pallets.clear();
    }
    m_estado.lblCamara = q.field(QStringLiteral("DESCRICAO")).asString();
    m_estado.V_ID_CAMARA = q.field(QStringLiteral("ID_CAMARA")).asFloat();
    proporEndereco();
    return true;
}

// The chamber's first available address is proposed, and checked like a typed one.
void EnderecamentoPallet::proporEndereco()
{
    Q_Endereco.close();
    Q_Endereco.param(QStringLiteral("CODIGO_CAMARA")).setInteger(m_estado.camara);
    Q_Endereco.param(QStringLiteral("CODIGO_EMPRESA")).setInteger(empresa());
    Q_Endereco.open();
    if (Q_Endereco.isEmpty())
        return;
    // The current address becomes the old one before the proposal replaces it, so that the check
    // can tell whether the address really changed.
    m_estado.v_old_endereco = static_cast<double>(m_estado.endereco);
    m_estado.endereco = Q_Endereco.field(QStringLiteral("BUSCA")).asInteger();
    verificaEndereco();
}

// Entry point for an address chosen by its search code. It keeps the order the check depends on:
// save the old address, store the new one, then verify.
bool EnderecamentoPallet::escolheEndereco(qint64 busca)
{
    m_estado.v_old_endereco = static_cast<double>(m_estado.endereco);
    m_estado.endereco = busca;
    return verificaEndereco();
}

// Validates the address in the state and fills in its id and description. False means that an
// existing address was refused; a code that is not found is reported and clears the id but still
// gives true, so callers needing a usable address must test V_ID_ENDERECO > 0.
bool EnderecamentoPallet::verificaEndereco()
{
    if (m_estado.endereco != 0) {
        // When the chamber is not asked for, a value left from the previous address must not
        // narrow the search. It is set to 0 here and taken from the found address below.
        if (m_estado.informaCamara == 0)
            m_estado.camara = 0;
        Query q;
        q.setSql(QString::fromUtf8(enderecamento_sql::EnderecoPorBusca));
        q.param(QStringLiteral("CODIGO_EMPRESA")).setInteger(empresa());
        q.param(QStringLiteral("CODIGO_CAMARA")).setInteger(m_estado.camara);
        q.param(QStringLiteral("BUSCA")).setInteger(m_estado.endereco);
        q.open();
        if (q.isEmpty()) {
            m_tela.mensagemCorpo(te::enderecoNaoEncontrado);
            m_estado.V_ID_ENDERECO = 0;
            m_estado.lblEndereco.clear();
        } else {
            const double id = q.field(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).asFloat();
            // The id is stored after acceptance, since confirma takes an id above 0 as permission
            // to allocate.
            if (!aceitaEndereco(q.field(QStringLiteral("TIPO_ENDERECO")).asString(), q.field(QStringLiteral("ALOCADO")).asInteger(),
                                q.field(QStringLiteral("NUMERO_PALLET_ENDERECADOS")).asInteger(),
                                q.field(QStringLiteral("NUMERO_POSICOES")).asInteger(), id))
                return false;
            m_estado.V_ID_ENDERECO = id;
            m_estado.lblEndereco = q.field(QStringLiteral("DESCRICAO")).asString();
            if (m_estado.informaCamara == 0) {
                m_estado.camara = q.field(QStringLiteral("CODIGO_CAMARA")).asInteger();
                m_estado.V_ID_CAMARA = q.field(QStringLiteral("ID_CAMARA")).asFloat();
            }
        }
    } else {
        m_estado.V_ID_ENDERECO = 0;
        m_estado.lblEndereco.clear();
    }
    // The batch belongs to one address. Going from 100 to 120 empties it and makes 120 the old
    // value; checking 120 again then finds no difference and keeps the pallets.
    m_estado.v_new_endereco = static_cast<double>(m_estado.endereco);
    if (m_estado.v_new_endereco != m_estado.v_old_endereco)
        LimpaListaPallets();
    m_estado.v_old_endereco = m_estado.v_new_endereco;
    return true;
}

// Type "U" takes a single pallet, type "C" as many as it has positions. With 10 positions a "C"
// address is accepted at 9 pallets and refused at 10. A "U" address without pallets is still
// refused when alocado is 1. The block test comes last, so its query runs after the values already
// at hand have passed.
bool EnderecamentoPallet::aceitaEndereco(const QString &tipo, qint64 alocado, qint64 enderecados, qint64 posicoes, double idEndereco)
{
    if (tipo == QLatin1String("U") && enderecados > 0)
        return recusaEndereco(te::unicoOcupado);
    if (alocado == 1 && tipo == QLatin1String("U"))
        return recusaEndereco(te::jaAlocado);
    if (tipo == QLatin1String("C") && enderecados >= posicoes)
        return recusaEndereco(te::coletivoCheio(posicoes, enderecados));
    // The empty text keeps recusaEndereco silent, because the block test has already shown its own
    // message.
    if (!VerificaBloqueioEndereco(idEndereco))
        return recusaEndereco(QString());
    return true;
}

// A refused address is no longer the chosen one.
bool EnderecamentoPallet::recusaEndereco(const QString &texto)
{
    m_estado.endereco = 0;
    m_estado.V_ID_ENDERECO = 0;
    m_estado.lblEndereco.clear();
    if (!texto.isEmpty())
        m_tela.mensagemTitulo(texto);
    return false;
}

bool EnderecamentoPallet::VerificaBloqueioEndereco(double idEndereco)
{
    Query q;
    q.setSql(QString::fromUtf8(enderecamento_sql::BloqueioEndereco));
    q.param(QStringLiteral("ID_ENDERECO")).setFloat(idEndereco);
    q.open();
    // A returned row is itself the block and carries the reason; no row means the address may be
    // used.
    if (q.isEmpty())
        return true;
    m_tela.caixaErro(te::bloqueado(q.field(QStringLiteral("DESCRICAO")).asString()));
    return false;
}

// Whether one more pallet fits the address (the pallet itself not counted), with the address
// refusal texts when it does not.
bool EnderecamentoPallet::capacidadePermite(double idPallet, double idEndereco)
{
    Query q;
    q.setSql(QString::fromUtf8(enderecamento_sql::OcupacaoEndereco));
    q.param(QStringLiteral("ID_PALLET")).setFloat(idPallet);
    q.param(QStringLiteral("ID_ENDERECO")).setFloat(idEndereco);
    q.open();
    if (q.isEmpty())
        return true;
    const QString tipo = q.field(QStringLiteral("TIPO_ENDERECO")).asString();
    const qint64 outros = q.field(QStringLiteral("NUMERO_PALLET_ENDERECADOS")).asInteger();
    const qint64 posicoes = q.field(QStringLiteral("NUMERO_POSICOES")).asInteger();
    if (tipo == QLatin1String("U") && outros > 0) {
        m_tela.mensagemTitulo(te::unicoOcupado);
        return false;
    }
    if (tipo == QLatin1String("C") && outros >= posicoes) {
        m_tela.mensagemTitulo(te::coletivoCheio(posicoes, outros));
        return false;
    }
    return true;
}

// True means no objection. Two questions are asked in turn: whether the first query returns a
// conflicting product, then whether the second reports a mixed pallet count above 0. The message
// is shown here, so callers just stop on false.
bool EnderecamentoPallet::ValidaMisturaProdutos(double idPallet, double idEndereco, double idCamara)
{
    Query q;
    q.setSql(QString::fromUtf8(enderecamento_sql::MisturaProdutos));
    q.param(QStringLiteral("ID_PALLET")).setFloat(idPallet);
    q.param(QStringLiteral("ID_ENDERECO")).setFloat(idEndereco);
    q.param(QStringLiteral("ID_CAMARA")).setFloat(idCamara);
    q.open();
    if (!q.isEmpty()) {
        m_tela.mensagemTitulo(te::misturaProdutos(q.field(QStringLiteral("QTDE_PALLETS")).asString(),
                                                  q.field(QStringLiteral("CODIGO_PRODUTO")).asString(),
                                                  q.field(QStringLiteral("DESCRICAO_PRODUTO")).asString()));
        return false;
    }
    Query misto;
    misto.setSql(QString::fromUtf8(enderecamento_sql::PalletMistoSemMistura));
    misto.param(QStringLiteral("ID_PALLET")).setFloat(idPallet);
    misto.param(QStringLiteral("ID_ENDERECO")).setFloat(idEndereco);
    misto.param(QStringLiteral("ID_CAMARA")).setFloat(idCamara);
    misto.open();
    if (!misto.isEmpty() && misto.field(QStringLiteral("PALLET_MISTO")).asInteger() > 0) {
        m_tela.mensagemTitulo(te::misturaMisto);
        return false;
    }
    return true;
}

// Takes a pallet label from text to confirmation. The checks go from format to existence,
// situation and address, and a failed one reports and returns before the batch is touched.
// "P000123" becomes pallet 123, and messages show the number without its leading zeros.
void EnderecamentoPallet::ProcessaLeituraPallet()
{
    m_estado.V_ID_DESTINO_ABATE_ENDERECO = 0;
    const QString codigo = m_estado.DadosEntrada.trimmed();
    const QString primeiro = codigo.left(1);
    if (primeiro.toUpper() != QLatin1String("P")) {
        m_tela.mensagemTitulo(te::primeiraPosicao(primeiro));
        return;
    }
    const QString numero = codigo.mid(1).trimmed();
    // The limit of 15 digits keeps the number within qint64 and also exact as a double, the form
    // in which it is passed to the queries; doubles hold whole numbers exactly up to about 9.007 *
    // 10^15.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,15}$"));
    if (!digitos.match(numero).hasMatch()) {
        m_tela.mensagemTitulo(te::palletNaoNumerico(numero));
        return;
    }
    const qint64 idPallet = numero.toLongLong();
    const QString nome = QString::number(idPallet);
    Q_BuscaPallet.close();
    Q_BuscaPallet.param(QStringLiteral("id_pallet")).setFloat(static_cast<double>(idPallet));
    try {
        Q_BuscaPallet.open();
    } catch (const fl::db::DbError &) {
        // A failed search is closed, so it meets the same test as an empty result and ends in the
        // not-found message.
        Q_BuscaPallet.close();
    }
    if (!Q_BuscaPallet.active() || Q_BuscaPallet.isEmpty()) {
        m_tela.mensagemCorpo(te::palletNaoEncontrado(nome));
        return;
    }
    const QString situacao = valor(Q_BuscaPallet, "SITUACAO").toString();
    // Situations other than "C" and "I" stop the read, and the message shows the description from
    // the same row.
    if (situacao != QLatin1String("C") && situacao != QLatin1String("I")) {
        m_tela.mensagemCorpo(te::situacaoNaoPermitida(nome, valor(Q_BuscaPallet, "SITUACAO_DESCRICAO").toString()));
        return;
    }
    if (m_estado.operacao == QLatin1String("E")) {
        // The chamber id is looked up again from the chamber code, as both the mixture check and
        // the allocation in confirma use the id.
        const QVariant camara = BuscaValor(QStringLiteral("TARVO_MAT.CAMARA"), QStringLiteral("ID_CAMARA"),
                                           QStringLiteral("CODIGO_CAMARA"), QString(), m_estado.camara);
        m_estado.V_ID_CAMARA = camara.isNull() ? 0 : camara.toDouble();
        if (!ValidaMisturaProdutos(static_cast<double>(idPallet), m_estado.V_ID_ENDERECO, m_estado.V_ID_CAMARA))
            return;
        const double destino = valor(Q_BuscaPallet, "ID_DESTINO_ABATE").toDouble();
        // The address's market is compared only when it is known.
        if (m_estado.V_ID_DESTINO_ABATE_ENDERECO > 0 && destino > 0 && destino != m_estado.V_ID_DESTINO_ABATE_ENDERECO) {
            m_tela.mensagemCorpo(te::mercadoDiferente);
            return;
        }
        // A pallet that would overfill the address is refused before it joins the batch.
        if (!m_estado.pallets.contains(idPallet) && !capacidadePermite(static_cast<double>(idPallet), m_estado.V_ID_ENDERECO))
            return;
    }
    // A pallet read twice stays in the batch once, yet the second read still refreshes the list
    // and confirms again.
    if (!m_estado.pallets.contains(idPallet))
        m_estado.pallets.append(idPallet);
    m_estado.ultimo_pallet_lido = nome;
    AtualizaListaPallets();
    confirma();
}

// Stores the batch under a fixed list key and reopens the query that reads it back through that
// key. The old entries are cleared first, otherwise pallets dropped from the batch would stay in
// the list. The screen is told last, once the new rows are open; an empty batch takes the same
// path.
void EnderecamentoPallet::AtualizaListaPallets()
{
    LimpaClausulaIn(enderecamento_sql::kChaveLista);
    for (qint64 p : m_estado.pallets)
        InsereClausulaIn(enderecamento_sql::kChaveLista, static_cast<double>(p));
    Q_EnderecamentoPallet.close();
    Q_EnderecamentoPallet.setSql(SubstituiTexto(QString::fromUtf8(enderecamento_sql::Q_EnderecamentoPallet),
                                                QStringLiteral("/*CLAUSULA IN*/"),
                                                QString::fromUtf8(enderecamento_sql::ClausulaLista)));
    Q_EnderecamentoPallet.param(QStringLiteral("CHAVE_LISTA")).setInteger(enderecamento_sql::kChaveLista);
    Q_EnderecamentoPallet.open();
    m_tela.gradeAtualizada();
}

void EnderecamentoPallet::LimpaListaPallets()
{
    m_estado.pallets.clear();
    m_estado.ultimo_pallet_lido.clear();
    AtualizaListaPallets();
}

// Emptying the batch keeps pallets read for an entry from being confirmed as a removal, and the
// reverse.
void EnderecamentoPallet::mudaOperacao(const QString &operacao)
{
    m_estado.operacao = operacao;
    LimpaListaPallets();
}

// Writes the batch in one transaction, taking the pallets from the open list query rather than
// from the state, so AtualizaListaPallets must have run. Missing pallets, operation or address are
// reported and end the call before a transaction starts. After success the batch remains, and a
// later read confirms it again together with the new pallet.
void EnderecamentoPallet::confirma()
{
    if (!Q_EnderecamentoPallet.active() || Q_EnderecamentoPallet.isEmpty()) {
        m_tela.mensagemCorpo(te::palletNaoInformado);
        return;
    }
    const bool entrada = m_estado.operacao == QLatin1String("E");
    if (!entrada && m_estado.operacao != QLatin1String("S")) {
        m_tela.mensagemCorpo(te::operacaoNaoInformada);
        return;
    }
    if (entrada && m_estado.V_ID_ENDERECO <= 0) {
        m_tela.mensagemTitulo(te::informeEndereco);
        return;
    }
    // Ids and destinations are copied beforehand because the list query is closed and reopened
    // before the transaction ends. Both lists share one index.
    QList<double> lista;
    QList<double> destinos;
    for (const auto &linha : Q_EnderecamentoPallet.allRows()) {
        lista << linha.at(static_cast<size_t>(Q_EnderecamentoPallet.fieldIndex(QStringLiteral("ID_PALLET")))).toDouble();
        destinos << linha.at(static_cast<size_t>(Q_EnderecamentoPallet.fieldIndex(QStringLiteral("ID_DESTINO_ABATE")))).toDouble();
    }

    fl::db::TransactionGuard transacao(baseDados());
    if (!entrada) {
        try {
            for (double p : lista) {
                Query q;
                q.setSql(QString::fromUtf8(enderecamento_sql::DesalocarPallet));
                q.param(QStringLiteral("p_id_pallet")).setFloat(p);
                q.execSql();
            }
            // Refreshing before the commit puts a failure of the list query under the same
            // rollback as the removals.
            AtualizaListaPallets();
            transacao.commit();
        } catch (const std::exception &e) {
            transacao.rollback();
            // A failed removal keeps its batch and reloads the list after the rollback; a failed
            // entry below empties the batch instead.
            AtualizaListaPallets();
            throw cancelada(e);
        }
        return;
    }

    bool interrompido = false;
    try {
        for (int i = 0; i < lista.size() && !interrompido; ++i) {
            const double p = lista[i];
            if (m_estado.V_ID_DESTINO_ABATE_ENDERECO > 0 && destinos[i] > 0 && destinos[i] != m_estado.V_ID_DESTINO_ABATE_ENDERECO) {
                m_tela.mensagemCorpo(te::mercadoDiferentePallet(inteiro(p)));
                interrompido = true;
                break;
            }
            // The whole batch is checked again, not just the last read, because pallets confirmed
            // earlier are allocated anew here and the address may have changed since.
            if (!ValidaMisturaProdutos(p, m_estado.V_ID_ENDERECO, m_estado.V_ID_CAMARA)
                || !capacidadePermite(p, m_estado.V_ID_ENDERECO)) {
                interrompido = true;
                break;
            }
            Query q;
            q.setSql(QString::fromUtf8(enderecamento_sql::AlocarPallet));
            q.param(QStringLiteral("p_id_pallet")).setFloat(p);
            q.param(QStringLiteral("p_id_endereco_almoxarifado")).setFloat(m_estado.V_ID_ENDERECO);
            q.param(QStringLiteral("p_id_camara")).setFloat(m_estado.V_ID_CAMARA);
            q.execSql();
        }
        // One refusal undoes the whole batch: if the third of three pallets is refused, the
        // allocations of the first two are rolled back too. The refusing check has already shown
        // its message, so nothing is thrown.
        if (interrompido) {
            transacao.rollback();
            LimpaListaPallets();
        } else {
            AtualizaListaPallets();
            transacao.commit();
        }
    } catch (const std::exception &e) {
        // The rollback comes before the list is emptied, as LimpaListaPallets runs database work
        // of its own that must not join the failed transaction.
        transacao.rollback();
        LimpaListaPallets();
        throw cancelada(e);
    }
}

QString EnderecamentoPallet::sqlPesquisaCamara() const
{
    return QString::fromUtf8(enderecamento_sql::PesquisaCamara).arg(empresa());
}

QString EnderecamentoPallet::sqlPesquisaEndereco() const
{
    // With the setting at 1 and chamber 5 the filter is "AND C.CODIGO_CAMARA = 5"; otherwise it
    // stays empty and the search covers all chambers the query allows.
    const QString camara = m_estado.informaCamara == 1
                               ? QStringLiteral("AND C.CODIGO_CAMARA = %1").arg(m_estado.camara)
                               : QString();
    // The order of the two arg calls matters: the first fills the lowest numbered marker with the
    // company, the second puts the finished filter into the next.
    return QString::fromUtf8(enderecamento_sql::PesquisaEndereco).arg(empresa()).arg(camara);
}
