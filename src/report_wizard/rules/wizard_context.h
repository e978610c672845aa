#pragma once
// The wizard's working context: the opener of the wizard keeps one (the
// program's main window, or the library's own object) and hands it to the
// wizard's window, which hands it to the windows it opens. It works on the
// collection connection of the databases handed in.
#include "report_wizard/rules/report_query.h"
#include "report_wizard/rules/wizard_profile.h"
#include "platform/rule_notice.h"
#include <QString>
#include <memory>
#include <optional>

namespace arq::db {
class Connection;
}

namespace arq {
struct Databases;
struct AuxRecordsets;
}

namespace arq::wizard {

struct WizardContext {
    ReportDescription report;
    // The folder of the wizard's log and of the HTML preview: the program's
    // data folder, or the collection's folder in the server profile.
    QString folder;
    // The nine extra item columns the program's catalogue inserts.
    QString extraFields;
    // The program's, unless the Rubrion library started the wizard.
    Profile profile = Profile::Program;
    // The databases whose collection connection the wizard works on, handed
    // in by whoever starts the wizard; while it is nullptr the wizard has no
    // connection.
    Databases* databases = nullptr;
    // The custom-field recordsets the wizard opens and reads the item
    // headings from: the main window's or the library's, handed in with the
    // databases (a set of the wizard's own when none was).
    std::shared_ptr<AuxRecordsets> customFields;
};

// The connection the wizard works on (the databases' adoMainConn); null when closed.
db::Connection* wizardConnection(const WizardContext& context);

// Appends one line, ended by CR LF, to arqbReportWriter.log in the context's
// folder. When the file cannot be written, the program profile hands back
// the notice the user is shown (the file's error) and goes on; the server
// profile goes on silently (nullopt).
[[nodiscard]] std::optional<RuleNotice> logWrite(const WizardContext& context, const QString& text);
QString wizardLogPath(const WizardContext& context);

// Opens, on the wizard's connection, each of the twelve custom-field
// recordsets that is not open (in the context's set, made when it has
// none). Stops at the first failure, writes its error
// line to the wizard's log and returns false with the reason; a log that
// could not be written adds its notice to notices.
bool openXTAuxRecordsets(WizardContext& context, QString* error = nullptr, RuleNotices* notices = nullptr);

// A new use of the wizard: fresh report objects (the catalogue built from
// the item custom headings, an empty report query), clauses emptied. The
// headings come from auxFirearmHeadings as the custom-field recordset holds
// them (or, when it is not open, from the table in its stored order).
// Failures as openXTAuxRecordsets'.
bool startNewReport(WizardContext& context, QString* error = nullptr, RuleNotices* notices = nullptr);
// Loads the current headings and rebuilds the catalogue text.
void rebuildCatalogue(const WizardContext& context, ReportDescription& r);

} // namespace arq::wizard
