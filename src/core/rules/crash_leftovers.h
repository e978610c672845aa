#pragma once
// What a program that stopped (Arquebel killed or crashed, the computer
// stopped, another SQLite program stopped) left beside a data file. A save
// cut short leaves SQLite's rollback journal, which SQLite itself rolls back
// at the next open, putting the file back as its last save left it; the
// start checks first that the file so rolled back reads whole. A file an
// earlier version or another program left with a write-ahead log is opened
// as SQLite opens it (the log applied) and put back on the rollback journal
// (useDurableJournal, connections.h).
#include "core/rules/file_checks.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace arq {

// The outcome of the start's look at a data file: a refusal (the file cannot
// be opened: the update log has it), notices to show once (a journal that
// would have damaged the file was set aside; what an earlier version set
// aside and did not tell), or neither. untoldMarks are the marks of the
// earlier version's folders the notices tell of: markTold removes them once
// the notices were shown.
struct AfterStop {
    QString refusal;
    QStringList notices;
    QStringList untoldMarks;
};
void markTold(const AfterStop& after);

// The check of a data file at the start. A trial folder of this version's
// a stopped start or restore left beside it (a folder of the user's, never
// a link) is removed, with a line in the update log; what earlier versions
// left of their own there (records, trial copies) is no file this version
// makes, and stays. An earlier version's "as found"
// folder marked untold is told (the folder stays). A rollback journal a save
// cut short left beside it (hot, as SQLite judges it: no program holds the
// file) is rolled back on a copy first, in a hidden folder beside the file;
// one that would leave the file damaged is moved into "<file> as found
// <date time>" beside the file and told, one that leaves it whole, or that
// cannot be tried (no room for the copy), is left for SQLite to roll back.
// After a hot journal every page is read, and a file that fails is refused
// with the journal kept (in the dated folder once SQLite rolled it back). A
// journal that cannot be kept for want of room refuses the start, the
// journal where it was. check is the file's own check (collectionFileProblem,
// securityFileProblem); scan what it reads (every page after a run that did
// not end cleanly, or after a hot journal).
using DataFileCheck = std::function<QString(const QString& path, FileScan scan)>;
AfterStop dataFileAfterStop(const QString& path, FileScan scan, const DataFileCheck& check);

// A copy of the database file at path with the save its hot journal holds
// rolled back by SQLite, as the start's trial does: copies of the file and
// its journal in a hidden trial folder beside the file `beside` (the start
// removes one a stopped program left there), the file and journal at path
// left as they are. The copy and its folder go with the last holder.
struct RolledBackCopy {
    QString path;       // the rolled-back copy, which reads whole; empty when none
    QString damage;     // what the rolled-back copy fails (the file is damaged)
    bool noRoom = false;   // no room for the copies (needed bytes) beside `beside`
    qint64 needed = 0;
    QString trialFolderIn;   // the folder of `beside`
    QString cause;      // why the copies could not be made otherwise
    std::shared_ptr<QTemporaryDir> folder;
};
RolledBackCopy rollBackOnACopy(const QString& path, const QString& beside);
// What a restore from path tells when no rolled-back copy could be made
// (no room, files that cannot be read): what the file holds and what to do;
// empty when a copy was made or the file is damaged.
QString rolledBackCopyRefusal(const QString& path, const RolledBackCopy& copy);
// Called with the file's path between the judgement of a journal that would
// damage the file and its move into the dated folder, where another program
// may come first; tests set it to be that program, nullptr removes it. A
// journal that is then no longer the one judged, or no longer hot, is not
// moved, and the start goes on with the file as SQLite leaves it.
void setBeforeJournalSetAside(std::function<void(const QString& path)> hook);

} // namespace arq
