#pragma once
// The main window's own controls (the selector, the item buttons, the menu
// entries) as tests reach them: by their objectName, as a user finds them
// by their captions. A name the window does not have stops the test run
// with the name, rather than failing later on a null pointer.
#include "main_window/frmCollection.h"

#include <QtGlobal>

namespace arqtest {

template <class T> T* shellControl(const frmCollection* w, const char* name)
{
    T* control = w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!control)
        qFatal("The main window has no control \"%s\" of the type asked", name);
    return control;
}

} // namespace arqtest
