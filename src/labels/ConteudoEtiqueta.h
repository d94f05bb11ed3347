#pragma once

// What a label says: the bind-parameter vocabulary through which a layout query receives the
// box being labelled, and the export-layout writer (registers and fields turned into lines).
//
// The writer formats every field here, with the layer's own TO_CHAR rules, from the rows of the
// layout's query: no SQL text is ever built from layout contents, so a field's CONTEUDO or
// FORMATO can never change what the database runs.

#include "labels/TEtiqueta.h"
#include "labels/U_EtiquetaZPL.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace fl::labels {

enum class TipoLayout {
    ZPL,        // NOVO_LAYOUT = 1: the parameter list of ImprimirEtiquetaZPL
    Exportacao, // registers and fields
};

// Values the vocabulary takes from the database, looked up only when the query uses them.
struct ContextoVocabulario {
    QString databaseName = QStringLiteral("data_base");
    QString nomeTerminal;          // empty = NomeTerminal()
};

// Every vocabulary name, in the order of the table.
QStringList nomesVocabulario(TipoLayout tipo);

// The parameters for `sql`: one entry per vocabulary name that occurs as a bind parameter of
// `sql` (names compared ignoring case), with its bind type and its value from the record.
// Names outside the vocabulary get no entry (a ZPL layout then fails naming them; an export
// layout leaves them NULL).
TParametrosEtiquetaList montaParametrosEtiqueta(const TEtiqueta &etiqueta, TipoLayout tipo,
                                                const QString &sql,
                                                const ContextoVocabulario &contexto = {});

// One field of an export layout, in layout order (register order, then field order).
struct CampoLayout {
    int ordemRegistro = 0;
    qint64 idCampo = 0;
    qint64 idRegistro = 0;
    int ordem = 0;
    QString tipo;        // "V" column, "U" hex-encoded wide column, else constant
    QString formato;     // TO_CHAR format for numbers and dates
    int tamanho = 0;
    QString conteudo;    // column name or constant text
    QString nome;
    bool eliminaEspacoVazio = false;
    bool fixo = false;   // the register is fixed-width
};

// Reads the fields of an export layout in order.
std::vector<CampoLayout> leCamposLayout(double idLayout, const QString &databaseName);

// The rows of the layout's query as the writer sees them.
struct LinhasConsulta {
    QStringList colunas;                  // upper-case names, in query order
    std::vector<bool> colunaData;         // a DATE column
    std::vector<std::vector<QVariant>> linhas;
};

// Runs the source query (`sqlFonte`) with the parameters of the list whose names it uses (the
// others stay NULL) and returns its rows.
LinhasConsulta executaConsultaLayout(const QString &sqlFonte, const TParametrosEtiquetaList &parametros,
                                     const QString &databaseName);

// The text of one export label.
struct TextoExportacao {
    bool direto = false;     // some field is "U": the text goes to the printer in one piece
    int linhasConsulta = 0;  // rows the layout's query returned (0: no label)
    QStringList linhas;      // file mode: the lines of the file, each without line ending
    QString texto;           // direct mode: the whole text
};

// Formats the rows with the layout's fields. A field whose column is missing from the query
// or holds a value of another kind than number, date-time or text (a blob) is left out.
// A field value of a numeric column formats as TO_CHAR(col, fmt, 'NLS_NUMERIC_CHARACTERS='',.''');
// a date as TO_CHAR(col, fmt); text as is; a constant as its text. Fixed registers pad each
// field with blanks to TAMANHO (cutting longer values, as RPAD does) unless the field trims;
// trimming fields drop blanks at both ends. Throws ErroEtiqueta when a format is invalid.
TextoExportacao formataLayoutExportacao(const std::vector<CampoLayout> &campos, const LinhasConsulta &dados);

// The whole writer: fields, source query (the trimmed `sqlFixa` when not blank, else the
// layout's SQL), rows, text.
TextoExportacao geraTextoExportacao(double idLayout, const QString &sqlLayout, const QString &sqlFixa,
                                    const TParametrosEtiquetaList &parametros, const QString &databaseName);

} // namespace fl::labels
