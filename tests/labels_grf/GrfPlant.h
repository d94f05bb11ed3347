#pragma once

// The label-job plant with graphics: packages 1 "LOGOTIPOS" (LOGO.GRF, SELO.GRF), 2 "SELOS SIF"
// (SIF.GRF) and 3 "PACOTE VAZIO" (no file); layout 10 needs package 1, layout 11 packages 1 and
// 2. The workstation folder is private to the test, the workstation is "ESTACAO-GRF", LPT1 is
// a FIFO and LPT2 is /dev/full (every write fails).

#include "labels_jobs/JobPlant.h"

#include "platform/ui/testing/ModalScript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <memory>

class TF_ImpressaoEtiquetaInternaGRF_Enviar;

class GrfPlantTest : public JobPlantTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The stored content of each file.
    static QByteArray conteudo(const QString &nomeArquivo);
    // Lists layouts under IN-clause key 99 as a calling screen does.
    void layoutsDaTela(const QList<double> &layouts);
    // The file screen for the files of `pacotes`, shown (not modal), sending to `porta`.
    std::unique_ptr<TF_ImpressaoEtiquetaInternaGRF_Enviar> telaEnvio(const QList<qint64> &pacotes, const QString &porta);
    // Presses "&Enviar" and waits (running events) until the run has ended.
    bool envia(TF_ImpressaoEtiquetaInternaGRF_Enviar &tela);
    // Expects a message box with `texto` and presses OK.
    static void esperaCaixa(fl::ui::testing::ModalScript &script, const QString &texto);
    // Column values of the file grid, in order.
    static QStringList coluna(TF_ImpressaoEtiquetaInternaGRF_Enviar &tela, const QString &campo);
    static QStringList logs(TF_ImpressaoEtiquetaInternaGRF_Enviar &tela);

    template <class F>
    static bool espera(F condicao, int ms = 20000)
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

private:
    QByteArray m_tmpAnterior;
};
