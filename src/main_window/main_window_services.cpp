/*
 * Hands out one shared set of entries, created on first use.
 */
#include "main_window/main_window_services.h"

namespace arq {

MainWindowServices& mainWindowServices()
{
    static MainWindowServices s;
    return s;
}

} // namespace arq
