#pragma once
// What the pages of the main window learn from the shell around them. The
// main window implements it and hands it to each page it builds; a page tells
// the shell what changed through its own Qt signals.
#include "core/options.h"

#include <QList>
#include <QString>

class QWidget;

namespace arq {

class CurrentItem;
class PendingHolder;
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
    // Stores the values the holders keep before the record they show is
    // left for another (the next picture, say), as the close stores every
    // window's: one wait, one message naming each value not stored, whose
    // record (shown: "picture", ...) stays shown. False when one was
    // refused, or while the end or another store is under way (told
    // nothing): the move must not happen. Nothing is stored, and nothing
    // read, when no holder has a value pending.
    virtual bool storeBeforeLeaving(const QList<PendingHolder*>& holders, const QString& shown) = 0;
    // The main window's options (Automatic Drop Down, Tab On Return, ...),
    // read at each use: Startup.ini and the Options menu set them.
    const MainWindowOptions& options() const { return m_options; }
    MainWindowOptions& options() { return m_options; }

private:
    MainWindowOptions m_options;
};

} // namespace arq
