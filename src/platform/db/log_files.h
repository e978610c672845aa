#pragma once
// Reads the logs SQLite leaves beside a database file without opening the
// database: the write-ahead log's header and the frames SQLite would apply
// (those whose salts and checksums hold, up to the last commit), and
// whether a rollback journal is one SQLite would roll back.
#include "platform/db/file_identity.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

namespace arq::db {

// The header of the write-ahead log at walPath, when it is one SQLite
// accepts (its magic, version and checksum).
std::optional<WalHeader> walHeaderOf(const QString& walPath);
// The same, of the log's first 32 bytes.
std::optional<WalHeader> walHeaderFrom(const QByteArray& firstBytes);

struct WalFrames {
    std::optional<WalHeader> header;
    qint64 commits = 0;        // transactions SQLite would apply
    QSet<quint32> pages;       // the pages they write
    QHash<quint32, QSet<quint64>> pageHashes;   // each page's contents in them (pageHash)
    QHash<quint32, quint64> lastPageHash;       // each page's contents after the last of them
    quint32 pagesAfter = 0;    // the database's size in pages after the last of them
    bool holdsChanges() const { return commits > 0; }
};
WalFrames committedWalFrames(const QString& walPath);

// Whether the rollback journal at path holds changes SQLite would roll back
// (its header's magic is there).
bool journalHoldsChanges(const QString& journalPath);

// What a rollback journal would write back: the page images whose
// checksums hold, as SQLite reads them, and the size in pages of the
// database before the writer began.
struct JournalImages {
    quint32 pageSize = 0;
    quint32 originalPages = 0;
    QByteArray firstPage;                  // the image of page 1, when it holds one
    QHash<quint32, quint64> pageHashes;    // each page's image (pageHash)
};
JournalImages rollbackJournalImages(const QString& journalPath);

} // namespace arq::db
