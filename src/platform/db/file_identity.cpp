#include "platform/db/file_identity.h"

#include "platform/db/vacuum_copy.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <sys/stat.h>

namespace arq::db {

namespace {

const char* journalWord(RecordedJournal journal)
{
    switch (journal) {
    case RecordedJournal::WriteAhead: return "wal";
    case RecordedJournal::Rollback: return "rollback";
    case RecordedJournal::Unsettled: break;
    }
    return "unsettled";
}

struct Record {
    RecordedJournal journal = RecordedJournal::Unsettled;
    FileIdentity identity;
};

std::optional<Record> readRecord(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    if (lines.size() < 6)
        return std::nullopt;
    Record r;
    const QByteArray journal = lines.at(0);
    if (journal == "wal")
        r.journal = RecordedJournal::WriteAhead;
    else if (journal == "rollback")
        r.journal = RecordedJournal::Rollback;
    else if (journal != "unsettled")
        return std::nullopt;
    bool ok[5] = {};
    r.identity.device = lines.at(1).toULongLong(&ok[0]);
    r.identity.inode = lines.at(2).toULongLong(&ok[1]);
    r.identity.size = lines.at(3).toLongLong(&ok[2]);
    r.identity.modifiedNs = lines.at(4).toLongLong(&ok[3]);
    r.identity.changedNs = lines.at(5).toLongLong(&ok[4]);
    for (bool each : ok)
        if (!each)
            return std::nullopt;
    return r;
}

} // namespace

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

QString identityRecordPath(const QString& dbPath)
{
    const QFileInfo db(dbPath);
    return db.absolutePath() + QLatin1String("/.") + db.fileName() + QLatin1String(".identity");
}

namespace {

bool writeRecord(const QString& dbPath, RecordedJournal journal)
{
    const std::optional<FileIdentity> id = fileIdentity(dbPath);
    if (!id)
        return false;
    const QString target = identityRecordPath(dbPath);
    QTemporaryFile temp(target + QLatin1String(".XXXXXX"));   // made 0600
    temp.setAutoRemove(true);
    if (!temp.open())
        return false;
    const QByteArray text = QByteArray(journalWord(journal)) + '\n' + QByteArray::number(id->device) + '\n'
        + QByteArray::number(id->inode) + '\n' + QByteArray::number(id->size) + '\n'
        + QByteArray::number(id->modifiedNs) + '\n' + QByteArray::number(id->changedNs) + '\n';
    if (temp.write(text) != text.size() || !temp.flush())
        return false;
    // An unsettled record must be on the disk before the file is written:
    // after a power loss the record found is never older than the file.
    const bool durable = journal == RecordedJournal::Unsettled;
    if (durable && !syncToDisk(temp.fileName()))
        return false;
    temp.close();
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    temp.setAutoRemove(false);
    if (durable)
        syncToDisk(QFileInfo(target).absolutePath());
    return true;
}

} // namespace

bool recordFileIdentity(const QString& dbPath, RecordedJournal journal)
{
    if (writeRecord(dbPath, journal))
        return true;
    // A record that could not be renewed must not stand for the file as it
    // is now: without one, a log found after a stop is judged by the check
    // of every page instead of being refused as another file's.
    QFile::remove(identityRecordPath(dbPath));
    return false;
}

LogOwnership logOwnership(const QString& dbPath)
{
    const std::optional<Record> record = readRecord(identityRecordPath(dbPath));
    const std::optional<FileIdentity> now = fileIdentity(dbPath);
    if (!record || !now)
        return LogOwnership::Unknown;
    // SQLite writes a database file where it stands: another device or
    // inode is another file, whatever the journal.
    if (now->device != record->identity.device || now->inode != record->identity.inode)
        return LogOwnership::Foreign;
    if (record->journal != RecordedJournal::WriteAhead)
        return LogOwnership::Unknown;
    return *now == record->identity ? LogOwnership::Belongs : LogOwnership::Foreign;
}

} // namespace arq::db
