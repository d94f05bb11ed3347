/*
 * Maps a Windows sound name to a file in the configured folder and plays it with an external
 * player, or beeps when that is not possible. A recorder, when installed, gets the event after the
 * file lookup and replaces both player and beep.
 */
#include "platform/ui/Sound.h"

#include "platform/core/Settings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcSound, "floorline.ui.sound", QtWarningMsg)

namespace fl::ui {

namespace {

std::function<void(const SoundEvent &)> &recorder()
{
    static std::function<void(const SoundEvent &)> r;
    return r;
}

QString fileNameOf(const QString &windowsName)
{
    QString name = windowsName;
    // QFileInfo splits at a backslash only on Windows; after this "C:\Work\Erro.wav" yields
    // "Erro.wav" elsewhere too.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(name).fileName();
}

bool hasAudioOutput()
{
    return QDir(QStringLiteral("/dev/snd")).exists();
}

} // namespace

QString soundFilePath(const QString &windowsName)
{
    const QString folder = fl::core::setting(QStringLiteral("sounds/folder")).toString();
    const QString name = fileNameOf(windowsName);
    // These two names survive the cut to a file name but mean the folder itself and its parent.
    if (folder.isEmpty() || name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
        return {};
    return QDir(folder).filePath(name);
}

void setSoundRecorder(std::function<void(const SoundEvent &)> r)
{
    recorder() = std::move(r);
}

void playSound(const QString &windowsName)
{
    // The try also covers the setting lookup and the recorder, so an exception there ends as a
    // warning and not in the caller.
    try {
        SoundEvent event;
        event.requested = windowsName;
        QString path = soundFilePath(windowsName);
        if (!path.isEmpty()) {
            // Names are compared without regard to case, as on the workstations.
            const QFileInfo info(path);
            if (info.isFile()) {
                event.file = info.absoluteFilePath();
            } else {
                const QDir dir = info.dir();
                // No early exit: if several names differ only in case, the last one listed is
                // used.
                for (const QString &entry : dir.entryList(QDir::Files))
                    if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
                        event.file = dir.absoluteFilePath(entry);
            }
        }
        if (recorder()) {
            recorder()(event);
            return;
        }
        const QString player = QStandardPaths::findExecutable(QStringLiteral("aplay"));
        // The player runs detached, so the call returns at once; any condition that fails leads to
        // the beep.
        if (!event.file.isEmpty() && hasAudioOutput() && !player.isEmpty()
            && QProcess::startDetached(player, {QStringLiteral("-q"), event.file}))
            return;
        QApplication::beep();
    } catch (...) {
        qCWarning(lcSound, "sound request failed");
    }
}

} // namespace fl::ui
