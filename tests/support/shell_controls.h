#pragma once
// The main window's own controls (the selector, the item buttons, the menu
// entries) as tests reach them: by their objectName, as a user finds them
// by their captions. A name the window does not have stops the test run
// with the name, rather than failing later on a null pointer.
#include "main_window/frmCollection.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QtGlobal>

namespace arqtest {

template <class T> T* shellControl(const frmCollection* w, const char* name)
{
    T* control = w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!control)
        qFatal("The main window has no control \"%s\" of the type asked", name);
    return control;
}

// Chooses File > Exit as the owner does and lets the event loop run until
// the end has decided: the window stays (a value refused) or is gone.
// True when the window stays.
inline bool chooseExit(frmCollection* w)
{
    const QPointer<frmCollection> window(w);
    shellControl<QAction>(w, "mnuExit")->trigger();
    while (window && window->isVisible() && window->requestState() != frmCollection::RequestState::Idle)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return window && window->isVisible();
}

} // namespace arqtest
