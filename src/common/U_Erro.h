#pragma once

#include <QDialog>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// The error window and the library's exception handler (installed as the guard's handler once
// the host bound the session). Translate shows the message translated by the database; an error
// of the online accounting ("CTB_ONLINE") shows the list of accounting inconsistencies instead.
// Translate never throws; while its window is showing, later errors wait their turn in the
// guard's one queue (ErrorWindowShowing); it never shows or copies a secret of the installation.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Image2;
    QPlainTextEdit *Memo1;
    QToolButton *SpeedButton1; // "&OK"
    QMenu *PopupMenu1;
    QAction *Copiarinformaestcnicas1; // "Copiar informações técnicas"
    QAction *Fechar1;                  // "Fechar" (Enter)

    // The untranslated message of the last error shown (secrets masked).
    QString sMensagemTecnica;

    void Translate(QObject *sender, const std::exception_ptr &error);
    void Translate(QObject *sender, const QString &message);

    // The clipboard text of "Copiar informações técnicas".
    QString informacoesTecnicas() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void mostraErro(const QString &message);
    void processaInconsistencias();
    void CopiarInformacoesTecnicasClick();
};

// The shared instance (created at library load, freed at unload by the host integration).
extern TF_Erro *F_Erro;

// Installs F_Erro's Translate as the handler of every guarded handler of the library.
void InstalaTratadorErros(TF_Erro *erro);
