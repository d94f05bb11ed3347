#pragma once

#include "common/C_Form5.h"
#include "labels/grf/EnvioGrf.h"
#include "platform/db/Query.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace fl::ui {
class DataGrid;
}
namespace fl::labels::grf {
class TabelaGrf;
}

// "Selecionar Arquivos": the files of the chosen packages, all checked. "&Enviar" sends the
// checked ones to the port `sPorta`, in grid order, each on its own: the grid shows each file's
// result, Memo1 the log, and every file sent gets its history row and is unchecked, so sending
// again after a partial failure sends only the failed ones.
//
// The sending runs on a thread of its own (EnvioGrf.h); the screen stays live. While another
// print holds the printer, lblAguardando says so and "&Cancelar" gives up the turn. Closing the
// screen while files are being sent cancels the rest and closes when the run has ended.
class TF_ImpressaoEtiquetaInternaGRF_Enviar : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetaInternaGRF_Enviar(QWidget *parent = nullptr);
    ~TF_ImpressaoEtiquetaInternaGRF_Enviar() override;

    QString sPorta;
    QToolButton *btnConfirmar;
    QToolButton *btnCancelar;
    fl::ui::DataGrid *grdGRFItem;
    QPlainTextEdit *Memo1;
    QLabel *lblAguardando;
    fl::db::Query Q_ArqGRF;

    // Takes the rows of the open file list (Q_GrfItem of the package screen).
    void carrega(fl::db::Query &Q_GrfItem);
    fl::labels::grf::TabelaGrf *arquivos() const { return m_arquivos; }
    // True while a run is going (waiting for the printer or sending).
    bool enviando() const { return m_envio != nullptr; }

    void btnConfirmarClick();
    void btnCancelarClick();

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void log(const QString &linha);
    void falha(int linha, const QString &log, const QString &status = QStringLiteral("Falhou"));
    void enviado(int linha);
    void concluiEnvio();
    void mostraEmAndamento(bool emAndamento);

    fl::labels::grf::TabelaGrf *m_arquivos;
    QAction *m_acaoCancelar = nullptr; // a tool-bar button is shown and hidden through its action
    std::unique_ptr<fl::labels::grf::EnvioGrf> m_envio;
    QList<int> m_linhasEnvio; // grid rows of the run, in its order
    bool m_comFalha = false;
    bool m_fecharAoConcluir = false;
};
