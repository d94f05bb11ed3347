#include "devices/Rotinas.h"

#include "platform/devices/DeviceLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fl::devices {

PortTimings &portTimings()
{
    static PortTimings timings;
    return timings;
}

} // namespace fl::devices

QString SomenteDigitos(const QString &texto)
{
    QString digitos;
    digitos.reserve(texto.size());
    for (const QChar c : texto)
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            digitos.append(c);
    return digitos;
}

TParidadePeriferico ParidadeDoTexto(const QString &texto)
{
    const QString t = texto.toUpper();
    if (t == QLatin1String("NENHUM"))
        return ppNenhum;
    if (t == QLatin1String("PAR"))
        return ppPar;
    if (t == QStringLiteral("ÍMPAR"))
        return ppImpar;
    if (t == QLatin1String("MARCA"))
        return ppMarca;
    return ppEspaco;
}

TControleFluxo ControleFluxoDoTexto(const QString &texto)
{
    const QString t = texto.toUpper();
    if (t == QLatin1String("HARDWARE"))
        return cfHardware;
    if (t == QLatin1String("SOFTWARE"))
        return cfSoftware;
    return cfNenhum;
}

QString SubstituiCaractere(const QString &texto, QChar caractere, QChar substituto)
{
    QString resultado = texto;
    resultado.replace(caractere, substituto);
    return resultado;
}

namespace {

// A folder this account alone may use: a real directory (not a link), owned by the effective
// user, mode 0700. A folder of ours that is open to others is closed first. Made when missing.
bool pastaPrivada(const QString &pasta)
{
    const QByteArray caminho = QFile::encodeName(pasta);
    if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(caminho.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 07777) != 0700 && ::chmod(caminho.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

QString PastaTemporaria()
{
    // The temporary folder is shared by every account of the machine: the workstation files
    // live in a folder of this user's own there, never in one someone else made.
    auto usavel = [](const QString &base) {
        if (pastaPrivada(base) && pastaPrivada(base + QStringLiteral("/QUINTARA")))
            return true;
        qCWarning(fl::devices::lcDevices) << "working folder not private to this user, not used:" << base;
        return false;
    };
    const QString temporaria = QDir::tempPath();
    if (!temporaria.isEmpty() && QFileInfo(temporaria).isDir()) {
        const QString base = QDir(temporaria).absoluteFilePath(QStringLiteral("floorline-%1").arg(::geteuid()));
        if (usavel(base))
            return base + QStringLiteral("/QUINTARA/");
    }
    // Taken by another account: the user's own cache folder instead.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty() && QDir().mkpath(cache)) {
        const QString base = QDir(cache).absoluteFilePath(QStringLiteral("floorline"));
        if (usavel(base))
            return base + QStringLiteral("/QUINTARA/");
    }
    throw std::runtime_error("no private working folder for the workstation files (temporary or cache folder)");
}
