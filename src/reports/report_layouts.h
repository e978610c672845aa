#pragma once
// The thirteen printed layouts of the Reports menu and the Statistics tab,
// built on the report engine. Each function returns the layout with what
// its creation sets (owner name, licence number, custom captions) taken
// from the context, so every print shows the values of that moment.
#include "reports/engine/report.h"
#include <QString>
#include <QStringList>

namespace arq::reports {

struct LayoutContext {
    QString ownerName;          // "lblRegisteredTo"
    QString licenseNumber;      // the bound book's "lblFFLNumber" (shown only when not empty)
    QStringList customCaptions; // "LabelCustom1" .. "LabelCustom8" of the custom description report
};

report::Report rptDescription(const LayoutContext& ctx);
report::Report rptDescriptionCustom(const LayoutContext& ctx);
report::Report rptDescription2(const LayoutContext& ctx);
report::Report rptDescription3(const LayoutContext& ctx);
report::Report rptDescriptionSingle(const LayoutContext& ctx);
report::Report rptStatistics(const LayoutContext& ctx);
report::Report rptBarCodes();
report::Report rptBarCodeLabels();
report::Report rptLabels();
report::Report rptAV05444Labels();
report::Report rptAV05961Labels();
report::Report rptCR1(const LayoutContext& ctx);
report::Report rptCRBlank(const LayoutContext& ctx);

// A person cell of the bound book: the joined name and address, or the
// empty text when it holds nothing but separators (no person).
QString partyText(const QVariant& joined);

} // namespace arq::reports
