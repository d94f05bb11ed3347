#pragma once

#include "common/C_Filter5.h"
#include "devices/TParametrizacaoPeriferico.h"
#include "station/rules/DadosImpressaoEtiquetas.h"

#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class TF_ImpressaoEtiquetas;

// "Login": the operator proves his password and chooses the production line, its process and
// the workstation's printer port; OK opens the station (TF_ImpressaoEtiquetas) modally. The
// login stays alive, invisible, while the station runs: the station reads the current line
// (Q_Linha), the process, the printer port, the origin and the reversal rights from it. When the
// station closes, the login closes too.
//
// The password is proven against the plant database's user store on the shared connection
// (TCF_Login::provaCredenciais): no second connection is opened and the typed password is not
// kept. The printer port is saved only once the password was accepted.
//
// The pallet screen also creates it without showing it (label second copies): then only the
// constructor has run, and the pallet screen fills Q_Linha itself.
class TF_ImpressaoEtiquetasLogin : public TCF_Login, public fl::station::DadosLoginEstacao {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasLogin(QWidget *parent = nullptr);
    ~TF_ImpressaoEtiquetasLogin() override;

    QLabel *lblLinha;                 // "Linha"
    QComboBox *DBLookupComboBox2;     // line (Q_Linha: ID_LINHA_PRODUCAO / DESCRICAO)
    QLabel *lblProcessos;             // "Processo"
    QComboBox *cmbProcessos;          // process (Q_Processo: ID_PROCESSO / DESCRICAO_PROCESSO)
    QGroupBox *GroupBox1;             // "Porta Impressora"
    QComboBox *ComboBox1;             // printer port text (free text allowed)

    // Fields the station reads.
    TParametrizacaoPeriferico parametroPeriferico;
    QString v_origem;                 // the line's TIPO_PROCESSO
    bool UsandoLocalProducao = false;
    qint64 ID_Local_Producao = -1;
    bool conectou = false;
    QString current_user;
    qint64 codigo_user = 0;
    QString arquivo_balanca;          // configuration value "arquivo_balanca" (empty: none)

    // Handlers.
    void FormShow();
    void FormActivate();
    void B_OkClick();
    void B_CancelClick();
    void DBLookupComboBox2CloseUp();
    void DBLookupComboBox2Exit();
    void Q_LinhaAfterScroll();
    void cmbProcessosCloseUp();

    // Shows or hides the process choice here and the matching panels of the station.
    void AjustaProcessosLinha();

    // The station the OK button created (nullptr when none is open).
    TF_ImpressaoEtiquetas *estacao() const { return m_estacao; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void SpeedButton2Click() override;
    void SpeedButton1Click() override;
    bool FormKeyPress(QWidget *target, QKeyEvent *event) override;

private:
    bool VerificaLinhaPermitida();
    bool VerificaOrdemAtivaLinha();
    bool VerificaLocalProducao();
    bool CarregaLocalProducao();
    bool ProducaoPorLocal();
    void preencheLinhas();
    void linhaEscolhida();

    TF_ImpressaoEtiquetas *m_estacao = nullptr;
    bool m_mostrou = false;
};

// The login while it exists (the station and its dialogs read it); nullptr otherwise.
extern TF_ImpressaoEtiquetasLogin *F_ImpressaoEtiquetasLogin;
