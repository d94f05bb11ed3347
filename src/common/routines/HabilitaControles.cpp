/*
 * Walks a container's widgets recursively, treating the children of each widget before the widget
 * itself and choosing the treatment by class.
 */
#include "common/routines/HabilitaControles.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

void HabilitaControles(QWidget *container, bool habilita)
{
    if (!container)
        return;
    for (QObject *child : container->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w)
            continue;
        // Composite controls are entered too: the inner line edit of an editable combo box also
        // becomes read-only.
        if (!w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
            HabilitaControles(w, habilita);
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setReadOnly(!habilita);
        } else if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w)
                   || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QAbstractItemView *>(w)
                   || (qobject_cast<QGroupBox *>(w) && static_cast<QGroupBox *>(w)->isCheckable())) {
            // Disabling a checkable group box makes Qt disable everything inside it, line edits
            // included.
            w->setEnabled(habilita);
        }
    }
}
