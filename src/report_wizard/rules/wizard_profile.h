#pragma once
// The two builds of the report wizard: inside the program, and inside the
// Rubrion library that offers the wizard to other programs. The build fixes
// which one is in force (ARQ_WIZARD_SERVER); the rules take the profile as an
// argument so that both can be checked in one test run.
#include <QString>

namespace arq::wizard {

enum class Profile { Program, Server };

constexpr Profile buildProfile()
{
#ifdef ARQ_WIZARD_SERVER
    return Profile::Server;
#else
    return Profile::Program;
#endif
}

// The design captions that differ between the builds.
QString previewCaption(Profile p);    // " Arquebel - Report Wizard Preview Report" / " Report Wizard Preview Report"
QString formatCaption(Profile p);     // " Arquebel - Select Report Format Options" / "Select Report Format Options"
QString fontCaption(Profile p);       // " Arquebel - Report Wizard Font Properties" / " Report Wizard Font Properties"
QString criteriaCaption(Profile p);   // " Arquebel - Report Wizard Criteria" / " Report Wizard Criteria"
// The procedure name of the custom-field opener's error line.
QString auxOpenerName(Profile p);     // "openXTAuxRecordsets" / "openAuxRecordsets"
// Whether the export dialog offers the HTML page as a format.
inline bool exportOffersHtml(Profile p) { return p == Profile::Server; }

} // namespace arq::wizard
