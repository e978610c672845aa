#include "core/rules/crash_leftovers.h"

#include "core/rules/file_checks.h"
#include "core/rules/instance_lock.h"
#include "platform/db/sqlite_files.h"
#include "platform/db/vacuum_copy.h"
#include "platform/update_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace arq {

namespace {

// Where SQLite takes its locks on a database file: the bytes from the
// pending byte on. A writer that still runs holds one of them.
constexpr off_t kDatabaseLockBytes = 0x40000000;
constexpr off_t kDatabaseLockLength = 512;
// Less room than this left after a copy is a full disk, as at the start.
constexpr qint64 kRoomToSpare = 64 * 1024;
// A rollback journal that holds a save begins with these bytes; SQLite
// zeroes or removes them once the save is done.
const QByteArray kJournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Whether another process holds a lock on the file's lock bytes: a program
// is writing it now, and its journal is in use, not left. Only called before
// any connection of this process opens the file (closing the descriptor
// would let go of this process's own locks on it).
bool writerHoldsFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kDatabaseLockBytes;
    lock.l_len = kDatabaseLockLength;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// The rollback journal beside the file, when it holds a save that SQLite
// will roll back at the next open.
QString hotJournalOf(const QString& path)
{
    const QString journal = db::journalOf(path);
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly) || f.read(8) != kJournalMagic)
        return {};
    f.close();
    return writerHoldsFile(path) ? QString() : journal;
}

bool roomFor(const QString& folder, qint64 bytes)
{
    const qint64 room = freeSpaceOf(folder);
    return room < 0 || room >= bytes + kRoomToSpare;
}

// The file with its journal rolled back, on a copy in a hidden folder beside
// it: empty when it reads whole, nullopt when no copy could be made.
std::optional<QString> rolledBackProblem(const QString& path, const QString& journal)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!roomFor(folder, QFileInfo(path).size() + QFileInfo(journal).size()))
        return std::nullopt;
    QTemporaryDir trial(folder + QStringLiteral("/.") + fileName(path) + QStringLiteral(".trial-XXXXXX"));
    if (!trial.isValid())
        return std::nullopt;
    for (const QString& file : {path, journal})
        if (!QFile::copy(file, trial.filePath(fileName(file))))
            return std::nullopt;
    return wholeFileProblem(trial.filePath(fileName(path)), true);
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

} // namespace

void removeEarlierLeftovers(const QStringList& paths)
{
    QStringList removed;
    for (const QString& path : paths) {
        const QFileInfo db(path);
        const QDir folder(db.absolutePath());
        const QString base = QLatin1Char('.') + db.fileName();
        for (const QString& name : folder.entryList({base + QStringLiteral(".trial-??????")},
                                                    QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            if (QDir(folder.filePath(name)).removeRecursively())
                removed << folder.filePath(name);
        for (const QString& name : folder.entryList({base + QStringLiteral(".identity"),
                                                     base + QStringLiteral(".identity.??????")},
                                                    QDir::Files | QDir::Hidden | QDir::System))
            if (QFile::remove(folder.filePath(name)))
                removed << folder.filePath(name);
    }
    if (!removed.isEmpty())
        writeUpdateLog(QStringLiteral("Files an earlier version of Arquebel left beside its data files were removed: ")
                       + removed.join(QStringLiteral(", ")));
}

AfterStop dataFileAfterStop(const QString& path, FileScan scan, const DataFileCheck& check)
{
    AfterStop out;
    const QString journal = QFileInfo(path).isFile() ? hotJournalOf(path) : QString();
    if (!journal.isEmpty()) {
        writeUpdateLog(QStringLiteral("A save cut short left ") + journal);
        const std::optional<QString> problem = rolledBackProblem(path, journal);
        if (problem && !problem->isEmpty()) {
            writeUpdateLog(QStringLiteral("Error, Main; rolled back, ") + path + QStringLiteral(" fails its check: ")
                           + *problem);
            const QString folder = asFoundFolderFor(path);
            if (!QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
                || !QFile::rename(journal, folder + QLatin1Char('/') + fileName(journal))) {
                QDir().rmdir(folder);
                writeUpdateLog(errorLine(QStringLiteral("setJournalAside"), 75,
                                         journal + QStringLiteral(": it cannot be moved to ") + folder));
                out.refusal = QStringLiteral("The changes a stopped save left beside ") + fileName(path)
                    + QStringLiteral(" would damage it, and they could not be moved out of the way.  Nothing has "
                                     "been changed; see the update log.");
                return out;
            }
            db::syncToDisk(folder);
            db::syncToDisk(QFileInfo(path).absolutePath());
            writeUpdateLog(QStringLiteral("The journal beside ") + path + QStringLiteral(" was set aside in ")
                           + folder);
            out.notices << QStringLiteral("The changes a stopped save left beside ") + fileName(path)
                    + QStringLiteral(" would damage it, so they were not applied: your file opens as it stands.  "
                                     "They are kept in \"")
                    + QFileInfo(folder).fileName() + QStringLiteral("\".");
        } else {
            // Sound (or no room to try it): SQLite rolls it back as the
            // check opens the file, and every page is read then.
            writeUpdateLog(QStringLiteral("The save cut short is rolled back: ") + path);
            scan = FileScan::Whole;
        }
    }
    out.refusal = check(path, scan, nullptr);
    return out;
}

} // namespace arq
