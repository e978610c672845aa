/*
 * Chooses between two fixed literals by profile for the wizard's window captions and for one
 * procedure name in an error line.
 */
#include "report_wizard/rules/wizard_profile.h"

namespace arq::wizard {

namespace {
// Every profile but Program gets the second literal, so a new profile would print the server
// texts.
QString pick(Profile p, const char* program, const char* server)
{
    return QString::fromLatin1(p == Profile::Program ? program : server);
}
} // namespace

QString previewCaption(Profile p)
{
    return pick(p, " Arquebel - Report Wizard Preview Report", " Report Wizard Preview Report");
}
QString formatCaption(Profile p)
{
    return pick(p, " Arquebel - Select Report Format Options", "Select Report Format Options");
}
QString fontCaption(Profile p)
{
    return pick(p, " Arquebel - Report Wizard Font Properties", " Report Wizard Font Properties");
}
QString criteriaCaption(Profile p)
{
    return pick(p, " Arquebel - Report Wizard Criteria", " Report Wizard Criteria");
}
QString auxOpenerName(Profile p) { return pick(p, "openXTAuxRecordsets", "openAuxRecordsets"); }

} // namespace arq::wizard
