// The main window's Wish List, Gunsmithing, Data Sheets and Accessories
// buttons, the history each history button asks for, the usage histories'
// previews, and a wish-list row added to the collection.
#include "editing_harness.h"
#include "histories/frmGridArrayAdd.h"
#include "histories/frmGridForm.h"
#include "histories/frmMaintGridArray3.h"
#include "histories/frmMaintGridArrayPrint.h"
#include "report_wizard/frmGridArray.h"
#include "lookups/rules/item_caption.h"
#include "main_window/description_page.h"
#include "support/description_controls.h"
#include "support/shell_controls.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

using editingtest::EditingHarness;
using namespace arq;

// The tests press the real buttons and then look for the opened window through the existing()
// function of its class, so a window left over from an earlier test would pass for a new one.
class TestItemListButtons : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void buttonsOpenTheirWindows();
    void historyButtonsAskForTheirKind_data();
    void historyButtonsAskForTheirKind();
    void usageHistoryPreviewsTheItemsRows_data();
    void usageHistoryPreviewsTheItemsRows();
    void wishListRowBecomesAnItem();
};

// Qt Test calls this after each test function and each data row, also after a failed one. Deleting
// a null pointer does nothing, so tests that open just some of these windows, or none, need no
// special care.
void TestItemListButtons::cleanup()
{
    delete frmMaintGridArrayPrint::existing();
    delete frmGridForm::existing();
    delete frmGridArrayAdd::existing();
    delete frmMaintGridArray3::existing();
}

void TestItemListButtons::buttonsOpenTheirWindows()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    // Taken before the first button is pressed, so the windows are all held to the item that was
    // shown at the start, even if opening one of them were to change the shown item.
    const qint64 key = h.currentKey();
    arqtest::descriptionControl<QPushButton>(h.w(), "cmdGunsmithHistory")->click();
    QVERIFY(frmMaintGridArrayPrint::existing());
    QCOMPARE(frmMaintGridArrayPrint::existing()->gridType(), QStringLiteral("Gunsmithing"));
    QCOMPARE(frmMaintGridArrayPrint::existing()->itemID(), key);
    QCOMPARE(frmMaintGridArrayPrint::existing()->lblTitle->text(),
             QStringLiteral("Gunsmithing for: ") + arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText());
    arqtest::descriptionControl<QPushButton>(h.w(), "cmdDataSheetItem")->click();
    QVERIFY(frmGridForm::existing());
    QCOMPARE(frmGridForm::existing()->itemID(), key);
    arqtest::descriptionControl<QPushButton>(h.w(), "cmdAccessories")->click();
    QVERIFY(frmGridArrayAdd::existing());
    QCOMPARE(frmGridArrayAdd::existing()->itemID(), key);
}

void TestItemListButtons::historyButtonsAskForTheirKind_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("kind");
    // The kind is the text that the page sends with its signal. It need not match the label:
    // "Field Trips" asks for "FieldTrip", and "Load Data" for "LoadData" without the blank.
    QTest::newRow("Field Trips") << "cmdFieldItem" << "FieldTrip";
    QTest::newRow("Ammo") << "cmdAmmoHistory" << "Ammo";
    QTest::newRow("Load Data") << "cmdLoadDataHistory" << "LoadData";
    QTest::newRow("Maintenance") << "cmdMaintenanceHistory" << "Maintenance";
    QTest::newRow("Gunsmithing") << "cmdGunsmithHistory" << "Gunsmithing";
}

void TestItemListButtons::historyButtonsAskForTheirKind()
{
    QFETCH(QString, button);
    QFETCH(QString, kind);
    EditingHarness h;
    QVERIFY(h.openShown());
    // The spy has a connection of its own. The disconnect below names the window as receiver and
    // so cuts the window's connections to this signal alone, while the spy goes on recording.
    QSignalSpy asked(h.w()->tabDescription, &DescriptionPage::historyRequested);
    // Only the page is asked: the shell's answer opens no window here.
    QObject::disconnect(h.w()->tabDescription, &DescriptionPage::historyRequested, h.w(), nullptr);
    // The bytes made by toLatin1 live until the end of the full statement, so the pointer holds
    // for the lookup. Keeping constData() in a variable of its own would leave it dangling.
    arqtest::descriptionControl<QPushButton>(h.w(), button.toLatin1().constData())->click();
    // The count is checked first because first() on an empty list is not allowed. It also shows
    // that one click sends one request.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().first().toString(), kind);
}

void TestItemListButtons::usageHistoryPreviewsTheItemsRows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("previewTitle");
    QTest::addColumn<QString>("nameOfRow");   // the Name of the ammunition or load the Colt's trip used
    // The title is a prefix with its closing blank, and the test adds the item's caption to it.
    // The name is that of the one usage row expected for the Colt, so the row tells the two kinds
    // of history apart.
    QTest::newRow("Ammo") << "cmdAmmoHistory" << "Ammo for: " << "Arquebel - Ammo Usage for Selected Firearm"
                          << ".45 Colt 250gr";
    QTest::newRow("Load Data") << "cmdLoadDataHistory" << "Loads for: "
                               << "Arquebel - Load Usage for Selected Firearm" << ".30-30 150gr";
}

// The history opened from the main window's button, then "View/Print This":
// the preview grid window shows the usage rows of the window's item.
void TestItemListButtons::usageHistoryPreviewsTheItemsRows()
{
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(QString, previewTitle);
    QFETCH(QString, nameOfRow);
    EditingHarness h;
    QVERIFY(h.openShown());
    // The expected names belong to the trip of the Colt, so that item has to be shown before the
    // button is pressed.
    QVERIFY(h.selectItem(h.fx->data.colt));
    // Read before any window opens, and then used for both the title of the history and the
    // caption of the preview, which must name the same item.
    const QString caption = arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText();
    arqtest::descriptionControl<QPushButton>(h.w(), button.toLatin1().constData())->click();
    frmMaintGridArray3* history = frmMaintGridArray3::existing();
    QVERIFY(history);
    QCOMPARE(history->lblTitle->text(), title + caption);
    // No preview may exist yet, so the one found after the click on "View/Print This" must have
    // been opened by that click.
    QVERIFY(!h.w()->previewGrid().existing());

    QCOMPARE(history->cmdPrintHistoryThisItem->text(), QStringLiteral("View/Print This"));
    QTest::mouseClick(history->cmdPrintHistoryThisItem, Qt::LeftButton);
    frmGridArray* preview = h.w()->previewGrid().existing();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->windowTitle(), previewTitle);
    QCOMPARE(preview->gridCaption(), title + caption);
    QCOMPARE(preview->rows().rowsKnown(), qint64(1));
    // The column is looked up by name, so the check does not depend on the order of the columns in
    // the preview. The row count above makes sure that row 0 is there.
    QCOMPARE(preview->rows().value(0, preview->rows().fieldIndex(QStringLiteral("Name"))).toString(), nameOfRow);
    QVERIFY2(h.prompts.shown().isEmpty(), qPrintable(h.prompts.texts().join(u'|')));
}

void TestItemListButtons::wishListRowBecomesAnItem()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    // Counted before the wish-list window opens. The check after the click wants exactly one item
    // more, so a second insert would fail as well.
    const qint64 items = h.count(QStringLiteral("SELECT count(*) FROM Firearm"));
    arqtest::shellControl<QPushButton>(h.w(), "cmdWishlist")->click();
    // QPointer turns null when the window is deleted. The wait at the end can therefore ask about
    // the window whether it was hidden or destroyed.
    QPointer<frmMaintGridArrayPrint> w = frmMaintGridArrayPrint::existing();
    QVERIFY(w);
    QCOMPARE(w->gridType(), QStringLiteral("WishList"));
    QVERIFY(w->DataGrid1->selectRow(QStringLiteral("seqKey"),
                                    h.value(QStringLiteral("SELECT min(seqKey) FROM WishList")), 1));
    w->cmdAddSelRowToCol->click();
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Firearm")), items + 1);
    const qint64 key = h.count(QStringLiteral("SELECT max(seqKey) FROM Firearm"));
    // Joining with || gives Null as soon as one column is Null, so one column left unset makes the
    // whole text empty and the comparison fail. The closing 0 is the CandR column.
    QCOMPARE(h.value(QStringLiteral("SELECT Manufacturer || '|' || Model || '|' || Type || '|' || CalOrGauge || '|' || "
                                    "ConditionCode || '|' || CandR FROM Firearm WHERE seqKey = ?"),
                     {key})
                 .toString(),
             QStringLiteral("Colt|Python|Revolver|.357 Magnum|Good|0"));
    QCOMPARE(h.currentKey(), key);
    QCOMPARE(keyOfItemCaption(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText()), key);
    // The window may go away through the event loop and not within the click itself, so this keeps
    // processing events until it is gone or the time runs out.
    QTRY_VERIFY(!w || !w->isVisible());
    // The wish-list row stays.
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM WishList")), 1);
}

QTEST_MAIN(TestItemListButtons)
#include "tst_item_list_buttons.moc"
