#pragma once

// Module Rotinas: the workstation's peripheral configuration and the routines that configure,
// open, close, remember and detect its serial ports and sockets. Everything here runs on the
// user-interface thread.

#include "devices/TParametrizacaoPeriferico.h"
#include "platform/devices/DeviceWarnings.h" // the routines' warnings go through showWarning()

#include <QString>

class QObject;

namespace fl::devices {
class ClientSocket;
class PacketSplitter;
class SerialPort;
} // namespace fl::devices

// --- configuration record --------------------------------------------------------------------

// Loads the configuration of workstation `estacao` of company `empresa` from the database
// "Data_Base": the scale item `itemBalanca`, or the workstation's default item when 0. No row:
// the defaults of TParametrizacaoPeriferico with Parametrizado false. A database error
// propagates (fl::db::DbError).
TParametrizacaoPeriferico CarregaParametroBalanca(int empresa, const QString &estacao, int itemBalanca = 0);

// The decimal digits 0-9 of `texto`, in order; everything else dropped.
QString SomenteDigitos(const QString &texto);

// Parity and flow-control texts of the parameter tables ("Ímpar", "Hardware", ...).
TParidadePeriferico ParidadeDoTexto(const QString &texto);
TControleFluxo ControleFluxoDoTexto(const QString &texto);

// --- ports -----------------------------------------------------------------------------------

// Port components are QObjects: an fl::devices::SerialPort or an fl::devices::ClientSocket.
// Any other object is refused with "Dispositivo desconhecido." and the support text.

// Connects the scale: a serial port with the record's scale settings (or, without a parameter
// row, the settings saved in PORT.INI), or a socket to balancaIP:balancaIpPorta. True only
// when a serial port was opened; a socket's outcome is checked with VerificaConexaoSocket.
bool AbrePortaComunicacao(QObject *porta, const TParametrizacaoPeriferico &parametro);

// Connects barcode reader 1: port settings from the record (or PORT.INI without a parameter
// row), packets cut by `pacote` between StringInicioLeitor and StringFimLeitor.
bool AbrePortaLeitor(QObject *porta, fl::devices::PacketSplitter &pacote, const TParametrizacaoPeriferico &parametro);

// Disconnects a serial port (after saving its settings in PORT.INI) or a socket. A port that is
// not connected is left alone.
void FechaPortaComunicacao(QObject *porta);

// Saves a serial port's settings in pasta + arquivo (the working folder when `pasta` is blank).
// Errors are swallowed.
void GravaConfiguracaoPorta(QObject *porta, const QString &pasta, const QString &arquivo);

// True when the named port maps to a serial device that can be opened now. A port held open by
// any program, this one included, counts as missing.
bool PortaSerialExiste(const QString &porta);

// Waits up to about 600 ms for the socket's connection; true when connected, else a warning.
bool VerificaConexaoSocket(fl::devices::ClientSocket *socket);

// With detectar_porta_serial = 1: finds the port on which the scale sends data, starting with
// the port `porta` is set to, then COM1..COM20, and records a new port in the database. The
// ports of the workstation's readers, pH meter and classification equipment are never probed.
void DetectaPortaBalanca(const TParametrizacaoPeriferico &parametro, fl::devices::SerialPort *porta);

// Opens `porta` on `nomePorta` and returns the first data received within about 124 ms
// (empty when none, or on any serial-port error).
QString LePortaSerial(fl::devices::SerialPort *porta, const QString &nomePorta);

// Records `porta` as the serial port of the record's scale item (database procedure).
void GravaPortaSerialBalanca(const TParametrizacaoPeriferico &parametro, const QString &porta);

// `texto` with every `caractere` replaced by `substituto`.
QString SubstituiCaractere(const QString &texto, QChar caractere, QChar substituto);

// The working folder of the workstation files ("PORT.INI"): <temporary folder>/floorline-<uid>/
// QUINTARA/, private to this account (owned by it, mode 0700, not a link; made when missing).
// When another account holds that name, <cache folder>/floorline/QUINTARA/ under the same
// checks. Ends with a separator. Throws std::runtime_error when neither can be used.
QString PastaTemporaria();

// --- platform hooks --------------------------------------------------------------------------

namespace fl::devices {

// The waits of the port routines, in milliseconds (tests may shorten them).
struct PortTimings {
    int socketRestartMs = 250;  // between closing and reopening a socket
    int socketConfirmMs = 600;  // VerificaConexaoSocket's wait for the connection
    int probeReads = 31;        // LePortaSerial: reads per port
    int probeIntervalMs = 4;    // LePortaSerial: wait before each read
};
PortTimings &portTimings();

} // namespace fl::devices
