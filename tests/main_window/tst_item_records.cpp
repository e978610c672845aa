// Adding, duplicating and deleting items through the main window's buttons
// and the wish list's adding (addItemFromWishList).
#include "support/pictures_controls.h"
#include "app/startup.h"
#include "core/frmUtilities.h"
#include "transactions/party_page.h"
#include "core/current_item.h"
#include "core/rules/access_levels.h"
#include "editing_harness.h"
#include "main_window/ado_data_control.h"
#include "main_window/item_records.h"
#include "platform/widgets/nullable_date_picker.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "support/description_controls.h"
#include "support/outside_sqlite.h"
#include "support/shell_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <chrono>
#include <thread>

using editingtest::EditingHarness;
using editingtest::leave;
using editingtest::typeInto;

namespace {

// The columns the duplicate copies.
const QStringList kCopied = {"Manufacturer", "Nationality", "MetalFinish", "StockOrGripType", "StorageLocation",
                             "Importer", "Model", "SerialNo", "Type", "CalOrGauge", "ConditionCode",
                             "CondComments", "Comments", "CandR", "Accessory", "curValue", "InsuredValue",
                             "HeadSpace", "CustomTag", "AppraisedBy", "dateCurValue", "DateManufactured"};

// The columns of an item; with shownForm, a Null text reads as the empty
// text the Description tab shows for it (the dates keep telling Null apart).
QStringList itemColumns(EditingHarness& h, qint64 key, bool shownForm = false)
{
    // Each column is read by its own query, its name spliced in because SQL can't bind an
    // identifier. The values keep the order of kCopied, so kCopied.indexOf("Model") gives the
    // place of Model in the result.
    QStringList values;
    for (const QString& c : kCopied) {
        const QVariant v = h.value(QStringLiteral("SELECT %1 FROM Firearm WHERE seqKey = ?").arg(c), {key});
        const bool date = c == QLatin1String("dateCurValue") || c == QLatin1String("DateManufactured");
        // A Null becomes a visible marker so that it can't pass for an empty text. With shownForm,
        // a Null Comments gives "" while a Null dateCurValue still gives "<NULL>"; without it both
        // give "<NULL>".
        values << (!v.isNull() ? v.toString() : (shownForm && !date) ? QString() : QStringLiteral("<NULL>"));
    }
    return values;
}

qint64 itemCount(EditingHarness& h) { return h.count(QStringLiteral("SELECT count(*) FROM Firearm")); }
// The tests take the highest key for the item just added. That holds as long as a new item gets a
// key above all the others, which several tests check by comparing with a key known before the
// click.
qint64 maxKey(EditingHarness& h) { return h.count(QStringLiteral("SELECT max(seqKey) FROM Firearm")); }

// Compared with the notice character by character, so a change of wording in the program has to be
// made here as well. Both Add and Duplicate are expected to show it.
const QString kUnfinished =
    QStringLiteral("Please complete the last added item before adding another (at least change the manufacturer :).");
// Asked before a delete that is allowed to start. A test that expects a refusal up front checks
// that this text is absent by comparing the whole list of prompts.
const QString kDeleteQuestion = QStringLiteral("Preparing to delete the current item.  Do you want to continue?");

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data supplies the rows for the
// test of the same name. Each test builds its own EditingHarness, so it starts its own window and
// doesn't lean on what another test left behind.
class TestItemRecords : public QObject {
    Q_OBJECT
private slots:
    void addItem();
    void addWhileUnfinished();
    void addWhileCollectionInUse();
    void addFromWishList_data();
    void addFromWishList();
    void readOnlyAddsNothing_data();
    void readOnlyAddsNothing();
    void duplicate_data();
    void duplicate();
    void duplicateShowsTheCopy_data();
    void duplicateShowsTheCopy();
    void itemCommandsNeedAnItem_data();
    void itemCommandsNeedAnItem();
    void deleteLastItem();
    void deleteAnsweredNo();
    void deleteThenAddShowsNothingOld();
    void keyRowAndCaptionAgree_data();
    void keyRowAndCaptionAgree();
    void deleteRefusedUnderAHoldSaysWhy_data();
    void deleteRefusedUnderAHoldSaysWhy();
    void valueKeptWhenAReadFails_data();
    void valueKeptWhenAReadFails();
};

void TestItemRecords::addItem()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    // Starts on the first tab, so that finding tab 1 after the click shows that Add itself changed
    // the page.
    h.w()->SSTab1->setCurrentIndex(0);
    const qint64 before = maxKey(h);
    QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "cmdNew"), Qt::LeftButton);

    const qint64 key = maxKey(h);
    QVERIFY(key > before);
    QCOMPARE(h.currentKey(), key);
    QCOMPARE(h.w()->SSTab1->currentIndex(), 1);
    // The run of spaces is where the empty parts of a new item's caption stand: for key 9 the
    // selector shows "New Item", six spaces, then "(Bar Code = 9)".
    QCOMPARE(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText(), QStringLiteral("New Item      (Bar Code = %1)").arg(key));
    // A new item has its manufacturer filled in and each other listed column Null. Index 0 is
    // Manufacturer because kCopied starts with it, so reordering that list breaks this
    // expectation.
    QStringList expected(kCopied.size(), QStringLiteral("<NULL>"));
    expected[0] = QStringLiteral("New Item");
    QCOMPARE(itemColumns(h, key), expected);
    QVERIFY(arqtest::shellControl<QPushButton>(h.w(), "CommandDeleteRecord")->isEnabled());
    QVERIFY(h.prompts.shown().isEmpty());
}

void TestItemRecords::addWhileUnfinished()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    // This first Add succeeds and leaves an item still called "New Item", which is the state that
    // blocks the next one.
    QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "cmdNew"), Qt::LeftButton);
    // Counted after the first Add, so the unfinished item is already included.
    const qint64 items = itemCount(h);

    // Duplicate is held back by the same rule as Add. The prompts are cleared on each pass, so the
    // comparison with a single text also shows that the notice came once per click.
    for (QPushButton* b : {arqtest::shellControl<QPushButton>(h.w(), "cmdNew"), arqtest::shellControl<QPushButton>(h.w(), "cmdDuplicate")}) {
        h.prompts.clear();
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(h.prompts.texts(), QStringList{kUnfinished});
        QCOMPARE(h.prompts.last().title, QStringLiteral("ARQB Notice"));
        QCOMPARE(itemCount(h), items);
    }

    // Once its manufacturer is changed, a further item can be added.
    h.prompts.clear();
    // The test doesn't store the typed name itself. The count of 'Ruger' rows further down shows
    // that it had reached the table by the time the next Add was done; a count of exactly 1 also
    // needs a collection that held no Ruger before.
    typeInto(arqtest::descriptionControl<QComboBox>(h.w(), "ComboManufacturer"), QStringLiteral("Ruger"));
    QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "cmdNew"), Qt::LeftButton);
    QVERIFY(h.prompts.shown().isEmpty());
    QCOMPARE(itemCount(h), items + 1);
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Firearm WHERE Manufacturer = 'Ruger'")), qint64(1));
    QVERIFY(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText().startsWith(QStringLiteral("New Item")));
}

// Another program holds the collection's write lock for longer than a write
// waits: Add waits under the wait cursor, then says in plain words that the
// collection is in use and the item was not saved, and adds nothing.
void TestItemRecords::addWhileCollectionInUse()
{
    using namespace std::chrono_literals;
    EditingHarness h;
    QVERIFY(h.openShown());
    // Both counts are taken before the lock, to show afterwards that neither the table nor the
    // selector gained an entry.
    const qint64 items = itemCount(h);
    const int entries = arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->count();
    // The thread uses this buffer by reference, so it has to live until the join.
    const QByteArray path = QFile::encodeName(h.conn().path());

    // Atomic because the two threads hand over through it: the other program reports that it has
    // the lock, and this thread reports that Add has returned.
    std::atomic<int> stage{0};   // 1: locked, 2: Add has answered, -1: the lock could not be taken
    // Stays -1 if the thread never got as far as looking, becomes -2 if no override cursor was
    // set, and otherwise holds the shape seen.
    std::atomic<int> cursorDuringWait{-1};
    // The lambda captures locals by reference and a std::thread destroyed while joinable ends the
    // process. No check that can return from the test may therefore stand between here and the
    // join.
    std::thread otherProgram([&] {
        sqlite3* db = nullptr;
        // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write. If the
        // open fails the second call is skipped, and closing is right in either case since
        // sqlite3_close accepts a null handle.
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            stage = -1;
            return;
        }
        stage = 1;
        // A second into the wait, the cursor the program shows.
        std::this_thread::sleep_for(1s);
        const QCursor* cursor = QGuiApplication::overrideCursor();
        cursorDuringWait = cursor ? int(cursor->shape()) : -2;
        // Holds the lock until Add has answered, but for no more than 3000 x 10 ms = 30 s, so the
        // thread ends even if the answer never comes.
        for (int i = 0; i < 3000 && stage != 2; ++i)
            std::this_thread::sleep_for(10ms);
        // Nothing was written under the lock, so the item count is not affected by this program.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
    // Ends on 1 and on -1 alike, so a lock that could not be taken doesn't hang the test.
    while (stage == 0)
        std::this_thread::sleep_for(1ms);
    QElapsedTimer clock;
    clock.start();
    // Without the lock the click is left out, but the code still runs on to the join; the failure
    // is reported after it.
    if (stage == 1)
        QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "cmdNew"), Qt::LeftButton);
    const qint64 waited = clock.elapsed();
    // Has to be read before stage is set to 2, which would overwrite the answer.
    const bool locked = stage == 1;
    stage = 2;
    otherProgram.join();
    QVERIFY(locked);

    // The lock is released only after the click has returned or the 30 s are over, so a shorter
    // time would mean that Add gave up without waiting.
    QVERIFY2(waited >= 4000, qPrintable(QString::number(waited)));   // the write waited for the lock
    QCOMPARE(cursorDuringWait.load(), int(Qt::WaitCursor));
    // The wait cursor has to be taken off on the failing path too, or the program would keep
    // showing it.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(h.prompts.texts(), QStringList{QStringLiteral("The new item was not saved.\nThe collection is in use by "
                                                           "another program.  Try again when that program has "
                                                           "finished with it.\nNo item was added.")});
    QCOMPARE(itemCount(h), items);
    // An entry added to the selector ahead of the refused write would show up here.
    QCOMPARE(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->count(), entries);

    // Once the other program has finished, Add stores the item.
    h.prompts.clear();
    QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "cmdNew"), Qt::LeftButton);
    QVERIFY(h.prompts.shown().isEmpty());
    QCOMPARE(itemCount(h), items + 1);
}

void TestItemRecords::addFromWishList_data()
{
    QTest::addColumn<bool>("candr");
    // The text expected in the CandR column. An item that is not C and R must hold "0", not Null,
    // which itemColumns would give as "<NULL>".
    QTest::addColumn<QString>("stored");
    QTest::newRow("C and R") << true << "1";
    QTest::newRow("not C and R") << false << "0";
}

void TestItemRecords::addFromWishList()
{
    QFETCH(bool, candr);
    QFETCH(QString, stored);
    EditingHarness h;
    QVERIFY(h.openShown());
    // Called directly on the main window, without the wish list's own window. The new item is then
    // found by its key, as the highest one.
    h.w()->addItemFromWishList(QStringLiteral("Colt"), QStringLiteral("Python"), QStringLiteral("Revolver"),
                             QStringLiteral(".357 Magnum"), QStringLiteral("Good"), candr);

    const qint64 key = maxKey(h);
    QCOMPARE(h.currentKey(), key);
    const QStringList row = itemColumns(h, key);
    // Taking a one-element list makes a mismatch print as a QStringList; the columns below are
    // looked up by name and so don't depend on the order of kCopied.
    QCOMPARE(row.mid(0, 1), QStringList{"Colt"});
    QCOMPARE(row[kCopied.indexOf("Model")], QStringLiteral("Python"));
    QCOMPARE(row[kCopied.indexOf("Type")], QStringLiteral("Revolver"));
    QCOMPARE(row[kCopied.indexOf("CalOrGauge")], QStringLiteral(".357 Magnum"));
    QCOMPARE(row[kCopied.indexOf("ConditionCode")], QStringLiteral("Good"));
    QCOMPARE(row[kCopied.indexOf("CandR")], stored);
    QCOMPARE(arqtest::descriptionControl<QCheckBox>(h.w(), "ChkCandR")->isChecked(), candr);
    // The caption joins manufacturer, model, type and calibre with single spaces. The trailing
    // space is part of the check; what follows it is left open.
    QVERIFY(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText().startsWith(QStringLiteral("Colt Python Revolver .357 Magnum ")));
    QVERIFY(h.prompts.shown().isEmpty());
}

void TestItemRecords::readOnlyAddsNothing_data()
{
    // The numbers serve as a switch for the if chain in the test, where anything other than 0 and
    // 1 means delete.
    QTest::addColumn<int>("action");   // 0 wish list, 1 duplicate, 2 delete
    QTest::newRow("wish list") << 0;
    QTest::newRow("duplicate") << 1;
    QTest::newRow("delete") << 2;
}

void TestItemRecords::readOnlyAddsNothing()
{
    QFETCH(int, action);
    EditingHarness h;
    QVERIFY(h.openShown(QStringLiteral("1")));
    // Comparing a snapshot of the data, not a count of items, also catches a refused command that
    // changed an existing row.
    const QString data = arqtest::dataSnapshot(h.conn());
    // The commands are called as methods and not through their buttons, so the refusal tested is
    // the one the commands make themselves.
    if (action == 0)
        h.w()->addItemFromWishList(QStringLiteral("Colt"), QStringLiteral("Python"), QStringLiteral("Revolver"),
                                 QStringLiteral(".357 Magnum"), QStringLiteral("Good"), true);
    else if (action == 1)
        h.w()->duplicateItem();
    else
        h.w()->deleteItem();
    // Exactly one prompt is expected, so the delete must be refused before it asks its question.
    QCOMPARE(h.prompts.texts(), QStringList{arq::readOnlyRefusalText()});
    QCOMPARE(arqtest::dataSnapshot(h.conn()), data);
}

void TestItemRecords::duplicate_data()
{
    // An item is given by name because its key comes from the harness, which doesn't exist yet
    // when the rows are made.
    QTest::addColumn<QString>("item");
    QTest::newRow("with appraisal date") << "colt";
    QTest::newRow("without appraisal date") << "smithWesson";
}

void TestItemRecords::duplicate()
{
    QFETCH(QString, item);
    EditingHarness h;
    QVERIFY(h.openShown());
    const qint64 source = item == QLatin1String("colt") ? h.fx->data.colt : h.fx->data.smithWesson;
    // Every described column holds a value where the item gives one.
    QVERIFY(h.conn().execute(
        QStringLiteral("UPDATE Firearm SET StockOrGripType = 'Walnut', StorageLocation = 'Safe 1', "
                       "CondComments = 'Worn bluing', Comments = 'Family piece', HeadSpace = '1.630', "
                       "CustomTag = 'T-1', DateManufactured = '1950-06-01' WHERE seqKey = ?"),
        {source}));
    // The window read its row before the UPDATE above, which went straight to the database.
    // Without this requery the window could still be working with the old values while the
    // comparison uses the new ones.
    QVERIFY(!arq::loadedMainWindow()->currentItem().row().requery().failed());
    QVERIFY(h.selectItem(source));
    // Both sides are read in the shown form: if the source holds a Null text and the copy an empty
    // one, they count as equal. A Null date must still be Null in the copy.
    const QStringList original = itemColumns(h, source, true);

    QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "cmdDuplicate"), Qt::LeftButton);

    const qint64 copy = maxKey(h);
    QVERIFY(copy > source);
    QCOMPARE(itemColumns(h, copy, true), original);
    QCOMPARE(h.currentKey(), copy);
    QCOMPARE(h.w()->SSTab1->currentIndex(), 1);
    // A copy takes over the item's description alone. Receipts, dispositions, pictures and custom
    // values belong to the source's key, and no row of theirs may appear under the new one.
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Receipt WHERE ItemSeqKey = ?"), {copy}), qint64(0));
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Disposition WHERE ItemSeqKey = ?"), {copy}), qint64(0));
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Picture WHERE ItemSeqKey = ?"), {copy}), qint64(0));
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM auxFirearm WHERE seqKey = ?"), {copy}), qint64(0));
    // The picker has to be empty exactly when the source has no appraisal date; the two data rows
    // cover one case each.
    QCOMPARE(arqtest::descriptionControl<arq::NullableDatePicker>(h.w(), "dtAppraised")->isNull(), original[kCopied.indexOf("dateCurValue")] == QLatin1String("<NULL>"));
    QVERIFY(h.prompts.shown().isEmpty());
}

// The copy is shown whatever its caption holds: it is found by its key.
void TestItemRecords::duplicateShowsTheCopy_data()
{
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("importer");
    QTest::newRow("plain") << "Colt" << "Century";
    QTest::newRow("maker naming a bar code") << "Bar Code Arms" << "Century";
    // The copy's caption then holds two bar codes, "(Bar Code = 1)" at its start and its own at
    // its end. Code that took the first would land on key 1, another item.
    QTest::newRow("maker like a caption's end") << "(Bar Code = 1)" << "";
}

void TestItemRecords::duplicateShowsTheCopy()
{
    QFETCH(QString, manufacturer);
    QFETCH(QString, importer);
    EditingHarness h;
    QVERIFY(h.openShown());
    const qint64 source = h.fx->data.remington;
    // An empty importer in the data row is stored as Null, not as an empty text.
    QVERIFY(h.conn().execute(QStringLiteral("UPDATE Firearm SET Manufacturer = ?, Importer = ? WHERE seqKey = ?"),
                             {manufacturer, importer.isEmpty() ? QVariant() : QVariant(importer), source}));
    // Has to come before selectItem, since the selector's entries were made from the old
    // manufacturer and importer.
    qint64 position = 0;
    QVERIFY(h.w()->loadComboItemSelect(position).value());   // the selector shows the new captions
    QVERIFY(h.selectItem(source));

    QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "cmdDuplicate"), Qt::LeftButton);

    const qint64 copy = maxKey(h);
    QVERIFY(copy > source);
    // Key, Description field, selector and caption are checked one after the other, because each
    // could show a different item if the copy were looked up by its text.
    QCOMPARE(h.currentKey(), copy);
    QCOMPARE(arqtest::descriptionControl<QLineEdit>(h.w(), "txtSeqKey")->text(), QString::number(copy));
    QCOMPARE(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText(), h.w()->currentItem().caption());
    QVERIFY(h.w()->currentItem().caption().endsWith(QStringLiteral("(Bar Code = %1)").arg(copy)));
    QVERIFY(h.prompts.shown().isEmpty());
}

// With no item shown (the first start on an empty collection, the window
// back after Clear) no command acts on an item: each is off, as the fields
// are. Add Item makes an item, and each is on.
void TestItemRecords::itemCommandsNeedAnItem_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("afterClear");
    // Two push buttons and one menu action, each in both situations, which makes six rows. The
    // names are object names, by which the test finds the controls.
    for (const char* command : {"cmdDuplicate", "CommandDeleteRecord", "mnuDescriptionSingle"}) {
        QTest::addRow("%s, first start", command) << QString::fromLatin1(command) << false;
        QTest::addRow("%s, after Clear", command) << QString::fromLatin1(command) << true;
    }
}

void TestItemRecords::itemCommandsNeedAnItem()
{
    QFETCH(QString, command);
    QFETCH(bool, afterClear);
    EditingHarness h;
    QVERIFY(h.fx->ok());
    // For the first start the collection is emptied before the window opens, through a connection
    // of the test's own that goes out of scope before then.
    if (!afterClear) {
        arq::db::Connection c;
        QVERIFY(c.open(h.fx->collectionPath()));
        QVERIFY(c.execute(QStringLiteral("DELETE FROM Firearm")));
    }
    QVERIFY(h.openShown());
    if (afterClear) {
        // Utilities ▸ Clear, answered Yes: the window comes back on the
        // empty collection.
        const QPointer<frmCollection> before = h.w();
        // Queued ahead of the trigger below, because the dialog opens and is answered inside that
        // call. Choosing the option is enough to start the command; no other button is pressed.
        h.prompts.queueDialog([](QDialog* d) {
            auto* u = qobject_cast<frmUtilities*>(d);
            u->show();
            QRadioButton* clear = u->OptSelUtility[frmUtilities::OptClear];
            // Clicks near the left edge, on the radio button's mark: the middle of a wide button
            // can lie beyond its text, where a click does nothing.
            QTest::mouseClick(clear, Qt::LeftButton, {}, QPoint(8, clear->height() / 2));
            return u->result();
        });
        // The answer to the question Clear asks, which also has to be waiting before the action is
        // triggered.
        h.prompts.queueAnswer(arq::Answer::Yes);
        arqtest::shellControl<QAction>(h.w(), "mnuDBUtilities")->trigger();
        // Both waits keep the event loop running: first until the old window is destroyed, then
        // until its successor is visible. Only after that does h.w() serve for the rest of the
        // test.
        QTRY_VERIFY(before.isNull());
        QTRY_VERIFY(arq::loadedMainWindow() && arq::loadedMainWindow()->isVisible());
        QCOMPARE(itemCount(h), 0);
    }
    // Fetched after Clear, since a pointer taken earlier would refer to the destroyed window. The
    // lambda below keeps a copy of it.
    frmCollection* w = h.w();
    const auto enabled = [w, &command] {
        // The same name is tried as a button first and then as a menu action, so one data column
        // serves both kinds.
        if (auto* b = w->findChild<QPushButton*>(command))
            return b->isEnabled();
        return w->findChild<QAction*>(command)->isEnabled();
    };
    QVERIFY(!w->currentItem().key());
    QVERIFY(!enabled());

    arqtest::shellControl<QPushButton>(w, "cmdNew")->click();
    // Lets events posted by the click be handled before the state of the commands is read.
    QApplication::processEvents();
    QVERIFY(w->currentItem().key());
    QVERIFY(enabled());
}

void TestItemRecords::deleteLastItem()
{
    EditingHarness h;
    QVERIFY(h.fx->ok());
    // The other items are deleted over the fixture's connection before the window is shown, so the
    // window starts with the Colt as its sole item.
    QVERIFY(h.fx->openConnections());
    QVERIFY(h.fx->databases().adoMainConn->execute(QStringLiteral("DELETE FROM Firearm WHERE seqKey <> ?"),
                                                   {h.fx->data.colt}));
    QVERIFY(h.openShown());
    QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "CommandDeleteRecord"), Qt::LeftButton);
    // The refusal is the single prompt: with one item left, the delete question is not asked at
    // all.
    QCOMPARE(h.prompts.texts(), QStringList{QStringLiteral("Can not delete last item!")});
    QCOMPARE(h.prompts.last().title, QStringLiteral("ARQB No Items to Delete"));
    QCOMPARE(itemCount(h), qint64(1));
}

void TestItemRecords::deleteAnsweredNo()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    // An item other than the first is chosen, so that the move to the first item after No can be
    // seen.
    QVERIFY(h.selectItem(h.fx->data.winchester));
    // Taken after the selection, so the comparison covers just what the delete command does.
    const QString data = arqtest::dataSnapshot(h.conn());
    h.prompts.queueAnswer(arq::Answer::No);
    QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "CommandDeleteRecord"), Qt::LeftButton);

    QCOMPARE(h.prompts.texts(), QStringList{kDeleteQuestion});
    QCOMPARE(h.prompts.last().title, QStringLiteral("Delete Item?"));
    QCOMPARE(h.prompts.last().buttons, arq::Buttons::YesNo);
    QCOMPARE(arqtest::dataSnapshot(h.conn()), data);
    QCOMPARE(h.currentKey(), h.fx->data.colt);   // the first item by manufacturer
}

void TestItemRecords::deleteThenAddShowsNothingOld()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    // The item with the highest key gets a picture, a receipt, a disposition
    // and custom values; then it is deleted and a new item added.
    const qint64 old = h.fx->data.scope;
    // The test depends on deleting the highest key: that is the one SQLite may hand out again when
    // it simply takes the largest key plus one.
    QCOMPARE(maxKey(h), old);
    QVERIFY(h.conn().execute(QStringLiteral("INSERT INTO Picture (ItemSeqKey, ItemPicture, DateCaptured) "
                                            "VALUES (?, ?, '2020-01-02')"),
                             {old, h.fx->data.picturePaths.first()}));
    QVERIFY(h.conn().execute(QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, \"Date\") "
                                            "VALUES (?, 1, '2020-01-02')"),
                             {old}));
    QVERIFY(h.conn().execute(QStringLiteral("INSERT INTO Disposition (ItemSeqKey, PersonSeqKey, \"Date\") "
                                            "VALUES (?, 4, '2021-01-02')"),
                             {old}));
    // Custom values are tied to the item by seqKey, unlike the three tables above, which use
    // ItemSeqKey.
    QVERIFY(h.conn().execute(
        QStringLiteral("INSERT INTO auxFirearm (seqKey, columnKey, columnData) VALUES (?, 'Column1', 'Old')"), {old}));
    // Selected after the rows are in place, so that the pages read them.
    QVERIFY(h.selectItem(old));
    // Shows that the page really held the old picture; without this the count of 0 at the end
    // would prove little.
    QCOMPARE(arqtest::picturesData(h.w())->recordset()->recordCount(), qint64(1));

    h.prompts.queueAnswer(arq::Answer::Yes);
    QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "CommandDeleteRecord"), Qt::LeftButton);
    QCOMPARE(h.prompts.texts(), QStringList{kDeleteQuestion});
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Firearm WHERE seqKey = ?"), {old}), qint64(0));
    // The deleted item must be gone from the selector as well, whatever its text: each entry is
    // judged by the key read from its caption.
    for (int i = 0; i < arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->count(); ++i)
        QVERIFY(arq::keyOfItemCaption(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->itemText(i)) != old);
    QCOMPARE(h.currentKey(), h.fx->data.colt);

    h.prompts.clear();
    QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "cmdNew"), Qt::LeftButton);
    const qint64 added = h.currentKey();
    // The freed key is not given out again. If it were, rows left behind under it would turn up as
    // belonging to the new item.
    QVERIFY(added > old);
    QCOMPARE(arqtest::picturesData(h.w())->recordset()->recordCount(), qint64(0));
    QCOMPARE(h.w()->tabReceipt->query()->recordCount(), qint64(0));
    QCOMPARE(h.w()->tabDisposition->query()->recordCount(), qint64(0));
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM auxFirearm WHERE seqKey = ?"), {added}), qint64(0));
    // With no picture on the new item there is nothing for this button to delete.
    QVERIFY(!arqtest::picturesControl<QPushButton>(h.w(), "CommandDeletePicture")->isEnabled());
    QVERIFY(h.prompts.shown().isEmpty());
}

void TestItemRecords::keyRowAndCaptionAgree_data()
{
    // The text is also an instruction: its beginning chooses the button, and the ending " refused"
    // makes the database turn the statement down.
    QTest::addColumn<QString>("action");
    QTest::newRow("delete") << "delete";
    QTest::newRow("delete refused by the database") << "delete refused";
    QTest::newRow("add") << "add";
    QTest::newRow("add refused by the database") << "add refused";
    QTest::newRow("duplicate") << "duplicate";
}

// Whatever the item buttons do, the current item's key, its row and its
// caption name one item: the one the selector shows.
void TestItemRecords::keyRowAndCaptionAgree()
{
    QFETCH(QString, action);
    EditingHarness h;
    QVERIFY(h.openShown());
    QVERIFY(h.selectItem(h.fx->data.winchester));
    // The trigger aborts the statement, so the table stays as it was. "add refused" doesn't start
    // with "delete", so its trigger is made for INSERT; "delete refused" gets one for DELETE.
    if (action.endsWith(u" refused"))
        QVERIFY(h.conn().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON Firearm BEGIN SELECT RAISE(ABORT, 'locked'); END")
                           .arg(action.startsWith(u"delete") ? QStringLiteral("DELETE") : QStringLiteral("INSERT"))));
    if (action.startsWith(u"delete")) {
        // Queued for delete alone, as adding and duplicating ask nothing.
        h.prompts.queueAnswer(arq::Answer::Yes);
        QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "CommandDeleteRecord"), Qt::LeftButton);
    } else {
        QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), action == u"duplicate" ? "cmdDuplicate" : "cmdNew"),
                          Qt::LeftButton);
    }
    const arq::CurrentItem& item = h.w()->currentItem();
    QVERIFY(item.key());
    // A key by itself isn't enough: the row must stand on a record for its seqKey to be compared
    // with it.
    QVERIFY(item.onRow());
    QCOMPARE(item.row().value(QStringLiteral("seqKey")).toLongLong(), *item.key());
    QCOMPARE(item.caption(), arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText());
    QCOMPARE(arqtest::descriptionControl<QLineEdit>(h.w(), "txtSeqKey")->text(), QString::number(*item.key()));
    // After a refusal the item selected at the start must still be the current one, for Add as
    // much as for Delete.
    if (action.endsWith(u" refused"))
        QCOMPARE(*item.key(), h.fx->data.winchester);
}

void TestItemRecords::deleteRefusedUnderAHoldSaysWhy_data()
{
    QTest::addColumn<QString>("kind");   // OutsideHold's: "reader" or "writer"
    QTest::newRow("another program's read: the delete refused") << "reader";
    QTest::newRow("BEGIN EXCLUSIVE: the next item's read refused") << "writer";
}

// A Delete refused while another program holds the collection says so in
// the program's words (no error number first, no bare number on a line),
// and the item stays. Under BEGIN EXCLUSIVE the read of the item to show
// next is refused, with every item still there: no "last item" is told.
void TestItemRecords::deleteRefusedUnderAHoldSaysWhy()
{
    QFETCH(QString, kind);
    EditingHarness h;
    QVERIFY(h.openShown());
    QVERIFY(h.selectItem(h.fx->data.winchester));
    const qint64 items = itemCount(h);
    // With more than two items a "last item" message can't be true, so a failed read of the next
    // item must not be reported as one.
    QVERIFY(items > 2);
    arqtest::OutsideHold hold(h.fx->collectionPath(), kind, 30);
    // If the hold was not obtained, the delete would go through and the test would fail for a
    // misleading reason.
    QVERIFY(hold.holding());
    h.prompts.queueAnswer(arq::Answer::Yes);
    QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "CommandDeleteRecord"), Qt::LeftButton);
    // The hold has to end before the queries below, which could otherwise be refused themselves.
    QVERIFY(hold.end());
    // Both kinds of hold must give the same two prompts, the question and then the refusal,
    // although they stop the delete at different steps.
    QCOMPARE(h.prompts.texts(),
             (QStringList{kDeleteQuestion,
                          QStringLiteral("The item was not deleted.\nThe collection is in use by another "
                                         "program.  Try again when that program has finished with it.\nThe item is kept.")}));
    QCOMPARE(h.prompts.last().title, QStringLiteral("ARQB Delete Error"));
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Firearm WHERE seqKey = ?"), {h.fx->data.winchester}),
             qint64(1));
    QCOMPARE(itemCount(h), items + (kind == u"writer" ? 1 : 0));   // the holder saved one item
    QCOMPARE(h.currentKey(), h.fx->data.winchester);
}

void TestItemRecords::valueKeptWhenAReadFails_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("import's refresh") << "import";
    QTest::newRow("Add's re-read") << "add";
    QTest::newRow("Delete's re-read") << "delete";
}

// Another program takes BEGIN EXCLUSIVE as soon as the item's row is read
// again after the action's write (an import's refresh, Add once its new row
// is saved, Delete once its item is deleted) and holds it: what is read
// then fails, and the owner is told why. The item shown (Delete's: the one
// it read, before its delete, to show next) stays shown, named by the
// selector. Serial No. typed and left during the hold is refused with the
// cause and stays shown; after the hold, Exit stores it on that item,
// telling nothing.
void TestItemRecords::valueKeptWhenAReadFails()
{
    QFETCH(QString, action);
    EditingHarness h;
    QVERIFY(h.openShown());
    const qint64 winchester = h.fx->data.winchester;
    QVERIFY(h.selectItem(winchester));
    // Delete goes on to the first remaining item in order of manufacturer and then key, which this
    // query works out independently. After the other two actions Winchester stays shown, even
    // though Add has stored a new item.
    const qint64 shown = action == u"delete"
        ? h.count(QStringLiteral("SELECT seqKey FROM Firearm WHERE seqKey <> ? ORDER BY Manufacturer, seqKey LIMIT 1"),
                  {winchester})
        : winchester;
    // The key Add is expected to give its item. It's worked out beforehand because the notice
    // names the unreadable item by that number.
    const qint64 newKey = maxKey(h) + 1;
    const qint64 items = itemCount(h);
    const QByteArray path = QFile::encodeName(h.fx->collectionPath());
    // Whether the write of the action is in the file, as another program reads it.
    auto written = [&] {
        // The refresh after an import writes no item here, so there is no change in the count to
        // wait for.
        if (action == u"import")
            return true;
        sqlite3* other = nullptr;
        sqlite3_stmt* st = nullptr;
        // Stays -1 if opening, preparing or stepping fails, which matches neither count looked for
        // below; the hold then doesn't begin on a guess.
        qint64 n = -1;
        if (sqlite3_open_v2(path.constData(), &other, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(other, "SELECT count(*) FROM Firearm", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        // The statement goes before its connection, which can't be closed while one is open. Both
        // calls accept null, so the failing paths need no case of their own.
        sqlite3_finalize(st);
        sqlite3_close(other);
        // With 6 items, Add counts as written at 7 and Delete at 5.
        return n == items + (action == u"add" ? 1 : -1);
    };

    // Null until the hold has begun, which is also how the listener knows to begin it just once.
    std::unique_ptr<arqtest::OutsideHold> hold;
    bool holding = false;
    // The hold begins as the item's row changes after the write.
    arq::db::Recordset& row = h.w()->currentItem().row();
    // The listener is called around a reset of the row. Acting on the call before it puts the hold
    // in place ahead of the read, so that very read fails. Resets that come before the action's
    // write are let through, such as Delete's reading of the next item.
    const int listener = row.addResetListener([&](bool before) {
        if (before && !hold && written()) {
            hold = std::make_unique<arqtest::OutsideHold>(h.fx->collectionPath(), QStringLiteral("writer"), 120);
            holding = hold->holding();
        }
    });
    h.prompts.clear();
    if (action == u"import") {
        h.w()->reloadListsAfterImport();
    } else if (action == u"add") {
        QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "cmdNew"), Qt::LeftButton);
    } else {
        h.prompts.queueAnswer(arq::Answer::Yes);
        QTest::mouseClick(arqtest::shellControl<QPushButton>(h.w(), "CommandDeleteRecord"), Qt::LeftButton);
    }
    // Removed before anything else resets the row; the listener refers to locals of this test and
    // must not outlive them.
    row.removeResetListener(listener);
    // Makes sure the hold did begin during the action, as the notices checked below depend on it.
    QVERIFY(holding);
    const QString caption = h.w()->currentItem().caption();
    // The item as the notices name it, and the read's cause.
    const QString item = action == u"delete" ? QStringLiteral("Colt Singl\u2026t SAA1001 (Bar Code = 1)")
                                             : QStringLiteral("Winchester\u2026W94-2002 (Bar Code = 2)");
    const QString inUse = QStringLiteral("The collection is in use by another program.");
    // Import and Add fail on the item's own row, and Add gives a bar code since there is no
    // caption to name. Delete had read its next item before the hold, so there just the pages that
    // depend on it fail, after the usual question.
    const QStringList told = action == u"import"
        ? QStringList{QStringLiteral("The item \"%1\" could not be read.\n%2\n\"%1\" stays shown.").arg(item, inUse)}
        : action == u"add"
        ? QStringList{QStringLiteral("The item with bar code %1 could not be read.\n%2\n\"%3\" stays shown.")
                          .arg(QString::number(newKey), inUse, item)}
        : QStringList{kDeleteQuestion, QStringLiteral("The Pictures, Receipt and Disposition pages of \"%1\" could not "
                                                      "be read.\n%2\nThey show nothing and take no entry; they "
                                                      "read again by themselves.")
                                           .arg(item, inUse)};
    QCOMPARE(h.prompts.texts(), told);
    QCOMPARE(h.currentKey(), shown);
    // The entry shown in the selector has to match the item kept, not the one whose read failed.
    QCOMPARE(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText(), caption);
    QCOMPARE(arqtest::descriptionControl<QLineEdit>(h.w(), "txtSeqKey")->text(), QString::number(shown));

    // Serial No. typed and left during the hold: refused, with the cause.
    h.prompts.clear();
    auto* serial = arqtest::descriptionControl<QLineEdit>(h.w(), "txtSerialNumber");
    typeInto(serial, QStringLiteral("HELD-SN-4"));
    // Moving out of the field is what starts the saving, and the hold is still on at this point.
    leave(h.w());
    QCOMPARE(h.prompts.texts(),
             QStringList{QStringLiteral("Item \"%1\":\nSerial No. was not saved.\n%2\nIt stays shown; leaving it or "
                                        "Exit saves it.")
                             .arg(item, inUse)});
    QCOMPARE(serial->text(), QStringLiteral("HELD-SN-4"));

    // After the hold, Exit stores it on the item shown.
    QVERIFY(hold->end());
    // The refused value must not have reached the table yet, so that finding it later shows it was
    // stored by the call below.
    QVERIFY(h.value(QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = ?"), {shown}).toString()
            != QStringLiteral("HELD-SN-4"));
    h.prompts.clear();
    // Stands for Exit: it stores the values still open in the fields. The true result and the
    // empty list of prompts together mean that it went through in silence.
    QVERIFY(h.w()->storeOpenValues(true));
    QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'\n')));
    QCOMPARE(h.value(QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = ?"), {shown}).toString(),
             QStringLiteral("HELD-SN-4"));
    // The action's write stands, and the other program saved one item.
    QCOMPARE(itemCount(h), items + 1 + (action == u"add" ? 1 : action == u"delete" ? -1 : 0));
}

// Supplies main(), with the application object the widgets need. The .moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestItemRecords)
#include "tst_item_records.moc"
