#pragma once
// Every window the program opens, as a table of rows (what opens it), and
// the opening of a row's windows from a loaded main window, each handed to
// a check while it is shown. The window-size table (offscreen) and the
// window-frame table (on a real window system) both use it.
#include "platform/prompt.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class frmCollection;

namespace arq::wizard {
struct WizardHolder;
}

namespace arqtest {

class CollectionFixture;

// The columns how, control, tab and window (its objectName, or a part of
// it), and a row for each window.
void addProgramWindowRows();

// Opens the windows of a row (its how, control and tab) from the main
// window w of the collection fx; check is called on each while it is shown
// (the main window's row: on w, left shown). Returns the objectNames of the
// windows checked.
QStringList openRowWindows(frmCollection* w, CollectionFixture& fx, arq::ScriptedPrompts& prompts,
                           arq::wizard::WizardHolder& wizard, const QString& how, const QString& control, int tab,
                           const std::function<void(QWidget*)>& check);

} // namespace arqtest
