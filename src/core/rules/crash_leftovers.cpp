#include "core/rules/crash_leftovers.h"

#include "core/rules/db_maintenance.h"
#include "core/rules/instance_lock.h"
#include "platform/db/file_identity.h"
#include "platform/db/log_files.h"
#include "platform/db/vacuum_copy.h"
#include "platform/update_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace arq {

namespace {

// Where SQLite takes its locks (os_unix.c): the bytes of the database file
// from the pending byte on, and the byte of the write-ahead index whose
// shared lock every connection of the database holds while it is open.
constexpr off_t kDatabaseLockBytes = 0x40000000;
constexpr off_t kDatabaseLockLength = 512;
constexpr off_t kIndexOpenByte = 128;
// Less room than this left after a copy is a full disk, as at the start.
constexpr qint64 kRoomToSpare = 64 * 1024;
// A log started anew this many times after the one recorded still
// continues it.
constexpr quint32 kMostRestarts = 1u << 16;

// Whether another process holds a lock on those bytes of the file. Opening
// and closing the file here would let go of this process's own locks on it:
// no connection of this process has it open yet.
bool lockedByAnother(const QString& path, off_t start, off_t length)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Whether the log found starts where the recorded one left off: SQLite
// starts a log anew only once all of it is in the file, with the next
// checkpoint sequence and the first salt one up.
bool continuesLog(const db::WalHeader& found, const db::WalHeader& recorded)
{
    const quint32 restarts = found.checkpointSeq - recorded.checkpointSeq;
    return restarts > 0 && restarts < kMostRestarts && found.salt1 - recorded.salt1 == restarts;
}

// The judgement of a write-ahead log that holds saved changes.
void judgeWriteAheadLog(Leftovers& left, const db::WalFrames& frames)
{
    const std::optional<db::FileRecord> record = db::readFileRecord(left.database);
    if (!record) {
        left.verdict = LogVerdict::Unjudged;
        left.why = QStringLiteral("no record of the file");
        return;
    }
    const std::optional<db::FileIdentity> now = db::fileIdentity(left.database);
    if (!record->content) {
        // A record of an earlier version holds only where the file stands.
        const bool untouched = now && *now == record->identity && record->journal == db::RecordedJournal::WriteAhead;
        left.verdict = untouched ? LogVerdict::Belongs : LogVerdict::Unjudged;
        left.why = untouched ? QStringLiteral("the file is untouched") : QStringLiteral("an earlier record");
        return;
    }
    // The pages in which the file differs from the file the program left,
    // and whether each holds what the log holds for it: a checkpoint copies
    // the log's pages into the file, nothing else does.
    QVector<quint32> changed;
    bool allInLog = true;
    // Whether every changed page is one the log writes whole (a checkpoint
    // cut short may leave it half written).
    bool allPagesOfLog = true;
    if (!now || *now != record->identity) {
        const std::optional<db::ContentHashes> content = db::hashFileContent(left.database);
        if (!content) {
            left.verdict = LogVerdict::Unjudged;
            left.why = QStringLiteral("the file cannot be read");
            return;
        }
        changed = db::differingPages(*record->content, *content);
        for (quint32 page : changed) {
            const qsizetype at = qsizetype(page) - 1;
            if (at >= content->pages.size() || content->pageSize != record->content->pageSize) {
                // Cut off the file by the log, or another file altogether.
                allInLog = allInLog && frames.pagesAfter > 0 && page > frames.pagesAfter
                    && content->pageSize == record->content->pageSize;
                allPagesOfLog = allPagesOfLog && allInLog;
                continue;
            }
            allInLog = allInLog && frames.pageHashes.value(page).contains(content->pages.at(at));
            allPagesOfLog = allPagesOfLog && frames.pages.contains(page);
        }
    }
    const bool ours = record->log && frames.header == record->log;
    if ((ours || (record->log && continuesLog(*frames.header, *record->log)))) {
        // The program's own log: it belongs unless the file was replaced
        // since (a file copied into its place after the stop).
        const bool continues = !ours;
        const bool cutShort = record->checkpointing && allPagesOfLog;
        left.verdict = continues || allInLog || cutShort ? LogVerdict::Belongs : LogVerdict::Foreign;
        left.why = continues   ? QStringLiteral("the log continues the program's")
                   : allInLog  ? QStringLiteral("the program's log, and the file as it left it")
                   : cutShort  ? QStringLiteral("the program's log, and a checkpoint the stop cut short")
                               : QStringLiteral("the program's log, beside a file put in its place");
        return;
    }
    if (!changed.isEmpty()) {
        // Changed since the program left it only where this log writes: the
        // log was being copied into this very file.
        left.verdict = allInLog ? LogVerdict::Belongs : LogVerdict::Unjudged;
        left.why = allInLog ? QStringLiteral("the file changed only where the log writes")
                            : QStringLiteral("another program's log, beside a file changed since");
        return;
    }
    if (record->open && !record->log) {
        // A run that stopped before its first commit was recorded.
        left.verdict = LogVerdict::Belongs;
        left.why = QStringLiteral("the first log of a run that stopped");
        return;
    }
    left.verdict = LogVerdict::Unknown;
    left.why = record->open ? QStringLiteral("a log the program did not write, beside a run's file")
                            : QStringLiteral("a log the program did not write, beside a file it closed");
}

} // namespace

Leftovers findLeftovers(const QString& path, const QString& name)
{
    Leftovers left;
    left.database = path;
    left.name = name;
    const QFileInfo db(path);
    if (!db.isFile() || !db.isWritable() || !QFileInfo(db.absolutePath()).isWritable())
        return left;
    const QString wal = path + QStringLiteral("-wal");
    const QString index = path + QStringLiteral("-shm");
    const QString journal = path + QStringLiteral("-journal");
    if (QFileInfo(wal).size() > 0) {
        // A connection that has the database open holds the index's lock.
        if (QFileInfo::exists(index) && lockedByAnother(index, kIndexOpenByte, 1))
            return left;
        const db::WalFrames frames = db::committedWalFrames(wal);
        // A log whose writer stopped before any commit: SQLite passes it by.
        if (!frames.holdsChanges())
            return left;
        left.log = wal;
        left.logFiles = {wal};
        if (QFileInfo::exists(index))
            left.logFiles << index;
        judgeWriteAheadLog(left, frames);
    } else if (QFileInfo(journal).size() > 0 && db::journalHoldsChanges(journal)) {
        // A writer that still runs holds its lock on the database file.
        if (lockedByAnother(path, kDatabaseLockBytes, kDatabaseLockLength))
            return left;
        left.log = journal;
        left.logFiles = {journal};
        left.verdict = LogVerdict::Unjudged;
        left.why = QStringLiteral("a rollback journal");
    }
    return left;
}

namespace {

// The folder a set-aside log goes to: "<file> as found <date time>" beside it.
QString asFoundFolderFor(const QString& database)
{
    const QFileInfo db(database);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    const QString base = db.absolutePath() + QLatin1Char('/') + db.fileName() + QStringLiteral(" as found ") + stamp;
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QStringLiteral(" (%1)").arg(n);
    return target;
}

// Copies source to target (a new file) whole, 0600, flushed to disk.
bool copyWhole(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = source + QStringLiteral(": ") + in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = target + QStringLiteral(": ") + out.errorString();
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            *error = source + QStringLiteral(": ") + in.errorString();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            *error = target + QStringLiteral(": ") + out.errorString();
            return false;
        }
    }
    if (!out.flush() || !db::syncToDisk(target)) {
        *error = target + QStringLiteral(": ") + out.errorString();
        return false;
    }
    return true;
}

qint64 sizeOf(const QStringList& files)
{
    qint64 size = 0;
    for (const QString& file : files)
        size += QFileInfo(file).size();
    return size;
}

bool roomFor(const QString& folder, qint64 bytes)
{
    const qint64 room = freeSpaceOf(folder);
    return room < 0 || room >= bytes + kRoomToSpare;
}

bool makeFolder(const QString& folder, QString* error)
{
    if (QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return true;
    *error = folder + QStringLiteral(": the folder cannot be made");
    return false;
}

// Copies the files into the folder (made here); on failure nothing of the
// copy is left.
bool copyInto(const QStringList& files, const QString& folder, QString* error)
{
    const bool made = !QFileInfo(folder).isDir();
    if (made && !makeFolder(folder, error))
        return false;
    for (const QString& file : files) {
        if (!copyWhole(file, folder + QLatin1Char('/') + fileName(file), error)) {
            for (const QString& each : files)
                QFile::remove(folder + QLatin1Char('/') + fileName(each));
            if (made)
                QDir().rmdir(folder);
            return false;
        }
    }
    db::syncToDisk(folder);
    db::syncToDisk(QFileInfo(folder).absolutePath());
    return true;
}

// Moves the log files into the folder (made here when missing): a rename
// on the same disk, which needs no room. Where they were copied there as
// found already, they are taken away from beside the file.
bool moveInto(const QStringList& files, const QString& folder, bool copied, QString* error)
{
    if (!QFileInfo(folder).isDir() && !makeFolder(folder, error))
        return false;
    for (const QString& file : files) {
        const QString target = folder + QLatin1Char('/') + fileName(file);
        if (copied ? !QFile::remove(file) : !QFile::rename(file, target)) {
            *error = file + QStringLiteral(": it cannot be moved to ") + folder;
            return false;
        }
    }
    db::syncToDisk(folder);
    db::syncToDisk(QFileInfo(folder).absolutePath());
    return true;
}

QString namesOf(const QStringList& files)
{
    QStringList names;
    for (const QString& file : files)
        names << fileName(file);
    return names.join(QStringLiteral(", "));
}

// "the collection database (arqb.db)"
QString fileText(const Leftovers& left)
{
    return QStringLiteral("the ") + left.name + QStringLiteral(" (") + fileName(left.database) + QLatin1Char(')');
}

// Where a kept folder is: its name, and the data folder once.
QString keptInText(const QString& folder)
{
    const QFileInfo kept(folder);
    return QStringLiteral("the folder \"") + kept.fileName() + QStringLiteral("\" in ") + kept.absolutePath();
}

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Sets the log aside and tells why: what was found, that the file is opened
// as it stands, and where the changes are.
QString setAside(const Leftovers& left, const QString& folder, bool copied, const QString& found,
                 QString* refusal)
{
    QString error;
    if (!moveInto(left.logFiles, folder, copied, &error)) {
        writeUpdateLog(errorLine(QStringLiteral("setLogAside"), 75, error));
        *refusal = capitalised(found) + QStringLiteral(", and they could not be moved out of the way (") + error
            + QStringLiteral(").\nNothing has been changed; see the update log.");
        return {};
    }
    writeUpdateLog(QStringLiteral("Changes left beside ") + left.database + QStringLiteral(" (")
                   + namesOf(left.logFiles) + QStringLiteral(") set aside in ") + folder + QStringLiteral(": ")
                   + left.why);
    return capitalised(found) + QStringLiteral(", so they were not applied.\nYour file is opened as you placed it.\n")
        + QStringLiteral("The set-aside changes are kept in ") + keptInText(folder)
        + QStringLiteral("; remove it when you no longer need them.");
}

// The check of a rollback journal: rolled back on a copy of the file, the
// file must be sound. Empty when it is; nullopt when there is no room for
// the copy.
std::optional<QString> journalTrialProblem(const Leftovers& left)
{
    const QString folder = QFileInfo(left.database).absolutePath();
    if (!roomFor(folder, sizeOf(QStringList{left.database} + left.logFiles)))
        return std::nullopt;
    QTemporaryDir trial(folder + QStringLiteral("/.") + fileName(left.database) + QStringLiteral(".trial-XXXXXX"));
    if (!trial.isValid())
        return std::nullopt;
    QString error;
    for (const QString& file : QStringList{left.database} + left.logFiles)
        if (!copyWhole(file, trial.filePath(fileName(file)), &error))
            return std::nullopt;
    return wholeFileProblem(trial.filePath(fileName(left.database)), true);
}

} // namespace

AfterStop dataFileAfterStop(const QString& path, const QString& name, FileScan scan, const DataFileCheck& check,
                            const LeftoverAsker& ask)
{
    AfterStop out;
    const Leftovers left = findLeftovers(path, name);
    auto checked = [&](FileScan how) {
        out.refusal = check(path, how, nullptr);
        return out;
    };
    if (!left.found())
        return checked(scan);
    writeUpdateLog(QStringLiteral("Changes left beside ") + path + QStringLiteral(" (") + namesOf(left.logFiles)
                   + QStringLiteral(") when a program stopped: ") + left.why);
    const QString folder = asFoundFolderFor(path);
    const QString notWritten = QStringLiteral("the changes found beside ") + fileText(left)
        + QStringLiteral(" were not made to the file now there");
    const QString damaging = QStringLiteral("the changes found beside ") + fileText(left)
        + QStringLiteral(" would damage it");

    switch (left.verdict) {
    case LogVerdict::None:
    case LogVerdict::Belongs:
        return checked(FileScan::Whole);
    case LogVerdict::Foreign:
        out.notice = setAside(left, folder, false, notWritten, &out.refusal);
        return out.refusal.isEmpty() ? checked(scan) : out;
    case LogVerdict::Unjudged:
    case LogVerdict::Unknown:
        break;
    }

    // The log files are kept as found before the check reads them (SQLite
    // renews the index as it reads), where there is room for them.
    QString error;
    const QString dataFolder = QFileInfo(path).absolutePath();
    const bool logsKept = roomFor(dataFolder, sizeOf(left.logFiles)) && copyInto(left.logFiles, folder, &error);
    if (!error.isEmpty())
        writeUpdateLog(errorLine(QStringLiteral("keepLeftovers"), 75, error));

    // Checked before anything applies it: the file as SQLite reads it with
    // the log, read only (a rollback journal on a copy).
    std::optional<QString> problem;
    if (left.writeAhead())
        problem = wholeFileProblem(path, false);
    else
        problem = journalTrialProblem(left);
    if (problem && !problem->isEmpty()) {
        writeUpdateLog(QStringLiteral("Error, Main; with the changes left beside it, ") + path
                       + QStringLiteral(" fails its check: ") + *problem);
        out.notice = setAside(left, folder, logsKept, damaging, &out.refusal);
        return out.refusal.isEmpty() ? checked(scan) : out;
    }
    // A rollback journal that makes the file whole is rolled back, as SQLite
    // does (where there is no room to try it first, too); its copy goes.
    if (!left.writeAhead()) {
        if (logsKept)
            QDir(folder).removeRecursively();
        return checked(FileScan::Whole);
    }

    if (left.verdict == LogVerdict::Unknown) {
        const QString question = capitalised(fileText(left))
            + QStringLiteral(" has changes beside it that Arquebel did not write: another program's, or another "
                             "copy's of the file.\nYes applies them (they were checked); No opens your file "
                             "without them.\nEither way they are kept in ")
            + keptInText(folder) + QLatin1Char('.');
        const std::optional<LeftoverChoice> choice = ask ? ask(question) : std::nullopt;
        if (!choice) {
            // Nothing is changed for a caller that cannot ask.
            if (logsKept)
                QDir(folder).removeRecursively();
            out.refusal = capitalised(fileText(left)) + QStringLiteral(" at ") + path
                + QStringLiteral(" has changes beside it that another program left, which only the owner can "
                                 "settle: start Arquebel once and answer its question.");
            return out;
        }
        if (*choice == LeftoverChoice::OpenWithout) {
            if (!moveInto(left.logFiles, folder, logsKept, &error)) {
                writeUpdateLog(errorLine(QStringLiteral("setLogAside"), 75, error));
                out.refusal = QStringLiteral("The changes could not be moved out of the way (") + error
                    + QStringLiteral(").\nNothing has been changed; see the update log.");
                return out;
            }
            writeUpdateLog(QStringLiteral("Changes left beside ") + path + QStringLiteral(" set aside in ") + folder
                           + QStringLiteral(" at the owner's choice"));
            return checked(scan);
        }
    }
    // Applied, with the database as found kept beside its log where it fits.
    const bool fileKept = roomFor(dataFolder, sizeOf({path})) && copyInto({path}, folder, &error);
    if (logsKept || fileKept) {
        writeUpdateLog(QStringLiteral("Files found beside ") + path + QStringLiteral(" kept as found in ") + folder
                       + (fileKept ? QString() : QStringLiteral(" (the log alone: no room for the database)")));
        // The owner who chose to apply them was told already where they are.
        if (left.verdict != LogVerdict::Unknown)
            out.notice = capitalised(fileText(left))
                + QStringLiteral(" had changes beside it that another program left; they were checked and "
                                 "applied.\nIts files as they were found are kept in ")
                + keptInText(folder) + QStringLiteral("; remove it when you no longer need them.");
    } else {
        writeUpdateLog(QStringLiteral("Changes left beside ") + path
                       + QStringLiteral(" applied without a copy: no room for one on its disk"));
    }
    return checked(FileScan::Whole);
}

} // namespace arq
