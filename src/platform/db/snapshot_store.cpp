/*
 * Keeps rows as one long run of fixed-size cells spread over heap blocks, a cell being found by
 * row * stride + column. Numbers lie in the cell itself, while text and blob bytes are copied to
 * separate blocks and the cell keeps pointer and length. The column count has to be set with reset
 * before rows are added; reset also frees the bytes that earlier utf8 pointers refer to. Positions
 * are not range-checked, so callers must stay within rows() and stride().
 */
#include "platform/db/snapshot_store.h"
#include <QString>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sqlite3.h>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace arq::db::detail {

// Memory from malloc and from aligned_alloc is both given back with free, so one deleter serves
// either kind of block.
void SnapshotStore::FreeBlock::operator()(void* p) const
{
    std::free(p);
}

SnapshotStore::Block SnapshotStore::allocate(qint64 bytes)
{
    if (bytes < kBigBytes)
        return Block(static_cast<char*>(std::malloc(size_t(bytes))));
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 2 MiB + 1
    // byte would become 4 MiB.
    void* p = std::aligned_alloc(size_t(kBigBytes), size_t((bytes + kBigBytes - 1) / kBigBytes * kBigBytes));
#ifdef MADV_HUGEPAGE
    if (p)
        madvise(p, size_t(bytes), MADV_HUGEPAGE);
#endif
    return Block(static_cast<char*>(p));
}

void SnapshotStore::reset(int stride)
{
    m_cells.clear();
    m_text.clear();
    m_count = 0;
    // With no bytes free, the next keep opens a new block instead of writing to one that is gone.
    m_textFree = 0;
    m_textBlock = 0;
    m_stride = stride;
}

void SnapshotStore::release()
{
    reset(0);
    m_cells.shrink_to_fit();
    m_text.shrink_to_fit();
}

// Returns the next cell unset; the caller fills it in. The first block takes cells 0 to 4095, the
// next is added at cell 4096 and further ones every 131072 cells.
SnapshotStore::Cell& SnapshotStore::push()
{
    if (m_count == 0 && m_cells.empty())
        m_cells.push_back({allocate(kFirstCells * qint64(sizeof(Cell)))});
    else if (m_count >= kFirstCells && (m_count - kFirstCells) % kBigCells == 0
             && qint64(m_cells.size()) == 1 + (m_count - kFirstCells) / kBigCells)
        m_cells.push_back({allocate(kBigBytes)});
    // A failed block stays at the back of m_cells, so a retry adds no other and throws here again.
    if (!m_cells.back().mem)
        throw std::bad_alloc();
    return at(m_count++);
}

const char* SnapshotStore::keep(const char* p, qint64 n)
{
    if (n == 0)
        return nullptr;
    if (n > kSmallText / 4) {
        // a long value gets a block of its own, placed before the open block
        Block own(static_cast<char*>(std::malloc(size_t(n))));
        if (!own)
            throw std::bad_alloc();
        std::memcpy(own.get(), p, size_t(n));
        const char* at = own.get();
        // The last block must remain the one m_textFree refers to. Inserting moves only the owning
        // pointers, not the bytes, so pointers in cells stay valid.
        m_text.insert(m_text.empty() ? m_text.end() : m_text.end() - 1, std::move(own));
        return at;
    }
    // The rest of the old block is given up. A value that gets here has at most 16 KiB, so it fits
    // any new block.
    if (n > m_textFree) {
        // small blocks first, large ones once the recordset proves large
        m_textBlock = m_text.size() < 8 ? kSmallText : kBigBytes;
        m_text.push_back(allocate(m_textBlock));
        if (!m_text.back())
            throw std::bad_alloc();
        m_textFree = m_textBlock;
    }
    char* dst = m_text.back().get() + (m_textBlock - m_textFree);
    std::memcpy(dst, p, size_t(n));
    m_textFree -= n;
    return dst;
}

void SnapshotStore::appendRow(sqlite3_stmt* st)
{
    for (int c = 0; c < m_stride; ++c) {
        Cell& cell = push();
        cell.len = 0;
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER:
            cell.kind = Int;
            cell.i = sqlite3_column_int64(st, c);
            break;
        case SQLITE_FLOAT:
            cell.kind = Real;
            cell.d = sqlite3_column_double(st, c);
            break;
        case SQLITE_TEXT: {
            // SQLite's pointer does not outlive the next step, so the bytes are copied at once.
            // The length is asked for after the text, because fetching the text may convert the
            // value.
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            cell.kind = Text;
            cell.len = quint32(sqlite3_column_bytes(st, c));
            cell.p = keep(p, cell.len);
            break;
        }
        case SQLITE_BLOB: {
            const char* p = static_cast<const char*>(sqlite3_column_blob(st, c));
            cell.kind = Blob;
            cell.len = quint32(sqlite3_column_bytes(st, c));
            cell.p = keep(p, cell.len);
            break;
        }
        default:
            cell.kind = Null;
            cell.i = 0;
        }
    }
}

void SnapshotStore::appendNullRow()
{
    for (int c = 0; c < m_stride; ++c) {
        Cell& cell = push();
        cell.kind = Null;
        cell.i = 0;
        cell.len = 0;
    }
}

QVariant SnapshotStore::get(qint64 row, int col) const
{
    // A row may straddle two blocks: with 3 columns, row 1365 takes cells 4095 to 4097.
    const Cell& c = at(row * m_stride + col);
    switch (c.kind) {
    case Int: return QVariant(c.i);
    case Real: return QVariant(c.d);
    case Text: return QVariant(c.len ? QString::fromUtf8(c.p, qsizetype(c.len)) : QString(QLatin1String("")));
    case Blob: return QVariant(QByteArray(c.p, qsizetype(c.len)));
    default: return QVariant();
    }
}

bool SnapshotStore::isNull(qint64 row, int col) const
{
    return at(row * m_stride + col).kind == Null;
}

bool SnapshotStore::wholeNumber(qint64 row, int col, qint64* value) const
{
    const Cell& c = at(row * m_stride + col);
    if (c.kind != Int)
        return false;
    *value = c.i;
    return true;
}

const char* SnapshotStore::utf8(qint64 row, int col, qsizetype* length) const
{
    const Cell& c = at(row * m_stride + col);
    *length = c.kind == Text ? qsizetype(c.len) : 0;
    if (c.kind != Text)
        return nullptr;
    // Empty text has no stored bytes; "" keeps it apart from a cell without text.
    return c.p ? c.p : "";
}

// Overwrites a cell in place. New text gets fresh bytes while the old ones stay until reset, so
// repeated edits make the store grow.
void SnapshotStore::set(qint64 row, int col, const QVariant& v)
{
    Cell& c = at(row * m_stride + col);
    c.len = 0;
    if (!v.isValid() || v.isNull()) {
        c.kind = Null;
        c.i = 0;
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Bool: case QMetaType::Long: case QMetaType::Short: case QMetaType::UShort:
        c.kind = Int;
        c.i = v.toLongLong();
        return;
    case QMetaType::Double: case QMetaType::Float:
        c.kind = Real;
        c.d = v.toDouble();
        return;
    // Types not listed above, dates included, are stored as the text QVariant::toString gives.
    default: {
        const bool blob = v.typeId() == QMetaType::QByteArray;
        const QByteArray bytes = blob ? v.toByteArray() : v.toString().toUtf8();
        c.kind = blob ? Blob : Text;
        c.len = quint32(bytes.size());
        c.p = keep(bytes.constData(), bytes.size());
    }
    }
}

} // namespace arq::db::detail
