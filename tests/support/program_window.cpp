#include "support/program_window.h"

#include "app/startup.h"

namespace arqtest {

frmCollection* programMainWindow()
{
    return &arq::mainWindow();
}

} // namespace arqtest
