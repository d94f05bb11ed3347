/*
 * Builds the tool-bar buttons and selection grids of the upload screens, so they look and behave
 * alike.
 */
#include "labels/grf/TelasGrf.h"

#include "common/C_Form5.h"
#include "labels/grf/TabelaGrf.h"
#include "platform/ui/DataGrid.h"

#include <QHeaderView>
#include <QToolBar>
#include <QToolButton>

namespace fl::labels::grf {

QToolButton *botaoAntesDeSair(TF_Single_Form5 *tela, const QString &nome, const QString &legenda, const QString &dica)
{
    auto *b = new QToolButton(tela->ToolBar1);
    b->setObjectName(nome);
    b->setText(legenda);
    b->setToolTip(dica);
    b->setAutoRaise(true);
    b->setMinimumSize(70, 26);
    b->setFocusPolicy(Qt::NoFocus);
    // The tool bar inserts before an action, not a widget, so the action that holds B_Sair is
    // looked up. If none is found it stays null and the button goes to the end.
    QAction *sair = nullptr;
    for (QAction *a : tela->ToolBar1->actions())
        if (tela->ToolBar1->widgetForAction(a) == tela->B_Sair)
            sair = a;
    tela->ToolBar1->insertWidget(sair, b);
    return b;
}

fl::ui::DataGrid *gradeSelecao(QWidget *pai, const QString &nome, TabelaGrf *tabela)
{
    auto *g = new fl::ui::DataGrid(pai);
    g->setObjectName(nome);
    // The view does not take ownership of the model, which must outlive the grid.
    g->setModel(tabela);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->hide();
    return g;
}

} // namespace fl::labels::grf
