// A small client of librubrion.so: loads the library, creates the wizard's
// class and opens the report wizard on a collection.
//   rubrion_client [collection.db] [path/to/librubrion.so]
// Without a collection the wizard opens arqb.db in the Arquebel data folder.
#include "wizard_server/rubrion.h"

#include <QApplication>
#include <cstdio>
#include <dlfcn.h>

#ifndef RUBRION_LIBRARY_PATH
#define RUBRION_LIBRARY_PATH "librubrion.so"
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const char* library = argc > 2 ? argv[2] : RUBRION_LIBRARY_PATH;
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle && argc <= 2) {
        // Installed: the library lies on the loader's path.
        library = "librubrion.so.1";
        handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle) {
        std::fprintf(stderr, "Cannot load %s: %s\n", library, dlerror());
        return 2;
    }
    auto create = reinterpret_cast<rubrion_create_fn>(dlsym(handle, RUBRION_CREATE_SYMBOL));
    auto destroy = reinterpret_cast<rubrion_destroy_fn>(dlsym(handle, RUBRION_DESTROY_SYMBOL));
    auto setConnection = reinterpret_cast<rubrion_set_text_fn>(dlsym(handle, RUBRION_SET_CONNECTION_STRING_SYMBOL));
    auto start = reinterpret_cast<rubrion_start_fn>(dlsym(handle, RUBRION_START_SYMBOL));
    auto lastError = reinterpret_cast<rubrion_last_error_fn>(dlsym(handle, RUBRION_LAST_ERROR_SYMBOL));
    if (!create || !destroy || !setConnection || !start || !lastError) {
        std::fprintf(stderr, "%s does not offer the Rubrion interface.\n", library);
        return 2;
    }

    rubrion_object* wizard = nullptr;
    if (create(RUBRION_PROGID, RUBRION_INTERFACE_VERSION, &wizard) != RUBRION_OK) {
        std::fprintf(stderr, "%s\n", lastError());
        return 1;
    }
    if (argc > 1)
        setConnection(wizard, argv[1]);
    if (start(wizard) != RUBRION_OK) {
        std::fprintf(stderr, "The Report Wizard did not start: %s\n", lastError());
        destroy(wizard);
        return 1;
    }
    destroy(wizard);   // the wizard window stays open until the user closes it
    return app.exec();
}
