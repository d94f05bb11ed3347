#pragma once

// The label job: validates the box, draws its number, writes the box record and its side
// records and prints the label through the record's layouts, on a thread of its own. A screen
// fills a TEtiqueta, calls CriarEtq and goes on at once; the job reports through the controls
// named in the record and through message windows, and frees itself when it ends.
//
// Jobs that print straight to a port hold the global print lock for their whole run, served in
// the order the jobs were created; spooler jobs do not take it. The job's statements run on a
// connection of its own (JobDatabase.h); the screen commits before it starts a job.

#include "labels/MensagemJob.h"
#include "labels/TEtiqueta.h"
#include "labels/TFixCriticalSection.h"
#include "labels/jobs/JobDatabase.h"
#include "labels/jobs/JobRegistry.h"

#include <QString>

namespace fl::labels {

class RegrasCaixa;

class TGeraEtiquetaTesteira {
public:
    // Copies the record (the caller may discard its own at once), clears Q_ParametrosAdicionais,
    // atualizarQuantidadeEtiquetasInternasImpressas and etiquetaInterna in the copy, and starts
    // the job. `etiquetaInterna` marks an internal-label job; every screen passes false. Runs on
    // the screen's thread. The returned handle stays valid after the job has freed itself.
    static LabelJobHandle CriarEtq(const TEtiqueta &etiqueta, bool etiquetaInterna = false);

    // The confirmation panel's pause after a good label (800 ms; settable for tests and
    // benchmarks). A job keeps the value it was created with.
    static int tempoConfirmacaoMs();
    static void setTempoConfirmacaoMs(int ms);

    bool validouEtq = false;
    bool etiquetaImpressa = false;
    bool Impressaodll = false;
    MensagemJob mensagem; // mensagemSincronizada, tamanhoFonteMsg, disparaSomErro
    int quantidadeEtiquetasInternas = 0;
    TEtiqueta etiqueta;
    QString dataBaseNameThread;
    bool FprocessoTerminado = false;

private:
    TGeraEtiquetaTesteira(const TEtiqueta &etiqueta, JobSession session);
    void Execute(LabelJobState &estado);
    void executaEtiquetas(LabelJobState &estado, RegrasCaixa &regras);
    // Prints the primary or the secondary layout. Sets `abortar` when the run must end.
    bool ImprimeLayout(bool secundaria, RegrasCaixa &regras, bool &abortar);
    bool imprimeZPL(double idLayout, const QString &sqlLayout);
    bool imprimeExportacao(double idLayout, const QString &descricao, const QString &sqlLayout, bool ativo,
                           RegrasCaixa &regras, bool &abortar);
    void atualizaTela();
    void mostra(const QString &texto, int fonte);

    JobSession m_session;
    int m_pausaMs = 800;
    TFixCriticalSection::Ticket m_ticket;
};

} // namespace fl::labels
