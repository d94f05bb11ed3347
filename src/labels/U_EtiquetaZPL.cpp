/*
 * Prints labels from database layouts. ImprimirEtiquetaZPL loads a layout's query and the ZPL
 * template for the printer's resolution, binds the caller's parameters by name and sends one
 * expanded template per result row. TemplateZPL cuts the template once and fills it row by row,
 * handing irregular templates, short rows and used values with angle brackets to
 * expandeTemplateZPL. EnviaImpressora picks the delivery channel from the port text and turns a
 * failed delivery into ErroEtiqueta. Errors leave by exception, so labels sent before a failure
 * stay sent.
 */
#include "labels/U_EtiquetaZPL.h"

#include "common/routines/NomeTerminal.h"
#include "common/routines/Rotinas.h"
#include "labels/TextoCampo.h"
#include "platform/db/Query.h"
#include "platform/devices/CupsPrinting.h"
#include "platform/devices/PrinterTransport.h"

#include <QHash>
#include <QSet>
#include <cmath>

using fl::db::Query;
using fl::labels::ErroEtiqueta;

// ---- parameter list ------------------------------------------------------------------------

int TParametrosEtiquetaList::Add(TParametrosEtiqueta *item)
{
    // The list takes ownership of the pointer through the smart pointers in m_items, so the caller
    // must not delete it.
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
    // A negative or too large index gives null instead of reading outside the vector.
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

TParametrosEtiqueta *TParametrosEtiquetaList::GetParam(const QString &nome) const
{
    // Names match in upper case and the first entry wins, so a later entry with the same name in
    // another case is not reached.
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
    // The value is passed on as Latin-1 bytes, so characters outside Latin-1 do not survive this
    // step.
    return HexParaTexto(valor.toLatin1());
}

} // namespace

QString expandeTemplateZPL(const QString &modelo, const QStringList &colunas, const QStringList &valores)
{
    QString texto = modelo;
    // Surplus columns or values at the end of the longer list are ignored.
    const qsizetype n = std::min(colunas.size(), valores.size());
    // Columns are applied in order to the text produced so far, so a value that itself contains
    // "<<B>>" is expanded again when column B comes later.
    for (qsizetype i = 0; i < n; ++i) {
        const QString plano = placeholder(colunas[i]);
        // The exact-case placeholder must occur before anything is replaced, but the replacement
        // then ignores case. For column PESO with value 10, "<<PESO>> <<peso>>" becomes "10 10",
        // while a template with just "<<peso>>" stays unchanged.
        if (texto.contains(plano, Qt::CaseSensitive))
            texto.replace(plano, valores[i], Qt::CaseInsensitive);
        const QString unicode = placeholderUnicode(colunas[i]);
        if (texto.contains(unicode, Qt::CaseSensitive))
            texto.replace(unicode, decodificado(valores[i]), Qt::CaseInsensitive);
    }
    return texto;
}

// The prepared form cuts the template once into literal text and placeholders, so each row is
// one pass of appends. It gives exactly what the step-by-step replacement gives when the
// template is regular: every '<' and '>' belongs to a placeholder "<<" + name + ">>" whose name
// holds neither, and no column name holds a blank, '<' or '>'. Then placeholders never overlap,
// and a value without '<' or '>' can neither form nor break one, so each placeholder is
// replaced by the first column (in column order) with its name ignoring case whose exact-case
// placeholder occurs in the template. Anything else (an irregular template, or a row with '<'
// or '>' in a value) takes the step-by-step replacement.
TemplateZPL::TemplateZPL(const QString &modelo, const QStringList &colunas) : m_modelo(modelo), m_colunas(colunas)
{
    for (const QString &c : colunas) {
        // A column named "UNICODE X" would share its placeholder with the decoded form of column
        // X, so a blank in a name rules out the prepared form, as angle brackets do.
        if (c.contains(QLatin1Char(' ')) || c.contains(QLatin1Char('<')) || c.contains(QLatin1Char('>'))) {
            m_simples = false;
            return;
        }
    }
    struct Marca {
        qsizetype inicio, fim; // [inicio, fim) covers "<<...>>"
        QString nome;
    };
    std::vector<Marca> marcas;
    // Placeholder names as written in the template, with any "UNICODE " prefix; they answer the
    // exact-case test that expandeTemplateZPL makes with contains.
    QSet<QString> exatos;
    const qsizetype n = modelo.size();
    for (qsizetype p = 0; p < n; ++p) {
        const QChar c = modelo[p];
        if (c == QLatin1Char('>')) {
            m_simples = false; // a '>' outside a placeholder
            return;
        }
        if (c != QLatin1Char('<'))
            continue;
        if (p + 1 >= n || modelo[p + 1] != QLatin1Char('<')) {
            m_simples = false;
            return;
        }
        qsizetype q = p + 2;
        // The scan stops at the first angle bracket of either kind, so an opening such as
        // "<<A<<B>>" is caught by the next check.
        while (q < n && modelo[q] != QLatin1Char('<') && modelo[q] != QLatin1Char('>'))
            ++q;
        if (q + 1 >= n || modelo[q] != QLatin1Char('>') || modelo[q + 1] != QLatin1Char('>')) {
            m_simples = false;
            return;
        }
        // In "ab<<PESO>>c", p is 2 and q is 8: the name is the 4 characters from position 4, and
        // fim is 10, the position of "c".
        Marca m{p, q + 2, modelo.mid(p + 2, q - p - 2)};
        // The name is stored before the next line moves the mark away.
        exatos.insert(m.nome);
        marcas.push_back(std::move(m));
        // Together with the loop's own increment this resumes the scan at the mark's end.
        p = q + 1;
    }

    QHash<QString, QList<int>> porNome; // upper-case name -> columns in order
    // Columns whose names differ only in case share one entry, in column order, because the first
    // eligible one must win.
    for (int i = 0; i < colunas.size(); ++i)
        porNome[colunas[i].toUpper()].append(i);
    static const QString kUnicode = QStringLiteral("UNICODE ");
    qsizetype depois = 0;
    for (const Marca &m : marcas) {
        const QString superior = m.nome.toUpper();
        const bool unicode = superior.startsWith(kUnicode);
        const QString nome = unicode ? superior.mid(kUnicode.size()) : superior;
        int coluna = -1;
        for (int i : porNome.value(nome)) {
            // A column is eligible when its own spelling occurs somewhere in the template. With
            // columns "Peso" and "PESO" and the template "<<PESO>>", the first is passed over and
            // the second supplies the value.
            if (exatos.contains(unicode ? kUnicode + colunas[i] : colunas[i])) {
                coluna = i;
                break;
            }
        }
        // Since depois does not move, the unmatched placeholder becomes part of the next literal
        // piece.
        if (coluna < 0)
            continue; // stays as written
        // Neighbouring placeholders have no text between them, and no empty piece is stored for
        // that gap.
        if (m.inicio > depois)
            m_pedacos.push_back({modelo.mid(depois, m.inicio - depois), -1, false});
        m_pedacos.push_back({QString(), coluna, unicode});
        depois = m.fim;
    }
    // The text after the last matched placeholder; a template without any match ends up here
    // whole.
    if (depois < n)
        m_pedacos.push_back({modelo.mid(depois), -1, false});
}

QString TemplateZPL::expande(const QStringList &valores) const
{
    // A row with fewer values than columns could be indexed past its end below; the step-by-step
    // form stops at the shorter list.
    if (!m_simples || valores.size() < m_colunas.size())
        return expandeTemplateZPL(m_modelo, m_colunas, valores);
    // This first pass adds up the lengths for one reservation and looks for angle brackets before
    // anything is built. A decoded value may differ in length from its source, so the sum is a
    // capacity hint and not the final size.
    qsizetype tamanho = 0;
    for (const Pedaco &p : m_pedacos) {
        if (p.coluna < 0) {
            tamanho += p.texto.size();
            continue;
        }
        const QString &v = valores[p.coluna];
        // Such a value could form a placeholder that a later column would fill, which a single
        // pass of appends cannot reproduce.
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

// The code is compared as exact text, so callers trim it first. An empty result means an unknown
// code, which ImprimirEtiquetaZPL turns into an error.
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
    // Whole keys print without decimals or exponent: 12.0 gives "12" and 12.5 takes the other
    // branch and gives "12.5". The 1e15 bound keeps the conversion to qint64 exact and within
    // range.
    if (std::isfinite(idLayout) && idLayout == std::trunc(idLayout) && std::fabs(idLayout) < 1e15)
        return QString::number(static_cast<qint64>(idLayout));
    return QString::number(idLayout, 'g', 15);
}

QVariant empresaAtualEm(const QString &databaseName)
{
    Query q(databaseName);
    q.setSql(QStringLiteral("select /*PRG #8214*/ TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual"));
    q.open();
    // No row gives an invalid variant, which a caller can tell apart from company 0 before
    // converting it.
    return q.eof() ? QVariant() : QVariant(static_cast<int>(q.field(0).asInteger()));
}

namespace {

// The workstation's printer resolution code; "1" without a row (or without a value).
QString resolucaoEstacao(const QString &databaseName)
{
    Query q(databaseName);
    q.setSql(QStringLiteral("select /*PRG #8214*/ B.RESOLUCAO_IMPRESSORA_ZEBRA from tarvo_pcp.parametro_balanca b "
                            "where b.codigo_empresa = :codigo_empresa and b.estacao = :estacao"));
    // An invalid company variant converts to 0 here, so the search still runs, with company 0.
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

// Converts the value to the declared type and binds it. It returns false, with the parameter left
// untouched, when the value does not fit the type; the caller then builds the message with
// mensagemParametroInvalido.
bool vinculaParametro(fl::db::Param &param, const TParametrosEtiqueta &p)
{
    const QVariant &v = p.valor;
    // An empty value binds as null whatever the declared type, so even ftUnknown succeeds here.
    if (!v.isValid() || v.isNull()) {
        param.setNull();
        return true;
    }
    bool ok = true;
    switch (p.tipoDados) {
    case TFieldType::ftString:
        // A date-time is written out in day-first form, because QVariant's own text for it would
        // be in ISO form.
        param.setText(v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                                          : v.toString());
        return true;
    case TFieldType::ftInteger: {
        // Going through double lets numeric text and fractions in: 2.5 is rounded to 3 and -2.5 to
        // -3. Values beyond 2147483647 in either direction are refused before rounding, which also
        // excludes -2147483648.
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::fabs(d) > 2147483647.0)
            return false;
        param.setInteger(static_cast<qint64>(std::llround(d)));
        return true;
    }
    case TFieldType::ftFloat: {
        // Text is trimmed first and must use a decimal point: " 12.5 " binds as 12.5, while "12,5"
        // is refused.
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
        // A plain date is bound as the start of that day; other types depend on QVariant's
        // conversion, and an invalid result is refused.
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
    // Reached when tipoDados holds a number outside the listed enumerators.
    return false;
}

QString mensagemParametroInvalido(const QString &nome, const TParametrosEtiqueta &entrada)
{
    // The type appears as the enumerator's number, not its name.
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
    // The key as text serves the error messages; the queries receive the number itself.
    const QString chave = textoChaveLayout(idLayout);

    // 1. Resolution.
    const QString codigo = resolucao.trimmed().isEmpty() ? resolucaoEstacao(databaseName) : resolucao.trimmed();

    // 2. The layout.
    QString sqlLayout, modelo;
    {
        // The layout query lives just for this block; sqlLayout and modelo carry its texts out, so
        // it is gone before the label query starts.
        Query layout(databaseName);
        // A layout whose NOVO_LAYOUT is not 1 yields no row and is reported as not located, like a
        // missing key.
        layout.setSql(QStringLiteral("SELECT /*PRG #8214*/ L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, "
                                     "L.LAYOUT_ETIQUETA_600dpi FROM TARVO_VEN.LAYOUT_EXP L "
                                     "WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP AND L.NOVO_LAYOUT = 1"));
        layout.param(QStringLiteral("ID_LAYOUT_EXP")).setFloat(idLayout);
        layout.open();

        // 3. Checks.
        if (layout.eof())
            throw ErroEtiqueta(QStringLiteral("Layout Etiqueta (") + chave + QStringLiteral(") não localizado. Por favor verifique."));
        sqlLayout = layout.field(QStringLiteral("SQL")).asString();
        // The layout must have a query of its own even when sqlSubstituta is going to replace it.
        if (sqlLayout.trimmed().isEmpty())
            throw ErroEtiqueta(mensagemVazio(QStringLiteral("Comando SQL"), chave));
        static const struct {
            const char *codigo;
            const char *nome;
        } kResolucoes[] = {{"1", "Código ZPL 203 dpi"}, {"2", "Código ZPL 300 dpi"}, {"3", "Código ZPL 600 dpi"}};
        // Only the template of the chosen resolution must be filled; the other two may be blank.
        // An unknown code matches no entry and passes on to the next check.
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
    // A substitute replaces the query alone: the template still comes from the layout, so its
    // placeholders need columns of the same names in the substitute.
    consulta.setSql(sqlSubstituta.trimmed().isEmpty() ? sqlLayout : sqlSubstituta);

    // 6. Every parameter of the query must be in the list.
    for (const fl::db::Param &p : consulta.params()) {
        // Extra entries in the list are harmless; what matters is that no parameter of the query
        // lacks one.
        if (!parametros.GetParam(p.name()))
            throw ErroEtiqueta(QStringLiteral("Parâmetro (") + p.name() + QStringLiteral(") informado no SQL do Layout de Etiqueta (")
                               + chave + QStringLiteral(") não previsto na Rotina de Impressão"));
    }

    // 7. Binding.
    const QStringList nomes = consulta.paramNames();
    for (const QString &nome : nomes) {
        const TParametrosEtiqueta *entrada = parametros.GetParam(nome);
        // The previous step has refused names without an entry, which is what permits
        // dereferencing entrada. A failed conversion stops the run before the query opens, so no
        // label has been sent yet.
        if (!vinculaParametro(consulta.param(nome), *entrada))
            throw ErroEtiqueta(mensagemParametroInvalido(nome, *entrada));
    }

    // 8. One label per row.
    consulta.open();
    const QStringList colunas = consulta.fieldNames();
    // The template is cut once, against the opened query's columns, and reused for the whole
    // result.
    const TemplateZPL preparado(modelo, colunas);
    QStringList valores;
    // A query without rows sends nothing and the function still returns true.
    while (!consulta.eof()) {
        valores.clear();
        // Values are collected in the order of colunas, since the prepared pieces refer to columns
        // by index.
        for (int i = 0; i < colunas.size(); ++i)
            valores << textoCampo(consulta.field(i));
        // Sending comes before registering, so a label whose delivery throws is not registered as
        // a use of the layout.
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
    // Blank text is no error: it returns quietly without touching the printer.
    if (texto.trimmed().isEmpty())
        return;
    const QString mensagem = QStringLiteral("Problemas ao abrir conexão com a porta ") + porta + QStringLiteral(" da impressora !");
    const PrinterPort destino = classifyPrinterPort(porta, false);
    DeliveryResult r;
    switch (destino.channel) {
    case PrinterChannel::RawSpooler: {
        QString erro;
        // The spooler receives the text as it is, while the other channels get a line end
        // appended.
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
        // The log receives the port and the technical cause; the exception carries the Portuguese
        // message together with the same cause.
        qCWarning(lcLabelMessages).noquote() << "printer port" << porta << ":" << r.error;
        throw ErroEtiqueta(mensagem, r.error);
    }
}

bool ImprimeRawSpoolerBytes(const QString &parteNome, const QByteArray &dados, QString *erro)
{
    using namespace fl::devices;
    // The selection must come first, because the name part is not passed on to printRawJob.
    selectPrinterByNamePart(parteNome);
    const SpoolResult r = printRawJob(QString(), QStringLiteral("Spooler Document Name"), dados);
    // The caller may pass null for erro, and on success its text is left unchanged.
    if (!r.ok && erro)
        *erro = r.error;
    return r.ok;
}

bool ImprimeRawSpooler(const QString &parteNome, const QString &texto, QString *erro)
{
    // The text is encoded as UTF-8, the same encoding EnviaImpressora uses for network and device
    // ports.
    return ImprimeRawSpoolerBytes(parteNome, texto.toUtf8(), erro);
}
