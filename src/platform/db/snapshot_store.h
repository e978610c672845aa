#pragma once
// The rows of a recordset snapshot in compact form: numbers inline, text and
// blobs in one shared buffer. Values become QVariants only when read, so
// opening a large recordset costs little more than reading it once.
#include <QByteArray>
#include <QVariant>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace arq::db::detail {

class SnapshotStore {
public:
    void reset(int stride);
    int stride() const { return m_stride; }
    qint64 rows() const { return m_stride ? m_count / m_stride : 0; }
    void appendRow(sqlite3_stmt* st);   // the statement's current row
    void appendNullRow();
    QVariant get(qint64 row, int col) const;
    bool isNull(qint64 row, int col) const;
    // The whole number a cell holds; false for Null, text, blobs and reals.
    bool wholeNumber(qint64 row, int col, qint64* value) const;
    // The text a cell holds as UTF-8 (nullptr and 0 for a cell without text).
    const char* utf8(qint64 row, int col, qsizetype* length) const;
    void set(qint64 row, int col, const QVariant& v);
    void release();

private:
    enum Kind : quint8 { Null, Int, Real, Text, Blob };
    struct Cell {
        union { qint64 i; double d; const char* p; };
        quint32 len;
        Kind kind;
    };
    static_assert(sizeof(Cell) == 16);
    // Blocks that never move, so growing costs no copies. The first block is
    // small (most recordsets hold a few rows); later ones are large and asked
    // to be backed by huge pages, which makes filling them far cheaper.
    static constexpr qint64 kFirstCells = 1 << 12;
    static constexpr qint64 kBigBytes = 2 << 20;
    static constexpr qint64 kBigCells = kBigBytes / 16;
    static constexpr qint64 kSmallText = 64 << 10;
    Cell& at(qint64 i) { return const_cast<Cell&>(static_cast<const SnapshotStore*>(this)->at(i)); }
    const Cell& at(qint64 i) const
    {
        if (i < kFirstCells)
            return m_cells[0].get()[i];
        i -= kFirstCells;
        return m_cells[size_t(1 + i / kBigCells)].get()[i % kBigCells];
    }
    Cell& push();
    const char* keep(const char* p, qint64 n);

    struct FreeBlock { void operator()(void* p) const; };
    using Block = std::unique_ptr<char[], FreeBlock>;
    static Block allocate(qint64 bytes);
    struct CellBlock {
        Block mem;
        Cell* get() const { return reinterpret_cast<Cell*>(mem.get()); }
    };
    std::vector<CellBlock> m_cells;
    std::vector<Block> m_text;
    qint64 m_count = 0;
    qint64 m_textFree = 0;   // bytes left in the last text block
    qint64 m_textBlock = 0;  // size of the last text block
    int m_stride = 0;
};

} // namespace arq::db::detail
