// Opening and closing the twelve custom-field recordsets.
#include "app/run_session.h"
#include "custom_fields/rules/aux_recordsets.h"
#include "platform/databases.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "support/fixtures.h"

#include <QFile>
#include <QtTest>

namespace {

// An unreadable or absent log gives an empty list, the same as a log without lines, so a check for
// "no errors" also passes when nothing was ever logged.
QStringList logLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Log lines end in CRLF; skipping empty parts drops the piece after the last line end, which
    // would otherwise count as a line.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return lines;
}

QStringList errorLines(const QString& path, const QString& prefix)
{
    QStringList found;
    for (const QString& l : logLines(path))
        if (l.startsWith(prefix))
            found << l;
    return found;
}

// A slot points at the member that holds the recordset, so it is dereferenced twice: first for
// whether an object exists, then for whether that object is open.
int openCount(arq::AuxRecordsets& aux)
{
    int n = 0;
    for (const arq::AuxRecordsetSlot& s : arq::auxRecordsetsInOpenOrder(aux))
        n += (*s.recordset && (*s.recordset)->isOpen()) ? 1 : 0;
    return n;
}

// Counts objects whether open or closed. Together with openCount it tells a closed recordset
// (exists, not open) from a released one.
int existingCount(arq::AuxRecordsets& aux)
{
    int n = 0;
    for (const arq::AuxRecordsetSlot& s : arq::auxRecordsetsInOpenOrder(aux))
        n += *s.recordset ? 1 : 0;
    return n;
}

} // namespace

class TestAuxRecordsets : public QObject {
    Q_OBJECT
private slots:
    void order();
    void openAndClose();
    void openLeavesOpenOnesAlone();
    void closeOfClosedOnesLogsOnce();
    void missingTablesLogOnce();
};

void TestAuxRecordsets::order()
{
    arq::AuxRecordsets aux;
    QStringList open, close;
    for (const auto& s : arq::auxRecordsetsInOpenOrder(aux))
        open << s.table;
    for (const auto& s : arq::auxRecordsetsInCloseOrder(aux))
        close << s.table;
    QCOMPARE(open, (QStringList{"auxPictureHeadings", "auxFirearmHeadings", "auxPersonHeadings",
                                "auxNRAConditionHeadings", "auxReceiptHeadings", "auxDispositionHeadings",
                                "auxPicture", "auxFirearm", "auxPerson", "auxNRACondition", "auxReceipt",
                                "auxDisposition"}));
    // Opening takes the six headings tables first; closing takes the six value tables first and
    // the headings after them, so it is the open list with its halves swapped, not reversed.
    QCOMPARE(close, open.mid(6) + open.mid(0, 6));
}

void TestAuxRecordsets::openAndClose()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok() && fx.openConnections());
    arq::AuxRecordsets aux;   // as the main window holds them
    openAuxRecordsets(aux, *fx.databases().adoMainConn);
    QCOMPARE(openCount(aux), 12);
    QCOMPARE(aux.adoAuxFirearmRS->source(), QStringLiteral("select * from auxFirearm"));
    QCOMPARE(aux.adoAuxFirearmHeadingsRS->recordCount(), qint64(8));
    closeAuxRecordSets(aux);
    // Closing releases the objects too, which is why the second close below has nothing to fail
    // on.
    QCOMPARE(existingCount(aux), 0);
    closeAuxRecordSets(aux);   // a second close finds nothing and logs nothing
    openAuxRecordsets(aux, *fx.databases().adoMainConn);
    QCOMPARE(openCount(aux), 12);
    closeAuxRecordSets(aux);
    QVERIFY(errorLines(fx.file(QStringLiteral("arqbUpdate.log")), QStringLiteral("Error,")).isEmpty());
}

void TestAuxRecordsets::openLeavesOpenOnesAlone()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok() && fx.openConnections());
    arq::AuxRecordsets aux;   // as the main window holds them
    openAuxRecordsets(aux, *fx.databases().adoMainConn);
    // The raw pointer is only compared and read while aux still owns the recordset. The same
    // address and the same position show that it was neither replaced nor reopened.
    arq::db::Recordset* kept = aux.adoAuxPictureRS.get();
    kept->moveLast();
    const qint64 position = kept->absolutePosition();
    // One closed recordset among eleven open ones gives the second call something to do, so the
    // count of 12 below proves that it reopens what is closed.
    aux.adoAuxReceiptRS->close();
    openAuxRecordsets(aux, *fx.databases().adoMainConn);
    QCOMPARE(aux.adoAuxPictureRS.get(), kept);
    QCOMPARE(kept->absolutePosition(), position);
    QCOMPARE(openCount(aux), 12);
    closeAuxRecordSets(aux);
}

void TestAuxRecordsets::closeOfClosedOnesLogsOnce()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok() && fx.openConnections());
    arq::AuxRecordsets aux;   // as the main window holds them
    openAuxRecordsets(aux, *fx.databases().adoMainConn);
    // The recordsets are closed behind the back of closeAuxRecordSets, but their objects stay. Its
    // run over all twelve must still release each one and write a single error line.
    for (const auto& s : arq::auxRecordsetsInOpenOrder(aux))
        (*s.recordset)->close();
    closeAuxRecordSets(aux);
    QCOMPARE(existingCount(aux), 0);
    const QStringList lines =
        errorLines(fx.file(QStringLiteral("arqbUpdate.log")), QStringLiteral("Error, closeAuxRecordSets; Err.Number = "));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().contains(QStringLiteral(" Err.Description = ")));
}

void TestAuxRecordsets::missingTablesLogOnce()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok() && fx.openConnections());
    arq::AuxRecordsets aux;   // as the main window holds them
    arq::db::Connection& conn = *fx.databases().adoMainConn;
    // With every table gone no open can succeed: twelve objects exist, none is open, and the log
    // has one line instead of twelve.
    for (const auto& s : arq::auxRecordsetsInOpenOrder(aux))
        QVERIFY(conn.execute(QStringLiteral("DROP TABLE \"%1\"").arg(s.table)));
    openAuxRecordsets(aux, conn);
    QCOMPARE(existingCount(aux), 12);
    QCOMPARE(openCount(aux), 0);
    QCOMPARE(errorLines(fx.file(QStringLiteral("arqbUpdate.log")),
                        QStringLiteral("Error, openAuxRecordsets; Err.Number = "))
                 .size(),
             1);
    closeAuxRecordSets(aux);
    QCOMPARE(existingCount(aux), 0);
}

QTEST_MAIN(TestAuxRecordsets)
#include "tst_aux_recordsets.moc"
