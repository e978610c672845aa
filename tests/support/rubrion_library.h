#pragma once
// librubrion.so as a client program loads it: with dlopen, its C interface's
// functions found with dlsym. A test that includes this header is built
// with RUBRION_LIBRARY_PATH, the path of the built library.
#include "wizard_server/rubrion.h"

#include <dlfcn.h>

namespace arqtest {

struct RubrionLibrary {
    void* handle = nullptr;
    rubrion_create_fn create = nullptr;
    rubrion_destroy_fn destroy = nullptr;
    rubrion_set_text_fn setConnection = nullptr;
    rubrion_get_text_fn connection = nullptr;
    rubrion_set_text_fn setSql = nullptr;
    rubrion_get_text_fn sql = nullptr;
    rubrion_start_fn start = nullptr;
    rubrion_last_error_fn lastError = nullptr;

    // Loads the library; false when it or one of its functions is missing.
    bool load()
    {
        handle = dlopen(RUBRION_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return false;
        auto sym = [this](const char* name) { return dlsym(handle, name); };
        create = reinterpret_cast<rubrion_create_fn>(sym(RUBRION_CREATE_SYMBOL));
        destroy = reinterpret_cast<rubrion_destroy_fn>(sym(RUBRION_DESTROY_SYMBOL));
        setConnection = reinterpret_cast<rubrion_set_text_fn>(sym(RUBRION_SET_CONNECTION_STRING_SYMBOL));
        connection = reinterpret_cast<rubrion_get_text_fn>(sym(RUBRION_GET_CONNECTION_STRING_SYMBOL));
        setSql = reinterpret_cast<rubrion_set_text_fn>(sym(RUBRION_SET_SQL_STRING_SYMBOL));
        sql = reinterpret_cast<rubrion_get_text_fn>(sym(RUBRION_GET_SQL_STRING_SYMBOL));
        start = reinterpret_cast<rubrion_start_fn>(sym(RUBRION_START_SYMBOL));
        lastError = reinterpret_cast<rubrion_last_error_fn>(sym(RUBRION_LAST_ERROR_SYMBOL));
        return create && destroy && setConnection && connection && setSql && sql && start && lastError;
    }
};

} // namespace arqtest
