// The custom-field and custom-heading windows, opened from the main
// window's Custom Fields buttons: the record a window stays with, writes
// on focus loss and on closing, the read-only lock and the heading window.
#include "support/pictures_controls.h"
#include "platform/prompts_about.h"
#include "platform/refused_value.h"
#include "app/run_session.h"
#include "support/party_controls.h"
#include "schema/firearm_extra_fields.h"
#include "custom_fields/custom_field_windows.h"
#include "custom_fields/rules/statistics_headings.h"
#include "main_window/editing_harness.h"
#include "main_window/tab_switch.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "reports/statistics_page.h"
#include "transactions/party_page.h"
#include "support/description_controls.h"
#include "support/outside_sqlite.h"
#include "support/own_writes.h"
#include "support/shell_controls.h"
#include "support/value_start_check.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTableView>
#include <QPushButton>
#include <QPointer>
#include <functional>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

using arq::CustomFieldKind;
using editingtest::EditingHarness;

namespace {

struct Harness : EditingHarness {
    // The start-up sets the select list of the extra item columns.
    Harness() { fx->session().setFirearmExtraFields(arq::firearmExtraFields()); }
    ~Harness()
    {
        for (CustomFieldKind kind : arq::customFieldKinds()) {
            delete frmCustomHeadings::loadedWindow(kind);
            delete frmCustomFields::loadedWindow(kind);
        }
    }
    bool openItem(qint64 key, const QString& level = QStringLiteral("3"))
    {
        if (!openShown(level) || !selectItem(key))
            return false;
        QApplication::processEvents();
        return true;
    }
    QString stored(const QString& table, qint64 key, const QString& column)
    {
        return value(QStringLiteral("SELECT columnData FROM %1 WHERE seqKey = ? AND columnKey = ?").arg(table),
                     {key, column})
            .toString();
    }
};

// The heading of a column of the Statistics tab's grid, as the tab shows it
// once entered.
QString statisticsHeading(Harness& h, int column)
{
    h.w()->SSTab1->setCurrentIndex(arq::TabStatistics);
    QApplication::processEvents();
    const QAbstractItemModel* model = h.w()->tabStatistics->DataGridStatistics->model();
    return model ? model->headerData(column, Qt::Horizontal).toString() : QString();
}

frmCustomFields* clickCustom(QPushButton* button, CustomFieldKind kind)
{
    button->click();
    QApplication::processEvents();
    return frmCustomFields::loadedWindow(kind);
}

// A custom window opened by its button, or the headings window by the
// fields window's button (fields given), with its boxes and how to read
// them back; no window when none opened.
struct OpenedWindow {
    QWidget* window = nullptr;
    QList<QWidget*> boxes;
    std::function<QString(int)> shown;
    std::function<bool()> read;
};

OpenedWindow openWindow(frmCustomFields* fields, QPushButton* button, CustomFieldKind kind)
{
    OpenedWindow opened;
    if (fields) {
        fields->cmdColumnHeadings->click();
        QApplication::processEvents();
        frmCustomHeadings* headings = frmCustomHeadings::loadedWindow(kind);
        if (!headings)
            return opened;
        opened.window = headings;
        for (QLineEdit* box : headings->txtCustomHeading)
            opened.boxes << box;
        opened.shown = [headings](int i) { return headings->txtCustomHeading[i]->text(); };
        opened.read = [headings] { return headings->headingsRead(); };
        return opened;
    }
    frmCustomFields* f = clickCustom(button, kind);
    if (!f)
        return opened;
    QApplication::processEvents();
    opened.window = f;
    for (QWidget* box : f->txtCustom)
        opened.boxes << box;
    opened.shown = [f](int i) { return f->boxText(i); };
    opened.read = [f] { return f->valuesRead(); };
    return opened;
}

// Types into a box and moves the focus to another control of its window.
void typeAndLeave(QWidget* window, QWidget* box, const QString& text)
{
    QApplication::setActiveWindow(window);
    editingtest::typeInto(box, text);
    for (QWidget* other : window->findChildren<QWidget*>())
        if (other != box && other->focusPolicy() != Qt::NoFocus && other->isEnabled()
            && (qobject_cast<QLineEdit*>(other) || qobject_cast<QPlainTextEdit*>(other))) {
            other->setFocus(Qt::TabFocusReason);
            break;
        }
    QApplication::processEvents();
}

} // namespace

class TestCustomWindows : public QObject {
    Q_OBJECT
private slots:
    void itemWindowShowsItsRecord();
    void longValueShowsItsStart();
    void windowKeepsItsRecordWhenTheMainWindowMoves();
    void closingCommitsTheEditInProgress();
    void failedWriteIsShownAndKeepsTheText();
    void refusedBoxNamedAsShown_data();
    void refusedBoxNamedAsShown();
    void readOnlyLock_data();
    void readOnlyLock();
    void partyAndPictureWindows();
    void headingWindowRenamesAndRefuses();
    void refusedHeadingIsToldOnce();
    void openedUnderAHoldTakesNoTyping_data();
    void openedUnderAHoldTakesNoTyping();
    void typingAfterTheReadIsKept_data();
    void typingAfterTheReadIsKept();
    void secondCloseDuringTheClosesWait_data();
    void secondCloseDuringTheClosesWait();
};

void TestCustomWindows::itemWindowShowsItsRecord()
{
    Harness h;
    QVERIFY(h.openItem(h.fx->data.colt));
    frmCustomFields* f = clickCustom(arqtest::descriptionControl<QPushButton>(h.w(), "cmdCustomFirearm"), CustomFieldKind::Firearm);
    QVERIFY(f && f->isVisible());
    QCOMPARE(f->objectName(), QStringLiteral("frmCustomFirearmFields"));
    QCOMPARE(f->windowTitle(), QStringLiteral(" Arquebel - Custom Firearm Fields"));
    QCOMPARE(f->lblItem->text(), arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText());
    QCOMPARE(f->lblHeading[0]->text(), QStringLiteral("Column1 Heading"));
    QCOMPARE(f->boxText(0), QStringLiteral("Nickel"));
    QCOMPARE(f->boxText(1), QStringLiteral("Ivory grips"));
    QCOMPARE(f->boxText(2), QString());
    QVERIFY(f->cmdColumnHeadings->isEnabled());

    // A value typed and left is stored, with its statistics copy.
    typeAndLeave(f, f->txtCustom[2], QStringLiteral("blue"));
    QCOMPARE(h.stored(QStringLiteral("auxFirearm"), h.fx->data.colt, QStringLiteral("Column3")), QStringLiteral("blue"));
    QCOMPARE(h.value(QStringLiteral("SELECT \"Column3 Heading\" FROM customStatsTable WHERE seqKey = ?"),
                     {h.fx->data.colt}).toString(), QStringLiteral("blue"));
    // An emptied box stores the empty text; the statistics copy is emptied
    // too (its table holds no empty text, so Null).
    typeAndLeave(f, f->txtCustom[0], QString());
    QCOMPARE(h.value(QStringLiteral("SELECT typeof(columnData) || ':' || columnData FROM auxFirearm "
                                    "WHERE seqKey = ? AND columnKey = 'Column1'"),
                     {h.fx->data.colt}).toString(),
             QStringLiteral("text:"));
    QVERIFY(h.value(QStringLiteral("SELECT \"Column1 Heading\" FROM customStatsTable WHERE seqKey = ?"),
                    {h.fx->data.colt}).isNull());
    // Boxes 7 and 8 take line breaks and at most 50 characters.
    typeAndLeave(f, f->txtCustom[7], QStringLiteral("one"));
    QTest::keyClick(f->txtCustom[7], Qt::Key_Return);
    QTest::keyClicks(f->txtCustom[7], QString(60, u'x'));
    QCOMPARE(f->boxText(7).size(), 50);
    QVERIFY(f->boxText(7).startsWith(QStringLiteral("one\n")));
    QVERIFY(h.prompts.shown().isEmpty());
}

// A value longer than its box shows its start, and whole in a tooltip.
void TestCustomWindows::longValueShowsItsStart()
{
    const QString value = QStringLiteral("WWWWWWWWWW MMMMMMMMMM Featherstonehaugh Militaria");
    Harness h;
    QVERIFY(h.fx->openConnections());
    QVERIFY(h.conn().execute(
        QStringLiteral("UPDATE auxFirearm SET columnData = ? WHERE seqKey = ? AND columnKey = 'Column1'"),
        {value, h.fx->data.colt}));
    QVERIFY(h.openItem(h.fx->data.colt));
    frmCustomFields* f = clickCustom(arqtest::descriptionControl<QPushButton>(h.w(), "cmdCustomFirearm"), CustomFieldKind::Firearm);
    QVERIFY(f && QTest::qWaitForWindowExposed(f));
    QStringList cut;
    const QStringList problems = arqtest::boxesNotShownFromStart(f, &cut);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY2(cut.contains(QStringLiteral("txtCustom1")), qPrintable(cut.join(u' ')));
    QCOMPARE(h.stored(QStringLiteral("auxFirearm"), h.fx->data.colt, QStringLiteral("Column1")), value);
}

void TestCustomWindows::windowKeepsItsRecordWhenTheMainWindowMoves()
{
    Harness h;
    QVERIFY(h.openItem(h.fx->data.colt));
    frmCustomFields* f = clickCustom(arqtest::descriptionControl<QPushButton>(h.w(), "cmdCustomFirearm"), CustomFieldKind::Firearm);
    QVERIFY(f);
    const QString caption = f->lblItem->text();

    QVERIFY(h.selectItem(h.fx->data.winchester));
    QApplication::processEvents();
    QCOMPARE(clickCustom(arqtest::descriptionControl<QPushButton>(h.w(), "cmdCustomFirearm"), CustomFieldKind::Firearm), f);   // only brought forward
    QCOMPARE(f->ownerKey(), h.fx->data.colt);
    QCOMPARE(f->lblItem->text(), caption);
    QCOMPARE(f->boxText(0), QStringLiteral("Nickel"));
    typeAndLeave(f, f->txtCustom[3], QStringLiteral("Case hardened"));
    QCOMPARE(h.stored(QStringLiteral("auxFirearm"), h.fx->data.colt, QStringLiteral("Column4")),
             QStringLiteral("Case hardened"));
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM auxFirearm WHERE seqKey = ?"), {h.fx->data.winchester}), 0);

    // Closed and launched again, it binds to the item now current.
    f->cmdClose->click();
    QApplication::processEvents();
    QVERIFY(!frmCustomFields::loadedWindow(CustomFieldKind::Firearm));
    frmCustomFields* again = clickCustom(arqtest::descriptionControl<QPushButton>(h.w(), "cmdCustomFirearm"), CustomFieldKind::Firearm);
    QVERIFY(again);
    QCOMPARE(again->ownerKey(), h.fx->data.winchester);
    QCOMPARE(again->boxText(0), QString());
}

void TestCustomWindows::closingCommitsTheEditInProgress()
{
    Harness h;
    QVERIFY(h.openItem(h.fx->data.colt));
    frmCustomFields* f = clickCustom(arqtest::descriptionControl<QPushButton>(h.w(), "cmdCustomFirearm"), CustomFieldKind::Firearm);
    QVERIFY(f);
    QApplication::setActiveWindow(f);
    editingtest::typeInto(f->txtCustom[0], QStringLiteral("Blued"));
    // Going back to the main window commits it too.
    QApplication::setActiveWindow(h.w());
    QApplication::processEvents();
    QCOMPARE(h.stored(QStringLiteral("auxFirearm"), h.fx->data.colt, QStringLiteral("Column1")), QStringLiteral("Blued"));

    QApplication::setActiveWindow(f);
    editingtest::typeInto(f->txtCustom[5], QStringLiteral("Safe 2"));
    QVERIFY(f->close());
    QApplication::processEvents();
    QCOMPARE(h.stored(QStringLiteral("auxFirearm"), h.fx->data.colt, QStringLiteral("Column6")), QStringLiteral("Safe 2"));
    QVERIFY(h.prompts.shown().isEmpty());
}

void TestCustomWindows::failedWriteIsShownAndKeepsTheText()
{
    Harness h;
    QVERIFY(h.openItem(h.fx->data.colt));
    frmCustomFields* f = clickCustom(arqtest::descriptionControl<QPushButton>(h.w(), "cmdCustomFirearm"), CustomFieldKind::Firearm);
    QVERIFY(f);
    // The value table refuses every write.
    QVERIFY(h.conn().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON auxFirearm "
                                            "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END")));
    QApplication::setActiveWindow(f);
    editingtest::typeInto(f->txtCustom[0], QStringLiteral("Blued"));
    QVERIFY(!f->close());   // stays open with the typed text
    QCOMPARE(f->boxText(0), QStringLiteral("Blued"));
    // The close asks as every move asks: one message naming the value.
    QCOMPARE(h.prompts.shown().size(), 1);
    QCOMPARE(h.prompts.last().text,
             QStringLiteral("This value was not saved; the window stays shown with it:\nItem \"")
                 + arq::shortenedCaption(QStringLiteral("Colt Single Action Army Revolver .45 Colt "
                                                        "SAA1001  (Bar Code = 1)"))
                 + QStringLiteral("\":\n\"Blued\" in the custom field Column1 Heading: the disk is full (SQLite error "
                                  "19)\nCorrect it, or press Escape in it to take it back; then try again."));
    QCOMPARE(h.stored(QStringLiteral("auxFirearm"), h.fx->data.colt, QStringLiteral("Column1")), QStringLiteral("Nickel"));
    QCOMPARE(h.value(QStringLiteral("SELECT \"Column1 Heading\" FROM customStatsTable WHERE seqKey = ?"),
                     {h.fx->data.colt}).toString(), QStringLiteral("Nickel"));
    QVERIFY(h.conn().execute(QStringLiteral("DROP TRIGGER refuse")));
    QVERIFY(f->close());
    QCOMPARE(h.stored(QStringLiteral("auxFirearm"), h.fx->data.colt, QStringLiteral("Column1")), QStringLiteral("Blued"));
}

// A refused box is named as the window shows it, in its own notice and in
// the end's one box: by the text its label shows, the heading as stored
// (a "&" in it shown as typed, not taken for a shortcut mark), or the
// label's first caption while the kind has no heading for the box.
void TestCustomWindows::refusedBoxNamedAsShown_data()
{
    QTest::addColumn<QString>("headingSql");   // run before the window opens; "": the headings as made
    QTest::addColumn<QString>("shown");        // what the box's label shows
    QTest::newRow("heading as made") << "" << "Column1 Heading";
    QTest::newRow("heading never set") << "DELETE FROM auxReceiptHeadings WHERE columnKey = 'Column1'"
                                       << "lblHeading";
    QTest::newRow("heading with &") << "UPDATE auxReceiptHeadings SET columnHeading = 'Bolt & Action' "
                                       "WHERE columnKey = 'Column1'"
                                    << "Bolt & Action";
}

void TestCustomWindows::refusedBoxNamedAsShown()
{
    QFETCH(QString, headingSql);
    QFETCH(QString, shown);
    Harness h;
    QVERIFY(h.openItem(h.fx->data.colt));
    if (!headingSql.isEmpty())
        QVERIFY(h.conn().execute(headingSql));
    h.w()->SSTab1->setCurrentIndex(arq::TabReceipt);
    QApplication::processEvents();
    frmCustomFields* r =
        clickCustom(arqtest::partyControl<QPushButton>(h.w()->tabReceipt, "cmdCustomReceipt"), CustomFieldKind::Receipt);
    QVERIFY(r);
    // The label shows the text: "&" doubled is shown as one.
    QCOMPARE(r->lblHeading[0]->text(), QString(shown).replace(u'&', QStringLiteral("&&")));
    for (const char* when : {"INSERT", "UPDATE"})
        QVERIFY(h.conn().execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON auxReceipt BEGIN SELECT "
                                                "RAISE(ABORT, 'Refused by the owner''s rule. Not stored.'); END")
                                     .arg(QLatin1String(when))));
    const QString item = QStringLiteral("Item \"")
        + arq::shortenedCaption(QStringLiteral("Colt Single Action Army Revolver .45 Colt SAA1001  (Bar Code = 1)"))
        + QStringLiteral("\":\n");
    const QString cause = QStringLiteral("efused by the owner's rule. Not stored. (SQLite error 19)");
    h.prompts.clear();
    typeAndLeave(r, r->txtCustom[0], QStringLiteral("Blued"));
    QCOMPARE(h.prompts.texts(), QStringList{item + QStringLiteral("The custom field ") + shown
                                            + QStringLiteral(" was not saved.\nR") + cause
                                            + QStringLiteral("\nIt stays shown: correct it or press Escape.")});
    h.prompts.clear();
    QVERIFY(!h.w()->storeOpenValues(true));
    // The value's line keeps to one line of the box: the collection's words
    // keep their first sentences that fit.
    QString line = QStringLiteral("\"Blued\" in the custom field ") + shown + QStringLiteral(": r") + cause;
    if (line.size() > 88)
        line.chop(QStringLiteral(" (SQLite error 19)").size());
    QCOMPARE(h.prompts.texts(),
             QStringList{QStringLiteral("This value was not saved; Arquebel stays open with it:\n") + item + line
                         + QStringLiteral("\nCorrect it, or press Escape in it to take it back; then choose Exit "
                                          "again.")});
    QCOMPARE(r->boxText(0), QStringLiteral("Blued"));
    for (const char* when : {"INSERT", "UPDATE"})
        QVERIFY(h.conn().execute(QStringLiteral("DROP TRIGGER refuse_%1").arg(QLatin1String(when))));
}

void TestCustomWindows::readOnlyLock_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("locked");
    QTest::newRow("read only") << QStringLiteral("1") << true;
    QTest::newRow("read/write") << QStringLiteral("2") << false;
    QTest::newRow("administrator") << QStringLiteral("3") << false;
}

void TestCustomWindows::readOnlyLock()
{
    QFETCH(QString, level);
    QFETCH(bool, locked);
    Harness h;
    QVERIFY(h.openItem(h.fx->data.colt, level));
    frmCustomFields* f = clickCustom(arqtest::descriptionControl<QPushButton>(h.w(), "cmdCustomFirearm"), CustomFieldKind::Firearm);
    QVERIFY(f);
    QCOMPARE(f->boxText(0), QStringLiteral("Nickel"));
    QCOMPARE(f->lblHeading[0]->text(), QStringLiteral("Column1 Heading"));
    QCOMPARE(f->cmdColumnHeadings->isEnabled(), !locked);
    for (QWidget* box : f->txtCustom)
        QCOMPARE(box->isEnabled(), !locked);
    QVERIFY(f->cmdClose->isEnabled());
    const qint64 before = h.changes();
    QVERIFY(f->close());
    QCOMPARE(h.changes(), before);
}

void TestCustomWindows::partyAndPictureWindows()
{
    Harness h;
    QVERIFY(h.openItem(h.fx->data.colt));
    h.w()->SSTab1->setCurrentIndex(arq::TabReceipt);
    QApplication::processEvents();
    frmCustomFields* r = clickCustom(arqtest::partyControl<QPushButton>(h.w()->tabReceipt, "cmdCustomReceipt"), CustomFieldKind::Receipt);
    QVERIFY(r);
    QCOMPARE(r->windowTitle(), QStringLiteral(" Arquebel - Custom Receipt Fields"));
    QCOMPARE(r->Label2->text(), QStringLiteral("Note, these fields can not be used in reports."));
    QCOMPARE(r->ownerKey(), h.fx->data.colt);
    QCOMPARE(r->boxText(0), QStringLiteral("Gun show"));
    typeAndLeave(r, r->txtCustom[1], QStringLiteral("Paid cash"));
    QCOMPARE(h.stored(QStringLiteral("auxReceipt"), h.fx->data.colt, QStringLiteral("Column2")),
             QStringLiteral("Paid cash"));
    // Receipt values have no statistics copy.
    QCOMPARE(h.value(QStringLiteral("SELECT \"Column2 Heading\" FROM customStatsTable WHERE seqKey = ?"),
                     {h.fx->data.colt}).toString(), QStringLiteral("Ivory grips"));

    h.w()->SSTab1->setCurrentIndex(arq::TabPictures);
    QApplication::processEvents();
    frmCustomFields* p = clickCustom(arqtest::picturesControl<QPushButton>(h.w(), "cmdCustomPicture"), CustomFieldKind::Picture);
    QVERIFY(p);
    QCOMPARE(p->ownerKey(), h.fx->data.pictures.first());
    QCOMPARE(p->lblItem->text(), h.fx->data.picturePaths.first());
    QCOMPARE(p->boxText(0), QStringLiteral("Left side"));
    QCOMPARE(p->Label1->text(), QStringLiteral("Use this form to add your own custom data for the selected picture."));
}

void TestCustomWindows::headingWindowRenamesAndRefuses()
{
    Harness h;
    QVERIFY(h.openItem(h.fx->data.colt));
    // The Statistics tab shows the statistics on the item headings.
    QCOMPARE(statisticsHeading(h, 27), QStringLiteral("Column2 Heading"));
    h.w()->SSTab1->setCurrentIndex(arq::TabDescription);
    QApplication::processEvents();
    frmCustomFields* f = clickCustom(arqtest::descriptionControl<QPushButton>(h.w(), "cmdCustomFirearm"), CustomFieldKind::Firearm);
    QVERIFY(f);
    f->cmdColumnHeadings->click();
    QApplication::processEvents();
    frmCustomHeadings* hw = frmCustomHeadings::loadedWindow(CustomFieldKind::Firearm);
    QVERIFY(hw && hw->isVisible());
    QCOMPARE(hw->windowTitle(), QStringLiteral(" Arquebel - Custom Firearm Headings"));
    QCOMPARE(hw->Label2->text(), QStringLiteral("Headings for Custom Firearms Fields. "));
    QCOMPARE(hw->txtCustomHeading[1]->text(), QStringLiteral("Column2 Heading"));

    // Tabbing through stores nothing and renames nothing.
    const qint64 before = h.changes();
    QApplication::setActiveWindow(hw);
    for (QLineEdit* box : hw->txtCustomHeading) {
        editingtest::enter(box);
    }
    QCOMPARE(h.changes(), before);

    // A refused heading: the message, the text stays, nothing stored.
    typeAndLeave(hw, hw->txtCustomHeading[1], QStringLiteral("Barrel.Length"));
    QCOMPARE(h.prompts.texts(),
             QStringList{QStringLiteral("Custom Field 2 Heading (Firearm) was not saved.\n")
                         + arq::shortenedInMiddle(QStringLiteral("Invalid character entered.  Please do not use any of "
                                                                 "the following characters in Custom Column Names: "
                                                                 "null ` ! [ ] . \" '"), 80)
                         + QStringLiteral("\nIt stays shown: correct it or press Escape.")});
    QCOMPARE(hw->txtCustomHeading[1]->text(), QStringLiteral("Barrel.Length"));
    QTRY_VERIFY(hw->txtCustomHeading[1]->hasFocus());
    QCOMPARE(f->lblHeading[1]->text(), QStringLiteral("Column2 Heading"));

    // A good one renames the statistics column and shows in the field window.
    h.prompts.clear();
    typeAndLeave(hw, hw->txtCustomHeading[1], QStringLiteral("Barrel Length"));
    QVERIFY(h.prompts.shown().isEmpty());
    QCOMPARE(f->lblHeading[1]->text(), QStringLiteral("Barrel Length"));
    QCOMPARE(h.conn().columnNames(QStringLiteral("customStatsTable")).value().value(2), QStringLiteral("Barrel Length"));
    QVERIFY(h.w()->customHeadings().headings().strCustomStatsSQL().contains(QStringLiteral("customStatsTable.\"Barrel Length\"")));
    QCOMPARE(statisticsHeading(h, 27), QStringLiteral("Barrel Length"));
}

// A refused heading is told once when Close is clicked while its box has
// the focus, and the window stays open with the text kept.
void TestCustomWindows::refusedHeadingIsToldOnce()
{
    Harness h;
    QVERIFY(h.openItem(h.fx->data.colt));
    frmCustomFields* f = clickCustom(arqtest::descriptionControl<QPushButton>(h.w(), "cmdCustomFirearm"), CustomFieldKind::Firearm);
    QVERIFY(f);
    f->cmdColumnHeadings->click();
    QApplication::processEvents();
    QPointer<frmCustomHeadings> hw = frmCustomHeadings::loadedWindow(CustomFieldKind::Firearm);
    QVERIFY(hw && hw->isVisible());
    QApplication::setActiveWindow(hw);
    editingtest::typeInto(hw->txtCustomHeading[1], QStringLiteral("Barrel.Length"));
    QVERIFY(hw->txtCustomHeading[1]->hasFocus());
    h.prompts.clear();
    QTest::mouseClick(hw->cmdClose, Qt::LeftButton);
    QApplication::processEvents();
    // The close asks as every move asks: one message naming the value.
    QCOMPARE(h.prompts.texts(),
             QStringList{QStringLiteral("This value was not saved; the window stays shown with it:\n\"Barrel.Length\" "
                                        "in Custom Field 2 Heading (Firearm): invalid character entered.\nCorrect it, "
                                        "or press Escape in it to take it back; then try again.")});
    QVERIFY(hw && hw->isVisible());
    QCOMPARE(hw->txtCustomHeading[1]->text(), QStringLiteral("Barrel.Length"));
    QTRY_VERIFY(hw->txtCustomHeading[1]->hasFocus());
}

void TestCustomWindows::openedUnderAHoldTakesNoTyping_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("the item's custom fields") << "item";
    QTest::newRow("the receipt's custom fields") << "receipt";
    QTest::newRow("the item headings") << "headings";
}

// A custom window opened while another program holds the collection's
// write lock (BEGIN EXCLUSIVE, where reads wait too): it says once, in a
// notice on itself (the headings window opened from the item's window too),
// that its values could not be read, is on top after OK, shows no empty
// value as stored and takes no typing. Once that program has finished, the
// window reads and shows the stored values by itself and takes typing;
// nothing was written.
void TestCustomWindows::openedUnderAHoldTakesNoTyping()
{
    QFETCH(QString, window);
    Harness h;
    QVERIFY(h.openItem(h.fx->data.colt));
    const QString caption = arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText();
    // The stored values, the first eight characters of a 50-character one among them.
    const QString longValue = QStringLiteral("A value of fifty characters, typed to fill its box");
    QCOMPARE(longValue.size(), 50);
    QVERIFY(h.conn().execute(QStringLiteral("UPDATE auxFirearm SET columnData = ? WHERE seqKey = ? AND columnKey = 'Column2'"),
                             {longValue, h.fx->data.colt}));
    QPushButton* button = arqtest::descriptionControl<QPushButton>(h.w(), "cmdCustomFirearm");
    CustomFieldKind kind = CustomFieldKind::Firearm;
    QString what = QStringLiteral("The custom fields of \"%1\"").arg(arq::shortenedCaption(caption.trimmed()));
    QStringList stored{QStringLiteral("Nickel"), longValue};
    if (window == QLatin1String("receipt")) {
        h.w()->SSTab1->setCurrentIndex(arq::TabReceipt);
        QApplication::processEvents();
        button = arqtest::partyControl<QPushButton>(h.w()->tabReceipt, "cmdCustomReceipt");
        kind = CustomFieldKind::Receipt;
        stored = QStringList{QStringLiteral("Gun show")};
    }
    frmCustomFields* fields = nullptr;
    if (window == QLatin1String("headings")) {
        fields = clickCustom(button, kind);
        QVERIFY(fields);
        what = QStringLiteral("The custom firearm headings");
        stored = QStringList{QStringLiteral("Column1 Heading"), QStringLiteral("Column2 Heading")};
    }
    const QString writes = arqtest::ownWrites(h.conn());
    h.prompts.clear();

    auto other = std::make_unique<arqtest::OutsideHold>(h.fx->collectionPath(), QStringLiteral("writer"), 120);
    QVERIFY(other->holding());
    const OpenedWindow o = openWindow(fields, button, kind);
    QWidget* const opened = o.window;
    QVERIFY(opened);
    const QList<QWidget*>& boxes = o.boxes;
    const auto& shown = o.shown;
    const auto& read = o.read;
    QCOMPARE(h.prompts.texts(),
             QStringList{what + QStringLiteral(" could not be read.\nThe collection is in use by another program.\n"
                                               "Nothing was changed. They take no typing until they are read; the "
                                               "window reads them again by itself.")});
    QCOMPARE(arq::shownOn(h.prompts).value(0).data(), static_cast<QObject*>(opened));
    QTRY_COMPARE(QApplication::activeWindow(), opened);
    QVERIFY(!read());
    QVERIFY(opened->findChild<QLabel*>(QStringLiteral("lblNotRead"))->isVisible());
    for (QWidget* box : boxes)
        QVERIFY(!box->isEnabled());
    QTest::keyClicks(boxes.first(), QStringLiteral("typed"));
    QVERIFY(!shown(0).contains(QStringLiteral("typed")));

    QVERIFY(other->end());
    other.reset();
    QTRY_VERIFY_WITH_TIMEOUT(read(), 5000);
    for (int i = 0; i < stored.size(); ++i)
        QCOMPARE(shown(i), stored.at(i));
    for (QWidget* box : boxes)
        QVERIFY(box->isEnabled());
    QVERIFY(!opened->findChild<QLabel*>(QStringLiteral("lblNotRead"))->isVisible());
    QCOMPARE(h.prompts.shown().size(), 1);
    QCOMPARE(arqtest::ownWrites(h.conn()), writes);
}

void TestCustomWindows::typingAfterTheReadIsKept_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("the item's custom fields") << "item";
    QTest::newRow("the item headings") << "headings";
}

// A custom window opened under another program's BEGIN EXCLUSIVE reads its
// values by itself once that program has finished, and then tries no more:
// what the owner types afterwards stays in the box as typed, through the
// retry's seconds and the window's activations, until it is stored.
void TestCustomWindows::typingAfterTheReadIsKept()
{
    QFETCH(QString, window);
    Harness h;
    QVERIFY(h.openItem(h.fx->data.colt));
    frmCustomFields* fields = nullptr;
    if (window == QLatin1String("headings")) {
        fields = clickCustom(arqtest::descriptionControl<QPushButton>(h.w(), "cmdCustomFirearm"), CustomFieldKind::Firearm);
        QVERIFY(fields);
    }
    auto other = std::make_unique<arqtest::OutsideHold>(h.fx->collectionPath(), QStringLiteral("writer"), 120);
    QVERIFY(other->holding());
    const OpenedWindow o =
        openWindow(fields, arqtest::descriptionControl<QPushButton>(h.w(), "cmdCustomFirearm"), CustomFieldKind::Firearm);
    QWidget* const opened = o.window;
    QVERIFY(opened);
    QWidget* const box = o.boxes.first();
    const auto shown = [&o] { return o.shown(0); };
    const auto& read = o.read;
    QVERIFY(!read());
    QVERIFY(other->end());
    other.reset();
    QTRY_VERIFY_WITH_TIMEOUT(read(), 5000);
    const QString stored = shown();

    QApplication::setActiveWindow(opened);
    editingtest::typeInto(box, QStringLiteral("Typed after the read"));
    QCOMPARE(shown(), QStringLiteral("Typed after the read"));
    // The retry's seconds pass, and the window is left and comes back.
    QTest::qWait(1300);
    QApplication::setActiveWindow(h.w());
    QApplication::processEvents();
    QApplication::setActiveWindow(opened);
    QTest::qWait(1300);
    QCOMPARE(shown(), QStringLiteral("Typed after the read"));
    QVERIFY(stored != shown());
}

void TestCustomWindows::secondCloseDuringTheClosesWait_data()
{
    QTest::addColumn<QString>("window");   // "fields", "headings"
    QTest::addColumn<QString>("first");    // "Close", "Escape", "close box"; "leave": the box left
    QTest::addColumn<QString>("second");   // asked 1.5 s into the first's wait
    QTest::addColumn<QStringList>("told"); // how each box told begins, in order
    const QString windowStays = QStringLiteral("This value was not saved; the window stays shown with it:\n");
    for (const char* window : {"fields", "headings"}) {
        QTest::addRow("%s: Close, then the close box", window) << window << "Close" << "close box" << QStringList{windowStays};
        QTest::addRow("%s: the close box twice", window) << window << "close box" << "close box" << QStringList{windowStays};
        QTest::addRow("%s: Escape, then Close", window) << window << "Escape" << "Close" << QStringList{windowStays};
        // Close twice during the box's own wait: one close after it, its
        // refusal told once after the box's own.
        const QString ownRefusal = QByteArray(window) == "fields"
            ? QStringLiteral("Item \"")
            : QStringLiteral("Custom Field 1 Heading (Firearm) was not saved.\n");
        QTest::addRow("%s: Close twice during the box's wait", window)
            << window << "leave" << "Close twice" << QStringList{ownRefusal, windowStays};
    }
}

// A value typed while another program reads the collection, the window
// closed (Close, Escape on the window, its close box), and a second close
// 1.5 s into that close's wait: the same close; or the box left and the
// window closed twice during the box's own wait: one close. The window
// stays shown with the value, on screen, each refusal told once; Custom
// Fields brings the same window forward; once the other program is done,
// Close stores the value and closes the window.
void TestCustomWindows::secondCloseDuringTheClosesWait()
{
    QFETCH(QString, window);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, told);
    Harness h;
    QVERIFY(h.openItem(h.fx->data.colt));
    QPushButton* button = arqtest::descriptionControl<QPushButton>(h.w(), "cmdCustomFirearm");
    frmCustomFields* fields = clickCustom(button, CustomFieldKind::Firearm);
    QVERIFY(fields);
    QPointer<QDialog> w = fields;
    QWidget* box = fields->txtCustom[0];
    QPushButton* close = fields->cmdClose;
    QString stored = QStringLiteral("SELECT columnData FROM auxFirearm WHERE seqKey = ? AND columnKey = 'Column1'");
    if (window == QLatin1String("headings")) {
        fields->cmdColumnHeadings->click();
        QApplication::processEvents();
        frmCustomHeadings* headings = frmCustomHeadings::loadedWindow(CustomFieldKind::Firearm);
        QVERIFY(headings);
        w = headings;
        box = headings->txtCustomHeading[0];
        close = headings->cmdClose;
        stored = QStringLiteral("SELECT columnHeading FROM auxFirearmHeadings WHERE columnKey = 'Column1' AND ? > 0 "
                                "ORDER BY rowid LIMIT 1");
    }
    QApplication::setActiveWindow(w);
    editingtest::typeInto(box, QStringLiteral("Engraved"));
    const QString before = h.value(stored, {h.fx->data.colt}).toString();
    h.prompts.clear();

    const auto ask = [&](const QString& request) {
        if (request == QLatin1String("Close")) {
            close->click();
        } else if (request == QLatin1String("Close twice")) {
            close->click();
            close->click();
        } else if (request == QLatin1String("leave")) {
            close->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
        } else if (request == QLatin1String("Escape")) {
            QTest::keyClick(w, Qt::Key_Escape);
        } else {
            QCloseEvent event;
            QSpontaneKeyEvent::setSpontaneous(&event);
            QApplication::sendEvent(w->windowHandle(), &event);
            QApplication::processEvents();
        }
    };
    {
        arqtest::OutsideReader reader(h.fx->collectionPath(), 30);
        QVERIFY(reader.waitUntilReading());
        bool asked = false;
        QTimer::singleShot(1500, w, [&] {
            ask(second);
            asked = true;
            QVERIFY2(w && w->isVisible() && w->windowHandle()->isVisible(), "the window went off the screen");
        });
        ask(first);
        QTRY_VERIFY(asked);
        // Every request asked is decided, none waits its turn.
        QTRY_VERIFY_WITH_TIMEOUT(!h.fx->session().requests().busy() && h.prompts.shown().size() >= told.size(), 20000);
        QApplication::processEvents();
        QCOMPARE(h.prompts.shown().size(), told.size());
        for (qsizetype i = 0; i < told.size(); ++i)
            QVERIFY2(h.prompts.texts().at(i).startsWith(told.at(i)), qPrintable(h.prompts.texts().join(u'|')));
        QVERIFY2(w && w->isVisible() && w->windowHandle()->isVisible(), "the window went off the screen");
        QCOMPARE(qobject_cast<QLineEdit*>(box) ? qobject_cast<QLineEdit*>(box)->text() : fields->boxText(0),
                 QStringLiteral("Engraved"));
        QCOMPARE(h.value(stored, {h.fx->data.colt}).toString(), before);
        // Brought forward, the same window with the value.
        if (window == QLatin1String("fields"))
            QCOMPARE(clickCustom(button, CustomFieldKind::Firearm), fields);
        else
            fields->cmdColumnHeadings->click();
        QVERIFY(w && w->isVisible());
        QVERIFY(reader.end());
    }
    h.prompts.clear();
    close->click();
    QTRY_VERIFY(!w);
    QVERIFY2(h.prompts.shown().isEmpty(), qPrintable(h.prompts.texts().join(u'|')));
    QCOMPARE(h.value(stored, {h.fx->data.colt}).toString(), QStringLiteral("Engraved"));
}

QTEST_MAIN(TestCustomWindows)
#include "tst_custom_windows.moc"
