#include "lookups/lookup_fillers.h"

#include "lookups/combo_lists.h"
#include "main_window/frmCollection.h"
#include "platform/app_state.h"
#include "platform/db/recordset.h"

#include <QComboBox>

namespace arq {

namespace {

bool fillSorted(QComboBox* frmCollection::*combo, std::unique_ptr<db::Recordset> AppState::*rs,
                const char* column)
{
    return fillLookupCombo(frmCollection::instance()->*combo, (app().*rs).get(), QLatin1String(column), true);
}

} // namespace

bool loadComboManufacturer()
{
    return fillSorted(&frmCollection::ComboManufacturer, &AppState::adoManufacturerRS, "MFGCode");
}
bool loadComboImporter() { return fillSorted(&frmCollection::ComboImporter, &AppState::adoImporterRS, "IMPCode"); }
bool loadComboModel() { return fillSorted(&frmCollection::ComboModel, &AppState::adoModelRS, "Model"); }
bool loadComboType() { return fillSorted(&frmCollection::ComboType, &AppState::adoTypeRS, "Type"); }
bool loadComboCalOrGauge()
{
    return fillSorted(&frmCollection::ComboCalOrGauge, &AppState::adoCalOrGaugeRS, "CalOrGauge");
}
bool loadComboNationality()
{
    return fillSorted(&frmCollection::ComboNationality, &AppState::adoCountryRS, "LongName");
}
bool loadComboMetalFinish()
{
    return fillSorted(&frmCollection::ComboMetalFinish, &AppState::adoMetalFinishRS, "Finish");
}
bool loadComboStockOrGripType()
{
    return fillSorted(&frmCollection::ComboStockOrGripType, &AppState::adoStockOrGripTypeRS, "Type");
}
bool loadComboStorageLocation()
{
    return fillSorted(&frmCollection::ComboStorageLocation, &AppState::adoStorageLocationRS, "Location");
}
bool loadComboAppraisedBy()
{
    return fillSorted(&frmCollection::comboAppraisedBy, &AppState::adoAppraiserRS, "appraiser");
}
bool loadComboRecCity() { return fillSorted(&frmCollection::ComboRecCity, &AppState::adoCityRS, "City"); }
bool loadComboDispCity() { return fillSorted(&frmCollection::ComboDispCity, &AppState::adoCityRS, "City"); }
bool loadComboRecState() { return fillSorted(&frmCollection::ComboRecState, &AppState::adoStateRS, "State"); }
bool loadComboDispState() { return fillSorted(&frmCollection::ComboDispState, &AppState::adoStateRS, "State"); }
bool loadComboRecZip() { return fillSorted(&frmCollection::ComboRecZip, &AppState::adoZipRS, "Zip"); }
bool loadComboDispZip() { return fillSorted(&frmCollection::ComboDispZip, &AppState::adoZipRS, "Zip"); }
bool loadComboDispID() { return fillSorted(&frmCollection::ComboDispID, &AppState::adoDispIDRS, "DispID"); }
bool loadComboDispAlienRes()
{
    return fillSorted(&frmCollection::ComboDispAlienRes, &AppState::adoAlienRS, "ResDOC");
}

bool loadComboCondition()
{
    QComboBox* combo = frmCollection::instance()->comboCondition;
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
