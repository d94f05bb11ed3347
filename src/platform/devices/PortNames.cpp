/*
 * Resolves a port name to a device path in a fixed order: normalise it, accept or refuse a direct
 * path, look in the settings, then use the built-in default. resolveDepth() does the work and
 * calls itself for each alias, counting depth so that a cycle ends. Each refusal returns nullopt
 * and, if the caller passed a string, a reason.
 */
#include "platform/devices/PortNames.h"

#include "platform/core/Settings.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>

namespace fl::devices {

namespace {

constexpr int kComPorts = 20;
constexpr int kLptPorts = 4;
// Depths 0 to 4 are accepted, so a name may pass through four aliases. With COM1=COM2 and
// COM2=COM1 the lookup alternates until depth 5, where it is refused.
constexpr int kMaxAliasDepth = 4;

const char *const kAllowedPrefixes[] = {
    "/dev/tty", "/dev/pts/", "/dev/usb/lp", "/dev/lp", "/dev/serial/by-id/", "/dev/serial/by-path/",
};

// Settings keys of [ports] are matched without regard to case.
std::optional<QString> configuredValue(const QString &name)
{
    QSettings s(fl::core::settingsFilePath(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("ports"));
    const QStringList keys = s.childKeys();
    for (const QString &key : keys) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            const QString value = s.value(key).toString().trimmed();
            // A blank value is passed over, so the name behaves as if it had no setting.
            if (!value.isEmpty())
                return value;
        }
    }
    return std::nullopt;
}

QString defaultPath(const QString &logical)
{
    static const QRegularExpression re(QStringLiteral("^(COM|LPT)(\\d+)$"));
    const auto m = re.match(logical);
    if (!m.hasMatch())
        return {};
    // The caller has already checked the range with isLogicalUpper(), so n is at least 1 and the
    // index never goes negative: COM3 gives /dev/ttyS2.
    const int n = m.captured(2).toInt();
    if (m.captured(1) == QLatin1String("COM"))
        return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    return QStringLiteral("/dev/usb/lp%1").arg(n - 1);
}

bool isLogicalUpper(const QString &name)
{
    // Expects upper-case input. Numbers outside the range or with a leading zero, such as COM0,
    // COM21 or COM01, do not match.
    static const QRegularExpression re(QStringLiteral("^(?:COM([1-9]|1\\d|20)|LPT([1-4])|PRN)$"));
    return re.match(name).hasMatch();
}

bool isCleanAbsolute(const QString &path)
{
    // Comparing with cleanPath() also rejects doubled slashes, "." segments and a trailing slash:
    // "/dev//ttyS0" cleans to "/dev/ttyS0" and so differs.
    return path.startsWith(QLatin1Char('/')) && QDir::cleanPath(path) == path
        && !path.contains(QLatin1String("/../")) && !path.endsWith(QLatin1String("/.."));
}

std::optional<PortPath> resolveDepth(const QString &rawName, int depth, QString *error)
{
    const QString name = normalizePortName(rawName);
    auto fail = [&](const QString &why) -> std::optional<PortPath> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (name.isEmpty())
        return fail(QStringLiteral("no port name"));
    if (depth > kMaxAliasDepth)
        return fail(QStringLiteral("port name %1: too many aliases in the settings").arg(name));

    if (name.startsWith(QLatin1Char('/'))) {
        if (isAllowedDevicePath(name))
            return PortPath{name, false};
        return fail(QStringLiteral("%1 is outside the allowed device paths").arg(name));
    }

    // Settings come before the defaults, so an entry can redirect even a standard name such as
    // COM1.
    if (const auto value = configuredValue(name)) {
        if (value->startsWith(QLatin1Char('/'))) {
            if (!isCleanAbsolute(*value))
                return fail(QStringLiteral("port %1: the configured path %2 is not a clean absolute path")
                                .arg(name, *value));
            return PortPath{*value, true};
        }
        // A name mapped to itself, such as COM1=com1, fails the second test and is refused below
        // instead of recursing.
        if (isLogicalPortName(*value) && normalizePortName(*value) != name) {
            auto target = resolveDepth(*value, depth + 1, error);
            // The flag is set even when the alias ends at a built-in default, because a setting
            // chose the target.
            if (target)
                target->configured = true;
            return target;
        }
        return fail(QStringLiteral("port %1: the configured value %2 is neither an absolute path nor a port name")
                        .arg(name, *value));
    }

    // Going through LPT1 lets a setting for LPT1 apply to PRN as well; without one the result is
    // /dev/usb/lp0.
    if (name == QLatin1String("PRN"))
        return resolveDepth(QStringLiteral("LPT1"), depth + 1, error);
    if (isLogicalUpper(name))
        return PortPath{defaultPath(name), false};
    return fail(QStringLiteral("unknown port name %1").arg(name));
}

} // namespace

QStringList logicalPortNames()
{
    QStringList names;
    for (int i = 1; i <= kComPorts; ++i)
        names << QStringLiteral("COM%1").arg(i);
    for (int i = 1; i <= kLptPorts; ++i)
        names << QStringLiteral("LPT%1").arg(i);
    names << QStringLiteral("PRN");
    return names;
}

QString normalizePortName(const QString &name)
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1String("\\\\.\\")))
        n = n.mid(4);
    QString upper = n.toUpper();
    if (upper.endsWith(QLatin1Char(':')))
        upper.chop(1);
    // Upper case and the dropped colon are kept only for logical names; "scale1:" comes back with
    // its case and colon intact.
    if (isLogicalUpper(upper))
        return upper;
    return n;
}

bool isLogicalPortName(const QString &name)
{
    return isLogicalUpper(normalizePortName(name));
}

bool isAllowedDevicePath(const QString &path)
{
    if (!isCleanAbsolute(path))
        return false;
    // No prefix begins another, so the first match decides. What follows must be a single
    // non-empty segment: "/dev/ttyS0" leaves "S0" and passes, while "/dev/tty" leaves nothing and
    // is refused.
    for (const char *prefix : kAllowedPrefixes) {
        const QLatin1String p(prefix);
        if (path.startsWith(p)) {
            const QString rest = path.mid(p.size());
            return !rest.isEmpty() && !rest.contains(QLatin1Char('/')) && rest != QLatin1String(".")
                && rest != QLatin1String("..");
        }
    }
    return false;
}

std::optional<PortPath> resolvePort(const QString &name, QString *error)
{
    return resolveDepth(name, 0, error);
}

} // namespace fl::devices
