#pragma once
// The support e-mail address that the failure messages name: the setting
// "support/email", with a default.
#include <QString>

namespace arq {

QString supportEmail();
QString defaultSupportEmail();

} // namespace arq
