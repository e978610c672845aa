#include "core/rules/crash_leftovers.h"

#include "core/rules/db_maintenance.h"
#include "core/rules/instance_lock.h"
#include "platform/db/file_identity.h"
#include "platform/db/held_file.h"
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
// The mark a dated folder holds until the owner was told of it: the notice.
const QString kUntoldMark = QStringLiteral(".untold");

// Whether another process holds a lock on those bytes of the file (read
// through this process's own descriptor where it holds one: held_file.h).
bool lockedByAnother(const QString& path, off_t start, off_t length)
{
    return db::HeldFile(path).lockedByAnotherProcess(start, length);
}

// Whether applying the log would leave the file as it is: every page it
// writes already holds what the log holds last, and the file keeps its size
// (a log whose copy into the file was finished, found again).
bool changesNothing(const QString& path, const db::WalFrames& frames)
{
    const db::HeldFile file(path);
    if (!file.isOpen() || frames.lastPageHash.isEmpty())
        return false;
    const qint64 size = file.size();
    const qint64 pageSize = db::pageSizeOf(file.readAt(0, 100));
    if (size % pageSize != 0 || size / pageSize != frames.pagesAfter)
        return false;
    for (auto it = frames.lastPageHash.cbegin(); it != frames.lastPageHash.cend(); ++it) {
        const QByteArray page = file.readAt((qint64(it.key()) - 1) * pageSize, pageSize);
        if (page.size() != pageSize || db::pageHash(page.constData(), page.size()) != it.value())
            return false;
    }
    return true;
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Whether the log found was started after the recorded one: SQLite starts
// a log anew only once all of it is in the file, with the first salt one
// up (the checkpoint sequence it writes counts only the restarts of the
// connection that wrote the log, so it tells nothing here).
bool continuesLog(const db::WalHeader& found, const db::WalHeader& recorded)
{
    const quint32 restarts = found.salt1 - recorded.salt1;
    return restarts > 0 && restarts < kMostRestarts;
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
    // Whether the file differs as a copy of the log into it that a stop cut
    // short leaves it: SQLite copies the log's pages in ascending order, so
    // every page of the log below the last one changed holds one of the
    // log's images, every changed page is one the log writes, and only the
    // last may be half written.
    bool cutShortShape = true;
    // Whether the log writes over a page the file holds that something else
    // wrote since (a page not of the log): applying it loses that page.
    bool overwritesOthers = false;
    qsizetype filePages = record->content->pages.size();
    if (!now || *now != record->identity) {
        const std::optional<db::ContentHashes> content = db::hashFileContent(left.database);
        if (!content) {
            left.verdict = LogVerdict::Unjudged;
            left.why = QStringLiteral("the file cannot be read");
            return;
        }
        changed = db::differingPages(*record->content, *content);
        filePages = content->pages.size();
        for (quint32 page : changed) {
            const qsizetype at = qsizetype(page) - 1;
            if (at >= content->pages.size() || content->pageSize != record->content->pageSize) {
                // Cut off the file by the log, or another file altogether.
                allInLog = allInLog && frames.pagesAfter > 0 && page > frames.pagesAfter
                    && content->pageSize == record->content->pageSize;
                cutShortShape = cutShortShape && allInLog;
                continue;
            }
            const bool ofLog = frames.pageHashes.value(page).contains(content->pages.at(at));
            allInLog = allInLog && ofLog;
            cutShortShape = cutShortShape && frames.pages.contains(page);
            overwritesOthers = overwritesOthers || (!ofLog && frames.pages.contains(page));
        }
        if (!changed.isEmpty() && cutShortShape) {
            const quint32 last = changed.last();
            for (quint32 page : frames.pages) {
                const qsizetype at = qsizetype(page) - 1;
                if (page < last
                    && (at >= content->pages.size() || !frames.pageHashes.value(page).contains(content->pages.at(at)))) {
                    cutShortShape = false;
                    break;
                }
            }
        }
    }
    const bool ours = record->log && frames.header == record->log;
    if (ours) {
        // The program's own log: it belongs unless the file was replaced
        // since (a file copied into its place after the stop).
        const bool cutShort = record->checkpointing && cutShortShape;
        left.verdict = allInLog || cutShort ? LogVerdict::Belongs : LogVerdict::Foreign;
        left.why = allInLog   ? QStringLiteral("the program's log, and the file as it left it")
                   : cutShort ? QStringLiteral("the program's log, and a checkpoint the stop cut short")
                              : QStringLiteral("the program's log, beside a file put in its place");
        return;
    }
    if (!changed.isEmpty() && allInLog) {
        // Changed since the program left it only where this log writes: the
        // log was being copied into this very file.
        left.verdict = LogVerdict::Belongs;
        left.why = QStringLiteral("the file changed only where the log writes");
        return;
    }
    if (changed.size() * 2 > std::max(filePages, record->content->pages.size())) {
        // The file differs from the recorded one in most of its pages: the
        // record is another file's (a record copied from elsewhere), and
        // tells nothing of this one.
        left.verdict = LogVerdict::Unjudged;
        left.why = QStringLiteral("a record of another file");
        return;
    }
    if (record->log && continuesLog(*frames.header, *record->log)) {
        // The program records each log it starts before the log's first
        // frame is written: a log started after the recorded one was
        // started by another program (or another copy of the file), and
        // nothing shows that it continues this very file.
        left.verdict = LogVerdict::Unjudged;
        left.why = QStringLiteral("a log started after the program's, beside a file not shown to be the one it "
                                  "continues");
        left.fear = overwritesOthers;
        return;
    }
    if (!changed.isEmpty()) {
        left.verdict = LogVerdict::Unjudged;
        left.why = QStringLiteral("another program's log, beside a file changed since");
        // The log writes over what something else wrote into the file: the
        // files are kept as found before it is applied.
        left.fear = overwritesOthers;
        return;
    }
    if (record->open && !record->log && !record->logStartsRecorded) {
        // A run of an earlier version that stopped before its first commit
        // was recorded.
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
    // A connection of this process has the file open: the log beside it is
    // that connection's, in use.
    if (db::heldByProcess(path))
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
        // A log already copied whole into the file changes nothing.
        if (!frames.holdsChanges() || changesNothing(path, frames))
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

// Copies source to target (a new file) whole, 0600, flushed to disk. The
// source is read by position (held_file.h).
bool copyWhole(const QString& source, const QString& target, QString* error)
{
    const db::HeldFile in(source);
    QFile out(target);
    if (!in.isOpen()) {
        *error = source + QStringLiteral(": ") + in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = target + QStringLiteral(": ") + out.errorString();
        return false;
    }
    constexpr qint64 kChunk = 1 << 20;
    for (qint64 offset = 0;; offset += kChunk) {
        const QByteArray chunk = in.readAt(offset, kChunk);
        if (chunk.isEmpty())
            break;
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

QString namesOf(const QStringList& files)
{
    QStringList names;
    for (const QString& file : files)
        names << fileName(file);
    return names.join(QStringLiteral(", "));
}

// The data file as the owner sees it in the data folder: "arqb.db". The
// notices name files and folders by name alone, to stay within four short
// lines; the update log has their whole paths.
QString fileText(const Leftovers& left)
{
    return fileName(left.database);
}

// A kept folder, by its name: it lies beside the data file.
QString folderText(const QString& folder)
{
    return QLatin1Char('"') + QFileInfo(folder).fileName() + QLatin1Char('"');
}

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Leaves in the folder what the owner is to be told of it, until told.
void markUntold(const QString& folder, const QString& notice)
{
    QFile mark(folder + QLatin1Char('/') + kUntoldMark);
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        mark.write(notice.toUtf8());
        mark.flush();
        db::syncToDisk(mark.fileName());
    }
}

// Makes the dated folder, marked with what to tell of it should the start
// stop before it tells.
bool makeFolder(const Leftovers& left, const QString& folder, QString* error)
{
    if (!QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        *error = folder + QStringLiteral(": the folder cannot be made");
        return false;
    }
    markUntold(folder, QStringLiteral("Files found beside ") + fileText(left)
                           + QStringLiteral(" at an earlier start are kept in ") + folderText(folder)
                           + QStringLiteral("; remove them when you no longer need them."));
    return true;
}

// Removes a folder the start made (and its mark).
void removeFolder(const QString& folder)
{
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

// Copies the files into the folder (made here); on failure nothing of the
// copy is left.
bool copyInto(const Leftovers& left, const QStringList& files, const QString& folder, QString* error)
{
    const bool made = !QFileInfo(folder).isDir();
    if (made && !makeFolder(left, folder, error))
        return false;
    for (const QString& file : files) {
        if (!copyWhole(file, folder + QLatin1Char('/') + fileName(file), error)) {
            for (const QString& each : files)
                QFile::remove(folder + QLatin1Char('/') + fileName(each));
            if (made)
                removeFolder(folder);
            return false;
        }
    }
    db::syncToDisk(folder);
    db::syncToDisk(QFileInfo(folder).absolutePath());
    return true;
}

// Moves the log files into the folder (made here when missing): a rename
// on the same disk, which needs no room. Where they were copied there as
// found already, they are taken away from beside the file. On failure what
// was moved is put back; *unchanged tells whether that left the files as
// they were.
bool moveInto(const Leftovers& left, const QString& folder, bool copied, QString* error, bool* unchanged)
{
    *unchanged = true;
    const bool made = !QFileInfo(folder).isDir();
    if (made && !makeFolder(left, folder, error))
        return false;
    QStringList moved;
    for (const QString& file : left.logFiles) {
        const QString target = folder + QLatin1Char('/') + fileName(file);
        if (copied ? QFile::remove(file) : QFile::rename(file, target)) {
            moved << file;
            continue;
        }
        *error = file + QStringLiteral(": it cannot be moved to ") + folder;
        // A copy taken away is made again from the one kept; a file moved
        // goes back.
        for (const QString& back : moved) {
            const QString kept = folder + QLatin1Char('/') + fileName(back);
            QString ignored;
            if (!(copied ? copyWhole(kept, back, &ignored) : QFile::rename(kept, back)))
                *unchanged = false;
        }
        if (made && *unchanged)
            removeFolder(folder);
        return false;
    }
    db::syncToDisk(folder);
    db::syncToDisk(QFileInfo(folder).absolutePath());
    return true;
}

// Sets the log aside and tells why: what was found, that the file is opened
// as it stands, and where the changes are.
QString setAside(const Leftovers& left, const QString& folder, bool copied, const QString& found,
                 const QString& opens, QString* refusal)
{
    QString error;
    bool unchanged = true;
    if (!moveInto(left, folder, copied, &error, &unchanged)) {
        writeUpdateLog(errorLine(QStringLiteral("setLogAside"), 75, error));
        *refusal = capitalised(found) + QStringLiteral(", and they could not be moved out of the way. ")
            + (unchanged ? QStringLiteral("Nothing has been changed; see the update log.")
                         : QStringLiteral("See the update log for what was moved."));
        return {};
    }
    writeUpdateLog(QStringLiteral("Changes left beside ") + left.database + QStringLiteral(" (")
                   + namesOf(left.logFiles) + QStringLiteral(") set aside in ") + folder + QStringLiteral(": ")
                   + left.why);
    const QString notice = capitalised(found) + QStringLiteral(", so they were not applied: ") + opens
        + QStringLiteral(". They are kept in ") + folderText(folder) + QLatin1Char('.');
    markUntold(folder, notice);
    return notice;
}

// The trial of a rollback journal on a copy of the file, in a hidden folder
// beside it: with the journal (rolled back as SQLite does) or the file
// alone. Empty when the file is sound; nullopt when there is no room for
// the copy.
std::optional<QString> journalTrialProblem(const Leftovers& left, bool withJournal)
{
    const QString folder = QFileInfo(left.database).absolutePath();
    const QStringList files = withJournal ? QStringList{left.database} + left.logFiles : QStringList{left.database};
    if (!roomFor(folder, sizeOf(files)))
        return std::nullopt;
    QTemporaryDir trial(folder + QStringLiteral("/.") + fileName(left.database) + QStringLiteral(".trial-XXXXXX"));
    if (!trial.isValid())
        return std::nullopt;
    QString error;
    for (const QString& file : files)
        if (!copyWhole(file, trial.filePath(fileName(file)), &error))
            return std::nullopt;
    return wholeFileProblem(trial.filePath(fileName(left.database)), true);
}

quint32 bigEndian32(const QByteArray& bytes, int at)
{
    return (quint32(uchar(bytes[at])) << 24) | (quint32(uchar(bytes[at + 1])) << 16)
        | (quint32(uchar(bytes[at + 2])) << 8) | quint32(uchar(bytes[at + 3]));
}

// Whether a rollback journal fits the file beside it: a writer of this file
// journals the first page as the file held it before its first write there,
// and that write counts the file's change one up. A journal whose first
// page is neither what the file holds nor one change before it was written
// for another file.
bool journalFitsFile(const Leftovers& left)
{
    const db::JournalImages images = db::rollbackJournalImages(left.log);
    if (images.firstPage.size() < 100)
        return true;
    const db::HeldFile file(left.database);
    const QByteArray first = file.readAt(0, images.firstPage.size());
    if (first == images.firstPage)
        return true;
    if (first.size() < 100 || first.left(24) != images.firstPage.left(24))
        return false;
    return bigEndian32(first, 24) == bigEndian32(images.firstPage, 24) + 1;
}

// The data file's dated folders whose owner was not told of them yet.
QStringList untoldFolders(const QString& path)
{
    const QFileInfo db(path);
    const QDir folder(db.absolutePath());
    QStringList untold;
    const QStringList names = folder.entryList({db.fileName() + QStringLiteral(" as found *")},
                                               QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names)
        if (QFileInfo::exists(folder.filePath(name) + QLatin1Char('/') + kUntoldMark))
            untold << folder.filePath(name);
    return untold;
}

QString untoldText(const QString& folder)
{
    QFile mark(folder + QLatin1Char('/') + kUntoldMark);
    if (!mark.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(mark.readAll());
}

} // namespace

void markTold(const QString& folder)
{
    if (!folder.isEmpty())
        QFile::remove(folder + QLatin1Char('/') + kUntoldMark);
}

void removeLeftTemporaries(const QString& path)
{
    const QFileInfo db(path);
    const QDir folder(db.absolutePath());
    const QString trials = QLatin1Char('.') + db.fileName() + QStringLiteral(".trial-??????");
    for (const QString& name : folder.entryList({trials}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        writeUpdateLog(QStringLiteral("A trial copy a stopped start left was removed: ") + folder.filePath(name));
        QDir(folder.filePath(name)).removeRecursively();
    }
    const QString records = QFileInfo(db::identityRecordPath(path)).fileName() + QStringLiteral(".??????");
    for (const QString& name : folder.entryList({records}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(name));
}

AfterStop dataFileAfterStop(const QString& path, const QString& name, FileScan scan, const DataFileCheck& check,
                            const LeftoverAsker& ask)
{
    AfterStop out;
    // What an earlier start, or the wizard library, set aside or kept and
    // could not tell.
    for (const QString& folder : untoldFolders(path)) {
        const QString text = untoldText(folder);
        if (!text.isEmpty())
            out.notices << StopNotice{text, folder};
    }
    const Leftovers left = findLeftovers(path, name);
    auto checked = [&](FileScan how) {
        out.refusal = check(path, how, nullptr);
        return out;
    };
    auto tell = [&](const QString& text, const QString& folder) {
        if (!text.isEmpty())
            out.notices << StopNotice{text, folder};
    };
    if (!left.found())
        return checked(scan);
    writeUpdateLog(QStringLiteral("Changes left beside ") + path + QStringLiteral(" (") + namesOf(left.logFiles)
                   + QStringLiteral(") when a program stopped: ") + left.why);
    const QString folder = asFoundFolderFor(path);
    const QString notWritten = QStringLiteral("the changes found beside ") + fileText(left)
        + QStringLiteral(" were made to another file");
    const QString damaging = QStringLiteral("the changes found beside ") + fileText(left)
        + QStringLiteral(" would damage it");
    const QString asPlaced = QStringLiteral("your file opens as you placed it");
    const QString asItStands = QStringLiteral("your file opens as it stands");
    // Sets the log aside; the file alone is then checked as at any start.
    auto setLogAside = [&](const QString& found, const QString& opens, bool copied) {
        tell(setAside(left, folder, copied, found, opens, &out.refusal), folder);
        return out.refusal.isEmpty() ? checked(scan) : out;
    };

    switch (left.verdict) {
    case LogVerdict::None:
        return checked(scan);
    case LogVerdict::Belongs: {
        // Shown to be the file's own; the file with it must still read
        // whole before it is applied: a start is never refused for a log
        // while the file alone reads whole.
        const QString problem = wholeFileProblem(path, false);
        if (problem.isEmpty())
            return checked(FileScan::Quick);
        writeUpdateLog(QStringLiteral("Error, Main; with the changes left beside it, ") + path
                       + QStringLiteral(" fails its check: ") + problem);
        return setLogAside(damaging, asItStands, false);
    }
    case LogVerdict::Foreign:
        return setLogAside(notWritten, asPlaced, false);
    case LogVerdict::Unjudged:
    case LogVerdict::Unknown:
        break;
    }

    // A log only the owner can settle, for a caller that cannot ask: nothing
    // is read, copied or changed.
    if (left.verdict == LogVerdict::Unknown && !ask) {
        out.refusal = QStringLiteral("The ") + left.name + QStringLiteral(" (") + fileText(left)
            + QStringLiteral(") at ") + path
            + QStringLiteral(" has changes beside it that another program left, which only the owner can "
                             "settle: start Arquebel once and answer its question.");
        return out;
    }

    // A rollback journal written for another file, beside a file that reads
    // whole without it, is set aside: the file stays as it was placed.
    if (!left.writeAhead() && !journalFitsFile(left)) {
        const std::optional<QString> alone = journalTrialProblem(left, false);
        if (alone && alone->isEmpty())
            return setLogAside(notWritten, asPlaced, false);
    }

    // The log files are kept as found before the check reads them (SQLite
    // renews the index as it reads), where there is room for them.
    QString error;
    const QString dataFolder = QFileInfo(path).absolutePath();
    const bool logsKept = roomFor(dataFolder, sizeOf(left.logFiles)) && copyInto(left, left.logFiles, folder, &error);
    if (!error.isEmpty())
        writeUpdateLog(errorLine(QStringLiteral("keepLeftovers"), 75, error));

    // Checked before anything applies it: the file as SQLite reads it with
    // the log, read only (a rollback journal on a copy).
    std::optional<QString> problem;
    if (left.writeAhead())
        problem = wholeFileProblem(path, false);
    else
        problem = journalTrialProblem(left, true);
    if (problem && !problem->isEmpty()) {
        writeUpdateLog(QStringLiteral("Error, Main; with the changes left beside it, ") + path
                       + QStringLiteral(" fails its check: ") + *problem);
        return setLogAside(damaging, asItStands, logsKept);
    }

    // A rollback journal that fits the file and makes it whole is rolled
    // back, as SQLite would at the next open: the file goes back to what its
    // writer last committed. Its copy goes.
    if (!left.writeAhead()) {
        if (logsKept)
            removeFolder(folder);
        writeUpdateLog(QStringLiteral("Changes left beside ") + path + QStringLiteral(" rolled back"));
        return checked(FileScan::Whole);
    }

    if (left.verdict == LogVerdict::Unknown) {
        const QString question = fileText(left)
            + QStringLiteral(" has changes beside it that Arquebel did not write: another program's, or another "
                             "copy's of the file. They were checked")
            + (logsKept ? QStringLiteral("; a copy is kept in ") + folderText(folder) : QString()) + QLatin1Char('.');
        const std::optional<LeftoverChoice> choice = ask(question);
        // The question told of the folder.
        markTold(folder);
        if (!choice || *choice == LeftoverChoice::OpenWithout) {
            bool unchanged = true;
            if (!moveInto(left, folder, logsKept, &error, &unchanged)) {
                writeUpdateLog(errorLine(QStringLiteral("setLogAside"), 75, error));
                out.refusal = QStringLiteral("The changes could not be moved out of the way. ")
                    + (unchanged ? QStringLiteral("Nothing has been changed; see the update log.")
                                 : QStringLiteral("See the update log for what was moved."));
                return out;
            }
            markTold(folder);
            writeUpdateLog(QStringLiteral("Changes left beside ") + path + QStringLiteral(" set aside in ") + folder
                           + QStringLiteral(" at the owner's choice"));
            return checked(scan);
        }
        writeUpdateLog(QStringLiteral("Changes left beside ") + path + QStringLiteral(" applied at the owner's choice; "
                                                                              "their copy is kept in ")
                       + folder);
        return checked(FileScan::Quick);
    }

    // Checked and sound: applied. The files as found are kept only where
    // there is cause to fear (the log writes over pages something else
    // wrote into the file since), and there is room.
    const QString applied = QStringLiteral("Changes left beside ") + fileText(left)
        + QStringLiteral(" when a program stopped were checked and applied.");
    const bool fileKept = left.fear && logsKept && roomFor(dataFolder, sizeOf({path}))
        && copyInto(left, {path}, folder, &error);
    if (fileKept) {
        writeUpdateLog(QStringLiteral("Files found beside ") + path + QStringLiteral(" kept as found in ") + folder);
        const QString notice = applied.chopped(1) + QStringLiteral("; the files as found are kept in ")
            + folderText(folder) + QLatin1Char('.');
        markUntold(folder, notice);
        tell(notice, folder);
    } else {
        removeFolder(folder);
        writeUpdateLog(QStringLiteral("Changes left beside ") + path + QStringLiteral(" checked and applied")
                       + (left.fear ? QStringLiteral(" without a copy: no room for one on its disk") : QString()));
        tell(applied, {});
    }
    return checked(FileScan::Quick);
}

} // namespace arq
