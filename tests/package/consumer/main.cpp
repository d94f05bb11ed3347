// Builds a plant database with the installed hostdb and loads the installed plug-in.
#include "hostdb/HostDb.h"

#include <cstdio>
#include <dlfcn.h>
#include <sqlite3.h>

int main()
{
    sqlite3 *db = hostdb::openPlantDatabase(QStringLiteral(":memory:"));
    void *lib = dlopen(FLOORLINE_SO, RTLD_NOW | RTLD_LOCAL);
    if (!db || !lib) {
        std::printf("failed: %s\n", lib ? "database" : dlerror());
        return 1;
    }
    std::printf(dlsym(lib, "DBSync") ? "DBSync found\n" : "DBSync missing\n");
    dlclose(lib);
    sqlite3_close(db);
    return 0;
}
