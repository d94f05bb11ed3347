/*
 * Sends the checked graphics files to the port in sPorta and reports each result in the grid and
 * in the log. A click on the send button reads the contents from the database, hands them to an
 * EnvioGrf object and returns; the signals of that object then drive the screen until concluiEnvio
 * ends the run. A set m_envio marks a run in progress: it bars a second start and turns closing
 * into a cancel. The signals carry an index into the list handed over, and m_linhasEnvio turns it
 * back into a grid row, so both lists must keep the same order.
 */
#include "labels/grf/U_ImpressaoEtiquetaInternaGRF_Enviar.h"

#include "labels/grf/PacotesGrf.h"
#include "labels/grf/TabelaGrf.h"
#include "labels/grf/TelasGrf.h"
#include "platform/devices/PrinterTransport.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace fl::labels::grf;

namespace {
const QString kNome = QStringLiteral("NOME_ARQUIVO");
const QString kStatus = QStringLiteral("STATUS");
} // namespace

TF_ImpressaoEtiquetaInternaGRF_Enviar::TF_ImpressaoEtiquetaInternaGRF_Enviar(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaInternaGRF_Enviar"));
    setWindowTitle(QStringLiteral("Selecionar Arquivos"));
    resize(760, 480);
    btnConfirmar = botaoAntesDeSair(this, QStringLiteral("btnConfirmar"), QStringLiteral("&Enviar"),
                                    QStringLiteral("Envia .GRF para a Impressora"));
    btnCancelar = botaoAntesDeSair(this, QStringLiteral("btnCancelar"), QStringLiteral("&Cancelar"),
                                   QStringLiteral("Cancela o envio que aguarda a impressora"));
    // Finds the action the tool bar made for this button. It has to happen before the first
    // mostraEmAndamento call below, which hides the button through it.
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == btnCancelar)
            m_acaoCancelar = a;

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(6, 6, 6, 6);
    lblAguardando = new QLabel(ClientArea);
    lblAguardando->setObjectName(QStringLiteral("lblAguardando"));
    lblAguardando->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold"));
    layout->addWidget(lblAguardando);
    auto *divisor = new QSplitter(Qt::Vertical, ClientArea);
    m_arquivos = new TabelaGrf(this);
    m_arquivos->setColumnTitle(kNome, QStringLiteral("Arquivo GRF"));
    m_arquivos->setColumnTitle(QStringLiteral("ID_ARQUIVOS_GRF"), QStringLiteral("ID"));
    m_arquivos->setColumnTitle(QStringLiteral("DESCRICAO_PACOTE"), QStringLiteral("Pacote"));
    m_arquivos->setColumnTitle(kStatus, QStringLiteral("Status"));
    grdGRFItem = gradeSelecao(divisor, QStringLiteral("grdGRFItem"), m_arquivos);
    Memo1 = new QPlainTextEdit(divisor);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    divisor->addWidget(grdGRFItem);
    divisor->addWidget(Memo1);
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 1);
    layout->addWidget(divisor, 1);

    Q_ArqGRF.setSql(QString::fromUtf8(sql::Q_ArqGRF));
    // Starts in the idle state; the buttons and lblAguardando must exist by now.
    mostraEmAndamento(false);
    connect(btnConfirmar, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { btnConfirmarClick(); }));
    connect(btnCancelar, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { btnCancelarClick(); }));
}

TF_ImpressaoEtiquetaInternaGRF_Enviar::~TF_ImpressaoEtiquetaInternaGRF_Enviar() = default;

void TF_ImpressaoEtiquetaInternaGRF_Enviar::carrega(fl::db::Query &Q_GrfItem)
{
    m_arquivos->reload(Q_GrfItem);
    // Columns shown as: check box, file, id, package, status.
    QHeaderView *h = grdGRFItem->horizontalHeader();
    const QStringList ordem = {QStringLiteral("SELECIONADO"), kNome, QStringLiteral("ID_ARQUIVOS_GRF"),
                               QStringLiteral("DESCRICAO_PACOTE"), kStatus};
    // Moves only the visual place of a column, so model column numbers stay valid. Going from left
    // to right, each move takes a column from further right and leaves those already placed alone:
    // with A B C shown and C wanted first, moving 2 to 0 gives C A B. A name absent from the rows
    // is skipped.
    for (int i = 0; i < ordem.size(); ++i) {
        const int c = m_arquivos->fieldIndex(ordem.at(i));
        if (c >= 0)
            h->moveSection(h->visualIndex(c), i);
    }
    grdGRFItem->resizeColumnsToContents();
    // Result texts are written after the widths were measured above, so this column takes the
    // spare width instead of a fixed one.
    h->setSectionResizeMode(m_arquivos->fieldIndex(kStatus), QHeaderView::Stretch);
    if (m_arquivos->rowCount() > 0)
        grdGRFItem->setCurrentIndex(m_arquivos->index(0, 0));
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::log(const QString &linha)
{
    Memo1->appendPlainText(linha);
}

// Leaves the check mark alone, so a file that was not sent stays checked for the next try. The
// flag set here makes concluiEnvio end with the warning.
void TF_ImpressaoEtiquetaInternaGRF_Enviar::falha(int linha, const QString &texto, const QString &status)
{
    log(texto);
    m_arquivos->setValue(linha, kStatus, status);
    m_comFalha = true;
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::mostraEmAndamento(bool emAndamento)
{
    btnConfirmar->setEnabled(!emAndamento);
    B_Sair->setEnabled(!emAndamento);
    if (m_acaoCancelar)
        m_acaoCancelar->setVisible(emAndamento);
    btnCancelar->setEnabled(emAndamento);
    if (!emAndamento)
        lblAguardando->clear();
    // A run starts with an empty text, so the label stays hidden here until the aguardando signal
    // fills and shows it.
    lblAguardando->setVisible(emAndamento && !lblAguardando->text().isEmpty());
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::btnConfirmarClick()
{
    if (m_envio)
        return;
    Memo1->clear();
    const QList<int> linhas = m_arquivos->linhasSelecionadas();
    if (linhas.isEmpty()) {
        fl::ui::warning(this, QStringLiteral("É Necessário selecionar ao menos um arquivo!"));
        return;
    }
    m_comFalha = false;
    // Captures only the screen, not the locals, because the failure handler below keeps a copy
    // that is called after this method has returned.
    const auto nome = [this](int r) { return m_arquivos->value(r, kNome).toString(); };

    // The raw spooler is not a way to send graphics: every file fails, naming the port.
    if (fl::devices::classifyPrinterPort(sPorta, true).channel == fl::devices::PrinterChannel::RawSpooler) {
        const QString erro = QStringLiteral("Porta inválida! (") + sPorta + QStringLiteral(")");
        for (int r : linhas) {
            fl::ui::errorBox(this, erro);
            falha(r, QStringLiteral("FALHA: ") + erro + QStringLiteral(". Arquivo ") + nome(r));
        }
        // No EnvioGrf exists on this path: concluiEnvio has nothing to join and goes on to the
        // closing warning, as falha has set m_comFalha.
        m_linhasEnvio.clear();
        concluiEnvio();
        return;
    }

    // The contents are read here, on the screen's connection; the thread only writes.
    QList<ArquivoEnvio> envio;
    for (int r : linhas) {
        ArquivoEnvio a;
        // A file that cannot be read does not stop the others. Its entry is still added, with the
        // error text, so that positions in the list keep matching the rows.
        try {
            a.conteudo = conteudoArquivo(Q_ArqGRF, m_arquivos->value(r, QStringLiteral("ID_ARQUIVOS_GRF")).toLongLong());
        } catch (const std::exception &e) {
            a.erro = fl::ui::errorMessage(e);
        }
        envio << a;
    }
    // With rows 2, 5 and 7 checked, a signal with index 1 means row 5. These are plain row
    // numbers, so the grid must not be reloaded during a run.
    m_linhasEnvio = linhas;
    m_envio = std::make_unique<EnvioGrf>(sPorta, envio);
    // With the screen as receiver, Qt delivers a signal emitted on another thread on the screen's
    // own thread, where widgets may be touched.
    connect(m_envio.get(), &EnvioGrf::aguardando, this, [this] {
        lblAguardando->setText(QStringLiteral("Aguardando a impressora: outra impressão está em andamento..."));
        lblAguardando->setVisible(true);
        log(QStringLiteral("AGUARDANDO: a impressora está ocupada por outra impressão."));
    });
    connect(m_envio.get(), &EnvioGrf::enviando, this, [this] {
        lblAguardando->clear();
        lblAguardando->setVisible(false);
    });
    connect(m_envio.get(), &EnvioGrf::arquivoEnviado, this, fl::ui::guarded(this, [this](int i) { enviado(m_linhasEnvio.at(i)); }));
    connect(m_envio.get(), &EnvioGrf::arquivoFalhou, this,
            fl::ui::guarded(this, [this, nome](int i, FalhaEnvio tipo, const QString &erro) {
                const int r = m_linhasEnvio.at(i);
                switch (tipo) {
                case FalhaEnvio::AcessoNegado:
                    falha(r, QStringLiteral("FALHA: Acesso Negado. Arquivo ") + nome(r));
                    break;
                case FalhaEnvio::Escrita:
                    falha(r, QStringLiteral("FALHA: ") + erro + QStringLiteral(". Arquivo ") + nome(r));
                    break;
                // A cancelled file goes through falha too: it stays checked and the run ends with
                // the warning.
                case FalhaEnvio::Cancelado:
                    falha(r, QStringLiteral("CANCELADO: Arquivo ") + nome(r), QStringLiteral("Cancelado"));
                    break;
                }
            }));
    connect(m_envio.get(), &EnvioGrf::concluido, this, fl::ui::guarded(this, [this] { concluiEnvio(); }));
    // Comes before inicia, so the screen is already in its running state when the run begins.
    mostraEmAndamento(true);
    m_envio->inicia();
}

// The file has already gone out when this runs, so the row is unchecked before the history is
// written. If that write throws, falha replaces the status and adds a failure line after the
// SUCESSO one, but the row stays unchecked and the next run does not send it again.
void TF_ImpressaoEtiquetaInternaGRF_Enviar::enviado(int r)
{
    const QString nome = m_arquivos->value(r, kNome).toString();
    log(QStringLiteral("SUCESSO: Arquivo ") + nome + QStringLiteral(" OK!"));
    m_arquivos->setSelecionado(r, false);
    m_arquivos->setValue(r, kStatus, QStringLiteral("Enviado com sucesso!"));
    try {
        registraEnvio({m_arquivos->value(r, QStringLiteral("ID_ARQUIVOS_GRF")).toLongLong(),
                       m_arquivos->value(r, QStringLiteral("DESCRICAO_PACOTE")).toString(), nome, sPorta});
    } catch (const std::exception &e) {
        falha(r, QStringLiteral("FALHA: ") + fl::ui::errorMessage(e) + QStringLiteral(". Arquivo ") + nome);
    }
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::concluiEnvio()
{
    if (m_envio) {
        // The thread has emitted its last signal: joining is immediate.
        m_envio.reset();
    }
    // Runs after m_envio is cleared, so the send button comes back only when a new run can start.
    mostraEmAndamento(false);
    // Goes back to the first row but keeps the current column; a column of -1 means no current
    // cell, and 0 is used.
    if (m_arquivos->rowCount() > 0)
        grdGRFItem->setCurrentIndex(m_arquivos->index(0, grdGRFItem->currentIndex().column() < 0 ? 0 : grdGRFItem->currentIndex().column()));
    // The user asked to leave during the run, so the window closes without a closing message.
    if (m_fecharAoConcluir) {
        TF_Single_Form5::reject();
        return;
    }
    if (m_comFalha)
        fl::ui::warning(this, QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"));
    else
        fl::ui::information(this, QStringLiteral("Procedimento de Envio concluído!"));
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::btnCancelarClick()
{
    if (!m_envio)
        return;
    log(QStringLiteral("Cancelando o envio..."));
    // Prevents a second click; m_envio stays set until concluiEnvio, which also restores the
    // buttons.
    btnCancelar->setEnabled(false);
    m_envio->cancela();
}

// During a run this only asks for the close; concluiEnvio carries it out.
void TF_ImpressaoEtiquetaInternaGRF_Enviar::reject()
{
    if (m_envio) {
        // Never left with a run going: cancel it, and close once it has ended.
        m_fecharAoConcluir = true;
        m_envio->cancela();
        return;
    }
    TF_Single_Form5::reject();
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::closeEvent(QCloseEvent *event)
{
    if (m_envio) {
        // Keeps the window open for now and lets reject arrange the delayed close.
        event->ignore();
        reject();
        return;
    }
    TF_Single_Form5::closeEvent(event);
}
