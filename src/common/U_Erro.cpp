/*
 * Turns exceptions caught by the guard into what the operator sees. InstalaTratadorErros makes the
 * window's Translate the guard's handler. Translate puts a message off while an error window is
 * showing; otherwise it shows the message through mostraErro or, for an online accounting error,
 * hands over to processaInconsistencias. That method uses mostraErro for its own failures, so they
 * do not lead back into it. Shown and copied texts are masked for secrets first.
 */
#include "common/U_Erro.h"

#include "common/ErroTexto.h"
#include "common/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/Query.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ModalRunner.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcErro, "floorline.common.erro", QtWarningMsg)

TF_Erro *F_Erro = nullptr;

void InstalaTratadorErros(TF_Erro *erro)
{
    // Null uninstalls: the guard gets an empty handler, so nothing refers to the window any more.
    if (!erro) {
        fl::ui::setExceptionHandler({});
        return;
    }
    // The handler can outlive the window, so it holds a QPointer, which turns null when the window
    // is destroyed; a later error then does nothing here.
    QPointer<TF_Erro> janela(erro);
    fl::ui::setExceptionHandler([janela](QObject *sender, const std::exception_ptr &e) {
        if (janela)
            janela->Translate(sender, e);
    });
}

TF_Erro::TF_Erro(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setStyleSheet(QStringLiteral("TF_Erro { border: 1px solid #b0b0b0; }"));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(14, 14, 14, 10);
    Image1 = new QLabel(this); // background band
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedHeight(4);
    Image1->setStyleSheet(QStringLiteral("background: #a00000;"));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    Image2->setAlignment(Qt::AlignTop);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    // The custom policy replaces the editor's own menu with PopupMenu1. As the text takes no focus
    // either, key presses go to the dialog, where Enter closes it.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    Memo1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setMinimumSize(75, 25);
    grid->addWidget(Image1, 0, 0, 1, 2);
    grid->addWidget(Image2, 1, 0);
    grid->addWidget(Memo1, 1, 1);
    grid->addWidget(SpeedButton1, 2, 1, Qt::AlignRight);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    // The menu only displays the key: with this context the shortcut would need the focus on the
    // menu itself, so keyPressEvent triggers the action.
    Fechar1->setShortcutContext(Qt::WidgetShortcut);

    connect(SpeedButton1, &QToolButton::clicked, this, &QDialog::accept);
    connect(Fechar1, &QAction::triggered, this, &QDialog::accept);
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            fl::ui::guarded(this, [this] { CopiarInformacoesTecnicasClick(); }));
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(Memo1->mapToGlobal(pos)); });
}

void TF_Erro::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Fechar1->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString TF_Erro::informacoesTecnicas() const
{
    // Masked once more as a whole, so whatever the helper puts around the two messages is covered
    // as well.
    return fl::common::ocultaSegredos(fl::common::informacoesTecnicas(Memo1->toPlainText(), sMensagemTecnica));
}

void TF_Erro::CopiarInformacoesTecnicasClick()
{
    QApplication::clipboard()->setText(informacoesTecnicas());
}

void TF_Erro::Translate(QObject *sender, const std::exception_ptr &error)
{
    Translate(sender, fl::ui::errorMessage(error));
}

void TF_Erro::Translate(QObject *sender, const QString &message)
{
    // One queue for every error (the guard's): while this window is showing, a message waits
    // its turn and is shown after the ones that came before it.
    if (fl::ui::ErrorWindowShowing::active()) {
        QPointer<TF_Erro> janela(this);
        // The lambda keeps its own copy of the message, since the caller's string may be gone by
        // then. It goes back through Translate, so the queue test and the choice of window are
        // made again at that moment.
        fl::ui::ErrorWindowShowing::whenFree(sender, [janela, message] {
            if (janela)
                janela->Translate(nullptr, message);
        });
        return;
    }
    // An exception leaving here would come out of the error handler itself, so a failure to show
    // the error is only logged.
    try {
        if (fl::common::erroContabilOnline(message))
            processaInconsistencias();
        else
            mostraErro(message);
    } catch (const std::exception &e) {
        qCCritical(lcErro, "the error window failed: %s", e.what());
    } catch (...) {
        qCCritical(lcErro, "the error window failed");
    }
}

void TF_Erro::mostraErro(const QString &message)
{
    const QStringList segredos = fl::common::segredosConhecidos();
    sMensagemTecnica = fl::common::ocultaSegredos(message, segredos);
    // The translation gets the unmasked message, so its lookup sees the original text; masking
    // comes last and also covers what the translation brings in.
    Memo1->setPlainText(fl::common::ocultaSegredos(fl::common::traduzMensagemErro(message), segredos));
    // Marks the window as showing until this method returns. It must exist before the modal run,
    // or a second error would not be queued and would run this same window again.
    fl::ui::ErrorWindowShowing showing;
    fl::ui::runModal(this);
}

void TF_Erro::processaInconsistencias()
{
    try {
        fl::db::Query q(QStringLiteral("Data_Base"));
        // The pieces join without line breaks, so the leading blanks are what separate BEGIN from
        // the package name.
        q.setSql(QStringLiteral("BEGIN") + QStringLiteral("  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;")
                 + QStringLiteral("END;"));
        q.execSql();
    } catch (...) {
        // Nothing was listed: emptying the table now would lose the rows recorded before, and
        // resetting the package the inconsistencies it still holds.
        mostraErro(fl::ui::errorMessage(std::current_exception()));
        return;
    }
    std::exception_ptr falha;
    try {
        auto *janela = new TF_ProcessarContabilizacaoInconsistencia(parentWidget());
        try {
            janela->Q_InconsistenciaReabre();
            // With no rows no window opens, but the clean-up below still runs.
            if (janela->quantidade() > 0)
                fl::ui::runModal(janela);
        } catch (...) {
            delete janela;
            throw;
        }
        delete janela;
    } catch (...) {
        // Kept for the end instead of shown now, so the clean-up is not skipped.
        falha = std::current_exception();
    }
    try {
        fl::db::Query q(QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("BEGIN") + QStringLiteral("  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;")
                 + QStringLiteral("  DELETE TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;"));
        q.execSql();
    } catch (...) {
        // The first failure wins: a clean-up error is reported only when the list itself worked.
        if (!falha)
            falha = std::current_exception();
    }
    // A failure of the list is shown as an ordinary error (never through this path again).
    if (falha)
        mostraErro(fl::ui::errorMessage(falha));
}
