#pragma once

// The label-number dialog of reversals, reprints and second copies: the box is given by the
// barcode reader or typed (label, product or pre-label number), its details are shown, and a
// reversal or second-copy reason is asked. Used by the station and by the pallet screen.

#include "common/C_Filter5.h"
#include "devices/TParametrizacaoPeriferico.h"
#include "platform/db/Query.h"
#include "station/rules/EtiquetaDetalhe.h"

#include <QVariant>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace fl::devices {
class PacketSplitter;
class SerialPort;
}

class TF_ImpressaoEtiquetasDetalhe : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasDetalhe(QWidget *parent = nullptr);
    ~TF_ImpressaoEtiquetasDetalhe() override;

    QString origemChamada = QStringLiteral("NORMAL");   // or "ESTORNO_PRODUCAO"
    QString v_OrigemEstorno = QStringLiteral("ESTORNO"); // or "ULTIMA_ETIQUETA"
    QVariant empresaLinha;
    bool cancelou = false;
    QString DadosEntrada;
    TParametrizacaoPeriferico parametroPeriferico;
    // The caller's situation: pre-weighing or an automated conveyor shows the pre-label panel;
    // the "Produto" kind is offered only outside second copies and reversals.
    bool vUtilizaPrePesagem = false;
    bool utilizaEsteiraAutomatizada = false;
    bool modoSegundaVia = false;
    bool modoEstorno = false;
    // Results besides the controls: the found box's language (the station's idioma_padrao),
    // and whether the whole operation must stop (time limit of the last label).
    QVariant idioma_padrao;
    bool abortou = false;

    QRadioButton *rbLeitor;
    QRadioButton *rbManual;
    QCheckBox *CheckBox1; // "Etiqueta"
    QCheckBox *CheckBox2; // "Produto"
    QCheckBox *CheckBox3; // "Pré-Etiqueta"
    QLineEdit *Edit1;     // label number
    QLineEdit *Edit2;     // product code
    QLineEdit *Edit4;     // pre-label number
    QToolButton *btnPesquisa;
    QWidget *pnlPreEtiqueta;
    QWidget *pnlMotivoEstorno;
    QLineEdit *edtMotivoEstorno;
    QLabel *lblDescricaoMotivoEstorno;
    QWidget *pnlMotivo;
    QLineEdit *Edit3;     // second-copy reason
    QLabel *lblDescricaoMotivo;
    QLabel *Label4;       // product of the found box
    QLabel *lblDataProducao, *lblQuantidade, *lblNumeroSerie, *lblPesoBruto, *lblTara, *lblPesoLiquido, *lblLote,
        *lblUsuario, *lblPreEtiqueta, *lblIdPreEtiqueta;
    QToolButton *B_ConfigScanner;
    QLabel *ComLed3;
    fl::devices::SerialPort *ComPortLeitor;
    fl::devices::PacketSplitter *ComDataPacketLeitor;

    fl::db::Query Q_Etiqueta;
    fl::db::Query Q_Produto;

    // A packet of the reader (also what tests feed).
    void processaLeitura(const QString &pacote);
    // The manual lookup (leaving the number, the search button, F9); false when the box was
    // refused (its messages shown, OK disabled) or nothing was looked up.
    bool pesquisaManual();
    // The box found, when OK is enabled.
    const fl::station::DetalheEtiqueta &detalhe() const { return m_detalhe; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int r) override;
    void SpeedButton2Click() override;
    void SpeedButton1Click() override;

private:
    void FormShow();
    void marcaTipo(QCheckBox *tipo);
    void ajustaModo();
    void limpaDetalhes();
    void mostraDetalhes(const fl::station::DetalheEtiqueta &d);
    void mensagem(const QString &texto);
    void atualizaLed();
    void B_ConfigScannerClick();
    void pesquisaMotivo(QLineEdit *edit, bool estorno);
    void saiMotivo(QLineEdit *edit, QLabel *descricao, bool estorno);

    fl::station::DetalheEtiqueta m_detalhe;
    bool m_mostrado = false;
};
