#include "platform/widgets/windowed_rows_model.h"

#include "platform/db/schema_registry.h"
#include "platform/update_log.h"
#include "platform/widgets/recordset_model.h"

#include <algorithm>
#include <climits>

namespace arq {

WindowedRowsModel::WindowedRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void WindowedRowsModel::takeFirst(const QVector<Row>& first)
{
    m_read.clear();
    m_readOrder.clear();
    m_error.clear();
    m_known = first.size();
    m_complete = first.size() < kWindow;
    if (!first.isEmpty())
        keep(0, first);
}

void WindowedRowsModel::setRows(const db::OrderedWindows& windows, const QVector<db::FieldInfo>& fields,
                                const QVector<Row>& first)
{
    beginResetModel();
    m_windows = windows;
    m_fields = fields;
    takeFirst(first);
    endResetModel();
}

void WindowedRowsModel::reorder(const db::OrderedWindows& windows, const QVector<Row>& first)
{
    // Rows removed or added at the end and the rest changed, rather than a
    // reset: the grid keeps its columns as they were formatted.
    const qint64 rows = first.size();
    const int before = rowCount();
    if (rows < before) {
        beginRemoveRows({}, int(rows), before - 1);
        m_known = rows;
        endRemoveRows();
    }
    const qint64 shown = std::min<qint64>(m_known, rows);
    m_windows = windows;
    takeFirst(first);
    if (rows > shown) {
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
    for (const QVector<Row>& rows : m_read)
        held += rows.size();
    return held;
}

bool WindowedRowsModel::readWindow(qint64 window, QVector<Row>* rows) const
{
    using From = db::OrderedWindows::From;
    const auto before = m_read.constFind(window - 1);
    if (before != m_read.cend() && before->size() == kWindow && !before->last().isEmpty())
        return m_windows.read(From::After, m_windows.keyOf(before->last()), kWindow, rows);
    const auto after = m_read.constFind(window + 1);
    if (after != m_read.cend() && !after->isEmpty() && !after->first().isEmpty())
        return m_windows.read(From::Before, m_windows.keyOf(after->first()), kWindow, rows);
    if (window == 0)
        return m_windows.read(From::Start, {}, kWindow, rows);
    QVariantList key;
    if (!m_windows.keyAt(window * kWindow, &key))
        return false;
    return key.isEmpty() || m_windows.read(From::AtOrAfter, key, kWindow, rows);
}

void WindowedRowsModel::keep(qint64 window, const QVector<Row>& rows) const
{
    m_read.insert(window, rows);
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
        return;
    m_error = m_windows.lastError();
    writeUpdateLog(errorLine(QStringLiteral("WindowedRowsModel"), m_error.number, m_error.description));
}

const WindowedRowsModel::Row* WindowedRowsModel::rowAt(qint64 row) const
{
    if (row < 0 || row >= m_known || !m_windows.isOpen())
        return nullptr;
    const qint64 window = row / kWindow;
    if (!m_read.contains(window)) {
        QVector<Row> rows;
        if (!readWindow(window, &rows))
            noteReadFailure();
        // Rows gone since they were first read show empty.
        rows.resize(std::min(kWindow, m_known - window * kWindow));
        keep(window, rows);
    }
    const QVector<Row>& rows = m_read[window];
    const qint64 at = row - window * kWindow;
    return at < rows.size() ? &rows.at(at) : nullptr;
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
    return !parent.isValid() && m_windows.isOpen() && !m_complete && m_known < INT_MAX - kWindow;
}

void WindowedRowsModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const qint64 window = m_known / kWindow;
    QVector<Row> rows;
    if (!readWindow(window, &rows)) {
        noteReadFailure();
        rows.clear();
    }
    m_complete = rows.size() < kWindow;
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(m_known), int(m_known + rows.size() - 1));
    keep(window, rows);
    m_known += rows.size();
    endInsertRows();
}

} // namespace arq
