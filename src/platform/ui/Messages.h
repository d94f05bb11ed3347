#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace fl::ui {

// Plain message windows, all shown through the modal runner. The box's objectName is
// "MessageBox"; its buttons are named "OK", "Yes", "No", "Cancel", "Abort", "Retry", "Ignore"
// so responders find them by name.
inline constexpr const char *kWarningCaption = ".:: Advertência ::.";

QMessageBox::StandardButton showMessage(QWidget *parent, const QString &caption, const QString &text,
                                        QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// An information box (caption "Informação") with OK.
void information(QWidget *parent, const QString &text);
// A warning box with the caption ".:: Advertência ::." and OK.
void warning(QWidget *parent, const QString &text);
// An error box (caption "Erro") with OK.
void errorBox(QWidget *parent, const QString &text);
// A question with Yes and No; true for Yes. The caption defaults to "Confirmação".
bool question(QWidget *parent, const QString &text, const QString &caption = QString());

// An input box (objectName "InputBox", edit "Edit", buttons "OK" and "Cancel"). Returns the
// typed text, or `defaultValue` when cancelled (*accepted false).
QString inputBox(QWidget *parent, const QString &caption, const QString &prompt,
                 const QString &defaultValue = QString(), bool *accepted = nullptr);

// The text of a message box shown by the functions above (for responders).
QString messageText(const QWidget *box);

} // namespace fl::ui
