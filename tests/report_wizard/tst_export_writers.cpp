// The export writers: exact file contents against golden files, and the
// failures that must leave nothing behind.
#include "report_wizard/rules/export_writers.h"
#include "report_wizard/rules/row_source.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "support/file_faults.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace arq;
using namespace arq::wizard;

namespace {

db::SchemaRegistry sampleRegistry()
{
    db::SchemaRegistry r;
    db::TableDef t{QStringLiteral("Sample"), {}, {QStringLiteral("seqKey")}};
    auto column = [](const char* name, db::FieldType type, int size = 0) {
        db::ColumnDef c;
        c.name = QLatin1String(name);
        c.type = type;
        c.size = size;
        return c;
    };
    t.columns = {column("seqKey", db::FieldType::AutoNumber), column("Name", db::FieldType::Text, 255),
                 column("Price", db::FieldType::Currency), column("Bought", db::FieldType::Date),
                 column("Known", db::FieldType::YesNo), column("Count", db::FieldType::Long)};
    r.addTable(t);
    return r;
}

QByteArray goldenFile(const QString& name)
{
    QFile f(qEnvironmentVariable("ARQ_TEST_DATA") + QStringLiteral("/export_writers/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("missing golden file ") + name.toUtf8();
    return f.readAll();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_ExportWriters : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    db::SchemaRegistry m_registry = sampleRegistry();
    db::Connection m_conn;
    const QString m_select = QStringLiteral("SELECT seqKey, Name AS [Name & Kind], Price, Bought, Known, Count FROM Sample");

    QByteArray write(const QString& format, bool headings, const QString& where = {})
    {
        db::Recordset rs;
        if (rs.open(m_conn, m_select + where + QStringLiteral(" ORDER BY seqKey")).failed())
            return "open failed: " + rs.lastError().description.toUtf8();
        RecordsetRowSource rows(rs);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ExportResult r;
        if (format == u"xml")
            r = exportXml(buffer, rows, headings);
        else if (format == u"csv")
            r = exportQuotedCsv(buffer, rows, headings);
        else
            r = exportDelimitedText(buffer, format, rows, headings);
        if (!r.completed)
            return "not completed: " + r.message.toUtf8();
        return buffer.data();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_conn.setRegistry(&m_registry);
        QVERIFY(m_conn.open(m_dir.filePath(QStringLiteral("sample.db")), false));
        QVERIFY(m_conn.execute(db::SchemaRegistry::createTableSql(*m_registry.table(QStringLiteral("Sample")))));
        const QString insert = QStringLiteral("INSERT INTO Sample (Name, Price, Bought, Known, Count) VALUES (?, ?, ?, ?, ?)");
        const QList<QVariantList> rows = {
            {QStringLiteral("Colt & Sons <1873>"), 1234.5, QStringLiteral("2020-03-04 00:00:00"), -1, 7},
            {QStringLiteral("He said \"hi\", it's"), QVariant(), QStringLiteral("2021-12-31 13:45:00"), 0, QVariant()},
            {QStringLiteral("Line one\r\nLine two;with|bar"), 0.0001, QVariant(), 0, -3},
            {QStringLiteral("Ärger – Ñandú 日本"), -99.99, QStringLiteral("1999-07-01 00:00:00"), -1, 123456789012LL},
            {QVariant(), QVariant(), QVariant(), 0, QVariant()},
        };
        for (const auto& r : rows)
            QVERIFY2(m_conn.execute(insert, r), qPrintable(m_conn.lastError().description));
    }

    // Every writer with headings on and off against its golden file: Null,
    // quotes, separators and line breaks in values, non-ASCII text, dates
    // with and without a time, Yes/No, currency and whole numbers.
    void golden_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("headings");
        QTest::addColumn<QString>("golden");
        QTest::newRow("xml headings") << "xml" << true << "headings.xml";
        QTest::newRow("xml rows only") << "xml" << false << "rows.xml";
        QTest::newRow("csv headings") << "csv" << true << "headings.csv";
        QTest::newRow("csv rows only") << "csv" << false << "rows.csv";
        QTest::newRow("text ;") << ";" << true << "semicolon.txt";
        QTest::newRow("text |") << "|" << false << "bar.txt";
        QTest::newRow("text multi-character") << " - " << true << "dash.txt";
    }
    void golden()
    {
        QFETCH(QString, format);
        QFETCH(bool, headings);
        QFETCH(QString, golden);
        const QByteArray written = write(format, headings);
        if (qEnvironmentVariableIsSet("ARQ_WRITE_GOLDEN")) {
            QFile f(qEnvironmentVariable("ARQ_TEST_DATA") + QStringLiteral("/export_writers/") + golden);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(written);
        }
        QCOMPARE(written, goldenFile(golden));
    }

    // A computed money column keeps the cents of every row although its
    // first value is whole, read through a recordset or straight from the
    // query (the export kinds).
    void computedMoneyKeepsItsCents()
    {
        const QString sql = QStringLiteral("SELECT Price * 2 AS Twice, Price - 0.01 AS Less FROM Sample "
                                           "WHERE Price IS NOT NULL ORDER BY seqKey");
        const QByteArray expected = "Twice;Less\r\n2469;1234.49\r\n0.0002;-0.0099\r\n-199.98;-100\r\n";
        db::Recordset rs;
        QVERIFY(!rs.open(m_conn, sql).failed());
        QCOMPARE(rs.fieldInfo(0).type, db::FieldType::Currency);
        RecordsetRowSource fromRecordset(rs);
        QueryRowSource fromQuery(m_conn, sql);
        for (RowSource* rows : {static_cast<RowSource*>(&fromRecordset), static_cast<RowSource*>(&fromQuery)}) {
            QCOMPARE(rows->columnType(0), db::FieldType::Currency);
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(exportDelimitedText(buffer, QStringLiteral(";"), *rows, true).completed);
            QCOMPARE(buffer.data(), expected);
        }
    }

    // An empty row source gives a complete file: the heading alone, or nothing.
    void emptyRows_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("headings");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("xml") << "xml" << false
                             << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document/>\n");
        QTest::newRow("csv") << "csv" << true << QByteArray("seqKey,Name & Kind,Price,Bought,Known,Count\r\n");
        QTest::newRow("text") << ";" << false << QByteArray();
    }
    void emptyRows()
    {
        QFETCH(QString, format);
        QFETCH(bool, headings);
        QFETCH(QByteArray, expected);
        QCOMPARE(write(format, headings, QStringLiteral(" WHERE seqKey < 0")), expected);
    }

    // A value holding the separator when quoting is refused stops the export
    // and names the value; through exportToFile an existing file stays as it was.
    void refusedSeparatorLeavesFileAlone()
    {
        const QString path = m_dir.filePath(QStringLiteral("kept.txt"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier export\r\n");
        }
        db::Recordset rs;
        QVERIFY(!rs.open(m_conn, m_select).failed());
        RecordsetRowSource rows(rs);
        const ExportResult r = exportToFile(path, [&](QIODevice& out) {
            return exportDelimitedText(out, QStringLiteral("|"), rows, true, DelimitedValues::Refuse);
        });
        QVERIFY(!r.completed);
        QVERIFY2(r.message.startsWith(QStringLiteral("The value \"Line one")), qPrintable(r.message));
        QVERIFY(r.message.contains(QStringLiteral("Name & Kind in row 3")));
        QVERIFY(r.message.endsWith(QStringLiteral(".  Export aborted.")));
        QVERIFY(!r.message.contains(QStringLiteral("occurred")));
        QCOMPARE(readFile(path), QByteArray("earlier export\r\n"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), 2);   // sample.db and kept.txt: no temporary left
    }

    // A path that cannot be written is reported and leaves nothing.
    void unwritablePath()
    {
        const QString notAFolder = m_dir.filePath(QStringLiteral("plain-file"));
        {
            QFile f(notAFolder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        db::Recordset rs;
        QVERIFY(!rs.open(m_conn, m_select).failed());
        for (const QString& path : {notAFolder + QStringLiteral("/out.csv"), m_dir.filePath(QStringLiteral("no/such/out.csv"))}) {
            RecordsetRowSource rows(rs);
            const ExportResult r = exportToFile(path, [&](QIODevice& out) { return exportQuotedCsv(out, rows, true); });
            QVERIFY(!r.completed);
            QVERIFY2(!r.message.startsWith(QStringLiteral("Error")) && r.message.endsWith(QStringLiteral(".  Export aborted."))
                         && !r.message.contains(QStringLiteral("occurred")),
                     qPrintable(r.message));
            QVERIFY(r.message.contains(path));
            QVERIFY(!QFile::exists(path));
        }
    }

    // A full disk is told with its cause and the file; a device is written
    // where it stands, never replaced by a file.
    void fullDiskNamesTheCauseAndTheFile()
    {
        const QString full = QStringLiteral("/dev/full");
        if (QFileInfo(full).isFile() || !QFileInfo::exists(full))
            QSKIP("no /dev/full device here");
        db::Recordset rs;
        QVERIFY(!rs.open(m_conn, m_select).failed());
        RecordsetRowSource rows(rs);
        const ExportResult r = exportToFile(full, [&](QIODevice& out) { return exportQuotedCsv(out, rows, true); });
        QVERIFY(!r.completed);
        QCOMPARE(r.message, QStringLiteral("No space left on device (/dev/full).  Export aborted."));
        QVERIFY(!QFileInfo(full).isFile());
    }

    void shortWriteNamesTheCauseAndTheFile_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("quoted CSV") << "csv";
        QTest::newRow("delimited text") << "text";
        QTest::newRow("XML") << "xml";
    }

    // A disk that takes only part of a write: the export is told with the
    // system's cause and the file, and nothing is left under the chosen name.
    void shortWriteNamesTheCauseAndTheFile()
    {
        QFETCH(QString, format);
        const QString path = m_dir.filePath(QStringLiteral("short.txt"));
        db::Recordset rs;
        QVERIFY(!rs.open(m_conn, m_select).failed());
        RecordsetRowSource rows(rs);
        ExportResult r;
        {
            arqtest::FileSizeLimit disk(64);
            QVERIFY(disk.ok());
            r = exportToFile(path, [&](QIODevice& out) {
                if (format == QLatin1String("csv"))
                    return exportQuotedCsv(out, rows, true);
                if (format == QLatin1String("text"))
                    return exportDelimitedText(out, QStringLiteral(";"), rows, true);
                return exportXml(out, rows, true);
            });
        }
        QVERIFY(!r.completed);
        QCOMPARE(r.message, QStringLiteral("File too large (") + path + QStringLiteral(").  Export aborted."));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("short*")}, QDir::Files | QDir::Hidden), QStringList());
    }

    // An exported file holds the owner's data: the owner alone may read it,
    // also where it replaces a file others could read.
    void exportedFileIsTheOwnersAlone()
    {
        const QString path = m_dir.filePath(QStringLiteral("owner.csv"));
        for (int pass = 0; pass < 2; ++pass) {
            db::Recordset rs;
            QVERIFY(!rs.open(m_conn, m_select).failed());
            RecordsetRowSource rows(rs);
            const ExportResult r = exportToFile(path, [&](QIODevice& out) { return exportQuotedCsv(out, rows, true); });
            QVERIFY2(r.completed, qPrintable(r.message));
            QCOMPARE(QFile::permissions(path) & QFileDevice::Permissions(0x7777),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
            QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
    }

    // A cancel from the progress function stops the export and leaves no file.
    void cancelLeavesNothing()
    {
        QVERIFY(m_conn.beginTransaction());
        for (int i = 0; i < 2500; ++i)
            QVERIFY(m_conn.execute(QStringLiteral("INSERT INTO Sample (Name, Known) VALUES (?, 0)"), {QString::number(i)}));
        db::Recordset rs;
        QVERIFY(!rs.open(m_conn, m_select).failed());
        QVERIFY(m_conn.rollback());
        RecordsetRowSource rows(rs);
        qint64 seenTotal = 0;
        const QString path = m_dir.filePath(QStringLiteral("cancelled.xml"));
        const ExportResult r = exportToFile(path, [&](QIODevice& out) {
            return exportXml(out, rows, true, [&](qint64 written, qint64 total) {
                seenTotal = total;
                return written < 2000;
            });
        });
        QVERIFY(r.cancelled);
        QVERIFY(!r.completed);
        QCOMPARE(r.rows, 2000);
        QCOMPARE(seenTotal, 2505);
        QVERIFY(!QFile::exists(path));
    }

    // Control characters an XML file cannot hold are left out, and the user
    // is told; the file stays well-formed.
    void xmlControlCharacters()
    {
        QVERIFY(m_conn.execute(QStringLiteral("INSERT INTO Sample (Name, Known) VALUES (?, 0)"),
                               {QStringLiteral("bell\x07 and tab\t")}));
        db::Recordset rs;
        QVERIFY(!rs.open(m_conn, QStringLiteral("SELECT Name FROM Sample WHERE Name LIKE 'bell%'")).failed());
        RecordsetRowSource rows(rs);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const ExportResult r = exportXml(buffer, rows, false);
        QVERIFY2(r.completed, qPrintable(r.message));
        QVERIFY(buffer.data().contains("<Col0>bell and tab\t</Col0>"));
        QCOMPARE(r.note, QStringLiteral("1 value held control characters that an XML file cannot hold; they were left out."));
        QVERIFY(m_conn.execute(QStringLiteral("DELETE FROM Sample WHERE Name LIKE 'bell%'")));
    }

    // Values the plain delimited export had to quote are counted for the user.
    void quotedValuesAreReported()
    {
        db::Recordset rs;
        QVERIFY(!rs.open(m_conn, m_select + QStringLiteral(" ORDER BY seqKey")).failed());
        RecordsetRowSource rows(rs);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const ExportResult r = exportDelimitedText(buffer, QStringLiteral(","), rows, false);
        QVERIFY(r.completed);
        QCOMPARE(r.quotedValues, 2);   // the comma in row 2, the line break in row 3
        QCOMPARE(r.note, QStringLiteral("2 values holding the field separator, a line break or a leading quote were "
                                        "written between double quotes, so that the columns stay in place."));
    }
};

QTEST_GUILESS_MAIN(tst_ExportWriters)
#include "tst_export_writers.moc"
