// The library's only exported symbols: the three entry points the host calls, and the load
// routine that runs when the host loads the library. No exception ever leaves them: a failure
// is handed to the library's exception handler (the error window once DBSync installed it).

#include "host/Library.h"
#include "platform/ui/Guard.h"

#define FLOORLINE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

template <class F>
void entryPoint(F &&f) noexcept
{
    try {
        fl::ui::guard(nullptr, std::forward<F>(f));
    } catch (...) {
        // guard() does not throw; this only keeps the C boundary sealed.
    }
}

__attribute__((constructor)) void floorlineLoad()
{
    entryPoint([] { fl::host::Library::load(); });
}

} // namespace

// DBSync(ignored, database handle, ignored): binds the library to the host's open connection
// (for the embedded backend a sqlite3*), with the host's session parameters and language.
FLOORLINE_EXPORT void DBSync(void *, void *databaseHandle, void *)
{
    entryPoint([databaseHandle] { fl::host::Library::load().dbSync(databaseHandle); });
}

// Ex_F_Pallet(ignored, modal): opens the pallet maintenance screen, modally (returns when it is
// closed) or modeless (returns at once).
FLOORLINE_EXPORT void Ex_F_Pallet(void *, bool modal)
{
    entryPoint([modal] { fl::host::Library::load().openPalletScreen(modal); });
}

// LibExit(): frees the shared objects; the host calls it before unloading the library.
FLOORLINE_EXPORT void LibExit()
{
    entryPoint([] { fl::host::Library::unload(); });
}
