/*
 * Shows a job's message through the job's own displayer or the process-wide one, or logs it when
 * neither exists, and runs functions on the application's thread for code that needs it.
 */
#include "labels/MensagemJob.h"

#include <QCoreApplication>
#include "labels/TextoCampo.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <mutex>

Q_LOGGING_CATEGORY(lcLabelMessages, "floorline.labels", QtWarningMsg)

namespace fl::labels {

namespace {
std::mutex g_mutex;
ExibidorMensagem g_exibidor;
} // namespace

void instalaExibidorMensagem(ExibidorMensagem exibidor)
{
    std::lock_guard lock(g_mutex);
    g_exibidor = std::move(exibidor);
}

ExibidorMensagem exibidorMensagemAtual()
{
    // A copy is returned so that the displayer runs without the lock; a modal window would
    // otherwise block every other job asking for it.
    std::lock_guard lock(g_mutex);
    return g_exibidor;
}

void MensagemJob::mostra(const QString &texto, int tamanhoFonte, bool somErro)
{
    mensagemSincronizada = texto;
    tamanhoFonteMsg = tamanhoFonte;
    disparaSomErro = somErro;
    exibeMensagemSincronizada();
}

void MensagemJob::exibeMensagemSincronizada() const
{
    const ExibidorMensagem alvo = exibidor ? exibidor : exibidorMensagemAtual();
    if (!alvo) {
        qCWarning(lcLabelMessages).noquote() << "label job message:" << mensagemSincronizada.trimmed();
        return;
    }
    // A failing displayer is only logged, so reporting an error does not replace the job's own
    // result with an exception.
    try {
        alvo(mensagemSincronizada, tamanhoFonteMsg, disparaSomErro);
    } catch (const std::exception &e) {
        qCWarning(lcLabelMessages) << "label job message could not be shown:" << e.what();
    } catch (...) {
        qCWarning(lcLabelMessages) << "label job message could not be shown";
    }
}

void executaNaThreadUi(const std::function<void()> &funcao)
{
    QCoreApplication *app = QCoreApplication::instance();
    // A blocking queued call to the current thread would wait for itself forever, so the function
    // runs directly.
    if (!app || QThread::currentThread() == app->thread()) {
        funcao();
        return;
    }
    std::exception_ptr erro;
    const bool ok = QMetaObject::invokeMethod(
        app,
        [&] {
            // An exception must not escape into Qt's event loop, so it is stored and rethrown on
            // the calling thread. The blocking call keeps the captured references valid.
            try {
                funcao();
            } catch (...) {
                erro = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (!ok)
        qCWarning(lcLabelMessages) << "call on the user-interface thread failed";
    if (erro)
        std::rethrow_exception(erro);
}

} // namespace fl::labels
