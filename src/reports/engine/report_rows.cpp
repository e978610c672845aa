#include "reports/engine/report_rows.h"

#include <algorithm>

namespace arq::report {

namespace {

// Rows copied at a time: a page or two of a list.
constexpr qint64 kRowsPerCopy = 256;

QStringList heldFields(const db::Recordset& rs, const QStringList& fields)
{
    QStringList held;
    for (const QString& f : fields)
        if (rs.isOpen() && rs.fieldIndex(f) >= 0)
            held << f;
    return held;
}

} // namespace

RecordsetRows::RecordsetRows(const db::Recordset& rs, const QStringList& fields)
    : m_copy(heldFields(rs, fields))
{
    if (!rs.isOpen())
        return;
    for (const QString& f : m_copy.fields())
        m_source << rs.fieldIndex(f);
    m_rows = rs.rawRowCount();
    m_copy.reserve(m_rows);
    if (m_rows == 0)
        return;
    m_rs = &rs;
    // Watching the rows changes nothing in them.
    m_watched = const_cast<db::Recordset*>(&rs);
    m_alive = rs.lifeToken();
    // Called inside the recordset's own notice, so it only copies; the
    // listener is removed with these rows.
    m_listener = m_watched->addResetListener([this](bool before) {
        if (before)
            copyThrough(m_rows - 1);
    });
}

RecordsetRows::~RecordsetRows()
{
    if (m_listener && !m_alive.expired())
        m_watched->removeResetListener(m_listener);
}

QVariant RecordsetRows::value(qint64 row, int field) const
{
    if (row >= m_copy.rowCount() && row < m_rows)
        copyThrough(std::max(row, m_copy.rowCount() + kRowsPerCopy - 1));
    return m_copy.value(row, field);
}

void RecordsetRows::copyThrough(qint64 row) const
{
    if (!m_rs)
        return;
    const qint64 end = std::min(m_rows, row + 1);
    QVariantList values;
    values.reserve(m_source.size());
    for (qint64 r = m_copy.rowCount(); r < end; ++r) {
        values.clear();
        for (int f : m_source)
            values << m_rs->rawValue(r, f);
        m_copy.addRow(values);
    }
    if (m_copy.rowCount() >= m_rows)
        m_rs = nullptr;
}

std::shared_ptr<RecordsetRows> rowsOf(const db::Recordset& rs, const QStringList& fields)
{
    return std::make_shared<RecordsetRows>(rs, fields);
}

} // namespace arq::report
