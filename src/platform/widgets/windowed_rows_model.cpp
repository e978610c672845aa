/*
 * Serves a grid from database windows of 256 rows, reading a window when a row in it is asked for
 * and is not in memory. data goes through value to rowAt, which looks in the cache and otherwise
 * calls readWindow; that reads on from a neighbouring window's edge row where it can, and through
 * readAlone where it cannot. fetchMore adds windows at the end until a short one shows that all
 * rows are known. These reads happen inside const methods, hence the mutable cache, read order,
 * windows and error. takeRows replaces the whole state, so no row cached under an earlier order
 * survives.
 */
#include "platform/widgets/windowed_rows_model.h"

#include "platform/db/schema_registry.h"
#include "platform/update_log.h"
#include "platform/widgets/recordset_model.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace arq {

WindowedRowsModel::WindowedRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void WindowedRowsModel::takeRows(const db::OrderedWindows& windows, const QVector<db::FieldInfo>& fields,
                                 qint64 known, bool complete, const QVector<Row>& first)
{
    m_windows = windows;
    m_fields = fields;
    m_read.clear();
    m_readOrder.clear();
    m_error.clear();
    m_known = std::max<qint64>(known, 0);
    m_complete = complete;
    if (!first.isEmpty())
        keep(0, {first, -1});
}

void WindowedRowsModel::setRows(const db::OrderedWindows& windows, const QVector<db::FieldInfo>& fields,
                                const QVector<Row>& first)
{
    beginResetModel();
    takeRows(windows, fields, first.size(), first.size() < kWindow, first);
    endResetModel();
}

void WindowedRowsModel::reorder(const db::OrderedWindows& windows, const QVector<Row>& first)
{
    // Rows removed or added at the end and the rest changed, rather than a
    // reset: the grid keeps its columns as they were formatted.
    const qint64 rows = first.size();
    const int before = rowCount();
    // With 600 rows shown and 256 handed in, rows 256 to 599 are removed here. With 100 shown and
    // 256 handed in, rows 100 to 255 are inserted further down.
    if (rows < before) {
        beginRemoveRows({}, int(rows), before - 1);
        m_known = rows;
        endRemoveRows();
    }
    const qint64 shown = std::min<qint64>(m_known, rows);
    takeRows(windows, m_fields, rows, rows < kWindow, first);
    if (rows > shown) {
        // takeRows has already set the new count. It goes back to the old one until
        // beginInsertRows has been called, because views expect the count to change between the
        // begin and end calls.
        m_known = shown;
        beginInsertRows({}, int(shown), int(rows - 1));
        m_known = rows;
        endInsertRows();
    }
    if (rows > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(int(rows - 1), columnCount() - 1));
}

void WindowedRowsModel::clear()
{
    setRows({}, {}, {});
}

qint64 WindowedRowsModel::rowsHeld() const
{
    qint64 held = 0;
    for (const Block& block : m_read)
        held += block.rows.size();
    return held;
}

bool WindowedRowsModel::readWindow(qint64 window, qint64 count, QVector<Row>* rows, bool* fromEnd,
                                   qint64* unread) const
{
    using From = db::OrderedWindows::From;
    *fromEnd = false;
    *unread = count;
    // A window is read on from the one before it once that one is whole.
    if (const auto before = m_read.constFind(window - 1); before != m_read.cend() && before->unread >= 0)
        readRest(window - 1);
    // Looked up again, as readRest may have changed the block. An empty last row is a padded one
    // with no key to read on from, so the window after is tried next.
    const auto before = m_read.constFind(window - 1);
    if (before != m_read.cend() && before->rows.size() == kWindow && !before->rows.last().isEmpty())
        return m_windows.read(From::After, m_windows.keyOf(before->rows.last()), count, rows);
    const auto after = m_read.constFind(window + 1);
    if (after != m_read.cend() && !after->rows.isEmpty() && !after->rows.first().isEmpty()) {
        *fromEnd = true;
        return m_windows.read(From::Before, m_windows.keyOf(after->rows.first()), count, rows);
    }
    return readAlone(window, count, rows, unread);
}

bool WindowedRowsModel::readAlone(qint64 window, qint64 count, QVector<Row>* rows, qint64* unread) const
{
    using From = db::OrderedWindows::From;
    *unread = count;
    if (window == 0)
        return m_windows.read(From::Start, {}, count, rows);
    // With no neighbour to start from, the key of the window's first row is looked up by position:
    // window 3 starts at row 768. An empty key means no row is there now, which is no failure;
    // rowAt pads the window with empty rows.
    QVariantList key;
    if (!m_windows.keyAt(window * kWindow, &key))
        return false;
    return key.isEmpty() || m_windows.read(From::AtOrAfter, key, count, rows);
}

void WindowedRowsModel::readRest(qint64 window) const
{
    const auto it = m_read.find(window);
    if (it == m_read.end() || it->unread < 0)
        return;
    // Marked as read before the read itself, so a failure leaves the rows empty and is not tried
    // again on each paint. In a window of 256 rows with unread at 100, the 156 rows after row 99
    // are read. An offset of 0 has no row before it to read on from.
    const qint64 offset = std::exchange(it->unread, -1);
    if (offset <= 0)
        return;
    QVector<Row> rows;
    if (!m_windows.read(db::OrderedWindows::From::After, m_windows.keyOf(it->rows.at(offset - 1)),
                        it->rows.size() - offset, &rows))
        noteReadFailure();
    for (qsizetype i = 0; i < rows.size() && offset + i < it->rows.size(); ++i)
        it->rows[offset + i] = rows.at(i);
}

void WindowedRowsModel::keep(qint64 window, const Block& block) const
{
    m_read.insert(window, block);
    // A window kept again moves to the newest place and is listed once. At most 64 windows of 256
    // rows, 16384 rows, stay in memory.
    m_readOrder.removeAll(window);
    m_readOrder.append(window);
    while (m_readOrder.size() > kWindowsKept)
        m_read.remove(m_readOrder.takeFirst());
}

void WindowedRowsModel::noteReadFailure() const
{
    // The grid cannot ask while it paints: the rows not read show empty and
    // the first failure since the rows were set goes to the update log.
    if (m_error.isError() || !m_windows.lastError().isError())
        return;   // told already, or no error: rows gone since they were counted
    m_error = m_windows.lastError();
    // The class name without its namespace; metaObject is virtual, so a model built on this one
    // can be told apart in the log.
    const QString model = QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1);
    writeUpdateLog(errorLine(model, m_error.number, m_error.description));
}

// The pointer leads into the cache and holds only until the next read, which may drop or change
// that window. Use it at once, as value does.
const WindowedRowsModel::Row* WindowedRowsModel::rowAt(qint64 row) const
{
    if (row < 0 || row >= m_known || !readable())
        return nullptr;
    const qint64 window = row / kWindow;
    const qint64 start = window * kWindow;
    if (!m_read.contains(window)) {
        // The last window may be short: with 600 rows known, window 2 starts at 512 and has 88
        // rows. Missing rows are padded at the front when the read ran backwards, so that those
        // read keep their places.
        const qint64 count = std::min(kWindow, m_known - start);
        QVector<Row> rows;
        bool fromEnd = false;
        qint64 unread = count;
        if (!readWindow(window, count, &rows, &fromEnd, &unread))
            noteReadFailure();
        // Rows gone since they were counted show empty.
        if (rows.size() < count)
            rows.insert(fromEnd ? 0 : rows.size(), count - rows.size(), Row());
        rows.resize(count);
        keep(window, {rows, unread < count ? unread : -1});
    }
    // Rows before unread are served as they are; the rest of the window is read only when one of
    // them is asked for.
    if (const qint64 unread = m_read.constFind(window)->unread; unread >= 0 && row - start >= unread)
        readRest(window);
    const auto it = m_read.constFind(window);
    const qint64 at = row - start;
    return at < it->rows.size() ? &it->rows.at(at) : nullptr;
}

QVariant WindowedRowsModel::value(qint64 row, int field) const
{
    const Row* r = rowAt(row);
    if (!r || field < 0 || field >= m_fields.size())
        return QVariant();
    return db::fromStorage(m_fields.at(field).type, r->value(field));
}

int WindowedRowsModel::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int WindowedRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::min<qint64>(m_known, INT_MAX));
}

int WindowedRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant WindowedRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_fields.size())
        return QVariant();
    // Other roles are turned away before value is called, so asking for a colour or a tooltip
    // cannot cause a read.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole)
        return QVariant();
    return db::RecordsetModel::cellData(m_fields.at(index.column()).type, value(index.row(), index.column()), role);
}

QVariant WindowedRowsModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role == Qt::DisplayRole && o == Qt::Horizontal && section >= 0 && section < m_fields.size())
        return m_fields.at(section).name;
    return QAbstractTableModel::headerData(section, o, role);
}

bool WindowedRowsModel::canFetchMore(const QModelIndex& parent) const
{
    // Row numbers in the view are int, so there must be room for one more whole window below
    // INT_MAX.
    return !parent.isValid() && m_windows.isOpen() && !m_complete && m_known < INT_MAX - kWindow;
}

void WindowedRowsModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // With 512 rows known, the next window is number 2. A failed read leaves no rows and so counts
    // as the end, which stops the view from asking again until the rows are set anew.
    const qint64 window = m_known / kWindow;
    QVector<Row> rows;
    bool fromEnd = false;
    qint64 unread = kWindow;
    if (!readWindow(window, kWindow, &rows, &fromEnd, &unread)) {
        noteReadFailure();
        rows.clear();
    }
    m_complete = rows.size() < kWindow;
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(m_known), int(m_known + rows.size() - 1));
    keep(window, {rows, -1});
    m_known += rows.size();
    endInsertRows();
}

} // namespace arq
