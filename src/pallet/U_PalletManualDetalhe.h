#pragma once

#include "common/C_Filter5.h"
#include "pallet/rules/RetiradaPallet.h"
#include "platform/db/Query.h"

#include <QString>

class QLabel;
class QLineEdit;
class QToolButton;
class TF_PalletManual;

namespace fl::pallet {
class LeitorTela;
}

// "Detalhes Pallet Manual": one box read (serial reader, keyboard reader or typed) and, on OK,
// added to the manual screen's pallet (tipoProcesso 0, moving it from another pallet after a
// question) or taken off its pallet (tipoProcesso 1).
class TF_PalletManualDetalhe : public TFilter5, private TelaAlocacao {
    Q_OBJECT
public:
    TF_PalletManualDetalhe(TF_PalletManual *manual, QWidget *parent = nullptr);
    ~TF_PalletManualDetalhe() override;

    int tipoProcesso = 0;
    QString DadosEntrada;
    QString numero_caixa;
    QLineEdit *Edit1;          // "Etiqueta"
    QToolButton *SpeedButton3; // "<F9>"
    QToolButton *SpeedButton4; // "<F8> Configurar"
    fl::db::Query Q_LoteEntrada;
    fl::pallet::LeitorTela *leitor;

    void SpeedButton3Click();
    void SpeedButton4Click();
    void processaCodigo(const QString &texto);

protected:
    void showEvent(QShowEvent *event) override;
    void SpeedButton2Click() override; // OK
    void SpeedButton1Click() override; // Cancel
    void done(int result) override;

private:
    void FormShow();
    void abreCaixa(const QString &numero);
    // TelaAlocacao
    void mensagem(const QString &texto) override;
    void mensagemFixa(const QString &texto, int pontos) override;
    bool perguntaFixa(const QString &texto, int pontos) override;
    bool pergunta(const QString &texto) override;
    void suspendeLeitor() override;
    void reiniciaLeitor() override;
    void somOk() override;
    void encerraPallet(const QString &idPallet) override;

    TF_PalletManual *m_manual;
    QList<std::pair<QLabel *, QString>> m_campos;
};
