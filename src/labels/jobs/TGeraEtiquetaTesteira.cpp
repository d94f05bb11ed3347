/*
 * Prints a run of box labels on a thread of its own, one box after the other. CriarEtq copies the
 * screen's record, draws a print ticket for direct printing and hands the job to the registry;
 * Execute then takes the print lock, opens the database session and runs the loop. For each label,
 * RegrasCaixa numbers, checks and records the box before its layouts are printed, because a print
 * that fails undoes that record. The job's own copy of the record and its flags carry results from
 * one step to the next. Controls and screen queries are touched only through jobs::runOnUi.
 */
#include "labels/jobs/TGeraEtiquetaTesteira.h"

#include "common/routines/Rotinas.h"
#include "labels/ConteudoEtiqueta.h"
#include "labels/ControlesEtiqueta.h"
#include "labels/ErroEtiqueta.h"
#include "labels/ImpressaoArquivo.h"
#include "labels/U_EtiquetaZPL.h"
#include "labels/jobs/U_GeraEtiquetaProducao.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QProgressBar>
#include <QStatusBar>
#include <QWidget>
#include <QLoggingCategory>
#include <atomic>

// The warning threshold keeps info lines, such as the one for a message that could not be shown,
// out of the log unless logging rules enable the category.
Q_LOGGING_CATEGORY(lcJob, "floorline.labels.job", QtWarningMsg)

using fl::db::Query;

namespace fl::labels {

namespace {

// Atomic because one thread may set it while another creates a job. The constructor copies it into
// m_pausaMs, so a change reaches only jobs created afterwards.
std::atomic<int> g_confirmacaoMs{800};

const QString kSemNumero = QStringLiteral("Não foi possível gerar o número da caixa!\rA etiqueta não foi gerada nem impressa.");

} // namespace

int TGeraEtiquetaTesteira::tempoConfirmacaoMs()
{
    return g_confirmacaoMs.load();
}

void TGeraEtiquetaTesteira::setTempoConfirmacaoMs(int ms)
{
    // A negative pause becomes 0, and with 0 executaEtiquetas skips the pause altogether: -50 is
    // stored as 0.
    g_confirmacaoMs.store(ms < 0 ? 0 : ms);
}

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(const TEtiqueta &origem, JobSession session)
    : etiqueta(copiaParaJob(origem)), dataBaseNameThread(nomeBancoJob(origem)), m_session(std::move(session)),
      m_pausaMs(g_confirmacaoMs.load())
{
    // Messages wait for the operator on the user-interface thread; none while unloading.
    mensagem.exibidor = [](const QString &texto, int fonte, bool som) {
        // Looked up again for each message, so the window function in force at that moment is
        // used. The lambda below may capture by reference because runOnUi waits until it has run.
        const ExibidorMensagem global = exibidorMensagemAtual();
        if (!global || !jobs::runOnUi([&] { global(texto, fonte, som); }))
            qCInfo(lcJob) << "label job message not shown:" << texto;
    };
}

// Prepares everything that must be read on the screen's thread, then returns while the job runs. A
// failure to read the session does not stop the start.
LabelJobHandle TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta &origem, bool etiquetaInterna)
{
    // Read on the screen's thread: the file of the screens' database, its user and company.
    JobSession session;
    try {
        // Only a warning: the job works on a connection of its own and sees committed rows only,
        // so what the screen has not committed yet is invisible to it.
        if (const fl::db::Database *tela = fl::db::Database::find(nomeBancoJob(origem)); tela && tela->inTransaction())
            qCWarning(lcJob) << "a label job was started inside an open transaction of the screen; it cannot see its rows";
        session = jobSessionOf(nomeBancoJob(origem));
    } catch (const std::exception &e) {
        qCWarning(lcJob) << "label job without a database session:" << e.what();
        // The session keeps just the database name here; its other fields stay as a default
        // JobSession has them.
        session.databaseName = nomeBancoJob(origem);
    }
    // Built with `new` because the constructor is private and std::make_shared could not reach it.
    std::shared_ptr<TGeraEtiquetaTesteira> job(new TGeraEtiquetaTesteira(origem, std::move(session)));
    if (etiquetaInterna)
        job->quantidadeEtiquetasInternas = 0; // screens start no internal-label job
    // The ticket is drawn now, so direct-printing jobs print in the order they were created.
    if (!job->etiqueta.usaSpoolImpressora)
        job->m_ticket = bloqueioImpressao().reserve();
    // The captured pointer keeps the job alive after CriarEtq has returned and dropped its own.
    // `mutable` is needed because reset() changes the captured copy.
    return jobs::start([job](LabelJobState &estado) mutable {
        job->Execute(estado);
        job.reset(); // the job frees itself
    });
}

void TGeraEtiquetaTesteira::mostra(const QString &texto, int fonte)
{
    mensagem.mostra(texto, fonte, true);
}

// Body of the job thread. Standard exceptions from the session or the loop end here as an operator
// message, and the lines after the catch still mark the end and release the lock.
void TGeraEtiquetaTesteira::Execute(LabelJobState &estado)
{
    FprocessoTerminado = false;
    try {
        // 1. The print lock, held for the whole run (released however the run ends).
        if (m_ticket.valid() && !m_ticket.acquire([&estado] { return estado.terminateRequested(); })) {
            // The job was told to stop while it queued for the printer: it ends before a
            // connection is opened or a box is recorded.
            FprocessoTerminado = true;
            return;
        }
        // Declared before `regras`, so it is destroyed after it. Both are gone at the end of the
        // try block, before the ticket lets the next direct-printing job start.
        JobDatabase banco(m_session);
        RegrasCaixa regras(etiqueta, dataBaseNameThread, mensagem);
        executaEtiquetas(estado, regras);
    } catch (const std::exception &e) {
        qCWarning(lcJob) << "label job ended by an error:" << e.what();
        mostra(QString::fromUtf8(e.what()), kFonteErroLayout);
    }
    FprocessoTerminado = true;
    m_ticket.release();
}

void TGeraEtiquetaTesteira::executaEtiquetas(LabelJobState &estado, RegrasCaixa &regras)
{
    TEtiqueta &e = etiqueta;
    // 2. Preparation.
    e.iteracaoEtiquetas = 0;
    if (e.BarraStatus)
        jobs::runOnUi([this] { defineStatus(etiqueta.BarraStatus, QStringLiteral("Etiquetas : 1 de ") + QString::number(etiqueta.qtdEtiquetas)); });
    // Zero or less means one label. The progress range below and the loop both read the corrected
    // value.
    if (e.qtdEtiquetas <= 0)
        e.qtdEtiquetas = 1;
    if (e.BarraProgressao)
        jobs::runOnUi([this] { defineProgresso(etiqueta.BarraProgressao, etiqueta.qtdEtiquetas, 0); });

    // 3. One label after the other.
    for (int i = 0; i < e.qtdEtiquetas; ++i) {
        // Checked only between labels: a label that has begun runs through its record and print
        // steps, so a stop request does not leave a box half done.
        if (estado.terminateRequested() || jobs::shuttingDown()) {
            FprocessoTerminado = true;
            return;
        }
        e.iteracaoEtiquetas += 1;
        regras.NovaEtiqueta();

        // The first label keeps a number the screen supplied; later ones draw their own. With
        // "00000017" and three labels, the first prints 00000017 and the other two get new
        // numbers. An exempt box never draws one.
        if (!caixaIsenta(e) && (e.numeroCaixa.isEmpty() || e.iteracaoEtiquetas > 1))
            e.numeroCaixa = regras.GeraNumeroCaixa();
        // Reset for each label, otherwise the outcome of the previous one would decide the steps
        // below.
        validouEtq = true;
        e.retornoValidacaoTesteira = true;
        etiquetaImpressa = false;

        if (e.numeroCaixa.trimmed().isEmpty()) {
            // Never a record or a label without a box number.
            mostra(kSemNumero, kFonteErroLayout);
            validouEtq = false;
        }

        if (validouEtq && e.validaTesteira) {
            validouEtq = regras.ValidaEtiqueta();
            // For return labels the remaining weight and count go down whatever the check said:
            // 100 left and a box of 25 leave 75. A refused box then ends the whole run, while in
            // other runs a refusal only skips the steps of that label.
            if (e.etiquetaRetornoMateriaPrima) {
                e.pesoRetornoMateriaPrima -= e.pesoLiquido;
                e.qtdeEtiquetaRetorno -= 1;
                if (!validouEtq)
                    return;
            }
        }
        if (validouEtq && e.geraLoteEntrada) {
            // Set before the call because GeraLoteEntrada writes this value into the box record.
            e.producao = 1;
            if (!regras.GeraLoteEntrada())
                return;
        }
        // Comes after the box record, whose generated key the shares refer to. On false the
        // message has been shown and the box undone, so the run just ends.
        if (validouEtq && e.atualizaLoteAbate == 1 && !regras.AtualizaLoteAbate())
            return;
        if (validouEtq && e.atualizaPrateleira)
            regras.AtualizaPrateleira();

        if (validouEtq && e.imprimeTesteira) {
            bool abortar = false;
            // The primary label goes first and the secondary one only follows a success. Without a
            // secondary layout the second call returns true, so the result of the first stands.
            bool impresso = ImprimeLayout(false, regras, abortar);
            if (abortar)
                return;
            if (impresso) {
                impresso = ImprimeLayout(true, regras, abortar);
                if (abortar)
                    return;
            }
            etiquetaImpressa = impresso;
            // Second-copy marks only once the label went out.
            if (impresso && e.seta2ViaImpressa)
                regras.MarcaSegundaVia();
        }
        e.retornoValidacaoTesteira = validouEtq;

        atualizaTela();

        if (validouEtq && (etiquetaImpressa || !e.imprimeTesteira)) {
            if (e.pnlConfirmaPesagem)
                jobs::runOnUi([this] { mostraPainel(etiqueta.pnlConfirmaPesagem, true); });
            // The pause ends early when the job is asked to stop, and the panel is hidden on that
            // path too.
            if (m_pausaMs > 0)
                estado.pause(m_pausaMs);
            if (e.pnlConfirmaPesagem)
                jobs::runOnUi([this] { mostraPainel(etiqueta.pnlConfirmaPesagem, false); });
        } else {
            // Stores false in this branch: either the box was refused before printing, or printing
            // was wanted and failed.
            e.retornoValidacaoTesteira = etiquetaImpressa;
        }
    }
}

// Brings the screen up to date after each label, failed ones included, in a single call to the
// user-interface thread. The local flag can be captured by reference because that call is waited
// for.
void TGeraEtiquetaTesteira::atualizaTela()
{
    // Controls and queries that are nil are skipped: no call to the user-interface thread at all.
    {
        const TEtiqueta &e = etiqueta;
        if (!e.BarraProgressao && !e.BarraStatus && !e.Q_Rastreabilidade && !e.Q_Resumo && !e.Q_BuscaPallet && !e.Q_SaldoProducao)
            return;
    }
    bool falhouPallet = false;
    jobs::runOnUi([this, &falhouPallet] {
        const TEtiqueta &e = etiqueta;
        try {
            avancaProgresso(e.BarraProgressao);
            defineStatus(e.BarraStatus, QStringLiteral("Etiquetas Impressas: ") + QString::number(e.iteracaoEtiquetas)
                                            + QStringLiteral(" de ") + QString::number(e.qtdEtiquetas));
            reabreConsulta(e.Q_Rastreabilidade);
            reabreConsulta(e.Q_Resumo);
        } catch (const std::exception &) {
            // refresh errors are ignored
        }
        if (e.Q_BuscaPallet && !reabreConsulta(e.Q_BuscaPallet))
            falhouPallet = true; // shown from the job thread once this call returned
        // In a try of its own, so an error in the first group of refreshes does not keep this
        // query from being reopened.
        try {
            reabreSaldoProducao(e.Q_SaldoProducao);
        } catch (const std::exception &) {
        }
    });
    if (falhouPallet)
        mostra(QStringLiteral("Problemas com a impressão da Etiqueta Pallet!"), kFonteErroLayout);
}

// Reads the layout row and picks the printing path: NOVO_LAYOUT 1 goes to imprimeZPL, anything
// else to imprimeExportacao, which does its own undo. A missing layout undoes the box and ends the
// run through `abortar`.
bool TGeraEtiquetaTesteira::ImprimeLayout(bool secundaria, RegrasCaixa &regras, bool &abortar)
{
    TEtiqueta &e = etiqueta;
    double idLayout = e.idLayoutImpressao;
    if (secundaria) {
        // The cast drops the fraction, so a key below 1 counts as no secondary layout, and that is
        // a success.
        if (static_cast<qint64>(e.idLayoutImpressaoSecundaria) < 1)
            return true; // no secondary label
        idLayout = e.idLayoutImpressaoSecundaria != 0 ? e.idLayoutImpressaoSecundaria : e.idLayoutImpressao;
    }
    Query q(dataBaseNameThread);
    q.setSqlLines({QStringLiteral("SELECT /*PRG #8214*/ ID_LAYOUT_EXP, DESCRICAO, PREFIXO, EXTENSAO, TIPO, ID_IDIOMA, SQL, ATIVO,"),
                   QStringLiteral("       NVL(NOVO_LAYOUT, 0) AS NOVO_LAYOUT"),
                   QStringLiteral("  FROM TARVO_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID_LAYOUT")});
    q.param(QStringLiteral("ID_LAYOUT")).setFloat(idLayout);
    q.open();
    if (q.eof()) {
        mostra(QStringLiteral("Verifique a existência do Layout Informado(") + textoChaveLayout(idLayout) + QStringLiteral(")!"),
               kFonteErroLayout);
        // The box was already recorded: without its label it must not stay.
        regras.DesfazEtiqueta(QString::fromUtf8(kMotivoErroLayout) + QStringLiteral("Layout ") + textoChaveLayout(idLayout)
                              + QStringLiteral(" não encontrado"));
        abortar = true;
        return false;
    }
    const QString sqlLayout = q.field(QStringLiteral("SQL")).asString();
    const QString descricao = q.field(QStringLiteral("DESCRICAO")).asString();
    // A NULL in ATIVO counts as active; only a stored 0 makes the layout inactive.
    const bool ativo = q.field(QStringLiteral("ATIVO")).isNull() || q.field(QStringLiteral("ATIVO")).asFloat() != 0;
    const bool novo = q.field(QStringLiteral("NOVO_LAYOUT")).asFloat() == 1;
    q.close();
    const bool resultado = novo ? imprimeZPL(idLayout, sqlLayout)
                                : imprimeExportacao(idLayout, descricao, sqlLayout, ativo, regras, abortar);
    // A box whose main label never reached the printer must not stay recorded. Once the main
    // label is out, a failed secondary label leaves the box: a printed label has its record.
    if (!resultado && novo && !secundaria)
        regras.DesfazEtiqueta(QString::fromUtf8(kMotivoFalhaImpressao));
    etiquetaImpressa = resultado;
    return resultado;
}

// Returns false on an error after showing it, and leaves the undo to ImprimeLayout, which knows
// whether this was the main label.
bool TGeraEtiquetaTesteira::imprimeZPL(double idLayout, const QString &sqlLayout)
{
    const TEtiqueta &e = etiqueta;
    try {
        // A fixed SQL text in the record replaces the one of the layout; a blank one does not.
        const QString sql = e.sqlFixaImpressao.trimmed().isEmpty() ? sqlLayout : e.sqlFixaImpressao;
        ContextoVocabulario contexto;
        contexto.databaseName = dataBaseNameThread;
        contexto.nomeTerminal = e.nomeTerminal;
        const TParametrosEtiquetaList parametros = montaParametrosEtiqueta(e, TipoLayout::ZPL, sql, contexto);
        return ImprimirEtiquetaZPL(parametros, e.portaImpressora, e.sqlFixaImpressao, QString(), idLayout, dataBaseNameThread);
    } catch (const ErroEtiqueta &erro) {
        mostra(erro.mensagem(), kFonteErroLayout);
    } catch (const std::exception &erro) {
        mostra(QString::fromUtf8(erro.what()), kFonteErroLayout);
    }
    return false;
}

// Builds the text of an export layout and sends it either straight to the port or through a
// temporary file. The failing exits undo the box themselves; `abortar` is set only for a missing
// file or an inactive layout, so after other failures the loop goes on with the next label.
bool TGeraEtiquetaTesteira::imprimeExportacao(double idLayout, const QString &descricao, const QString &sqlLayout, bool ativo,
                                              RegrasCaixa &regras, bool &abortar)
{
    TEtiqueta &e = etiqueta;
    const QString chave = textoChaveLayout(idLayout);
    const QString arquivo = criaArquivoEtiqueta(e.numeroCaixa);
    if (arquivo.isEmpty()) {
        regras.DesfazEtiqueta(QString::fromUtf8(kMotivoErroLayout) + QStringLiteral("Arquivo de etiqueta não criado"));
        abortar = true;
        return false;
    }
    // Deletes the temporary file on each way out. It runs when the function ends, hence after the
    // file has been printed.
    struct Remove {
        QString caminho;
        ~Remove() { QFile::remove(caminho); }
    } remove{arquivo};

    if (!ativo) {
        mostra(QStringLiteral("O Layout Informado(") + chave + QStringLiteral(") encontra-se inativo! Por favor, verifique!"),
               kFonteErroLayout);
        regras.DesfazEtiqueta(QString::fromUtf8(kMotivoErroLayout) + QStringLiteral("Layout ") + chave + QStringLiteral(" inativo"));
        abortar = true;
        return false;
    }

    ContextoVocabulario contexto;
    contexto.databaseName = dataBaseNameThread;
    contexto.nomeTerminal = e.nomeTerminal;
    const QString fonte = e.sqlFixaImpressao.trimmed().isEmpty() ? sqlLayout : e.sqlFixaImpressao.trimmed();
    TextoExportacao texto;
    TParametrosEtiquetaList parametros;
    try {
        parametros = montaParametrosEtiqueta(e, TipoLayout::Exportacao, fonte, contexto);
        texto = geraTextoExportacao(idLayout, sqlLayout, e.sqlFixaImpressao, parametros, dataBaseNameThread);
        // A layout query without rows gives nothing to print. The parameters are listed in the
        // message so the operator can see which values found no data.
        if (texto.linhasConsulta == 0) {
            QString lista;
            for (int i = 0; i < parametros.Count(); ++i) {
                const TParametrosEtiqueta *p = parametros.Get(i);
                lista += p->nome + QStringLiteral(" = ") + p->valor.toString() + QStringLiteral("\r");
            }
            mostra(QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (") + chave + QStringLiteral(") ! Parametros: ")
                       + lista + QStringLiteral("Total parametros: ") + QString::number(parametros.Count()),
                   kFonteErroLayout);
            regras.DesfazEtiqueta(QString::fromUtf8(kMotivoLayoutVazio));
            return false;
        }
        Impressaodll = texto.direto;
        if (!texto.direto)
            gravaArquivoEtiqueta(arquivo, texto.linhas);
    } catch (const std::exception &erro) {
        // ErroEtiqueta carries its text as a QString; other exceptions offer only what(), read as
        // UTF-8.
        const QString detalhe = dynamic_cast<const ErroEtiqueta *>(&erro) ? static_cast<const ErroEtiqueta &>(erro).mensagem()
                                                                          : QString::fromUtf8(erro.what());
        const QString msg = QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r") + chave + QStringLiteral(" - ")
                            + descricao + QStringLiteral("!") + QStringLiteral("\r\r") + detalhe;
        mensagem.mostra(msg, kFonteErroTecnico, true);
        regras.DesfazEtiqueta(QString::fromUtf8(kMotivoErroLayout) + msg);
        Impressaodll = false;
        return false;
    }

    bool impresso = true;
    if (texto.direto) {
        try {
            EnviaImpressora(texto.texto, e.portaImpressora);
        } catch (const std::exception &erro) {
            // The operator must know the label did not go out, and its box is undone below.
            const QString detalhe = dynamic_cast<const ErroEtiqueta *>(&erro) ? static_cast<const ErroEtiqueta &>(erro).mensagem()
                                                                              : QString::fromUtf8(erro.what());
            mostra(detalhe, kFonteErroLayout);
            impresso = false;
        }
    }
    // Recording the use is secondary to the label: uncaught, an error here would reach Execute and
    // stop the labels still to come.
    if (idLayout != 0) {
        try {
            RegistraUsoLayoutExportacao(dataBaseNameThread, idLayout);
        } catch (const std::exception &erro) {
            qCWarning(lcJob) << "layout use not recorded:" << erro.what();
        }
    }
    if (e.setaImpressaoClassificacaoFinalRastreabilidade && !e.cracha.trimmed().isEmpty()) {
        try {
            regras.MarcaRegistroAbate();
        } catch (const std::exception &erro) {
            qCWarning(lcJob) << "carcass register not marked:" << erro.what();
        }
    }
    if (!texto.direto)
        impresso = e.usaSpoolImpressora ? ImprimeArquivoSpooler(arquivo, QString(), mensagem) == 0
                                        : ImprimeArquivoPorta(arquivo, e.portaImpressora, mensagem);
    // Shared undo for a failed direct send and a failed file print.
    if (!impresso)
        regras.DesfazEtiqueta(QString::fromUtf8(kMotivoFalhaImpressao));
    Impressaodll = false;
    return impresso;
}

} // namespace fl::labels
