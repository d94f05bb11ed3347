#pragma once

#include <QString>
#include <functional>

// The workstation name: the remote-desktop client's name ("ClientName") when it is usable,
// else the computer name (at most 15 characters), upper case.
QString NomeTerminal();

// The same rule on given inputs: `clientName` as read from the environment (null when unset)
// and the computer name.
QString NomeTerminalDe(const QString &clientName, const QString &computerName);

namespace fl::common {
// Where NomeTerminal reads its inputs; tests replace them. Passing empty functions restores
// the environment variable and the machine's host name.
void setTerminalSources(std::function<QString()> clientName, std::function<QString()> computerName);
} // namespace fl::common
