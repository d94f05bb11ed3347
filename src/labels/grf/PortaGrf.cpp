/*
 * Saves and reads back the chosen printer port as one prefixed line in a small file.
 */
#include "labels/grf/PortaGrf.h"

#include "devices/Rotinas.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace fl::labels::grf {

namespace {
constexpr auto kNomeArquivo = "PORTA_GRF.INI";
constexpr auto kPrefixo = "[PORTA] ";
} // namespace

QString arquivoPortaGrf()
{
    // Joined without a separator, so the folder must already end with one.
    return PastaTemporaria() + QLatin1String(kNomeArquivo);
}

QString portaDoTexto(const QString &texto)
{
    const QString linha = texto.section(QLatin1Char('\n'), 0, 0);
    // The prefix has eight characters: "[PORTA] LPT1\r" gives "LPT1". A shorter line gives an
    // empty port.
    return linha.mid(8).trimmed();
}

std::optional<QString> lePortaGrf()
{
    QFile f(arquivoPortaGrf());
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return portaDoTexto(QString::fromUtf8(f.read(4096)));
}

void gravaPortaGrf(const QString &porta)
{
    // Written whole or not at all: a failed write never leaves a half file behind.
    QSaveFile f(arquivoPortaGrf());
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(f.errorString().toStdString());
    f.write((QLatin1String(kPrefixo) + porta).toUtf8());
    // A failed write also surfaces here, because commit refuses after a write error.
    if (!f.commit())
        throw std::runtime_error(f.errorString().toStdString());
}

} // namespace fl::labels::grf
