#include "core/rules/crash_leftovers.h"

#include "core/rules/file_checks.h"
#include "core/rules/instance_lock.h"
#include "platform/db/hot_journal.h"
#include "platform/db/sqlite_files.h"
#include "platform/db/vacuum_copy.h"
#include "platform/update_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>


namespace arq {

namespace {

// Less room than this left after a copy is a full disk, as at the start.
constexpr qint64 kRoomToSpare = 64 * 1024;
// The mark an earlier version left in an "as found" folder: the folder holds
// files that version found beside a data file at a start and set aside or
// kept, and the owner had not been told of them yet. It holds that version's
// notice, in its own words, which the update log takes.
const QString kUntoldMark = QStringLiteral(".untold");
// What this version names its trial folders: ".<file>.rollback-trial-XXXXXX"
// (earlier versions named theirs ".<file>.trial-XXXXXX").
const QString kTrialInfix = QStringLiteral(".rollback-trial-");

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

bool roomFor(const QString& folder, qint64 bytes)
{
    const qint64 room = freeSpaceOf(folder);
    return room < 0 || room >= bytes + kRoomToSpare;
}

// Whether what stands at path, asked without following a link, is of the
// kind given (S_IFREG, S_IFDIR) and the user's.
bool ownEntry(const QString& path, mode_t kind)
{
    struct stat there {};
    return ::lstat(QFile::encodeName(path).constData(), &there) == 0 && (there.st_mode & S_IFMT) == kind
        && there.st_uid == ::geteuid();
}

// Whether the file at path begins as SQLite's database files do (or is
// empty, as SQLite takes an empty file).
bool readsAsADatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(16);
    return head.isEmpty() || head == QByteArrayView("SQLite format 3\0", 16);
}

// Whether the trial folder at trial holds nothing but what a trial makes,
// each a regular file of the user's (no link, no other folder): the folder
// "kept" with the copy of the journal, the copy of the database file (it
// reads as one) and of its journal beside it, and a copy QFile::copy was
// still writing (qt_temp.XXXXXX).
bool holdsOnlyATrial(const QString& trial)
{
    const QDir dir(trial);
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    static const QRegularExpression copyUnderWay(QStringLiteral("^qt_temp\\.[A-Za-z0-9]{6}$"));
    QString database;
    QStringList journals;
    for (const QString& name : dir.entryList(all)) {
        const QString entry = dir.filePath(name);
        if (name == QLatin1String("kept") && ownEntry(entry, S_IFDIR)) {
            const QStringList kept = QDir(entry).entryList(all);
            if (kept.size() > 1 || (kept.size() == 1 && (!kept.first().endsWith(QLatin1String("-journal"))
                                                         || !ownEntry(QDir(entry).filePath(kept.first()), S_IFREG))))
                return false;
            journals << kept;
            continue;
        }
        if (!ownEntry(entry, S_IFREG))
            return false;
        if (copyUnderWay.match(name).hasMatch())
            continue;
        if (name.endsWith(QLatin1String("-journal")))
            journals << name;
        else if (database.isEmpty() && readsAsADatabase(entry))
            database = name;
        else
            return false;
    }
    for (const QString& journal : journals)
        if (!database.isEmpty() && journal != db::journalOf(database))
            return false;
    journals.removeDuplicates();
    return !database.isEmpty() || journals.size() <= 1;
}

// The trial folders of this version a start or a restore that was stopped
// left beside the file: its own, removed with a line of their own. Only a
// folder of the user's who runs the program is one (asked without
// following a link), and only while it holds nothing but what a trial makes:
// a symbolic link by that name (whose folder the removal would empty),
// another user's folder, or one that holds anything else (the owner's
// files put there) stays as it is, named in the update log.
void removeLeftTrials(const QString& path)
{
    const QFileInfo db(path);
    const QDir folder(db.absolutePath());
    for (const QString& name : folder.entryList({QLatin1Char('.') + db.fileName() + kTrialInfix + QStringLiteral("??????")},
                                                QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString trial = folder.filePath(name);
        struct stat there {};
        if (::lstat(QFile::encodeName(trial).constData(), &there) != 0)
            continue;
        if (!S_ISDIR(there.st_mode) || there.st_uid != ::geteuid()) {
            writeUpdateLog(QStringLiteral("What is named as a trial folder but is no folder of the user's was left as "
                                          "it is: ")
                           + escapedForLog(trial));
            continue;
        }
        if (!holdsOnlyATrial(trial)) {
            writeUpdateLog(QStringLiteral("What is named as a trial folder holds what no trial makes and was left as "
                                          "it is: ")
                           + escapedForLog(trial));
            continue;
        }
        if (QDir(trial).removeRecursively())
            writeUpdateLog(QStringLiteral("The trial folder a stopped program left was removed: ")
                           + escapedForLog(trial));
        else
            writeUpdateLog(QStringLiteral("The trial folder a stopped program left could not be removed wholly: ")
                           + escapedForLog(trial));
    }
}

// The folder a set-aside journal goes to: "<file> as found <date time>".
QString asFoundFolderFor(const QString& path)
{
    const QFileInfo db(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    const QString base = db.absolutePath() + QLatin1Char('/') + db.fileName() + QStringLiteral(" as found ") + stamp;
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QStringLiteral(" (%1)").arg(n);
    return target;
}

// Moves the kept copy of a journal at journal into a new "as found" folder
// beside the file at path (a rename on the same disk, which needs no room);
// the folder, or empty when it could not be moved (the update log has why).
QString moveIntoAsFound(const QString& path, const QString& journal)
{
    const QString folder = asFoundFolderFor(path);
    const QString target = folder + QLatin1Char('/') + fileName(db::journalOf(path));
    if (!QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || !QFile::rename(journal, target)) {
        QDir().rmdir(folder);
        writeUpdateLog(errorLine(QStringLiteral("setJournalAside"), 75,
                                 journal + QStringLiteral(": it cannot be moved to ") + folder));
        return {};
    }
    db::syncToDisk(folder);
    db::syncToDisk(QFileInfo(path).absolutePath());
    return folder;
}

// Called between the judgement of a damaging journal and its move (tests).
std::function<void(const QString& path)> g_beforeSetAside;

// Where the set-aside of the live journal judged damaging ended.
struct SetAside {
    QString folder;    // the dated folder it is in, when moved
    QString changed;   // why nothing was moved: the journal is not the one judged
};

// Moves the journal judged damaging into a new "as found" folder beside the
// file, if it is still that journal and still hot as SQLite sees it, asked
// again under SQLite's lock on the file (db::moveHotJournal tells why that
// makes the move safe). A journal rolled back or replaced in the meantime
// stays as it is, for SQLite; a rename that fails is written to the update
// log, and neither folder nor changed is set then.
SetAside setJournalAside(const QString& path, const db::JournalIdentity& judged)
{
    if (g_beforeSetAside)
        g_beforeSetAside(path);
    const QString journal = db::journalOf(path);
    const QString folder = asFoundFolderFor(path);
    if (!QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        writeUpdateLog(errorLine(QStringLiteral("setJournalAside"), 75,
                                 journal + QStringLiteral(": it cannot be moved to ") + folder));
        return {};
    }
    QString why;
    const db::JournalMove moved =
        db::moveHotJournal(path, judged, folder + QLatin1Char('/') + fileName(journal), &why);
    if (moved != db::JournalMove::Moved) {
        QDir().rmdir(folder);
        if (moved == db::JournalMove::Changed)
            return {QString(), why};
        writeUpdateLog(errorLine(QStringLiteral("setJournalAside"), 75,
                                 journal + QStringLiteral(": it cannot be moved to ") + folder
                                     + QStringLiteral(": ") + why));
        return {};
    }
    db::syncToDisk(folder);
    db::syncToDisk(QFileInfo(path).absolutePath());
    return {folder, QString()};
}

// What an earlier version set aside beside the file and did not tell: its
// "as found" folders that hold the mark. Each is told in a few lines that
// name the folder by name (it lies beside the file).
void tellUntold(const QString& path, AfterStop* out)
{
    const QFileInfo db(path);
    const QDir folder(db.absolutePath());
    const QStringList names = folder.entryList({db.fileName() + QStringLiteral(" as found *")},
                                               QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString mark = folder.filePath(name) + QLatin1Char('/') + kUntoldMark;
        QFile markFile(mark);
        if (!markFile.open(QIODevice::ReadOnly))
            continue;
        const QString earlierText = QString::fromUtf8(markFile.readAll()).simplified();
        markFile.close();
        // The mark tells only that the folder holds what that version found
        // beside the file and set aside or kept: a folder with a copy of the
        // file itself kept the file as it was found; any other set aside
        // files (a journal, a log) that were not applied to the file.
        const bool fileKept = QFileInfo(folder.filePath(name) + QLatin1Char('/') + db.fileName()).isFile();
        const QString where = QStringLiteral(", in the folder \"") + name + QStringLiteral("\".");
        out->notices << (fileKept ? QStringLiteral("An earlier version of Arquebel kept a copy of ") + db.fileName()
                                        + QStringLiteral(" as it found it") + where
                                  : QStringLiteral("An earlier version of Arquebel set aside what it found beside ")
                                        + db.fileName() + QStringLiteral(", without applying it") + where);
        out->untoldMarks << mark;
        writeUpdateLog(QStringLiteral("What an earlier version set aside in ") + folder.filePath(name)
                       + QStringLiteral(" is told now") + (earlierText.isEmpty() ? QString() : QStringLiteral(": ") + earlierText));
    }
}

// Copies the file at path and its journal into folder, the copies the
// owner's to write whatever the files' own modes, and has SQLite roll the
// journal back on them; problem is what the rolled-back copy then fails
// (empty when it reads whole). False when the copies could not be made.
bool rollBackOnCopies(const QString& path, const QString& journal, const QDir& folder, QString* problem)
{
    for (const QString& file : {path, journal})
        if (!QFile::copy(file, folder.filePath(fileName(file)))
            || !QFile::setPermissions(folder.filePath(fileName(file)), QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
    *problem = wholeFileProblem(folder.filePath(fileName(path)), true);
    return true;
}

// The trial rollback of a hot journal, in a hidden folder beside the file:
// a copy of the journal kept while SQLite rolls the file back, and the
// trial on a copy of both.
class JournalTrial {
public:
    enum class Outcome { Sound, Damaging, Untried };

    JournalTrial(const QString& path, const QString& journal)
        : m_path(path)
        , m_journal(journal)
        , m_folder(QFileInfo(path).absolutePath() + QStringLiteral("/.") + fileName(path) + kTrialInfix
                   + QStringLiteral("XXXXXX"))
    {
    }

    // Keeps a copy of the journal; false when there is no room for it (the
    // start is refused then: nothing is done that could not be undone).
    // A journal that cannot be read is not copied: SQLite cannot roll it
    // back either, and says why.
    bool keepJournal()
    {
        const QString dataFolder = QFileInfo(m_path).absolutePath();
        if (!roomFor(dataFolder, QFileInfo(m_journal).size()))
            return false;
        if (m_folder.isValid() && QDir(m_folder.path()).mkdir(QStringLiteral("kept"))
            && QFile::copy(m_journal, keptJournal()))
            m_kept = true;
        return true;
    }

    // The file with its journal rolled back, on copies: Sound when it reads
    // whole, Damaging (with what is wrong) when not, Untried when no copy
    // could be made (no room, a file that cannot be read).
    Outcome tryRollback(QString* problem)
    {
        if (!m_folder.isValid()
            || !roomFor(QFileInfo(m_path).absolutePath(), QFileInfo(m_path).size() + QFileInfo(m_journal).size()))
            return Outcome::Untried;
        if (!rollBackOnCopies(m_path, m_journal, QDir(m_folder.path()), problem))
            return Outcome::Untried;
        return problem->isEmpty() ? Outcome::Sound : Outcome::Damaging;
    }

    // The kept copy of the journal, moved into an "as found" folder beside
    // the file: the folder, or empty when there is none.
    QString setKeptAside()
    {
        return m_kept ? moveIntoAsFound(m_path, keptJournal()) : QString();
    }

private:
    QString keptJournal() const { return m_folder.filePath(QStringLiteral("kept/") + fileName(m_journal)); }

    QString m_path;
    QString m_journal;
    QTemporaryDir m_folder;
    bool m_kept = false;
};

} // namespace

void markTold(const AfterStop& after)
{
    for (const QString& mark : after.untoldMarks)
        QFile::remove(mark);
}

void setBeforeJournalSetAside(std::function<void(const QString& path)> hook)
{
    g_beforeSetAside = std::move(hook);
}

AfterStop dataFileAfterStop(const QString& path, FileScan scan, const DataFileCheck& check)
{
    AfterStop out;
    removeLeftTrials(path);
    tellUntold(path, &out);
    // The journal as it is when SQLite is asked about it: only that journal
    // is ever set aside.
    const db::JournalIdentity judged = db::journalIdentity(path);
    if (!QFileInfo(path).isFile() || !db::hasHotJournal(path)) {
        out.refusal = check(path, scan);
        return out;
    }
    const QString journal = db::journalOf(path);
    writeUpdateLog(QStringLiteral("A save cut short left ") + journal);
    JournalTrial trial(path, journal);
    if (!trial.keepJournal()) {
        writeUpdateLog(QStringLiteral("Error, Main; no room on the disk of ") + path
                       + QStringLiteral(" for a copy of ") + journal);
        out.refusal = QStringLiteral("The disk that holds ") + fileName(path)
            + QStringLiteral(" has no room to check the changes a stopped save left.  Nothing was changed; free "
                             "some space on it and start Arquebel again.");
        return out;
    }
    QString problem;
    const JournalTrial::Outcome outcome = trial.tryRollback(&problem);
    if (outcome == JournalTrial::Outcome::Damaging) {
        writeUpdateLog(QStringLiteral("Error, Main; rolled back, ") + path + QStringLiteral(" fails its check: ")
                       + problem);
        const SetAside aside = setJournalAside(path, judged);
        if (aside.folder.isEmpty() && aside.changed.isEmpty()) {
            out.refusal = QStringLiteral("The changes a stopped save left beside ") + fileName(path)
                + QStringLiteral(" would damage it, and they could not be moved out of the way.  Nothing has "
                                 "been changed; see the update log.");
            return out;
        }
        if (!aside.folder.isEmpty()) {
            writeUpdateLog(QStringLiteral("The journal beside ") + path + QStringLiteral(" was set aside in ")
                           + aside.folder);
            out.notices << QStringLiteral("The changes a stopped save left beside ") + fileName(path)
                    + QStringLiteral(" would damage it, so they were not applied: your file opens as it stands.  "
                                     "They are kept in \"")
                    + QFileInfo(aside.folder).fileName() + QStringLiteral("\".");
            out.refusal = check(path, FileScan::Whole);
            return out;
        }
        // Another program came first: the file is read as SQLite leaves it.
        writeUpdateLog(QStringLiteral("The journal beside ") + path + QStringLiteral(" was not set aside: ")
                       + aside.changed + QStringLiteral("; the file is read as SQLite leaves it"));
    } else {
        // Sound, or not tried for want of room: SQLite rolls it back as the
        // check opens the file, and every page is read then.
        writeUpdateLog(QStringLiteral("The save cut short is rolled back: ") + path
                       + (outcome == JournalTrial::Outcome::Untried
                              ? QStringLiteral(" (not tried on a copy first: no room or a file that cannot be read)")
                              : QString()));
    }
    // A file that then fails keeps the journal in a dated folder.
    out.refusal = check(path, FileScan::Whole);
    if (!out.refusal.isEmpty() && !QFileInfo::exists(journal)) {
        const QString folder = trial.setKeptAside();
        if (!folder.isEmpty()) {
            writeUpdateLog(QStringLiteral("The journal rolled back into ") + path + QStringLiteral(" is kept in ")
                           + folder);
            out.refusal += QStringLiteral("  The changes the stopped save left are kept in \"")
                + QFileInfo(folder).fileName() + QStringLiteral("\".");
        }
    }
    return out;
}

RolledBackCopy rollBackOnACopy(const QString& path, const QString& beside)
{
    RolledBackCopy out;
    const QString journal = db::journalOf(path);
    const QFileInfo place(beside);
    out.folder = std::make_shared<QTemporaryDir>(place.absolutePath() + QStringLiteral("/.") + place.fileName()
                                                 + kTrialInfix + QStringLiteral("XXXXXX"));
    out.needed = QFileInfo(path).size() + QFileInfo(journal).size();
    out.trialFolderIn = place.absolutePath();
    if (!out.folder->isValid()) {
        out.cause = out.folder->errorString();
        return out;
    }
    if (!roomFor(place.absolutePath(), out.needed)) {
        out.noRoom = true;
        return out;
    }
    QString problem;
    if (!rollBackOnCopies(path, journal, QDir(out.folder->path()), &problem)) {
        out.cause = QStringLiteral("the file or its journal cannot be read");
        return out;
    }
    if (!problem.isEmpty()) {
        out.damage = problem;
        return out;
    }
    out.path = QDir(out.folder->path()).filePath(fileName(path));
    return out;
}

QString rolledBackCopyRefusal(const QString& path, const RolledBackCopy& copy)
{
    if (!copy.damage.isEmpty() || !copy.path.isEmpty())
        return {};
    const QString head = QStringLiteral("The file ") + path
        + QStringLiteral(" holds changes left unfinished when the program writing it stopped; ") + db::journalOf(path)
        + QStringLiteral(" beside it keeps what is needed to roll them back.  Your database has not been changed.  "
                         "Arquebel rolls them back on a copy in its data folder ")
        + copy.trialFolderIn;
    if (copy.noRoom)
        return head + QStringLiteral(", which needs about ")
            + QLocale::c().formattedDataSize(copy.needed, 1, QLocale::DataSizeTraditionalFormat)
            + QStringLiteral(" free there: free some space on that disk and restore the file again; or restore an "
                             "earlier backup.");
    return head + QStringLiteral(", and the copy could not be made: ") + copy.cause
        + QStringLiteral(".  Restore an earlier backup.");
}

} // namespace arq
