#pragma once
// The Description page's controls as tests reach them: by their objectName,
// as a user finds them by their labels. A name the page does not have stops
// the test run with the name, rather than failing later on a null pointer.
#include "main_window/description_page.h"
#include "main_window/frmCollection.h"

#include <QtGlobal>

namespace arqtest {

template <class T> T* descriptionControl(const frmCollection* w, const char* name)
{
    T* control = w && w->tabDescription ? w->tabDescription->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!control)
        qFatal("The Description page has no control \"%s\" of the type asked", name);
    return control;
}

} // namespace arqtest
