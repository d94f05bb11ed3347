#pragma once

#include "common/C_Filter5.h"

class QLabel;
class QLineEdit;

// Confirms a second person's authority: the user name (upper case) and password typed here are
// proven against the plant database's user store. Callers show it modally, read Conectou and,
// when true, the proven user name in Usuario, then release it.
class TF_VerificaSenha : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_VerificaSenha(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Label3; // "Digite o nome do usuário e a senha"
    QLabel *Label1; // "Usuário"
    QLabel *Label2; // "Senha"
    QLineEdit *Usuario;
    QLineEdit *Senha;

    bool Conectou = false;
    bool encerra_item = false;

    // The only refusal text, whatever the reason.
    static QString mensagemRecusa() { return QStringLiteral("Senha e usuário não combinam !"); }

protected:
    void showEvent(QShowEvent *event) override;
    void SpeedButton2Click() override;
    void SpeedButton1Click() override;
    bool FormKeyPress(QWidget *target, QKeyEvent *event) override;
};
