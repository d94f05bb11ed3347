#pragma once

#include <QString>
#include <functional>

namespace fl::ui {

// The workstation's sound files keep their Windows names ("C:\Work\Erro.wav"). The folder part
// is replaced by the folder of the setting "sounds/folder"; only the file name is kept, so a
// name can never point outside that folder. Empty when the setting is missing.
QString soundFilePath(const QString &windowsName);

// What a sound request did: `file` is the file played, empty when the system beep sounded.
struct SoundEvent {
    QString requested;
    QString file;
    bool beeped() const { return file.isEmpty(); }
};

// Plays a sound file by its Windows name when it exists and the machine has an audio output,
// otherwise sounds the system beep. Never throws and never waits for the sound to end.
void playSound(const QString &windowsName);

// Installs a recorder that receives every request instead of the speaker (tests); an empty
// function restores the speaker.
void setSoundRecorder(std::function<void(const SoundEvent &)> recorder);

inline constexpr const char *kErrorSound = "C:\\Work\\Erro.wav";
inline constexpr const char *kOkSound = "C:\\Work\\Ok.wav";

} // namespace fl::ui
