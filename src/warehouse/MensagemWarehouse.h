#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QTimer;
class QWidget;

// The station message window as the warehouse screens use it: created with the screen unless it
// exists already or the pallet screen is open, freed with the screen unless the pallet screen
// is open; OK only; heading form (text in its heading label) or body form (text in its big
// panel); with mensagem_automatica = 1 the screen's TimerMensagem presses OK.
class MensagemWarehouse : public QObject {
    Q_OBJECT
public:
    explicit MensagemWarehouse(QWidget *tela);
    ~MensagemWarehouse() override;

    QTimer *TimerMensagem;
    bool montando_pallet = false;   // copied into the window's montagem_pallet
    int mensagemAutomatica = 0;
    // Run around every message (the screen's reader is held back while it shows).
    std::function<void()> antes;
    std::function<void()> depois;

    void titulo(const QString &texto, int tamanhoFonte = 0);
    void corpo(const QString &texto);

private:
    void mostra(const QString &painel, const QString &rotulo, int tamanhoFonte);
    bool m_criou = false;
};
