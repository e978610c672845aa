// A new collection and security database against the table of what they
// must hold: tables, columns (order, type, size, nullability, zero-length
// rule), indexes, views and starting rows.
#include "support/fixtures.h"
#include "schema/custom_field_tables.h"
#include "platform/data_folder.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "schema/countries.h"
#include "schema/create_databases.h"
#include "schema/schema.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

using namespace arq;
using db::FieldType;

namespace {

// One line per table: "Table: column TYPE[size][!][-], …", where ! marks a
// required column, - a text column that refuses the empty text and * the key. Types:
// T text, M memo, L long, I integer, F double, C currency, D date, Y yes/no,
// A AutoNumber key.
const char* const kTables[] = {
    "System: Version T50, defaultTab T255, numInstalls L, UserName T255",
    "Firearm: seqKey A, Manufacturer T50, Importer T50, Model T50, SerialNo T50, Type T50, CalOrGauge T50, "
    "ConditionCode T50, CondComments M, Comments M, CandR I, curValue C, AppraisedBy T50, dateCurValue D, "
    // The columns the version-6 step adds refuse the empty text ("-").
    "CustomTag T50-, Nationality T50-, MetalFinish T50-, Accessory L, DateManufactured T50-, StockOrGripType T50-, "
    "StorageLocation T50-, HeadSpace T50-, InsuredValue C",
    "Person: seqKey A, firstName T50, mi T50, lastName T50, busName T255, Street1 T255, Street2 T255, City T50, "
    "State T50, Zip T50, Country T50, LicenseNo T50, nonLicenseID T50, nonLicenseDOB D, AlienResidenceDoc T50, "
    "Known Y!, prefix T50, suffix T50, Email T50-, Web T50-, TransactionComments T50-",
    "Receipt: ItemSeqKey L, PersonSeqKey L, Date D, purchPrice C",
    "Disposition: ItemSeqKey L, PersonSeqKey L, Date D, salePrice C",
    "Picture: seqKey A, ItemSeqKey L, ItemPicture T, DateCaptured D, PictureNote T50-",
    "Manufacturer: MFGCode T50, Description T255",
    "Importer: IMPCode T50, Description T255",
    "Type: Type T50, Description T255",
    "CalOrGauge: CalOrGauge T50, Description T255",
    "Model: Model T50, Description T255",
    "NRAConditions: seqKey A, ConditionCode T50, Description T255",
    "Appraiser: appraiser T50",
    "City: City T50",
    "State: State T50",
    "Zip: Zip T50",
    "DispID: DispID T50",
    "Alien: ResDOC T50",
    "auxDisposition: seqKey L, ColumnKey T50!-, ColumnData T50",
    "auxDispositionHeadings: columnKey T50!-, columnHeading T50!-",
    "auxFirearm: seqKey L, columnKey T50!-, columnData T50",
    "auxFirearmHeadings: columnKey T50!-, columnHeading T50!-",
    "auxNRACondition: seqKey L, columnKey T50!-, columnData T50",
    "auxNRAConditionHeadings: columnKey T50!-, columnHeading T50!-",
    "auxPerson: seqKey L, columnKey T50!-, columnData T50",
    "auxPersonHeadings: columnKey T50!-, columnHeading T50!-",
    "auxPicture: seqKey L, columnKey T50!-, columnData T50",
    "auxPictureHeadings: columnKey T50!-, columnHeading T50!-",
    "auxReceipt: seqKey L, columnKey T50!-, columnData T50",
    "auxReceiptHeadings: columnKey T50!-, columnHeading T50!-",
    "customStatsTable: seqKey L, Column1 Heading T50-, Column2 Heading T50-, Column3 Heading T50-, "
    "Column4 Heading T50-, Column5 Heading T50-, Column6 Heading T50-, Column7 Heading T50-, Column8 Heading T50-, "
    "Column9 Heading T50-",
    "Accesories: seqKey1 L, seqKey2 L, Notes M, +, accessoryID A",
    "ammunition: Name T250, CaliberOrGauge T250-, Description T250-, Country T250-, Manufacturer T250-, "
    "ManufactureDate D, Lot T250-, Batch T250-, Brass T250-, HeadStamp T250-, BulletType T250-, BulletGrain F, "
    "PowderCharge F, Speed F, Corrosive Y!, Notes M, +, ammoID A",
    "ammoHistory: ammoID L, itemID L, fieldTripID L, Notes M, Magazine T250-, Clip T250-, Shooter T250-, "
    "Range T250-, Elevation T250-, Windage T250-, RoundsFired L, RoundsFailed L, CenterOfImpact T250-, "
    "Group T250-, ChronoReading F, +, ammoHistoryID A",
    "Country: ShortName T250, LongName T250, Notes M, +, seqKey A",
    "dataSheet: Name T250, Description T250-, DataSheetTemplate M, +, dataSheetID A",
    "dataSheetItem: itemID L, dataSheetID L, DataSheet M, +, dataSheetItemID A",
    "fieldItem: fieldTripID L, itemID L, Notes M, Cleaned Y!, +, fieldTripItemID A",
    "fieldTrip: FieldTripDate D, Location T250-, Purpose T250-, Results M-, Notes M-, +, fieldTripID A",
    "gunsmithHistory: itemID L, Gunsmith T250-, OperationDescription M, Notes M, ShipDate D, ReturnDate D, +, "
    "gsHistoryID A",
    "load: Name T250, Reloader T250-, LoadDate D, Description T250-, Lot T250-, Batch T250-, Brass T250-, "
    "Primer T250-, Bullet T250-, BulletWeight F, Powder T250-, PowderWeight F, Notes M, +, loadID A",
    "loadHistory: loadID L, itemID L, fieldTripID L, Notes M, Magazine T250-, Clip T250-, Shooter T250-, "
    "Range T250-, Elevation T250-, Windage T250-, RoundsFired L, RoundsFailed L, CenterOfImpact T250-, "
    "Group T250-, ChronoReading F, +, loadHistoryID A",
    "MetalFinish: Finish T250, Notes M, +, seqKey A",
    "operation: Name T250, OperationDescription M, IntervalInDays L, IntervalInRoundsFired L, Notes M, +, "
    "operationID A",
    "operationHistory: operationID L, itemID L, OperationDate D, OperationDueDate D, RoundsFiredSinceMaint L, "
    "Notes M, +, opHistoryID A",
    "StockOrGripType: Type T250, Notes M, +, seqKey A",
    "StorageLocation: Location T250, Notes M, +, seqKey A",
    "WishList: Manufacturer T250, Importer T250, Model T250, SerialNo T250, Type T250, CalOrGauge T250, "
    "ConditionCode T250, DesiredAquisitionDate D, ExpectedPurchasePrice C, CandR I, Notes M, +, seqKey A",
};

// "PrimaryKey" and the other names that stand on several tables carry the
// table's name in front. u: unique.
const char* const kIndexes[] = {
    "Accesories_PrimaryKey Accesories accessoryID u", "accessoryID Accesories accessoryID", "seqKey1 Accesories seqKey1",
    "seqKey2 Accesories seqKey2", "ammoHistory_PrimaryKey ammoHistory ammoHistoryID u",
    "ammoHistory_ID ammoHistory ammoHistoryID", "ammoHistory_operationID ammoHistory ammoID",
    "tripID ammoHistory fieldTripID", "ammunition_PrimaryKey ammunition ammoID u", "ammunition_ID ammunition ammoID",
    "Country_PrimaryKey Country seqKey u", "Country_ID Country seqKey", "dataSheet_PrimaryKey dataSheet dataSheetID u",
    "dataSheet_ID dataSheet dataSheetID", "dataSheetItem_PrimaryKey dataSheetItem dataSheetItemID u",
    "dataSheetItemID dataSheetItem dataSheetItemID", "fieldItem_PrimaryKey fieldItem fieldTripItemID u",
    "fieldItem_fieldTripID fieldItem fieldTripID", "fieldItem_ID fieldItem fieldTripItemID",
    "fieldTrip_PrimaryKey fieldTrip fieldTripID u", "fieldTrip_ID fieldTrip fieldTripID",
    "gunsmithHistory_PrimaryKey gunsmithHistory gsHistoryID u", "gunsmithHistory_ID gunsmithHistory gsHistoryID",
    "load_PrimaryKey load loadID u", "load_ID load loadID", "loadHistory_PrimaryKey loadHistory loadHistoryID u",
    "loadHistory_fieldTripID loadHistory fieldTripID", "loadHistory_ID loadHistory loadHistoryID",
    "loadHistory_operationID loadHistory loadID", "MetalFinish_PrimaryKey MetalFinish seqKey u",
    "MetalFinish_ID MetalFinish seqKey", "operation_PrimaryKey operation operationID u",
    "operation_ID operation operationID", "operationHistory_PrimaryKey operationHistory opHistoryID u",
    "operationHistory_ID operationHistory opHistoryID", "operationHistory_operationID operationHistory operationID",
    "StockOrGripType_PrimaryKey StockOrGripType seqKey u", "StockOrGripType_ID StockOrGripType seqKey",
    "StorageLocation_PrimaryKey StorageLocation seqKey u", "StorageLocation_ID StorageLocation seqKey",
    "WishList_PrimaryKey WishList seqKey u", "seqKey WishList seqKey u", "ConditionCode WishList ConditionCode",
    "FirearmCalOrGauge WishList CalOrGauge", "FirearmType WishList Type",
    "Picture_ItemSeqKey Picture ItemSeqKey", "Receipt_ItemSeqKey Receipt ItemSeqKey",
    "Disposition_ItemSeqKey Disposition ItemSeqKey", "customStatsTable_seqKey customStatsTable seqKey",
    "Firearm_Manufacturer Firearm Manufacturer",
};

// One column as the spec text demands it. The defaults describe an optional column that takes the
// empty text, has no size limit and is not the key, so the spare columns can be built from name,
// type and size alone. The type has no default and must be given.
struct ExpectedColumn {
    QString name;
    FieldType type;
    int size = 0;
    bool required = false;
    bool refusesEmpty = false;
    // Set by the * mark or by type A alone, so an AutoNumber column needs no mark of its own.
    bool key = false;
};

// Turns the part of a table line after the colon into columns, in the order written, which
// columns() then relies on to pair them with the rows of the file. "Email T50-" becomes name
// Email, Text, size 50, not required, refusing the empty text.
QList<ExpectedColumn> parseColumns(const QString& spec)
{
    // Each letter here must also stand in the character class of the pattern below, and the other
    // way round. A letter that only the pattern knew would not fail: value() would hand back a
    // default FieldType.
    static const QHash<QChar, FieldType> types = {
        {u'T', FieldType::Text},     {u'M', FieldType::Memo},    {u'L', FieldType::Long},
        {u'I', FieldType::Integer},  {u'F', FieldType::Double},  {u'C', FieldType::Currency},
        {u'D', FieldType::Date},     {u'Y', FieldType::YesNo},   {u'A', FieldType::AutoNumber}};
    // The greedy first group runs to the last space that still leaves a valid type, so names may
    // hold spaces: "Column1 Heading T50-" gives "Column1 Heading", T, 50 and "-". The marks are
    // matched in the fixed order !, -, *; writing "-!" would not match.
    static const QRegularExpression re(QStringLiteral("^(.+) ([TMLIFCDYA])(\\d*)(!?)(-?)(\\*?)$"));
    QList<ExpectedColumn> out;
    // The separator is a comma with a space. A table line that is continued in a further string
    // literal must therefore end its first piece with ", ", or two columns run together.
    for (const QString& part : spec.split(QStringLiteral(", "))) {
        if (part == u"+") {   // the four spare columns
            // They are inserted where the + stands, which in the table lines is just before the
            // AutoNumber key. The names run from general1 to general4; each is Text of 250 that
            // may be Null or empty.
            for (int i = 1; i <= 4; ++i)
                out << ExpectedColumn{QStringLiteral("general%1").arg(i), FieldType::Text, 250};
            continue;
        }
        const auto m = re.match(part);
        Q_ASSERT(m.hasMatch());
        // A type without digits captures an empty string, which toInt() turns into 0, the value
        // for "no size stated". For "ColumnKey T50!-" the result is size 50, required, refusing
        // the empty text, and not the key.
        out << ExpectedColumn{m.captured(1), types.value(m.captured(2).at(0)), m.captured(3).toInt(),
                              !m.captured(4).isEmpty(), !m.captured(5).isEmpty(),
                              !m.captured(6).isEmpty() || m.captured(2) == u"A"};
    }
    return out;
}

// Inserts one row setting column to value (other required columns "x") in a
// savepoint that is rolled back; true when the database took it.
bool accepts(db::Connection& conn, const QString& table, const QList<ExpectedColumn>& cols, const QString& column,
             const QVariant& value)
{
    // Names and values are parallel lists: entry n of one belongs to entry n of the other. The
    // probed column comes first, and the fillers are added to both in step.
    QStringList names{db::quoteIdent(column)};
    QVariantList values{value};
    // A refusal has to come from the probed column, so every other required column gets a valid
    // value. Probing ColumnData of auxDisposition, for example, also fills ColumnKey, which would
    // otherwise reject the row. Yes/No columns are left out because they fall back to No by
    // themselves.
    for (const ExpectedColumn& c : cols)
        if (c.required && c.type != FieldType::YesNo && c.name != column) {
            names << db::quoteIdent(c.name);
            // One character is enough to pass both the length limit and the ban on the empty text.
            values << QStringLiteral("x");
        }
    // Each probe starts from the same table contents, since whatever an earlier one inserted has
    // been taken back.
    conn.execute(QStringLiteral("SAVEPOINT probe"));
    // The value is bound and not written into the statement, so one text serves Null, empty and
    // long values alike. The placeholders follow the number of values: two columns give "?,?".
    const bool ok = conn.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(db::quoteIdent(table), names.join(u','),
                                          QStringList(values.size(), QStringLiteral("?")).join(u',')),
                                 values);
    // ROLLBACK TO undoes the insert but leaves the savepoint open; RELEASE then removes it, so the
    // same name can be used by the next probe. Both run after a refused insert too, which is why
    // the result is kept in ok until the end.
    conn.execute(QStringLiteral("ROLLBACK TO probe"));
    conn.execute(QStringLiteral("RELEASE probe"));
    return ok;
}

} // namespace

// The tests on the collection database share one file and one connection, made once because
// creation is the thing under test, not a step to repeat. Tests that insert into it must take
// their rows back, as others count rows or read a table's only row. The security, first-start and
// stored-query tests work in folders or fixtures of their own.
class tst_Schema : public QObject {
    Q_OBJECT
    arqtest::TempDataFolder* m_folder = nullptr;
    // Open from initTestCase() to cleanupTestCase().
    db::Connection m_conn;

private slots:
    // Qt Test runs this once before the other slots and runs none of them if a check in here
    // fails, so they may take the file and the open connection for granted.
    void initTestCase()
    {
        m_folder = new arqtest::TempDataFolder;
        db::DbError e;
        QVERIFY2(createCollectionDatabase(m_folder->file(kCollectionFile), &e), qPrintable(e.description));
        QVERIFY(m_conn.open(m_folder->file(kCollectionFile)));
    }
    void cleanupTestCase()
    {
        // The connection is closed before the folder object that holds its file is deleted.
        m_conn.close();
        delete m_folder;
    }

    // Gives columns() one run per table, tagged with the table's name so that a failure says which
    // table it concerns.
    void columns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("spec");
        for (const char* line : kTables) {
            const QString l = QString::fromUtf8(line);
            const int colon = l.indexOf(u':');
            // The offset of 2 skips the colon and the space after it: "Zip: Zip T50" yields table
            // "Zip" and spec "Zip T50".
            QTest::newRow(qPrintable(l.left(colon))) << l.left(colon) << l.mid(colon + 2);
        }
    }
    // Names in order, type and size in the registry, nullability in the file,
    // and what each column takes: the empty text, its full length, one more
    // character, Null.
    void columns()
    {
        QFETCH(QString, table);
        QFETCH(QString, spec);
        const QList<ExpectedColumn> expected = parseColumns(spec);
        // In SQLite, releasing an outermost savepoint commits. With this transaction around them,
        // the savepoints in accepts() are always nested, and their release commits nothing.
        db::Transaction probes(m_conn);   // rolled back at the end
        QStringList names;
        for (const ExpectedColumn& c : expected)
            names << c.name;
        QCOMPARE(m_conn.columnNames(table).value(), names);

        // The registry and the file are checked separately: type and size come from this
        // definition, while nullability and key come from what SQLite reports.
        const db::TableDef* def = db::SchemaRegistry::collection().table(table);
        QVERIFY(def);
        QSqlQuery info(m_conn.database());
        // table_info returns one row per column in table order. Field 3 is the NOT NULL flag and
        // field 5 the position in the primary key, 0 for a column outside it.
        QVERIFY(info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(db::quoteIdent(table))));
        for (const ExpectedColumn& c : expected) {
            QVERIFY(info.next());
            const db::ColumnDef* col = def->column(c.name);
            QVERIFY2(col, qPrintable(c.name));
            // Comparing the names instead of the enum values makes a failure print readable types.
            QCOMPARE(db::fieldTypeName(col->type), db::fieldTypeName(c.type));
            // Columns written without digits must have size 0 in the registry, and that includes
            // the text column ItemPicture.
            QCOMPARE(col->size, c.size);
            QCOMPARE(info.value(3).toInt() != 0, c.required);
            QCOMPARE(info.value(5).toInt() != 0, c.key);

            // The database hands out the key values, so the probes for Null and text do not apply
            // to them.
            if (c.type == FieldType::AutoNumber)
                continue;
            // Null is passed explicitly here. A required Yes/No column such as Known must refuse
            // it, although a row that leaves the column out is accepted.
            QVERIFY2(accepts(m_conn, table, expected, c.name, QVariant()) == !c.required, qPrintable(c.name));
            if (c.type != FieldType::Text && c.type != FieldType::Memo)
                continue;
            // This string is empty but not null, so it tests the empty text and not Null a second
            // time.
            QVERIFY2(accepts(m_conn, table, expected, c.name, QStringLiteral("")) == !c.refusesEmpty,
                     qPrintable(c.name + QStringLiteral(": empty text")));
            // Where a size is stated, the limit is tested from both sides: for T50, 50 characters
            // must go in and 51 must not. Memo columns and text without a size have no upper limit
            // to test; they only have to take 4000 characters.
            const int size = c.size > 0 ? c.size : 4000;
            QVERIFY2(accepts(m_conn, table, expected, c.name, QString(size, u'x')), qPrintable(c.name));
            if (c.size > 0)
                QVERIFY2(!accepts(m_conn, table, expected, c.name, QString(size + 1, u'x')),
                         qPrintable(c.name + QStringLiteral(": over-long")));
        }
        // The file must not have further columns after the expected ones.
        QVERIFY(!info.next());
    }

    void noOtherTables()
    {
        QStringList expected;
        for (const char* line : kTables)
            expected << QString::fromUtf8(line).section(u':', 0, 0);
        QSqlQuery q(m_conn.database());
        // Names beginning with sqlite_ belong to SQLite's own bookkeeping tables. Views are stored
        // under another type and do not appear here.
        QVERIFY(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")));
        QStringList actual;
        while (q.next())
            actual << q.value(0).toString();
        // sqlite_master lists tables in no order the test depends on, so both sides are sorted
        // alike. Only the sorting ignores case; the comparison still demands the exact spelling.
        expected.sort(Qt::CaseInsensitive);
        actual.sort(Qt::CaseInsensitive);
        QCOMPARE(actual, expected);
    }

    // A Yes/No column that a row does not name holds No; the key comes last
    // and is numbered by the database.
    void yesNoDefaultAndKeyLast()
    {
        QVERIFY(m_conn.execute(QStringLiteral("SAVEPOINT p")));
        // Corrosive is required, so the insert can only succeed if the column has a default. The
        // table was empty before, which lets the next query read its single row without a filter.
        QVERIFY(m_conn.execute(QStringLiteral("INSERT INTO ammunition (Name) VALUES ('x')")));
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT Corrosive FROM ammunition")).value().toInt(), 0);
        QVERIFY(m_conn.execute(QStringLiteral("INSERT INTO fieldItem (itemID) VALUES (1)")));
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT Cleaned FROM fieldItem")).value().toInt(), 0);
        // The insert named no key, so a positive number shows that the database assigned one.
        QVERIFY(m_conn.scalar(QStringLiteral("SELECT fieldTripItemID FROM fieldItem")).value().toLongLong() > 0);
        QVERIFY(m_conn.execute(QStringLiteral("ROLLBACK TO p")));
        QVERIFY(m_conn.execute(QStringLiteral("RELEASE p")));
    }

    // Rebuilds each index found in the file as a line in the format of kIndexes and compares the
    // complete lists. A missing, additional or changed index therefore shows up as a differing
    // line.
    void indexes()
    {
        QStringList expected;
        for (const char* line : kIndexes)
            expected << QString::fromUtf8(line);
        QStringList actual;
        QSqlQuery q(m_conn.database());
        // Leaves out the indexes SQLite creates itself for key and unique constraints, which are
        // named sqlite_autoindex_ and so on.
        QVERIFY(q.exec(QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' "
                                      "AND name NOT LIKE 'sqlite_%'")));
        while (q.next()) {
            const QString name = q.value(0).toString(), table = q.value(1).toString();
            QSqlQuery cols(m_conn.database());
            // Gives the indexed columns in index order, with the name in field 2. Several columns
            // would be joined by commas.
            QVERIFY(cols.exec(QStringLiteral("PRAGMA index_info(%1)").arg(db::quoteIdent(name))));
            QStringList c;
            while (cols.next())
                c << cols.value(2).toString();
            QSqlQuery list(m_conn.database());
            // Uniqueness is reported only in the list of the table's indexes, so the entry is
            // looked up there by name; field 2 holds the flag.
            QVERIFY(list.exec(QStringLiteral("PRAGMA index_list(%1)").arg(db::quoteIdent(table))));
            bool unique = false;
            while (list.next())
                if (list.value(1).toString() == name)
                    unique = list.value(2).toInt();
            // A unique index gets " u" at the end, as in "load_PrimaryKey load loadID u"; a plain
            // one ends with its columns, as in "load_ID load loadID".
            actual << QStringLiteral("%1 %2 %3%4").arg(name, table, c.join(u','), unique ? QStringLiteral(" u") : QString());
        }
        expected.sort();
        actual.sort();
        QCOMPARE(actual, expected);
    }

    void views_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("columns");   // "" when only opening is fixed
        QTest::newRow("viewReceipts") << "viewReceipts"
                                      << "ItemSeqKey,PersonSeqKey,Date,purchPrice,seqKey,lastName,prefix,firstName,mi,"
                                         "suffix,Street1,Street2,City,State,Country,Zip,LicenseNo,busName";
        QTest::newRow("viewDispositions")
            << "viewDispositions"
            << "ItemSeqKey,PersonSeqKey,Date,salePrice,seqKey,lastName,prefix,firstName,mi,suffix,Street1,Street2,"
               "City,State,Country,Zip,LicenseNo,nonLicenseID,nonLicenseDOB,AlienResidenceDoc,Known,busName";
        // For the views with an empty list, only existence and a successful opening are checked.
        QTest::newRow("qryReceipts") << "qryReceipts" << "";
        QTest::newRow("qryDispositions") << "qryDispositions" << "";
        QTest::newRow("rptCandR1") << "rptCandR1" << "";
    }
    void views()
    {
        QFETCH(QString, view);
        QFETCH(QString, columns);
        QVERIFY(m_conn.viewExists(view).found());
        db::Recordset rs;
        // SQLite accepts a view whose body names a missing table or column and complains only when
        // the view is used. Selecting no rows is enough to bring that out, and the field names are
        // available all the same.
        QVERIFY2(!rs.open(m_conn, QStringLiteral("Select * From %1 Where 1 = 0").arg(view)).failed(),
                 qPrintable(rs.lastError().description));
        QCOMPARE(rs.recordCount(), 0);
        if (columns.isEmpty())
            return;
        QStringList names;
        for (int i = 0; i < rs.fieldCount(); ++i)
            names << rs.fieldInfo(i).name;
        // Order and spelling of the columns both count.
        QCOMPARE(names.join(u','), columns);
    }

    void startingRows()
    {
        QSqlQuery q(m_conn.database());
        QVERIFY(q.exec(QStringLiteral("SELECT Version, numInstalls, UserName, defaultTab FROM System")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("6.0"));
        QCOMPARE(q.value(1).toInt(), 0);
        // Qt treats a null and an empty QString as equal, so this holds for Null as well as for
        // the empty text.
        QCOMPARE(q.value(2).toString(), QString());
        QCOMPARE(q.value(3).toString(), QStringLiteral("Description"));
        // System must hold exactly one row.
        QVERIFY(!q.next());

        // Eight heading rows per kind in column-key order; the item headings
        // are the names customStatsTable's columns were made with.
        const QStringList statsColumns = m_conn.columnNames(kCustomStatsTable).value();
        for (CustomFieldKind kind : customFieldKinds()) {
            // Ordering by rowid gives the order of insertion, so the loop checks that the headings
            // were written as Column1 to Column8.
            QVERIFY(q.exec(QStringLiteral("SELECT columnKey, columnHeading FROM %1 ORDER BY rowid").arg(auxHeadingTable(kind))));
            for (int i = 1; i <= 8; ++i) {
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toString(), QStringLiteral("Column%1").arg(i));
                // Position 0 of statsColumns is seqKey, so index i lines up with heading i: for i
                // = 1 it is "Column1 Heading". The ninth statistics column has no heading row to
                // match.
                if (kind == CustomFieldKind::Firearm)
                    QCOMPARE(q.value(1).toString(), statsColumns.value(i));
            }
            QVERIFY(!q.next());
            // The headings are there from the start, but no item has a custom value yet.
            QCOMPARE(m_conn.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(auxValueTable(kind))).value().toInt(), 0);
        }

        QList<CountryRow> countries;
        QVERIFY(loadCountryList(&countries));
        // The list and the table are counted separately, so a row lost on the way into the
        // database is noticed even if the list itself is complete.
        QCOMPARE(countries.size(), 249);
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT count(*) FROM Country")).value().toInt(), 249);
        // With 249 rows, a key of 840 cannot be a running number: the AutoNumber key is filled
        // with each country's own number, and lookups by that number depend on it.
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT LongName FROM Country WHERE seqKey = 840")).value().toString(),
                 QStringLiteral("United States"));
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT ShortName FROM Country WHERE seqKey = 276")).value().toString(),
                 QStringLiteral("DEU"));
        // The column itself would take 250 characters, but Country in the Person table holds only
        // 50, so the longest name has to stay within that.
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT max(length(LongName)) <= 50 FROM Country")).value().toInt(), 1);
    }

    void securityDatabase()
    {
        // A folder of its own, so that the file does not exist before the first call and the
        // shared collection folder stays untouched.
        arqtest::TempDataFolder folder;
        const QString path = folder.file(kSecurityFile);
        QVERIFY(createSecurityDatabase(path));
        db::Connection conn;
        QVERIFY(conn.open(path));
        QCOMPARE(conn.columnNames(QStringLiteral("Users")).value(),
                 QStringList({"userID", "password", "accessLevel"}));
        // The new database starts with one settings row, switched off, and without users.
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM System")).value().toInt(), 1);
        QCOMPARE(conn.scalar(QStringLiteral("SELECT Enabled FROM System")).value().toInt(), 0);
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM Users")).value().toInt(), 0);
        QVERIFY(!createSecurityDatabase(path));   // never over an existing file
    }

    // First start makes the three files (0600); a later start leaves them alone.
    void ensureDataFilesAtFirstStart()
    {
        // ensureDataFiles() is given no path, yet its files are looked for in this folder. The
        // folder object must therefore exist before the call and stay alive to the end of the
        // test.
        arqtest::TempDataFolder folder;
        QString error;
        QVERIFY2(ensureDataFiles(&error), qPrintable(error));
        for (const QString& f : {kCollectionFile, kClearFile, kSecurityFile}) {
            const QFileInfo fi(folder.file(f));
            QVERIFY2(fi.exists(), qPrintable(f));
            // The mask keeps only the group and other bits for reading and writing, and none of
            // them may be set. The owner's bits are not compared.
            QCOMPARE(fi.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                     QFile::Permissions());
        }
        {
            // The block ends this connection's life before ensureDataFiles() runs again on the
            // same file.
            db::Connection conn;
            QVERIFY(conn.open(folder.file(kCollectionFile)));
            QVERIFY(conn.execute(QStringLiteral("UPDATE System SET UserName = 'Kept'")));
        }
        // With one file missing and the others present, the second call has to create just the
        // missing one.
        QFile::remove(folder.file(kClearFile));
        QVERIFY(ensureDataFiles(&error));
        QVERIFY(QFileInfo::exists(folder.file(kClearFile)));
        db::Connection conn;
        QVERIFY(conn.open(folder.file(kCollectionFile)));
        // A collection file made anew would have an empty UserName, so the mark written above
        // proves that the old file was kept.
        QCOMPARE(conn.scalar(QStringLiteral("SELECT UserName FROM System")).value().toString(), QStringLiteral("Kept"));
    }

    // The stored queries: one row per record, a record without a party
    // included, filtered by the unqualified item key.
    void storedQueriesOnePerRecord()
    {
        arqtest::CollectionFixture fx;
        QVERIFY2(fx.ok(), qPrintable(fx.error()));
        db::Connection conn;
        QVERIFY(conn.open(fx.collectionPath()));
        // Equal counts show that the joins neither drop a receipt without a person nor repeat one
        // that has a person.
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM qryReceipts")).value().toInt(),
                 conn.scalar(QStringLiteral("SELECT count(*) FROM Receipt")).value().toInt());
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM viewDispositions")).value().toInt(), 2);
        db::Recordset rs;
        // The filter uses the bare column name, so the view must expose exactly one ItemSeqKey.
        QVERIFY(!rs.open(conn, QStringLiteral("Select * from qryReceipts Where ItemSeqKey = ?"), {fx.data.remington}).failed());
        QCOMPARE(rs.recordCount(), 1);
        // This receipt has no person. The row must still come back, with the item key filled and
        // the person's columns Null.
        QVERIFY(rs.isNull(QStringLiteral("lastName")));
        QCOMPARE(rs.value(QStringLiteral("ItemSeqKey")).toLongLong(), fx.data.remington);
        QVERIFY(!rs.open(conn, QStringLiteral("Select * from qryDispositions Where ItemSeqKey = ?"), {fx.data.smithWesson}).failed());
        QCOMPARE(rs.text(QStringLiteral("lastName")), QStringLiteral("Jones"));
        QCOMPARE(rs.text(QStringLiteral("BusName")), QString());
        QVERIFY(!rs.open(conn, QStringLiteral("Select * from rptCandR1 Where SerialNo = 'SAA1001'")).failed());
        // Empty parts keep their separators in the joined text. The leading space, the blank
        // second part and the gap after the street belong to the expected result.
        QCOMPARE(rs.text(QStringLiteral("RecName")),
                 QStringLiteral(" John A Smith,  , 1-23-456-01-2A-12345, 1 Main St, , Springfield, OH, 45402"));
        // The report has one row for each item of the fixture, whatever receipts or dispositions
        // the item has.
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM rptCandR1")).value().toInt(), fx.data.items.size());
    }
};

// Runs the tests with a QCoreApplication and without a display; Qt needs the application object to
// load its SQL driver plugins. The moc file is included afterwards because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"
