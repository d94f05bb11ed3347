// The library's only exported symbols: the entry points the host calls. The shared
// objects are created by the first of them (before it does its own work), not by an ELF
// constructor: at dlopen time the library's own static objects may not be initialised yet. No exception ever leaves them: a failure
// is handed to the library's exception handler (the error window once DBSync installed it).

#include "host/Library.h"
#include "platform/ui/Guard.h"

#include <QLoggingCategory>
#include <functional>

#define FLOORLINE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

Q_LOGGING_CATEGORY(lcExports, "floorline.host", QtWarningMsg)

// Runs an entry point: a failure is logged for the host's integrators and shown through the
// library's exception handler; nothing crosses the C boundary.
template <class F>
void entryPoint(const char *name, F &&f) noexcept
{
    try {
        try {
            std::invoke(std::forward<F>(f));
        } catch (const fl::ui::SilentAbort &) {
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            qCWarning(lcExports, "%s failed: %s", name, qUtf8Printable(fl::ui::errorMessage(error)));
            fl::ui::handleException(nullptr, error);
        }
    } catch (...) {
    }
}


} // namespace

// DBSync(ignored, database handle, ignored): binds the library to the host's open connection
// (for the embedded backend a sqlite3*), with the host's session parameters and language.
FLOORLINE_EXPORT void DBSync(void *, void *databaseHandle, void *)
{
    entryPoint("DBSync", [databaseHandle] { fl::host::Library::load().dbSync(databaseHandle); });
}

// Ex_F_Pallet(ignored, modal): opens the pallet maintenance screen, modally (returns when it is
// closed) or modeless (returns at once).
FLOORLINE_EXPORT void Ex_F_Pallet(void *, bool modal)
{
    entryPoint("Ex_F_Pallet", [modal] { fl::host::Library::load().openPalletScreen(modal); });
}

// Ex_F_ImpressaoEtiquetas(ignored, modal): opens the production output station: its login,
// whose OK shows the station. Modal (returns when the login closes) or modeless (returns at
// once), with the same clock check as Ex_F_Pallet.
FLOORLINE_EXPORT void Ex_F_ImpressaoEtiquetas(void *, bool modal)
{
    entryPoint("Ex_F_ImpressaoEtiquetas", [modal] { fl::host::Library::load().openStationScreen(modal); });
}

// LibExit(): frees the shared objects; the host calls it before unloading the library.
FLOORLINE_EXPORT void LibExit()
{
    entryPoint("LibExit", [] { fl::host::Library::unload(); });
}
