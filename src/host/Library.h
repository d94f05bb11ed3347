#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QApplication;
class QDialog;
class QWidget;
class TDataModule_Library;

namespace fl::host {

// Creates the pallet maintenance screen (owned by the caller). Set by the pallet module.
using PalletScreenFactory = std::function<std::unique_ptr<QDialog>()>;
void setPalletScreenFactory(PalletScreenFactory factory);
bool hasPalletScreenFactory();

// Work that must stop before the shared objects are freed (running label jobs). Each hook runs
// once, on LibExit, in registration order.
void addShutdownHook(std::function<void()> hook);

// The library's shared objects, created in a fixed order when the library loads and freed in
// the same order by LibExit. Everything runs on the host's user-interface thread.
class Library {
public:
    // Creates the shared objects unless they exist; creates a QApplication first when the host
    // has none (and only then). Returns the loaded library.
    static Library &load();
    // The loaded library, or nullptr before load / after unload.
    static Library *instance();
    // Closes open screens, runs the shutdown hooks, frees the shared objects in creation order.
    // Never closes the host's database connection.
    static void unload();

    TDataModule_Library &dataModule() const { return *m_dataModule; }
    // Names of the shared objects in creation order (for checks).
    QStringList sharedObjectNames() const;

    // Binds the library to the host's open connection (see DBSync).
    void dbSync(void *connectionHandle);
    // Opens the pallet maintenance screen (see Ex_F_Pallet).
    void openPalletScreen(bool modal);
    // Opens the production output station's login, from which the station opens (see
    // Ex_F_ImpressaoEtiquetas). Same rules as the pallet screen.
    void openStationScreen(bool modal);

private:
    Library();
    ~Library();
    // Modal: the clock check, then the screen runs; modeless: shown at once, freed on close.
    void openScreen(std::unique_ptr<QDialog> screen, bool modal);

    std::unique_ptr<QApplication> m_ownApplication;
    std::vector<std::unique_ptr<QObject>> m_shared; // creation order
    TDataModule_Library *m_dataModule = nullptr;
    std::vector<QPointer<QWidget>> m_openScreens;
};

// The host's session parameter rows ("*BDE*" + name), read in N_VALUE order and consumed: the
// rows read are exactly the rows deleted, in one transaction. Returns "NAME=value" lines.
QStringList ParametrosSessaoBDE();

// The language number of a "LANGUAGE" parameter: 1 when missing or not an integer.
int languageFromParam(const QString &value);

// True when the two clocks are more than 0.125 day (3 hours) apart, either way.
bool clocksTooFarApart(const QDateTime &server, const QDateTime &workstation);

inline constexpr const char *kClockWarning = "Data/hora do servidor é muito diferente do computador local.";

} // namespace fl::host
