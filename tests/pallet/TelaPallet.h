#pragma once

#include "PalletPlant.h"

#include "pallet/U_Pallet.h"
#include "platform/ui/testing/ModalScript.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <memory>

// A pseudo-terminal pair in raw mode standing in for the barcode reader's serial line: the
// test writes on the master side, the screen opens the slave.
class PtyLeitor {
public:
    PtyLeitor();
    ~PtyLeitor();
    bool ok() const { return m_master >= 0; }
    QString caminho() const { return m_caminho; }
    void envia(const QByteArray &bytes);

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_caminho;
};

// The pallet screen on the small test plant: its own settings file and workstation folder,
// sounds recorded instead of played, modal windows answered by a script.
class TelaPalletTest : public PalletPlantTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and shows the screen (its show handler loads everything).
    TF_Pallet &abre();
    // A row of peripheral parameters for this workstation with a serial reader on COM7,
    // mapped to the pty.
    void leitorSerial(PtyLeitor &pty);
    // Sets a value in the library's settings file of this test.
    void configuracao(const QString &chave, const QVariant &valor);
    // Waits (running events) until the condition holds; false after about 5 s.
    template <class F>
    bool espera(F condicao, int ms = 5000);

    // Expects the station message window with `texto` in its big panel and presses OK.
    void esperaMensagem(fl::ui::testing::ModalScript &script, const QString &texto);
    void digitaCodigo(const QString &codigo);

    std::unique_ptr<TF_Pallet> tela;
    QStringList sons;
    QTemporaryDir pasta;
    QByteArray configAnterior;
    QByteArray tmpAnterior;
};

template <class F>
bool TelaPalletTest::espera(F condicao, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
