#pragma once

// Production stops of a workstation: the idle interval, the active order a stop belongs to, the
// stop records (open, taken over, closed) and the running clock; and the idle detector, an
// event filter that sees the operator's key presses and clicks. No windows.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QTimer;

namespace fl::station {

enum class TPrograma { EntradaProducao, SaidaProducao };

// The idle interval in milliseconds: TEMPO_OCIOSO_CTRL_PARADAS minutes of the company when
// above 0, otherwise 30 seconds.
int intervaloOciosoMs(const QVariant &codigoEmpresa);

// The active order of an output workstation (its boxes on the line; of the order when
// `idTabelaPcp` is above 0, else made today), newest production first.
struct OrdemAtiva {
    QVariant codigoEmpresa;
    QVariant idLinhaProducao;
    QVariant idTabelaPcp;
    QString descricaoLinhaProducao;
};
std::optional<OrdemAtiva> ordemAtivaSaidaProducao(const QString &nomeTerminal, double idLinhaProducao, double idTabelaPcp);

// A stop record with the texts the stop screen shows.
struct Parada {
    qint64 id = 0;
    QVariant idLinhaProducao;
    QVariant idTabelaPcp;
    QString estacaoTrabalho;
    QDateTime inicio;
    QString operador;
    QString descricaoLinhaProducao;
    QString descricaoEstacaoTrabalho;
};

// The workstation's open stop (DATA_HORA_FINAL empty), if any.
std::optional<Parada> paradaAberta(const QString &nomeTerminal);
// A pending stop taken over at start: its operator becomes the database user.
void assumeParada(qint64 idParada);
// Records a new open stop; returns it. Throws DbError on failure.
Parada iniciaParada(const QDateTime &inicio, const QString &nomeTerminal, const OrdemAtiva &ordem, TPrograma programa);
// Closes the stop with the reason, at the server's time; only an open stop is closed. Throws
// DbError on failure.
void encerraParada(qint64 idParada, double idMotivo);

// Elapsed time as "hh:nn:ss"; hours keep counting past 24 ("27:05:09"); a negative span is 0.
QString formataCronometro(qint64 segundos);

// Texts of the stop control.
QString avisoSemOrdemAtiva();      // manual stop without an active order
QString avisoErroInsercao();
QString avisoMotivoObrigatorio();
QString avisoErroGravacao();
QString perguntaLogoff();

// The idle detector. Installed on the application object while it lives (and only its own
// filter is removed when it goes). Key presses, mouse button presses, context-menu requests and
// the station's own activity event restart the count; when the whole interval passes without
// them, `ocioso` is emitted once and the count stops until the next activity. The timer is a
// single-shot timer driven by the event loop: nothing polls.
class DetectorOcioso : public QObject {
    Q_OBJECT
public:
    explicit DetectorOcioso(QObject *parent = nullptr);
    ~DetectorOcioso() override;

    // Starts watching with this interval (restarts the count).
    void ativa(int intervaloMs);
    void desativa();
    bool ativo() const { return m_ativo; }
    int intervaloMs() const;
    // The count is running (activity seen since the last expiry, or just armed).
    bool contando() const;
    int atividades() const { return m_atividades; }

    // What the timer calls when the interval passed; tests call it instead of waiting.
    void expira();

    // The event type the station posts to mark activity (the user message of the original).
    static int eventoAtividade();

signals:
    void ocioso();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTimer *m_timer;
    bool m_ativo = false;
    bool m_instalado = false;
    int m_atividades = 0;
};

} // namespace fl::station
