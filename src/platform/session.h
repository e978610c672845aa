#pragma once
// The run's session: the collection's connection, the user's access level
// and the notice that the collection was opened again (after Clear, Compact
// or Restore). The program builds one in src/app and hands it to the main
// window, which passes it down to the pages and windows it opens; nothing
// below src/app reaches the run's state any other way.
#include "app_state.h"

#include <QObject>
#include <QString>

namespace arq {

class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(AppState& state, QObject* parent = nullptr);

    // The run's shared values (the user, the switches, the file paths).
    AppState& state() const { return m_state; }
    // The collection's main connection; nullptr while no collection is open.
    // It is renewed when the collection is opened again: read it at each use.
    db::Connection* connection() const { return m_state.adoMainConn.get(); }
    // The access level of the user who logged in, as stored ("" when the
    // security switch is off).
    QString accessLevel() const { return m_state.gstrAccessLevel; }
    // The path of the collection database.
    QString collectionPath() const { return m_state.gstrConnect; }

    // Says that the collection's connection was opened again.
    void announceReopened();

signals:
    void collectionReopened();

private:
    AppState& m_state;
};

} // namespace arq
