// The import rules without a window: reading and cutting lines, the lookup
// lists, items and persons, all or nothing.
#include "app/run_session.h"
#include "export_import/rules/data_kinds.h"
#include "export_import/rules/import_rules.h"
#include "export_import/rules/import_text.h"
#include "platform/databases.h"
#include "platform/db/connection.h"
#include "support/fixtures.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace arq;
using namespace arq::expimp;

namespace {

// Reads a text to its end and keeps just the fields of each record. atEnd() is asked before every
// next(), so a closing line break adds no empty record.
QList<QStringList> records(const QString& text, const QString& separator)
{
    QList<QStringList> out;
    RecordReader reader(text, separator);
    while (!reader.atEnd())
        out << reader.next().fields;
    return out;
}

// Returns the values of the first row, with the parameters bound by position. A database Null
// becomes an invalid QVariant, so that a test can tell it from an empty text. A query that fails
// or finds nothing gives an empty list, which then differs from the expected values.
QVariantList row(db::Connection& conn, const QString& sql, const QVariantList& params = {})
{
    QSqlQuery q(conn.database());
    q.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    QVariantList r;
    if (q.exec() && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            r << (q.isNull(i) ? QVariant() : q.value(i));
    return r;
}

// The table name is joined into the SQL as it stands, so it has to be a plain name of an existing
// table.
qint64 count(db::Connection& conn, const QString& table)
{
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).value().toLongLong();
}

} // namespace

// The fixture is made anew for each test and each data row, so tests may change the collection
// freely and do not depend on their order.
class tst_ImportRules : public QObject {
    Q_OBJECT

    std::unique_ptr<arqtest::CollectionFixture> m_fixture;
    // Valid between init() and cleanup() only, since the fixture pointer is null outside them.
    db::Connection& conn() { return *m_fixture->databases().adoMainConn; }

    // Imports from a string, which leaves out the reading and decoding of a file. Tests that are
    // about bytes use importCityFile or importFile instead.
    ImportOutcome run(const QString& kind, const QString& text, const QString& separator = QStringLiteral(";"),
                      bool headings = false)
    {
        return importText(conn(), {kind, separator, headings}, text);
    }

    // Imports the bytes as a file of the City list (a file that cannot be
    // written gives an outcome that completed nothing and says nothing).
    ImportOutcome importCityFile(const QByteArray& bytes)
    {
        const QString path = m_fixture->file(QStringLiteral("city.txt"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        // Closed before the import opens the same path, so that the bytes have left the buffer and
        // are in the file.
        f.close();
        // No headings, so the first line counts as data, and failedLine matches the line of the
        // bytes passed in.
        return importFile(conn(), {QStringLiteral("City"), QStringLiteral(";"), false}, path);
    }

private slots:
    // If a check fails here, Qt Test does not run the test function, so the tests can rely on an
    // open connection.
    void init()
    {
        m_fixture = std::make_unique<arqtest::CollectionFixture>();
        QVERIFY2(m_fixture->ok(), qPrintable(m_fixture->error()));
        QVERIFY(m_fixture->openConnections());
    }
    // The old fixture is gone before init() builds the next, so two collections do not exist side
    // by side.
    void cleanup() { m_fixture.reset(); }

    // Each export kind's heading and first line on the fixture collection.
    void exportKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("first");
        // Shared by the two kinds of person. An export starts with the key and has 18 columns,
        // with the last name after the middle initial; the Person import further down reads 17
        // fields, without a key and with the last name second.
        const QString person = QStringLiteral("seqKey;prefix;firstName;mi;lastName;suffix;busName;Street1;Street2;City;State;"
                                              "Zip;Country;LicenseNo;nonLicenseID;nonLicenseDOB;AlienResidenceDoc;Known");
        const QString business = QStringLiteral("3;;;;;;Frontier Arms LLC;5 Market St;;Dayton;OH;45402;USA;9-87-654-01-2B-54321;;;;True");
        QTest::newRow("Appraiser") << "Appraiser" << "appraiser" << "Bob Appraiser";
        // Both dates have the same heading: the first is the acquisition and the second the
        // disposition, empty here. Dates are written month first without leading zeros, as in
        // 5/1/2010.
        QTest::newRow("BoundBookFirearm") << "BoundBookFirearm" << "Manufacturer;Importer;Model;SerialNo;Type;CalOrGauge;Date;Date"
                                          << "Colt;;Single Action Army;SAA1001;Revolver;.45 Colt;5/1/2010;";
        QTest::newRow("BoundBookPerson") << "BoundBookPerson" << person << business;
        // An empty description still gets its separator, so every line keeps the same number of
        // fields.
        QTest::newRow("Caliber Or Gauge") << "Caliber Or Gauge" << "CalOrGauge;Description" << ".30-30;";
        QTest::newRow("City") << "City" << "City" << "Dayton";
        // The 23 columns follow the export's order, with CandR before the value and the appraiser
        // before the value's date. The import reads the value as field 11, its date as 12, CandR
        // as 13 and the appraiser as 14. CandR and Accessory are written as 1 and 0, whereas a
        // person's Known is written as True.
        QTest::newRow("Firearms") << "Firearms"
                                  << "seqKey;Manufacturer;Importer;Model;SerialNo;Type;CalOrGauge;ConditionCode;CondComments;"
                                     "Comments;CandR;curValue;AppraisedBy;dateCurValue;CustomTag;Nationality;MetalFinish;"
                                     "Accessory;DateManufactured;StockOrGripType;StorageLocation;HeadSpace;InsuredValue"
                                  << "1;Colt;;Single Action Army;SAA1001;Revolver;.45 Colt;Very Good;;;1;2500;Bob Appraiser;"
                                     "4/1/2019;;United States;Blued;0;;;;;3000";
        QTest::newRow("Disposition ID") << "Disposition ID" << "DispID" << "Driver License";
        QTest::newRow("Importer") << "Importer" << "IMPCode;Description" << "Century;Century Arms";
        QTest::newRow("Manufacturer") << "Manufacturer" << "MFGCode;Description" << "Colt;Colt firearms";
        QTest::newRow("Model") << "Model" << "Model;Description" << "1894;";
        QTest::newRow("NRA Condition") << "NRA Condition" << "ConditionCode;Description" << "Excellent;Like new";
        QTest::newRow("Person") << "Person" << person << business;
        QTest::newRow("State") << "State" << "State" << "OH";
        QTest::newRow("Type") << "Type" << "Type;Description" << "Revolver;";
        QTest::newRow("Zip") << "Zip" << "Zip" << "45402";
    }
    void exportKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, heading);
        QFETCH(QString, first);
        const QString path = m_fixture->file(QStringLiteral("kind.txt"));
        const wizard::ExportResult r = exportKind(conn(), {kind, ExportFormat::DelimitedText, QStringLiteral(";"), true, path});
        QVERIFY2(r.completed, qPrintable(r.message));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Cut at CR LF alone, so a line ending in a bare LF would not be separated and the
        // comparison of the heading would fail.
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        // value() gives an empty string for a line that is not there, so a file that is too short
        // fails the comparison instead of stopping the program.
        QCOMPARE(lines.value(0), heading);
        QCOMPARE(lines.value(1), first);
        QCOMPARE(lines.last(), QString());   // the last line ends in CR LF too
    }

    // The record reader as a table: line ends, quoting, separators.
    void cutter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QList<QStringList>>("expected");
        using L = QList<QStringList>;
        // The three line ends are mixed in one text: CR LF must count as one end, not two, and the
        // last record, g, has no line end at all.
        QTest::newRow("LF, CR LF and CR") << "a;b\nc;d\r\ne;f\rg" << ";" << L{{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g"}};
        QTest::newRow("quoted separator") << "\"a;b\";c" << ";" << L{{"a;b", "c"}};
        // Inside quotes two quotation marks stand for one, and a single one closes the field.
        QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\";x" << ";" << L{{"say \"hi\"", "x"}};
        // A line break within quotes belongs to the value and is kept as CR LF, so one record can
        // cover several lines.
        QTest::newRow("embedded line break") << "\"one\r\ntwo\";3\r\nnext;4" << ";" << L{{"one\r\ntwo", "3"}, {"next", "4"}};
        // A quotation mark has its special meaning at the start of a field. Here it comes after
        // the 5, so it is plain text and the separator after it still cuts.
        QTest::newRow("quote inside a plain field") << "5\" barrel;x" << ";" << L{{"5\" barrel", "x"}};
        // The closing quotation mark must be followed by a separator or the end of the record.
        // Text follows here, so the field is taken as written, with both marks.
        QTest::newRow("quote then text is no quoted field") << "\"Dirty\" Harry;x" << ";" << L{{"\"Dirty\" Harry", "x"}};
        // The separator is matched as a whole: c-d holds the hyphen without the blanks and stays
        // in one piece.
        QTest::newRow("multi-character separator") << "a - b - c-d" << " - " << L{{"a", "b", "c-d"}};
        // Three separators make four fields, an empty one after the last separator included.
        QTest::newRow("empty fields") << ";;x;" << ";" << L{{"", "", "x", ""}};
        // When the quotation mark is the separator there is no quoting, so the two in a row
        // enclose an empty field instead of standing for one mark.
        QTest::newRow("quote as separator") << "a\"b\"\"c" << "\"" << L{{"a", "b", "", "c"}};
        // The reader passes blank lines on as a record with one empty field; skipping them is left
        // to the import, as lookupListImport shows. The break after b starts no fourth record.
        QTest::newRow("blank lines kept as records") << "a\n\nb\n" << ";" << L{{"a"}, {""}, {"b"}};
        // Nothing may be cut off or split at some buffer size, so a field of 100,000 characters
        // must come back whole.
        QTest::newRow("long line") << QString(100000, u'x') + ";y" << ";" << L{{QString(100000, u'x'), "y"}};
    }
    void cutter()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QList<QStringList>, expected);
        QCOMPARE(records(text, separator), expected);
    }

    // Short and long rows against a layout; line numbers count embedded breaks.
    void layoutAndLines()
    {
        RecordReader reader(QStringLiteral("a;\"b\nc\";d;e\nshort\n"), QStringLiteral(";"));
        ImportRecord r = reader.next();
        QCOMPARE(r.line, 1);
        QStringList fields;
        // Four fields are laid out over three places: the last place takes the rest of the line
        // with its separator, giving d;e. The same record can be laid out again with another
        // count.
        QVERIFY(r.layout(3, &fields));
        QCOMPARE(fields, (QStringList{"a", "b\nc", "d;e"}));   // the last field is the rest
        QVERIFY(r.layout(4, &fields));
        QCOMPARE(fields, (QStringList{"a", "b\nc", "d", "e"}));
        // Too few fields are refused and not filled up with empty ones. That is how an import
        // notices a wrong separator.
        QVERIFY(!r.layout(5, &fields));
        r = reader.next();
        // The number is the line where the record starts in the text, not its position among the
        // records, which would be 2.
        QCOMPARE(r.line, 3);
        QCOMPARE(r.raw, QStringLiteral("short"));
        QVERIFY(reader.atEnd());
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The three marking bytes at the start must not end up in the first value.
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFM\xC3\xBCnchen") << QString::fromUtf8("München");
        QTest::newRow("UTF-8") << QByteArray("M\xC3\xBCnchen \xE2\x82\xAC") << QString::fromUtf8("München €");
        // The byte FC before an n is not valid UTF-8, so the text is read as Windows-1252, where
        // FC is ü, 80 is the euro sign, and 93 and 94 are the curly quotation marks.
        QTest::newRow("Windows-1252") << QByteArray("M\xFCnchen \x80 \x93q\x94") << QString::fromUtf8("München € “q”");
    }
    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeImportText(bytes), text);
    }

    // A code list: duplicates ignore letter case, blank lines and empty codes
    // are skipped, the description keeps further separators, counts are told.
    void lookupListImport()
    {
        // With the heading skipped, colt matches the stored Colt, Ruger is added, and the later
        // ruger matches the row just added. The blank lines and the line without a code are
        // counted as neither, which leaves 1 added and 2 duplicates.
        const ImportOutcome out = run(QStringLiteral("Manufacturer"),
                                      QStringLiteral("MFGCode;Description\r\ncolt;again\r\n\r\nRuger;Sturm; Ruger & Co\r\n"
                                                     ";no code\r\nruger;twice\r\n  \r\n"),
                                      QStringLiteral(";"), true);
        QVERIFY2(out.completed, qPrintable(out.message));
        QCOMPARE(out.added, 1);
        QCOMPARE(out.duplicates, 2);
        QCOMPARE(out.message, QStringLiteral("Import Successful!  1 row added, 2 duplicates skipped.  Select another file to "
                                             "Import or click Cancel to exit Import utility."));
        // The list has two places, so the description takes the rest of the line and keeps its own
        // separator.
        QCOMPARE(row(conn(), QStringLiteral("SELECT Description FROM Manufacturer WHERE MFGCode = 'Ruger'")),
                 QVariantList{QStringLiteral("Sturm; Ruger & Co")});
        QCOMPARE(count(conn(), QStringLiteral("Manufacturer")), 6);

        // A one-value list: values trimmed of blanks, quoted values read back.
        const ImportOutcome cities = run(QStringLiteral("City"),
                                         QStringLiteral("  springfield \n\"Boston, MA\"\nAkron\n"), QStringLiteral(","));
        QVERIFY2(cities.completed, qPrintable(cities.message));
        // Akron and Boston, MA are new. The line springfield, freed of its outer blanks, matches
        // the city already stored.
        QCOMPARE(cities.added, 2);
        QCOMPARE(cities.duplicates, 1);
        // The city is found without quotation marks, so the quotes went no further than the file,
        // and the comma inside them did not cut the value although it is the separator here.
        QCOMPARE(row(conn(), QStringLiteral("SELECT COUNT(*) FROM City WHERE City IN ('Boston, MA', 'Akron')")),
                 QVariantList{2});
    }

    // A bad line in the middle changes nothing, and the message names it.
    void badLineChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Type needs a code and a description, and Carbine has no separator. The brackets in the
        // messages name the maker for item kinds, as in [Sako] below, and are empty for the
        // others.
        QTest::newRow("missing separator")
            << "Type" << "Pistol;Handgun\nCarbine\nMusket;Old"
            << "Import Error at line 2 [].  Ensure the Field Separator that you specified matches the separator in the "
               "import file.  The line holds 1 field where 2 are needed.  Nothing was imported.";
        // This refusal comes from the database when the row is written. The words after the colon
        // are its own, so the expected text stops there.
        QTest::newRow("value too long")
            << "City" << "Toledo\n" + QString(60, u'x') + "\nAkron"
            << "Import Error at line 2 []: the collection refused the row: ";
        // Both Currency rows end in these words. The limits are those of a 64-bit whole number
        // counting ten-thousandths.
        const QString money = QStringLiteral("\") is not an amount from -922,337,203,685,477.5807 to 922,337,203,685,477.5807.");
        // 1e308 is a proper number, so it passes the parsing and must be caught by the range. The
        // first row is good, which shows that a valid item before the bad one is taken back as
        // well.
        QTest::newRow("value beyond a Currency column")
            << "Firearms" << "1;Colt;;SAA;C-9;Revolver;.45;Good;;;19.99;;0;;;;;0;;;;;0.07\n"
                             "2;Sako;;85;S-1;Rifle;.308;Good;;;1e308;;0;;;;;0;;;;;0.07"
            << "Invalid data type encountered during import at line 2 [Sako]: field 11 (\"1e308" + money;
        // The value lies less than one unit below the lower limit, so a rough comparison could let
        // it through. It is in field 23, the last one, to show that this amount is checked like
        // the one in field 11.
        QTest::newRow("insured value beyond a Currency column")
            << "Firearms" << "1;Colt;;SAA;C-9;Revolver;.45;Good;;;19.99;;0;;;;;0;;;;;0.07\n"
                             "2;Sako;;85;S-1;Rifle;.308;Good;;;0.07;;0;;;;;0;;;;;-922337203685478"
            << "Invalid data type encountered during import at line 2 [Sako]: field 23 (\"-922337203685478" + money;
        // Characters are counted from 1: A, k, then the NUL as number 3.
        QTest::newRow("NUL character")
            << "City" << QStringLiteral("Toledo\nAk") + QChar(0) + QStringLiteral("ron\nDayton")
            << "Import Error at line 2 []: the line holds the control character U+0000 at character 3, which no text "
               "of the collection holds.  Please make sure the import file is a delimited text file.  Nothing was imported.";
        // The position counts from the start of the line, not of the field: seven letters of
        // Carbine, the separator, five letters of Short, then the control character as number 14.
        QTest::newRow("control character in a code list")
            << "Type" << "Pistol;Handgun\nCarbine;Short\x1b rifle"
            << "Import Error at line 2 []: the line holds the control character U+001B at character 14";
        // In the 16 fields of this layout the birth date is field 15. A month 31 must not be
        // shifted into some valid date but refused with its text.
        QTest::newRow("bad date in a person")
            << "BoundBookPerson" << ";Ann;;Lee;;;1 Rd;;;;;;;;;\n;Bo;;Ray;;;2 Rd;;;;;;;;31/31/1990;"
            << "Invalid data type encountered during import at line 2 []: field 15 (\"31/31/1990\") is not a date.  "
               "Please make sure numeric fields are numeric and date fields are date in import file.  Perhaps you were "
               "trying to import header information.  If so, delete the header information from the text file.  "
               "Nothing was imported.";
    }
    void badLineChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // The snapshot covers the data of the collection, so the comparison at the end also
        // notices changes in tables other than the imported one.
        const QString before = arqtest::dataSnapshot(conn());
        const ImportOutcome out = run(kind, text);
        QVERIFY(!out.completed);
        QCOMPARE(out.failedLine, 2);
        // Some rows give only the beginning of the message, so the start is compared here and the
        // closing sentence separately.
        QVERIFY2(out.message.startsWith(message), qPrintable(out.message));
        QVERIFY(out.message.endsWith(QStringLiteral("Nothing was imported.")));
        QVERIFY2(!out.message.contains(QStringLiteral("..")), qPrintable(out.message));   // one full stop ends a sentence
        QCOMPARE(arqtest::dataSnapshot(conn()), before);
    }

    // Bytes that are no text, in short lines, are refused at the first line
    // holding a control character, and nothing is imported.
    void randomBytesAreRefused()
    {
        QByteArray bytes;
        // A fixed start value gives the same bytes on every run, so a failure can be repeated.
        quint32 state = 35;
        for (int line = 0; line < 40; ++line) {
            for (int i = 0; i < 6; ++i) {
                // The unsigned arithmetic wraps at 32 bits by the rules of the language, so the
                // sequence is the same on every platform.
                state = state * 1664525u + 1013904223u;
                // The top byte is used because the low bits of such a generator repeat after very
                // few steps.
                const char c = char(state >> 24);
                // A line end among the random bytes would shift the line numbers, so it is
                // replaced and each line keeps its six bytes.
                bytes += (c == '\r' || c == '\n') ? 'x' : c;
            }
            bytes += "\r\n";
        }
        const QString before = arqtest::dataSnapshot(conn());
        const ImportOutcome out = importCityFile(bytes);
        QVERIFY(!out.completed);
        // Which line comes first with a control character depends on the bytes, so the test takes
        // the number from the outcome and requires the message to name the same one.
        QVERIFY(out.failedLine >= 1);
        QVERIFY2(out.message.startsWith(QStringLiteral("Import Error at line %1 []: the line holds the control character U+")
                                            .arg(out.failedLine)),
                 qPrintable(out.message));
        QCOMPARE(arqtest::dataSnapshot(conn()), before);
    }

    // A file whose line holds DEL or a C1 control character, in UTF-8 or in
    // the bytes of Windows-1252 that stand for no letter, is refused with that
    // line and character, and nothing is imported.
    void controlCharactersOfAFileAreRefused_data()
    {
        // The last column is the position counted in characters after decoding, from 1, and not in
        // bytes.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("at");
        QTest::newRow("DEL") << QByteArray("Toledo\r\nAk\x7Fron\r\nDayton\r\n") << "007F" << 3;
        // C2 85 are two bytes but one character, the fourth after A, k and r.
        QTest::newRow("UTF-8 U+0085") << QByteArray("Toledo\r\nAkr\xC2\x85on\r\nDayton\r\n") << "0085" << 4;
        QTest::newRow("UTF-8 U+009F") << QByteArray("Toledo\r\nAkron\xC2\x9F\r\nDayton\r\n") << "009F" << 6;
        // The literal is split because a hexadecimal escape runs on over every hex digit, and the
        // A of Akron is one. The single-byte ü in the first line is not valid UTF-8, so the file
        // is read as Windows-1252 and byte 81 becomes U+0081.
        QTest::newRow("Windows-1252 0x81") << QByteArray("M\xFCnchen\r\n\x81" "Akron\r\nDayton\r\n") << "0081" << 1;
        // The line also holds byte 80, which is the euro sign in Windows-1252 and so no reason to
        // refuse it. The character reported is 8D, in third place.
        QTest::newRow("Windows-1252 0x8D") << QByteArray("M\xFCnchen\r\nAk\x8Dron \x80\r\nDayton\r\n") << "008D" << 3;
        QTest::newRow("Windows-1252 0x8F") << QByteArray("M\xFCnchen\r\nAkr\x8Fon\r\n") << "008F" << 4;
        QTest::newRow("Windows-1252 0x90") << QByteArray("M\xFCnchen\r\nAkro\x90n\r\n") << "0090" << 5;
        // Bytes 93 and 94 lie in the same range but are curly quotation marks, so the first line
        // passes and the second is the one refused.
        QTest::newRow("Windows-1252 0x9D") << QByteArray("\x93Toledo\x94\r\nAkron\x9D\r\n") << "009D" << 6;
    }
    void controlCharactersOfAFileAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, code);
        QFETCH(int, at);
        const QString before = arqtest::dataSnapshot(conn());
        const ImportOutcome out = importCityFile(bytes);
        QVERIFY(!out.completed);
        QCOMPARE(out.failedLine, 2);
        // The message is compared in full here, which also fixes the four-digit form of the code.
        QCOMPARE(out.message,
                 QStringLiteral("Import Error at line 2 []: the line holds the control character U+%1 at character %2, "
                                "which no text of the collection holds.  Please make sure the import file is a "
                                "delimited text file.  Nothing was imported.")
                     .arg(code)
                     .arg(at));
        QCOMPARE(arqtest::dataSnapshot(conn()), before);
    }

    // Every lookup list exported (quoted CSV and delimited text, with
    // headings) and imported again adds nothing.
    void exportThenImportAddsNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("format");
        // The rows come from the program's own table of lists, so a list added there is tested in
        // both formats without a change here.
        for (const LookupList& l : lookupLists()) {
            QTest::newRow(qPrintable(l.kind + QStringLiteral(" csv"))) << l.kind << int(ExportFormat::QuotedCsv);
            QTest::newRow(qPrintable(l.kind + QStringLiteral(" text"))) << l.kind << int(ExportFormat::DelimitedText);
        }
    }
    void exportThenImportAddsNothing()
    {
        QFETCH(QString, kind);
        QFETCH(int, format);
        // A value that needs quoting in every list.
        const LookupList* list = lookupList(kind);
        // The value holds a comma, a semicolon and quotation marks, so it needs quoting under
        // either separator. An error in writing or reading it would make it look new and be added.
        QVERIFY(conn().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES ('Odd, \"quoted\"; value')")
                                   .arg(list->table, list->column)));
        const QString path = m_fixture->file(QStringLiteral("export.txt"));
        // The import is not told the format, so it must be given the separator that the export
        // used.
        const QString separator = format == int(ExportFormat::QuotedCsv) ? QStringLiteral(",") : QStringLiteral(";");
        const wizard::ExportResult exported =
            exportKind(conn(), {kind, ExportFormat(format), separator, true, path});
        QVERIFY2(exported.completed, qPrintable(exported.message));
        // Taken after the extra value was inserted, so that just the import can make a difference.
        const QString before = arqtest::dataSnapshot(conn());
        // Headings must be true here as in the export, or the heading line would be imported as a
        // value.
        const ImportOutcome out = importFile(conn(), {kind, separator, true}, path);
        QVERIFY2(out.completed, qPrintable(out.message));
        QCOMPARE(out.added, 0);
        // Nothing added could also mean that nothing was read; the duplicates show that the lines
        // were read and recognised.
        QVERIFY(out.duplicates > 0);
        QCOMPARE(arqtest::dataSnapshot(conn()), before);
    }

    // Items: good rows, "New Item" lines skipped, empty dates and numbers as
    // Null, a real 1 January 2000 kept, switches as 1 and 0.
    void firearms()
    {
        // The second line has just three fields and is still no error, so items named New Item are
        // dropped before the layout is checked. The third is spelled new item in small letters and
        // is imported, so that rule does depend on letter case. Two rows are added.
        const QString good = QStringLiteral(
            "99;Ruger;;Mark IV;R-1;Pistol;.22 LR;Good;;Nice;150.5;;True;Ann;Tag;USA;Blued;0;;Synthetic;Safe;;\n"
            "1;New Item;x\n"
            "7;new item;Imp;M;S;T;C;Fair;cc;co;10;1/1/2000;0;;;;;-1;3/15/1950;;;HS;1200\n");
        const qint64 before = count(conn(), QStringLiteral("Firearm"));
        const ImportOutcome out = run(QStringLiteral("Firearms"), good);
        QVERIFY2(out.completed, qPrintable(out.message));
        QCOMPARE(out.added, 2);
        QCOMPARE(count(conn(), QStringLiteral("Firearm")), before + 2);
        // The empty value, dates and insured value of this line come back as Null, whereas its
        // empty importer is stored as empty text. True becomes 1.
        QCOMPARE(row(conn(), QStringLiteral("SELECT curValue, dateCurValue, CandR, Accessory, DateManufactured, InsuredValue, "
                                            "Importer, HeadSpace, seqKey > ? FROM Firearm WHERE Manufacturer = 'Ruger'"),
                     {m_fixture->data.scope}),
                 // HeadSpace, added by the version-6 step, refuses the empty text: an empty field is Null.
                 (QVariantList{150.5, QVariant(), 1, 0, QVariant(), QVariant(), QString(""), QVariant(), 1}));
        // The -1 given for Accessory is stored as 1. The date of the value is stored with a time
        // of midnight, while DateManufactured keeps the day alone.
        QCOMPARE(row(conn(), QStringLiteral("SELECT dateCurValue, CandR, Accessory, DateManufactured, InsuredValue "
                                            "FROM Firearm WHERE Manufacturer = 'new item'")),
                 (QVariantList{QStringLiteral("2000-01-01 00:00:00"), 0, 1, QStringLiteral("1950-03-15"), 1200}));

        // A number that does not parse is refused with its line, not stored as 0.
        const ImportOutcome bad = run(QStringLiteral("Firearms"),
                                      good + QStringLiteral("8;Sako;;85;S;Rifle;.308;Good;;;n/a;;0;;;;;0;;;;;"));
        QVERIFY(!bad.completed);
        // The skipped New Item line is counted too, so the number agrees with what the user sees
        // in an editor.
        QCOMPARE(bad.failedLine, 4);
        QVERIFY2(bad.message.startsWith(QStringLiteral("Invalid data type encountered during import at line 4 [Sako]: "
                                                       "field 11 (\"n/a\") is not a number.")),
                 qPrintable(bad.message));
        // The three lines before the bad one are the same as in the first run, and items are not
        // checked for duplicates. The count would be higher if they had been kept.
        QCOMPARE(count(conn(), QStringLiteral("Firearm")), before + 2);
    }

    // A bound-book export of the fixture imports into an empty collection as
    // the same rows; an empty date adds no acquisition, 1/1/2000 adds one.
    void boundBookRoundTrip()
    {
        const QString path = m_fixture->file(QStringLiteral("bound.txt"));
        const wizard::ExportResult exported =
            exportKind(conn(), {QStringLiteral("BoundBookFirearm"), ExportFormat::DelimitedText, QStringLiteral("|"), false, path});
        QVERIFY2(exported.completed, qPrintable(exported.message));
        // A second connection beside the fixture's, so it has to be given the collection's schema
        // registry itself, and this is done before the file is opened.
        db::Connection empty;
        empty.setRegistry(&db::SchemaRegistry::collection());
        QVERIFY(empty.open(m_fixture->clearPath()));
        // The counts further down are totals, so they hold only if the target starts out empty.
        QCOMPARE(count(empty, QStringLiteral("Firearm")), 0);
        const ImportOutcome out = importFile(empty, {QStringLiteral("BoundBookFirearm"), QStringLiteral("|"), false}, path);
        QVERIFY2(out.completed, qPrintable(out.message));
        QCOMPARE(out.added, 5);
        // Turns a collection into comparable lines with the query of the export itself. The values
        // are cut to ten characters, which drops the time from a date: 2000-01-01 00:00:00 becomes
        // 2000-01-01. The lines are sorted, so the order of the rows does not matter.
        auto rows = [](db::Connection& c) {
            QStringList r;
            QSqlQuery q(c.database());
            q.exec(exportQuery(QStringLiteral("BoundBookFirearm")));
            while (q.next()) {
                QStringList v;
                for (int i = 0; i < 8; ++i)
                    v << q.value(i).toString().left(10);
                r << v.join(u'|');
            }
            r.sort();
            return r;
        };
        QCOMPARE(rows(empty), rows(conn()));
        // Five items but four receipts: the item without an acquisition date gets no receipt row,
        // as opposed to one with an empty date.
        QCOMPARE(count(empty, QStringLiteral("Receipt")), 4);
        QCOMPARE(count(empty, QStringLiteral("Disposition")), 1);   // the disposition without a date adds none

        // The first day of 2000 is a real date and must not be taken for a missing one. Leading
        // zeros in the month and day are accepted too.
        const ImportOutcome y2k = importText(empty, {QStringLiteral("BoundBookFirearm"), QStringLiteral(";"), false},
                                             QStringLiteral("A;;B;C;D;E;01/01/2000;"));
        QVERIFY2(y2k.completed, qPrintable(y2k.message));
        QCOMPARE(count(empty, QStringLiteral("Receipt")), 5);
        // A bound-book line of an item gives neither a person nor a price, so both stay Null in
        // the receipt.
        QCOMPARE(row(empty, QStringLiteral("SELECT r.\"Date\", r.PersonSeqKey, r.purchPrice FROM Receipt r JOIN Firearm f "
                                           "ON f.seqKey = r.ItemSeqKey WHERE f.Manufacturer = 'A'")),
                 (QVariantList{QStringLiteral("2000-01-01 00:00:00"), QVariant(), QVariant()}));
    }

    // Persons: the duplicate rule of the person look-ups (licence number, or
    // all name and address parts, ignoring outer blanks and letter case),
    // keys from the database, an empty birth date as Null.
    void persons()
    {
        // Read before the import, so that the key given to the new person can be foretold.
        const qint64 maxKey = conn().scalar(QStringLiteral("SELECT MAX(seqKey) FROM Person")).value().toLongLong();
        // The first line matches by licence alone, despite another name, a trailing blank and a
        // small a. The fourth repeats the third without city, state or country and still counts as
        // the same person, so fields left empty do not make it a new one.
        const QString text = QStringLiteral(
            // prefix;last;first;mi;suffix;bus;street1;street2;city;state;zip;country;licence;id;dob;alien;known
            ";Other;Name;;;;Far Away;;;;;;1-23-456-01-2a-12345 ;;;;False\n"        // licence of John Smith 1
            "MRS.; jones ;mary;b;;;7 elm st;;;;;;;;;;0\n"                          // Mary Jones by name and street
            "Dr.; Brown ; Emmett ;L;;;1640 Riverside;;Hill Valley;CA;;USA;;DL-1;10/21/1950;;1\n"
            "dr.;BROWN;emmett;l;;;1640 riverside;;;;;;;;;;true\n");                 // the line before again
        const ImportOutcome out = run(QStringLiteral("Person"), text);
        QVERIFY2(out.completed, qPrintable(out.message));
        QCOMPARE(out.added, 1);
        QCOMPARE(out.duplicates, 3);
        // The new key is the highest one plus 1, so the two duplicates read before it used up
        // none. The blanks around Brown are gone, and Known given as 1 is stored as -1.
        QCOMPARE(row(conn(), QStringLiteral("SELECT seqKey, prefix, firstName, lastName, Street1, City, nonLicenseDOB, Known "
                                            "FROM Person WHERE lastName = 'Brown'")),
                 (QVariantList{maxKey + 1, QStringLiteral("Dr."), QStringLiteral("Emmett"), QStringLiteral("Brown"),
                               QStringLiteral("1640 Riverside"), QStringLiteral("Hill Valley"),
                               QStringLiteral("1950-10-21 00:00:00"), -1}));

        // The bound-book layout: first, middle and last name in table order, no Known.
        const ImportOutcome bb = run(QStringLiteral("BoundBookPerson"),
                                     QStringLiteral(";Ann;Q;Lee;;;3 Rd;;;;;;;;;doc;with;more"));
        QVERIFY2(bb.completed, qPrintable(bb.message));
        // The residence document is field 16, the last of this layout, so it takes the rest of the
        // line with its separators. As the layout has no Known, 0 is stored.
        QCOMPARE(row(conn(), QStringLiteral("SELECT firstName, mi, lastName, nonLicenseDOB, AlienResidenceDoc, Known "
                                            "FROM Person WHERE lastName = 'Lee'")),
                 (QVariantList{QStringLiteral("Ann"), QStringLiteral("Q"), QStringLiteral("Lee"), QVariant(),
                               QStringLiteral("doc;with;more"), 0}));
    }

    // A bad line at the end leaves every row of the collection as it was.
    void badLastLineLeavesCollectionUnchanged()
    {
        const QString before = arqtest::dataSnapshot(conn());
        // The first person is valid, and the second has a last field that is neither a truth value
        // nor a number. Known is field 17, so every earlier field of that line has been accepted
        // by then.
        const ImportOutcome out = run(QStringLiteral("Person"),
                                      QStringLiteral(";Zed;Al;;;;1 Rd;;;;;;;;;;True\n;Yu;Bo;;;;2 Rd;;;;;;;;;;maybe\n"));
        QVERIFY(!out.completed);
        QCOMPARE(out.failedLine, 2);
        QVERIFY(out.message.contains(QStringLiteral("field 17 (\"maybe\") is not True, False or a number")));
        QCOMPARE(arqtest::dataSnapshot(conn()), before);
    }

    // Unknown kinds and cancelling.
    void notImplementedAndCancel()
    {
        // The kind is looked at before the text, so even a line that would suit a list is not
        // read. The outcome has its own flag for this, apart from completed and cancelled.
        const ImportOutcome unknown = run(QStringLiteral("Widgets"), QStringLiteral("a"));
        QVERIFY(unknown.notImplemented);
        QCOMPARE(unknown.message, QStringLiteral("Widgets Import not implemented yet."));

        QString text;
        // 5,000 lines make 38,890 characters, so the limit of 20,000 in the progress function
        // falls well inside the text, after many rows have been read.
        for (int i = 0; i < 5000; ++i)
            text += QStringLiteral("Zip%1\n").arg(i);
        const QString before = arqtest::dataSnapshot(conn());
        // The progress function returns true to go on and false to stop. Here it stops the import
        // midway, when rows already taken in have to be given up again.
        const ImportOutcome out = importText(conn(), {QStringLiteral("Zip"), QStringLiteral(";"), false}, text,
                                             [](qint64 done, qint64) { return done < 20000; });
        QVERIFY(out.cancelled);
        QCOMPARE(out.message, QStringLiteral("Import cancelled.  Nothing was imported."));
        // A cancelled import follows the same rule as a failed one: all rows or none.
        QCOMPARE(arqtest::dataSnapshot(conn()), before);
    }
};

// The included moc file holds the code for the class declared above, so it must come after the
// class.
QTEST_MAIN(tst_ImportRules)
#include "tst_import_rules.moc"
