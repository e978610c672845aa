#pragma once
// The item selector caption: Manufacturer, Model, Type, CalOrGauge, SerialNo
// and Importer of a Firearm row, each followed by one blank (a Null column
// adds only the blank), then "(Bar Code = ", the key and ")".
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace arq::db {
class Recordset;
}

namespace arq {

// The caption of the current row. A recordset without rows gives an empty
// text; one standing before its first or after its last row first moves to
// its first row.
QString itemSelectCaption(db::Recordset& rs);

// Builds captions of rows of one recordset without moving it.
class ItemCaptionBuilder {
public:
    // keyField names the column that holds the item key.
    explicit ItemCaptionBuilder(const db::Recordset& rs, const QString& keyField = QStringLiteral("seqKey"));
    bool valid() const { return m_valid; }
    QString currentRow() const;                // the current row's caption
    QString atRow(qint64 row) const;           // by 0-based position in the current order
    QVariant keyAt(qint64 row) const;          // seqKey by position

private:
    const db::Recordset& m_rs;
    int m_fields[7] = {-1, -1, -1, -1, -1, -1, -1};
    bool m_valid = false;
};

// The key that a caption names in its bar-code part, or nullopt when the
// text does not end with one.
std::optional<qint64> keyOfItemCaption(const QString& caption);

// The position of the first of the captions that holds text anywhere (letter
// case counts), or -1; with an empty text, the first caption. Only the first
// count captions are searched (all when count is negative).
qsizetype firstCaptionContaining(const QStringList& captions, const QString& text, qsizetype count = -1);

} // namespace arq
