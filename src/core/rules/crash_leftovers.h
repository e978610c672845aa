#pragma once
// What a run that stopped (killed, crashed, or the computer stopped) left
// beside a data file: its write-ahead log and index, or its rollback
// journal, whose changes SQLite applies to whatever file has the
// database's name at the next open. Before anything applies them, the
// files are kept as found in a dated folder beside them; when the changes
// do not belong to the file now there, or the file does not pass the check
// of every page with them applied, the files are put back as found.
#include "core/rules/db_maintenance.h"
#include "platform/db/file_identity.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace arq {

struct Leftovers {
    QString database;      // the data file
    QString subject;       // "The collection database <path>" and the like
    QStringList files;     // the database and its log files, as found
    QString log;           // the log holding the changes; empty when none is left
    QString kept;          // the folder the files were kept in; empty until kept
    db::LogOwnership ownership = db::LogOwnership::Unknown;
    bool found() const { return !log.isEmpty(); }
    bool wasKept() const { return !kept.isEmpty(); }
};

// At most this many kept copies of one data file stand in its folder.
inline constexpr int kMostKeptCopies = 3;

// The log left beside the data file at path that no running program holds
// (none when the file or its folder cannot be written: then nothing can
// apply it), and whether it belongs to the file. Only reads; runs before
// any connection of this process opens the file.
Leftovers findLeftovers(const QString& path, const QString& subject);

// Copies the files as found into a new folder "<file> as found <date time>"
// beside them, each whole and flushed to disk, and names it in the update
// log. Returns the message that refuses the start instead (nothing
// written): too many kept copies already, not room enough on the disk for
// the copy and for putting the files back, or a copy that failed.
QString keepLeftovers(Leftovers& left);

// Puts the kept files back in the place of the files now there, and removes
// log files that were not there when they were found. False with the cause.
bool putLeftoversBack(const Leftovers& left, QString* error);

// What the user is told when the log is another file's: nothing was
// applied, where the copy is, how to open the file as it is.
QString foreignLogText(const Leftovers& left);
// What the user is told when the file failed its check with the changes
// applied (problem: the check's message) and was put back as found; a
// damaged result is told as the other file's changes it most likely is.
QString failedAfterLeftoversText(const Leftovers& left, const QString& problem, bool damaged);

// The check of a data file at the start: a log left beside it is kept with
// it first (or the start refused), told as another file's when it is, and
// the file is read whole once it is applied; a file that then fails its
// check is put back as found. check is the file's own check
// (collectionFileProblem, securityFileProblem); scan what it reads when no
// log is left. Returns the message that refuses the start (the update log
// has it), empty when the file may be opened.
using DataFileCheck = std::function<QString(const QString& path, FileScan scan, bool* damaged)>;
QString dataFileProblemAfterStop(const QString& path, const QString& subject, FileScan scan,
                                 const DataFileCheck& check);

} // namespace arq
