// The custom-field rules without a window: values per record and kind, the
// heading checks, the statistics SELECT, heading renames and the repair of
// customStatsTable.
#include "app/run_session.h"
#include "schema/firearm_extra_fields.h"
#include "custom_fields/rules/aux_recordsets.h"
#include "custom_fields/rules/custom_headings.h"
#include "custom_fields/rules/custom_values.h"
#include "custom_fields/rules/statistics_headings.h"
#include "platform/session.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "support/fixtures.h"
#include "support/outside_sqlite.h"

#include <QFile>
#include <QtTest>

using arq::CustomFieldKind;

namespace {

// A collection with its connections and custom-field recordsets open, as
// while the main window is loaded.
struct Open {
    // Declared first because keeper's initializer calls fx.session(), and members are destroyed in
    // reverse order, so the collection outlives the recordsets and the headings that work on it.
    arqtest::CollectionFixture fx;
    // The custom-field recordsets, held as the main window holds them.
    arq::AuxRecordsets aux;
    // Stays false when the fixture or its connections fail. aux is opened only when it is true, so
    // a test that makes an Open checks it before touching a recordset or conn().
    bool ok = false;
    // The item custom headings as the main window keeps them.
    arq::CustomHeadingsKeeper keeper{fx.session()};
    // Opens in order of dependence: collection, connections, then recordsets. The extra fields go
    // into the session here, before a test can ask keeper for the headings.
    Open()
    {
        // The short circuit skips openConnections() when the collection itself was not set up.
        ok = fx.ok() && fx.openConnections();
        fx.session().setFirearmExtraFields(arq::firearmExtraFields());
        if (ok)
            arq::openAuxRecordsets(aux, *fx.databases().adoMainConn);
    }
    // The body runs before the members are destroyed, so the headings are released and the
    // recordsets closed while fx still holds the connection.
    ~Open()
    {
        keeper.release();
        arq::closeAuxRecordSets(aux);
    }
    // Dereferences adoMainConn without a test, so it is for use after ok has been checked.
    arq::db::Connection& conn() { return *fx.databases().adoMainConn; }
    // The statistics rows, held as the Statistics page holds them: the
    // headings reopen them on a heading change while they are open.
    const std::shared_ptr<arq::db::Recordset> statistics = std::make_shared<arq::db::Recordset>();
    // Links the statistics rows to whatever instance the keeper hands out. After keeper.release()
    // the next instance has to be linked again, which calling this rather than keeper.headings()
    // does.
    arq::classCFHeadings& headings()
    {
        arq::classCFHeadings& h = keeper.headings();
        h.followStatisticsRows(statistics);
        return h;
    }
    // Asks the database directly, past the recordsets and the headings, so a test can compare what
    // is stored with what the program's own objects report.
    arq::db::ReadResult<QVariant> scalar(const QString& sql, const QVariantList& p = {}) { return conn().scalar(sql, p); }
    // Entry 0 is seqKey, so value(n) is the column of heading n: value(2) belongs to Column2.
    QStringList statsColumns() { return conn().columnNames(QStringLiteral("customStatsTable")).value(); }
    // Reads the file afresh on each call. Lines end in CR LF, and the skipped empty parts drop the
    // piece after the last line end. A log that cannot be opened gives the same empty list as a
    // log without lines.
    QStringList log()
    {
        QFile f(fx.session().logFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // The match is on the start of the line and on exact case. "Column " with its blank picks out
    // the renames, "Error" the failures.
    QStringList logLines(const QString& prefix)
    {
        QStringList out;
        for (const QString& l : log())
            if (l.startsWith(prefix))
                out << l;
        return out;
    }
    // Names come by index, so a comparison with the result checks the order of the fields as well
    // as their presence.
    QStringList fieldNames(const arq::db::Recordset& rs)
    {
        QStringList names;
        for (int i = 0; i < rs.fieldCount(); ++i)
            names << rs.fieldInfo(i).name;
        return names;
    }
};

// Position 0 is Column1. Places beyond the given texts stay without a value, which differs from an
// empty heading; texts beyond kCustomFieldCount are dropped.
arq::AuxHeadings headingsOf(const QStringList& texts)
{
    arq::AuxHeadings h;
    for (int i = 0; i < texts.size() && i < arq::kCustomFieldCount; ++i)
        h[i] = texts[i];
    return h;
}

// The 26 fields the statistics SELECT puts ahead of the custom ones, in order. They take indexes 0
// to 25, so custom field 1 is at 26 and custom field 2 at 27; the tests below use those two
// numbers, which move if a field is added here.
const QStringList kFixedFields{"BarCodeValue", "Manufacturer", "Model", "Type", "CalOrGauge", "SerialNo",
                               "Importer", "ConditionCode", "CandR", "MetalFinish", "Nationality",
                               "StockOrGripType", "StorageLocation", "CustomTag", "Accessory", "DateManufactured",
                               "HeadSpace", "InsuredValue", "purchPrice", "RecDate", "curValue", "dateCurValue",
                               "salePrice", "DispDate", "netValue", "realizedValue"};

// The headings of a collection nobody has renamed. customStatsTable has a ninth column named in
// the same pattern, but it belongs to no custom field and is left out.
QStringList defaultHeadings()
{
    QStringList h;
    for (int i = 1; i <= 8; ++i)
        h << QStringLiteral("Column%1 Heading").arg(i);
    return h;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared; a
// slot ending in _data supplies the rows for the test of the same name. Tests that need a
// collection make their own Open, so no stored change passes from one to the next.
class TestCustomRules : public QObject {
    Q_OBJECT
private slots:
    void valuesPerRecordAndKind();
    void valueEdges();
    void statisticsCopy();
    void headingRefusal_data();
    void headingRefusal();
    void headingsMapByColumnKey();
    void statisticsSelectGolden();
    void statisticsOpensWithFieldsInOrder();
    void renameThenReopen();
    void noOpRename();
    void refusedRenameChangesNothing();
    void readsRefusedUnderHold_data();
    void readsRefusedUnderHold();
    void otherKindHeadings();
    void repairScrambledTable();
};

// One key, that of the colt, is used with three kinds, so a value that strayed from one kind's
// table to another would show up in the loads further down.
void TestCustomRules::valuesPerRecordAndKind()
{
    arq::db::DbError written;   // why a store failed
    Open o;
    QVERIFY(o.ok);
    const qint64 colt = o.fx.data.colt;
    arq::db::Recordset& firearm = *o.aux.adoAuxFirearmRS;
    arq::db::Recordset& receipt = *o.aux.adoAuxReceiptRS;
    arq::db::Recordset& disposition = *o.aux.adoAuxDispositionRS;

    arq::AuxFieldValues v;
    // The fixture gives this item values for Column1 and Column2 only; a column without a row
    // loads as no value, not as an empty text.
    QVERIFY(arq::loadAuxFields(colt, firearm, &v));
    QCOMPARE(v[0], std::optional<QString>(QStringLiteral("Nickel")));
    QCOMPARE(v[1], std::optional<QString>(QStringLiteral("Ivory grips")));
    QVERIFY(!v[2]);

    // A new column adds one row; an existing one is updated in place.
    QCOMPARE(arq::auxUpdate(QStringLiteral("Column3"), colt, firearm, QStringLiteral("blue"), &written),
             arq::AuxStoreResult::Added);
    QCOMPARE(arq::auxUpdate(QStringLiteral("Column1"), colt, firearm, QStringLiteral("Blued"), &written),
             arq::AuxStoreResult::Updated);
    // Two rows from the fixture plus the added Column3 make three. A fourth would mean that the
    // change of Column1 had inserted a row instead of updating the old one.
    QCOMPARE(o.scalar(QStringLiteral("SELECT count(*) FROM auxFirearm WHERE seqKey = ?"), {colt}).value().toInt(), 3);
    QCOMPARE(o.scalar(QStringLiteral("SELECT columnData FROM auxFirearm WHERE seqKey = ? AND columnKey = 'Column1'"),
                      {colt}).value().toString(), QStringLiteral("Blued"));

    // The same key under another kind is another record; the disposition
    // table's capitalised column names answer all the same.
    QCOMPARE(arq::auxUpdate(QStringLiteral("Column3"), colt, receipt, QStringLiteral("Dealer"), &written),
             arq::AuxStoreResult::Added);
    QCOMPARE(arq::auxUpdate(QStringLiteral("Column2"), colt, disposition, QStringLiteral("Sold"), &written),
             arq::AuxStoreResult::Added);
    arq::AuxFieldValues r, d, f;
    QVERIFY(arq::loadAuxFields(colt, receipt, &r));
    QVERIFY(arq::loadAuxFields(colt, disposition, &d));
    QVERIFY(arq::loadAuxFields(colt, firearm, &f));
    QCOMPARE(r[0], std::optional<QString>(QStringLiteral("Gun show")));
    QCOMPARE(r[2], std::optional<QString>(QStringLiteral("Dealer")));
    QCOMPARE(d[1], std::optional<QString>(QStringLiteral("Sold")));
    // The colt has a Column1 value as a firearm and as a receipt, yet none as a disposition.
    QVERIFY(!d[0]);
    QCOMPARE(f[2], std::optional<QString>(QStringLiteral("blue")));
    QCOMPARE(f[0], std::optional<QString>(QStringLiteral("Blued")));

    // The shared recordsets stay in step: a new snapshot reads the same.
    arq::closeAuxRecordSets(o.aux);
    // What was loaded through the old recordsets into f must equal what the reopened ones read
    // from the tables. The load goes through o.aux again, not through the reference bound before
    // the close.
    arq::openAuxRecordsets(o.aux, o.conn());
    arq::AuxFieldValues again;
    QVERIFY(arq::loadAuxFields(colt, *o.aux.adoAuxFirearmRS, &again));
    QCOMPARE(again, f);
}

// Takes the limits of storing one value: large keys, empty and overlong texts, a missing owner,
// and rows that share an owner and a column key.
void TestCustomRules::valueEdges()
{
    arq::db::DbError written;   // why a store failed
    Open o;
    QVERIFY(o.ok);
    arq::db::Recordset& rs = *o.aux.adoAuxPictureRS;

    // Keys are 64-bit: a key far above 32767 stores and loads.
    const qint64 big = 5000000000LL;
    // 5000000000 is also above 4294967296, so a key cut to 32 bits anywhere on the way would land
    // under another record. Column8 is the last custom field and loads at index 7.
    QCOMPARE(arq::auxUpdate(QStringLiteral("Column8"), big, rs, QStringLiteral("line one\nline two"), &written),
             arq::AuxStoreResult::Added);
    arq::AuxFieldValues v;
    QVERIFY(arq::loadAuxFields(big, rs, &v));
    QCOMPARE(*v[7], QStringLiteral("line one\nline two"));

    // An emptied value is stored as the empty text, not Null; so is a first
    // value that is empty.
    QCOMPARE(arq::auxUpdate(QStringLiteral("Column8"), big, rs, QString(), &written), arq::AuxStoreResult::Updated);
    // The null QString() above and the empty literal here take the two paths, update and insert,
    // and must store the same thing.
    QCOMPARE(arq::auxUpdate(QStringLiteral("Column7"), big, rs, QStringLiteral(""), &written), arq::AuxStoreResult::Added);
    // For an empty text the expression gives "text:". Had Null been stored, the whole
    // concatenation would be Null and read back as an empty string, so the two cases cannot be
    // confused.
    for (const char* column : {"Column8", "Column7"})
        QCOMPARE(o.scalar(QStringLiteral("SELECT typeof(columnData) || ':' || columnData FROM auxPicture "
                                         "WHERE seqKey = ? AND columnKey = ?"),
                          {big, QLatin1String(column)}).value().toString(),
                 QStringLiteral("text:"));

    // No record to store under: refused, logged, nothing written.
    arq::db::DbError e;
    // Counted over the whole table, so a row written under some other key would be noticed too.
    const qint64 before = o.scalar(QStringLiteral("SELECT count(*) FROM auxPicture")).value().toLongLong();
    QCOMPARE(arq::auxUpdate(QStringLiteral("Column1"), 0, rs, QStringLiteral("x"), &e), arq::AuxStoreResult::Failed);
    QVERIFY(e.isError());
    QCOMPARE(o.scalar(QStringLiteral("SELECT count(*) FROM auxPicture")).value().toLongLong(), before);
    // Exactly one error line: the stores before this one succeeded and must not have logged
    // anything.
    QCOMPARE(o.logLines(QStringLiteral("Error, auxUpdate; Err.Number = ")).size(), 1);

    // A value of 51 characters does not fit: refused, the row keeps its value.
    const qint64 picture = o.fx.data.pictures.first();
    QCOMPARE(arq::auxUpdate(QStringLiteral("Column1"), picture, rs, QString(51, u'x'), &e),
             arq::AuxStoreResult::Failed);
    QCOMPARE(o.scalar(QStringLiteral("SELECT columnData FROM auxPicture WHERE seqKey = ?"), {picture}).value().toString(),
             QStringLiteral("Left side"));
    // A refused store must leave no edit or new row pending on the shared recordset, or the next
    // use of it would start in the middle of that edit.
    QCOMPARE(rs.editMode(), arq::db::EditMode::None);

    // Column keys are exact; two rows of one owner and key: the later shows,
    // the first is the one found.
    QVERIFY(!arq::findAuxRecord(picture, rs, QStringLiteral("column1")));
    QVERIFY(o.conn().execute(QStringLiteral("INSERT INTO auxPicture (seqKey, columnKey, columnData) "
                                            "VALUES (?, 'Column1', 'Second'), (?, 'Column9', 'Hidden')"),
                             {picture, picture}));
    // The rows went in through the connection, behind the recordset, which sees them only after a
    // requery.
    QVERIFY(!rs.requery().failed());
    arq::AuxFieldValues two;
    QVERIFY(arq::loadAuxFields(picture, rs, &two));
    QCOMPARE(*two[0], QStringLiteral("Second"));
    QVERIFY(arq::findAuxRecord(picture, rs, QStringLiteral("Column1")));
    QCOMPARE(rs.text(QStringLiteral("columnData")), QStringLiteral("Left side"));
    // Column9 has no place among the loaded values, and the load above passed over it without
    // failing. The search goes by the key alone and still finds the row.
    QVERIFY(arq::findAuxRecord(picture, rs, QStringLiteral("Column9")));
    // The search leaves the heading recordset on the row it found; the next check reads the
    // heading from that position.
    QVERIFY(arq::findAuxHeading(*o.aux.adoAuxPictureHeadingsRS, QStringLiteral("Column4")));
    QCOMPARE(o.aux.adoAuxPictureHeadingsRS->text(QStringLiteral("columnHeading")), QStringLiteral("Column4 Heading"));
}

// updatecustom keeps one customStatsTable row per item, with the values under the current headings
// as column names.
void TestCustomRules::statisticsCopy()
{
    arq::db::DbError written;   // why a store failed
    Open o;
    QVERIFY(o.ok);
    arq::classCFHeadings& h = o.headings();
    const qint64 item = o.fx.data.winchester;
    // A column name cannot be bound as a parameter, so it is put into the text in double quotes,
    // which its blank needs; the item key is bound.
    auto row = [&](const QString& column) {
        return o.scalar(QStringLiteral("SELECT \"%1\" FROM customStatsTable WHERE seqKey = ?").arg(column), {item}).value();
    };
    // The first value of an item adds its row, the other columns "  ".
    QVERIFY(h.updatecustom(item, QStringLiteral("Column3"), QStringLiteral("blue"), &written));
    QCOMPARE(row(QStringLiteral("Column3 Heading")).toString(), QStringLiteral("blue"));
    QCOMPARE(row(QStringLiteral("Column1 Heading")).toString(), QStringLiteral("  "));
    QCOMPARE(row(QStringLiteral("Column9 Heading")).toString(), QStringLiteral("  "));
    // A later value changes its own column only; an emptied one becomes Null,
    // so the copy never keeps a stale value.
    QVERIFY(h.updatecustom(item, QStringLiteral("Column1"), QStringLiteral("Engraved"), &written));
    QVERIFY(h.updatecustom(item, QStringLiteral("Column3"), QString(), &written));
    QCOMPARE(row(QStringLiteral("Column1 Heading")).toString(), QStringLiteral("Engraved"));
    // Here the copy differs from the aux tables, which keep an emptied value as an empty text.
    QVERIFY(row(QStringLiteral("Column3 Heading")).isNull());
    // Three stores for the item, and still a single row.
    QCOMPARE(o.scalar(QStringLiteral("SELECT count(*) FROM customStatsTable WHERE seqKey = ?"), {item}).value().toInt(), 1);
    // Another column key, or a heading that names no column: nothing written.
    QVERIFY(h.updatecustom(o.fx.data.scope, QStringLiteral("Column9"), QStringLiteral("x"), &written));
    // The heading row still says Column4 Heading while the table no longer has such a column,
    // which gives the second case of a heading without a column.
    QVERIFY(o.conn().execute(QStringLiteral("ALTER TABLE customStatsTable RENAME COLUMN \"Column4 Heading\" TO Other")));
    QVERIFY(h.updatecustom(o.fx.data.scope, QStringLiteral("Column4"), QStringLiteral("x"), &written));
    QCOMPARE(o.scalar(QStringLiteral("SELECT count(*) FROM customStatsTable WHERE seqKey = ?"),
                      {o.fx.data.scope}).value().toInt(), 0);
    // 64-bit item keys get their row too.
    QVERIFY(h.updatecustom(70000, QStringLiteral("Column2"), QStringLiteral("far"), &written));
    QCOMPARE(o.scalar(QStringLiteral("SELECT \"Column2 Heading\" FROM customStatsTable WHERE seqKey = 70000")).value().toString(),
             QStringLiteral("far"));
}

// Rows for a heading typed into field 1, whose present heading is Finish, beside Grips in field 2
// and Barrel in field 3.
void TestCustomRules::headingRefusal_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("refusal");   // the start of the message; "" accepted
    // The same message answers for a whole group of characters, so the rows for single characters
    // share this text.
    const QString chars = QStringLiteral("Invalid character entered.  Please do not use any of the following "
                                         "characters in Custom Column Names: null ` ! [ ] . \" '");
    QTest::newRow("empty") << QString() << QStringLiteral("Please enter a heading.");
    QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("Please enter a heading.");
    // This row and the next mark the limit from both sides: 51 characters are refused, 50
    // accepted.
    QTest::newRow("51 characters") << QString(51, u'a') << QStringLiteral("A custom field heading can be at most 50");
    QTest::newRow("50 characters") << QString(50, u'a') << QString();
    // The comparison ignores case because the headings become column names, which SQLite compares
    // without case. Grips is at index 1, and the message counts from 1, hence custom field 2.
    QTest::newRow("duplicate in other case") << QStringLiteral("GRIPS") << QStringLiteral("The heading GRIPS is already used by custom field 2.");
    // A field is not compared with itself, otherwise changing only the case of its heading would
    // be refused as a duplicate.
    QTest::newRow("own heading in other case") << QStringLiteral("FINISH") << QString();
    // customStatsTable already has a column of this name, and the differing case does not make it
    // another one.
    QTest::newRow("seqKey") << QStringLiteral("seqkey") << QStringLiteral("seqKey is the name of the key column");
    QTest::newRow("dot") << QStringLiteral("Barrel.Length") << chars;
    QTest::newRow("bracket") << QStringLiteral("[Barrel]") << chars;
    QTest::newRow("closing bracket") << QStringLiteral("Barrel]") << chars;
    QTest::newRow("double quote") << QStringLiteral("Barrel \"in\"") << chars;
    QTest::newRow("single quote") << QStringLiteral("Owner's note") << chars;
    QTest::newRow("exclamation") << QStringLiteral("New!") << chars;
    QTest::newRow("backtick") << QStringLiteral("a`b") << chars;
    // The line break gets the same refusal although the message does not list it.
    QTest::newRow("line break") << QStringLiteral("a\nb") << chars;
    // These need no refusal, since the statement puts the names in double quotes.
    QTest::newRow("blanks, hyphen, parentheses") << QStringLiteral("Barrel-Length (in)") << QString();
}

void TestCustomRules::headingRefusal()
{
    QFETCH(QString, heading);
    QFETCH(QString, refusal);
    const arq::AuxHeadings current = headingsOf({"Finish", "Grips", "Barrel"});
    // The 0 is the index of the field being changed, counted from 0, while the refusal text counts
    // from 1.
    const QString message = arq::headingRefusal(heading, 0, current);
    // The empty expectation needs its own branch: each string starts with the empty string, so
    // startsWith would pass even when an accepted heading was refused.
    if (refusal.isEmpty())
        QCOMPARE(message, QString());
    else
        QVERIFY2(message.startsWith(refusal), qPrintable(message));
}

// Headings must be placed by their key, not by the order of the rows: Column3 is stored first here
// and still has to land at index 2.
void TestCustomRules::headingsMapByColumnKey()
{
    Open o;
    QVERIFY(o.ok);
    // Rows stored out of column order, one key missing.
    QVERIFY(o.conn().execute(QStringLiteral("DELETE FROM auxReceiptHeadings")));
    QVERIFY(o.conn().execute(QStringLiteral("INSERT INTO auxReceiptHeadings (columnKey, columnHeading) VALUES "
                                            "('Column3', 'Third'), ('Column1', 'First'), ('Column2', 'Second')")));
    QVERIFY(!o.aux.adoAuxReceiptHeadingsRS->requery().failed());
    // The two ways to read headings, from the open recordset and straight from the connection,
    // must agree. The five keys without a row stay without a value.
    const arq::AuxHeadings h = arq::classCHeadings::loadAuxHeadings(*o.aux.adoAuxReceiptHeadingsRS);
    QCOMPARE(h, headingsOf({"First", "Second", "Third"}));
    arq::AuxHeadings read;
    arq::db::DbError error;
    QVERIFY(arq::classCHeadings::readHeadings(o.conn(), CustomFieldKind::Receipt, &read, &error));
    QCOMPARE(read, h);
}

// Compares the statement character by character, its final blank included, and needs no
// collection. "Case" is among the headings because it is an SQL keyword, which works as a column
// name only in quotes. A wanted change to the statement has to be made in the expected text too.
void TestCustomRules::statisticsSelectGolden()
{
    const QString sql = arq::buildCustomStatsSQL(
        headingsOf({"Finish", "Barrel Length", "Grips", "Stock", "Sights", "Case", "Notes", "Provenance"}),
        arq::firearmExtraFields());
    QCOMPARE(sql,
             QStringLiteral(
                 "SELECT Firearm.seqKey As BarCodeValue, Firearm.Manufacturer As Manufacturer, Firearm.Model As Model, "
                 "Firearm.Type As Type, Firearm.CalOrGauge As CalOrGauge, Firearm.SerialNo As SerialNo, "
                 "Firearm.Importer As Importer, Firearm.ConditionCode As ConditionCode, Firearm.CandR As CandR, "
                 "Firearm.MetalFinish As MetalFinish, Firearm.Nationality As Nationality, "
                 "Firearm.StockOrGripType As StockOrGripType, Firearm.StorageLocation As StorageLocation, "
                 "Firearm.CustomTag As CustomTag, Firearm.Accessory As Accessory, "
                 "Firearm.DateManufactured As DateManufactured, Firearm.HeadSpace As HeadSpace, "
                 "Firearm.InsuredValue As InsuredValue, Receipt.purchPrice As purchPrice, Receipt.Date As RecDate, "
                 "Firearm.curValue As curValue, Firearm.dateCurValue As dateCurValue, "
                 "Disposition.salePrice As salePrice, Disposition.Date As DispDate, "
                 "(curValue - purchPrice) as netValue, (salePrice - purchPrice) as realizedValue, "
                 "customStatsTable.\"Finish\", customStatsTable.\"Barrel Length\", customStatsTable.\"Grips\", "
                 "customStatsTable.\"Stock\", customStatsTable.\"Sights\", customStatsTable.\"Case\", "
                 "customStatsTable.\"Notes\", customStatsTable.\"Provenance\" "
                 "FROM ((Firearm LEFT OUTER JOIN customStatsTable ON Firearm.seqKey = customStatsTable.seqKey) "
                 "LEFT OUTER JOIN Receipt ON Firearm.seqKey = Receipt.ItemSeqKey) "
                 "LEFT OUTER JOIN Disposition ON Firearm.seqKey = Disposition.ItemSeqKey "));
}

void TestCustomRules::statisticsOpensWithFieldsInOrder()
{
    Open o;
    QVERIFY(o.ok);
    arq::classCFHeadings& h = o.headings();
    QVERIFY(h.refreshAdoStatisticsRS(*o.statistics, h.strCustomStatsSQL()));
    arq::db::Recordset& rs = *o.statistics;
    QCOMPARE(o.fieldNames(rs), kFixedFields + defaultHeadings());
    // One row per item: the outer joins must neither drop an item without receipt, disposition or
    // custom values nor repeat one.
    QCOMPARE(rs.recordCount(), qint64(o.fx.data.items.size()));
    QVERIFY(rs.find(QStringLiteral("BarCodeValue"), QStringLiteral("="), o.fx.data.colt));
    QCOMPARE(rs.value(26).toString(), QStringLiteral("Nickel"));
    QCOMPARE(rs.value(27).toString(), QStringLiteral("Ivory grips"));
    // Back to the first row, so that the second search does not depend on where the first one
    // stopped.
    rs.moveFirst();
    QVERIFY(rs.find(QStringLiteral("BarCodeValue"), QStringLiteral("="), o.fx.data.scope));
    // The scope has no sale. The sale price is then Null, and in SQL so is the difference worked
    // out from it.
    QVERIFY(rs.value(QStringLiteral("salePrice")).isNull());
    QVERIFY(rs.value(QStringLiteral("realizedValue")).isNull());
    // The scope has no custom value either, so the first custom field, index 26, is Null.
    QVERIFY(rs.value(26).isNull());
}

// A successful rename has to show in five places: the table's column, the heading row, the log,
// the headings object with its SELECT, and the two open recordsets.
void TestCustomRules::renameThenReopen()
{
    Open o;
    QVERIFY(o.ok);
    arq::classCFHeadings& h = o.headings();
    // The headings reopen the rows on a change only if they were open, so without this call the
    // reopening below would not be tested.
    QVERIFY(h.refreshAdoStatisticsRS(*o.statistics, h.strCustomStatsSQL()));   // the Statistics tab was shown
    QString message;
    QVERIFY2(h.setColumnHeading(2, QStringLiteral("Barrel Length"), &message, &o.aux), qPrintable(message));
    QCOMPARE(o.statsColumns().value(2), QStringLiteral("Barrel Length"));
    QCOMPARE(o.scalar(QStringLiteral("SELECT columnHeading FROM auxFirearmHeadings WHERE columnKey = 'Column2'")).value()
                 .toString(), QStringLiteral("Barrel Length"));
    // The log line holds the old column name, then the new one. The old name is "Column2 Heading",
    // which is why the word Column appears twice.
    QCOMPARE(o.logLines(QStringLiteral("Column ")),
             QStringList{QStringLiteral("Column Column2 Heading name changed to Barrel Length")});
    QCOMPARE(h.columnHeading(2), QStringLiteral("Barrel Length"));
    QVERIFY(h.strCustomStatsSQL().contains(QStringLiteral("customStatsTable.\"Barrel Length\"")));
    // The statistics reopened with the new name; the values stayed.
    arq::db::Recordset& rs = *o.statistics;
    QVERIFY(rs.isOpen());
    // Heading 2 sits at 26 + 2 - 1 = 27. It keeps its place, because the rename changes the name
    // and not the order.
    QCOMPARE(rs.fieldInfo(27).name, QStringLiteral("Barrel Length"));
    QVERIFY(rs.find(QStringLiteral("BarCodeValue"), QStringLiteral("="), o.fx.data.colt));
    QCOMPARE(rs.value(QStringLiteral("Barrel Length")).toString(), QStringLiteral("Ivory grips"));
    // The shared heading recordset reads the new heading.
    QCOMPARE(arq::classCHeadings::loadAuxHeadings(*o.aux.adoAuxFirearmHeadingsRS)[1],
             std::optional<QString>(QStringLiteral("Barrel Length")));
    // A change of letter case alone renames too.
    QVERIFY(h.setColumnHeading(2, QStringLiteral("barrel length"), &message, &o.aux));
    QCOMPARE(o.statsColumns().value(2), QStringLiteral("barrel length"));
    QCOMPARE(o.statistics->fieldInfo(27).name, QStringLiteral("barrel length"));
    // A new instance reads the headings back from the table.
    o.keeper.release();
    QCOMPARE(o.keeper.headings().columnHeading(2), QStringLiteral("barrel length"));
}

// Setting a heading to the text it already has succeeds without touching table, heading rows or
// log, and leaves the statistics open.
void TestCustomRules::noOpRename()
{
    Open o;
    QVERIFY(o.ok);
    arq::classCFHeadings& h = o.headings();
    QVERIFY(h.refreshAdoStatisticsRS(*o.statistics, h.strCustomStatsSQL()));
    const QStringList columns = o.statsColumns();
    QString message;
    QVERIFY(h.setColumnHeading(1, QStringLiteral("Column1 Heading"), &message, &o.aux));
    QCOMPARE(o.statsColumns(), columns);
    QVERIFY(o.logLines(QStringLiteral("Column ")).isEmpty());
    QVERIFY(o.logLines(QStringLiteral("Error")).isEmpty());
    QVERIFY(o.statistics->isOpen());
    // Still one row for each of the eight keys, so the unchanged heading was not added a second
    // time.
    QCOMPARE(o.scalar(QStringLiteral("SELECT count(*) FROM auxFirearmHeadings")).value().toInt(), 8);
}

void TestCustomRules::refusedRenameChangesNothing()
{
    Open o;
    QVERIFY(o.ok);
    arq::classCFHeadings& h = o.headings();
    const QStringList columns = o.statsColumns();
    QString message;
    // Refused by the check: a duplicate of heading 3.
    QVERIFY(!h.setColumnHeading(1, QStringLiteral("column3 heading"), &message, &o.aux));
    QVERIFY(message.startsWith(QStringLiteral("The heading column3 heading is already used by custom field 3.")));
    // Refused by the database: the name of the table's ninth column. The
    // rename and the heading row go back together.
    QVERIFY(!h.setColumnHeading(1, QStringLiteral("Column9 Heading"), &message, &o.aux));
    QVERIFY2(message.startsWith(QStringLiteral("The heading could not be changed.")), qPrintable(message));
    // Column list, heading row and the heading held in memory must all be as before; a change left
    // in one of them would put the three out of step.
    QCOMPARE(o.statsColumns(), columns);
    QCOMPARE(o.scalar(QStringLiteral("SELECT columnHeading FROM auxFirearmHeadings WHERE columnKey = 'Column1'")).value()
                 .toString(), QStringLiteral("Column1 Heading"));
    QCOMPARE(h.columnHeading(1), QStringLiteral("Column1 Heading"));
    // One line for two refusals: the database error is logged, the failed check is only reported
    // in the message.
    QCOMPARE(o.logLines(QStringLiteral("Error, column1Heading; Err.Number = ")).size(), 1);
    QVERIFY(o.logLines(QStringLiteral("Column ")).isEmpty());
}

// Both ways of changing customStatsTable run against the same hold; the text chooses the branch in
// the test.
void TestCustomRules::readsRefusedUnderHold_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("heading rename") << "rename";
    QTest::newRow("statistics value") << "value";
}

// Another program holding the collection (BEGIN EXCLUSIVE) refuses the
// reads of the stored headings and of customStatsTable's columns: the
// heading rename and the statistics copy are refused with that cause, and
// nothing is changed (a column list that could not be read is no empty one).
void TestCustomRules::readsRefusedUnderHold()
{
    QFETCH(QString, change);
    Open o;
    QVERIFY(o.ok);
    arq::classCFHeadings& h = o.headings();
    const QStringList columns = o.statsColumns();
    // Puts the headings, in row order, and the number of statistics rows into one string, such as
    // "Column1=Column1 Heading|..." followed by " / rows " and the count, so one comparison covers
    // both tables.
    auto stored = [&] {
        return o.scalar(QStringLiteral("SELECT group_concat(columnKey || '=' || columnHeading, '|') FROM "
                                       "(SELECT * FROM auxFirearmHeadings ORDER BY rowid)")).value().toString()
               + QStringLiteral(" / rows ")
               + o.scalar(QStringLiteral("SELECT count(*) FROM customStatsTable")).value().toString();
    };
    const QString before = stored();

    // The hold begins only after the columns and the stored state have been read, because those
    // reads would be refused as well.
    auto other = std::make_unique<arqtest::OutsideHold>(o.fx.collectionPath(), QStringLiteral("writer"), 60);
    // Without this check a hold that never took effect would look like a fault in the refusals
    // below.
    QVERIFY(other->holding());
    arq::db::DbError cause;
    if (change == QLatin1String("rename")) {
        QString message;
        QVERIFY(!h.setColumnHeading(2, QStringLiteral("Barrel Length"), &message, &o.aux, &cause));
        QVERIFY2(message.startsWith(QStringLiteral("The heading could not be changed.")), qPrintable(message));
        // The message must carry the database's own description, so the user learns the cause and
        // not just that the change failed.
        QVERIFY2(message.contains(cause.description), qPrintable(message));
    } else {
        QVERIFY(!h.updatecustom(o.fx.data.winchester, QStringLiteral("Column3"), QStringLiteral("blue"), &cause));
    }
    // Reached from both branches: each hands out the in-use error itself, not a later error that
    // follows from it.
    QCOMPARE(cause.number, qint64(arq::db::ErrInUse));
    // The hold has to end before the comparisons, which read the same tables.
    QVERIFY(other->end());
    other.reset();

    QCOMPARE(o.statsColumns(), columns);
    QCOMPARE(stored(), before);
    QCOMPARE(h.columnHeading(2), QStringLiteral("Column2 Heading"));
    QVERIFY(o.logLines(QStringLiteral("Column ")).isEmpty());
}

// auxUpdateHeadings serves the headings of the different kinds, but only those of firearms are
// also column names in customStatsTable.
void TestCustomRules::otherKindHeadings()
{
    Open o;
    QVERIFY(o.ok);
    QString message;
    // Only item headings go to the statistics renamer handed in.
    int renamed = 0;
    // Counts the calls and passes them on to the keeper's own renamer, so the item heading further
    // down is really renamed while the count shows which kinds got here.
    const arq::StatisticsRenamer renamer = [&renamed, &o](int n, const QString& text, QString* m,
                                                          arq::db::DbError* cause) {
        ++renamed;
        return o.keeper.renamer(&o.aux)(n, text, m, cause);
    };
    const QStringList columns = o.statsColumns();
    QVERIFY(arq::classCHeadings::auxUpdateHeadings(&o.aux, o.conn(), CustomFieldKind::Picture, QStringLiteral("Column2"),
                                                   QStringLiteral("Lens"), &message, renamer));
    QCOMPARE(arq::classCHeadings::loadAuxHeadings(*o.aux.adoAuxPictureHeadingsRS)[1],
             std::optional<QString>(QStringLiteral("Lens")));
    // A picture heading has no column in the statistics table, so the list must be the same as
    // before.
    QCOMPARE(o.statsColumns(), columns);
    // Clashes with the "Lens" just given to Column2: headings are unique within their kind,
    // ignoring case.
    QVERIFY(!arq::classCHeadings::auxUpdateHeadings(&o.aux, o.conn(), CustomFieldKind::Picture, QStringLiteral("Column3"),
                                                    QStringLiteral("LENS"), &message, renamer));
    // A column key without a heading row gets one.
    QVERIFY(o.conn().execute(QStringLiteral("DELETE FROM auxDispositionHeadings WHERE columnKey = 'Column5'")));
    // The row was deleted behind the open recordset, so an update alone would find nothing to
    // change; the heading has to be inserted.
    QVERIFY(arq::classCHeadings::auxUpdateHeadings(&o.aux, o.conn(), CustomFieldKind::Disposition,
                                                   QStringLiteral("Column5"), QStringLiteral("Carrier"), &message, renamer));
    QCOMPARE(o.scalar(QStringLiteral("SELECT count(*) FROM auxDispositionHeadings WHERE columnKey = 'Column5' "
                                     "AND columnHeading = 'Carrier'")).value().toInt(), 1);
    // Item headings through the same door rename their column.
    QVERIFY(arq::classCHeadings::auxUpdateHeadings(&o.aux, o.conn(), CustomFieldKind::Firearm, QStringLiteral("Column8"),
                                                   QStringLiteral("Provenance"), &message, renamer));
    QCOMPARE(o.statsColumns().value(8), QStringLiteral("Provenance"));
    // Four headings were sent through, two for pictures, one for dispositions and one for
    // firearms, and only the last may reach the renamer.
    QCOMPARE(renamed, 1);
}

// synchCustomStatsTable goes by position: column k gets the name of heading k, whatever it is
// called now, and the values stay where they are.
void TestCustomRules::repairScrambledTable()
{
    Open o;
    QVERIFY(o.ok);
    arq::classCFHeadings& h = o.headings();
    // The table out of step: columns swapped and renamed behind the
    // program's back, and a heading row changed while out of step.
    arq::db::Connection& c = o.conn();
    // A table cannot have two columns of one name even for a moment, so the swap goes through tmp.
    // Afterwards the first column is called "Column2 Heading" and the second "Column1 Heading".
    QVERIFY(c.execute(QStringLiteral("ALTER TABLE customStatsTable RENAME COLUMN \"Column1 Heading\" TO tmp")));
    QVERIFY(c.execute(QStringLiteral("ALTER TABLE customStatsTable RENAME COLUMN \"Column2 Heading\" TO \"Column1 Heading\"")));
    QVERIFY(c.execute(QStringLiteral("ALTER TABLE customStatsTable RENAME COLUMN tmp TO \"Column2 Heading\"")));
    QVERIFY(c.execute(QStringLiteral("ALTER TABLE customStatsTable RENAME COLUMN \"Column5 Heading\" TO Stray")));
    // The ninth column now holds the very name that the third must get, since the next statement
    // makes Finish the heading of Column3. The repair has to free a name before it can give it
    // out.
    QVERIFY(c.execute(QStringLiteral("ALTER TABLE customStatsTable RENAME COLUMN \"Column9 Heading\" TO \"Finish\"")));
    QVERIFY(c.execute(QStringLiteral("UPDATE auxFirearmHeadings SET columnHeading = 'Finish' WHERE columnKey = 'Column3'")));
    QVERIFY(!h.refreshAdoStatisticsRS(*o.statistics, h.strCustomStatsSQL()));   // names Column5 Heading, which is gone

    arq::db::DbError e;
    QVERIFY2(h.synchCustomStatsTable(*o.statistics, &e), qPrintable(e.description));
    QStringList expected = defaultHeadings();
    expected[2] = QStringLiteral("Finish");
    // The ninth column has no heading row and goes back to its fixed name.
    QCOMPARE(o.statsColumns(), QStringList{"seqKey"} + expected + QStringList{"Column9 Heading"});
    // The heading row was changed behind h, so this shows that the repair read the headings again.
    QCOMPARE(h.columnHeading(3), QStringLiteral("Finish"));
    // The k-th column keeps its values under the k-th heading.
    QCOMPARE(o.scalar(QStringLiteral("SELECT \"Column1 Heading\" FROM customStatsTable WHERE seqKey = ?"),
                      {o.fx.data.colt}).value().toString(), QStringLiteral("Nickel"));
    arq::db::Recordset& rs = *o.statistics;
    // The repair also opens the rows, which the refresh above could not do.
    QVERIFY(rs.isOpen());
    QCOMPARE(o.fieldNames(rs), kFixedFields + expected);
    // One line per column whose name changed, in table order: positions 1, 2, 3, 5 and 9. Names
    // used only on the way are not logged, and the columns that were right have no line.
    QCOMPARE(o.logLines(QStringLiteral("Column ")),
             (QStringList{"Column Column2 Heading name changed to Column1 Heading",
                          "Column Column1 Heading name changed to Column2 Heading",
                          "Column Column3 Heading name changed to Finish",
                          "Column Stray name changed to Column5 Heading",
                          "Column Finish name changed to Column9 Heading"}));
    // A table in step is left as it is.
    QVERIFY(h.synchCustomStatsTable(*o.statistics, &e));
    QCOMPARE(o.logLines(QStringLiteral("Column ")).size(), 5);
}

// Supplies main() and runs the slots. The moc file is included because the class with Q_OBJECT is
// declared in this source file and not in a header.
QTEST_MAIN(TestCustomRules)
#include "tst_custom_rules.moc"
