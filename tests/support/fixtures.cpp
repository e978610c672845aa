/*
 * Builds data files with known contents for tests, and turns a database into text that tests can
 * compare. populateCollection fills a collection with linked sample rows through Inserter, which
 * stops at the first failed statement, so the many inserts need one check at the end.
 * CollectionFixture creates the files and fills them over a short-lived connection;
 * openAppConnections then opens the connections and recordsets of the shared run session, and
 * closeConnections drops them again. buildCollectionAtVersion derives an older layout by stripping
 * today's table definitions. schemaSnapshot and dataSnapshot read a database back in a fixed
 * order, so that equal texts mean no difference was found.
 */
#include "app/run_session.h"
#include "support/fixtures.h"
#include "schema/aux_seed.h"
#include "platform/session.h"
#include "platform/data_folder.h"
#include "platform/db/recordset.h"
#include "schema/create_databases.h"
#include "schema/schema.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>

namespace arqtest {
using arq::db::Connection;

namespace {

// Runs a series of inserts whose success is checked once, at the end. It holds references to the
// caller's connection and error string, so it must not outlive them.
struct Inserter {
    Connection& conn;
    // May be null; the cause is then dropped and ok alone tells of the failure.
    QString* error;
    // Once false it stays false, and later calls do nothing.
    bool ok = true;
    // Runs an INSERT and gives the new row's key.
    qint64 operator()(const QString& sql, const QVariantList& params = {})
    {
        // After a failure nothing more is run, so *error keeps the first cause and no later row is
        // stored with the key 0 that the failed insert gave back.
        if (!ok)
            return 0;
        if (!conn.execute(sql, params)) {
            ok = false;
            if (error)
                *error = sql + QStringLiteral(": ") + conn.lastError().description;
            return 0;
        }
        return conn.lastInsertId();
    }
};

// Writes a small one-coloured PNG. The format is named outright, so it does not depend on the
// file's suffix. False when the file cannot be written, for instance because its folder does not
// exist.
bool writePicture(const QString& path, const QColor& colour)
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

// Fills the lookup tables with the values that the items and persons of populateCollection use as
// plain text, so a name changed here must be changed there too. The wish list row is the
// exception: its model Python and calibre .357 Magnum have no lookup row.
void lookupRows(Inserter& ins)
{
    for (const char* m : {"Colt", "Winchester", "Smith & Wesson", "Remington", "Leupold"})
        ins(QStringLiteral("INSERT INTO Manufacturer (MFGCode, Description) VALUES (?, ?)"),
            {QString::fromUtf8(m), QString::fromUtf8(m) + QStringLiteral(" firearms")});
    ins(QStringLiteral("INSERT INTO Importer (IMPCode, Description) VALUES ('Century', 'Century Arms')"));
    for (const char* t : {"Revolver", "Rifle", "Shotgun", "Scope"})
        ins(QStringLiteral("INSERT INTO Type (Type) VALUES (?)"), {QString::fromUtf8(t)});
    for (const char* c : {".45 Colt", ".30-30", ".38 Special", "12 Gauge"})
        ins(QStringLiteral("INSERT INTO CalOrGauge (CalOrGauge) VALUES (?)"), {QString::fromUtf8(c)});
    for (const char* m : {"Single Action Army", "1894", "Model 10", "870", "VX-3"})
        ins(QStringLiteral("INSERT INTO Model (Model) VALUES (?)"), {QString::fromUtf8(m)});
    const char* grades[][2] = {{"Excellent", "Like new"}, {"Very Good", "Minor wear"}, {"Good", "Normal wear"},
                               {"Fair", "Worn"}, {"Poor", "Heavily worn"}};
    for (auto& g : grades)
        ins(QStringLiteral("INSERT INTO NRAConditions (ConditionCode, Description) VALUES (?, ?)"),
            {QString::fromUtf8(g[0]), QString::fromUtf8(g[1])});
    ins(QStringLiteral("INSERT INTO Appraiser (appraiser) VALUES ('Bob Appraiser')"));
    ins(QStringLiteral("INSERT INTO City (City) VALUES ('Springfield')"));
    ins(QStringLiteral("INSERT INTO City (City) VALUES ('Dayton')"));
    ins(QStringLiteral("INSERT INTO State (State) VALUES ('OH')"));
    ins(QStringLiteral("INSERT INTO Zip (Zip) VALUES ('45402')"));
    ins(QStringLiteral("INSERT INTO DispID (DispID) VALUES ('Driver License')"));
    ins(QStringLiteral("INSERT INTO Alien (ResDOC) VALUES ('I-551')"));
}

} // namespace

// Writes the whole sample in one transaction: lookup rows and items first, then persons, then the
// rows that refer to them by key. The tables must exist already. On failure nothing is committed,
// but picture files written by then stay in pictureFolder. d must not be null; error may be.
bool populateCollection(Connection& conn, const QString& pictureFolder, FixtureData* d, QString* error)
{
    arq::db::Transaction tx(conn);
    Inserter ins{conn, error};
    lookupRows(ins);
    const QString item = QStringLiteral(
        "INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo, Importer, ConditionCode, CandR, "
        "curValue, dateCurValue, AppraisedBy, Accessory, Nationality, MetalFinish, InsuredValue) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The 15 values follow the column order of the statement above. QVariant() stores NULL while
    // "" stores an empty text, and the sample holds both on purpose of the columns' different
    // states: Importer is empty for four items and Century for one.
    d->colt = ins(item, {"Colt", "Single Action Army", "Revolver", ".45 Colt", "SAA1001", "", "Very Good", 1, 2500.0,
                         "2019-04-01 00:00:00", "Bob Appraiser", 0, "United States", "Blued", 3000.0});
    d->winchester = ins(item, {"Winchester", "1894", "Rifle", ".30-30", "W94-2002", "", "Good", 1, 900.0,
                               "2019-04-01 00:00:00", "Bob Appraiser", 0, "United States", "Blued", 1000.0});
    d->smithWesson = ins(item, {"Smith & Wesson", "Model 10", "Revolver", ".38 Special", "SW-3003", "", "Good", 0,
                                450.0, QVariant(), QVariant(), 0, "United States", "Nickel", QVariant()});
    d->remington = ins(item, {"Remington", "870", "Shotgun", "12 Gauge", "RM-4004", "Century", "Excellent", 0, 350.0,
                              QVariant(), QVariant(), 0, QVariant(), QVariant(), QVariant()});
    // The one item with Accessory 1. It has no calibre, gets neither a receipt nor a disposition,
    // and is tied to the Winchester through Accesories further down.
    d->scope = ins(item, {"Leupold", "VX-3", "Scope", QVariant(), "LP-5005", "", "Excellent", 0, 400.0, QVariant(),
                          QVariant(), 1, QVariant(), QVariant(), QVariant()});
    d->items = {d->colt, d->winchester, d->smithWesson, d->remington, d->scope};

    const QString person = QStringLiteral(
        "INSERT INTO Person (seqKey, prefix, firstName, mi, lastName, suffix, busName, Street1, City, State, Zip, "
        "Country, LicenseNo, nonLicenseID, nonLicenseDOB, Known) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Person keys are chosen here and inserted outright, unlike the item keys, which come back
    // from the database. The numbers must match the first value of the four inserts below.
    d->johnSmith1 = 1;
    d->johnSmith2 = 2;
    d->business = 3;
    d->maryJones = 4;
    // Persons 1 and 2 share first and last name and differ in initial, suffix, address and papers,
    // so a lookup by name alone finds two. Those with a LicenseNo (1 and 3) have Known -1; those
    // with a nonLicenseID and birth date (2 and 4) have 0.
    ins(person, {1, "", "John", "A", "Smith", "", "", "1 Main St", "Springfield", "OH", "45402", "USA",
                 "1-23-456-01-2A-12345", QVariant(), QVariant(), -1});
    ins(person, {2, "", "John", "", "Smith", "Jr.", "", "9 Oak Ave", "Dayton", "OH", "45402", "USA", "",
                 "Driver License", "1970-02-03", 0});
    // A business has NULL in the personal name columns and its name in busName.
    ins(person, {3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), "Frontier Arms LLC", "5 Market St",
                 "Dayton", "OH", "45402", "USA", "9-87-654-01-2B-54321", QVariant(), QVariant(), -1});
    ins(person, {4, "Mrs.", "Mary", "B", "Jones", "", "", "7 Elm St", "Springfield", "OH", "45402", "USA", "",
                 "Driver License", "1980-05-06", 0});

    const QString receipt =
        QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, \"Date\", purchPrice) VALUES (?, ?, ?, ?)");
    // Receipts and dispositions together give the items different states: the Colt is received and
    // held, the Smith & Wesson came in 2014 and left in 2015, and the scope has no record of
    // either kind.
    ins(receipt, {d->colt, d->johnSmith1, "2010-05-01", 1800.0});
    ins(receipt, {d->winchester, d->business, "2012-03-15", 650.0});
    ins(receipt, {d->smithWesson, d->johnSmith2, "2014-09-20", 300.0});
    ins(receipt, {d->remington, 0, "2016-01-10", QVariant()});   // no party chosen yet
    const QString disposition =
        QStringLiteral("INSERT INTO Disposition (ItemSeqKey, PersonSeqKey, \"Date\", salePrice) VALUES (?, ?, ?, ?)");
    ins(disposition, {d->smithWesson, d->maryJones, "2015-07-04", 450.0});
    ins(disposition, {d->winchester, d->johnSmith2, QVariant(), QVariant()});   // no date: still held

    // The result is not looked at here: if the folder is missing, writePicture fails below and
    // gives the path as the cause.
    QDir().mkpath(pictureFolder);
    const struct { qint64 item; const char* file; QColor colour; } pics[] = {
        {d->colt, "colt-left.png", Qt::red}, {d->colt, "colt-right.png", Qt::green},
        {d->winchester, "winchester.png", Qt::blue}};
    for (const auto& p : pics) {
        const QString path = QDir(pictureFolder).filePath(QString::fromUtf8(p.file));
        if (!writePicture(path, p.colour)) {
            if (error)
                *error = QStringLiteral("cannot write ") + path;
            return false;
        }
        // picturePaths and pictures grow side by side, so the same index gives a file and its
        // row's key. Both are appended to, not replaced, so d should start out empty.
        d->picturePaths << path;
        d->pictures << ins(QStringLiteral("INSERT INTO Picture (ItemSeqKey, ItemPicture, DateCaptured, PictureNote) "
                                          "VALUES (?, ?, '2020-01-02', ?)"),
                           {p.item, path, QStringLiteral("Note of ") + QString::fromUtf8(p.file)});
    }

    // The auxiliary rows carry the key of the row they extend: an item's key here, a picture's key
    // for auxPicture.
    ins(QStringLiteral("INSERT INTO auxFirearm (seqKey, columnKey, columnData) VALUES (?, 'Column1', 'Nickel')"),
        {d->colt});
    ins(QStringLiteral("INSERT INTO auxFirearm (seqKey, columnKey, columnData) VALUES (?, 'Column2', 'Ivory grips')"),
        {d->colt});
    // Repeats the two auxFirearm values of the Colt as one wide row, with two blanks in the seven
    // headings that have no value. The two tables must be changed together.
    ins(QStringLiteral("INSERT INTO customStatsTable (seqKey, \"Column1 Heading\", \"Column2 Heading\", "
                       "\"Column3 Heading\", \"Column4 Heading\", \"Column5 Heading\", \"Column6 Heading\", "
                       "\"Column7 Heading\", \"Column8 Heading\", \"Column9 Heading\") "
                       "VALUES (?, 'Nickel', 'Ivory grips', '  ', '  ', '  ', '  ', '  ', '  ', '  ')"),
        {d->colt});
    if (!d->pictures.isEmpty())
        ins(QStringLiteral("INSERT INTO auxPicture (seqKey, columnKey, columnData) VALUES (?, 'Column1', 'Left side')"),
            {d->pictures.first()});
    ins(QStringLiteral("INSERT INTO auxReceipt (seqKey, columnKey, columnData) VALUES (?, 'Column1', 'Gun show')"),
        {d->colt});
    ins(QStringLiteral("INSERT INTO auxDisposition (seqKey, ColumnKey, ColumnData) VALUES (?, 'Column1', 'Shipped')"),
        {d->smithWesson});

    ins(QStringLiteral("INSERT INTO MetalFinish (Finish) VALUES ('Blued')"));
    ins(QStringLiteral("INSERT INTO MetalFinish (Finish) VALUES ('Nickel')"));
    ins(QStringLiteral("INSERT INTO StockOrGripType (Type) VALUES ('Walnut')"));
    ins(QStringLiteral("INSERT INTO StorageLocation (Location) VALUES ('Safe 1')"));
    // The trip comes before the rows of fieldItem, ammoHistory and loadHistory, which need its
    // key.
    d->fieldTrip = ins(QStringLiteral("INSERT INTO fieldTrip (FieldTripDate, Location, Purpose) "
                                      "VALUES ('2020-06-01', 'North Range', 'Sighting in')"));
    ins(QStringLiteral("INSERT INTO fieldItem (fieldTripID, itemID, Cleaned) VALUES (?, ?, 1)"),
        {d->fieldTrip, d->colt});
    d->ammunition = ins(QStringLiteral("INSERT INTO ammunition (Name, CaliberOrGauge, Corrosive) "
                                       "VALUES ('.45 Colt 250gr', '.45 Colt', 0)"));
    ins(QStringLiteral("INSERT INTO ammoHistory (ammoID, itemID, fieldTripID, RoundsFired, RoundsFailed) "
                       "VALUES (?, ?, ?, 50, 1)"),
        {d->ammunition, d->colt, d->fieldTrip});
    d->load = ins(QStringLiteral("INSERT INTO load (Name, Reloader, LoadDate, BulletWeight, PowderWeight) "
                                 "VALUES ('.30-30 150gr', 'Self', '2020-05-20', 150, 30.5)"));
    ins(QStringLiteral("INSERT INTO loadHistory (loadID, itemID, fieldTripID, RoundsFired) VALUES (?, ?, ?, 20)"),
        {d->load, d->winchester, d->fieldTrip});
    d->operation = ins(QStringLiteral("INSERT INTO operation (Name, IntervalInDays, IntervalInRoundsFired) "
                                      "VALUES ('Clean and oil', 90, 500)"));
    // The dates and count agree with the rows above: 2020-06-02 plus the operation's 90 days is
    // 2020-08-31, and 50 is the number of rounds in the Colt's ammoHistory row.
    ins(QStringLiteral("INSERT INTO operationHistory (operationID, itemID, OperationDate, OperationDueDate, "
                       "RoundsFiredSinceMaint) VALUES (?, ?, '2020-06-02', '2020-08-31', 50)"),
        {d->operation, d->colt});
    ins(QStringLiteral("INSERT INTO gunsmithHistory (itemID, Gunsmith, ShipDate, ReturnDate) "
                       "VALUES (?, 'Ace Gunsmithing', '2018-02-01', '2018-03-01')"),
        {d->winchester});
    d->dataSheet = ins(QStringLiteral("INSERT INTO dataSheet (Name, DataSheetTemplate) VALUES ('Range card', 'Date:')"));
    ins(QStringLiteral("INSERT INTO dataSheetItem (itemID, dataSheetID, DataSheet) VALUES (?, ?, 'Date: 2020-06-01')"),
        {d->colt, d->dataSheet});
    ins(QStringLiteral("INSERT INTO Accesories (seqKey1, seqKey2) VALUES (?, ?)"), {d->winchester, d->scope});
    ins(QStringLiteral("INSERT INTO WishList (Manufacturer, Model, Type, CalOrGauge, ConditionCode, "
                       "ExpectedPurchasePrice, CandR) VALUES ('Colt', 'Python', 'Revolver', '.357 Magnum', 'Good', "
                       "1500, 0)"));
    // An update, not an insert: it relies on a System row being there, and without one it would
    // change nothing and still succeed.
    ins(QStringLiteral("UPDATE System SET UserName = 'Jane Owner'"));
    // The commit is not tried after a failed insert, so a partly filled collection is not kept.
    return ins.ok && tx.commit();
}

// ---------------------------------------------------------------- fixture

CollectionFixture::CollectionFixture()
{
    databases().collectionPath = collectionPath();
    QString e;
    // A constructor cannot return a failure, so the cause is kept in m_error. On this path data is
    // left unfilled.
    if (!arq::ensureDataFiles(&e)) {
        m_error = e;
        return;
    }
    // A connection for filling the file alone. It goes at the end of the constructor; the
    // session's own connections are opened later by openConnections.
    Connection conn;
    conn.setRegistry(&arq::db::SchemaRegistry::collection());
    // When open fails, or the final commit does, e is still empty and the connection's last error
    // is used; a failed insert or picture has already put its own cause in e.
    if (!conn.open(collectionPath()) || !populateCollection(conn, file(QStringLiteral("pictures")), &data, &e))
        m_error = e.isEmpty() ? conn.lastError().description : e;
}

// The body runs before the fixture's members and bases are destroyed, so the connections are let
// go while those still exist.
CollectionFixture::~CollectionFixture() { closeConnections(); }

// Makes the file bigger by roughly rows times bytes of random data, in a table of its own. A
// second call on the same file returns false, since Filler exists by then.
bool addFillerRows(const QString& path, int rows, int bytes)
{
    arq::db::Connection c;
    return c.open(path) && c.execute(QStringLiteral("CREATE TABLE Filler (x BLOB)"))
        && c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "INSERT INTO Filler SELECT randomblob(?) FROM n"),
                     {rows, bytes});
}

QString CollectionFixture::collectionPath() const { return file(arq::kCollectionFile); }
QString CollectionFixture::securityPath() const { return file(arq::kSecurityFile); }
QString CollectionFixture::clearPath() const { return file(arq::kClearFile); }

// Puts new connections and recordsets in the run session and opens them on the two files. They are
// created before the first open, so the pointers are set even when an open fails.
bool openAppConnections(const QString& collectionPath, const QString& securityPath)
{
    arq::Databases& a = arq::runSession().databases();
    a.collectionPath = collectionPath;
    a.adoSecurityConn = std::make_unique<Connection>();
    a.adoSecurityConn->setRegistry(&arq::db::SchemaRegistry::security());
    a.adoSecurityRS = std::make_unique<arq::db::Recordset>();
    a.adoMainConn = std::make_unique<Connection>();
    a.adoMainConn->setRegistry(&arq::db::SchemaRegistry::collection());
    a.adoSystemRS = std::make_unique<arq::db::Recordset>();
    // Stops at the first failure, and a recordset is opened only after its own connection. What
    // was opened by then stays in the session until closeConnections.
    return a.adoSecurityConn->open(securityPath)
           && !a.adoSecurityRS->open(*a.adoSecurityConn, QStringLiteral("select enabled from System")).failed()
           && a.adoMainConn->open(collectionPath)
           && !a.adoSystemRS->open(*a.adoMainConn, QStringLiteral("Select * from System")).failed();
}

bool CollectionFixture::openConnections() { return openAppConnections(collectionPath(), securityPath()); }

// Recordsets go before the connections they were opened on. Resetting an empty pointer does
// nothing, so this may be called twice or without openConnections.
void CollectionFixture::closeConnections()
{
    arq::Databases& a = databases();
    a.adoSystemRS.reset();
    a.adoSecurityRS.reset();
    a.adoMainConn.reset();
    a.adoSecurityConn.reset();
}

// ---------------------------------------------------------------- older versions

QStringList olderVersions()
{
    return {QString(), QStringLiteral("4.8.24"), QStringLiteral("4.8.26"), QStringLiteral("5.2")};
}

// Builds a small collection as the given version laid it out: today's definitions minus later
// columns, plus the tables and views that version had, plus a few rows. For the current version it
// hands over to createCollectionDatabase and adds none of the sample rows below.
bool buildCollectionAtVersion(const QString& path, const QString& version, QString* error)
{
    using arq::compareVersions;
    if (version == arq::currentSchemaVersion()) {
        arq::db::DbError e;
        const bool ok = arq::createCollectionDatabase(path, &e);
        if (!ok && error)
            *error = e.description;
        return ok;
    }
    // Comes before the table lookups below, whose results are dereferenced without a check.
    arq::registerSchemas();
    const auto& reg = arq::db::SchemaRegistry::collection();
    // 4.8.24 sets neither flag, 4.8.26 sets the first, and 5.2 sets both.
    const bool has4826 = compareVersions(version, QStringLiteral("4.8.26")) >= 0;
    const bool has52 = compareVersions(version, QStringLiteral("5.2")) >= 0;

    // One list of names for three tables: a name in it is removed from whichever of Firearm,
    // Person and Picture has it. The 5.2 person columns join the list only for versions before
    // 5.2.
    QStringList later;   // columns a later step adds
    for (const auto& cols : {arq::schema::firearmColumns6(), arq::schema::pictureColumns6(),
                             arq::schema::personColumns6()})
        for (const auto& c : cols)
            later << c.name;
    if (!has52)
        for (const auto& c : arq::schema::personColumns52())
            later << c.name;

    Connection conn;
    conn.setRegistry(&reg);
    if (!conn.open(path, false)) {
        if (error)
            *error = conn.lastError().description;
        return false;
    }
    arq::db::Transaction tx(conn);
    Inserter ins{conn, error};
    for (const QString& name : arq::schema::originalTableNames()) {
        // A copy, so that removing columns leaves the shared registry as it was.
        arq::db::TableDef t = *reg.table(name);
        // Goes from the last column to the first, because removeAt shifts the columns behind it:
        // taking out column 7 leaves 0 to 6, still to be visited, in place.
        for (int i = t.columns.size() - 1; i >= 0; --i)
            if ((t.name == u"Firearm" || t.name == u"Person" || t.name == u"Picture")
                && later.contains(t.columns[i].name))
                t.columns.removeAt(i);
        // The older program's Person key was a plain Long key, which SQLite may issue again.
        if (t.name == u"Person")
            t.columns[t.columnIndex(QStringLiteral("seqKey"))].type = arq::db::FieldType::Long;
        ins(arq::db::SchemaRegistry::createTableSql(t));
    }
    for (const auto& v : {arq::schema::qryReceipts(), arq::schema::qryDispositions()})
        ins(arq::db::SchemaRegistry::createViewSql(v));
    // The bound-book query as the older program stored it.
    ins(QStringLiteral("CREATE VIEW rptCandR1 AS SELECT Firearm.Manufacturer AS Manufacturer, Firearm.Model AS Model, "
                       "Firearm.SerialNo AS SerialNo, Receipt.\"Date\" AS RecDate, Disposition.\"Date\" AS DispDate "
                       "FROM (Firearm LEFT JOIN Receipt ON Firearm.seqKey = Receipt.ItemSeqKey) "
                       "LEFT JOIN Disposition ON Firearm.seqKey = Disposition.ItemSeqKey"));
    if (has4826) {
        arq::db::DbError e;
        // Static, so the model is built once and reused by later calls. The custom field tables
        // must exist before uploadData fills them.
        static const arq::BuiltInCustomFieldModel model;
        if (!arq::createCustomFieldTables(conn, false, &e) || !arq::uploadData(conn, model, false, &e)) {
            if (error)
                *error = e.description;
            return false;
        }
    }
    if (has52)
        for (const auto& v : {arq::schema::viewDispositions(), arq::schema::viewReceipts()})
            ins(arq::db::SchemaRegistry::createViewSql(v));
    // The tables are new and empty, so the System row is inserted here. An empty version is stored
    // as NULL, which stands for a file that records no version.
    ins(QStringLiteral("INSERT INTO System (Version, defaultTab, numInstalls, UserName) VALUES (?, 'Receipt', 1, "
                       "'Old Owner')"),
        {version.isEmpty() ? QVariant() : QVariant(version)});
    // The first item has a receipt and no disposition, the second the reverse. In rptCandR1 the
    // left joins keep both: SAA1001 with RecDate 2010-05-01 and no DispDate, W94-2002 with no
    // RecDate and DispDate 2015-07-04.
    const qint64 a = ins(QStringLiteral("INSERT INTO Firearm (Manufacturer, Model, SerialNo, CandR) "
                                        "VALUES ('Colt', 'Single Action Army', 'SAA1001', 1)"));
    const qint64 b = ins(QStringLiteral("INSERT INTO Firearm (Manufacturer, Model, SerialNo, CandR) "
                                        "VALUES ('Winchester', '1894', 'W94-2002', 0)"));
    ins(QStringLiteral("INSERT INTO Person (seqKey, firstName, lastName, Known) VALUES (1, 'John', 'Smith', 0)"));
    ins(QStringLiteral("INSERT INTO Person (seqKey, busName, Known) VALUES (2, 'Frontier Arms LLC', -1)"));
    ins(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, \"Date\", purchPrice) "
                       "VALUES (?, 1, '2010-05-01', 1800)"),
        {a});
    ins(QStringLiteral("INSERT INTO Disposition (ItemSeqKey, PersonSeqKey, \"Date\", salePrice) "
                       "VALUES (?, 2, '2015-07-04', 950)"),
        {b});
    // Records a path only; no picture file is written here.
    ins(QStringLiteral("INSERT INTO Picture (ItemSeqKey, ItemPicture, DateCaptured) VALUES (?, '/tmp/colt.png', "
                       "'2020-01-02')"),
        {a});
    if (has4826)
        ins(QStringLiteral("INSERT INTO auxFirearm (seqKey, columnKey, columnData) VALUES (?, 'Column1', 'Nickel')"),
            {a});
    // The outcome is settled before the connection closes. restrictFile then works on the closed
    // file, whether or not the build succeeded.
    const bool ok = ins.ok && tx.commit();
    conn.close();
    arq::restrictFile(path);
    return ok;
}

} // namespace arqtest

// ---------------------------------------------------------------- snapshots

namespace arqtest {
namespace {

// Reads a whole result into memory, values in column order. A query that fails gives an empty
// list, the same as one without rows, so callers cannot tell the two apart.
QList<QVariantList> rows(Connection& conn, const QString& sql)
{
    QList<QVariantList> out;
    QSqlQuery q(conn.database());
    if (!q.exec(sql))
        return out;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
        out << r;
    }
    return out;
}

// Marks NULL apart from empty text: the values 1, NULL and x become "1|<null>|x".
QString joined(const QVariantList& r)
{
    QStringList parts;
    for (const QVariant& v : r)
        parts << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    return parts.join(QLatin1Char('|'));
}

// Names in sorted order, so the order of creation does not show in a snapshot. SQLite's own
// objects are left out, such as sqlite_sequence and the automatic indexes behind UNIQUE
// constraints.
QStringList objects(Connection& conn, const QString& type)
{
    QStringList names;
    for (const QVariantList& r :
         rows(conn, QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' AND name NOT LIKE 'sqlite_%' "
                                   "ORDER BY name")
                        .arg(type)))
        names << r.value(0).toString();
    return names;
}

// Which of some text lengths a column accepts, tried in a savepoint that is
// rolled back.
QString textRules(Connection& conn, const QString& table, const QString& column, const QStringList& required)
{
    QString out;
    // Lengths on both sides of the limits 50, 250 and 255, plus empty text. A column limited to 50
    // characters gives " 0:y 1:y 50:y 51:n 250:n 251:n 255:n 256:n".
    for (int len : {0, 1, 50, 51, 250, 251, 255, 256}) {
        QStringList cols{arq::db::quoteIdent(column)};
        QVariantList values{QString(len, QLatin1Char('x'))};
        // The other required columns get a filler, or their NOT NULL would refuse the row whatever
        // the length. The probed column is skipped as it already heads the list; names are
        // compared without case, as SQLite does.
        for (const QString& r : required)
            if (r.compare(column, Qt::CaseInsensitive) != 0) {
                cols << arq::db::quoteIdent(r);
                values << QStringLiteral("x");
            }
        conn.execute(QStringLiteral("SAVEPOINT probe"));
        const bool ok = conn.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(arq::db::quoteIdent(table), cols.join(QLatin1Char(',')),
                                              QStringList(values.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                                     values);
        // ROLLBACK TO undoes the insert but keeps the savepoint open; RELEASE removes it,
        // otherwise one more would pile up with each length.
        conn.execute(QStringLiteral("ROLLBACK TO probe"));
        conn.execute(QStringLiteral("RELEASE probe"));
        out += QStringLiteral(" %1:%2").arg(len).arg(ok ? u'y' : u'n');
    }
    return out;
}

} // namespace

// Lists tables with their columns, then indexes, then views, a line for each fact, so a comparison
// shows which object differs. The connection must be able to write: if the probe inserts are
// refused for another reason, the lengths read "n". View statements are taken as written, so a
// change of spacing counts as a difference.
QString schemaSnapshot(Connection& conn)
{
    arq::db::Transaction probes(conn);   // the probes are rolled back with it
    QStringList out;
    for (const QString& t : objects(conn, QStringLiteral("table"))) {
        const auto info = rows(conn, QStringLiteral("PRAGMA table_info(%1)").arg(arq::db::quoteIdent(t)));
        QStringList required;
        // Required means NOT NULL, without a default and outside the primary key. "Name TEXT NOT
        // NULL" counts; with a DEFAULT it would not. Key columns are left out because the text
        // filler does not fit an integer key, which SQLite fills in itself.
        for (const QVariantList& c : info)
            if (c.value(3).toInt() && c.value(4).isNull() && !c.value(5).toInt())
                required << c.value(1).toString();
        // Whether the key is never issued again, which table_info does not tell.
        const QString create =
            conn.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {t}).value()
                .toString();
        if (create.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
            out << QStringLiteral("table %1: autoincrement").arg(t);
        // mid(1) drops the column number, which the order of lines shows anyway. A required text
        // column Name reads "Name|TEXT|1|<null>|0", followed by its length results.
        for (const QVariantList& c : info) {
            // cid|name|type|notnull|dflt|pk
            QString line = QStringLiteral("table %1: %2").arg(t, joined(c.mid(1)));
            // SQLite keeps a declared type as it was written, so case is evened out first, and a
            // type such as TEXT(50) is probed as well.
            const QString type = c.value(2).toString().toUpper();
            if (type.contains(QLatin1String("TEXT")))
                line += textRules(conn, t, c.value(1).toString(), required);
            out << line;
        }
    }
    for (const QString& i : objects(conn, QStringLiteral("index"))) {
        const QString table =
            conn.scalar(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE name = ?"), {i}).value().toString();
        QStringList cols;
        for (const QVariantList& c : rows(conn, QStringLiteral("PRAGMA index_info(%1)").arg(arq::db::quoteIdent(i))))
            cols << c.value(2).toString();
        // index_info does not tell whether an index is unique; index_list of its table does, so
        // the index is looked up there by name.
        bool unique = false;
        for (const QVariantList& l : rows(conn, QStringLiteral("PRAGMA index_list(%1)").arg(arq::db::quoteIdent(table))))
            if (l.value(1).toString() == i)
                unique = l.value(2).toInt();
        out << QStringLiteral("index %1 on %2(%3)%4").arg(i, table, cols.join(QLatin1Char(',')),
                                                           unique ? QStringLiteral(" unique") : QString());
    }
    for (const QString& v : objects(conn, QStringLiteral("view"))) {
        out << QStringLiteral("view %1: %2").arg(
            v, conn.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {v}).value().toString());
        // The columns are listed beside the statement because they can change while its text stays
        // the same, as when a view selects * from a table that gained a column.
        QStringList cols;
        for (const QVariantList& c : rows(conn, QStringLiteral("PRAGMA table_info(%1)").arg(arq::db::quoteIdent(v))))
            cols << c.value(1).toString();
        out << QStringLiteral("view %1 columns: %2").arg(v, cols.join(QLatin1Char(',')));
    }
    return out.join(QLatin1Char('\n'));
}

// Lists the rows of each table under its name, values in column order. Sorting by rowid makes the
// order repeatable, and it needs tables that have one: for a WITHOUT ROWID table the query fails
// and the heading stands alone.
QString dataSnapshot(Connection& conn)
{
    QStringList out;
    for (const QString& t : objects(conn, QStringLiteral("table"))) {
        out << QStringLiteral("table ") + t;
        for (const QVariantList& r : rows(conn, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(arq::db::quoteIdent(t))))
            out << joined(r);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace arqtest
