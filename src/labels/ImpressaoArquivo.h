#pragma once

// Label files of export layouts: where they are written, and the two ways a job prints them
// (to a port, through the spooler). Both report through the job's message window.

#include "labels/MensagemJob.h"

#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryDir;

namespace fl::labels {

// The private folder of this process's label files: a folder created once under the system's
// temporary folder, readable and writable by its owner only, removed when the library unloads.
QString pastaArquivosEtiqueta();

// A box number as it may appear in a file name: letters, digits, '-' and '_' kept, anything
// else (path separators, dots, blanks, control characters) replaced by '_'; at most 40
// characters; empty gives "SEM_NUMERO".
QString numeroCaixaParaArquivo(const QString &numeroCaixa);

// Creates a new, empty label file "etiqueta_<box>" (or, when that name is taken,
// "etiqueta_<box>_DDMMYY_HH_NN_SS" and then a counter) in the private folder, owner-only.
// Returns its path, or empty after more than 10 attempts.
QString criaArquivoEtiqueta(const QString &numeroCaixa);

// Writes lines to a label file in the ANSI code page (Windows-1252), each ended by CR LF.
// Throws ErroEtiqueta when the file cannot be written.
void gravaArquivoEtiqueta(const QString &caminho, const QStringList &linhas);

// Prints a label file to a port: the file's lines (read as Windows-1252) joined without
// separator, followed by CR LF, written to the port in Windows-1252. "GENERIC" (any case) is a
// raw spooler job; "TSPRN" and "PRN" the current printer; "host:port" a network printer; any
// other text a device of the port-name map. True when printed; an empty file sends nothing and
// counts as printed; a missing file fails silently; every other failure is shown through `msg`
// with font 20 and the error sound.
bool ImprimeArquivoPorta(const QString &arquivo, const QString &porta, MensagemJob &msg);

// Spools a label file unchanged to `impressora` (empty = the current printer). Returns 0 when
// the job was scheduled, else the spooler's error code (never 0 on failure); each failure is
// shown through `msg` with font 9 and the error sound.
int ImprimeArquivoSpooler(const QString &arquivo, const QString &impressora, MensagemJob &msg);

} // namespace fl::labels
