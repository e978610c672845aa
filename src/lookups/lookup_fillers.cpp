/*
 * Fills a look-up combo box from a recordset and finds the description that belongs to a condition
 * code; both fillers hand the work to fillLookupCombo, while the description search walks the rows
 * itself.
 */
#include "lookups/lookup_fillers.h"

#include "lookups/combo_lists.h"
#include "platform/db/recordset.h"

#include <QComboBox>

namespace arq {

bool fillSortedLookup(QComboBox* combo, db::Recordset* rs, const char* column)
{
    return fillLookupCombo(combo, rs, QLatin1String(column), true);
}

bool fillConditionList(QComboBox* combo, db::Recordset* rs)
{
    if (!combo)
        return false;
    // Taken before the fill starts, so that each row is compared with the text the user saw.
    const QString shown = comboText(combo);
    return fillLookupCombo(combo, rs, QStringLiteral("ConditionCode"), false, [&](const db::Recordset& row) {
        if (row.isNull(QStringLiteral("Description")) || row.isNull(QStringLiteral("ConditionCode")))
            return;
        if (row.text(QStringLiteral("ConditionCode")) == shown)
            combo->setToolTip(row.text(QStringLiteral("Description")));
    });
}

QString getConditionDescription(db::Recordset& rs, const QString& code)
{
    if (!rs.isOpen() || rs.recordCount() <= 0)
        return QString();
    // The search starts at the first row wherever the cursor stood, so repeated calls find the
    // same row.
    rs.moveFirst();
    while (!rs.eof()) {
        if (!rs.isNull(QStringLiteral("Description")) && !rs.isNull(QStringLiteral("ConditionCode"))
            && rs.text(QStringLiteral("ConditionCode")) == code)
            return rs.text(QStringLiteral("Description"));
        rs.moveNext();
    }
    return QString();
}

} // namespace arq
