#pragma once

#include "common/C_Form5.h"
#include "devices/TParametrizacaoPeriferico.h"
#include "warehouse/rules/ConsultaEtiqueta.h"

#include <QMap>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;
class MensagemWarehouse;

namespace fl::devices {
class PacketSplitter;
class SerialPort;
} // namespace fl::devices

// "Consulta Etiqueta": a box label read or typed is cut by the company's barcode layouts; the
// box (current or reversed) is shown with a coloured status, its storage address and every
// operation recorded for it, newest first. Reads only.
class TF_ConsultaEtiqueta : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ConsultaEtiqueta(QWidget *parent = nullptr);
    ~TF_ConsultaEtiqueta() override;

    QCheckBox *cbCodBarManual;
    QLineEdit *edtCodBar;
    QLabel *lblEndereco;      // the address link
    QLabel *pnlStatus;
    QListWidget *ctrlgrdOperacao;
    QToolButton *btnLocalizar;
    QToolButton *B_DetalhesEtiqueta;
    fl::devices::SerialPort *ComPort2;
    fl::devices::PacketSplitter *ComDataPacket2;
    MensagemWarehouse *mensagens;
    // The box's texts by column name (DATA_PRODUCAO, DESCRICAO...).
    QMap<QString, QLabel *> textos;

    TParametrizacaoPeriferico parametroPeriferico;
    QString DadosEntrada;
    QString numero_caixa;

    ConsultaEtiqueta &consulta() { return m_consulta; }

    void ComDataPacket2Packet(const QString &texto);
    void ProcessaLeituraEtiqueta();
    void btnLocalizarClick();
    void B_DetalhesEtiquetaClick();
    void lblEnderecoClick();
    void cbCodBarManualClick();
    void edtCodBarExit();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void criaControles();
    void FormShow();
    void Q_LoteEntradaAfterOpen();
    void mostraHistorico();
    void mostraEndereco(bool sobre);
    void SuspendeLeituraPorta();
    void ReiniciaLeituraPorta();
    void TocaSomOk();
    void mensagem(const QString &texto);

    ConsultaEtiqueta m_consulta;
};
