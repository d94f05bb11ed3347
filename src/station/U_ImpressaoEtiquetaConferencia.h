#pragma once

// The conference of internal labels ("Etiquetas Lidas"): every internal label of the box is read
// and checked against the order item; the accepted ones become the box's pieces and are bound to
// the box by its label job. A reader that types may deliver the code inside a QR code
// ("=...&"); a serial reader's packets arrive through recebePacote().

#include "devices/TParametrizacaoPeriferico.h"
#include "platform/ui/KeyPreview.h"
#include "station/rules/LeituraEtiquetas.h"

#include <QDialog>
#include <QList>
#include <functional>

namespace fl::devices {
class PacketSplitter;
class SerialPort;
} // namespace fl::devices

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TF_ImpressaoEtiquetaConferencia : public QDialog, public fl::ui::KeyPreviewWindow {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetaConferencia(QWidget *parent = nullptr);
    ~TF_ImpressaoEtiquetaConferencia() override;

    QLineEdit *edtEtiqueta;
    QLabel *lblLidas;     // "Lidas", "000"
    QPushButton *btnOK;   // "&F5 - OK"
    QPushButton *btnCancela; // "&ESC - Cancela"
    QTimer *TimerLeitorUSB;

    double vIdItemTabelaPCP = 0;
    bool vConfirmado = false;
    bool v_lerQRCODE() const { return m_coletor.v_lerQRCODE; }
    QString v_QRCODE() const { return m_coletor.v_QRCODE; }
    TParametrizacaoPeriferico parametroPeriferico;
    // The field only accepts reader packets (a serial reader): read-only.
    bool leitorSerial = false;

    // The station's list (qEtq): filled by the station before showing, read after OK.
    QList<fl::station::EtiquetaConferida> qEtq;

    // The station's side: its pending label is cleared after every check; Yes on cancel sets its
    // pieces to 0.
    std::function<void()> limpaEtiquetaPendente;
    std::function<void()> zeraPecas;

    // Checks the field's text (leaving the field or a reader packet).
    void confereEtiqueta();
    // A reader packet: the text after "=" (or the packet) goes into the field and is checked.
    void recebePacote(const QString &pacote);
    // Shows the number of rows of qEtq in "Lidas".
    void AtualizaResumoEtiquetas();
    void btnOKClick();
    void btnCancelaClick();

    bool previewKey(QWidget *target, QKeyEvent *event) override;

    fl::devices::SerialPort *ComPortLeitor;
    fl::devices::PacketSplitter *ComDataPacketLeitor;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    fl::station::ColetorQRCode m_coletor;
};
