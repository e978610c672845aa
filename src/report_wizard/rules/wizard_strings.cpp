/*
 * Looks up the wizard's fixed texts by number and keeps its per-user switches in a settings store.
 * resourceString reads one table entry, and loadResText calls it repeatedly to join texts that run
 * over several numbers. The switches go through one store helper, so that reading and writing meet
 * at the same place.
 */
#include "report_wizard/rules/wizard_strings.h"

#include <QHash>
#include <QSettings>

namespace arq::wizard {

namespace {
const QHash<int, QString>& table()
{
    // Built on the first call and only read afterwards.
    static const QHash<int, QString> t = {
        {10, QStringLiteral("Wizard Template")},
        {15, QStringLiteral("Wizard Template...")},
        {100, QStringLiteral("Help")},
        {101, QStringLiteral("Cancel")},
        {102, QStringLiteral("< &Back")},
        {103, QStringLiteral("&Next >")},
        {104, QStringLiteral("&Finish")},
        {1000, QStringLiteral("Introduction")},
        {1001, QStringLiteral("The Report Wizard will help you build and run custom reports.")},
        {1002, QStringLiteral("&Skip this screen in the future.")},
        {2000, QStringLiteral("Step 1")},
        {2001, QStringLiteral("Load a saved report or start a new one.")},
        {2002, QStringLiteral("Step 2")},
        {2003, QStringLiteral("Select which of the available fields you want to appear in the report.")},
        {2004, QStringLiteral("Step 3")},
        {2005, QStringLiteral("Specify the order for the fields to appear in the report where the top field will "
                              "appear on the left and the rest will follow to the right until the bottom field which "
                              "will appear the furthest to the right.")},
        {2006, QStringLiteral("Step 4")},
        {2007, QStringLiteral("Specify filter criteria.  If no criteria are selected all fields will appear with a "
                              "default sort.")},
        {2008, QStringLiteral("Step 5")},
        {3000, QStringLiteral("Finished!")},
        {3001, QStringLiteral("The Report Wizard is finished collecting information.\r\n\r\n_")},
        {3002, QStringLiteral("You can now Preview, Print and/or save your report. \r\n Press Finish to exit.")},
        {3003, QStringLiteral("Save current settings as default")},
        {10000, QStringLiteral("??? Created")},
        {10001, QStringLiteral("The ??? has been created.")},
        {10002, QStringLiteral("Don't show this dialog in the future.")},
        {10003, QStringLiteral("OK")},
        {20000, QStringLiteral("(None)")},
        {30000, QStringLiteral("Finished")},
        {30001, QStringLiteral("You must ... before you can continue.")},
    };
    return t;
}

QSettings wizardStore()
{
    // QSettings can be neither copied nor moved, so this return relies on C++17 building the
    // object directly in the caller.
    return QSettings(QStringLiteral("Arquebel"), QStringLiteral("Wizards"));
}
} // namespace

// An unknown number gives an empty string and adds nothing to the table.
QString resourceString(int id) { return table().value(id); }

QString loadResText(int id)
{
    QString out;
    // Number 3001 ends with "_", so asking for it gives its text up to the mark followed by that
    // of 3002, where the run stops. A number without text also ends the run, and the guard stops a
    // longer one after 100 parts.
    for (int guard = 0; guard < 100; ++guard, ++id) {
        const QString part = resourceString(id);
        if (!part.endsWith(QLatin1Char('_')))
            return out + part;
        out += part.left(part.size() - 1);
    }
    return out;
}

QString wizardSetting(const QString& key)
{
    // A key that was never set reads as an empty string, the same as one stored empty.
    return wizardStore().value(QStringLiteral("WizardTemplate/") + key).toString();
}

void setWizardSetting(const QString& key, const QString& value)
{
    QSettings s = wizardStore();
    s.setValue(QStringLiteral("WizardTemplate/") + key, value);
}

} // namespace arq::wizard
