/*
 * Builds message, question and input windows and runs each through runModal, so the caller gets
 * the answer as a return value. The short helpers choose caption, icon and buttons and pass them
 * to showMessage, while inputBox assembles its own dialog. Object names are kept apart from the
 * Portuguese display texts, so a lookup by name survives a change of wording. messageText reads
 * the prompt back from either kind of window.
 */
#include "platform/ui/Messages.h"

#include "platform/ui/ModalRunner.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fl::ui {

namespace {

QString buttonName(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok: return QStringLiteral("OK");
    case QMessageBox::Yes: return QStringLiteral("Yes");
    case QMessageBox::No: return QStringLiteral("No");
    case QMessageBox::Cancel: return QStringLiteral("Cancel");
    case QMessageBox::Abort: return QStringLiteral("Abort");
    case QMessageBox::Retry: return QStringLiteral("Retry");
    case QMessageBox::Ignore: return QStringLiteral("Ignore");
    default: return QStringLiteral("Button");
    }
}

// The ampersand marks the Alt shortcut, so "&Sim" answers to Alt+S. A further standard button
// needs a case here and in buttonName: showMessage applies both results to each button, and an
// empty text would replace the label Qt supplied.
QString buttonText(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok: return QStringLiteral("OK");
    case QMessageBox::Yes: return QStringLiteral("&Sim");
    case QMessageBox::No: return QStringLiteral("&Não");
    case QMessageBox::Cancel: return QStringLiteral("Cancelar");
    case QMessageBox::Abort: return QStringLiteral("&Abortar");
    case QMessageBox::Retry: return QStringLiteral("&Repetir");
    case QMessageBox::Ignore: return QStringLiteral("&Ignorar");
    default: return QString();
    }
}

} // namespace

QMessageBox::StandardButton showMessage(QWidget *parent, const QString &caption, const QString &text,
                                        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Under Qt's automatic detection, a text containing something like <b> could be taken for rich
    // text and lose those characters; plain text shows it as written.
    box.setTextFormat(Qt::PlainText);
    for (QAbstractButton *b : box.buttons()) {
        const auto sb = box.standardButton(b);
        b->setObjectName(buttonName(sb));
        b->setText(buttonText(sb));
    }
    // With NoButton the choice of default is left to Qt.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    runModal(&box);
    QAbstractButton *clicked = box.clickedButton();
    if (!clicked) {
        // Closed without a button (Esc): the escape button's answer, else No/Cancel/Ok.
        if (buttons & QMessageBox::Cancel)
            return QMessageBox::Cancel;
        // For a Yes/No box this makes closing without an answer count as No, so question returns
        // false.
        if (buttons & QMessageBox::No)
            return QMessageBox::No;
        // Also the result for a set without Ok, such as Abort, Retry and Ignore, so callers cannot
        // assume they get back one of the buttons they passed.
        return QMessageBox::Ok;
    }
    return box.standardButton(clicked);
}

void information(QWidget *parent, const QString &text)
{
    showMessage(parent, QStringLiteral("Informação"), text, QMessageBox::Information);
}

void warning(QWidget *parent, const QString &text)
{
    // The caption is a narrow string with an accented letter, hence the explicit UTF-8 decoding.
    showMessage(parent, QString::fromUtf8(kWarningCaption), text, QMessageBox::Warning);
}

void errorBox(QWidget *parent, const QString &text)
{
    showMessage(parent, QStringLiteral("Erro"), text, QMessageBox::Critical);
}

bool question(QWidget *parent, const QString &text, const QString &caption)
{
    // Yes is the default button, so pressing Enter confirms.
    return showMessage(parent, caption.isEmpty() ? QStringLiteral("Confirmação") : caption, text,
                       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

QString inputBox(QWidget *parent, const QString &caption, const QString &prompt,
                 const QString &defaultValue, bool *accepted)
{
    // The dialog lives on the stack and owns the widgets created below, which are destroyed with
    // it on return.
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("InputBox"));
    dlg.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dlg);
    auto *label = new QLabel(prompt, &dlg);
    // messageText finds the label by this name, so the two must change together.
    label->setObjectName(QStringLiteral("Prompt"));
    auto *edit = new QLineEdit(defaultValue, &dlg);
    edit->setObjectName(QStringLiteral("Edit"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    const bool ok = runModal(&dlg) == QDialog::Accepted;
    if (accepted)
        *accepted = ok;
    // An accepted empty edit returns an empty string, which looks the same as cancelling with an
    // empty default; only *accepted tells them apart.
    return ok ? edit->text() : defaultValue;
}

QString messageText(const QWidget *box)
{
    if (auto *mb = qobject_cast<const QMessageBox *>(box))
        return mb->text();
    // A null box fails the cast above and is tested here before the search, so it yields an empty
    // string, as does a window without such a label.
    if (auto *label = box ? box->findChild<QLabel *>(QStringLiteral("Prompt")) : nullptr)
        return label->text();
    return {};
}

} // namespace fl::ui
