/*
 * Gives tests the main window the program itself holds, and queues a dialog answer that clicks OK
 * on a splash and returns OkPressed.
 */
#include "support/program_window.h"

#include "app/frmSplash.h"
#include "app/startup.h"
#include "platform/prompt.h"

#include <QPushButton>

namespace arqtest {

frmCollection* programMainWindow()
{
    return &arq::mainWindow();
}

void queueSplashOk(arq::ScriptedPrompts& prompts)
{
    prompts.queueDialog([](QDialog* d) {
        if (auto* splash = qobject_cast<frmSplash*>(d))
            splash->cmdOK->click();
        return int(frmSplash::OkPressed);
    });
}

} // namespace arqtest
