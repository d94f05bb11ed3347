/*
 * Declares the form that is both the screen and the callback target of the transfer rules. It
 * inherits TelaTransferencia privately, so outside code cannot call the callbacks through the
 * form, while m_regras receives the form as that interface. The state lives in m_estado, which the
 * form and m_regras both use.
 */
#pragma once

#include "common/C_Form5.h"
#include "warehouse/rules/TransferenciaCaixa.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class MensagemWarehouse;

namespace fl::db {
class QueryModel;
}
namespace fl::ui {
class DataGrid;
}

// "Transferir de Câmara": every box of a chamber (or of one of its addresses) moves to another
// chamber, optionally to one of its addresses.
class TF_EnderecamentoCaixaTransferencia : public TF_Single_Form5, private TelaTransferencia {
    Q_OBJECT
public:
    explicit TF_EnderecamentoCaixaTransferencia(QWidget *parent = nullptr);

    QLineEdit *EditOrigem;
    QToolButton *btnOrigem;
    QLabel *lblOrigem;
    QLineEdit *edtEnderecoOrigem;
    QToolButton *btnEnderecoOrigem;
    QLabel *lblEnderecoOrigem;
    QLineEdit *EditDestino;
    QToolButton *btnDestino;
    QLabel *lblDestino;
    QLineEdit *edtEnderecoDestino;
    QToolButton *btnEnderecoDestino;
    QLabel *lblEnderecoDestino;
    QToolButton *B_Localizar;
    QToolButton *B_Transferir;
    fl::ui::DataGrid *cxGridCaixas;
    QProgressBar *pgrTranferencia;
    QLabel *lblCamara;
    MensagemWarehouse *mensagens;

    // These ids come straight from m_estado. The form does not set them: leCampos fills only the
    // four typed numbers, so the ids are as the rules or the defaults left them.
    double v_IdCamaraOrigem() const { return m_estado.v_IdCamaraOrigem; }
    double v_IdEnderecoOrigem() const { return m_estado.v_IdEnderecoOrigem; }
    double v_IdCamaraDestino() const { return m_estado.v_IdCamaraDestino; }
    double v_IdEnderecoDestino() const { return m_estado.v_IdEnderecoDestino; }
    TransferenciaCaixa &regras() { return m_regras; }

    void B_LocalizarClick();
    void B_TransferirClick();

protected:
    bool previewKey(QWidget *target, QKeyEvent *event) override;

private:
    void informacao(const QString &texto) override;
    void aviso(const QString &texto) override;
    void mensagemEstacao(const QString &texto) override;
    bool pergunta(const QString &texto) override;
    void progresso(int posicao, int maximo, const QString &texto) override;
    void caixasAtualizadas() override;

    void leCampos();
    void mostraEstado();
    void saida(QLineEdit *campo);
    void pesquisa(QLineEdit *campo);

    // m_estado has to stay declared before m_regras. Members are built in this order, and m_regras
    // is constructed with a reference to m_estado.
    EstadoTransferencia m_estado;
    TransferenciaCaixa m_regras;
    fl::db::QueryModel *m_modelo;
};
