#include "reports/engine/report_rows.h"

namespace arq::report {

std::shared_ptr<ReportTable> rowsOf(const db::Recordset& rs, const QStringList& fields)
{
    auto table = std::make_shared<ReportTable>(fields);
    if (!rs.isOpen())
        return table;
    QVector<int> source;
    for (const QString& f : fields)
        source << rs.fieldIndex(f);
    const qint64 rows = rs.rawRowCount();
    table->reserve(rows);
    QVariantList values;
    values.reserve(fields.size());
    for (qint64 r = 0; r < rows; ++r) {
        values.clear();
        for (int f : source)
            values << (f >= 0 ? rs.rawValue(r, f) : QVariant());
        table->addRow(values);
    }
    return table;
}

} // namespace arq::report
