// Report definition files: the 29-line form byte for byte, round trips,
// files of earlier versions in the older dialect, and short, long, missing,
// malformed and hostile files, which are refused and change nothing.
#include "app/run_session.h"
#include "platform/databases.h"
#include "platform/db/recordset.h"
#include "report_wizard/rules/dialect.h"
#include "report_wizard/rules/query_guard.h"
#include "report_wizard/rules/report_query.h"
#include "report_wizard/rules/wizard_context.h"
#include "support/file_faults.h"
#include "support/fixtures.h"

#include <QtTest>

using namespace arq::wizard;

namespace {
const QString kFrom = QStringLiteral(
    "FROM ((((Firearm LEFT OUTER JOIN viewReceipts ON Firearm.seqKey = viewReceipts.ItemSeqKey) LEFT OUTER JOIN "
    "viewDispositions ON Firearm.seqKey = viewDispositions.ItemSeqKey) LEFT OUTER JOIN customStatsTable ON "
    "Firearm.seqKey = customStatsTable.seqKey) LEFT OUTER JOIN Receipt ON Firearm.seqKey = Receipt.ItemSeqKey) LEFT "
    "OUTER JOIN Disposition ON Firearm.seqKey = Disposition.ItemSeqKey ");

classReportFormat sampleFormat()
{
    classReportFormat f;
    f.reportSQL = QStringLiteral("SELECT Firearm.Model AS Model ") + kFrom + QStringLiteral(" Where Firearm.Type = 'Rifle' ");
    f.title = QStringLiteral("Guns & Gear");
    f.bgColor = 16777215;
    f.tableHeaderColor = 255;
    f.tableBodyColor = 65280;
    f.textColor = 0;
    f.FontType = QStringLiteral("Arial");
    f.fontSize = QStringLiteral("8");
    f.fontItalic = true;
    f.headerFontType = QStringLiteral("Times New Roman");
    f.headerFontSize = QStringLiteral("10");
    f.headerFontBold = true;
    f.headerTextColor = 16711680;
    f.titleFontType = QStringLiteral("Arial");
    f.titleFontSize = QStringLiteral("12");
    f.titleFontBold = true;
    f.titleFontUnderline = true;
    f.titleTextColor = -5;
    f.tableBorderColor = 128;
    f.tableInsideBorderColor = 0;
    f.tableBorderThickness = 2;
    f.tableInsideBorderThickness = 1;
    f.blnShowPictures = true;
    return f;
}

QByteArray sampleBytes()
{
    return QByteArray("[Report Properties]\r\n")
           + (QStringLiteral("SELECT Firearm.Model AS Model ") + kFrom + QStringLiteral(" Where Firearm.Type = 'Rifle' "))
                 .toUtf8()
           + "\r\n"
             "Guns & Gear\r\n"
             " 16777215 \r\n"
             " 255 \r\n"
             " 65280 \r\n"
             " 0 \r\n"
             "Arial\r\n"
             "8\r\n"
             "True\r\n"
             "False\r\n"
             "False\r\n"
             "Times New Roman\r\n"
             "10\r\n"
             "False\r\n"
             "True\r\n"
             "False\r\n"
             " 16711680 \r\n"
             "Arial\r\n"
             "12\r\n"
             "False\r\n"
             "True\r\n"
             "True\r\n"
             "-5 \r\n"
             " 128 \r\n"
             " 0 \r\n"
             " 2 \r\n"
             " 1 \r\n"
             "True\r\n";
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of the sample with one of them replaced.
QByteArray withLine(int line, const QByteArray& content)
{
    QList<QByteArray> lines = sampleBytes().split('\n');
    lines[line - 1] = content + "\r";
    return lines.join('\n');
}
} // namespace

class TestReportDefinition : public QObject {
    Q_OBJECT
private slots:
    void goldenFileByteForByte();
    void emptyDefinitionRoundTrip();
    void fileFormsOfValues();
    void refusedFilesKeepTheDefinition_data();
    void refusedFilesKeepTheDefinition();
    void longFileIgnoresExtraLines();
    void lineEndsOfOtherSystems_data();
    void lineEndsOfOtherSystems();
    void lineBreakRefusedOnSave();
    void unwritablePathKeepsEarlierFile();
    void shortWriteKeepsEarlierFile();
    void savedDefinitionIsTheOwnersAlone();
    void openedDefinitionRestoresColumnsAndClauses();
    void hostileQueriesAreRefused_data();
    void hostileQueriesAreRefused();
    void olderDialectTranslated_data();
    void olderDialectTranslated();
    void olderDefinitionRunsOnTheCollection();
};

void TestReportDefinition::goldenFileByteForByte()
{
    QTemporaryDir dir;
    classReportFormat f = sampleFormat();
    f.FileName = dir.filePath(QStringLiteral("guns.arq"));
    QString error;
    QVERIFY2(f.saveToFile(&error), qPrintable(error));
    QCOMPARE(readFile(f.FileName), sampleBytes());
    QCOMPARE(f.fileLines().size(), 29);

    classReportFormat back;
    back.FileName = f.FileName;
    QVERIFY2(back.loadFromFile(&error), qPrintable(error));
    QCOMPARE(back.fileBytes(), sampleBytes());
    QCOMPARE(back.FileName, f.FileName);
    QCOMPARE(back.titleTextColor, -5);
    QCOMPARE(back.tableBorderThickness, qint16(2));
    QVERIFY(back.blnShowPictures && back.fontItalic && back.headerFontBold && back.titleFontUnderline);
}

void TestReportDefinition::emptyDefinitionRoundTrip()
{
    QTemporaryDir dir;
    classReportFormat f;
    f.FileName = dir.filePath(QStringLiteral("empty.arq"));
    QVERIFY(f.saveToFile());
    const QByteArray bytes = readFile(f.FileName);
    QCOMPARE(bytes.count("\r\n"), 29);
    QVERIFY(bytes.startsWith("[Report Properties]\r\n\r\n\r\n 0 \r\n"));
    classReportFormat back = sampleFormat();
    back.FileName = f.FileName;
    QVERIFY(back.loadFromFile());
    QCOMPARE(back.fileBytes(), bytes);
}

void TestReportDefinition::fileFormsOfValues()
{
    QCOMPARE(colourLine(255), QStringLiteral(" 255 "));
    QCOMPARE(colourLine(-1), QStringLiteral("-1 "));
    // A line 1 other than the section line, numbers with blanks, and
    // switches written as numbers are read.
    classReportFormat f;
    QByteArray bytes = withLine(1, "[Something Else]");
    bytes = QByteArray(bytes).replace("\r\nTrue\r\n", "\r\n-1\r\n");
    QVERIFY(f.loadFromBytes(bytes));
    QCOMPARE(f.tableHeaderColor, 255);
    QVERIFY(f.fontItalic);
    // An earlier version's file in the Windows code page.
    QByteArray latin = withLine(3, "R\xe9sum\xe9");
    QVERIFY(f.loadFromBytes(latin));
    QCOMPARE(f.title, QStringLiteral("R\u00e9sum\u00e9"));
}

void TestReportDefinition::refusedFilesKeepTheDefinition_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QList<QByteArray> lines = sampleBytes().split('\n');
    QTest::newRow("three lines") << QByteArray("[Report Properties]\r\nSELECT 1\r\nTitle\r\n")
                                 << QStringLiteral("The file holds 3 line(s); a report definition has 29.");
    QTest::newRow("28 lines") << lines.mid(0, 28).join('\n') << QStringLiteral("The file holds 28 line(s); a report definition has 29.");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("The file holds 0 line(s); a report definition has 29.");
    QTest::newRow("colour no number") << withLine(4, "white")
                                      << QStringLiteral("The file is not a valid report definition: line(s) 4 do not "
                                                        "hold the value expected there.");
    QTest::newRow("thickness out of range") << withLine(27, " 70000 ")
                                            << QStringLiteral("The file is not a valid report definition: line(s) 27 "
                                                              "do not hold the value expected there.");
    QTest::newRow("switch") << withLine(29, "Maybe")
                            << QStringLiteral("The file is not a valid report definition: line(s) 29 do not hold the "
                                              "value expected there.");
    QTest::newRow("binary") << QByteArray(40, '\0') + sampleBytes()
                            << QStringLiteral("The file is not a report definition (it holds binary data).");
}

void TestReportDefinition::refusedFilesKeepTheDefinition()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    classReportFormat f = sampleFormat();
    const QByteArray before = f.fileBytes();
    QString why;
    QVERIFY(!f.loadFromBytes(bytes, &why));
    QCOMPARE(why, error);
    QCOMPARE(f.fileBytes(), before);

    QTemporaryDir dir;
    f.FileName = dir.filePath(QStringLiteral("missing.arq"));
    QVERIFY(!f.loadFromFile(&why));
    QCOMPARE(why, QStringLiteral("The file \"missing.arq\" does not exist."));
    QCOMPARE(f.fileBytes(), before);
}

void TestReportDefinition::longFileIgnoresExtraLines()
{
    classReportFormat f;
    QVERIFY(f.loadFromBytes(sampleBytes() + "extra line\r\nDELETE FROM Firearm\r\n"));
    QCOMPARE(f.fileBytes(), sampleBytes());
}

void TestReportDefinition::lineEndsOfOtherSystems_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR") << QByteArray("\r");
}

void TestReportDefinition::lineEndsOfOtherSystems()
{
    QFETCH(QByteArray, lineEnd);
    classReportFormat f;
    QString why;
    QVERIFY2(f.loadFromBytes(sampleBytes().replace("\r\n", lineEnd), &why), qPrintable(why));
    QCOMPARE(f.fileBytes(), sampleBytes());
}

void TestReportDefinition::lineBreakRefusedOnSave()
{
    QTemporaryDir dir;
    classReportFormat f = sampleFormat();
    f.title = QStringLiteral("Two\nlines");
    f.FileName = dir.filePath(QStringLiteral("broken.arq"));
    QString error;
    QVERIFY(!f.saveToFile(&error));
    QCOMPARE(error, QStringLiteral("The title holds a line break; a report definition keeps each value on one line."));
    QVERIFY(!QFile::exists(f.FileName));
}

void TestReportDefinition::unwritablePathKeepsEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.arq"));
    QVERIFY(writeFile(path, "earlier"));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    classReportFormat f = sampleFormat();
    f.FileName = path;
    QString error;
    const bool saved = f.saveToFile(&error);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (saved)
        QSKIP("the folder could still be written (running as root)");
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFile(path), QByteArray("earlier"));
}

// A disk that takes only part of the definition: the failure names the
// system's cause and the file, and the earlier file stays as it was.
void TestReportDefinition::shortWriteKeepsEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.arq"));
    QVERIFY(writeFile(path, "earlier"));
    classReportFormat f = sampleFormat();
    f.FileName = path;
    QString error;
    bool saved = true;
    {
        arqtest::FileSizeLimit disk(100);
        QVERIFY(disk.ok());
        saved = f.saveToFile(&error);
    }
    QVERIFY(!saved);
    QCOMPARE(error, QStringLiteral("File too large (") + path + u')');
    QCOMPARE(readFile(path), QByteArray("earlier"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.arq")});
}

// A definition names the owner's columns and filters: the owner alone may
// read the file, also one saved over a file others could read.
void TestReportDefinition::savedDefinitionIsTheOwnersAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine.arq"));
    QVERIFY(writeFile(path, "earlier"));
    QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    classReportFormat f = sampleFormat();
    f.FileName = path;
    QString error;
    QVERIFY2(f.saveToFile(&error), qPrintable(error));
    QCOMPARE(QFile::permissions(path) & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());
}

void TestReportDefinition::openedDefinitionRestoresColumnsAndClauses()
{
    arqtest::CollectionFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    QVERIFY(fx.openConnections());
    ReportDescription r;
    r.objReportFields.strCustomReportSQL = r.objReportFields.updateStrCustomReportSQL(Profile::Program, {});
    r.colReportColumns = {QStringLiteral("Firearm.Model AS Model"), QStringLiteral("customStatsTable.[Column1 Heading]")};
    r.strReportWhere = QStringLiteral("Where Firearm.Manufacturer Like '%o%' ");
    r.strReportOrderBy = QStringLiteral(" Order By Firearm.Model DESC");
    r.objReportFormat.title = QStringLiteral("Mine");
    const QString sql = buildReportSQL(r);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine.arq"));
    QString error;
    QVERIFY2(saveReportDefinition(r, path, &error), qPrintable(error));

    ReportDescription opened;
    QVERIFY2(openReportDefinition(opened, path, *fx.databases().adoMainConn, &error), qPrintable(error));
    QCOMPARE(opened.objReportFormat.reportSQL, sql);
    QCOMPARE(opened.objReportFormat.title, QStringLiteral("Mine"));
    QCOMPARE(opened.objReportFields.strCustomReportSQL, sql);
    QCOMPARE(opened.strReportWhere.trimmed(), r.strReportWhere.trimmed());
    QCOMPARE(opened.strReportOrderBy.trimmed(), r.strReportOrderBy.trimmed());
    QCOMPARE(fillAvailableFields(opened), (QStringList{" Model", "Column1 Heading"}));
    QCOMPARE(criteriaLabelText(opened), QStringLiteral("Criteria Selected: \r\nWhere Firearm.Manufacturer Like '%o%' \r\n"
                                                       "Order By Firearm.Model DESC"));
}

void TestReportDefinition::hostileQueriesAreRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");
    QTest::newRow("delete") << QStringLiteral("DELETE FROM Firearm") << QStringLiteral("The report query is not a SELECT.");
    QTest::newRow("update") << QStringLiteral("UPDATE Firearm SET Model = 'x'") << QStringLiteral("The report query is not a SELECT.");
    QTest::newRow("second statement")
        << QStringLiteral("SELECT Model FROM Firearm; DROP TABLE Firearm")
        << QStringLiteral("The report query holds more than one statement or an unclosed quote.");
    QTest::newRow("catalogue") << QStringLiteral("SELECT sql FROM sqlite_master")
                               << QStringLiteral("The report query reads sqlite_master, which is not a table of the collection.");
    QTest::newRow("extension") << QStringLiteral("SELECT load_extension('/tmp/x.so') FROM Firearm")
                               << QStringLiteral("The report query calls the function load_extension, which a report may not use.");
    QTest::newRow("pragma function") << QStringLiteral("SELECT * FROM pragma_table_info('Firearm')")
                                     << QStringLiteral("The report query does more than read the collection.");
    QTest::newRow("unclosed quote") << QStringLiteral("SELECT 'x FROM Firearm")
                                    << QStringLiteral("The report query holds more than one statement or an unclosed quote.");
    QTest::newRow("empty") << QString() << QStringLiteral("The report has no query.");
}

void TestReportDefinition::hostileQueriesAreRefused()
{
    QFETCH(QString, sql);
    QFETCH(QString, error);
    arqtest::CollectionFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    QVERIFY(fx.openConnections());
    arq::db::Connection& conn = *fx.databases().adoMainConn;
    QCOMPARE(checkReportQuery(conn, sql), error);

    // As a definition file: refused, the description and the collection unchanged.
    QTemporaryDir dir;
    classReportFormat f = sampleFormat();
    f.reportSQL = sql;
    f.FileName = dir.filePath(QStringLiteral("hostile.arq"));
    QVERIFY(f.saveToFile());
    ReportDescription r;
    r.objReportFormat.title = QStringLiteral("Current");
    r.objReportFields.strCustomReportSQL = QStringLiteral("SELECT current");
    r.strReportWhere = QStringLiteral("Where x");
    QString why;
    QVERIFY(!openReportDefinition(r, f.FileName, conn, &why));
    QCOMPARE(why, error);
    QCOMPARE(r.objReportFormat.title, QStringLiteral("Current"));
    QCOMPARE(r.objReportFields.strCustomReportSQL, QStringLiteral("SELECT current"));
    QCOMPARE(r.strReportWhere, QStringLiteral("Where x"));
    QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt(), 5);
    QVERIFY(conn.tableExists(QStringLiteral("Firearm")).found());
    // Even a writing statement that got past the check would meet a read-only connection.
    arq::db::Recordset rs;
    QVERIFY(!openReportQuery(conn, QStringLiteral("DELETE FROM Firearm"), rs, &why));
    QVERIFY(conn.execute(QStringLiteral("UPDATE Firearm SET Model = Model")));   // the switch is off again
}

void TestReportDefinition::olderDialectTranslated_data()
{
    QTest::addColumn<QString>("older");
    QTest::addColumn<QString>("sqlite");
    QTest::newRow("IsNull") << QStringLiteral("Where  SerialNo = 'A1234' And IsNull(viewDispositions.Date) ")
                            << QStringLiteral("Where  SerialNo = 'A1234' And (viewDispositions.Date IS NULL) ");
    QTest::newRow("Not IsNull") << QStringLiteral("Where Not IsNull(viewDispositions.Date)")
                                << QStringLiteral("Where Not (viewDispositions.Date IS NULL)");
    QTest::newRow("date") << QStringLiteral("Where viewReceipts.Date > #1/1/2000#")
                          << QStringLiteral("Where viewReceipts.Date > '2000-01-01'");
    QTest::newRow("date and time") << QStringLiteral("Where x = #12/31/1999 1:05:00 PM#")
                                   << QStringLiteral("Where x = '1999-12-31 13:05:00'");
    QTest::newRow("wildcards") << QStringLiteral("Where Manufacturer Like '*Sav?ge*' And Model = 'a*b'")
                               << QStringLiteral("Where Manufacturer Like '%Sav_ge%' And Model = 'a*b'");
    QTest::newRow("joins") << QStringLiteral("SELECT Firearm.Manufacturer & ' ' & Firearm.Model As Name")
                           << QStringLiteral("SELECT ifnull(Firearm.Manufacturer, '') || ' ' || ifnull(Firearm.Model, '') As Name");
    QTest::newRow("distinctrow") << QStringLiteral("SELECT DISTINCTROW Model") << QStringLiteral("SELECT DISTINCT Model");
    QTest::newRow("quoted text untouched") << QStringLiteral("Where Model = 'IsNull(#1/1/2000#) & more'")
                                           << QStringLiteral("Where Model = 'IsNull(#1/1/2000#) & more'");
    QTest::newRow("already SQLite") << QStringLiteral("Where date(viewReceipts.Date) > '2000-01-01' And x IS NULL")
                                    << QStringLiteral("Where date(viewReceipts.Date) > '2000-01-01' And x IS NULL");
}

void TestReportDefinition::olderDialectTranslated()
{
    QFETCH(QString, older);
    QFETCH(QString, sqlite);
    QString error;
    QCOMPARE(translateOlderDialect(older, &error), sqlite);
    QVERIFY(error.isEmpty());
    QCOMPARE(translateOlderDialect(sqlite, &error), sqlite);   // translating again changes nothing
}

void TestReportDefinition::olderDefinitionRunsOnTheCollection()
{
    arqtest::CollectionFixture fx;
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    QVERIFY(fx.openConnections());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("older.arq"));
    classReportFormat f = sampleFormat();
    f.reportSQL = QStringLiteral("SELECT Firearm.Manufacturer & ' ' & Firearm.Model As Name, viewReceipts.Date As RecDate ")
                  + kFrom
                  + QStringLiteral(" Where  IsNull(viewDispositions.Date)  And Firearm.Manufacturer Like 'W*' And "
                                   "viewReceipts.Date > #1/1/2011#  Order By Firearm.Model ASC");
    QVERIFY(writeFile(path, f.fileBytes()));
    ReportDescription r;
    QString error;
    QVERIFY2(openReportDefinition(r, path, *fx.databases().adoMainConn, &error), qPrintable(error));
    QVERIFY(r.strReportWhere.contains(QStringLiteral("(viewDispositions.Date IS NULL)")));
    QCOMPARE(r.strReportOrderBy, QStringLiteral("Order By Firearm.Model ASC"));
    arq::db::Recordset rs;
    QVERIFY2(openReportQuery(*fx.databases().adoMainConn, r.objReportFormat.reportSQL, rs, &error), qPrintable(error));
    QCOMPARE(rs.recordCount(), qint64(1));
    QCOMPARE(rs.text(QStringLiteral("Name")), QStringLiteral("Winchester 1894"));

    // A date between # signs that is no date refuses the file.
    f.reportSQL = QStringLiteral("SELECT Firearm.Model AS Model ") + kFrom + QStringLiteral(" Where x > #13/45/2000#");
    QVERIFY(writeFile(path, f.fileBytes()));
    QVERIFY(!openReportDefinition(r, path, *fx.databases().adoMainConn, &error));
    QCOMPARE(error, QStringLiteral("The date #13/45/2000# in the report query is not a date."));
}

QTEST_MAIN(TestReportDefinition)
#include "tst_report_definition.moc"
