#pragma once

#include "common/C_Filter5.h"

// The release login of the station's change of lot: a supervisor types their user and password
// to allow a change the operator may not make alone. The password is proved against the plant
// database's user store on the shared connection (no second connection, nothing kept); `Conected`
// tells whether it was proved, `Username` and `UserCode` who logged in.
class TF_LoginLiberacaoPesagemDesossa : public TCF_Login {
    Q_OBJECT
public:
    explicit TF_LoginLiberacaoPesagemDesossa(QWidget *parent = nullptr);

    bool Conected = false;
    QString Username;
    qint64 UserCode = 0;

protected:
    void SpeedButton2Click() override;
    void SpeedButton1Click() override;
    void showEvent(QShowEvent *event) override;
};
