/*
 * Parses write-ahead logs and rollback journals from their raw bytes, reading them through
 * HeldFile. For a log, the header is checked first, and its salts and checksum then decide which
 * frames count; a frame's pages enter the result only once a commit frame follows. For a journal,
 * each header gives the layout of the records after it, and reading stops at the first header or
 * record that does not hold. What was gathered up to that point is still returned.
 */
#include "platform/db/log_files.h"

#include "platform/db/held_file.h"

namespace arq::db {

namespace {

// The low bit is left clear here: parseHeader masks it off the magic it reads, and takes it as the
// byte order of the checksum's words.
constexpr quint32 kWalMagic = 0x377f0682;
constexpr quint32 kWalVersion = 3007000;
constexpr int kWalHeaderSize = 32;
constexpr int kFrameHeaderSize = 24;
constexpr char kJournalMagic[8] = {'\xd9', '\xd5', '\x05', '\xf9', '\x20', '\xa1', '\x63', '\xd7'};

quint32 bigEndian32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint32 littleEndian32(const uchar* p)
{
    return (quint32(p[3]) << 24) | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | quint32(p[0]);
}

// The log's running checksum over bytes (a multiple of 8), in the byte
// order the log's magic names.
void addChecksum(bool bigEndianWords, const uchar* bytes, qsizetype length, quint32* s)
{
    for (qsizetype i = 0; i + 8 <= length; i += 8) {
        const quint32 a = bigEndianWords ? bigEndian32(bytes + i) : littleEndian32(bytes + i);
        const quint32 b = bigEndianWords ? bigEndian32(bytes + i + 4) : littleEndian32(bytes + i + 4);
        // The second sum takes in the first one just updated, so the order of these two lines
        // matters, and sums wrap at 32 bits. From {0, 0}, the words 1 and 2 give {1, 3}; the same
        // words again give {5, 10}.
        s[0] += a + s[1];
        s[1] += b + s[0];
    }
}

struct ParsedHeader {
    WalHeader header;
    quint32 pageSize = 0;
    bool bigEndianWords = false;
    quint32 checksum[2] = {0, 0};
};

std::optional<ParsedHeader> parseHeader(const QByteArray& bytes)
{
    if (bytes.size() < kWalHeaderSize)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 magic = bigEndian32(p);
    if ((magic & ~1u) != kWalMagic || bigEndian32(p + 4) != kWalVersion)
        return std::nullopt;
    ParsedHeader h;
    h.pageSize = bigEndian32(p + 8);
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 5000 & 4999
    // is not.
    if (h.pageSize < 512 || h.pageSize > 65536 || (h.pageSize & (h.pageSize - 1)) != 0)
        return std::nullopt;
    h.bigEndianWords = (magic & 1u) != 0;
    h.header.checkpointSeq = bigEndian32(p + 12);
    h.header.salt1 = bigEndian32(p + 16);
    h.header.salt2 = bigEndian32(p + 20);
    // The sum covers the 24 bytes before the two stored checksum words. It is kept in the result
    // because the first frame's checksum goes on from it.
    addChecksum(h.bigEndianWords, p, 24, h.checksum);
    if (h.checksum[0] != bigEndian32(p + 24) || h.checksum[1] != bigEndian32(p + 28))
        return std::nullopt;
    return h;
}

} // namespace

std::optional<WalHeader> walHeaderOf(const QString& walPath)
{
    const HeldFile file(walPath);
    if (!file.isOpen())
        return std::nullopt;
    // A log too short for a header gives fewer bytes, which parseHeader refuses.
    const std::optional<ParsedHeader> h = parseHeader(file.readAt(0, kWalHeaderSize));
    if (!h)
        return std::nullopt;
    return h->header;
}

std::optional<WalHeader> walHeaderFrom(const QByteArray& firstBytes)
{
    const std::optional<ParsedHeader> h = parseHeader(firstBytes);
    if (!h)
        return std::nullopt;
    return h->header;
}

WalFrames committedWalFrames(const QString& walPath)
{
    WalFrames result;
    const HeldFile file(walPath);
    if (!file.isOpen())
        return result;
    const std::optional<ParsedHeader> h = parseHeader(file.readAt(0, kWalHeaderSize));
    if (!h)
        return result;
    result.header = h->header;
    // The sum runs on from frame to frame and is never reset, so a frame can match only if every
    // frame before it was summed too. Frames must be read in order, none skipped.
    quint32 sum[2] = {h->checksum[0], h->checksum[1]};
    // Pages of the transaction being read wait here until its commit frame; those still waiting
    // when the loop ends are dropped.
    QHash<quint32, QSet<quint64>> pending;
    QHash<quint32, quint64> pendingLast;
    // With pages of 4096 bytes a frame takes 4120, so frames start at 32, 4152, 8272 and so on.
    const qint64 frameSize = kFrameHeaderSize + qint64(h->pageSize);
    for (qint64 offset = kWalHeaderSize;; offset += frameSize) {
        const QByteArray frame = file.readAt(offset, frameSize);
        if (frame.size() != frameSize)
            break;
        const auto* p = reinterpret_cast<const uchar*>(frame.constData());
        const quint32 page = bigEndian32(p);
        // Salts other than the header's mark a frame left from an earlier use of the log, where
        // the current frames end.
        if (page == 0 || bigEndian32(p + 8) != h->header.salt1 || bigEndian32(p + 12) != h->header.salt2)
            break;
        // Only the page number and the size field of the frame's header are summed, then the page
        // itself; the salts and the stored checksum are left out.
        addChecksum(h->bigEndianWords, p, 8, sum);
        addChecksum(h->bigEndianWords, p + kFrameHeaderSize, h->pageSize, sum);
        if (sum[0] != bigEndian32(p + 16) || sum[1] != bigEndian32(p + 20))
            break;
        const quint64 hash = pageHash(frame.constData() + kFrameHeaderSize, h->pageSize);
        // A page written twice in one transaction keeps both hashes here, but only the later one
        // in pendingLast.
        pending[page].insert(hash);
        pendingLast.insert(page, hash);
        if (const quint32 size = bigEndian32(p + 4); size != 0) {   // the frame that commits a transaction
            ++result.commits;
            result.pagesAfter = size;
            for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
                result.pages.insert(it.key());
                result.pageHashes[it.key()].unite(it.value());
            }
            for (auto it = pendingLast.cbegin(); it != pendingLast.cend(); ++it)
                result.lastPageHash.insert(it.key(), it.value());
            pending.clear();
            pendingLast.clear();
        }
    }
    return result;
}

bool journalHoldsChanges(const QString& journalPath)
{
    const HeldFile file(journalPath);
    // A file shorter than 8 bytes gives a shorter array, which never equals the magic.
    return file.isOpen() && file.readAt(0, 8) == QByteArray(kJournalMagic, 8);
}

JournalImages rollbackJournalImages(const QString& journalPath)
{
    JournalImages result;
    const HeldFile file(journalPath);
    if (!file.isOpen())
        return result;
    const qint64 size = file.size();
    qint64 offset = 0;
    // A journal may hold several headers, each followed by its records.
    while (offset + 28 <= size) {
        const QByteArray header = file.readAt(offset, 28);
        if (header.size() < 28 || !header.startsWith(QByteArray(kJournalMagic, 8)))
            break;
        const auto* p = reinterpret_cast<const uchar*>(header.constData());
        quint32 records = bigEndian32(p + 8);
        const quint32 checksumStart = bigEndian32(p + 12);
        const quint32 originalPages = bigEndian32(p + 16);
        const quint32 sectorSize = bigEndian32(p + 20);
        const quint32 pageSize = bigEndian32(p + 24);
        // A later header must also name the page size of the first one, as the images gathered are
        // all of one size.
        if (sectorSize < 32 || sectorSize > 65536 || pageSize < 512 || pageSize > 65536
            || (pageSize & (pageSize - 1)) != 0 || (result.pageSize && pageSize != result.pageSize))
            break;
        // Only the first header sets the original size; those after it do not change it.
        if (!result.pageSize) {
            result.pageSize = pageSize;
            result.originalPages = originalPages;
        }
        // A record is the page number (4 bytes), the page and its checksum (4 bytes).
        const qint64 recordSize = 8 + qint64(pageSize);
        // The header takes up a whole sector, so its records start one sector on.
        offset += sectorSize;
        // This value stands for a count that was not written, so the records are counted from the
        // bytes left: 2576 bytes with a sector of 512 and records of 1032 give 2.
        if (records == 0xffffffffu)
            records = quint32((size - offset) / recordSize);
        bool whole = true;
        for (quint32 i = 0; i < records; ++i, offset += recordSize) {
            const QByteArray record = file.readAt(offset, recordSize);
            if (record.size() != recordSize) {
                whole = false;
                break;
            }
            const auto* r = reinterpret_cast<const uchar*>(record.constData());
            const quint32 page = bigEndian32(r);
            quint32 sum = checksumStart;
            // The checksum samples every 200th byte, counted back from the page's end: a page of
            // 1024 adds bytes 824, 624, 424, 224 and 24 to the header's start value.
            for (qint64 at = qint64(pageSize) - 200; at > 0; at -= 200)
                sum += r[4 + at];
            if (page == 0 || sum != bigEndian32(r + 4 + pageSize)) {
                whole = false;
                break;
            }
            // The first image of a page wins, being the oldest; a later one does not replace it.
            if (!result.pageHashes.contains(page)) {
                result.pageHashes.insert(page, pageHash(record.constData() + 4, pageSize));
                if (page == 1)
                    result.firstPage = record.mid(4, pageSize);
            }
        }
        // After a broken record the place of the next header cannot be relied on, so the walk
        // ends.
        if (!whole)
            break;
        // The next header starts at the next sector.
        offset = (offset + sectorSize - 1) / sectorSize * sectorSize;
    }
    return result;
}

} // namespace arq::db
