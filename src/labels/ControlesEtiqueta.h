#pragma once

// The widget side of label jobs: installing the message window and plain-text printing on the
// current printer, and the screen controls a job record names. Each control routine runs on the
// user-interface thread (the job waits for it) and skips a control that is null or gone.

#include "labels/TEtiqueta.h"

#include <QString>

namespace fl::labels {

// Installs the job message window (the standard message window, ExibeMensagem) and the text
// printing of the current printer (Qt printing). Called once when the library loads; calling
// again is harmless.
void instalaImpressaoEtiquetasUi();

// Progress bar: maximum and position; +1.
void defineProgresso(const QPointer<QProgressBar> &barra, int maximo, int posicao);
void avancaProgresso(const QPointer<QProgressBar> &barra);
// Status bar: a single panel with the text.
void defineStatus(const QPointer<QStatusBar> &barra, const QString &texto);
// Shows or hides the weighing confirmation panel.
void mostraPainel(const QPointer<QWidget> &painel, bool visivel);
// Closes and reopens a screen query; errors are returned as false (the job ignores them).
bool reabreConsulta(const QPointer<ConsultaTela> &consulta);
// Reopens the production balance query and moves back to the product it was on; closes it when
// it comes back empty. Errors give false.
bool reabreSaldoProducao(const QPointer<ConsultaTela> &consulta);

} // namespace fl::labels
