#pragma once
// What the pages of the main window learn from the shell around them. The
// main window implements it and hands it to each page it builds; a page tells
// the shell what changed through its own Qt signals.
#include "core/options.h"

#include <QString>

class QWidget;

namespace arq {

class CurrentItem;
class Session;

class ItemShell {
public:
    virtual ~ItemShell() = default;
    // The item on show: its key, caption and row, and the signal of a
    // newly shown item.
    virtual CurrentItem& currentItem() = 0;
    // Whether the run's access level took the Security menu away (a
    // read-only user who may not administer).
    virtual bool securityLocked() const = 0;
    // The window the pages' dialogs belong to.
    virtual QWidget* shellWindow() = 0;
    // The run's session: the collection's connection, the access level and
    // the notice that the collection was reopened.
    virtual Session& session() const = 0;
    // The main window's options (Automatic Drop Down, Tab On Return, ...),
    // read at each use: Startup.ini and the Options menu set them.
    const MainWindowOptions& options() const { return m_options; }
    MainWindowOptions& options() { return m_options; }

private:
    MainWindowOptions m_options;
};

} // namespace arq
