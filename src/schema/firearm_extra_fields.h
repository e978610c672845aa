#pragma once
// The select-list fragment of the nine extra item columns (metal finish to
// insured value) that the report and statistics SELECTs put after their own
// item columns. Start-up keeps a copy in the run's session
// (Session::firearmExtraFields).
#include <QString>

namespace arq {

QString firearmExtraFields();

} // namespace arq
