#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The standard message window: a large red message with an Ok button (Sim/Não exist but stay
// hidden for ExibeMensagem) and the error sound when asked.
class TF_MensagemPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TF_MensagemPadrao(QWidget *parent = nullptr);

    QFrame *Panel1;
    QLabel *lblMsg;
    QPushButton *btnSim;
    QPushButton *btnNao;
    QPushButton *btnOk;

    // Play the error sound when the window is shown.
    bool DisparaSomErro = false;

protected:
    void showEvent(QShowEvent *event) override;
};

// Shows `texto` (surrounding blanks removed) at `tamanho` points in the standard message window,
// modally, and returns when the operator presses Ok. From a thread other than the user-interface
// thread the call is carried out on that thread and the caller waits for it.
void ExibeMensagem(const QString &texto, int tamanho, bool tocaSom);

// A text as the screens show it: a carriage return (alone or before a line feed) breaks the line.
QString textoComQuebras(const QString &texto);

// The sound file of the window (setting "sounds/error_file", default "c:\work\Erro.wav").
QString arquivoSomErro();
