#pragma once
// The two places the report wizard runs: inside the program, and inside the
// Rubrion library that offers the wizard to other programs. Both use the one
// wizard library; the Rubrion library puts its context in the server profile
// when it starts (WizardContext::profile). The rules take the profile as an
// argument so that both can be checked in one test run.
#include <QString>

namespace arq::wizard {

enum class Profile { Program, Server };

// The design captions that differ between the two profiles.
QString previewCaption(Profile p);    // " Arquebel - Report Wizard Preview Report" / " Report Wizard Preview Report"
QString formatCaption(Profile p);     // " Arquebel - Select Report Format Options" / "Select Report Format Options"
QString fontCaption(Profile p);       // " Arquebel - Report Wizard Font Properties" / " Report Wizard Font Properties"
QString criteriaCaption(Profile p);   // " Arquebel - Report Wizard Criteria" / " Report Wizard Criteria"
// The procedure name of the custom-field opener's error line.
QString auxOpenerName(Profile p);     // "openXTAuxRecordsets" / "openAuxRecordsets"
// Whether the export dialog offers the HTML page as a format.
inline bool exportOffersHtml(Profile p) { return p == Profile::Server; }

} // namespace arq::wizard
