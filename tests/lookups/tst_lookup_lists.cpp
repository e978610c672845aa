// The window's look-up lists: each list read once when the collection opens,
// read again on refresh, which says changed; a list that is not open is
// neither read nor said changed.
#include "lookups/lookup_lists.h"
#include "main_window_harness.h"
#include "platform/db/recordset.h"

#include <QSignalSpy>
#include <QtTest>

using lookupstest::MainWindowHarness;

Q_DECLARE_METATYPE(arq::LookupList)

class TestLookupLists : public QObject {
    Q_OBJECT
private slots:
    void refreshReadsAgainAndSaysChanged_data();
    void refreshReadsAgainAndSaysChanged();
    void closedListIsNotRefreshed();
};

void TestLookupLists::refreshReadsAgainAndSaysChanged_data()
{
    QTest::addColumn<arq::LookupList>("list");
    QTest::addColumn<QString>("insert");
    QTest::newRow("city") << arq::LookupList::City << "INSERT INTO City (City) VALUES ('Zenith')";
    QTest::newRow("maker") << arq::LookupList::Manufacturer << "INSERT INTO Manufacturer (MFGCode) VALUES ('Zulu')";
    QTest::newRow("person") << arq::LookupList::Person << "INSERT INTO Person (lastName, firstName) VALUES ('Lee', 'Ann')";
}

void TestLookupLists::refreshReadsAgainAndSaysChanged()
{
    QFETCH(arq::LookupList, list);
    QFETCH(QString, insert);
    MainWindowHarness h;
    QVERIFY(h.open());
    arq::LookupLists& lists = h.w()->lookupLists();
    arq::db::Recordset* rs = lists.recordset(list);
    QVERIFY(rs && rs->isOpen());
    const qint64 before = rs->recordCount();
    QSignalSpy changed(&lists, &arq::LookupLists::changed);

    QVERIFY2(h.exec(insert), qPrintable(h.conn().lastError().description));
    QCOMPARE(rs->recordCount(), before);   // read once: the new row waits for the refresh
    QVERIFY(lists.refresh(list));
    QCOMPARE(lists.recordset(list), rs);   // the same rows, read again
    QCOMPARE(rs->recordCount(), before + 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<arq::LookupList>(), list);
}

void TestLookupLists::closedListIsNotRefreshed()
{
    MainWindowHarness h;
    QVERIFY(h.open());
    arq::LookupLists& lists = h.w()->lookupLists();
    QSignalSpy changed(&lists, &arq::LookupLists::changed);
    lists.close(arq::LookupList::Zip);
    QVERIFY(!lists.refresh(arq::LookupList::Zip));
    QVERIFY(!lists.recordset(arq::LookupList::Zip)->isOpen());
    lists.release(arq::LookupList::Zip);
    QVERIFY(!lists.recordset(arq::LookupList::Zip));
    QVERIFY(!lists.refresh(arq::LookupList::Zip));
    QCOMPARE(changed.count(), 0);
}

QTEST_MAIN(TestLookupLists)
#include "tst_lookup_lists.moc"
