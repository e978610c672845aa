#pragma once
// The general text form of a stored value, as reports and exports write it
// under the user's regional settings: Null is empty; dates the short date,
// with the time of day when it is not midnight; numbers in plain decimal
// notation with the regional decimal separator, no grouping and no currency
// sign; Yes/No values as True and False; texts as they are.
#include "platform/db/schema_registry.h"
#include <QLocale>
#include <QString>
#include <QVariant>

namespace arq::wizard {

QString generalText(db::FieldType type, const QVariant& value, const QLocale& locale = QLocale());

} // namespace arq::wizard
