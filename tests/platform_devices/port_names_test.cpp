/*
 * Checks how a port name becomes a device path, first with empty settings, where defaults and a
 * limited set of device paths apply, then with settings that override them. The resolving tests
 * create their ScopedPortConfig before the first lookup, since otherwise the settings of the
 * machine could change the results. The last test covers the list of names and their normal form.
 */
#include "platform/devices/PortNames.h"
#include "platform_devices/DeviceTestSupport.h"

#include <gtest/gtest.h>

using namespace fl::devices;

namespace {

struct Resolution {
    const char *name;
    const char *path; // nullptr: refused
};

} // namespace

TEST(PortNames, DefaultsAndAllowedPaths)
{
    fl::testing::ScopedPortConfig config; // empty [ports]
    const Resolution cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"com12", "/dev/ttyS11"},
        {" COM20 ", "/dev/ttyS19"},
        {"COM3:", "/dev/ttyS2"},
        {"\\\\.\\COM12", "/dev/ttyS11"},
        {"LPT1", "/dev/usb/lp0"},
        {"LPT4", "/dev/usb/lp3"},
        {"PRN", "/dev/usb/lp0"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/pts/7", "/dev/pts/7"},
        {"/dev/serial/by-id/usb-scale", "/dev/serial/by-id/usb-scale"},
        // refused: unknown names, out-of-range ports, relative paths, escapes, other files
        {"", nullptr},
        {"COM0", nullptr},
        {"COM21", nullptr},
        {"LPT5", nullptr},
        {"PORT.INI", nullptr},
        {"balanca.txt", nullptr},
        {"../COM1", nullptr},
        {"/etc/passwd", nullptr},
        {"/dev/tty", nullptr},
        {"/dev/ttyS0/../../etc/passwd", nullptr},
        {"/dev/pts/../sda", nullptr},
        {"/dev/./ttyS0", nullptr},
        {"/tmp/COM1", nullptr},
    };
    for (const auto &c : cases) {
        QString why;
        const auto r = resolvePort(QString::fromUtf8(c.name), &why);
        if (c.path) {
            // This one stops the test on failure, because the next lines read through the result.
            ASSERT_TRUE(r.has_value()) << c.name << ": " << why.toStdString();
            EXPECT_EQ(r->path.toStdString(), c.path) << c.name;
            EXPECT_FALSE(r->configured) << c.name;
        } else {
            EXPECT_FALSE(r.has_value()) << c.name << " -> " << (r ? r->path.toStdString() : "");
            // A refusal must come with a reason that can be shown to the user.
            EXPECT_FALSE(why.isEmpty()) << c.name;
        }
    }
}

TEST(PortNames, SettingsOverrideDefaultsAndAddNames)
{
    fl::testing::ScopedPortConfig config;
    // A configured path may lie outside /dev, as here and in /var/spool below, while the same kind
    // of path given directly as a name is refused, as /tmp/COM1 was above.
    config.map(QStringLiteral("COM3"), config.folder() + QStringLiteral("/scale-link"));
    config.map(QStringLiteral("lpt2"), QStringLiteral("/var/spool/demo/printer.prn"));
    // The value is itself a port name, so it is resolved again and ends at the path configured for
    // LPT2, not at that port's default.
    config.map(QStringLiteral("PRN"), QStringLiteral("LPT2"));
    config.map(QStringLiteral("BALANCA1"), QStringLiteral("/dev/ttyUSB3"));
    config.map(QStringLiteral("COM4"), QStringLiteral("relative/path"));
    config.map(QStringLiteral("COM5"), QStringLiteral("/dev/../etc/shadow"));
    // A name that points to itself has to end in a refusal instead of being followed for ever.
    config.map(QStringLiteral("COM6"), QStringLiteral("COM6"));

    auto path = [](const char *name) {
        const auto r = resolvePort(QString::fromUtf8(name));
        return r ? r->path.toStdString() : std::string("<refused>");
    };
    EXPECT_EQ(path("com3"), QString(config.folder() + QStringLiteral("/scale-link")).toStdString());
    EXPECT_TRUE(resolvePort(QStringLiteral("COM3"))->configured);
    EXPECT_EQ(path("LPT2"), "/var/spool/demo/printer.prn");
    EXPECT_EQ(path("PRN"), "/var/spool/demo/printer.prn"); // alias of LPT2
    EXPECT_EQ(path("balanca1"), "/dev/ttyUSB3");
    EXPECT_EQ(path("COM1"), "/dev/ttyS0"); // untouched default
    // A bad setting does not fall back to the default: COM4 is refused rather than becoming
    // /dev/ttyS3.
    EXPECT_EQ(path("COM4"), "<refused>");
    EXPECT_EQ(path("COM5"), "<refused>");
    EXPECT_EQ(path("COM6"), "<refused>");
}

TEST(PortNames, LogicalNames)
{
    const QStringList names = logicalPortNames();
    // 20 COM names, 4 LPT names and PRN make 25, so index 19 is COM20.
    ASSERT_EQ(names.size(), 25);
    EXPECT_EQ(names.first(), QStringLiteral("COM1"));
    EXPECT_EQ(names.at(19), QStringLiteral("COM20"));
    EXPECT_EQ(names.last(), QStringLiteral("PRN"));
    // The check accepts the same loose spelling as the lookup, here lower case with a colon.
    EXPECT_TRUE(isLogicalPortName(QStringLiteral("lpt3:")));
    EXPECT_FALSE(isLogicalPortName(QStringLiteral("COM21")));
    EXPECT_EQ(normalizePortName(QStringLiteral(" com7 ")), QStringLiteral("COM7"));
}
