// The main window's Wish List, Gunsmithing, Data Sheets and Accessories
// buttons, the history each history button asks for, and a wish-list row
// added to the collection.
#include "editing_harness.h"
#include "histories/frmGridArrayAdd.h"
#include "histories/frmGridForm.h"
#include "histories/frmMaintGridArrayPrint.h"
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

class TestItemListButtons : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void buttonsOpenTheirWindows();
    void historyButtonsAskForTheirKind_data();
    void historyButtonsAskForTheirKind();
    void wishListRowBecomesAnItem();
};

void TestItemListButtons::cleanup()
{
    delete frmMaintGridArrayPrint::existing();
    delete frmGridForm::existing();
    delete frmGridArrayAdd::existing();
}

void TestItemListButtons::buttonsOpenTheirWindows()
{
    EditingHarness h;
    QVERIFY(h.openShown());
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
    QSignalSpy asked(h.w()->tabDescription, &DescriptionPage::historyRequested);
    // Only the page is asked: the shell's answer opens no window here.
    QObject::disconnect(h.w()->tabDescription, &DescriptionPage::historyRequested, h.w(), nullptr);
    arqtest::descriptionControl<QPushButton>(h.w(), button.toLatin1().constData())->click();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().first().toString(), kind);
}

void TestItemListButtons::wishListRowBecomesAnItem()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    const qint64 items = h.count(QStringLiteral("SELECT count(*) FROM Firearm"));
    arqtest::shellControl<QPushButton>(h.w(), "cmdWishlist")->click();
    QPointer<frmMaintGridArrayPrint> w = frmMaintGridArrayPrint::existing();
    QVERIFY(w);
    QCOMPARE(w->gridType(), QStringLiteral("WishList"));
    QVERIFY(w->DataGrid1->selectRow(QStringLiteral("seqKey"),
                                    h.value(QStringLiteral("SELECT min(seqKey) FROM WishList")), 1));
    w->cmdAddSelRowToCol->click();
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Firearm")), items + 1);
    const qint64 key = h.count(QStringLiteral("SELECT max(seqKey) FROM Firearm"));
    QCOMPARE(h.value(QStringLiteral("SELECT Manufacturer || '|' || Model || '|' || Type || '|' || CalOrGauge || '|' || "
                                    "ConditionCode || '|' || CandR FROM Firearm WHERE seqKey = ?"),
                     {key})
                 .toString(),
             QStringLiteral("Colt|Python|Revolver|.357 Magnum|Good|0"));
    QCOMPARE(h.currentKey(), key);
    QCOMPARE(keyOfItemCaption(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText()), key);
    QTRY_VERIFY(!w || !w->isVisible());
    // The wish-list row stays.
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM WishList")), 1);
}

QTEST_MAIN(TestItemListButtons)
#include "tst_item_list_buttons.moc"
