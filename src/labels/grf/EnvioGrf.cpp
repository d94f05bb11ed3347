/*
 * Sends a list of prepared files to one printer port from a worker thread and reports the outcome
 * of each file by signal. The screen's thread reserves a place in the print lock and starts the
 * worker; the worker waits for its turn, writes the files in list order and releases the lock. The
 * position in the list is shared between the sending loop and the exception handler around it, so
 * files not yet reported still get a result when something throws. Only the cancel flag and the
 * running flag are touched from both threads during a run, and both are atomic.
 */
#include "labels/grf/EnvioGrf.h"

#include "labels/TFixCriticalSection.h"
#include "platform/devices/PrinterTransport.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGrf, "floorline.labels.grf", QtWarningMsg)

namespace fl::labels::grf {

using fl::devices::PrinterChannel;

// Defined here so the header needs no lock type; the destructor must therefore stay in this file,
// where the type is complete.
struct EnvioGrf::Reserva {
    TFixCriticalSection::Ticket ticket;
};

EnvioGrf::EnvioGrf(QString porta, QList<ArquivoEnvio> arquivos, QObject *parent)
    : QObject(parent), m_porta(std::move(porta)), m_arquivos(std::move(arquivos))
{
    // Signals cross from the worker to the owner's thread through queued connections, which copy
    // their arguments and need the enum known to the meta-object system.
    qRegisterMetaType<fl::labels::grf::FalhaEnvio>();
}

EnvioGrf::~EnvioGrf()
{
    // The worker uses this object's members, so it must end before they are destroyed. The join
    // can last as long as the write in progress, because cancelling is checked between files.
    cancela();
    if (m_thread.joinable())
        m_thread.join();
}

bool EnvioGrf::usaBloqueio(const QString &porta)
{
    const PrinterChannel c = fl::devices::classifyPrinterPort(porta, true).channel;
    return c == PrinterChannel::Device || c == PrinterChannel::Network;
}

void EnvioGrf::inicia()
{
    // A finished thread stays joinable until it is joined, so a second call does nothing even
    // after the run has ended.
    if (m_thread.joinable())
        return;
    m_reserva = std::make_unique<Reserva>();
    // The ticket is drawn now, on the screen's thread: the run is served after every label job
    // started before the operator pressed the button.
    if (usaBloqueio(m_porta))
        m_reserva->ticket = bloqueioImpressao().reserve();
    // Set before the thread exists; set afterwards, it could overwrite the false that a very short
    // run has already stored.
    m_emAndamento = true;
    m_thread = std::thread([this] { executa(); });
}

void EnvioGrf::cancela()
{
    m_cancelado = true;
}

void EnvioGrf::envia(int &i)
{
    // Leaves the index at the end of the list, so no file is reported twice.
    auto cancelaRestantes = [&] {
        for (; i < m_arquivos.size(); ++i)
            emit arquivoFalhou(i, FalhaEnvio::Cancelado, QStringLiteral("Envio cancelado"));
    };
    TFixCriticalSection::Ticket &ticket = m_reserva->ticket;
    if (ticket.valid()) {
        TFixCriticalSection &lock = bloqueioImpressao();
        if (lock.held() || lock.pending() > 1)
            emit aguardando();
        // When cancelled while waiting, the files are reported as cancelled and the sending signal
        // is not emitted.
        if (!ticket.acquire([this] { return m_cancelado.load(); })) {
            cancelaRestantes();
            return;
        }
    }
    emit enviando();
    const bool impressoraAtual = fl::devices::classifyPrinterPort(m_porta, true).channel == PrinterChannel::CurrentPrinter;
    for (; i < m_arquivos.size(); ++i) {
        if (m_cancelado) {
            cancelaRestantes();
            break;
        }
        // Checked after the cancel flag: once cancelled, a file that could not be prepared is also
        // reported as cancelled.
        if (!m_arquivos.at(i).erro.isEmpty()) {
            emit arquivoFalhou(i, FalhaEnvio::Escrita, m_arquivos.at(i).erro);
            continue;
        }
        const QByteArray &bytes = m_arquivos.at(i).conteudo;
        if (impressoraAtual) {
            const fl::devices::DeliveryResult r = fl::devices::printTextOnCurrentPrinter(QString::fromUtf8(bytes));
            if (r.ok)
                emit arquivoEnviado(i);
            else
                emit arquivoFalhou(i, FalhaEnvio::Escrita, r.error);
            continue;
        }
        fl::devices::PrinterDevice dispositivo;
        fl::devices::DeliveryResult r = dispositivo.open(m_porta);
        if (!r.ok) {
            qCWarning(lcGrf) << "graphics upload: cannot open" << m_porta << r.error;
            emit arquivoFalhou(i, FalhaEnvio::AcessoNegado, r.error);
            continue;
        }
        r = dispositivo.write(bytes);
        // Closed even after a failed write. A close error counts only when the write succeeded, so
        // the first cause is the one reported.
        const fl::devices::DeliveryResult fechado = dispositivo.close();
        if (r.ok && !fechado.ok)
            r = fechado;
        if (r.ok) {
            emit arquivoEnviado(i);
        } else {
            qCWarning(lcGrf) << "graphics upload: write failed on" << m_porta << r.error;
            emit arquivoFalhou(i, FalhaEnvio::Escrita, r.error);
        }
    }
    ticket.release();
}

void EnvioGrf::executa()
{
    // Nothing may leave this thread as an exception: it would end the host's process.
    int i = 0;
    // With five files and an exception at index 2, files 2, 3 and 4 are reported as failed, while
    // 0 and 1 keep the results already sent.
    try {
        envia(i);
    } catch (const std::exception &e) {
        qCWarning(lcGrf) << "graphics upload stopped:" << e.what();
        for (; i < m_arquivos.size(); ++i)
            emit arquivoFalhou(i, FalhaEnvio::Escrita, QString::fromUtf8(e.what()));
    } catch (...) {
        for (; i < m_arquivos.size(); ++i)
            emit arquivoFalhou(i, FalhaEnvio::Escrita, QStringLiteral("Erro desconhecido"));
    }
    // Covers the paths that leave the sending loop early, by cancelling or by an exception;
    // otherwise later print jobs would keep waiting.
    m_reserva->ticket.release();
    // Cleared before the final signal, so a slot that handles it already sees the run as stopped.
    m_emAndamento = false;
    emit concluido();
}

} // namespace fl::labels::grf
