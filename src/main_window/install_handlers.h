#pragma once
// Connects the handlers of every subsystem to the main window's widgets and
// menus; runs once for each main window built.
class frmCollection;

namespace arq {
void installMainWindowHandlers(frmCollection* w);
}
