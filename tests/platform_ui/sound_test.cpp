// Sounds: Windows names mapped into the configured folder; a beep when the file is missing.
#include "platform/ui/testing/QtPrinters.h"
#include "platform/core/Settings.h"
#include "platform/ui/Sound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fl::ui;

namespace {

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousConfig = qgetenv("FLOORLINE_CONFIG");
        // The variable must point to this test's own file before the folder setting is written
        // below, or that write would go to the configuration in force until then.
        qputenv("FLOORLINE_CONFIG", dir.filePath(QStringLiteral("floorline.ini")).toUtf8());
        sounds = dir.filePath(QStringLiteral("sons"));
        QDir().mkpath(sounds);
        fl::core::setSetting(QStringLiteral("sounds/folder"), sounds);
        setSoundRecorder([this](const SoundEvent &e) { events.push_back(e); });
    }
    void TearDown() override
    {
        // The recorder captured this fixture, so it has to be dropped before the fixture is
        // destroyed.
        setSoundRecorder({});
        qputenv("FLOORLINE_CONFIG", previousConfig);
    }
    void touch(const QString &name)
    {
        QFile f(QDir(sounds).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
    }

    QTemporaryDir dir;
    QByteArray previousConfig;
    QString sounds;
    std::vector<SoundEvent> events;
};

} // namespace

TEST_F(SoundTest, AnExistingFileIsPlayedWhateverTheCaseOfItsName)
{
    touch(QStringLiteral("erro.WAV"));
    playSound(QString::fromLatin1(kErrorSound));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].beeped());
    // The event carries the file's name as spelled on disk, next to the Windows path as it was
    // asked for.
    EXPECT_EQ(events[0].file, QDir(sounds).filePath(QStringLiteral("erro.WAV")));
    EXPECT_EQ(events[0].requested, QStringLiteral("C:\\Work\\Erro.wav"));
}

TEST_F(SoundTest, AMissingFileOrFolderBeeps)
{
    playSound(QString::fromLatin1(kOkSound));
    // The first beep comes from an empty folder. For the second, Erro.wav does exist on disk, but
    // with no folder configured it is not looked up.
    fl::core::setSetting(QStringLiteral("sounds/folder"), QString());
    touch(QStringLiteral("Erro.wav"));
    playSound(QString::fromLatin1(kErrorSound));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].beeped());
    EXPECT_TRUE(events[1].beeped());
}

TEST_F(SoundTest, OnlyTheFileNameIsKeptSoNoNameLeavesTheFolder)
{
    EXPECT_EQ(soundFilePath(QStringLiteral("C:\\Work\\Ok.wav")), QDir(sounds).filePath(QStringLiteral("Ok.wav")));
    // The part after the last backslash is joined to the folder, whether or not such a file
    // exists. When that part is "..", it would name the parent folder, so the result is empty.
    EXPECT_EQ(soundFilePath(QStringLiteral("c:\\outra\\..\\..\\etc\\passwd")), QDir(sounds).filePath(QStringLiteral("passwd")));
    EXPECT_EQ(soundFilePath(QStringLiteral("C:\\Work\\..")), QString());
}
