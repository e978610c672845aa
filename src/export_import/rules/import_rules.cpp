/*
 * Reads a delimited text of one kind record by record and inserts its rows inside one transaction,
 * so a run that fails or is cancelled leaves none of them behind. ImportRun::run chooses the
 * import method for the kind; that method pulls records through nextRecord, cuts them where the
 * kind has several fields, converts the values and hands them to a RowInserter. It returns true
 * only when the text was read to its end, and run commits on nothing else. The error methods fill
 * the shared outcome and return false, so a caller can pass their result straight up.
 */
#include "export_import/rules/import_rules.h"

#include "export_import/rules/data_kinds.h"
#include "export_import/rules/import_text.h"
#include "platform/db/connection.h"
#include "platform/db/schema_registry.h"
#include "schema/schema.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace arq::expimp {

namespace {

// The two leading blanks set it off from the sentence it is appended to; where it is passed on its
// own they are trimmed.
const QString kNothingImported = QStringLiteral("  Nothing was imported.");

// Removes leading and trailing space characters (tabs and other white space stay).
QString trimSpaces(const QString& s)
{
    // b and e bound the kept part, with e just past it. A text of blanks alone ends with b equal
    // to e and gives an empty string.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

QString plural(qint64 n, const char* one, const char* many)
{
    return QString::number(n) + u' ' + QLatin1String(n == 1 ? one : many);
}

// A cause as the end of a sentence: one full stop, not two.
QString sentence(const QString& cause)
{
    return cause.endsWith(u'.') ? cause : cause + u'.';
}

// The first control character of a line that no collection value holds (tab
// is a character of a value, and a line break inside a quoted value belongs
// to it); -1 when there is none.
qsizetype controlCharacterAt(const QString& line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\r' && c != u'\n')
            return i;
    }
    return -1;
}

// ---- reading a field ----------------------------------------------------------

// Empty gives Null; otherwise a number in the program's form or the user's.
std::optional<QVariant> readNumber(const QString& field)
{
    const QString s = field.trimmed();
    // The three outcomes differ: a Null variant is an empty field and goes into the row, a value
    // is a number, and std::nullopt is unreadable text that the caller reports as a type error.
    if (s.isEmpty())
        return QVariant();
    bool ok = false;
    // The C form is tried first, so "1.5" means the same on every machine. "1,5" fails there and
    // is then read as 1.5 under a locale with a decimal comma.
    double v = QLocale::c().toDouble(s, &ok);
    if (!ok)
        v = QLocale::system().toDouble(s, &ok);
    if (!ok)
        return std::nullopt;
    return QVariant(v);
}

// Empty gives Null; otherwise a date and time (midnight when the text has
// no time), stored in the one ISO form of the collection.
std::optional<QVariant> readDate(const QString& field)
{
    if (field.trimmed().isEmpty())
        return QVariant();
    const QVariant v = db::parseDateValue(field);
    if (!v.isValid())
        return std::nullopt;
    // A bare date becomes midnight UTC, so callers can rely on a date and time whether or not the
    // text named a time.
    if (v.typeId() == QMetaType::QDate)
        return QVariant(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
    return v;
}

// True or False in any letter case, or a number (0 is off, any other on).
std::optional<bool> readSwitch(const QString& field)
{
    const QString s = field.trimmed();
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // An empty field is no number either, so it ends in std::nullopt and a type error, unlike the
    // empty number or date, which becomes Null. "0.5" counts as on.
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    if (!ok)
        return std::nullopt;
    return v != 0;
}

// ---- writing rows -----------------------------------------------------------

// One prepared INSERT into a collection table; values are put in the storage
// form of their column, and an empty text goes in as Null where the column
// refuses the empty text.
class RowInserter {
public:
    RowInserter(db::Connection& conn, const QString& table, const QStringList& columns)
        : m_conn(conn), m_query(conn.database())
    {
        const db::SchemaRegistry& reg = db::SchemaRegistry::collection();
        QStringList quoted, marks;
        // Marks, column definitions and the values later given to insert share this one order;
        // position i means the same column in all three.
        for (const QString& c : columns) {
            quoted << db::quoteIdent(c);
            marks << QStringLiteral("?");
            m_defs << reg.column(table, c);
        }
        m_prepared = m_query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(db::quoteIdent(table), quoted.join(QStringLiteral(", ")),
                                              marks.join(QStringLiteral(", "))));
        // A failed prepare is kept here and shows at the first insert, which returns false with
        // this error. A text without rows to insert therefore does not report it.
        if (!m_prepared)
            m_error = m_conn.errorOf(m_query.lastError());
    }

    bool insert(const QVariantList& values)
    {
        if (!m_prepared)
            return false;
        for (int i = 0; i < values.size(); ++i) {
            QVariant v = values[i];
            // A column without a definition has its value bound as it came. The test for empty
            // text comes first, since the text branch after it would keep "" as it is: with
            // allowZeroLength off "" becomes Null, with it on it stays "".
            if (const db::ColumnDef* def = m_defs.value(i)) {
                if (v.typeId() == QMetaType::QString && v.toString().isEmpty() && !def->allowZeroLength)
                    v = QVariant();
                else if (def->type == db::FieldType::Text || def->type == db::FieldType::Memo)
                    v = db::isNullValue(v) ? QVariant() : QVariant(v.toString());
                else
                    v = db::toStorage(def->type, v);
            }
            m_query.bindValue(i, db::Connection::bindForm(v));
        }
        if (!m_query.exec()) {
            m_error = m_conn.errorOf(m_query.lastError());
            return false;
        }
        // Holds the key of the latest row of this inserter, so a caller that links other rows to
        // it must read it before the next insert.
        m_lastId = m_query.lastInsertId().toLongLong();
        return true;
    }

    qint64 lastId() const { return m_lastId; }
    const db::DbError& error() const { return m_error; }

private:
    const db::Connection& m_conn;
    QSqlQuery m_query;
    // One pointer per column, null where the registry gave none. The definitions are not owned
    // here.
    QList<const db::ColumnDef*> m_defs;
    bool m_prepared = false;
    db::DbError m_error;
    qint64 m_lastId = 0;
};

// ---- one run ----------------------------------------------------------------

class ImportRun {
public:
    ImportRun(db::Connection& conn, const ImportRequest& request, const QString& text, const ImportProgress& progress)
        : m_conn(conn), m_request(request), m_reader(text, request.separator), m_progress(progress)
    {
    }

    // To be called once per object: the reader's position, the counts and the stop flags are not
    // reset.
    ImportOutcome run();

private:
    bool importLookupList(const LookupList& list);
    bool importFirearms();
    bool importBoundBookFirearms();
    bool importPersons(bool boundBook);

    // The next record that is not blank; false at the end of the file, when
    // the user cancelled, or at a line holding a control character.
    bool nextRecord(ImportRecord* record);
    // Whether the loop of records ended at the end of the file: not cancelled,
    // nor stopped by a line that is no text.
    bool readToTheEnd() const { return !m_out.cancelled && !m_stopped; }
    // Cuts the record by a layout of count fields, or fails with the separator message.
    bool cut(const ImportRecord& record, int count, QStringList* fields);

    bool separatorError(const ImportRecord& record, int needed);
    bool controlCharacterError(const ImportRecord& record, qsizetype at);
    bool typeError(const ImportRecord& record, int field, const QString& text, const QString& what);
    bool refused(const ImportRecord& record, const db::DbError& error);
    bool generalError(const QString& why);
    // The general message for a failure of the collection: a full disk told
    // as such.
    bool generalError(const db::DbError& error);

    db::Connection& m_conn;
    ImportRequest m_request;
    RecordReader m_reader;
    ImportProgress m_progress;
    ImportOutcome m_out;
    QString m_manufacturer;     // the manufacturer of the line being read, shown in line messages
    // Counts records, blank ones included, and only while a progress callback is set. It paces the
    // callback and is no result.
    qint64 m_records = 0;
    bool m_stopped = false;     // nextRecord met a line it refuses
};

bool ImportRun::nextRecord(ImportRecord* record)
{
    while (!m_reader.atEnd()) {
        // The callback is asked before every thousandth record is read, and its false cancels the
        // run. The message is set here because the import method just sees its loop end.
        if (m_progress && (++m_records % 1000) == 0 && !m_progress(m_reader.position(), m_reader.size())) {
            m_out.cancelled = true;
            m_out.message = QStringLiteral("Import cancelled.") + kNothingImported;
            return false;
        }
        *record = m_reader.next();
        // The raw line is tested before the test for blank and before any field is used, so a
        // binary file stops at its first such character rather than being inserted as text.
        if (const qsizetype at = controlCharacterAt(record->raw); at >= 0)
            return controlCharacterError(*record, at);
        if (!record->isBlank())
            return true;
    }
    return false;
}

bool ImportRun::controlCharacterError(const ImportRecord& record, qsizetype at)
{
    m_out.failedLine = record.line;
    // nextRecord returns false at the end of the text too. Without this flag the import method
    // would take the stop for the end, and run would commit the rows read so far.
    m_stopped = true;
    // The position is shown counting from 1 and the code as four hexadecimal digits: a form feed
    // at index 4 reads as U+000C at character 5.
    m_out.message = QStringLiteral("Import Error at line %1 [%2]: the line holds the control character U+%3 at "
                                   "character %4, which no text of the collection holds.  Please make sure the import "
                                   "file is a delimited text file.")
                        .arg(QString::number(record.line), m_manufacturer,
                             QStringLiteral("%1").arg(record.raw[at].unicode(), 4, 16, QLatin1Char('0')).toUpper(),
                             QString::number(at + 1))
        + kNothingImported;
    return false;
}

bool ImportRun::separatorError(const ImportRecord& record, int needed)
{
    m_out.failedLine = record.line;
    m_out.message = QStringLiteral("Import Error at line %1 [%2].  Ensure the Field Separator that you specified "
                                   "matches the separator in the import file.  The line holds %3 where %4 are needed.")
                        .arg(QString::number(record.line), m_manufacturer,
                             plural(record.fields.size(), "field", "fields"), QString::number(needed))
        + kNothingImported;
    return false;
}

// field counts from 1, as a user counts in the file. The quoted text is cut to 60 characters, so a
// long field does not swamp the message.
bool ImportRun::typeError(const ImportRecord& record, int field, const QString& text, const QString& what)
{
    m_out.failedLine = record.line;
    m_out.message = QStringLiteral("Invalid data type encountered during import at line %1 [%2]: field %3 (\"%4\") "
                                   "is not %5.  Please make sure numeric fields are numeric and date fields are date in "
                                   "import file.  Perhaps you were trying to import header information.  If so, delete "
                                   "the header information from the text file.")
                        .arg(QString::number(record.line), m_manufacturer, QString::number(field), text.left(60), what)
        + kNothingImported;
    return false;
}

bool ImportRun::refused(const ImportRecord& record, const db::DbError& error)
{
    // Set before the disk test, so the outcome names the line on a full disk as well, though that
    // message does not.
    m_out.failedLine = record.line;
    if (error.diskFull())
        return generalError(error);   // nothing is wrong with the row
    m_out.message = QStringLiteral("Import Error at line %1 [%2]: the collection refused the row: %3")
                        .arg(QString::number(record.line), m_manufacturer, sentence(error.description))
        + kNothingImported;
    return false;
}

bool ImportRun::generalError(const QString& why)
{
    m_out.message = QStringLiteral("Error during Import: ") + sentence(why) + kNothingImported;
    return false;
}

bool ImportRun::generalError(const db::DbError& error)
{
    // Any cause but a full disk goes to the overload above as plain text; both overloads return
    // false.
    if (!error.diskFull())
        return generalError(error.description);
    m_out.message = db::writeFailureText(QStringLiteral("Error during Import."), error,
                                         kNothingImported.trimmed());
    return false;
}

bool ImportRun::cut(const ImportRecord& record, int count, QStringList* fields)
{
    if (record.layout(count, fields))
        return true;
    // Whatever makes layout refuse the record is reported as a separator fault. With a wrong
    // separator a line usually stays in one piece, and the message says 1 field where 23 are
    // needed.
    return separatorError(record, count);
}

// Adds the values the list does not hold yet. The set of held values starts with the table and
// grows with each insert, so repeats inside the file are found as well: "Colt" and "COLT" read
// into an empty list give one row and one duplicate.
bool ImportRun::importLookupList(const LookupList& list)
{
    const bool codeList = !list.description.isEmpty();
    QSet<QString> held;
    {
        // The block ends the query before the inserts on the same connection begin.
        QSqlQuery q(m_conn.database());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(db::quoteIdent(list.column), db::quoteIdent(list.table))))
            return generalError(m_conn.errorOf(q.lastError()));
        while (q.next())
            if (!q.value(0).isNull())
                held.insert(q.value(0).toString().toCaseFolded());
    }
    QStringList columns{list.column};
    if (codeList)
        columns << list.description;
    RowInserter insert(m_conn, list.table, columns);
    ImportRecord record;
    QStringList fields;
    while (nextRecord(&record)) {
        QVariantList values;
        QString value;
        // A code list needs its two fields. In a one-value list a separator may belong to the
        // value: with a comma as separator, Winston, Salem splits into two fields and is taken
        // whole from the raw line, while the same text in quotes is one field and is taken without
        // them.
        if (codeList) {
            if (!cut(record, 2, &fields))
                return false;
            value = fields[0];
            values << fields[0] << fields[1];
        } else {
            // The whole line is the value: a quoted value is read back unquoted.
            value = trimSpaces(record.fields.size() == 1 ? record.fields[0] : record.raw);
            values << value;
        }
        // Serves the messages alone; for the other lists the brackets in them stay empty.
        if (list.kind == u"Manufacturer")
            m_manufacturer = value;
        // A line without a value is passed over and counts neither as added nor as duplicate.
        if (trimSpaces(value).isEmpty())
            continue;
        const QString key = value.toCaseFolded();
        if (held.contains(key)) {
            ++m_out.duplicates;
            continue;
        }
        if (!insert.insert(values))
            return refused(record, insert.error());
        // Entered after the insert has succeeded, so the set matches the rows this transaction
        // holds.
        held.insert(key);
        ++m_out.added;
    }
    // The loop also ends on a cancel or a refused line, and true here would commit a part of the
    // file.
    return readToTheEnd();
}

bool ImportRun::importFirearms()
{
    // Column i takes field i + 2 of the line: curValue is column 9 and so field 11, InsuredValue
    // is column 21 and so field 23. Field 1 is not stored. A column moved here needs its case
    // number in the switch below moved too.
    static const QStringList columns = {
        QStringLiteral("Manufacturer"), QStringLiteral("Importer"), QStringLiteral("Model"), QStringLiteral("SerialNo"),
        QStringLiteral("Type"), QStringLiteral("CalOrGauge"), QStringLiteral("ConditionCode"), QStringLiteral("CondComments"),
        QStringLiteral("Comments"), QStringLiteral("curValue"), QStringLiteral("dateCurValue"), QStringLiteral("CandR"),
        QStringLiteral("AppraisedBy"), QStringLiteral("CustomTag"), QStringLiteral("Nationality"), QStringLiteral("MetalFinish"),
        QStringLiteral("Accessory"), QStringLiteral("DateManufactured"), QStringLiteral("StockOrGripType"),
        QStringLiteral("StorageLocation"), QStringLiteral("HeadSpace"), QStringLiteral("InsuredValue")};
    RowInserter insert(m_conn, QStringLiteral("Firearm"), columns);
    ImportRecord record;
    QStringList fields;
    while (nextRecord(&record)) {
        // Done before the cut, so a "New Item" line is passed over even with a wrong field count,
        // and a separator message can already name the manufacturer. The comparison is exact,
        // letter case included.
        if (record.fields.size() >= 2) {
            m_manufacturer = record.fields[1];
            // An item added blank and never described.
            if (record.fields[1] == u"New Item")
                continue;
        }
        if (!cut(record, 23, &fields))
            return false;
        QVariantList values;
        // Each pass must append exactly one value. A case that adds none or two would shift the
        // later fields into the wrong columns.
        for (int field = 2; field <= 23; ++field) {
            const QString& text = fields[field - 1];
            switch (field) {
            case 11:
            case 23: {
                const auto v = readNumber(text);
                // An empty amount comes back as Null and skips the range test below.
                if (!v)
                    return typeError(record, field, text, QStringLiteral("a number"));
                // An amount the Currency column cannot hold is refused, not stored as Null.
                if (!v->isNull() && !db::currencyInRange(v->toDouble()))
                    return typeError(record, field, text,
                                     QStringLiteral("an amount from -922,337,203,685,477.5807 to 922,337,203,685,477.5807"));
                values << *v;
                break;
            }
            case 12:
            case 19: {
                const auto v = readDate(text);
                if (!v)
                    return typeError(record, field, text, QStringLiteral("a date"));
                // Field 19 loses its time and goes in as text such as 1950-03-07; field 12 keeps
                // date and time.
                if (field == 19 && !v->isNull())   // a text column: the date in its ISO form
                    values << v->toDateTime().date().toString(Qt::ISODate);
                else
                    values << *v;
                break;
            }
            case 13:
            case 18: {
                const auto v = readSwitch(text);
                if (!v)
                    return typeError(record, field, text, QStringLiteral("True, False or a number"));
                values << (*v ? 1 : 0);
                break;
            }
            default:
                // The text goes in as read, blanks included; RowInserter decides whether an empty
                // one becomes Null.
                values << text;
            }
        }
        if (!insert.insert(values))
            return refused(record, insert.error());
        // No duplicate test is made for items. That is why asksBeforeImport puts the question
        // first for the two item kinds.
        ++m_out.added;
    }
    return readToTheEnd();
}

bool ImportRun::importBoundBookFirearms()
{
    // One line can fill three tables: the item itself, then a receipt and a disposition that point
    // to it through ItemSeqKey. The three statements are prepared once and used for each line.
    RowInserter item(m_conn, QStringLiteral("Firearm"),
                     {QStringLiteral("Manufacturer"), QStringLiteral("Importer"), QStringLiteral("Model"),
                      QStringLiteral("SerialNo"), QStringLiteral("Type"), QStringLiteral("CalOrGauge")});
    RowInserter receipt(m_conn, QStringLiteral("Receipt"), {QStringLiteral("ItemSeqKey"), QStringLiteral("Date")});
    RowInserter disposition(m_conn, QStringLiteral("Disposition"), {QStringLiteral("ItemSeqKey"), QStringLiteral("Date")});
    ImportRecord record;
    QStringList fields;
    while (nextRecord(&record)) {
        // value(0) gives an empty text when the record has no fields, where an index would be out
        // of range.
        m_manufacturer = record.fields.value(0);
        if (!cut(record, 8, &fields))
            return false;
        // Both dates are read before the item is inserted, so a bad date is reported before the
        // line has written anything.
        const auto acquired = readDate(fields[6]);
        if (!acquired)
            return typeError(record, 7, fields[6], QStringLiteral("a date"));
        const auto disposed = readDate(fields[7]);
        if (!disposed)
            return typeError(record, 8, fields[7], QStringLiteral("a date"));
        if (!item.insert({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]}))
            return refused(record, item.error());
        // The new item's key must be known before its receipt and disposition can be written.
        const qint64 key = item.lastId();
        // An empty date writes no row in its table. A line with an acquisition date and no
        // disposition date gives one item and one receipt, and counts as one row added.
        if (!acquired->isNull() && !receipt.insert({key, *acquired}))
            return refused(record, receipt.error());
        if (!disposed->isNull() && !disposition.insert({key, *disposed}))
            return refused(record, disposition.error());
        ++m_out.added;
    }
    return readToTheEnd();
}

bool ImportRun::importPersons(bool boundBook)
{
    // The duplicate rule of the person look-ups: the same non-empty licence
    // number, or the same prefix, first name, middle initial, last name,
    // suffix, business name and street 1; each compared without its outer
    // blanks and without regard to letter case.
    auto norm = [](const QString& s) { return trimSpaces(s).toUpper(); };
    // The separator keeps the parts apart: without it "ab", "c" and "a", "bc" would give the same
    // key. It cannot come from the file, since nextRecord refuses control characters.
    auto nameKey = [&](const QStringList& parts) {
        QStringList n;
        for (const QString& p : parts)
            n << norm(p);
        return n.join(QChar(0x1f));
    };
    QSet<QString> licences, names;
    {
        QSqlQuery q(m_conn.database());
        q.setForwardOnly(true);
        // The first seven columns must stand in the order in which the key of a file line is built
        // further down, or no stored person would match. A Null reads as empty text and so equals
        // an empty field.
        if (!q.exec(QStringLiteral("SELECT prefix, firstName, mi, lastName, suffix, busName, Street1, LicenseNo FROM Person")))
            return generalError(m_conn.errorOf(q.lastError()));
        while (q.next()) {
            QStringList parts;
            for (int i = 0; i < 7; ++i)
                parts << q.value(i).toString();
            names.insert(nameKey(parts));
            const QString licence = norm(q.value(7).toString());
            // Empty numbers stay out of the set, or all persons without a licence would count as
            // one.
            if (!licence.isEmpty())
                licences.insert(licence);
        }
    }
    QStringList columns = {QStringLiteral("prefix"), QStringLiteral("lastName"), QStringLiteral("firstName"),
                           QStringLiteral("mi"), QStringLiteral("suffix"), QStringLiteral("busName"),
                           QStringLiteral("Street1"), QStringLiteral("Street2"), QStringLiteral("City"),
                           QStringLiteral("State"), QStringLiteral("Zip"), QStringLiteral("Country"),
                           QStringLiteral("LicenseNo"), QStringLiteral("nonLicenseID"), QStringLiteral("nonLicenseDOB"),
                           QStringLiteral("AlienResidenceDoc")};
    if (!boundBook)
        columns << QStringLiteral("Known");
    RowInserter insert(m_conn, QStringLiteral("Person"), columns);
    // The layouts differ in fields 2 to 4: the bound book has first name, middle initial, last
    // name, the plain one last name, first name, middle initial. So "Ann", "B", "Lee" in the first
    // and "Lee", "Ann", "B" in the second are the same person. Fields 5 to 16 are the same in
    // both, and field 17 belongs to the plain layout alone.
    const int count = boundBook ? 16 : 17;
    // Fields of prefix, last name, first name and middle initial in each layout (1-based).
    const int fPrefix = 1, fLast = boundBook ? 4 : 2, fFirst = boundBook ? 2 : 3, fMi = boundBook ? 3 : 4;
    ImportRecord record;
    QStringList fields;
    while (nextRecord(&record)) {
        if (!cut(record, count, &fields))
            return false;
        auto f = [&](int n) { return fields[n - 1]; };
        // Checked before the duplicate test, so an unreadable date stops the run even on a line
        // that would have been skipped.
        const auto born = readDate(f(15));
        if (!born)
            return typeError(record, 15, f(15), QStringLiteral("a date"));
        // Stays empty for the bound book and is read further down under the same condition that
        // fills it.
        std::optional<bool> known;
        if (!boundBook) {
            known = readSwitch(f(17));
            if (!known)
                return typeError(record, 17, f(17), QStringLiteral("True, False or a number"));
        }
        const QString licence = norm(f(13));
        const QString key = nameKey({f(fPrefix), f(fFirst), f(fMi), f(fLast), f(5), f(6), f(7)});
        // Either match is enough: a person with a new licence number but a held name key is still
        // skipped.
        if ((!licence.isEmpty() && licences.contains(licence)) || names.contains(key)) {
            ++m_out.duplicates;
            continue;
        }
        // Follows the order of columns, not that of the file: the field numbers chosen above put
        // the last name second in both layouts. Fields 5 to 14 then match columns suffix to
        // nonLicenseID one to one.
        QVariantList values = {trimSpaces(f(fPrefix)), trimSpaces(f(fLast)), trimSpaces(f(fFirst)), trimSpaces(f(fMi))};
        for (int n = 5; n <= 14; ++n)
            values << trimSpaces(f(n));
        values << *born << trimSpaces(f(16));
        if (!boundBook)
            values << QVariant(*known);
        if (!insert.insert(values))
            return refused(record, insert.error());
        // Both sets take the new person, so a later line of the same file can be found a duplicate
        // of it.
        names.insert(key);
        if (!licence.isEmpty())
            licences.insert(licence);
        ++m_out.added;
    }
    return readToTheEnd();
}

ImportOutcome ImportRun::run()
{
    const QString& kind = m_request.kind;
    const LookupList* list = lookupList(kind);
    const bool known = list || kind == u"Firearms" || kind == u"BoundBookFirearm" || kind == u"Person"
        || kind == u"BoundBookPerson";
    // An unknown kind leaves before the text is read or a transaction is begun.
    if (!known) {
        m_out.notImplemented = true;
        m_out.message = kind + QStringLiteral(" Import not implemented yet.");
        return m_out;
    }
    // Drops the first record whatever it holds; it passes neither the test for blank nor the one
    // for control characters.
    if (m_request.headings && !m_reader.atEnd())
        m_reader.next();
    // Must come before the import methods, whose inserters look up their columns in the schema
    // registry.
    registerSchemas();
    // Covers the duplicate look-up and all inserts of the run; leaving the function without a
    // commit undoes them.
    db::Transaction transaction(m_conn);
    if (!transaction.ok()) {
        generalError(m_conn.lastError());
        return m_out;
    }
    bool ok = false;
    if (list)
        ok = importLookupList(*list);
    else if (kind == u"Firearms")
        ok = importFirearms();
    else if (kind == u"BoundBookFirearm")
        ok = importBoundBookFirearms();
    else
        ok = importPersons(kind == u"BoundBookPerson");
    // The message, the failed line or the cancel mark are already set by now. The counts go back
    // to 0 because their rows are undone: a refusal after 500 good rows reports none added.
    if (!ok) {
        m_out.added = 0;
        m_out.duplicates = 0;
        return m_out;   // the transaction rolls back
    }
    if (!transaction.commit()) {
        m_out.added = 0;
        m_out.duplicates = 0;
        generalError(m_conn.lastError());
        return m_out;
    }
    // Set after the commit has succeeded and nowhere else, so a caller can take it as proof that
    // the rows are stored.
    m_out.completed = true;
    m_out.message = QStringLiteral("Import Successful!  %1 added, %2 skipped.  Select another file to Import or click "
                                   "Cancel to exit Import utility.")
                        .arg(plural(m_out.added, "row", "rows"), plural(m_out.duplicates, "duplicate", "duplicates"));
    return m_out;
}

} // namespace

QString duplicateItemsQuestion()
{
    return QStringLiteral("This action may result in duplicate firearm entries.  Do you want to continue?");
}

bool asksBeforeImport(const QString& kind)
{
    // These are the two kinds whose import methods insert without looking for duplicates.
    return kind == u"Firearms" || kind == u"BoundBookFirearm";
}

ImportOutcome importText(db::Connection& conn, const ImportRequest& request, const QString& text,
                         const ImportProgress& progress)
{
    return ImportRun(conn, request, text, progress).run();
}

ImportOutcome importFile(db::Connection& conn, const ImportRequest& request, const QString& path,
                         const ImportProgress& progress)
{
    // The file is opened before the collection is touched, so a path that cannot be read ends with
    // the system's reason and no transaction.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ImportOutcome out;
        out.message = QStringLiteral("Error during Import: ") + file.errorString() + QStringLiteral(" (") + path
            + QStringLiteral(").") + kNothingImported;
        return out;
    }
    // Reads the whole file into memory and decodes it in one go, so the progress reported later
    // covers the records and not the reading.
    return importText(conn, request, decodeImportText(file.readAll()), progress);
}

} // namespace arq::expimp
