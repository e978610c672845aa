#include "reports/statistics_model.h"

#include "platform/db/schema_registry.h"
#include "platform/update_log.h"
#include "platform/widgets/recordset_model.h"

#include <algorithm>
#include <climits>

namespace arq {

namespace {

// Windows kept at once; the oldest read goes first.
constexpr qsizetype kWindowsKept = 64;

} // namespace

StatisticsGridModel::StatisticsGridModel(const std::unique_ptr<db::Connection>& connection, QObject* parent)
    : QAbstractTableModel(parent), m_connection(connection)
{
}

void StatisticsGridModel::setRows(const db::OrderedWindows& windows, const QVector<db::FieldInfo>& fields,
                                  qint64 rows, qint64 seedRow, const db::OrderedWindows::Row& seed)
{
    beginResetModel();
    m_windows = windows;
    m_fields = fields;
    m_rows = std::max<qint64>(rows, 0);
    m_seedRow = seed.isEmpty() ? -1 : seedRow;
    m_seed = seed;
    m_read.clear();
    m_readOrder.clear();
    m_unread.clear();
    m_error.clear();
    endResetModel();
}

void StatisticsGridModel::clear()
{
    setRows({}, {}, 0);
}

void StatisticsGridModel::readWindow(qint64 window) const
{
    using From = db::OrderedWindows::From;
    const qint64 start = window * kWindow;
    const qint64 end = std::min(start + kWindow, m_rows);
    const qint64 count = end - start;
    // A window is read on from the one before it once that one is whole.
    if (m_unread.contains(window - 1))
        readRest(window - 1);
    QVector<db::OrderedWindows::Row> rows;
    bool ok = true;
    bool fromEnd = false;   // the rows read end at the window's end
    qint64 unread = end;    // the first row left unread
    if (const auto before = m_read.constFind(window - 1); before != m_read.cend() && !before->isEmpty()) {
        ok = m_windows.read(From::After, m_windows.keyOf(before->last()), count, &rows);
    } else if (const auto after = m_read.constFind(window + 1); after != m_read.cend() && !after->isEmpty()) {
        ok = m_windows.read(From::Before, m_windows.keyOf(after->first()), count, &rows);
        fromEnd = true;
    } else if (m_seedRow >= start && m_seedRow < end) {
        // The grid shows the seed's row at the foot of its rows: the rows
        // before it first, the rest of the window when they are shown.
        ok = m_windows.read(From::Before, m_windows.keyOf(m_seed), m_seedRow - start, &rows);
        if (rows.size() < m_seedRow - start)
            rows.insert(0, m_seedRow - start - rows.size(), db::OrderedWindows::Row());
        rows.append(m_seed);
        unread = m_seedRow + 1;
    } else if (start == 0) {
        ok = m_windows.read(From::Start, {}, count, &rows);
    } else {
        QVariantList key;
        ok = m_windows.keyAt(start, &key) && !key.isEmpty() && m_windows.read(From::AtOrAfter, key, count, &rows);
    }
    if (!ok)
        noteReadFailure();
    // Rows gone since the count was taken show empty.
    if (rows.size() < count)
        rows.insert(fromEnd ? 0 : rows.size(), count - rows.size(), db::OrderedWindows::Row());
    rows.resize(count);
    m_read.insert(window, rows);
    if (unread < end)
        m_unread.insert(window, unread);
    m_readOrder.append(window);
    while (m_readOrder.size() > kWindowsKept) {
        const qint64 oldest = m_readOrder.takeFirst();
        m_read.remove(oldest);
        m_unread.remove(oldest);
    }
}

void StatisticsGridModel::noteReadFailure() const
{
    // The grid cannot ask while it paints: the rows not read show empty and
    // the first failure since the rows were set goes to the update log.
    if (m_error.isError() || !m_windows.lastError().isError())
        return;   // told already, or no error: rows gone since the count was taken
    m_error = m_windows.lastError();
    writeUpdateLog(errorLine(QStringLiteral("StatisticsGridModel"), m_error.number, m_error.description));
}

void StatisticsGridModel::readRest(qint64 window) const
{
    const qint64 from = m_unread.take(window);
    auto it = m_read.find(window);
    if (it == m_read.end() || from <= window * kWindow)
        return;
    const qint64 offset = from - window * kWindow;
    QVector<db::OrderedWindows::Row> rows;
    if (!m_windows.read(db::OrderedWindows::From::After, m_windows.keyOf(it->at(offset - 1)), it->size() - offset,
                        &rows))
        noteReadFailure();
    for (qsizetype i = 0; i < rows.size() && offset + i < it->size(); ++i)
        (*it)[offset + i] = rows.at(i);
}

const db::OrderedWindows::Row* StatisticsGridModel::rowAt(qint64 row) const
{
    if (row < 0 || row >= m_rows || m_fields.isEmpty() || m_connection.get() != m_windows.connection())
        return nullptr;
    const qint64 window = row / kWindow;
    if (!m_read.contains(window))
        readWindow(window);
    if (const auto unread = m_unread.constFind(window); unread != m_unread.cend() && row >= *unread)
        readRest(window);
    const auto it = m_read.constFind(window);
    return it == m_read.cend() ? nullptr : &it->at(row - window * kWindow);
}

QVariant StatisticsGridModel::value(qint64 row, int field) const
{
    const db::OrderedWindows::Row* r = rowAt(row);
    if (!r || field < 0 || field >= m_fields.size())
        return QVariant();
    return db::fromStorage(m_fields.at(field).type, r->value(field));
}

QVariantList StatisticsGridModel::keyOfRow(qint64 row) const
{
    const db::OrderedWindows::Row* r = rowAt(row);
    return r && !r->isEmpty() ? m_windows.keyOf(*r) : QVariantList();
}

bool StatisticsGridModel::openRow(db::Recordset& rs, qint64 row) const
{
    const QVariantList key = keyOfRow(row);
    return !key.isEmpty() && m_windows.openRow(rs, key);
}

int StatisticsGridModel::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int StatisticsGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::min<qint64>(m_rows, INT_MAX));
}

int StatisticsGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant StatisticsGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_fields.size())
        return QVariant();
    const db::FieldType type = m_fields.at(index.column()).type;
    switch (role) {
    case Qt::DisplayRole:
        return db::RecordsetModel::displayText(type, value(index.row(), index.column()));
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        switch (type) {
        case db::FieldType::Text: case db::FieldType::Memo: case db::FieldType::Date: case db::FieldType::YesNo:
            return QVariant();
        default:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        }
    default:
        return QVariant();
    }
}

QVariant StatisticsGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role == Qt::DisplayRole && o == Qt::Horizontal && section >= 0 && section < m_fields.size())
        return m_fields.at(section).name;
    return QAbstractTableModel::headerData(section, o, role);
}

} // namespace arq
