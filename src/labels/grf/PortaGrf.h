#pragma once

// The printer port chosen for graphics uploads. It is kept in a small file of its own in the
// workstation's private working folder (PastaTemporaria), named "PORTA_GRF.INI" so it never
// clashes with the workstation's "PORT.INI" (serial settings, the pallet screen's port). The
// file holds one line "[PORTA] <port>" without a line end; the port is read back as the text
// from the eighth character on, trimmed. See docs/labels-grf.md.

#include <QString>
#include <optional>

namespace fl::labels::grf {

// Full path of the port file (the working folder is made when missing).
QString arquivoPortaGrf();

// The port saved in the file; nullopt when there is no file (or it cannot be read).
std::optional<QString> lePortaGrf();

// Replaces the file with "[PORTA] " + port (no line end). Throws std::runtime_error with the
// reason when it cannot be written; the old file is left as it was in that case.
void gravaPortaGrf(const QString &porta);

// Reads the port out of the file's text ("[PORTA] LPT1" gives "LPT1").
QString portaDoTexto(const QString &texto);

} // namespace fl::labels::grf
