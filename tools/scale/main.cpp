// floorline-scale: a virtual industrial scale for the station, on a pseudo-terminal or a TCP
// port of 127.0.0.1, driven by commands on its standard input.

#include "BalancaVirtual.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using namespace fl::scale;

namespace {

// Lines here end in a plain newline, which does not flush. Text stays in this buffer until main()
// or comando() calls flush(), so new output paths need their own flush.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

const char *kAjuda = "commands:\n"
                     "  w KG        set the weight (w 12.345)\n"
                     "  motion      the weight is moving\n"
                     "  stable      the weight is stable\n"
                     "  over        send the overload code\n"
                     "  noread      send the no-reading code\n"
                     "  ok          back to normal readings\n"
                     "  seq         start a new weighing (sequence mode)\n"
                     "  rate N      frames a second (0 stops; then 'send')\n"
                     "  send        send one frame now\n"
                     "  show        show the current frame\n"
                     "  quit        stop the scale\n";

void mostraConfiguracao(Modo m, Transporte t)
{
    // Brand modes skip this block, since the generic parser does not read them, and print just the
    // scale item below.
    if (!modoMarca(m)) {
        const Configuracao c = configuracao(m, t);
        out() << "configuration (generic routine 'G'):\n"
              << "  PosicoesInicioPeso=" << c.posicaoInicioPeso << " TamanhoString=" << c.tamanhoPeso
              << " NumeroDecimais=" << c.casasDecimais << "\n"
              << "  PosicoesInicioEstab=" << c.posicaoEstabilizacao << " CaracterEstab='" << c.caracterEstavel
              << "' UtilizaEstabilizacaoBalanca=" << c.utilizaEstabilizacao
              << " QuantidadeVerificacaoPeso=" << c.verificacoes << " protocoloBalancaPrix=" << (c.prt1 ? 1 : 0) << "\n";
        if (t == Transporte::Socket)
            out() << "  CaracterInicio=" << c.caracterInicio << " TamanhoBuffer=" << c.tamanhoBuffer << "\n";
        else
            out() << "  packet start code=" << (c.inicioSerial.isEmpty() ? 0 : c.inicioSerial.at(0).unicode())
                  << " stop code=" << (c.fimSerial.isEmpty() ? 0 : c.fimSerial.at(0).unicode()) << "\n";
        // Printed only for modes that set one of these: sequencia has FormaEnvioPeso 1 and
        // colchetes has ProtocoloCapturaPeso 2.
        if (c.formaEnvioPeso || c.protocolo)
            out() << "  parser only: FormaEnvioPeso=" << c.formaEnvioPeso << " ProtocoloCapturaPeso=" << c.protocolo
                  << "\n";
    }
    // The scale item of the workstation's parameters that reads this mode.
    const ItemBalanca item = itemBalanca(m, t);
    out() << "scale item: model " << item.modelo << ", routine '" << item.rotina << "'\n ";
    for (const auto &[coluna, valor] : item.colunas)
        out() << ' ' << coluna << '=' << valor.toString();
    out() << "\n";
}

// One command line; false to stop.
bool comando(BalancaVirtual &balanca, const QString &linha)
{
    // simplified() folds tabs and repeated blanks, so the words are split the same way however the
    // line is spaced. An empty line is accepted without a reply.
    const QStringList partes = linha.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (partes.isEmpty())
        return true;
    const QString c = partes.first().toLower();
    // Stays false unless a branch accepts the command. An unknown word, a missing argument and an
    // unreadable number thus all end in the same "?" reply, with the scale unchanged.
    bool ok = false;
    if (c == QLatin1String("w") && partes.size() == 2) {
        // A decimal comma is accepted: "w 12,345" sets 12.345. With both marks, "1.234,5" becomes
        // "1.234.5", which is no number and is refused.
        const double kg = QString(partes.at(1)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            balanca.setPeso(kg);
    } else if (c == QLatin1String("motion")) {
        balanca.setMovimento(true), ok = true;
    } else if (c == QLatin1String("stable")) {
        balanca.setMovimento(false), ok = true;
    } else if (c == QLatin1String("over")) {
        balanca.setEstado(Estado::Sobrecarga), ok = true;
    } else if (c == QLatin1String("noread")) {
        balanca.setEstado(Estado::SemLeitura), ok = true;
    } else if (c == QLatin1String("ok")) {
        balanca.setEstado(Estado::Normal), ok = true;
    } else if (c == QLatin1String("seq")) {
        balanca.novaSequencia(), ok = true;
    } else if (c == QLatin1String("rate") && partes.size() == 2) {
        const int n = partes.at(1).toInt(&ok);
        // Out-of-range rates are refused here, while setTaxa() would clamp them: "rate 1001" gets
        // the "?" reply and the old rate stays.
        ok = ok && n >= 0 && n <= 1000;
        if (ok)
            balanca.setTaxa(n);
    } else if (c == QLatin1String("send")) {
        // Works with the timer running too, and moves the step counter on like a timed frame.
        out() << "sent to " << balanca.enviaQuadro() << "\n", ok = true;
    } else if (c == QLatin1String("show")) {
        // Percent encoding makes control characters visible while the listed ones stay readable. A
        // stable 12.34 kg in continuo mode shows as "%0240 001234000000%0D".
        out() << balanca.quadroAtual().toPercentEncoding(" ,.+-[]") << "\n", ok = true;
    } else if (c == QLatin1String("quit") || c == QLatin1String("exit")) {
        // Returning false leaves the quitting to the caller, which owns the event loop.
        return false;
    } else if (c == QLatin1String("help") || c == QLatin1String("?")) {
        out() << kAjuda, ok = true;
    }
    if (!ok)
        out() << "? " << linha.trimmed() << " (help lists the commands)\n";
    out().flush();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("floorline-scale"));
    QCommandLineParser cli;
    QStringList nomes;
    for (Modo m : modos() + modosMarca())
        nomes << nomeModo(m);
    cli.setApplicationDescription(QStringLiteral("A virtual scale: sends weight frames on a pty or a TCP port of "
                                                 "127.0.0.1. Modes: ")
                                  + nomes.join(QStringLiteral(", ")));
    cli.addHelpOption();
    cli.addPositionalArgument(QStringLiteral("mode"), QStringLiteral("frame format"));
    const QCommandLineOption pty(QStringLiteral("pty"), QStringLiteral("serve on a new pseudo-terminal"));
    const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("serve on 127.0.0.1:PORT (0: any)"),
                                 QStringLiteral("PORT"));
    const QCommandLineOption peso(QStringLiteral("weight"), QStringLiteral("initial weight in kg"),
                                  QStringLiteral("KG"), QStringLiteral("0"));
    const QCommandLineOption taxa(QStringLiteral("rate"), QStringLiteral("frames a second"), QStringLiteral("N"),
                                  QStringLiteral("10"));
    cli.addOptions({pty, tcp, peso, taxa});
    cli.process(app);

    const QStringList args = cli.positionalArguments();
    // Any number of positional arguments other than one counts as no mode and leads to the usage
    // text.
    const std::optional<Modo> modo = args.size() == 1 ? modoPorNome(args.first()) : std::nullopt;
    // The two flags are equal when both or neither are given, so this demands exactly one
    // transport.
    if (!modo || cli.isSet(pty) == cli.isSet(tcp)) {
        std::fprintf(stderr, "usage: floorline-scale MODE (--pty | --tcp PORT) [--weight KG] [--rate N]\nmodes: %s\n",
                     qPrintable(nomes.join(QStringLiteral(", "))));
        return 2;
    }
    bool pesoOk = false;
    bool ok = false;
    const double kg = cli.value(peso).toDouble(&pesoOk);
    const int n = cli.value(taxa).toInt(&ok);
    BalancaVirtual balanca(*modo);
    // An unreadable weight falls back to 0. The weight is set before a transport opens, so the
    // first frame already carries it.
    balanca.setPeso(pesoOk ? kg : 0);
    if (cli.isSet(pty)) {
        const QString caminho = balanca.abrePty();
        if (caminho.isEmpty()) {
            std::fprintf(stderr, "floorline-scale: no pseudo-terminal: %s\n", qPrintable(balanca.errorString()));
            return 1;
        }
        out() << "pty " << caminho << "\n";
        mostraConfiguracao(*modo, Transporte::Serial);
    } else {
        bool portaOk = false;
        const uint porta = cli.value(tcp).toUInt(&portaOk);
        // The range is checked before the cast to 16 bits, which would otherwise turn 70000 into
        // port 4464.
        if (!portaOk || porta > 65535) {
            std::fprintf(stderr, "floorline-scale: bad port %s\n", qPrintable(cli.value(tcp)));
            return 2;
        }
        // With port 0 the system picks one, so the port printed below is the one returned here,
        // not the one asked for. 0 can serve as the failure value because a listening server never
        // has it.
        const quint16 aberta = balanca.abreTcp(static_cast<quint16>(porta));
        if (aberta == 0) {
            std::fprintf(stderr, "floorline-scale: cannot listen: %s\n", qPrintable(balanca.errorString()));
            return 1;
        }
        out() << "tcp 127.0.0.1:" << aberta << "\n";
        mostraConfiguracao(*modo, Transporte::Socket);
    }
    // An unreadable or negative rate becomes 10, and one above 1000 is clamped inside. The line
    // below therefore prints the rate the scale holds, not the option. Ticks begin only once
    // exec() runs.
    balanca.setTaxa(ok && n >= 0 ? n : 10);
    out() << "mode " << nomeModo(*modo) << ", " << balanca.taxa() << " frames/s; 'help' lists the commands\n";
    out().flush();

    // Commands arrive through the same event loop as the timer and the sockets, so a command never
    // runs in the middle of a frame and the scale needs no locking.
    QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&entrada, &QSocketNotifier::activated, &app, [&] {
        char buf[1024];
        // One read for each activation is enough: input left over keeps the descriptor readable
        // and the notifier fires again.
        const ssize_t lidos = ::read(STDIN_FILENO, buf, sizeof buf - 1);
        // The notifier must be switched off here, because a descriptor at end of input stays
        // readable and would fire without pause.
        if (lidos <= 0) {
            // End of input: no more commands; the scale keeps sending until it is stopped.
            entrada.setEnabled(false);
            return;
        }
        // Keeps an unfinished line between reads: "w 12" followed by ".5" and a newline runs once,
        // as "w 12.5". A last line without a newline is not run.
        static QByteArray pendente;
        pendente.append(buf, lidos);
        qsizetype fim;
        while ((fim = pendente.indexOf('\n')) >= 0) {
            const QString linha = QString::fromLocal8Bit(pendente.left(fim));
            // The line is removed before it runs, so the next search starts at the following
            // command. After quit, lines still waiting are dropped.
            pendente.remove(0, fim + 1);
            if (!comando(balanca, linha)) {
                app.quit();
                return;
            }
        }
    });
    // The scale and the notifier are locals that the lambda holds by reference, so both must live
    // until this returns. The scale's destructor then closes the pty or the connections.
    return app.exec();
}
