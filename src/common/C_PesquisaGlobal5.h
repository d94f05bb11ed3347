#pragma once

#include "common/PesquisaSql.h"

#include "platform/ui/KeyPreview.h"

#include <QDialog>
#include <QVariant>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace fl::db {
class Query;
class QueryModel;
}
namespace fl::ui {
class DataGrid;
}

enum pgStyle { pgSingle, pgWordSearch };

// The shared lookup dialog. Open() shows the rows of the caller's SELECT (its column aliases are
// the titles), lets the operator narrow them by a word search on any column and sort by any
// title, and returns one column of the chosen row, or Null when cancelled. The search value is
// always a bound parameter. Columns named ROWID are neither shown nor offered for search.
class TF_PesquisaGlobal5 : public QDialog, public fl::ui::KeyPreviewWindow {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // ResultField, DefaultField, DefaultOperator are 1-based. Errors of the statement reach the
    // caller (its handler guard shows them).
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField = QString());
    // The same with values for the statement's own parameters (":name"), bound and kept through
    // the searches and sorts of this lookup: callers never splice values into the text.
    QVariant Open(const QString &SQL, const QVariantMap &Parametros, int ResultField, int DefaultField,
                  int DefaultOperator, pgStyle Style, const QString &OrderField = QString());

    QToolButton *B_OK;
    QToolButton *B_Cancela;
    QToolButton *B_Localiza;
    QToolButton *B_Tabela;
    QWidget *Panel1;
    QLineEdit *Word_Search;
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;
    fl::ui::DataGrid *DBGrid1;
    std::unique_ptr<fl::db::Query> Query;
    fl::db::QueryModel *modelo;
    QMenu *PopupMenu1;
    QAction *Pesquisar1;
    QAction *OK1;
    QAction *Cancela1;
    QMenu *PopupMenu2;
    QAction *Localizar1;

    int ResultField = 0;
    bool WordSearch = false;
    QWidget *TableForm = nullptr;

    // The search (B_Localiza, F3): replaces the condition and reopens; a single match closes the
    // dialog with that row; two or more end silently (SilentAbort) on the first row.
    void B_LocalizaClick();
    // Enter in the search text: the search, then the focus to the grid.
    void Localizar1Click();
    // A click on a column title: sort by it, keeping the search.
    void DBGrid1TitleClick(int column);

    bool previewKey(QWidget *target, QKeyEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reabre();
    fl::common::pesquisa::Caixa caixa() const;
    int m_resultado = 0; // ResultField of the current Open
};

extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
