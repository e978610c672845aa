#include "lookups/lookup_fillers.h"

#include "lookups/combo_lists.h"
#include "platform/app_state.h"
#include "platform/db/recordset.h"

#include <QComboBox>

namespace arq {

bool fillSortedLookup(QComboBox* combo, std::unique_ptr<db::Recordset> AppState::*rs, const char* column)
{
    return fillLookupCombo(combo, (app().*rs).get(), QLatin1String(column), true);
}

bool fillConditionList(QComboBox* combo)
{
    db::Recordset* rs = app().adoNRAConditionsRS.get();
    if (!combo)
        return false;
    const QString shown = comboText(combo);
    return fillLookupCombo(combo, rs, QStringLiteral("ConditionCode"), false, [&](const db::Recordset& row) {
        if (row.isNull(QStringLiteral("Description")) || row.isNull(QStringLiteral("ConditionCode")))
            return;
        if (row.text(QStringLiteral("ConditionCode")) == shown)
            combo->setToolTip(row.text(QStringLiteral("Description")));
    });
}

QString getConditionDescription(const QString& code)
{
    db::Recordset* rs = app().adoNRAConditionsRS.get();
    if (!rs || !rs->isOpen() || rs->recordCount() <= 0)
        return QString();
    rs->moveFirst();
    while (!rs->eof()) {
        if (!rs->isNull(QStringLiteral("Description")) && !rs->isNull(QStringLiteral("ConditionCode"))
            && rs->text(QStringLiteral("ConditionCode")) == code)
            return rs->text(QStringLiteral("Description"));
        rs->moveNext();
    }
    return QString();
}

} // namespace arq
