/*
 * Looks up interface texts and hands back the caller's own text when no translation is found.
 * LanguageDispatcher keys its tables by language number and original text, filled through
 * addTranslation(). GridLocalizer is one shared instance that fills its table from an INI file and
 * answers from it only while active.
 */
#include "platform/i18n/LanguageDispatcher.h"

#include <QFileInfo>
#include <QSettings>

namespace fl::i18n {

LanguageDispatcher::LanguageDispatcher(QObject *parent) : QObject(parent) {}

const QStringList &LanguageDispatcher::languageNames()
{
    static const QStringList names = {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
    return names;
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    // The number is corrected before the comparison, so passing 7 while language 1 is active emits
    // no signal.
    if (language < 1 || language > languageNames().size())
        language = 1;
    if (language == m_active)
        return;
    m_active = language;
    emit languageChanged(language);
}

void LanguageDispatcher::addTranslation(int language, const QString &original, const QString &translated)
{
    m_texts[language].insert(original, translated);
}

QString LanguageDispatcher::tr(const QString &original) const
{
    if (m_active == 1)
        return original;
    return m_texts.value(m_active).value(original, original);
}

GridLocalizer &GridLocalizer::instance()
{
    static GridLocalizer localizer;
    return localizer;
}

bool GridLocalizer::activate(const QString &iniPath, const QString &languageName)
{
    // Clearing first means that a missing file leaves the built-in texts in force, not the
    // previous translation.
    deactivate();
    if (!QFileInfo::exists(iniPath))
        return false;
    QSettings ini(iniPath, QSettings::IniFormat);
    QStringList groups = ini.childGroups();
    // Without a section of that name the first listed one is used; with no sections at all, the
    // keys outside any section are read.
    QString group = groups.contains(languageName) ? languageName : groups.value(0);
    if (!group.isEmpty())
        ini.beginGroup(group);
    for (const QString &key : ini.childKeys())
        m_texts.insert(key, ini.value(key).toString());
    m_file = iniPath;
    m_active = true;
    return true;
}

void GridLocalizer::deactivate()
{
    m_active = false;
    m_file.clear();
    m_texts.clear();
}

QString GridLocalizer::text(const QString &id, const QString &builtIn) const
{
    if (!m_active)
        return builtIn;
    return m_texts.value(id, builtIn);
}

} // namespace fl::i18n
