// HabilitaControles on a real widget tree.

#include "common/routines/HabilitaControles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// Builds a small window with controls both directly in it and inside a group box, switches it off
// and on with HabilitaControles() and checks each kind of control, nested ones included.
TEST(HabilitaControles, EditsBecomeReadOnlyOthersDisabledDepthFirst)
{
    // Adding a widget to an installed layout gives it that layout's window as parent, so screen,
    // on the stack, destroys all of them.
    QWidget screen;
    auto *layout = new QVBoxLayout(&screen);
    auto *label = new QLabel(QStringLiteral("Pallet"));
    auto *edit = new QLineEdit;
    auto *panel = new QGroupBox;
    auto *inner = new QVBoxLayout(panel);
    auto *button = new QPushButton(QStringLiteral("OK"));
    auto *check = new QCheckBox;
    auto *combo = new QComboBox;
    auto *grid = new QTableView;
    auto *nestedEdit = new QLineEdit;
    inner->addWidget(button);
    inner->addWidget(check);
    inner->addWidget(nestedEdit);
    for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(edit), static_cast<QWidget *>(panel),
                       static_cast<QWidget *>(combo), static_cast<QWidget *>(grid)})
        layout->addWidget(w);

    HabilitaControles(&screen, false);
    EXPECT_TRUE(edit->isReadOnly());
    // Read-only but enabled, so the text can still be selected and copied.
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(nestedEdit->isReadOnly());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    // The group box must stay enabled: Qt disables the children of a disabled parent, which would
    // also disable the nested edit.
    EXPECT_TRUE(panel->isEnabled());

    HabilitaControles(&screen, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(grid->isEnabled());
}
