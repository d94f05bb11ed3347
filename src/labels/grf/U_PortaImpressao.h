#pragma once

#include "common/C_Form5.h"

class QComboBox;
class QGroupBox;
class QToolButton;

// "Porta Impressão": chooses the printer port of graphics uploads and saves it in the port
// file (PortaGrf.h). The list offers the usual ports; a network printer ("host:9100") may be
// typed.
class TF_PortaImpressao : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_PortaImpressao(QWidget *parent = nullptr);

    QGroupBox *GroupBox1; // "Porta"
    QComboBox *ComboBox1;
    QToolButton *b_OK;

    void b_OKClick();

protected:
    void showEvent(QShowEvent *event) override;
};
