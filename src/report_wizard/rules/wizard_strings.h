#pragma once
// The wizard's numbered texts (the same table in both builds).
#include <QString>

namespace arq::wizard {

// One text by number; empty when there is none.
QString resourceString(int id);
// One text from one or more consecutive numbers: a text that ends with "_"
// goes on with the next number (the "_" dropped).
QString loadResText(int id);

// The per-user switches of the wizard: application "Wizards", section
// "WizardTemplate".
QString wizardSetting(const QString& key);                 // "IntroductionScreen" / "ConfirmScreen"
void setWizardSetting(const QString& key, const QString& value);

} // namespace arq::wizard
