/*
 * Asks for a number of labels and drives the print job through callbacks supplied by the station.
 * Showing the window raises the station's flag and reads the company's maximum, which both leaving
 * the field and printing then check. Printing and cancelling fetch the job's handle from the
 * station each time, so this window keeps no copy that could go stale. Closing ends in done(),
 * which stops the job, waits for it, and only then lets the station forget it and lowers the flag.
 */
#include "station/U_ImpressaoEtiquetaQuantidade.h"

#include "common/U_MensagemPadrao.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

TF_ImpressaoEtiquetaQuantidade::TF_ImpressaoEtiquetaQuantidade(QWidget *parent) : TFilter5(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaQuantidade"));
    setWindowTitle(QStringLiteral("Informe a Quantidade de Etiquetas....."));
    setModal(true);
    SpeedButton2->setText(QStringLiteral("&Imprimir"));
    SpeedButton1->setText(QStringLiteral("&Cancela"));
    B_Sair = new QToolButton(Panel_ToolBar);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Sair->setToolTip(QStringLiteral("Sair do programa"));
    B_Sair->setAutoRaise(true);
    // Without focus on click, this button does not take the focus from nedQtdEtq, so the exit
    // check below does not stand in the way of leaving with a quantity over the maximum.
    B_Sair->setFocusPolicy(Qt::NoFocus);
    Panel_ToolBar->layout()->addWidget(B_Sair);

    auto *client = new QVBoxLayout(ClientArea);
    Panel1 = new QWidget(ClientArea);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *grid = new QGridLayout(Panel1);
    Gauge1 = new QProgressBar(Panel1);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: navy; }"));
    Gauge1->setValue(0);
    Label1 = new QLabel(QStringLiteral("Quantidade"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    nedQtdEtq = new QLineEdit(Panel1);
    nedQtdEtq->setObjectName(QStringLiteral("nedQtdEtq"));
    // Zero passes the validator and is turned down later, in SpeedButton2Click. The validator
    // limits typing only; setText in showEvent bypasses it.
    nedQtdEtq->setValidator(new QIntValidator(0, 999999, nedQtdEtq));
    nedQtdEtq->setAlignment(Qt::AlignRight);
    Label2 = new QLabel(Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(Gauge1, 0, 0, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(nedQtdEtq, 1, 1);
    grid->addWidget(Label2, 2, 0, 1, 2);
    client->addWidget(Panel1);
    BarEtiquetas = new QStatusBar(ClientArea);
    BarEtiquetas->setObjectName(QStringLiteral("BarEtiquetas"));
    BarEtiquetas->setSizeGripEnabled(false);
    client->addWidget(BarEtiquetas);

    Imprimir1 = new QAction(QStringLiteral("Imprimir"), this);
    Imprimir1->setObjectName(QStringLiteral("Imprimir1"));
    Imprimir1->setVisible(false);
    Cancela1 = new QAction(QStringLiteral("Cancela"), this);
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setVisible(false);
    // Return and the keypad's Enter are separate keys in Qt, so both are bound. Escape is bound to
    // the cancel handler, which stops the job but does not close the window.
    keys().bind(QKeyCombination(Qt::Key_Return), [this] { SpeedButton2Click(); });
    keys().bind(QKeyCombination(Qt::Key_Enter), [this] { SpeedButton2Click(); });
    keys().bind(QKeyCombination(Qt::Key_Escape), [this] { SpeedButton1Click(); });

    connect(B_Sair, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { B_SairClick(); }));
    // quantidadeValida has already shown its message, so the exception that stops the exit carries
    // none.
    fl::ui::onExit(nedQtdEtq, [this] {
        if (!quantidadeValida())
            throw fl::ui::SilentAbort();
    });
    resize(360, 170);
}

TF_ImpressaoEtiquetaQuantidade::~TF_ImpressaoEtiquetaQuantidade() = default;

// Text that is not a number, including an empty field, counts as 0. Decimals are cut, not rounded:
// "12.7" gives 12.
int TF_ImpressaoEtiquetaQuantidade::quantidade() const
{
    bool ok = false;
    const double v = nedQtdEtq->text().trimmed().toDouble(&ok);
    return ok ? static_cast<int>(v) : 0;
}

// With no callback set the result is an empty handle, so callers must test valid() before using
// it.
fl::labels::LabelJobHandle TF_ImpressaoEtiquetaQuantidade::job() const
{
    return v_gera_etiqueta ? v_gera_etiqueta() : fl::labels::LabelJobHandle();
}

void TF_ImpressaoEtiquetaQuantidade::showEvent(QShowEvent *event)
{
    TFilter5::showEvent(event);
    fl::ui::guard(this, [this] {
        Gauge1->setValue(0);
        B_Sair->setEnabled(true);
        // There is nothing to cancel until SpeedButton2Click starts a job.
        SpeedButton1->setEnabled(false);
        if (multiplas_etiquetas)
            multiplas_etiquetas(true);
        fl::db::Query q;
        q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ QUANTIDADE_MAX_ETIQ_MULTIPLA FROM TARVO_PCP.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
        q.param(QStringLiteral("CODIGO_EMPRESA")).setValue(codigoEmpresa);
        q.open();
        // A company without a parameter row gets 0, which turns the limit off.
        m_maximo = q.eof() ? 0 : static_cast<int>(q.field(0).asInteger());
        // The maximum is offered as the starting quantity: with 50 configured the field opens with
        // "50". With no maximum the field keeps the text it had.
        if (m_maximo != 0)
            nedQtdEtq->setText(QString::number(m_maximo));
        nedQtdEtq->setFocus();
    });
}

// With a maximum of 50, 50 passes and 51 is refused. A quantity of zero passes here, because only
// printing requires a positive one.
bool TF_ImpressaoEtiquetaQuantidade::quantidadeValida()
{
    if (m_maximo != 0 && quantidade() > m_maximo) {
        ExibeMensagem(QStringLiteral("A quantidade máxima de etiquetas múltiplas não pode exceder o valor de ") + QString::number(m_maximo)
                          + QStringLiteral("!") + QLatin1Char('\r') + QStringLiteral("Este parâmetro está definido na guia Etiquetas."),
                      15, true);
        nedQtdEtq->setFocus();
        return false;
    }
    return true;
}

void TF_ImpressaoEtiquetaQuantidade::SpeedButton2Click()
{
    if (!quantidadeValida())
        return;
    const fl::labels::LabelJobHandle h = job();
    // A finished job may still have a valid handle; only one still running blocks a new print.
    if (h.valid() && !h.processoTerminado()) {
        ExibeMensagem(QStringLiteral("Processo em andamento !!!") + QStringLiteral("\r\r") + QStringLiteral("Aguarde o encerramento"), 25,
                      true);
        return;
    }
    if (quantidade() <= 0) {
        ExibeMensagem(QStringLiteral("Informe a quantidade de Etiquetas!"), 25, true);
        return;
    }
    Label2->setText(QStringLiteral("Processando Impressão de Etiquetas..."));
    // Stored before the callback runs, so the station finds the same number in this field and in
    // the argument.
    qtde_etiquetas = quantidade();
    B_Sair->setEnabled(true);
    SpeedButton1->setEnabled(true);
    if (ImprimeEtiqueta)
        ImprimeEtiqueta(qtde_etiquetas);
}

void TF_ImpressaoEtiquetaQuantidade::SpeedButton1Click()
{
    B_Sair->setEnabled(true);
    SpeedButton1->setEnabled(false);
    const fl::labels::LabelJobHandle h = job();
    if (h.valid()) {
        // This only asks the job to stop and does not wait, so the window stays usable; done()
        // does the waiting.
        h.terminate();
        Label2->setText(QStringLiteral("Processo Cancelado"));
    }
}

void TF_ImpressaoEtiquetaQuantidade::B_SairClick()
{
    close();
}

void TF_ImpressaoEtiquetaQuantidade::done(int r)
{
    // The job stops after the label in progress; waiting keeps serving its calls to this window.
    try {
        const fl::labels::LabelJobHandle h = job();
        // Whatever is thrown while stopping the job is swallowed, so the steps below still run and
        // the window still closes.
        if (h.valid()) {
            h.terminate();
            h.wait(-1);
        }
    } catch (...) {
    }
    // Comes after the wait: dropped earlier, the handle would no longer be there to stop the job
    // with.
    if (esqueceJob)
        esqueceJob();
    if (multiplas_etiquetas)
        multiplas_etiquetas(false);
    TFilter5::done(r);
}
