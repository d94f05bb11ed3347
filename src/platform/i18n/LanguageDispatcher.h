#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace fl::i18n {

// The translation dispatcher: three languages numbered from 1 ("Portuguese", "Spanish",
// "English"), Portuguese active at creation. Screens that register texts follow the active
// language; a text without a translation keeps the Portuguese original.
class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject *parent = nullptr);

    static const QStringList &languageNames();
    int activeLanguage() const noexcept { return m_active; }
    QString activeLanguageName() const { return languageNames().value(m_active - 1); }
    // A number outside 1..3 selects language 1.
    void setActiveLanguage(int language);

    // Registers the translation of a Portuguese text into one language (2 or 3).
    void addTranslation(int language, const QString &original, const QString &translated);
    // The text in the active language.
    QString tr(const QString &original) const;

signals:
    void languageChanged(int language);

private:
    int m_active = 1;
    QHash<int, QHash<QString, QString>> m_texts;
};

// The grid library's own built-in texts (column menus, "no data", group panel hints), replaced
// from an INI translation file when one is activated: section = language name, key = text id.
class GridLocalizer {
public:
    static GridLocalizer &instance();

    // Loads the file and activates it; false (and inactive) when it does not exist.
    bool activate(const QString &iniPath, const QString &languageName = QStringLiteral("Portuguese"));
    void deactivate();
    bool isActive() const noexcept { return m_active; }
    const QString &fileName() const noexcept { return m_file; }
    // The translated text for `id`, or `builtIn` when inactive or missing.
    QString text(const QString &id, const QString &builtIn) const;

private:
    bool m_active = false;
    QString m_file;
    QHash<QString, QString> m_texts;
};

} // namespace fl::i18n
