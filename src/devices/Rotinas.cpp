#include "devices/Rotinas.h"

#include <QDir>
#include <QFileInfo>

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

QString PastaTemporaria()
{
    const QString temporaria = QDir::tempPath();
    QString pasta;
    if (!temporaria.isEmpty() && QFileInfo(temporaria).isDir())
        pasta = QDir(temporaria).absoluteFilePath(QStringLiteral("QUINTARA")) + QLatin1Char('/');
    else
        pasta = QStringLiteral("/tmp/TARVO/");
    if (!QFileInfo(pasta).isDir()) {
        // Workstation files are the user's own: the folder is private to them.
        QDir dir;
        const QString semBarra = pasta.left(pasta.size() - 1);
        if (!dir.mkdir(semBarra, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            dir.mkpath(semBarra);
    }
    return pasta;
}
