/*
 * Chooses a workstation name from a client name and a computer name. NomeTerminal obtains both
 * through replaceable sources and passes them to NomeTerminalDe, which holds the whole rule and
 * depends only on its arguments. The sources are shared by the whole process, so a replacement
 * lasts until setTerminalSources is called again.
 */
#include "common/routines/NomeTerminal.h"

#include <QSysInfo>

namespace {

std::function<QString()> &clientSource()
{
    static std::function<QString()> f;
    return f;
}

std::function<QString()> &computerSource()
{
    static std::function<QString()> f;
    return f;
}

QString environmentClientName()
{
    // Null when the variable is not set; empty when it is set to nothing.
    if (!qEnvironmentVariableIsSet("ClientName"))
        return QString();
    const QString v = qEnvironmentVariable("ClientName");
    return v.isNull() ? QStringLiteral("") : v;
}

QString machineName()
{
    // The computer name has no domain part and at most 15 characters.
    return QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0);
}

} // namespace

namespace fl::common {
void setTerminalSources(std::function<QString()> clientName, std::function<QString()> computerName)
{
    clientSource() = std::move(clientName);
    computerSource() = std::move(computerName);
}
} // namespace fl::common

QString NomeTerminalDe(const QString &clientName, const QString &computerName)
{
    const QString t = clientName.trimmed();
    // "PC1" is refused for having fewer than 4 characters. The two fixed names are compared with
    // case, so "console" counts as a usable client name.
    const bool useComputer = t.isEmpty() || t == QLatin1String("Console") || t == QLatin1String("MS Sans Serif") || t.size() < 4
                             || clientName.contains(QLatin1Char('?')) || clientName.contains(QChar(0xFF));
    if (useComputer)
        return computerName.left(15).toUpper();
    return clientName.toUpper();
}

QString NomeTerminal()
{
    // An empty std::function tests false, which selects the default source.
    const QString client = clientSource() ? clientSource()() : environmentClientName();
    const QString computer = computerSource() ? computerSource()() : machineName();
    return NomeTerminalDe(client, computer);
}
