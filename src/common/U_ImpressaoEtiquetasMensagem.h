#pragma once

#include <QDialog>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

// What the pallet maintenance screen offers the message window: restarting its barcode reader
// when a message it opened closes.
class ReinicioLeituraPallet {
public:
    virtual ~ReinicioLeituraPallet() = default;
    virtual void ReiniciaLeituraPorta() = 0;
};

// The large station message window: a borderless modal message with "&Sim", "&OK" and "&Não"
// (callers choose which are visible), read from a distance; the error sound plays on every show.
// The answer is in `resultado`: 1 OK, 6 Sim, 7 Não (also Esc, whatever buttons are visible),
// 0 when the window closed without an answer.
// Texts, fonts and visible buttons stay from one use to the next; callers set what they need.
class TF_ImpressaoEtiquetasMensagem : public QDialog {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasMensagem(QWidget *parent = nullptr);
    ~TF_ImpressaoEtiquetasMensagem() override;

    QLabel *Panel1; // the panel and its caption (the big text)
    QLabel *Label1; // the heading at the top of the panel
    QToolButton *SpeedButton2; // "&Sim"
    QToolButton *SpeedButton1; // "&OK"
    QToolButton *SpeedButton3; // "&Não"
    QMenu *PopupMenu1;
    QAction *N1; // hidden "&Não" (Esc)

    bool montagem_pallet = false;
    int resultado = 0;

    // Shows the window modally (through the modal runner); returns `resultado`.
    int exibe();

    // The automatic OK the pallet and addressing screens ask for when mensagem_automatica = 1:
    // starts a timer that presses "&OK" after `ms` (kIntervaloAutomatico by default). The timer
    // is bound to the showing it was started for: it never answers a Yes/No question (it does
    // nothing when "&OK" is not visible) and never closes a later message.
    void iniciaOkAutomatico(int ms = -1);
    void paraOkAutomatico();
    // Presses "&OK" as the automatic timer does: only while the window is showing with "&OK"
    // visible. Returns whether it pressed.
    bool pressionaOkAutomatico();

    // The interval of the automatic OK (3000 ms; tests shorten it).
    static int intervaloAutomatico;

    // The pallet screen registers itself while it exists; with montagem_pallet set, closing the
    // window restarts its reader.
    static void registraLeitorPallet(ReinicioLeituraPallet *leitor);
    static void removeLeitorPallet(ReinicioLeituraPallet *leitor);

    // Panel text colour (dark red 191 by default) and the like go through the widgets' palettes.
    void setCorPainel(const QColor &cor);
    void setCorRotulo(const QColor &cor);

    void SpeedButton2Click(); // Sim
    void SpeedButton3Click(); // Não
    void SpeedButton1Click(); // OK

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reiniciaLeitor();
    QTimer *m_timerOk;
    int m_exibicao = 0;
    int m_exibicaoTimer = -1;
};

// The shared instance: created by the first screen that needs it and kept.
extern TF_ImpressaoEtiquetasMensagem *F_ImpressaoEtiquetasMensagem;
