/*
 * Ties each kind text to its table and its SQL, and exports one kind. The lookup list table serves
 * the queries here as well as the import, so a changed entry acts in both directions. An export
 * goes from the kind to its query, from the query to a row source, and from there to one of three
 * writers. An unknown kind, a failed query and an empty result are answered before exportToFile is
 * called.
 */
#include "export_import/rules/data_kinds.h"

#include "platform/db/connection.h"
#include "platform/db/schema_registry.h"
#include "report_wizard/rules/row_source.h"

namespace arq::expimp {

QStringList dataKinds()
{
    return {QStringLiteral("Appraiser"), QStringLiteral("BoundBookFirearm"), QStringLiteral("BoundBookPerson"),
            QStringLiteral("Caliber Or Gauge"), QStringLiteral("City"), QStringLiteral("Firearms"),
            QStringLiteral("Disposition ID"), QStringLiteral("Importer"), QStringLiteral("Manufacturer"),
            QStringLiteral("Model"), QStringLiteral("NRA Condition"), QStringLiteral("Person"),
            QStringLiteral("State"), QStringLiteral("Type"), QStringLiteral("Zip")};
}

const QList<LookupList>& lookupLists()
{
    // Kind and table may differ: "Disposition ID" reads the table DispID. The list is static, so
    // the pointers lookupList hands out stay valid after the call.
    static const QList<LookupList> lists = {
        {QStringLiteral("Appraiser"), QStringLiteral("Appraiser"), QStringLiteral("appraiser"), {}},
        {QStringLiteral("Caliber Or Gauge"), QStringLiteral("CalOrGauge"), QStringLiteral("CalOrGauge"), QStringLiteral("Description")},
        {QStringLiteral("City"), QStringLiteral("City"), QStringLiteral("City"), {}},
        {QStringLiteral("Disposition ID"), QStringLiteral("DispID"), QStringLiteral("DispID"), {}},
        {QStringLiteral("Importer"), QStringLiteral("Importer"), QStringLiteral("IMPCode"), QStringLiteral("Description")},
        {QStringLiteral("Manufacturer"), QStringLiteral("Manufacturer"), QStringLiteral("MFGCode"), QStringLiteral("Description")},
        {QStringLiteral("Model"), QStringLiteral("Model"), QStringLiteral("Model"), QStringLiteral("Description")},
        {QStringLiteral("NRA Condition"), QStringLiteral("NRAConditions"), QStringLiteral("ConditionCode"), QStringLiteral("Description")},
        {QStringLiteral("State"), QStringLiteral("State"), QStringLiteral("State"), {}},
        {QStringLiteral("Type"), QStringLiteral("Type"), QStringLiteral("Type"), QStringLiteral("Description")},
        {QStringLiteral("Zip"), QStringLiteral("Zip"), QStringLiteral("Zip"), {}},
    };
    return lists;
}

// Matches the text exactly, letter case included. The item and person kinds are no lookup lists
// and give nullptr, which callers use to tell the two groups apart.
const LookupList* lookupList(const QString& kind)
{
    for (const auto& l : lookupLists())
        if (l.kind == kind)
            return &l;
    return nullptr;
}

QString exportQuery(const QString& kind)
{
    // The outer joins keep an item without a receipt or disposition, with a Null date. An item
    // with two receipts and one disposition comes out as two rows. The eight columns stand in the
    // order importBoundBookFirearms reads them.
    if (kind == u"BoundBookFirearm")
        return QStringLiteral("SELECT Firearm.Manufacturer, Firearm.Importer, Firearm.Model, Firearm.SerialNo, "
                              "Firearm.Type, Firearm.CalOrGauge, Receipt.Date, Disposition.Date "
                              "FROM (Firearm LEFT OUTER JOIN Disposition ON Firearm.seqKey = Disposition.ItemSeqKey) "
                              "LEFT OUTER JOIN Receipt ON Firearm.seqKey = Receipt.ItemSeqKey");
    if (kind == u"Person" || kind == u"BoundBookPerson")
        return QStringLiteral("Select seqKey, prefix, firstName, mi, lastName, suffix, busName, Street1, Street2, City, "
                              "State, Zip, Country, LicenseNo, nonLicenseID, nonLicenseDOB, AlienResidenceDoc, Known "
                              "From Person Order By lastName, firstName, BusName");
    if (kind == u"Firearms")
        return QStringLiteral("Select * From Firearm Order by Manufacturer");
    // Model and NRA Condition are lookup lists too, so their own queries must stand before the
    // general step below, which would answer them with Select * and sort by the list's column.
    if (kind == u"Model")
        return QStringLiteral("Select Model, Description From Model Order By Model");
    if (kind == u"NRA Condition")
        return QStringLiteral("Select ConditionCode, Description From NRAConditions Order by seqKey");
    // For "Importer" this gives Select * From Importer Order By IMPCode.
    if (const LookupList* l = lookupList(kind))
        return QStringLiteral("Select * From %1 Order By %2").arg(l->table, l->column);
    return {};
}

wizard::ExportResult exportKind(db::Connection& conn, const ExportRequest& request,
                                const wizard::ExportProgress& progress)
{
    using namespace wizard;
    const QString sql = exportQuery(request.kind);
    if (sql.isEmpty()) {
        ExportResult r;
        r.message = request.kind + QStringLiteral(" Export not implemented yet.");
        return r;
    }
    // The count of a list or table, without the sort of its query.
    const LookupList* list = lookupList(request.kind);
    // Unknown kinds have left above, so the last branch stands for the two person kinds.
    // BoundBookFirearm gets no table: its joins can yield more rows than Firearm holds, and a
    // plain count would then be too low.
    const QString table = list                                          ? list->table
                          : request.kind == u"Firearms"                 ? QStringLiteral("Firearm")
                          : request.kind == u"BoundBookFirearm"         ? QString()
                                                                        : QStringLiteral("Person");
    QueryRowSource rows(conn, sql, table.isEmpty() ? QString() : QStringLiteral("SELECT COUNT(*) FROM ") + db::quoteIdent(table));
    if (!rows.isValid()) {
        ExportResult r;
        r.message = exportErrorMessage(rows.error().number, rows.error().description);
        return r;
    }
    if (rows.rowCount() <= 0) {
        ExportResult r;
        r.message = QStringLiteral("No ") + request.kind + QStringLiteral(" records to Export");
        return r;
    }
    // The lambda holds rows, request and progress by reference, so it must run before this
    // function returns.
    return exportToFile(request.path, [&](QIODevice& out) {
        switch (request.format) {
        case ExportFormat::Xml: return exportXml(out, rows, request.headings, progress);
        case ExportFormat::QuotedCsv: return exportQuotedCsv(out, rows, request.headings, progress);
        case ExportFormat::DelimitedText: break;
        }
        // Delimited text breaks out of the switch to get here; it is the one format whose writer
        // takes the separator.
        return exportDelimitedText(out, request.separator, rows, request.headings,
                                   DelimitedValues::QuoteWhenNeeded, progress);
    });
}

} // namespace arq::expimp
