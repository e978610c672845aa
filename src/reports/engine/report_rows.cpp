#include "reports/engine/report_rows.h"

namespace arq::report {

std::shared_ptr<ReportTable> rowsOf(const db::Recordset& rs, const QStringList& fields)
{
    if (!rs.isOpen())
        return std::make_shared<ReportTable>(fields);
    QStringList held;
    QVector<int> source;
    for (const QString& f : fields) {
        const int i = rs.fieldIndex(f);
        if (i >= 0) {
            held << f;
            source << i;
        }
    }
    auto table = std::make_shared<ReportTable>(held);
    const qint64 rows = rs.rawRowCount();
    table->reserve(rows);
    QVariantList values;
    values.reserve(fields.size());
    for (qint64 r = 0; r < rows; ++r) {
        values.clear();
        for (int f : source)
            values << rs.rawValue(r, f);
        table->addRow(values);
    }
    return table;
}

} // namespace arq::report
