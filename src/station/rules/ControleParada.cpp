/*
 * Keeps the record of a station's production stops and detects when the station has gone idle. A
 * stop counts as open while its DATA_HORA_FINAL is null: iniciaParada inserts a row without it,
 * paradaAberta searches for such a row, and encerraParada fills it in together with the reason.
 * DetectorOcioso watches the application's events and emits ocioso() once a whole interval passes
 * without activity. intervaloOciosoMs reads such an interval from the company parameters, in the
 * milliseconds that ativa expects.
 */
#include "station/rules/ControleParada.h"

#include "common/routines/Rotinas.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace fl::station {

using fl::db::Query;

// The parameter is in minutes and may be fractional: 5 gives 300000 and 0.5 gives 30000. A missing
// row, zero or a negative value falls back to 30 seconds.
int intervaloOciosoMs(const QVariant &codigoEmpresa)
{
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ TEMPO_OCIOSO_CTRL_PARADAS FROM TARVO_PCP.PARAMETROS\n"
                            " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q.param(QStringLiteral("CODIGO_EMPRESA")).setValue(codigoEmpresa);
    q.open();
    const double minutos = q.eof() ? 0 : q.field(QStringLiteral("TEMPO_OCIOSO_CTRL_PARADAS")).asFloat();
    if (minutos > 0)
        return static_cast<int>(minutos * 60000);
    return 30000;
}

// Derives the active order from the boxes recorded at this terminal on this line, so an order
// without a box here is not found. With idTabelaPcp 0 only boxes produced today, by the database's
// date, are considered; with a positive id that order's boxes count whatever their day. Closed
// orders are excluded in both cases, and the box with the latest production date decides.
std::optional<OrdemAtiva> ordemAtivaSaidaProducao(const QString &nomeTerminal, double idLinhaProducao, double idTabelaPcp)
{
    Query q;
    q.setSql(QStringLiteral(
        "SELECT /*PRG# 4902*/ LP.CODIGO_EMPRESA, LE.ID_LINHA_PRODUCAO, LE.ID_TABELA_PCP,\n"
        "       LP.DESCRICAO DESCRICAO_LINHA_PRODUCAO\n"
        "  FROM TARVO_PCP.LOTE_ENTRADA LE\n"
        "  JOIN TARVO_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = LE.ID_TABELA_PCP\n"
        "  JOIN TARVO_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = LE.ID_LINHA_PRODUCAO\n"
        " WHERE LE.NOME_TERMINAL = :NOME_TERMINAL\n"
        "   AND LE.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO\n"
        "   AND T.DATA_ENCERRAMENTO IS NULL\n"
        "   AND (((:id_tabela_pcp = 0 AND (TRUNC(LE.DATA_PRODUCAO) = TRUNC(SYSDATE))) OR\n"
        "        ((:id_tabela_pcp > 0) AND le.id_tabela_pcp = :id_tabela_pcp)))\n"
        " ORDER BY LE.DATA_PRODUCAO DESC"));
    q.param(QStringLiteral("NOME_TERMINAL")).setText(nomeTerminal.trimmed());
    q.param(QStringLiteral("ID_LINHA_PRODUCAO")).setFloat(idLinhaProducao);
    q.param(QStringLiteral("id_tabela_pcp")).setFloat(idTabelaPcp);
    q.open();
    if (q.eof())
        return std::nullopt;
    OrdemAtiva o;
    o.codigoEmpresa = q.field(QStringLiteral("CODIGO_EMPRESA")).value();
    o.idLinhaProducao = q.field(QStringLiteral("ID_LINHA_PRODUCAO")).value();
    o.idTabelaPcp = q.field(QStringLiteral("ID_TABELA_PCP")).value();
    o.descricaoLinhaProducao = q.field(QStringLiteral("DESCRICAO_LINHA_PRODUCAO")).asString();
    return o;
}

namespace {

// MAX reduces the scale aliases of a workstation to one, so several matching scales neither repeat
// the stop nor make the subquery fail. A stop whose line is not found is kept by the LEFT JOIN,
// and its alias is then searched in all companies.
const QString kParadaSql = QStringLiteral(
    "SELECT /*PRG# 4902*/ CPP.ID_CONTROLE_PARADA_PRODUCAO, CPP.ID_LINHA_PRODUCAO, CPP.ID_TABELA_PCP,\n"
    "       CPP.ESTACAO_TRABALHO, CPP.DATA_HORA_INICIO, CPP.OPERADOR, LP.DESCRICAO DESCRICAO_LINHA_PRODUCAO,\n"
    "       (SELECT MAX(PB.NOME_ALIAS) FROM TARVO_PCP.PARAMETRO_BALANCA PB\n"
    "         WHERE PB.ESTACAO = CPP.ESTACAO_TRABALHO\n"
    "           AND (LP.CODIGO_EMPRESA IS NULL OR PB.CODIGO_EMPRESA = LP.CODIGO_EMPRESA)) DESCRICAO_ESTACAO_TRABALHO\n"
    "  FROM TARVO_PCP.CONTROLE_PARADA_PRODUCAO CPP\n"
    "  LEFT JOIN TARVO_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = CPP.ID_LINHA_PRODUCAO\n");

// Expects the query to stand on a row of kParadaSql. Line and order stay QVariant so that a null
// is not mistaken for id 0.
Parada leParada(const Query &q)
{
    Parada p;
    p.id = q.field(QStringLiteral("ID_CONTROLE_PARADA_PRODUCAO")).asInteger();
    p.idLinhaProducao = q.field(QStringLiteral("ID_LINHA_PRODUCAO")).value();
    p.idTabelaPcp = q.field(QStringLiteral("ID_TABELA_PCP")).value();
    p.estacaoTrabalho = q.field(QStringLiteral("ESTACAO_TRABALHO")).asString();
    p.inicio = q.field(QStringLiteral("DATA_HORA_INICIO")).asDateTime();
    p.operador = q.field(QStringLiteral("OPERADOR")).asString();
    p.descricaoLinhaProducao = q.field(QStringLiteral("DESCRICAO_LINHA_PRODUCAO")).asString();
    p.descricaoEstacaoTrabalho = q.field(QStringLiteral("DESCRICAO_ESTACAO_TRABALHO")).asString();
    return p;
}

} // namespace

// If several stops are open at the workstation, the one that started last is returned.
std::optional<Parada> paradaAberta(const QString &nomeTerminal)
{
    Query q;
    q.setSql(kParadaSql + QStringLiteral(" WHERE CPP.ESTACAO_TRABALHO = :ESTACAO_TRABALHO\n"
                                         "   AND CPP.DATA_HORA_FINAL IS NULL\n"
                                         " ORDER BY CPP.DATA_HORA_INICIO DESC"));
    q.param(QStringLiteral("ESTACAO_TRABALHO")).setText(nomeTerminal.trimmed());
    q.open();
    if (q.eof())
        return std::nullopt;
    return leParada(q);
}

// Hands the stop to the current database user. Only OPERADOR changes, so the start time and the
// elapsed count are kept.
void assumeParada(qint64 idParada)
{
    Query q;
    q.setSql(QStringLiteral("UPDATE /*PRG# 4902*/ TARVO_PCP.CONTROLE_PARADA_PRODUCAO SET OPERADOR = :OPERADOR\n"
                            " WHERE ID_CONTROLE_PARADA_PRODUCAO = :OLD_ID_CONTROLE_PARADA_PRODUCAO"));
    q.param(QStringLiteral("OPERADOR")).setText(UsuarioBanco());
    q.param(QStringLiteral("OLD_ID_CONTROLE_PARADA_PRODUCAO")).setInteger(idParada);
    q.execSql();
}

// The start comes from the caller, so a stop can begin earlier than the moment it is recorded. The
// id is drawn from the sequence before the insert, which lets the new row be read back by that id
// with the line and workstation descriptions the insert does not know.
Parada iniciaParada(const QDateTime &inicio, const QString &nomeTerminal, const OrdemAtiva &ordem, TPrograma programa)
{
    const double id = ProximoSequencial(QStringLiteral("TARVO_PCP.SQ_CONTROLE_PARADA_PRODUCAO"));
    Query q;
    q.setSql(QStringLiteral(
        "INSERT /*PRG# 4902*/ INTO TARVO_PCP.CONTROLE_PARADA_PRODUCAO (ID_CONTROLE_PARADA_PRODUCAO, ID_LINHA_PRODUCAO,\n"
        "       ID_TABELA_PCP, ESTACAO_TRABALHO, DATA_HORA_INICIO, OPERADOR, ORIGEM_PARADA)\n"
        "VALUES (:ID_CONTROLE_PARADA_PRODUCAO, :ID_LINHA_PRODUCAO, :ID_TABELA_PCP, :ESTACAO_TRABALHO,\n"
        "        :DATA_HORA_INICIO, :OPERADOR, :ORIGEM_PARADA)"));
    q.param(QStringLiteral("ID_CONTROLE_PARADA_PRODUCAO")).setFloat(id);
    q.param(QStringLiteral("ID_LINHA_PRODUCAO")).setValue(ordem.idLinhaProducao);
    q.param(QStringLiteral("ID_TABELA_PCP")).setValue(ordem.idTabelaPcp);
    q.param(QStringLiteral("ESTACAO_TRABALHO")).setText(nomeTerminal.trimmed());
    q.param(QStringLiteral("DATA_HORA_INICIO")).setDateTime(inicio);
    q.param(QStringLiteral("OPERADOR")).setText(UsuarioBanco());
    // 1 marks a stop started from the production output program, 0 one from any other.
    q.param(QStringLiteral("ORIGEM_PARADA")).setInteger(programa == TPrograma::SaidaProducao ? 1 : 0);
    q.execSql();
    Query r;
    r.setSql(kParadaSql + QStringLiteral(" WHERE CPP.ID_CONTROLE_PARADA_PRODUCAO = :ID"));
    r.param(QStringLiteral("ID")).setFloat(id);
    r.open();
    return leParada(r);
}

// Closes a stop once. The null test in the WHERE makes a second call update no row, so it throws
// instead of overwriting the first end time and reason; an unknown id throws as well.
void encerraParada(qint64 idParada, double idMotivo)
{
    Query q;
    q.setSql(QStringLiteral("UPDATE /*PRG# 4902*/ TARVO_PCP.CONTROLE_PARADA_PRODUCAO\n"
                            "   SET DATA_HORA_FINAL = :DATA_HORA_FINAL, ID_CATEGORIA_PARADA_MOTIVO = :ID_CATEGORIA_PARADA_MOTIVO\n"
                            " WHERE ID_CONTROLE_PARADA_PRODUCAO = :OLD_ID_CONTROLE_PARADA_PRODUCAO\n"
                            "   AND DATA_HORA_FINAL IS NULL"));
    q.param(QStringLiteral("DATA_HORA_FINAL")).setDateTime(DataHoraServidor());
    q.param(QStringLiteral("ID_CATEGORIA_PARADA_MOTIVO")).setFloat(idMotivo);
    q.param(QStringLiteral("OLD_ID_CONTROLE_PARADA_PRODUCAO")).setInteger(idParada);
    if (q.execSql() != 1)
        throw fl::db::DbError(QStringLiteral("Parada %1 não está aberta.").arg(idParada));
}

// Hours are not wrapped into days and widen when needed: 3725 gives "01:02:05", 90000 gives
// "25:00:00" and 360000 gives "100:00:00". A negative count, as when two clocks disagree, shows as
// zero.
QString formataCronometro(qint64 segundos)
{
    if (segundos < 0)
        segundos = 0;
    const qint64 h = segundos / 3600;
    const qint64 m = (segundos % 3600) / 60;
    const qint64 s = segundos % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

QString avisoSemOrdemAtiva()
{
    return QStringLiteral("ATENÇÃO! Não existe Ordem de Produção Ativa.");
}

QString avisoErroInsercao()
{
    return QStringLiteral("Erro na inserção da Parada!");
}

QString avisoMotivoObrigatorio()
{
    return QStringLiteral("ATENÇÃO! É obrigatório informar o motivo da parada!");
}

QString avisoErroGravacao()
{
    return QStringLiteral("Erro ao gravar o motivo da parada!");
}

QString perguntaLogoff()
{
    return QStringLiteral("Confirma o Logoff da Aplicação?");
}

// ---- idle detector ----

DetectorOcioso::DetectorOcioso(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    // Single shot gives one timeout per quiet period; the next count starts only with new activity
    // or another ativa.
    m_timer->setSingleShot(true);
    m_timer->setInterval(30000);
    connect(m_timer, &QTimer::timeout, this, &DetectorOcioso::expira);
}

DetectorOcioso::~DetectorOcioso()
{
    // The timer is a child object, deleted later by the QObject destructor, so it can still be
    // stopped here.
    desativa();
}

// Registers the custom event type on the first call and returns the same number from then on. The
// static matters: registering on each call would yield a new number every time, and eventFilter
// would never recognise a posted event.
int DetectorOcioso::eventoAtividade()
{
    static const int tipo = QEvent::registerEventType();
    return tipo;
}

// Can be called again while active: it takes the new interval and restarts the count, and
// m_instalado keeps the filter from being installed twice. An interval of 0 or less becomes 30
// seconds. The filter sits on the application object, so it sees activity in every window and not
// just one.
void DetectorOcioso::ativa(int intervaloMs)
{
    m_timer->setInterval(intervaloMs > 0 ? intervaloMs : 30000);
    if (!m_instalado && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_instalado = true;
    }
    m_ativo = true;
    m_timer->start();
}

void DetectorOcioso::desativa()
{
    // Cleared before the timer stops, so that neither eventFilter nor expira acts any more.
    m_ativo = false;
    m_timer->stop();
    if (m_instalado && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_instalado = false;
}

// The configured interval, not the time left.
int DetectorOcioso::intervaloMs() const
{
    return m_timer->interval();
}

// False after a timeout even though the detector is still active, until the next activity starts
// the timer again.
bool DetectorOcioso::contando() const
{
    return m_timer->isActive();
}

void DetectorOcioso::expira()
{
    m_timer->stop();
    if (!m_ativo)
        return;
    // The detector stays active after this signal, so later activity followed by another quiet
    // interval emits it again; call desativa to prevent that.
    emit ocioso();
}

// Only observes: the result of the base class, false, lets the event go on to its receiver. Key
// presses, mouse presses, double clicks, context menus and the custom event count as activity,
// while mouse movement and the wheel do not.
bool DetectorOcioso::eventFilter(QObject *watched, QEvent *event)
{
    if (m_ativo) {
        const int t = event->type();
        if (t == QEvent::KeyPress || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick
            || t == QEvent::ContextMenu || t == eventoAtividade()) {
            // Qt may deliver one key or click to several objects in turn, a window and then its
            // widgets, and the filter sees each delivery. This therefore counts deliveries and can
            // grow by more than one per keystroke.
            ++m_atividades;
            m_timer->start(); // the count starts again from this activity
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace fl::station
