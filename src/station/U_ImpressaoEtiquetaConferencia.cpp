/*
 * Collects the internal labels of a box in a small modal dialog, one code at a time. Codes come
 * from the text field (Enter or leaving it), from a serial reader's packets, or from a typing
 * reader whose keys previewKey passes through the QR collector; they all end in confereEtiqueta,
 * which checks the code and appends accepted labels to qEtq. The caller sets the order item, the
 * reader parameters, the list and the callbacks before showing the dialog, and reads qEtq after
 * OK.
 */
#include "station/U_ImpressaoEtiquetaConferencia.h"

#include "common/U_MensagemPadrao.h"
#include "common/routines/NomeTerminal.h"
#include "devices/Rotinas.h"
#include "platform/devices/PacketSplitter.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Sound.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TF_ImpressaoEtiquetaConferencia::TF_ImpressaoEtiquetaConferencia(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaConferencia"));
    setWindowTitle(QStringLiteral("Etiquetas Lidas"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    edtEtiqueta = new QLineEdit(this);
    edtEtiqueta->setObjectName(QStringLiteral("edtEtiqueta"));
    layout->addWidget(edtEtiqueta);
    auto *linha = new QHBoxLayout;
    auto *rotulo = new QLabel(QStringLiteral("Lidas"), this);
    rotulo->setObjectName(QStringLiteral("Label1"));
    lblLidas = new QLabel(QStringLiteral("000"), this);
    lblLidas->setObjectName(QStringLiteral("lblLidas"));
    linha->addWidget(rotulo);
    linha->addWidget(lblLidas);
    linha->addStretch();
    layout->addLayout(linha);
    auto *botoes = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("&F5 - OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // The buttons take no focus, so clicking one does not leave the field and start a check. With
    // autoDefault off as well, the Enter sent by a reader can't press a button.
    btnOK->setFocusPolicy(Qt::NoFocus);
    btnOK->setAutoDefault(false);
    btnCancela = new QPushButton(QStringLiteral("&ESC - Cancela"), this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setFocusPolicy(Qt::NoFocus);
    btnCancela->setAutoDefault(false);
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancela);
    layout->addLayout(botoes);
    TimerLeitorUSB = new QTimer(this);
    TimerLeitorUSB->setObjectName(QStringLiteral("TimerLeitorUSB"));
    TimerLeitorUSB->setInterval(1000);
    TimerLeitorUSB->setSingleShot(true);
    connect(TimerLeitorUSB, &QTimer::timeout, this, [this] { edtEtiqueta->clear(); });
    connect(btnOK, &QPushButton::clicked, this, fl::ui::guarded(this, [this] { btnOKClick(); }));
    connect(btnCancela, &QPushButton::clicked, this, fl::ui::guarded(this, [this] { btnCancelaClick(); }));
    connect(edtEtiqueta, &QLineEdit::returnPressed, this, fl::ui::guarded(this, [this] { confereEtiqueta(); }));
    // Enter has usually emptied the field by the time it is left, and an empty code is ignored, so
    // the same label is not checked twice.
    fl::ui::onExit(edtEtiqueta, [this] { confereEtiqueta(); });
    ComPortLeitor = new fl::devices::SerialPort(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    ComDataPacketLeitor = new fl::devices::PacketSplitter(this);
    ComDataPacketLeitor->setObjectName(QStringLiteral("ComDataPacketLeitor"));
    ComDataPacketLeitor->setPort(ComPortLeitor);
    connect(ComDataPacketLeitor, &fl::devices::PacketSplitter::packet, this, fl::ui::guarded(this, [this](const QString &pacote) {
        // Null characters are discarded while the label is checked; both buffers are emptied after.
        ComPortLeitor->setDiscardNull(true);
        // Both paths do the same cleanup, so a failed check leaves the port as a successful one
        // does; the exception then goes on to the guarded wrapper.
        try {
            recebePacote(pacote);
        } catch (...) {
            ComPortLeitor->clearBuffers();
            ComPortLeitor->setDiscardNull(false);
            throw;
        }
        ComPortLeitor->clearBuffers();
        ComPortLeitor->setDiscardNull(false);
    }));
    fl::ui::installKeyPreview(this, this);
    resize(420, 140);
}

TF_ImpressaoEtiquetaConferencia::~TF_ImpressaoEtiquetaConferencia() = default;

void TF_ImpressaoEtiquetaConferencia::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The type is compared without spaces or case, so " s " counts as serial. Without parameters
    // and without leitorSerial the field is white and editable whatever the type says. Otherwise
    // it is grey, and read-only only for a serial reader. The port is opened only when the reader
    // is serial and its parameters exist.
    const bool serial = leitorSerial || parametroPeriferico.TipoLeitor.trimmed().toUpper() == QLatin1String("S");
    if (!parametroPeriferico.Parametrizado && !leitorSerial) {
        edtEtiqueta->setReadOnly(false);
        edtEtiqueta->setStyleSheet(QStringLiteral("background: white;"));
    } else {
        edtEtiqueta->setReadOnly(serial);
        edtEtiqueta->setStyleSheet(QStringLiteral("background: #d4d0c8;"));
    }
    if (serial && parametroPeriferico.Parametrizado)
        fl::ui::guard(this, [this] { AbrePortaLeitor(ComPortLeitor, *ComDataPacketLeitor, parametroPeriferico); });
    AtualizaResumoEtiquetas();
    edtEtiqueta->setFocus();
}

// accept and reject both pass through here, so the reader's port is closed whichever way the
// dialog ends.
void TF_ImpressaoEtiquetaConferencia::done(int r)
{
    fl::ui::guard(this, [this] { FechaPortaComunicacao(ComPortLeitor); });
    QDialog::done(r);
}

void TF_ImpressaoEtiquetaConferencia::AtualizaResumoEtiquetas()
{
    // Pads to at least three digits: 7 shows as 007, while 1000 is shown whole.
    lblLidas->setText(QStringLiteral("%1").arg(qEtq.size(), 3, 10, QLatin1Char('0')));
    lblLidas->repaint();
}

void TF_ImpressaoEtiquetaConferencia::confereEtiqueta()
{
    const QString codigo = edtEtiqueta->text();
    if (codigo.isEmpty())
        return;
    fl::station::ResultadoConferencia r;
    try {
        r = fl::station::confereEtiquetaInterna(codigo, qEtq, vIdItemTabelaPCP);
    } catch (...) {
        // After an exception the unread code must not stay in the field, or leaving the field
        // would check it again. qEtq is unchanged.
        edtEtiqueta->clear();
        throw;
    }
    // A refusal without a message is silent: the field is emptied and the count stays as it was.
    if (r.aceita) {
        qEtq.append(r.etiqueta);
        fl::ui::playSound(QString::fromLatin1(fl::ui::kOkSound));
    } else if (!r.mensagem.isEmpty()) {
        ExibeMensagem(r.mensagem, 20, false);
    }
    edtEtiqueta->clear();
    // Drops a half-read QR code so that its state can't run into the next label.
    m_coletor = {};
    AtualizaResumoEtiquetas();
    // Runs after accepted and refused labels alike, but not for an empty field.
    if (limpaEtiquetaPendente)
        limpaEtiquetaPendente();
    edtEtiqueta->setFocus();
}

void TF_ImpressaoEtiquetaConferencia::recebePacote(const QString &pacote)
{
    // Setting the text works on a read-only field too, but emits no returnPressed, so the check is
    // called directly.
    edtEtiqueta->setText(fl::station::codigoDoPacote(pacote));
    confereEtiqueta();
}

void TF_ImpressaoEtiquetaConferencia::btnOKClick()
{
    vConfirmado = true;
    accept();
}

// Asks only when labels have been read; answering No keeps the dialog and the list as they are.
void TF_ImpressaoEtiquetaConferencia::btnCancelaClick()
{
    if (!qEtq.isEmpty()) {
        if (!fl::ui::question(this, QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?")))
            return;
        if (zeraPecas)
            zeraPecas();
    }
    reject();
}

// Returns true for a key that is consumed here and false for one that goes on to its widget. F5
// works wherever the focus is; the QR collector sees only keys meant for the editable field.
bool TF_ImpressaoEtiquetaConferencia::previewKey(QWidget *target, QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        fl::ui::guard(this, [this] { btnOKClick(); });
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (target != edtEtiqueta || edtEtiqueta->isReadOnly())
        return false;
    // A reader that types: the field is emptied a second after its first key.
    if (!TimerLeitorUSB->isActive())
        TimerLeitorUSB->start();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString t = event->text();
    QString mostra;
    // Keys without text, such as Shift or the arrows, are passed as a null character, since an
    // empty string has no first one.
    const auto acao = m_coletor.tecla(t.isEmpty() ? QChar() : t.at(0), enter, &mostra);
    switch (acao) {
    // The field handles the key itself, so a plain Enter still reaches returnPressed and starts
    // the check.
    case fl::station::ColetorQRCode::Acao::Normal:
        return false;
    case fl::station::ColetorQRCode::Acao::LimpaCampo:
        edtEtiqueta->clear();
        return true;
    case fl::station::ColetorQRCode::Acao::Engole:
        // The key is kept from the field, which shows the text given by the collector instead.
        edtEtiqueta->setText(mostra);
        return true;
    }
    return false;
}
