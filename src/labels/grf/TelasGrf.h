#pragma once

// Small pieces shared by the graphics upload screens.

#include <QString>

class QToolButton;
class QWidget;
class TF_Single_Form5;
namespace fl::ui {
class DataGrid;
}
namespace fl::labels::grf {
class TabelaGrf;

// A tool-bar button placed before "&Sair", so the screen's own buttons come first.
QToolButton *botaoAntesDeSair(TF_Single_Form5 *tela, const QString &nome, const QString &legenda, const QString &dica);

// A grid over `tabela` with its check box column first and clicks on it toggling the box.
fl::ui::DataGrid *gradeSelecao(QWidget *pai, const QString &nome, TabelaGrf *tabela);

} // namespace fl::labels::grf
