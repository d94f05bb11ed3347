#include "labels/U_EtiquetaZPL.h"

#include "common/routines/NomeTerminal.h"
#include "common/routines/Rotinas.h"
#include "labels/TextoCampo.h"
#include "platform/db/Query.h"
#include "platform/devices/CupsPrinting.h"
#include "platform/devices/PrinterTransport.h"

#include <QRegularExpression>
#include <cmath>

using fl::db::Query;
using fl::labels::ErroEtiqueta;

// ---- parameter list ------------------------------------------------------------------------

int TParametrosEtiquetaList::Add(TParametrosEtiqueta *item)
{
    m_items.emplace_back(item);
    return Count() - 1;
}

int TParametrosEtiquetaList::Add(TParametrosEtiqueta item)
{
    return Add(new TParametrosEtiqueta(std::move(item)));
}

int TParametrosEtiquetaList::Add(const QString &nome, const QVariant &valor, TFieldType tipo)
{
    return Add(TParametrosEtiqueta{nome, valor, tipo});
}

TParametrosEtiqueta *TParametrosEtiquetaList::Get(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

TParametrosEtiqueta *TParametrosEtiquetaList::GetParam(const QString &nome) const
{
    const QString procurado = nome.toUpper();
    for (const auto &item : m_items) {
        if (item->nome.toUpper() == procurado)
            return item.get();
    }
    return nullptr;
}

namespace fl::labels {

// ---- template expansion --------------------------------------------------------------------

namespace {

QString placeholder(const QString &coluna)
{
    return QStringLiteral("<<") + coluna + QStringLiteral(">>");
}

QString placeholderUnicode(const QString &coluna)
{
    return QStringLiteral("<<UNICODE ") + coluna + QStringLiteral(">>");
}

QString decodificado(const QString &valor)
{
    return HexParaTexto(valor.toLatin1());
}

} // namespace

QString expandeTemplateZPL(const QString &modelo, const QStringList &colunas, const QStringList &valores)
{
    QString texto = modelo;
    const qsizetype n = std::min(colunas.size(), valores.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString plano = placeholder(colunas[i]);
        if (texto.contains(plano, Qt::CaseSensitive))
            texto.replace(plano, valores[i], Qt::CaseInsensitive);
        const QString unicode = placeholderUnicode(colunas[i]);
        if (texto.contains(unicode, Qt::CaseSensitive))
            texto.replace(unicode, decodificado(valores[i]), Qt::CaseInsensitive);
    }
    return texto;
}

// The prepared form replays the replacement steps on the template with a marker character in
// place of each value (a private-use code point that cannot occur in a template's own text).
// The replay gives the same pieces as the real replacement as long as no value can take part
// in a later placeholder: values without '<' or '>' can neither open nor close one, and a
// marker found inside an unclosed "<<" (a value that might complete a later column's name)
// switches the prepared form off at construction.
TemplateZPL::TemplateZPL(const QString &modelo, const QStringList &colunas) : m_modelo(modelo), m_colunas(colunas)
{
    constexpr char16_t kBase = 0xE000;
    constexpr int kMax = 0x1800; // private-use range available for markers (two per column)
    if (colunas.size() * 2 > kMax || modelo.contains(QRegularExpression(QStringLiteral("[\\x{E000}-\\x{F7FF}]")))) {
        m_simples = false;
        return;
    }
    QString marcado = modelo;
    for (qsizetype i = 0; i < colunas.size(); ++i) {
        const QString plano = placeholder(colunas[i]);
        if (marcado.contains(plano, Qt::CaseSensitive))
            marcado.replace(plano, QString(QChar(char16_t(kBase + 2 * i))), Qt::CaseInsensitive);
        const QString unicode = placeholderUnicode(colunas[i]);
        if (marcado.contains(unicode, Qt::CaseSensitive))
            marcado.replace(unicode, QString(QChar(char16_t(kBase + 2 * i + 1))), Qt::CaseInsensitive);
    }
    QString literal;
    qsizetype ultimoAbre = -1, ultimoFecha = -1;
    for (qsizetype p = 0; p < marcado.size(); ++p) {
        const char16_t c = marcado[p].unicode();
        if (c >= kBase && c < kBase + kMax) {
            if (ultimoAbre > ultimoFecha) {
                m_simples = false;
                return;
            }
            if (!literal.isEmpty())
                m_pedacos.push_back({literal, -1, false});
            literal.clear();
            const int k = c - kBase;
            m_pedacos.push_back({QString(), k / 2, (k % 2) == 1});
            continue;
        }
        if (c == u'<' && p > 0 && marcado[p - 1] == QLatin1Char('<'))
            ultimoAbre = p;
        else if (c == u'>' && p > 0 && marcado[p - 1] == QLatin1Char('>'))
            ultimoFecha = p;
        literal += marcado[p];
    }
    if (!literal.isEmpty())
        m_pedacos.push_back({literal, -1, false});
}

QString TemplateZPL::expande(const QStringList &valores) const
{
    if (!m_simples || valores.size() < m_colunas.size())
        return expandeTemplateZPL(m_modelo, m_colunas, valores);
    qsizetype tamanho = 0;
    for (const Pedaco &p : m_pedacos) {
        if (p.coluna < 0) {
            tamanho += p.texto.size();
            continue;
        }
        const QString &v = valores[p.coluna];
        if (v.contains(QLatin1Char('<')) || v.contains(QLatin1Char('>')))
            return expandeTemplateZPL(m_modelo, m_colunas, valores);
        tamanho += v.size();
    }
    QString texto;
    texto.reserve(tamanho);
    for (const Pedaco &p : m_pedacos) {
        if (p.coluna < 0)
            texto += p.texto;
        else if (p.unicode)
            texto += decodificado(valores[p.coluna]);
        else
            texto += valores[p.coluna];
    }
    return texto;
}

QString colunaTemplateResolucao(const QString &resolucao)
{
    if (resolucao == QLatin1String("1"))
        return QStringLiteral("LAYOUT_ETIQUETA");
    if (resolucao == QLatin1String("2"))
        return QStringLiteral("LAYOUT_ETIQUETA_300dpi");
    if (resolucao == QLatin1String("3"))
        return QStringLiteral("LAYOUT_ETIQUETA_600dpi");
    return {};
}

QString textoChaveLayout(double idLayout)
{
    if (std::isfinite(idLayout) && idLayout == std::trunc(idLayout) && std::fabs(idLayout) < 1e15)
        return QString::number(static_cast<qint64>(idLayout));
    return QString::number(idLayout, 'g', 15);
}

QVariant empresaAtualEm(const QString &databaseName)
{
    Query q(databaseName);
    q.setSql(QStringLiteral("select /*PRG #8214*/ TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual"));
    q.open();
    return q.eof() ? QVariant() : QVariant(static_cast<int>(q.field(0).asInteger()));
}

namespace {

// The workstation's printer resolution code; "1" without a row (or without a value).
QString resolucaoEstacao(const QString &databaseName)
{
    Query q(databaseName);
    q.setSql(QStringLiteral("select /*PRG #8214*/ B.RESOLUCAO_IMPRESSORA_ZEBRA from tarvo_pcp.parametro_balanca b "
                            "where b.codigo_empresa = :codigo_empresa and b.estacao = :estacao"));
    q.param(QStringLiteral("codigo_empresa")).setValue(empresaAtualEm(databaseName).toDouble());
    q.param(QStringLiteral("estacao")).setText(NomeTerminal());
    q.open();
    if (q.eof())
        return QStringLiteral("1");
    const QString codigo = q.field(0).asString().trimmed();
    return codigo.isEmpty() ? QStringLiteral("1") : codigo;
}

QString mensagemVazio(const QString &campo, const QString &chave)
{
    return QStringLiteral("O campo ") + campo + QStringLiteral(" do Layout Etiqueta (") + chave
        + QStringLiteral(") está vazio. Por favor verifique.");
}

} // namespace

bool vinculaParametro(fl::db::Param &param, const TParametrosEtiqueta &p)
{
    const QVariant &v = p.valor;
    if (!v.isValid() || v.isNull()) {
        param.setNull();
        return true;
    }
    bool ok = true;
    switch (p.tipoDados) {
    case TFieldType::ftString:
        param.setText(v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                                          : v.toString());
        return true;
    case TFieldType::ftInteger: {
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::fabs(d) > 2147483647.0)
            return false;
        param.setInteger(static_cast<qint64>(std::llround(d)));
        return true;
    }
    case TFieldType::ftFloat: {
        if (v.typeId() == QMetaType::QString) {
            const double d = v.toString().trimmed().toDouble(&ok);
            if (!ok)
                return false;
            param.setFloat(d);
            return true;
        }
        const double d = v.toDouble(&ok);
        if (!ok)
            return false;
        param.setFloat(d);
        return true;
    }
    case TFieldType::ftDateTime: {
        QDateTime dt;
        if (v.typeId() == QMetaType::QDate)
            dt = v.toDate().startOfDay();
        else
            dt = v.toDateTime();
        if (!dt.isValid())
            return false;
        param.setDateTime(dt);
        return true;
    }
    case TFieldType::ftUnknown:
        return false;
    }
    return false;
}

QString mensagemParametroInvalido(const QString &nome, const TParametrosEtiqueta &entrada)
{
    return QStringLiteral("Atenção Problemas no parâmetro ") + nome + QStringLiteral(" com valor ")
        + entrada.valor.toString() + QStringLiteral(" e tipo de dados ")
        + QString::number(static_cast<int>(entrada.tipoDados));
}

} // namespace fl::labels

bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList &parametros, const QString &porta,
                         const QString &sqlSubstituta, const QString &resolucao, double idLayout,
                         const QString &databaseName)
{
    using namespace fl::labels;
    const QString chave = textoChaveLayout(idLayout);

    // 1. Resolution.
    const QString codigo = resolucao.trimmed().isEmpty() ? resolucaoEstacao(databaseName) : resolucao.trimmed();

    // 2. The layout.
    QString sqlLayout, modelo;
    {
        Query layout(databaseName);
        layout.setSql(QStringLiteral("SELECT /*PRG #8214*/ L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, "
                                     "L.LAYOUT_ETIQUETA_600dpi FROM TARVO_VEN.LAYOUT_EXP L "
                                     "WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP AND L.NOVO_LAYOUT = 1"));
        layout.param(QStringLiteral("ID_LAYOUT_EXP")).setFloat(idLayout);
        layout.open();

        // 3. Checks.
        if (layout.eof())
            throw ErroEtiqueta(QStringLiteral("Layout Etiqueta (") + chave + QStringLiteral(") não localizado. Por favor verifique."));
        sqlLayout = layout.field(QStringLiteral("SQL")).asString();
        if (sqlLayout.trimmed().isEmpty())
            throw ErroEtiqueta(mensagemVazio(QStringLiteral("Comando SQL"), chave));
        static const struct {
            const char *codigo;
            const char *nome;
        } kResolucoes[] = {{"1", "Código ZPL 203 dpi"}, {"2", "Código ZPL 300 dpi"}, {"3", "Código ZPL 600 dpi"}};
        for (const auto &r : kResolucoes) {
            if (codigo == QLatin1String(r.codigo)
                && layout.field(colunaTemplateResolucao(codigo)).asString().trimmed().isEmpty())
                throw ErroEtiqueta(mensagemVazio(QString::fromUtf8(r.nome), chave));
        }

        // 4. Template of the resolution. An unknown code would print nothing and pass for
        //    success; it is an error naming the code instead.
        const QString coluna = colunaTemplateResolucao(codigo);
        if (coluna.isEmpty())
            throw ErroEtiqueta(QStringLiteral("Resolução da impressora (") + codigo
                               + QStringLiteral(") não prevista para o Layout Etiqueta (") + chave
                               + QStringLiteral("). Use 1 (203 dpi), 2 (300 dpi) ou 3 (600 dpi). Por favor verifique."));
        modelo = layout.field(coluna).asString();
    }

    // 5. The query.
    Query consulta(databaseName);
    consulta.setSql(sqlSubstituta.trimmed().isEmpty() ? sqlLayout : sqlSubstituta);

    // 6. Every parameter of the query must be in the list.
    for (const fl::db::Param &p : consulta.params()) {
        if (!parametros.GetParam(p.name()))
            throw ErroEtiqueta(QStringLiteral("Parâmetro (") + p.name() + QStringLiteral(") informado no SQL do Layout de Etiqueta (")
                               + chave + QStringLiteral(") não previsto na Rotina de Impressão"));
    }

    // 7. Binding.
    const QStringList nomes = consulta.paramNames();
    for (const QString &nome : nomes) {
        const TParametrosEtiqueta *entrada = parametros.GetParam(nome);
        if (!vinculaParametro(consulta.param(nome), *entrada))
            throw ErroEtiqueta(mensagemParametroInvalido(nome, *entrada));
    }

    // 8. One label per row.
    consulta.open();
    const QStringList colunas = consulta.fieldNames();
    const TemplateZPL preparado(modelo, colunas);
    QStringList valores;
    while (!consulta.eof()) {
        valores.clear();
        for (int i = 0; i < colunas.size(); ++i)
            valores << textoCampo(consulta.field(i));
        EnviaImpressora(preparado.expande(valores), porta);
        RegistraUsoLayoutExportacao(databaseName, idLayout);
        consulta.next();
    }
    return true;
}

// ---- transport entry points ----------------------------------------------------------------

void EnviaImpressora(const QString &texto, const QString &porta)
{
    using namespace fl::devices;
    if (texto.trimmed().isEmpty())
        return;
    const QString mensagem = QStringLiteral("Problemas ao abrir conexão com a porta ") + porta + QStringLiteral(" da impressora !");
    const PrinterPort destino = classifyPrinterPort(porta, false);
    DeliveryResult r;
    switch (destino.channel) {
    case PrinterChannel::RawSpooler: {
        QString erro;
        r = ImprimeRawSpooler(QStringLiteral("Generic"), texto, &erro) ? DeliveryResult::success() : DeliveryResult::failure(erro);
        break;
    }
    case PrinterChannel::CurrentPrinter:
        r = printTextOnCurrentPrinter(texto + QStringLiteral("\r\n"));
        break;
    case PrinterChannel::Network:
    case PrinterChannel::Device:
        r = writeToPrinterPort(porta, texto.toUtf8() + QByteArrayLiteral("\r\n"));
        break;
    }
    if (!r.ok) {
        qCWarning(lcLabelMessages).noquote() << "printer port" << porta << ":" << r.error;
        throw ErroEtiqueta(mensagem, r.error);
    }
}

bool ImprimeRawSpoolerBytes(const QString &parteNome, const QByteArray &dados, QString *erro)
{
    using namespace fl::devices;
    selectPrinterByNamePart(parteNome);
    const SpoolResult r = printRawJob(QString(), QStringLiteral("Spooler Document Name"), dados);
    if (!r.ok && erro)
        *erro = r.error;
    return r.ok;
}

bool ImprimeRawSpooler(const QString &parteNome, const QString &texto, QString *erro)
{
    return ImprimeRawSpoolerBytes(parteNome, texto.toUtf8(), erro);
}
