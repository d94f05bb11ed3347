#pragma once

// The production balance window of the station: planned, produced and remaining quantity of the
// current product in the current order, refreshed every 2 seconds while it is open. Shown
// without blocking the station.

#include "common/C_Filter5.h"
#include "station/rules/SaldoProducao.h"

#include <QVariant>
#include <functional>
#include <utility>

class QGroupBox;
class QLabel;
class QTimer;

class TF_ImpressaoEtiquetaSaldoProducao : public TF_Pesquisa5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetaSaldoProducao(QWidget *parent = nullptr);

    QWidget *Panel1;
    QLabel *ID_TABELA_PCP;        // "Ordem de Produção"
    QLabel *CONTRATO;             // "Contrato"
    QLabel *CLIENTE;              // "Cliente"
    QLabel *QUANTIDADE_PRODUZIR;  // "Quantidade Estimada"
    QGroupBox *GroupBox1;         // "Produzida"
    QLabel *QUANTIDADE_PRODUZIDA;
    QGroupBox *GroupBox2;         // "Falta Produzir"
    QLabel *FALTA_PRODUZIR;
    QTimer *TimerSaldo;

    // The station's product details: ID_TABELA_PCP and SEQUENCIAL_PRODUTO.
    std::function<std::pair<QVariant, QVariant>()> chaves;

    // Reopens Q_SaldoProducao and shows it (TimerSaldo's handler).
    void TimerSaldoTimer();
    const fl::station::SaldoProducao &saldo() const { return m_saldo; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    fl::station::SaldoProducao m_saldo;
};
