// The export-layout writer: fields of registers formatted from the rows of the layout's query.

#include "labels/ConteudoEtiqueta.h"

#include "common/routines/RotinasTexto.h"
#include "labels/ErroEtiqueta.h"
#include "platform/db/OracleDate.h"
#include "platform/db/OracleFormat.h"
#include "platform/db/Query.h"

using fl::db::Query;

namespace fl::labels {

namespace {

// Numbers are written with a comma as decimal and a dot as group separator, whatever the
// connection's language settings.
const QString kNlsNumeros = QStringLiteral("NLS_NUMERIC_CHARACTERS=',.'");

// Decides how valorCampo turns a field into text. Constante needs no column, and Omitido marks a
// column type that has no text form here, whose field is left out of the output.
enum class Natureza { Constante, Numero, Data, Texto, Omitido };

QString trimOracle(const QString &s)
{
    // TRIM removes blanks only (not tabs or line breaks).
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == QLatin1Char(' '))
        ++a;
    while (b > a && s[b - 1] == QLatin1Char(' '))
        --b;
    return s.mid(a, b - a);
}

// A line of the file is trimmed as a text line: blanks and control characters at both ends.
QString trimLinha(const QString &s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s[a].unicode() <= 0x20)
        ++a;
    while (b > a && s[b - 1].unicode() <= 0x20)
        --b;
    return s.mid(a, b - a);
}

QString rpad(const QString &s, int tamanho)
{
    // An empty value stays empty instead of becoming blanks, as RPAD of a null does in Oracle.
    // Otherwise the result has exactly `tamanho` characters: "AB" at 4 gives "AB" and two blanks,
    // "ABCDEF" at 4 gives "ABCD".
    if (tamanho <= 0 || s.isEmpty())
        return {};
    if (s.size() >= tamanho)
        return s.left(tamanho);
    return s + QString(tamanho - s.size(), QLatin1Char(' '));
}

// The kind of a result column: a DATE column is a date; otherwise the type of its first
// non-null value (an all-null column formats as empty text either way).
Natureza naturezaColuna(const LinhasConsulta &dados, int coluna)
{
    if (dados.colunaData[size_t(coluna)])
        return Natureza::Data;
    // The first non-null value decides for the whole column, so later rows are formatted by that
    // kind even if their own type differs.
    for (const auto &linha : dados.linhas) {
        const QVariant &v = linha[size_t(coluna)];
        if (!v.isValid() || v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Double:
            return Natureza::Numero;
        case QMetaType::QString:
            return Natureza::Texto;
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            return Natureza::Data;
        default:
            return Natureza::Omitido;
        }
    }
    return Natureza::Texto;
}

// Accepts the forms in which a date value can arrive, including a number in Oracle date form.
// Anything else, a null included, gives an invalid date, which valorCampo writes as empty text.
QDateTime comoData(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
        return fl::db::fromOracleDate(v.toDouble());
    return {};
}

// A layout field with its column and kind already resolved, so this work is done once and not for
// each row. `campo` points into the caller's field vector, which must outlive this object and not
// be resized meanwhile. `coluna` stays -1 for constants, and valorCampo does not index the row for
// them.
struct CampoPreparado {
    const CampoLayout *campo = nullptr;
    Natureza natureza = Natureza::Constante;
    int coluna = -1;
    bool unicode = false;
};

QString valorCampo(const CampoPreparado &p, const std::vector<QVariant> &linha)
{
    const CampoLayout &c = *p.campo;
    // Removing blanks wins over fixed width: a field with both flags is trimmed and not padded.
    const bool preenche = c.fixo && !c.eliminaEspacoVazio;
    QString valor;
    bool aparado = false; // a number's text is trimmed before padding
    switch (p.natureza) {
    case Natureza::Constante:
        valor = c.conteudo;
        break;
    case Natureza::Numero: {
        const QVariant &v = linha[size_t(p.coluna)];
        if (v.isValid() && !v.isNull()) {
            if (c.formato.isEmpty()) {
                // Without a format the number keeps its own decimals and only the point becomes a
                // comma, so 1234.5 is written as 1234,5.
                valor = fl::db::oracleNumberText(v.toDouble()).replace(QLatin1Char('.'), QLatin1Char(','));
            } else {
                const auto texto = fl::db::formatOracleNumber(v.toDouble(), c.formato, kNlsNumeros);
                if (!texto)
                    throw ErroEtiqueta(QStringLiteral("Formato \"") + c.formato + QStringLiteral("\" inválido no campo ")
                                       + c.nome + QStringLiteral(" do layout."));
                valor = *texto;
            }
        }
        // Oracle number formats reserve a leading blank for the sign. It is trimmed before
        // padding, so " 12,50" in a field of 8 becomes "12,50" and three blanks, starting at the
        // field's first column.
        aparado = preenche;
        break;
    }
    case Natureza::Data: {
        const QDateTime d = comoData(linha[size_t(p.coluna)]);
        if (d.isValid()) {
            const QString formato = c.formato.isEmpty() ? QStringLiteral("DD/MM/YYYY") : c.formato;
            const auto texto = fl::db::formatOracleDate(d, formato);
            if (!texto)
                throw ErroEtiqueta(QStringLiteral("Formato \"") + c.formato + QStringLiteral("\" inválido no campo ")
                                   + c.nome + QStringLiteral(" do layout."));
            valor = *texto;
        }
        break;
    }
    case Natureza::Texto: {
        const QVariant &v = linha[size_t(p.coluna)];
        // A number can occur here when an earlier row made the column text; unlike in a numeric
        // column, its decimal point is kept.
        if (v.isValid() && !v.isNull())
            valor = v.typeId() == QMetaType::Double ? fl::db::oracleNumberText(v.toDouble()) : v.toString();
        break;
    }
    case Natureza::Omitido:
        return {};
    }
    if (aparado)
        valor = trimOracle(valor);
    if (c.eliminaEspacoVazio)
        return trimOracle(valor);
    // In a register that is not fixed the value is written whole, whatever `tamanho` says.
    return preenche ? rpad(valor, c.tamanho) : valor;
}

} // namespace

std::vector<CampoLayout> leCamposLayout(double idLayout, const QString &databaseName)
{
    Query q(databaseName);
    // The ordering is part of the contract: formataLayoutExportacao closes a line whenever the
    // register order changes between neighbouring fields, so unsorted rows would split registers.
    q.setSql(QStringLiteral(
        "select /*PRG #8214*/ r.ordem as ordem_registro, l.ID_LAYOUT_EXP_CAMPO, l.ID_LAYOUT_EXP_REGISTRO, l.ORDEM, l.TIPO, "
        "l.FORMATO, l.TAMANHO, l.CONTEUDO, l.NOME, l.ELIMINA_ESPACO_VAZIO, r.FIXO "
        "from TARVO_VEN.LAYOUT_EXP_CAMPO l, tarvo_ven.layout_exp_registro r "
        "where l.id_layout_exp_registro = r.id_layout_exp_registro and r.id_layout_exp = :id_layout_exp "
        "order by r.ordem, l.ordem"));
    q.param(QStringLiteral("id_layout_exp")).setFloat(idLayout);
    q.open();
    std::vector<CampoLayout> campos;
    while (!q.eof()) {
        // Columns are read by position, so the select list and the indexes 0 to 10 must change
        // together.
        CampoLayout c;
        c.ordemRegistro = static_cast<int>(q.field(0).asInteger());
        c.idCampo = q.field(1).asInteger();
        c.idRegistro = q.field(2).asInteger();
        c.ordem = static_cast<int>(q.field(3).asInteger());
        c.tipo = q.field(4).asString();
        c.formato = q.field(5).asString();
        c.tamanho = static_cast<int>(q.field(6).asInteger());
        c.conteudo = q.field(7).asString();
        c.nome = q.field(8).asString();
        c.eliminaEspacoVazio = q.field(9).asInteger() == 1;
        c.fixo = q.field(10).asInteger() == 1;
        campos.push_back(std::move(c));
        q.next();
    }
    return campos;
}

LinhasConsulta executaConsultaLayout(const QString &sqlFonte, const TParametrosEtiquetaList &parametros,
                                     const QString &databaseName)
{
    Query q(databaseName);
    q.setSql(sqlFonte);
    // The query's own parameter names drive the binding, so list entries the query does not use
    // are ignored. Binding must be finished before the query is opened.
    for (const QString &nome : q.paramNames()) {
        const TParametrosEtiqueta *entrada = parametros.GetParam(nome);
        if (!entrada)
            continue; // outside the vocabulary: stays NULL
        if (!vinculaParametro(q.param(nome), *entrada))
            throw ErroEtiqueta(mensagemParametroInvalido(nome, *entrada));
    }
    q.open();
    LinhasConsulta dados;
    for (const QString &nome : q.fieldNames())
        dados.colunas << nome.toUpper();
    // This list runs parallel to `colunas`, because naturezaColuna uses one index for the names,
    // the date flags and the row values.
    for (int i = 0; i < q.fieldCount(); ++i)
        dados.colunaData.push_back(q.fieldIsDate(i));
    dados.linhas = q.allRows();
    return dados;
}

// Works in two passes: first each field is matched to its column and kind, then each row is
// written from the prepared fields. A missing column therefore throws even when the query returned
// no rows, and before any text is produced.
TextoExportacao formataLayoutExportacao(const std::vector<CampoLayout> &campos, const LinhasConsulta &dados)
{
    TextoExportacao saida;
    saida.linhasConsulta = static_cast<int>(dados.linhas.size());

    std::vector<CampoPreparado> preparados;
    for (const CampoLayout &c : campos) {
        CampoPreparado p;
        p.campo = &c;
        const QString tipo = c.tipo.trimmed().toUpper();
        // Types V and U take `conteudo` as a column name; with any other type `conteudo` is the
        // literal text to write.
        if (tipo == QLatin1String("V") || tipo == QLatin1String("U")) {
            p.unicode = tipo == QLatin1String("U");
            // One U field switches the whole output, not just that field, to direct text.
            if (p.unicode)
                saida.direto = true;
            // Exact name first, then ignoring case (unquoted aliases come back in upper case).
            const QString nome = c.conteudo.trimmed();
            p.coluna = static_cast<int>(dados.colunas.indexOf(nome));
            if (p.coluna < 0)
                p.coluna = static_cast<int>(dados.colunas.indexOf(nome.toUpper()));
            if (p.coluna < 0)
                throw ErroEtiqueta(QStringLiteral("Coluna \"") + nome + QStringLiteral("\" do campo ") + c.nome
                                   + QStringLiteral(" não existe na consulta do layout."));
            p.natureza = naturezaColuna(dados, p.coluna);
            // The skipped field leaves no gap, not even blanks in a fixed register.
            if (p.natureza == Natureza::Omitido)
                continue;
        }
        preparados.push_back(p);
    }

    for (const auto &linha : dados.linhas) {
        // Direct output joins the fields of all rows without line breaks, register lines or
        // trimming of lines. Only the U fields are converted from hexadecimal; the others go in as
        // formatted.
        if (saida.direto) {
            for (const CampoPreparado &p : preparados) {
                const QString v = valorCampo(p, linha);
                saida.texto += p.unicode ? HexParaTexto(v.toLatin1()) : v;
            }
            continue;
        }
        // Each row starts with an empty line; consecutive fields of one register make a line.
        saida.linhas << QString();
        if (preparados.empty())
            continue;
        QString atual;
        // With fields in registers 1, 1 and 2, each row gives three lines: the empty one, the
        // first two fields joined, and the third field.
        int registro = preparados.front().campo->ordemRegistro;
        for (const CampoPreparado &p : preparados) {
            if (p.campo->ordemRegistro != registro) {
                // Trimming also removes padding at both ends of the line, so the blanks of fixed
                // fields survive only between values.
                saida.linhas << trimLinha(atual);
                atual.clear();
                registro = p.campo->ordemRegistro;
            }
            atual += valorCampo(p, linha);
        }
        // The last register has no change of order after it, so its line is added here.
        saida.linhas << trimLinha(atual);
    }
    return saida;
}

// Joins the three steps: reads the fields, runs the query and formats the rows. A non-blank
// `sqlFixa` replaces the layout's own query.
TextoExportacao geraTextoExportacao(double idLayout, const QString &sqlLayout, const QString &sqlFixa,
                                    const TParametrosEtiquetaList &parametros, const QString &databaseName)
{
    const QString fonte = sqlFixa.trimmed().isEmpty() ? sqlLayout : sqlFixa.trimmed();
    const std::vector<CampoLayout> campos = leCamposLayout(idLayout, databaseName);
    const LinhasConsulta dados = executaConsultaLayout(fonte, parametros, databaseName);
    return formataLayoutExportacao(campos, dados);
}

} // namespace fl::labels
