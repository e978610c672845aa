#pragma once
// The rows of a recordset for a report: the preview stays open while the
// recordset is reopened by the next command, so the rows are copied. They
// are copied a share at a time as the layout reads them, so that the first
// page shows without waiting for the copy of every row; before the
// recordset changes (reopened, sorted, filtered, closed or destroyed) the
// rows not yet copied are copied as they stand.
#include "platform/db/recordset.h"
#include "reports/engine/report.h"
#include <memory>

namespace arq::report {

class RecordsetRows : public ReportData {
public:
    // The named columns of every row of the recordset (in its current
    // order); a name the recordset lacks is left out, so that laying a
    // report out over the rows finds the missing column. A closed recordset
    // gives no rows.
    RecordsetRows(const db::Recordset& rs, const QStringList& fields);
    ~RecordsetRows() override;
    RecordsetRows(const RecordsetRows&) = delete;
    RecordsetRows& operator=(const RecordsetRows&) = delete;

    qint64 rowCount() const override { return m_rows; }
    int fieldIndex(const QString& name) const override { return m_copy.fieldIndex(name); }
    QVariant value(qint64 row, int field) const override;
    // How many rows are copied so far.
    qint64 rowsCopied() const { return m_copy.rowCount(); }

private:
    void copyThrough(qint64 row) const;
    mutable const db::Recordset* m_rs = nullptr;   // the recordset while rows are left to copy
    db::Recordset* m_watched = nullptr;            // told of its changes through m_listener
    std::weak_ptr<const void> m_alive;             // the watched recordset's life
    int m_listener = 0;
    QVector<int> m_source;                 // recordset column of each copied column
    qint64 m_rows = 0;
    mutable ReportTable m_copy;
};

// The rows as above.
std::shared_ptr<RecordsetRows> rowsOf(const db::Recordset& rs, const QStringList& fields);

} // namespace arq::report
