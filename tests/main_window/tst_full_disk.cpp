// A full disk under the collection: the cause told in the user's words with
// the folder, what was kept and what to do, and that what is said to be kept
// is: the item as it was, the typed text in its field, no row of an import.
#include "editing_harness.h"
#include "platform/refused_value.h"
#include "export_import/rules/import_rules.h"
#include "export_import/frmExpImp.h"
#include "lookups/list_edits_page.h"
#include "platform/db/connection.h"
#include "platform/request_runner.h"
#include "platform/session.h"
#include "platform/widgets/recordset_model.h"
#include "support/sqlite_disk_fault.h"
#include "support/shell_controls.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <cerrno>
#include <sqlite3.h>

using arqtest::SqliteDiskFault;
using editingtest::EditingHarness;

namespace {

QString folderOf(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absolutePath()); }

QString fullDiskWords(const QString& folder, const QString& kept)
{
    return QStringLiteral("The disk that holds the collection's folder, ") + folder + QStringLiteral(", is full.  ")
        + kept + QStringLiteral("  Free some space on that disk, then try again.");
}

const QString kSqliteFull = QStringLiteral("database or disk is full (SQLite error 13)");

} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT
private slots:
    void causeOfFailedWrite_data();
    void causeOfFailedWrite();
    void writeOnFullDisk_data();
    void writeOnFullDisk();
};

// What SQLite's file layer gives a full disk, and an I/O error of another
// cause, as an import tells them.
void TestFullDisk::causeOfFailedWrite_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("systemErrno");
    QTest::addColumn<bool>("atSync");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("description");
    const QString ioError = QStringLiteral("disk I/O error (SQLite error 10)");
    QTest::newRow("write refused") << SQLITE_FULL << 0 << false << true << kSqliteFull;
    QTest::newRow("write error, no space") << SQLITE_IOERR_WRITE << ENOSPC << false << true << ioError;
    QTest::newRow("sync error, no space") << SQLITE_IOERR_FSYNC << ENOSPC << true << true << ioError;
    QTest::newRow("write error, device") << SQLITE_IOERR_WRITE << EIO << false << false << ioError;
}

void TestFullDisk::causeOfFailedWrite()
{
    QFETCH(int, code);
    QFETCH(int, systemErrno);
    QFETCH(bool, atSync);
    QFETCH(bool, full);
    QFETCH(QString, description);
    SqliteDiskFault fault;   // before the collection opens
    QVERIFY(fault.ok());
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok() && fx.openConnections());
    arq::db::Connection& conn = *fx.databases().adoMainConn;

    fault.arm(code, systemErrno, atSync ? SqliteDiskFault::At::Sync : SqliteDiskFault::At::Write);
    const arq::expimp::ImportOutcome out =
        arq::expimp::importText(conn, {QStringLiteral("Type"), QStringLiteral(";"), false}, QStringLiteral("Musket;Old\r\n"));
    fault.disarm();
    QVERIFY(fault.refused() > 0);
    if (full)
        QCOMPARE(out.message, QStringLiteral("Error during Import.\n")
                                  + fullDiskWords(folderOf(fx.collectionPath()), QStringLiteral("Nothing was imported.")));
    else
        QCOMPARE(out.message, QStringLiteral("Import Error at line 1 []: the collection refused the row: ") + description
                                  + QStringLiteral(".  Nothing was imported."));
    QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM Type WHERE Type = 'Musket'")).value().toLongLong(), qint64(0));
}

void TestFullDisk::writeOnFullDisk_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("lead");      // the message's text before the full-disk words
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("detail");    // the number and description after them
    QTest::newRow("add") << "add" << "The new item was not saved." << "No item was added." << "";
    // A value typed is told as every refused value is, and stays pending:
    // lead is where it was typed, kept and detail are not used.
    QTest::newRow("field edit") << "field edit"
                                << QStringLiteral("Item \"")
                                       + arq::shortenedCaption(QStringLiteral(
                                           "Colt Single Action Army Revolver .45 Colt SAA1001  (Bar Code = 1)"))
                                       + QStringLiteral("\":\nSerial No.")
                                << "" << "";
    QTest::newRow("list entry") << "list entry" << "The change to the City list" << "" << "";
    QTest::newRow("import") << "import" << "Error during Import." << "Nothing was imported." << "";
}

void TestFullDisk::writeOnFullDisk()
{
    QFETCH(QString, action);
    QFETCH(QString, lead);
    QFETCH(QString, kept);
    QFETCH(QString, detail);
    SqliteDiskFault fault;   // before the collection opens
    QVERIFY(fault.ok());
    EditingHarness h;
    QVERIFY(h.openShown());
    frmCollection* w = h.w();
    const qint64 key = h.fx->data.colt;
    QVERIFY(h.selectItem(key));
    const QString data = arqtest::dataSnapshot(h.conn());
    const int entries = arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count();
    auto* serial = arqtest::descriptionControl<QLineEdit>(w, "txtSerialNumber");
    const QString remembered = w->tabDescription->remembered().serialNo;
    const QString typed = QStringLiteral("SN-FULL-1");
    const QString importFile = h.fx->file(QStringLiteral("types.txt"));
    std::unique_ptr<frmExpImp> importWindow;
    // Import, clicked inside the utilities' request, as the Utilities menu
    // opens the window.
    const auto runImport = [&h](frmExpImp* window) {
        const arq::RequestRunner::Running utility(h.fx->session().requests(), arq::RequestKind::Utility);
        QTest::mouseClick(window->Command1, Qt::LeftButton);
    };
    if (action == u"list entry") {
        w->SSTab1->setCurrentIndex(4);
        QComboBox* lists = w->tabListEdits->cmbSelectTable;
        lists->setCurrentIndex(lists->findText(QStringLiteral("City")));
        emit lists->activated(lists->currentIndex());
    } else if (action == u"import") {
        QFile f(importFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Musket;Old\r\nCarbine;Short\r\n");
        f.close();
        importWindow = std::make_unique<frmExpImp>(h.conn(), frmExpImp::Mode::Import, h.fx->path());
        importWindow->show();
        importWindow->cmbData->setCurrentText(QStringLiteral("Type"));
        importWindow->txtFileName->setText(importFile);
    }
    h.prompts.clear();

    fault.arm(SQLITE_FULL);
    if (action == u"add") {
        arqtest::shellControl<QPushButton>(w, "cmdNew")->click();
    } else if (action == u"field edit") {
        editingtest::typeInto(serial, typed);
        editingtest::leave(w);
    } else if (action == u"list entry") {
        arq::db::RecordsetModel* m = w->tabListEdits->gridModel();
        QVERIFY(m && m->isNewRowLine(m->rowCount() - 1));
        QVERIFY(!m->setData(m->index(m->rowCount() - 1, 0), QStringLiteral("Xenia"), Qt::EditRole));
        QTRY_COMPARE(h.prompts.shown().size(), 1);   // told once the edit has ended
    } else {
        runImport(importWindow.get());
    }
    fault.disarm();
    QVERIFY(fault.refused() > 0);

    if (action == u"field edit" || action == u"list entry")
        QCOMPARE(h.prompts.texts(),
                 QStringList{lead + QStringLiteral(" was not saved.\nThe disk holding ")
                             + arq::shortenedInMiddle(folderOf(h.fx->collectionPath()), 26)
                             + QStringLiteral(" is full.\nIt stays shown: free space, then leave it again.")});
    else
        QCOMPARE(h.prompts.texts(), QStringList{(lead.isEmpty() ? QString() : lead + QLatin1Char('\n'))
                                                + fullDiskWords(folderOf(h.fx->collectionPath()), kept)
                                                + (detail.isEmpty() ? QString() : QLatin1Char('\n') + detail)});
    // A box of the main window says first what was not saved, under one title.
    if (action != u"import")
        QCOMPARE(h.prompts.last().title, QStringLiteral("ARQB Save Error"));
    // Nothing was stored: no half item, the item as it was, no row of the file.
    QCOMPARE(arqtest::dataSnapshot(h.conn()), data);
    QCOMPARE(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count(), entries);
    QCOMPARE(h.currentKey(), key);
    if (action == u"field edit") {
        QCOMPARE(serial->text(), typed);
        QCOMPARE(w->tabDescription->remembered().serialNo, remembered);
    }
    // With room again, the same write is stored.
    if (action == u"import") {
        runImport(importWindow.get());
        QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Type WHERE Type IN ('Musket', 'Carbine')")), qint64(2));
    }
}

QTEST_MAIN(TestFullDisk)
#include "tst_full_disk.moc"
