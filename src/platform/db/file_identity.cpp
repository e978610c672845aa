/*
 * Recognises a database file by its content and keeps that knowledge in a small record beside it.
 * hashFileContent takes the page size from the file's header and hashes page by page, and
 * differingPages compares two such results. writeFileRecord writes six text lines followed by the
 * raw hashes, and readFileRecord parses the same layout strictly, passing a file with an unknown
 * first line to readEarlierRecord. Whatever does not parse comes back as nullopt, so a damaged
 * record counts as none.
 */
#include "platform/db/file_identity.h"

#include "platform/db/held_file.h"
#include "platform/db/vacuum_copy.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace arq::db {

namespace {

constexpr char kRecordHead[] = "arquebel file record 3";
// The record of a program that recorded a log only after its first commit.
constexpr char kRecordHeadBeforeLogStarts[] = "arquebel file record 2";
constexpr quint32 kDefaultPageSize = 4096;
constexpr qint64 kReadChunk = 1 << 20;

QByteArray journalWord(RecordedJournal journal)
{
    return journal == RecordedJournal::Rollback ? QByteArrayLiteral("rollback") : QByteArrayLiteral("wal");
}

// A record written before the content was recorded: the journal word, then
// the device, inode, size and the two times, a line each.
std::optional<FileRecord> readEarlierRecord(const QList<QByteArray>& lines)
{
    if (lines.size() < 6)
        return std::nullopt;
    FileRecord r;
    const QByteArray& journal = lines.at(0);
    if (journal == "rollback")
        r.journal = RecordedJournal::Rollback;
    else if (journal != "wal" && journal != "unsettled")
        return std::nullopt;
    // It cannot tell whether the run that wrote it closed the file.
    r.open = true;
    // The field defaults to true and must be cleared here: this format has no log line, so the
    // empty r.log does not say that no log was started.
    r.logStartsRecorded = false;
    bool ok[5] = {};
    r.identity.device = lines.at(1).toULongLong(&ok[0]);
    r.identity.inode = lines.at(2).toULongLong(&ok[1]);
    r.identity.size = lines.at(3).toLongLong(&ok[2]);
    r.identity.modifiedNs = lines.at(4).toLongLong(&ok[3]);
    r.identity.changedNs = lines.at(5).toLongLong(&ok[4]);
    for (bool each : ok)
        if (!each)
            return std::nullopt;
    // An unsettled record could not tell the file; it still cannot.
    if (journal == "unsettled")
        r.identity = {};
    return r;
}

// Reads "word n n n ..." into numbers; false when the word or a number is off.
bool readNumbers(const QByteArray& line, const char* word, QVector<qulonglong>* numbers, int count)
{
    // Splitting keeps empty parts, so a doubled or trailing space changes the count and the line
    // is refused.
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != count + 1 || parts.at(0) != word)
        return false;
    numbers->clear();
    for (int i = 1; i <= count; ++i) {
        bool ok = false;
        numbers->append(parts.at(i).toULongLong(&ok));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

quint32 pageSizeOf(const QByteArray& header)
{
    // The length 16 takes in the NUL that ends SQLite's magic string; the size test also covers
    // the reads of bytes 16 and 17 below.
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return kDefaultPageSize;
    // Big-endian: bytes 0x10 0x00 give 4096. The largest size, 65536, does not fit in two bytes
    // and is stored as 1.
    const quint32 size = (quint32(uchar(header[16])) << 8) | quint32(uchar(header[17]));
    if (size == 1)
        return 65536;
    // A power of two shares no bit with the number below it; 1000 & 999 is 992, so 1000 is
    // refused. The result is thus never 0, and hashFileContent can divide by it.
    if (size < 512 || (size & (size - 1)) != 0)
        return kDefaultPageSize;
    return size;
}

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    // Seconds and nanoseconds are joined in one 64-bit count: 2 s and 5 ns become 2000000005.
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

std::optional<ContentHashes> hashFileContent(const QString& path)
{
    // Read by position through SQLite's own descriptor where a connection
    // of this process has the file open (held_file.h).
    const HeldFile file(path);
    if (!file.isOpen())
        return std::nullopt;
    ContentHashes c;
    c.pageSize = pageSizeOf(file.readAt(0, 100));
    // A whole number of pages per read, so that no page is split between two buffers: 256 pages of
    // 4096 bytes, or 16 of 65536.
    const qint64 chunk = std::max<qint64>(kReadChunk / c.pageSize, 1) * c.pageSize;
    const qint64 size = file.size();
    c.pages.reserve(qsizetype(std::max<qint64>(size, 0) / c.pageSize + 1));
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (qint64 offset = 0;; offset += chunk) {
        const qint64 read = file.readAt(offset, buffer.data(), chunk);
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        // The last page is hashed at the length it really has: a file of 10000 bytes with
        // 4096-byte pages gives hashes over 4096, 4096 and 1808 bytes.
        for (qint64 at = 0; at < read; at += c.pageSize)
            c.pages.append(pageHash(buffer.constData() + at, std::min<qint64>(c.pageSize, read - at)));
        // A short read is taken as the end of the file, which spares one more read.
        if (read < chunk)
            break;
    }
    return c;
}

quint64 pageHash(const char* bytes, qsizetype length)
{
    // These values are stored in records, so another hash function here would make the pages of
    // existing records look changed.
    return XXH3_64bits(bytes, size_t(length));
}

QVector<quint32> differingPages(const ContentHashes& before, const ContentHashes& now)
{
    QVector<quint32> pages;
    const qsizetype most = std::max(before.pages.size(), now.pages.size());
    for (qsizetype i = 0; i < most; ++i) {
        // The length tests must stay ahead of the at() calls, which may not be given an index past
        // the end. Three pages before and five now, the first three equal, give 4 and 5.
        if (before.pageSize != now.pageSize || i >= before.pages.size() || i >= now.pages.size()
            || before.pages.at(i) != now.pages.at(i))
            pages.append(quint32(i + 1));
    }
    return pages;
}

QString identityRecordPath(const QString& dbPath)
{
    const QFileInfo db(dbPath);
    // For /data/my.db this is /data/.my.db.identity.
    return db.absolutePath() + QLatin1String("/.") + db.fileName() + QLatin1String(".identity");
}

std::optional<FileRecord> readFileRecord(const QString& dbPath)
{
    QFile file(identityRecordPath(dbPath));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    qsizetype at = 0;
    QList<QByteArray> lines;
    // The text lines: six of them, the content's hashes after the last.
    while (lines.size() < 6) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            break;
        lines << bytes.mid(at, end - at);
        at = end + 1;
    }
    // value(0) is empty when no line was found, so an empty file goes to readEarlierRecord, which
    // refuses it for having too few lines.
    const bool recordsLogStarts = lines.value(0) == kRecordHead;
    if (!recordsLogStarts && lines.value(0) != kRecordHeadBeforeLogStarts)
        return readEarlierRecord(bytes.split('\n'));
    if (lines.size() < 6)
        return std::nullopt;
    FileRecord r;
    r.logStartsRecorded = recordsLogStarts;
    if (lines.at(1) == "journal rollback")
        r.journal = RecordedJournal::Rollback;
    else if (lines.at(1) != "journal wal")
        return std::nullopt;
    if (lines.at(2) != "open 0" && lines.at(2) != "open 1" && lines.at(2) != "open 1 checkpoint")
        return std::nullopt;
    r.open = lines.at(2) != "open 0";
    r.checkpointing = lines.at(2) == "open 1 checkpoint";
    QVector<qulonglong> n;
    if (!readNumbers(lines.at(3), "file", &n, 5))
        return std::nullopt;
    r.identity = {n[0], n[1], qint64(n[2]), qint64(n[3]), qint64(n[4])};
    if (lines.at(4) != "log none") {
        if (!readNumbers(lines.at(4), "log", &n, 3))
            return std::nullopt;
        r.log = WalHeader{quint32(n[0]), quint32(n[1]), quint32(n[2])};
    }
    if (lines.at(5) != "content none") {
        if (!readNumbers(lines.at(5), "content", &n, 2) || n[0] == 0)
            return std::nullopt;
        const qsizetype count = qsizetype(n[1]);
        // The rest of the file must be exactly the hashes, 24 bytes for a count of 3, before
        // memcpy relies on it; a cut or lengthened record is refused.
        if (count < 0 || bytes.size() - at != count * qsizetype(sizeof(quint64)))
            return std::nullopt;
        ContentHashes c;
        c.pageSize = quint32(n[0]);
        c.pages.resize(count);
        // Copied because the hashes start at any offset after the text, perhaps unaligned. They
        // are in the machine's own byte order, as writeFileRecord appends them.
        std::memcpy(c.pages.data(), bytes.constData() + at, size_t(count) * sizeof(quint64));
        r.content = std::move(c);
    }
    return r;
}

bool writeFileRecord(const QString& dbPath, const FileRecord& r, bool durable)
{
    const QString target = identityRecordPath(dbPath);
    // Made in the target's folder because rename replaces a file in one step only within one file
    // system. Until the rename, each early return removes it.
    QTemporaryFile temp(target + QLatin1String(".XXXXXX"));   // made 0600
    temp.setAutoRemove(true);
    if (!temp.open())
        return false;
    QByteArray text = QByteArray(kRecordHead) + '\n';
    text += "journal " + journalWord(r.journal) + '\n';
    // The checkpoint mark is written only for an open record; with open false it is dropped.
    text += !r.open ? "open 0\n" : r.checkpointing ? "open 1 checkpoint\n" : "open 1\n";
    text += "file " + QByteArray::number(r.identity.device) + ' ' + QByteArray::number(r.identity.inode) + ' '
        + QByteArray::number(r.identity.size) + ' ' + QByteArray::number(r.identity.modifiedNs) + ' '
        + QByteArray::number(r.identity.changedNs) + '\n';
    if (r.log)
        text += "log " + QByteArray::number(r.log->checkpointSeq) + ' ' + QByteArray::number(r.log->salt1) + ' '
            + QByteArray::number(r.log->salt2) + '\n';
    else
        text += "log none\n";
    if (r.content) {
        text += "content " + QByteArray::number(r.content->pageSize) + ' '
            + QByteArray::number(r.content->pages.size()) + '\n';
        text.append(reinterpret_cast<const char*>(r.content->pages.constData()),
                    r.content->pages.size() * qsizetype(sizeof(quint64)));
    } else {
        text += "content none\n";
    }
    if (temp.write(text) != text.size() || !temp.flush())
        return false;
    // Flushed before the rename, so that after a power cut the record's name cannot lead to
    // content that never reached the disk.
    if (durable && !syncToDisk(temp.fileName()))
        return false;
    temp.close();
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    temp.setAutoRemove(false);
    // The rename is a change to the folder, so the folder is flushed too; the outcome does not
    // alter the return value.
    if (durable)
        syncToDisk(QFileInfo(target).absolutePath());
    return true;
}

} // namespace arq::db
