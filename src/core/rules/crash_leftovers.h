#pragma once
// What a program that stopped (Arquebel killed or crashed, the computer
// stopped, another SQLite program stopped) left beside a data file: a
// write-ahead log and its index, or a rollback journal. SQLite applies such
// a log to whatever file has the database's name at the next open, so
// before anything opens the file the log is judged by what the files hold
// (file_identity.h): a log that belongs to the file is applied as SQLite
// applies it, a log that does not is moved out of the way into a dated
// folder beside the file, and a log the program cannot judge is checked
// first, or the owner is asked.
#include "core/rules/db_maintenance.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace arq {

enum class LogVerdict {
    None,       // no log, or one that holds no saved change: nothing to judge
    Belongs,    // written to this file: applied without a word
    Foreign,    // another file's: set aside, the file opened as it is
    Unjudged,   // written by another program: checked before it is applied
    Unknown     // a log the program did not write beside a file as it left it
};

struct Leftovers {
    QString database;       // the data file
    QString name;           // "collection database", "security database"
    QStringList logFiles;   // the log and, for a write-ahead log, its index
    QString log;            // the log holding the changes
    LogVerdict verdict = LogVerdict::None;
    QString why;            // what the judgement rests on, for the update log
    // Unjudged: the log writes over pages that something else wrote into
    // the file since the program left it, so the files are kept as found if
    // it is applied.
    bool fear = false;
    bool found() const { return verdict != LogVerdict::None; }
    bool writeAhead() const { return log.endsWith(QLatin1String("-wal")); }
};

// The log left beside the data file at path that no running program holds
// (none when the file or its folder cannot be written: then nothing can
// apply it), and the judgement of it. Only reads; runs before any
// connection of this process opens the file.
Leftovers findLeftovers(const QString& path, const QString& name);

// What the owner must decide for a log the program cannot judge.
enum class LeftoverChoice { Apply, OpenWithout };
// How a caller settles a log it cannot judge: by asking the owner (the
// program), or not at all (the wizard library, which has no one to ask).
using LeftoverAsker = std::function<std::optional<LeftoverChoice>(const QString& question)>;

// What the owner is told once: the text, and the dated folder it tells of
// (none where nothing was kept). A folder keeps its mark until markTold, so
// that what a start that stopped, or the wizard library, could not tell is
// told at the program's next start.
struct StopNotice {
    QString text;
    QString folder;
};
void markTold(const QString& folder);

// The outcome of the start's look at a data file: a refusal (the file cannot
// be opened: the update log has it), notices to show once (something was
// set aside, kept or applied; also what an earlier start or the wizard
// library left untold), or neither.
struct AfterStop {
    QString refusal;
    QList<StopNotice> notices;
};

// Removes what a start of the program that stopped left of its own beside
// the data file at path: the hidden trial copies and the record's
// temporaries. Only the program, holding its lock, calls it.
void removeLeftTemporaries(const QString& path);

// The check of a data file at the start: a log left beside it is judged and
// applied, set aside or asked about; a log is applied only once the file
// with it reads whole. check is the file's own check (collectionFileProblem,
// securityFileProblem); scan what it reads when no log is left. Without an
// asker a log that needs the owner's choice refuses the open, and nothing
// is changed.
using DataFileCheck = std::function<QString(const QString& path, FileScan scan, bool* damaged)>;
AfterStop dataFileAfterStop(const QString& path, const QString& name, FileScan scan, const DataFileCheck& check,
                            const LeftoverAsker& ask);

} // namespace arq
