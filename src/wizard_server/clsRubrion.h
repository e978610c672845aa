#pragma once
// The class the library offers to other programs, and the start-up that
// opens the collection and shows the wizard.
#include <QString>

namespace arq::server {

// Opens the collection named by the connection string (a path or
// "Data Source=<path>"; empty: arqb.db in the data folder) as the wizard's
// connection, opens the custom-field recordsets, starts a new report and
// shows the wizard window modeless. Returns RUBRION_OK or an error code with
// the reason in *error; on a failure no window is shown.
int Main(const QString& connectionString, QString* error);

// The database file a connection string names.
QString collectionPathOf(const QString& connectionString);

class clsRubrion {
public:
    QString ConnectionString;
    QString SQLString;
    // Runs Main on this object's ConnectionString.
    int start(QString* error) { return Main(ConnectionString, error); }
};

} // namespace arq::server
