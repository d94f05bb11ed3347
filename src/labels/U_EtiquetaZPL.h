#pragma once

// ZPL label layouts: the named parameter list a label job fills with the values of the box,
// ImprimirEtiquetaZPL, which runs a layout's query and prints one label per row, and the two
// transport entry points of the module (EnviaImpressora, ImprimeRawSpooler).

#include "labels/ErroEtiqueta.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace fl::db {
class Param;
}

// Data type of a bind parameter, numbered as the data access layer numbers its field types.
enum class TFieldType : int {
    ftUnknown = 0,
    ftString = 1,
    ftInteger = 3,
    ftFloat = 6,
    ftDateTime = 11,
};

// One named value for a layout query.
struct TParametrosEtiqueta {
    QString nome;        // as written after the colon in the layout SQL
    QVariant valor;      // number, text, date-time or Null
    TFieldType tipoDados = TFieldType::ftUnknown;
};

// The parameters of one print call. Owns its items.
class TParametrosEtiquetaList {
public:
    TParametrosEtiquetaList() = default;
    TParametrosEtiquetaList(TParametrosEtiquetaList &&) noexcept = default;
    TParametrosEtiquetaList &operator=(TParametrosEtiquetaList &&) noexcept = default;
    TParametrosEtiquetaList(const TParametrosEtiquetaList &) = delete;
    TParametrosEtiquetaList &operator=(const TParametrosEtiquetaList &) = delete;

    // Appends an item (the list owns it from now on); returns its index.
    int Add(TParametrosEtiqueta *item);
    int Add(TParametrosEtiqueta item);
    int Add(const QString &nome, const QVariant &valor, TFieldType tipo);
    TParametrosEtiqueta *Get(int index) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    // The first item whose name equals `nome` ignoring case, or nullptr.
    TParametrosEtiqueta *GetParam(const QString &nome) const;

private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> m_items;
};

namespace fl::labels {

// The placeholders of one template, expanded against one row. Columns are taken in order; for
// each, when the template (as expanded so far) contains "<<" + name + ">>" exactly (case-
// sensitive) every occurrence is replaced ignoring case by the value as text; then, when it
// contains "<<UNICODE " + name + ">>" exactly, every occurrence is replaced ignoring case by
// the value decoded with HexParaTexto.
QString expandeTemplateZPL(const QString &modelo, const QStringList &colunas, const QStringList &valores);

// Prepared form of a template for repeated expansion with the same column list (the same
// result as expandeTemplateZPL, without rescanning the template for every row).
class TemplateZPL {
public:
    TemplateZPL(const QString &modelo, const QStringList &colunas);
    QString expande(const QStringList &valores) const;

private:
    struct Pedaco {
        QString texto;   // literal text, or empty for a placeholder
        int coluna = -1; // index of the column whose value goes here
        bool unicode = false;
    };
    std::vector<Pedaco> m_pedacos;
    bool m_simples = true; // false when a value could feed a later placeholder: fall back
    QString m_modelo;
    QStringList m_colunas;
};

// Text of a template column for the resolution code ("1" 203 dpi, "2" 300 dpi, "3" 600 dpi);
// an empty text for any other code.
QString colunaTemplateResolucao(const QString &resolucao);

// The layout key as the messages write it: a plain number ("12", "12.5").
QString textoChaveLayout(double idLayout);

// The session's current company (EmpresaAtual) asked on the given database.
QVariant empresaAtualEm(const QString &databaseName);

// Binds a list entry to a query parameter with the entry's data type (Null stays Null); false
// when the value does not convert to that type.
bool vinculaParametro(fl::db::Param &param, const TParametrosEtiqueta &entrada);

// "Atenção Problemas no parâmetro <name> com valor <value> e tipo de dados <number>".
QString mensagemParametroInvalido(const QString &nome, const TParametrosEtiqueta &entrada);

} // namespace fl::labels

// Runs the ZPL layout `idLayout` and prints one label per row of its query to `porta`.
// `sqlSubstituta` replaces the layout's query when not blank; `resolucao` overrides the
// workstation's printer resolution when not blank. Returns true when every row was printed
// (no rows: nothing printed, true). Every failure throws: fl::labels::ErroEtiqueta with the
// operator message for the checks and the printer port, fl::db::DbError for a statement the
// database refuses (a broken layout query); labels sent for earlier rows stay printed. An unknown resolution code is an
// error naming the code (nothing is printed). Queries run on the database `databaseName`.
bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList &parametros, const QString &porta,
                         const QString &sqlSubstituta, const QString &resolucao, double idLayout,
                         const QString &databaseName = QStringLiteral("Data_Base"));

// Sends a label text to a printer port (see PrinterTransport.h for the channels): blank text is
// not sent; "GENERIC" (any case) goes raw through the spooler; anything else is written as
// UTF-8 followed by CR LF. Throws ErroEtiqueta "Problemas ao abrir conexão com a porta " + porta
// + " da impressora !" on any failure (a refused spooler job included); the technical cause is
// kept in ErroEtiqueta::detalhe().
void EnviaImpressora(const QString &texto, const QString &porta);

// Raw spooler job: the first destination whose name contains `parteNome` (ignoring case)
// becomes the current printer (else the current printer stays) and receives `texto` as UTF-8
// in a raw job named "Spooler Document Name". Returns false with the cause in `erro` when the
// job could not be created or the spooler refused it.
bool ImprimeRawSpooler(const QString &parteNome, const QString &texto, QString *erro = nullptr);
// The same with bytes already encoded.
bool ImprimeRawSpoolerBytes(const QString &parteNome, const QByteArray &dados, QString *erro = nullptr);
