/*
 * Finds a person by name parts or by business name and lets the user settle ties. Both public
 * look-ups hand a row test to one shared walk, which requeries the recordset and adds an entry to
 * a dialog's list for each matching row. The dialog is shown only for two or more matches, and the
 * row number opening the chosen entry is read back as the result.
 */
#include "transactions/select_person.h"
#include "transactions/frmSelectPerson.h"
#include "transactions/rules/person_match.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include <QListWidget>
#include <functional>
#include <memory>

namespace arq {

// The row number must stay first and be followed by a comma, because lookUp parses it back from
// the chosen entry. Empty columns keep their separators: row 12 with "Ann", "Smith" and no prefix
// or mi starts "12,  Ann  Smith, ".
QString namesakeEntry(qint64 row, const db::Recordset& persons)
{
    auto t = [&](const char* column) { return persons.text(QString::fromLatin1(column)); };
    return QString::number(row) + QStringLiteral(", ")
        + t("prefix") + QLatin1Char(' ') + t("firstName") + QLatin1Char(' ') + t("mi") + QLatin1Char(' ')
        + t("lastName") + QStringLiteral(", ")
        + t("suffix") + QLatin1Char(' ') + t("BusName") + QStringLiteral(", ")
        + t("LicenseNo") + QStringLiteral(", ") + t("Street1");
}

namespace {

using RowTest = std::function<bool(const db::Recordset&)>;

qint64 lookUp(db::Recordset& persons, const RowTest& matches)
{
    auto dialog = std::make_unique<frmSelectPerson>();
    qint64 result = -1;
    // The persons not read again: nobody is chosen, and nobody is "not found".
    if (persons.requery().failed())
        return kPersonsUnread;
    const qint64 count = persons.recordCount();
    if (count <= 0)
        return result;

    persons.moveFirst();
    // Used only when exactly one row matches; it is then that row's number.
    qint64 lastMatch = -1;
    for (qint64 i = 1; i <= count && !persons.eof(); ++i) {
        // Null columns read as empty text; the rows are only read.
        if (matches(persons)) {
            lastMatch = i;
            dialog->ComboPerson->addItem(namesakeEntry(i, persons));
        }
        persons.moveNext();
    }

    const int entries = dialog->ComboPerson->count();
    if (entries == 1) {
        result = lastMatch;
    } else if (entries >= 2) {
        // Closing the dialog without OK chooses nobody, whatever was selected.
        if (prompts().exec(dialog.get()) == QDialog::Accepted) {
            // "12, Dr Ann B Smith, ..." is cut at the first comma to "12" and gives row 12. Text
            // that is no number, or a number outside 1..count, leaves the result at -1.
            const QString chosen = dialog->selectedText();
            const qsizetype comma = chosen.indexOf(QLatin1Char(','));
            bool ok = false;
            const qint64 row = (comma < 0 ? chosen : chosen.left(comma)).toLongLong(&ok);
            if (ok && row >= 1 && row <= count)
                result = row;
        }
    }

    // The walk moved the recordset on, so it is put back on the chosen row: for row 3, first row
    // plus 2.
    if (result >= 1) {
        persons.moveFirst();
        persons.move(result - 1);
    } else if (!persons.eof()) {
        persons.moveLast();
        persons.moveNext();
    }
    return result;
}

} // namespace

qint64 selectPersonByName(db::Recordset& persons, const QString& lastName, const QString& firstName,
                          const QString& prefix, const QString& mi, const QString& suffix)
{
    // An empty name part is no wildcard: it matches only rows where that column is blank too.
    return lookUp(persons, [&](const db::Recordset& rs) {
        return samePersonText(rs.text(QStringLiteral("prefix")), prefix)
            && samePersonText(rs.text(QStringLiteral("firstName")), firstName)
            && samePersonText(rs.text(QStringLiteral("mi")), mi)
            && samePersonText(rs.text(QStringLiteral("lastName")), lastName)
            && samePersonText(rs.text(QStringLiteral("suffix")), suffix);
    });
}

qint64 selectPersonByBusName(db::Recordset& persons, const QString& busName)
{
    // An empty busName therefore matches every person without a business name.
    return lookUp(persons, [&](const db::Recordset& rs) {
        return samePersonText(rs.text(QStringLiteral("BusName")), busName);
    });
}

} // namespace arq
