#pragma once
// The Description page's controls as tests reach them: by their objectName,
// as a user finds them by their labels. A name the page does not have stops
// the test run with the name, rather than failing later on a null pointer.
#include "main_window/description_page.h"
#include "main_window/frmCollection.h"

#include <QtGlobal>

namespace arqtest {

// The control of a page (its caption in the message when there is none).
template <class T> T* pageControl(const QWidget* page, const char* pageCaption, const char* name)
{
    T* control = page ? page->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!control)
        qFatal("The %s page has no control \"%s\" of the type asked", pageCaption, name);
    return control;
}

template <class T> T* descriptionControl(const frmCollection* w, const char* name)
{
    return pageControl<T>(w ? w->tabDescription : nullptr, "Description", name);
}

} // namespace arqtest
