/*
 * Feeds the statistics grid window by window, around one row whose values are already in hand.
 * setRows stores that seed row, readAlone places it in its window without fetching it, and openRow
 * reopens a shown row through its key.
 */
#include "reports/statistics_model.h"

#include <algorithm>

namespace arq {

StatisticsGridModel::StatisticsGridModel(const std::unique_ptr<db::Connection>& connection, QObject* parent)
    : WindowedRowsModel(parent), m_connection(connection)
{
}

void StatisticsGridModel::setRows(const db::OrderedWindows& windows, const QVector<db::FieldInfo>& fields,
                                  qint64 rows, qint64 seedRow, const Row& seed)
{
    beginResetModel();
    // Row -1 lies in no window, so without a seed readAlone leaves the work to the base class.
    m_seedRow = seed.isEmpty() ? -1 : seedRow;
    m_seed = seed;
    takeRows(windows, fields, rows, true, {});
    endResetModel();
}

void StatisticsGridModel::clear()
{
    setRows({}, {}, 0);
}

bool StatisticsGridModel::readable() const
{
    // m_connection refers to the owner's slot, so a connection replaced there no longer matches
    // the windows' own.
    return !fields().isEmpty() && m_connection.get() == windows().connection();
}

bool StatisticsGridModel::readAlone(qint64 window, qint64 count, QVector<Row>* rows, qint64* unread) const
{
    const qint64 start = window * kWindow;
    if (m_seedRow < start || m_seedRow >= start + count)
        return WindowedRowsModel::readAlone(window, count, rows, unread);
    // The grid shows the seed's row at the foot of its rows: the rows
    // before it first, the rest of the window when they are shown.
    db::OrderedWindows& w = windowsToRead();
    const qint64 before = m_seedRow - start;
    const bool ok = w.read(db::OrderedWindows::From::Before, w.keyOf(m_seed), before, rows);
    // With the window starting at 200 and the seed at 250, 50 rows are wanted; if 47 come, three
    // empty ones go in front so the seed keeps index 50.
    if (rows->size() < before)
        rows->insert(0, before - rows->size(), Row());
    rows->append(m_seed);
    *unread = before + 1;
    return ok;
}

QVariantList StatisticsGridModel::keyOfRow(qint64 row) const
{
    const Row* r = rowAt(row);
    // An empty row yields no key, and openRow then returns false without touching rs.
    return r && !r->isEmpty() ? windows().keyOf(*r) : QVariantList();
}

bool StatisticsGridModel::openRow(db::Recordset& rs, qint64 row) const
{
    const QVariantList key = keyOfRow(row);
    return !key.isEmpty() && windows().openRow(rs, key);
}

} // namespace arq
