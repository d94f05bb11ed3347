#pragma once

// Sending GRF files to a printer port on a thread of its own, so the screen never waits on the
// printer nor on the print lock.
//
// Device files and network printers are shared with the label jobs: the run draws its ticket
// on the global print lock when it starts (so it is served in order with the jobs started
// before it) and holds the lock while it writes every file, so its bytes never interleave with
// a label job's on the same printer. While another print holds the lock the run reports that it
// is waiting; cancel() gives up the turn (or stops before the next file once sending). The
// current printer ("PRN", "TSPRN") is a spooled print and takes no lock.
//
// Per file: the channel is opened, the bytes are written unchanged (no line end added), flushed
// and closed; each file on its own, a failure moves on to the next one. Results arrive as
// signals on the thread that owns the object (the user-interface thread).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

namespace fl::labels::grf {

struct ArquivoEnvio {
    QByteArray conteudo;
    // Set when the file could not be prepared (its content could not be read): the file fails
    // with this text in its turn, without touching the printer.
    QString erro;
};

// Why a file was not sent.
enum class FalhaEnvio {
    AcessoNegado, // the port could not be opened for writing
    Escrita,      // writing or closing failed
    Cancelado,    // cancelled before it was sent
};

class EnvioGrf : public QObject {
    Q_OBJECT
public:
    EnvioGrf(QString porta, QList<ArquivoEnvio> arquivos, QObject *parent = nullptr);
    // Cancels a run still going and waits for its thread.
    ~EnvioGrf() override;

    // Starts the run (once).
    void inicia();
    // Asks the run to stop: a waiting run gives up its turn; a sending run stops before the next
    // file. Safe from any thread.
    void cancela();
    bool emAndamento() const { return m_emAndamento.load(); }
    // Whether the port takes the print lock.
    static bool usaBloqueio(const QString &porta);

signals:
    void aguardando();
    void enviando();
    void arquivoEnviado(int indice);
    void arquivoFalhou(int indice, fl::labels::grf::FalhaEnvio falha, const QString &erro);
    void concluido();

private:
    void executa();
    // The run itself; `i` is the file it is at, so a failure can fail the rest.
    void envia(int &i);
    QString m_porta;
    QList<ArquivoEnvio> m_arquivos;
    std::atomic<bool> m_cancelado{false};
    std::atomic<bool> m_emAndamento{false};
    std::thread m_thread;
    struct Reserva;
    std::unique_ptr<Reserva> m_reserva;
};

} // namespace fl::labels::grf
