/*
 * Fills the custom-field tables from a model source, inserting just the rows whose keys the tables
 * lack. uploadData opens the model and then makes two passes over the kinds, first the values and
 * then the headings; each row is looked up with a count before it is inserted. Once the model is
 * open, an error goes through one Failure object, which logs it, hands it to the caller and gives
 * the false that ends the run. No transaction is started or rolled back here, so rows added before
 * a failure stay until the caller undoes them.
 */
#include "schema/aux_seed.h"
#include "platform/db/schema_registry.h"
#include "platform/update_log.h"

namespace arq {
namespace {

// Borrowed, not owned: a source that is set must outlive its use here. Null selects the built-in
// model.
const CustomFieldModelSource* g_source = nullptr;

// The order in which the kinds are copied.
const QList<CustomFieldKind>& copyOrder()
{
    // Both passes of uploadData walk this list, so a kind left out of it would get neither values
    // nor headings.
    static const QList<CustomFieldKind> order = {CustomFieldKind::Picture,      CustomFieldKind::Firearm,
                                                 CustomFieldKind::Person,       CustomFieldKind::NRACondition,
                                                 CustomFieldKind::Receipt,      CustomFieldKind::Disposition};
    return order;
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Reports an error and returns false, so that a caller can report and leave in one return
// statement.
struct Failure {
    bool writeLog;
    db::DbError* out;
    bool operator()(const QString& procedure, const db::DbError& e) const
    {
        if (writeLog) {
            writeUpdateLog(errorLine(procedure, e.number, e.description));
            // The second line repeats the error under the outer procedure, so the log shows both
            // the step that failed and the run it ended.
            writeUpdateLog(errorLine(QStringLiteral("uploadData"), e.number, e.description));
        }
        if (out)
            *out = e;
        return false;
    }
};

bool copyValues(db::Connection& conn, CustomFieldKind kind, const QList<ModelValueRow>& rows, bool writeLog,
                const Failure& failure)
{
    const QString table = db::quoteIdent(auxValueTable(kind));
    for (const ModelValueRow& r : rows) {
        // IS lets a Null seqKey match a stored Null; with = the row would look absent and be added
        // again on every run. BINARY keeps keys that differ just in case apart.
        const db::ReadResult<QVariant> present = conn.scalar(
            QStringLiteral("SELECT count(*) FROM %1 WHERE seqKey IS ? AND columnKey = ? COLLATE BINARY").arg(table),
            {r.seqKey, r.columnKey});
        if (present.failed())
            return failure(QStringLiteral("addRecords"), present.error());
        // A stored value is kept even when the model's columnData differs. A key that comes twice
        // in the model is also caught here, since the first insert is already counted.
        if (present.value().toLongLong() > 0)
            continue;
        if (writeLog)
            writeUpdateLog(QStringLiteral("Add Record; %1, %2, %3")
                               .arg(text(r.seqKey), text(r.columnKey), text(r.columnData)));
        if (!conn.execute(QStringLiteral("INSERT INTO %1 (seqKey, columnKey, columnData) VALUES (?, ?, ?)").arg(table),
                          {r.seqKey, r.columnKey, r.columnData}))
            return failure(QStringLiteral("addRecords"), conn.lastError());
    }
    return true;
}

bool copyHeadings(db::Connection& conn, CustomFieldKind kind, const QList<ModelHeadingRow>& rows, bool writeLog,
                  const Failure& failure)
{
    const QString table = db::quoteIdent(auxHeadingTable(kind));
    for (const ModelHeadingRow& r : rows) {
        // The heading text takes no part in the test, so a heading that was renamed in the table
        // survives another run.
        const db::ReadResult<QVariant> present = conn.scalar(
            QStringLiteral("SELECT count(*) FROM %1 WHERE columnKey = ? COLLATE BINARY").arg(table), {r.columnKey});
        if (present.failed())
            return failure(QStringLiteral("addHeaderRecords"), present.error());
        if (present.value().toLongLong() > 0)
            continue;
        if (writeLog)
            writeUpdateLog(QStringLiteral("Add Heading Record; %1, %2").arg(text(r.columnKey), text(r.columnHeading)));
        if (!conn.execute(QStringLiteral("INSERT INTO %1 (columnKey, columnHeading) VALUES (?, ?)").arg(table),
                          {r.columnKey, r.columnHeading}))
            return failure(QStringLiteral("addHeaderRecords"), conn.lastError());
    }
    return true;
}

} // namespace

bool BuiltInCustomFieldModel::open(db::DbError*) const { return true; }

bool BuiltInCustomFieldModel::valueRows(CustomFieldKind, QList<ModelValueRow>* rows, db::DbError*) const
{
    rows->clear();
    return true;
}

bool BuiltInCustomFieldModel::headingRows(CustomFieldKind, QList<ModelHeadingRow>* rows, db::DbError*) const
{
    rows->clear();
    for (int i = 1; i <= 8; ++i)
        rows->append({QStringLiteral("Column%1").arg(i), QStringLiteral("Column%1 Heading").arg(i)});
    return true;
}

const CustomFieldModelSource& customFieldModelSource()
{
    // Built on first use and kept until the program ends, so the reference handed out does not
    // dangle.
    static const BuiltInCustomFieldModel builtIn;
    return g_source ? *g_source : builtIn;
}

void setCustomFieldModelSource(const CustomFieldModelSource* source) { g_source = source; }

bool uploadData(db::Connection& conn, const CustomFieldModelSource& model, bool writeLog, db::DbError* error)
{
    const Failure failure{writeLog, error};
    auto log = [&](const QString& line) {
        if (writeLog)
            writeUpdateLog(line);
    };
    db::DbError e;
    log(QStringLiteral("Call openModelAuxRecordsets"));
    // This error skips the Failure object, which would log it twice; no inner procedure is
    // involved yet.
    if (!model.open(&e)) {
        if (writeLog)
            writeUpdateLog(errorLine(QStringLiteral("uploadData"), e.number, e.description));
        if (error)
            *error = e;
        return false;
    }
    log(QStringLiteral("Call openAuxRecordsets"));
    for (CustomFieldKind kind : copyOrder()) {
        const QString k = customFieldKindName(kind);
        log(QStringLiteral("Call addRecords(adoAux%1RS, adoModelAux%1RS)").arg(k));
        QList<ModelValueRow> rows;
        if (!model.valueRows(kind, &rows, &e))
            return failure(QStringLiteral("addRecords"), e);
        if (!copyValues(conn, kind, rows, writeLog, failure))
            return false;
    }
    for (CustomFieldKind kind : copyOrder()) {
        const QString k = customFieldKindName(kind);
        log(QStringLiteral("Call addHeaderRecords(adoAux%1HeadingsRS, adoModelAux%1HeadingsRS)").arg(k));
        QList<ModelHeadingRow> rows;
        if (!model.headingRows(kind, &rows, &e))
            return failure(QStringLiteral("addHeaderRecords"), e);
        if (!copyHeadings(conn, kind, rows, writeLog, failure))
            return false;
    }
    // These two lines are log text only: no recordset is held open here that would need closing.
    log(QStringLiteral("Call closeModelAuxRecordsets"));
    log(QStringLiteral("Call closeAuxRecordsets"));
    return true;
}

} // namespace arq
