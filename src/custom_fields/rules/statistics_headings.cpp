/*
 * Builds the statistics SELECT from the eight item headings and keeps the columns of
 * customStatsTable named to match them. The headings held in memory and the SQL text go together:
 * whatever replaces the headings rebuilds the text, and open statistics rows must then be reopened
 * on it. A heading change and a repair rename columns inside a transaction and write the update
 * log once its outcome is known. A single value finds its column through the held heading. The
 * keeper makes the heading object on demand and retries a failed read before handing it out.
 */
#include "custom_fields/rules/statistics_headings.h"

#include "platform/session.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/update_log.h"

#include <QSet>
#include <memory>

namespace arq {

namespace {

// Compared without regard to case, so a table that spells the key SEQKEY still has it left out of
// its text columns.
const QString kKeyColumn = QStringLiteral("seqKey");
// What a new row holds in the text columns no value was written to yet.
const QString kUnsetText = QStringLiteral("  ");

bool isKeyColumn(const QString& name)
{
    return name.compare(kKeyColumn, Qt::CaseInsensitive) == 0;
}

// The text columns of customStatsTable, in table order (none without the
// table), or why they could not be read.
db::ReadResult<QStringList> statsTextColumns(db::Connection& conn)
{
    // The read has three outcomes: failed, found, and neither, which gives an empty list. A caller
    // that has ruled out failure can therefore take value() even when there are no columns.
    const db::ReadResult<QStringList> columns = conn.columnNames(kCustomStatsTable);
    if (columns.failed())
        return db::ReadFailed{columns.error()};
    QStringList out;
    for (const QString& c : columns.found() ? columns.value() : QStringList())
        if (!isKeyColumn(c))
            out << c;
    return out;
}

// The column of the table that a heading names (the database matches
// column names without regard to case); "" when none.
QString statsColumnNamed(const QStringList& columns, const QString& heading)
{
    if (heading.isEmpty())
        return {};
    // The result is the table's own spelling: heading "color" finds column "Color" and returns
    // "Color". updatecustom relies on this when it compares column names exactly.
    for (const QString& c : columns)
        if (c.compare(heading, Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

QString renameLogLine(const QString& from, const QString& to)
{
    return QStringLiteral("Column ") + from + QStringLiteral(" name changed to ") + to;
}

} // namespace

// The text is joined from fixed pieces, so extraFields must bring its own trailing comma. The 34
// fields are 9 item fields, 9 extra ones, 8 for receipt, value and disposition, and 8 custom ones.
// The outer joins keep items without a receipt or disposition; their prices are Null, and so are
// the differences taken from them.
QString buildCustomStatsSQL(const AuxHeadings& headings, const QString& extraFields)
{
    QString sql = QStringLiteral("SELECT "
                                 "Firearm.seqKey As BarCodeValue, "
                                 "Firearm.Manufacturer As Manufacturer, "
                                 "Firearm.Model As Model, "
                                 "Firearm.Type As Type, "
                                 "Firearm.CalOrGauge As CalOrGauge, "
                                 "Firearm.SerialNo As SerialNo, "
                                 "Firearm.Importer As Importer, "
                                 "Firearm.ConditionCode As ConditionCode, "
                                 "Firearm.CandR As CandR, ");
    sql += extraFields;
    sql += QStringLiteral("Receipt.purchPrice As purchPrice, "
                          "Receipt.Date As RecDate, "
                          "Firearm.curValue As curValue, "
                          "Firearm.dateCurValue As dateCurValue, "
                          "Disposition.salePrice As salePrice, "
                          "Disposition.Date As DispDate, "
                          "(curValue - purchPrice) as netValue, "
                          "(salePrice - purchPrice) as realizedValue, ");
    // The custom fields keep their positions whatever the headings are. A heading that
    // customStatsTable has no column for makes the whole SELECT fail, which is why column names
    // and headings have to change together.
    QStringList custom;
    for (int i = 0; i < kCustomFieldCount; ++i) {
        const QString heading = headings[i].value_or(QString());
        // A column key without a heading still gives its field, empty.
        custom << (heading.isEmpty() ? QStringLiteral("NULL As ") + db::quoteIdent(customColumnKey(i))
                                     : QStringLiteral("customStatsTable.") + db::quoteIdent(heading));
    }
    sql += custom.join(QStringLiteral(", "));
    sql += QStringLiteral(" FROM ((Firearm "
                          "LEFT OUTER JOIN customStatsTable ON Firearm.seqKey = customStatsTable.seqKey) "
                          "LEFT OUTER JOIN Receipt ON Firearm.seqKey = Receipt.ItemSeqKey) "
                          "LEFT OUTER JOIN Disposition ON Firearm.seqKey = Disposition.ItemSeqKey ");
    return sql;
}

classCFHeadings::classCFHeadings(Session& session) : m_session(session)
{
    loadCustomFirearmHeadings();
    // Loading rebuilds the SQL only when the read succeeds. This call gives a usable text after a
    // failed read too, with the eight custom fields as NULL.
    rebuild();
}

QString classCFHeadings::columnHeading(int n) const
{
    // n counts from 1 and the array from 0, so heading 3 is m_headings[2]. An n out of range and a
    // missing heading both give "".
    if (n < 1 || n > kCustomFieldCount)
        return {};
    return m_headings[n - 1].value_or(QString());
}

db::Connection* classCFHeadings::connection(db::DbError* error) const
{
    db::Connection* conn = m_session.connection();
    // A closed connection counts as none. error may be null, and it is written only when nullptr
    // is returned.
    if (conn && conn->isOpen())
        return conn;
    if (error)
        *error = {db::ErrNotOpen, QStringLiteral("Operation is not allowed when the object is closed.")};
    return nullptr;
}

bool classCFHeadings::loadCustomFirearmHeadings()
{
    db::DbError error;
    db::Connection* conn = connection(&error);
    // Read into a local set first, so a failure leaves the held headings and the SQL built on them
    // unchanged and still matching.
    AuxHeadings headings;
    m_headingsRead = conn && classCHeadings::readHeadings(*conn, CustomFieldKind::Firearm, &headings, &error);
    if (m_headingsRead) {
        m_headings = headings;
        rebuild();
    }
    return m_headingsRead;
}

void classCFHeadings::rebuild()
{
    // m_sql is derived from m_headings and the session's extra fields, so this has to run after
    // each change of m_headings.
    m_sql = buildCustomStatsSQL(m_headings, m_session.firearmExtraFields());
}

bool classCFHeadings::renameStatsColumn(db::Connection& conn, const QString& from, const QString& to,
                                        db::DbError* error)
{
    // The three names are filled in by one arg() call, which replaces all markers in a single
    // pass. With chained calls, a heading that itself contains "%2" would be taken for a marker.
    if (conn.execute(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                         .arg(db::quoteIdent(kCustomStatsTable), db::quoteIdent(from), db::quoteIdent(to))))
        return true;
    if (error)
        *error = conn.lastError();
    return false;
}

bool classCFHeadings::setColumnHeading(int n, const QString& text, QString* message, AuxRecordsets* recordsets,
                                       db::DbError* cause)
{
    db::DbError error;
    db::Connection* conn = connection(&error);
    const int index = n - 1;
    if (index < 0 || index >= kCustomFieldCount || !conn) {
        if (message)
            *message = db::writeFailureText(QStringLiteral("The heading could not be changed."), error,
                                            kHeadingsKept);
        return false;
    }
    // The headings stored now: one that cannot be read refuses the change,
    // never taken for no headings.
    AuxHeadings stored;
    // Read afresh rather than taken from m_headings, so the check and the old name rest on what
    // the table holds now.
    if (!classCHeadings::readHeadings(*conn, CustomFieldKind::Firearm, &stored, &error)) {
        if (cause)
            *cause = error;
        if (message)
            *message = db::writeFailureText(QStringLiteral("The heading could not be changed."), error,
                                            kHeadingsKept);
        return false;
    }
    const QString refusal = headingRefusal(text, index, stored);
    if (!refusal.isEmpty()) {
        if (message)
            *message = refusal;
        return false;
    }

    const QString old = stored[index].value_or(QString());
    QString renamedFrom;
    bool done = false;
    {
        // The block ends the transaction object before the heading recordset is read again below,
        // so that read sees the outcome and not a pending change.
        db::Transaction tx(*conn);
        done = tx.ok();
        // Compared with case, so changing "color" to "Color" still renames the column. An equal
        // text skips the rename but its heading row is written all the same.
        if (done && old != text) {
            // Columns that could not be read refuse the change with the cause.
            const db::ReadResult<QStringList> columns = statsTextColumns(*conn);
            if (columns.failed()) {
                error = columns.error();
                done = false;
            } else {
                // This stays empty when there was no old heading or no column bears it. The
                // heading is then stored without a rename, and nothing is logged as renamed.
                renamedFrom = statsColumnNamed(columns.value(), old);
            }
            if (!renamedFrom.isEmpty())
                done = renameStatsColumn(*conn, renamedFrom, text, &error);
        }
        // Each step runs only if the one before succeeded: after a failed rename neither the
        // heading row is written nor the commit tried.
        done = done && classCHeadings::writeHeadingRow(*conn, CustomFieldKind::Firearm, customColumnKey(index), text,
                                                       &error);
        done = done && tx.commit();
        // A transaction that did not start or commit leaves error unset, so the cause is taken
        // from the connection.
        if (!done && !error.isError())
            error = conn->lastError();
    }
    classCHeadings::requeryHeadings(recordsets, CustomFieldKind::Firearm);
    if (!done) {
        writeUpdateLog(errorLine(QStringLiteral("column%1Heading").arg(n), error.number, error.description));
        if (cause)
            *cause = error;
        if (message)
            *message = db::writeFailureText(QStringLiteral("The heading could not be changed."), error,
                                            kHeadingsKept);
        return false;
    }
    // Logged after the commit, so the log names only renames that took effect.
    if (!renamedFrom.isEmpty())
        writeUpdateLog(renameLogLine(renamedFrom, text));
    // Taking the whole set just read also brings in other headings that changed since the last
    // load; then the new text replaces its own entry.
    m_headings = stored;
    m_headings[index] = text;
    rebuild();
    // Open statistics follow the new name; closed ones read it when opened.
    if (const std::shared_ptr<db::Recordset> statistics = m_statisticsRows.lock(); statistics && statistics->isOpen())
        refreshAdoStatisticsRS(*statistics, m_sql);
    return true;
}

bool classCFHeadings::updatecustom(qint64 seqKey, const QString& columnKey, const QString& value,
                                   db::DbError* error)
{
    const int index = customColumnIndex(columnKey);
    db::Connection* conn = connection(error);
    // An unknown column key has nothing to copy and counts as success. A known key without an open
    // connection is a failure, with the cause in error.
    if (index < 0 || !conn)
        return index < 0;
    const db::ReadResult<QStringList> read = statsTextColumns(*conn);
    if (read.failed()) {
        if (error)
            *error = read.error();
        return false;
    }
    const QStringList& columns = read.value();
    // Looked up through the headings held in memory, not read again for each value.
    const QString column = statsColumnNamed(columns, columnHeading(index + 1));
    if (column.isEmpty())
        return true;   // the table is out of step; the repair renames its columns
    const QVariant stored = value.isEmpty() ? QVariant() : QVariant(value);
    const QString table = db::quoteIdent(kCustomStatsTable);
    bool ok = conn->execute(
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, db::quoteIdent(column), kKeyColumn),
        {stored, seqKey});
    // changes() counts the rows the last UPDATE matched, even when the value stayed the same, so 0
    // means the item has no row. It must follow the UPDATE on the same connection before another
    // write resets the count.
    const db::ReadResult<QVariant> changed = ok ? conn->scalar(QStringLiteral("SELECT changes()")) : QVariant();
    ok = ok && !changed.failed();
    if (ok && changed.value().toLongLong() == 0) {
        QStringList names{kKeyColumn};
        QStringList marks{QStringLiteral("?")};
        QVariantList values{seqKey};
        // The new row names each text column. With columns A, B and C and a value for B, the
        // values are the key, two spaces, the value, two spaces. An emptied value is Null and so
        // differs from a column not yet written.
        for (const QString& c : columns) {
            names << db::quoteIdent(c);
            marks << QStringLiteral("?");
            values << (c == column ? stored : QVariant(kUnsetText));
        }
        ok = conn->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                           values);
    }
    if (!ok && error)
        *error = conn->lastError();
    return ok;
}

classCFHeadings::TableState classCFHeadings::statsTableState(db::DbError* error) const
{
    db::Connection* conn = connection(error);
    if (!conn)
        return TableState::NotRead;
    AuxHeadings headings;
    if (!classCHeadings::readHeadings(*conn, CustomFieldKind::Firearm, &headings, error))
        return TableState::NotRead;
    // The headings read now, and those the statistics SELECT was built on.
    for (const AuxHeadings* set : std::initializer_list<const AuxHeadings*>{&headings, &m_headings}) {
        // Both sets must fit: the stored headings show whether a repair is due, the held ones
        // whether the current SELECT can run. Empty headings are skipped because they need no
        // column.
        for (const auto& heading : *set) {
            if (!heading || heading->isEmpty())
                continue;
            const db::ReadResult<QVariant> found = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) "
                                                                               "WHERE name = ? COLLATE NOCASE"),
                                                                {kCustomStatsTable, *heading});
            if (found.failed()) {
                *error = found.error();
                return TableState::NotRead;
            }
            if (found.value().toLongLong() == 0)
                return TableState::OutOfStep;
        }
    }
    return TableState::InStep;
}

bool classCFHeadings::synchCustomStatsTable(db::Recordset& statistics, db::DbError* error)
{
    db::Connection* conn = connection(error);
    if (!conn)
        return false;
    // Columns are renamed only after the headings they take were read.
    if (!loadCustomFirearmHeadings()) {
        if (error)
            *error = conn->lastError();
        return false;
    }

    const db::ReadResult<QStringList> read = statsTextColumns(*conn);
    if (read.failed()) {
        if (error)
            *error = read.error();
        return false;
    }
    const QStringList& columns = read.value();
    // The target name of each text column: the k-th heading, then names
    // that no heading uses.
    QSet<QString> used;
    // Lower case makes the lookup ignore case, as the database does for column names.
    for (const auto& h : m_headings)
        if (h && !h->isEmpty())
            used.insert(h->toLower());
    QStringList targets;
    int spare = kCustomFieldCount;
    // With eight filled headings and nine columns, the ninth becomes "Column9 Heading". If heading
    // 3 is empty, the third column takes that name and the ninth becomes "Column10 Heading". Each
    // target joins the used set, so a spare name is not given out twice.
    for (int k = 0; k < columns.size(); ++k) {
        QString target = k < kCustomFieldCount ? m_headings[k].value_or(QString()) : QString();
        if (target.isEmpty()) {
            do
                target = QStringLiteral("Column%1 Heading").arg(++spare);
            while (used.contains(target.toLower()));
        }
        used.insert(target.toLower());
        targets << target;
    }

    db::DbError failure;
    QStringList logLines;
    bool done = false;
    {
        db::Transaction tx(*conn);
        done = tx.ok();
        // Two passes through names of their own, so that any column can take
        // any heading, also one that another column bears now.
        QStringList temporary;
        for (int k = 0; done && k < columns.size(); ++k) {
            // A name is added for unchanged columns too, so that temporary[k] belongs to
            // columns[k] in the second pass.
            temporary << QStringLiteral("arq repair %1").arg(k + 1);
            // To swap A and B, both first become "arq repair 1" and "arq repair 2" and then B and
            // A. Renaming A straight to B would fail, since B still exists.
            if (columns[k] != targets[k])
                done = renameStatsColumn(*conn, columns[k], temporary[k], &failure);
        }
        for (int k = 0; done && k < columns.size(); ++k) {
            if (columns[k] == targets[k])
                continue;
            done = renameStatsColumn(*conn, temporary[k], targets[k], &failure);
            logLines << renameLogLine(columns[k], targets[k]);
        }
        // Text columns the table lacks are added, so every heading has one.
        for (int k = int(columns.size()); done && k < kCustomFieldCount; ++k) {
            const QString name = m_headings[k].value_or(QString());
            if (name.isEmpty())
                continue;
            done = conn->execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT")
                                     .arg(db::quoteIdent(kCustomStatsTable), db::quoteIdent(name)));
            if (!done)
                failure = conn->lastError();
        }
        done = done && tx.commit();
        if (!done && !failure.isError())
            failure = conn->lastError();
    }
    if (!done) {
        writeUpdateLog(errorLine(QStringLiteral("synchCustomStatsTable"), failure.number, failure.description));
        if (error)
            *error = failure;
        return false;
    }
    // The lines were gathered during the second pass and are written only now that the commit has
    // succeeded.
    for (const QString& line : logLines)
        writeUpdateLog(line);
    rebuild();
    // A false result from here means that only the reopening failed; the renames are already
    // committed.
    return refreshAdoStatisticsRS(statistics, m_sql, error);
}

bool classCFHeadings::refreshAdoStatisticsRS(db::Recordset& rs, const QString& sql, db::DbError* error)
{
    db::Connection* conn = connection(error);
    // The rows are closed before the connection is checked, so after any failure they are not left
    // showing data of the old SQL.
    if (rs.isOpen())
        rs.close();
    if (!conn)
        return false;
    const db::ReadDone read = rs.open(*conn, sql);
    if (!read.failed())
        return true;
    if (error)
        *error = read.error();
    return false;
}

classCFHeadings& CustomHeadingsKeeper::headings()
{
    // The returned reference is valid until release(), so callers should ask again rather than
    // keep it.
    if (!m_headings)
        m_headings = std::make_unique<classCFHeadings>(m_session);
    else if (!m_headings->headingsRead())
        m_headings->loadCustomFirearmHeadings();
    return *m_headings;
}

StatisticsRenamer CustomHeadingsKeeper::renamer(AuxRecordsets* recordsets)
{
    // The function holds plain pointers, so the keeper and the recordset set must outlive it. It
    // asks headings() at each call and therefore still works after a release().
    return [this, recordsets](int n, const QString& text, QString* message, db::DbError* cause) {
        return headings().setColumnHeading(n, text, message, recordsets, cause);
    };
}

} // namespace arq
