#pragma once
// Every SQLite file of this process is opened through a thin layer over the
// system's own, which tells when a write-ahead log is started anew: when
// SQLite writes a log's header, before any frame of it is written. The
// connection records the new log's header then (file_identity.h), so that
// a log found beside a file after a stop is either the recorded one or not
// the program's: no stop, however timed, leaves the program's own log
// unrecorded.
#include <QByteArray>
#include <QString>
#include <functional>

namespace arq::db {

// Puts the layer in place as SQLite's default (once; later calls do
// nothing). Connections opened before keep the layer they had.
void watchLogStarts();

// Called with the database file's path and the new header's 32 bytes, on
// the thread writing, before the header reaches the log; nothing SQLite may
// be called from it.
using LogStartListener = std::function<void(const QString& databasePath, const QByteArray& header)>;
void setLogStartListener(LogStartListener listener);

} // namespace arq::db
