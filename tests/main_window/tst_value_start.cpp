// Long values shown from their start: every text box and editable combo box
// the pages fill from the collection shows the start of its value, keeps
// the whole value, and shows it whole in a tooltip while it is cut.
#include "editing_harness.h"
#include "main_window/tab_switch.h"
#include "support/value_start_check.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using editingtest::EditingHarness;

namespace {

// Checks, on a real collection window, how text too long for its box is displayed. One helper
// rewrites the database rows of a single firearm and the two persons tied to it; it has to run
// before the window opens, so that the pages load the long text. One test then visits the pages
// row by row, and the other picks the item by mouse from the selector's popup. The constants are
// both written to the database and compared with the box contents, so the two sides cannot drift
// apart.
const QString kLastName = QStringLiteral("Rothenberg-Featherstonehaugh");
const QString kBusName = QStringLiteral("Featherstonehaugh Antique Arms & Militaria Company, LLC");
const QString kStreet2 = QStringLiteral("Attention: Receiving Department, Unit 210");
const QString kImporter = QStringLiteral("Century International Arms for Sturm, Ruger & Co.");

// The Smith & Wesson, received from person 2 and sold to person 4, with
// values longer than their boxes in every column the pages show.
bool makeValuesLong(EditingHarness& h)
{
    // Success is chained through ok: after a failed step the && skips every later statement, so no
    // further UPDATE runs before the caller reads lastError() for its message.
    const qint64 item = h.fx->data.smithWesson;
    bool ok = h.fx->openConnections();
    // Both persons get the same name and address, so the receipt and disposition pages can be
    // checked against the same expected strings.
    for (qint64 person : {h.fx->data.johnSmith2, h.fx->data.maryJones})
        ok = ok
             && h.conn().execute(
                 QStringLiteral("UPDATE Person SET prefix = 'Lt. Col.', firstName = 'Maximiliane-Alexandra', mi = 'Q', "
                                "lastName = ?, suffix = 'III', busName = ?, "
                                "Street1 = '12345 North Featherstonehaugh Memorial Boulevard', Street2 = ?, "
                                "City = 'Rancho Santa Margarita de los Featherstonehaughs', "
                                "State = 'Commonwealth of Massachusetts', Zip = '02108-4499-0000-1111', "
                                "LicenseNo = '1-23-456-01-2A-12345-6789-0123-4567-8901', "
                                "nonLicenseID = 'Driver License of the State of Massachusetts', "
                                "AlienResidenceDoc = 'Permanent Resident Card I-551 issued at Boston' "
                                "WHERE seqKey = ?"),
                 {kLastName, kBusName, kStreet2, person});
    // The receipt row is found through the item it belongs to, by ItemSeqKey, and not by a key of
    // its own.
    ok = ok && h.conn().execute(QStringLiteral("UPDATE Receipt SET purchPrice = 1234567890123.45 WHERE ItemSeqKey = ?"),
                                {item});
    return ok
           && h.conn().execute(
               QStringLiteral("UPDATE Firearm SET Manufacturer = 'Smith & Wesson Firearms Manufacturing Company', "
                              "Model = 'Model 10 Military & Police Victory, Heavy Barrel', "
                              "Importer = ?, SerialNo = 'SW-3003-1942-VICTORY-V-123456789', "
                              "Type = 'Double-action revolver with swing-out cylinder', "
                              "CalOrGauge = '.38 Special (.38 Smith & Wesson Special)', "
                              "Nationality = 'United States of America, Springfield Armory', "
                              "MetalFinish = 'Parkerized over sandblasted Victory finish', "
                              "StockOrGripType = 'Smooth walnut service grips with lanyard ring', "
                              "StorageLocation = 'Basement safe, second shelf from the top, left', "
                              "CustomTag = 'Bring-back from the Pacific theatre, heirloom', "
                              "HeadSpace = '0.060 inch measured with a field gauge in 1998', "
                              "AppraisedBy = 'Bob Appraiser of the Springfield Collectors Club', "
                              "curValue = 98765432101.25, InsuredValue = 12345678901.75 "
                              "WHERE seqKey = ?"),
               {kImporter, item});
}

// The tab constants serve directly as page indexes here, which limits a check to the boxes of one
// page.
QWidget* pageOf(frmCollection* w, int tab) { return w->SSTab1->widget(tab); }

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot it is named after.
class TestValueStart : public QObject {
    Q_OBJECT
private slots:
    void filledBoxesShowTheirStart_data();
    void filledBoxesShowTheirStart();
    void selectorChosenFromItsList();
};

void TestValueStart::filledBoxesShowTheirStart_data()
{
    // The column names and types must match the QFETCH calls in the test; level is handed on to
    // openShown().
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QStringList>("mustBeCut");   // boxes that cannot hold their value at this size
    const QStringList receipt{"ComboRecName", "ComboRecBusName", "txtRecLic"};
    const QStringList disposition{"ComboDispName", "ComboDispBusName", "txtDispLic"};
    // Only the importer box is required to be cut on this page; the other boxes are still checked
    // for showing their start, whether or not their text fits.
    QTest::newRow("Description") << int(arq::TabDescription) << "3" << QStringList{"ComboImporter"};
    QTest::newRow("Description, read only") << int(arq::TabDescription) << "1" << QStringList{"ComboImporter"};
    QTest::newRow("Receipt") << int(arq::TabReceipt) << "3" << receipt;
    QTest::newRow("Receipt, read only") << int(arq::TabReceipt) << "1" << receipt;
    QTest::newRow("Disposition") << int(arq::TabDisposition) << "3" << disposition;
    QTest::newRow("Disposition, read only") << int(arq::TabDisposition) << "1" << disposition;
}

void TestValueStart::filledBoxesShowTheirStart()
{
    QFETCH(int, tab);
    QFETCH(QString, level);
    QFETCH(QStringList, mustBeCut);
    // A new harness for each data row keeps the updates and the open window of one row from
    // reaching the next.
    EditingHarness h;
    QVERIFY2(makeValuesLong(h), qPrintable(h.conn().lastError().description));
    QVERIFY(h.openShown(level));
    frmCollection* w = h.w();
    // The mustBeCut lists hold for this window size. A wider window could let a listed box hold
    // its value whole and fail the row.
    w->resize(1000, 720);
    QVERIFY(h.selectItem(h.fx->data.smithWesson));
    // The page is brought to the front and pending events are handled before measuring, since what
    // a box shows depends on its final width.
    w->SSTab1->setCurrentIndex(tab);
    QApplication::processEvents();

    QStringList cut;
    const QStringList problems = arqtest::boxesNotShownFromStart(pageOf(w, tab), &cut);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // Without this check the test could pass with nothing cut at all, and would then prove nothing
    // about long values.
    for (const QString& name : mustBeCut)
        QVERIFY2(cut.contains(name), qPrintable(name + QStringLiteral(" holds its value whole; cut: ") + cut.join(u' ')));
    // The boxes hold the whole values.
    if (tab == arq::TabDescription) {
        QCOMPARE(arqtest::descriptionControl<QComboBox>(w, "ComboImporter")->currentText(), kImporter);
    } else {
        // The two pages name their boxes alike apart from this part: "Rec" gives ComboRecName,
        // ComboRecBusName and txtRecStreet2, "Disp" gives ComboDispName and so on.
        const char* side = tab == arq::TabReceipt ? "Rec" : "Disp";
        // The name box joins last name, prefix, first name, middle initial and suffix with commas,
        // so the order differs from that of the columns in the UPDATE.
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("Combo%1Name").arg(QLatin1String(side)))->currentText(),
                 kLastName + QStringLiteral(", Lt. Col., Maximiliane-Alexandra, Q, III"));
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("Combo%1BusName").arg(QLatin1String(side)))->currentText(),
                 kBusName);
        QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("txt%1Street2").arg(QLatin1String(side)))->text(), kStreet2);
    }
    // The item selector, filled by the program too, shows its start.
    const QStringList selector = arqtest::boxesNotShownFromStart(arqtest::shellControl<QComboBox>(w, "comboItemSelect"));
    QVERIFY2(selector.isEmpty(), qPrintable(selector.join(QLatin1Char('\n'))));
}

// In a narrow window, an item chosen from the selector's list with a click
// shows the start of its caption, as the program's own fills do.
void TestValueStart::selectorChosenFromItsList()
{
    EditingHarness h;
    QVERIFY2(makeValuesLong(h), qPrintable(h.conn().lastError().description));
    QVERIFY(h.openShown());
    frmCollection* w = h.w();
    w->resize(640, 400);
    QApplication::processEvents();
    auto* selector = arqtest::shellControl<QComboBox>(w, "comboItemSelect");
    // The entry is found by the key in its caption, not by its text, so the long values in the
    // caption do not matter; -1 stands for no match.
    int entry = -1;
    for (int i = 0; i < selector->count(); ++i)
        if (arq::keyOfItemCaption(selector->itemText(i)) == h.fx->data.smithWesson)
            entry = i;
    QVERIFY(entry >= 0);
    // Another item is made current first, so that the later index and key checks can succeed only
    // if the click really changes the selection.
    QVERIFY(h.selectItem(h.fx->data.colt));
    QApplication::processEvents();

    selector->showPopup();
    QAbstractItemView* list = selector->view();
    // The popup must be on screen before positions are taken from its list.
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    // A release within the double-click time of the opening is no choice.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    const QModelIndex index = list->model()->index(entry, selector->modelColumn());
    // Scrolling comes before visualRect(), which gives viewport coordinates: an entry further down
    // the list would otherwise lie outside the visible part. If an entry were 900 pixels wide in a
    // 300 pixel viewport, its own center near 450 would miss, while the center of the overlap,
    // near 150, hits.
    list->scrollTo(index);
    // The entry is wider than the list: the click falls on its part in view.
    const QPoint at = list->visualRect(index).intersected(list->viewport()->rect()).center();
    // Moving the pointer first makes the entry under it the list's current one, which is the entry
    // the popup takes on release.
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(!list->isVisible());
    // The index shows that the combo box took the entry, the key that the window moved to that
    // item as well.
    QCOMPARE(selector->currentIndex(), entry);
    QCOMPARE(h.currentKey(), h.fx->data.smithWesson);

    QStringList cut;
    const QStringList problems = arqtest::boxesNotShownFromStart(selector, &cut);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The caption must really be too long for the selector, or the check for its start would pass
    // trivially.
    QVERIFY2(cut.contains(QStringLiteral("comboItemSelect")), "the caption shows whole; the window is not narrow enough");
}

// Supplies main() with a QApplication, which the widgets need; the moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestValueStart)
#include "tst_value_start.moc"
