// The Description tab's field writers on the real main window: what each
// field stores when it is left or clicked, the lookup lists that grow, the
// selector rebuild, and the failures the user is told of.
#include "platform/widgets/focus_commit.h"
#include "app/startup.h"
#include "core/current_item.h"
#include "core/rules/access_levels.h"
#include "editing_harness.h"
#include "lookups/rules/item_caption.h"
#include "main_window/description_fields.h"
#include "core/rules/field_writes.h"
#include "platform/refused_value.h"
#include "platform/db/schema_registry.h"
#include "platform/widgets/nullable_date_picker.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "transactions/party_page.h"
#include "support/description_controls.h"
#include "support/shell_controls.h"

#include <QCheckBox>
#include <QPointer>
#include <QSignalSpy>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

using editingtest::EditingHarness;
using editingtest::leave;
using editingtest::typeInto;

namespace {

qint64 itemKey(const arqtest::FixtureData& d, const QString& name)
{
    if (name == QLatin1String("remington"))
        return d.remington;
    if (name == QLatin1String("smithWesson"))
        return d.smithWesson;
    return d.colt;
}

// Counts the changes of the selector's list from the moment it is made.
struct SelectorWatch {
    int rebuilds = 0;
    QMetaObject::Connection connection;
    QList<QMetaObject::Connection> more;
    explicit SelectorWatch(frmCollection* w)
    {
        // Rebuilt whole or its item's entry renewed in place.
        QAbstractItemModel* m = arqtest::shellControl<QComboBox>(w, "comboItemSelect")->model();
        connection = QObject::connect(m, &QAbstractItemModel::modelReset, [this] { ++rebuilds; });
        more << QObject::connect(m, &QAbstractItemModel::rowsInserted, [this] { ++rebuilds; })
             << QObject::connect(m, &QAbstractItemModel::rowsRemoved, [this] { ++rebuilds; });
    }
    ~SelectorWatch()
    {
        QObject::disconnect(connection);
        for (const auto& c : more)
            QObject::disconnect(c);
    }
    bool rebuilt() const { return rebuilds > 0; }
};

QString shown(frmCollection* w, const QString& control)
{
    QWidget* field = w->findChild<QWidget*>(control);
    if (auto* c = qobject_cast<QComboBox*>(field))
        return c->lineEdit()->text();
    if (auto* l = qobject_cast<QLineEdit*>(field))
        return l->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(field))
        return p->toPlainText();
    return {};
}

// Gives a field its input as the user would: typing, a click of the check
// box, a date picked or the date's box cleared.
void input(frmCollection* w, const QString& control, const QString& value)
{
    QWidget* field = w->findChild<QWidget*>(control);
    if (auto* box = qobject_cast<QCheckBox*>(field)) {
        if (box->isChecked() != (value == QLatin1String("1")))
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        return;
    }
    if (auto* picker = qobject_cast<arq::NullableDatePicker*>(field)) {
        if (value.isEmpty()) {
            if (picker->checkBox()->isChecked())
                QTest::mouseClick(picker->checkBox(), Qt::LeftButton, {}, QPoint(4, picker->checkBox()->height() / 2));
        } else {
            if (!picker->checkBox()->isChecked())
                QTest::mouseClick(picker->checkBox(), Qt::LeftButton, {}, QPoint(4, picker->checkBox()->height() / 2));
            picker->dateEdit()->setDate(QDate::fromString(value, Qt::ISODate));
        }
        return;
    }
    typeInto(field, value);
}

const QString kNull = QStringLiteral("<NULL>");

QString cell(const QVariant& v)
{
    return v.isNull() ? kNull : v.toString();
}

} // namespace

class TestDescriptionFields : public QObject {
    Q_OBJECT
private slots:
    void fieldTable_data();
    void fieldTable();
    void leavingUnchanged_data();
    void leavingUnchanged();
    void conditionTooltip_data();
    void conditionTooltip();
    void failedWrite_data();
    void failedWrite();
    void textTakesNoMoreThanItsColumn_data();
    void textTakesNoMoreThanItsColumn();
    void listGrowsOnlyAfterTheItemIsStored();
    void customTagOnAnItemAnotherProgramDeleted_data();
    void customTagOnAnItemAnotherProgramDeleted();
    void readOnlyIsRefused_data();
    void readOnlyIsRefused();
    void closedWindowWritesNothing();
    void emptyTextForAColumnWithoutZeroLength();
    void enterMovesOnOnce_data();
    void enterMovesOnOnce();
    void focusedFieldIsWrittenOnClose();
    void noItemTakesNoTyping();
};

void TestDescriptionFields::fieldTable_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");       // typed text, "1"/"0" for a box, ISO date or "" for a picker
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");      // the column afterwards (kNull for Null)
    QTest::addColumn<QString>("listSql");     // count of list rows holding the value ("" : no list)
    QTest::addColumn<int>("listRowsAdded");
    QTest::addColumn<bool>("rebuilds");
    QTest::addColumn<QString>("shownAfter");

    auto row = [](const char* name, const char* item, const char* control, const QString& value, const char* column,
                  const QString& stored, const char* listSql, int added, bool rebuilds, const QString& shownAfter) {
        QTest::newRow(name) << QString::fromLatin1(item) << QString::fromLatin1(control) << value
                            << QString::fromLatin1(column) << stored << QString::fromLatin1(listSql) << added
                            << rebuilds << shownAfter;
    };
    // Record-keeping combos: written, list grown, selector rebuilt.
    row("manufacturer new", "colt", "ComboManufacturer", "Ruger", "Manufacturer", "Ruger",
        "SELECT count(*) FROM Manufacturer WHERE MFGCode = ?", 1, true, "Ruger");
    row("manufacturer listed", "colt", "ComboManufacturer", "Winchester", "Manufacturer", "Winchester",
        "SELECT count(*) FROM Manufacturer WHERE MFGCode = ?", 0, true, "Winchester");
    row("manufacturer letter case", "colt", "ComboManufacturer", "COLT", "Manufacturer", "COLT",
        "SELECT count(*) FROM Manufacturer WHERE MFGCode = ? COLLATE BINARY", 1, true, "COLT");
    row("manufacturer empty refused", "colt", "ComboManufacturer", "", "Manufacturer", "Colt",
        "SELECT count(*) FROM Manufacturer WHERE MFGCode = ?", 0, false, "Colt");
    row("importer new", "colt", "ComboImporter", "Navy Arms", "Importer", "Navy Arms",
        "SELECT count(*) FROM Importer WHERE IMPCode = ?", 1, true, "Navy Arms");
    row("importer emptied", "remington", "ComboImporter", "", "Importer", "",
        "SELECT count(*) FROM Importer WHERE IMPCode = ?", 1, true, "");
    row("model new", "colt", "ComboModel", "Python", "Model", "Python", "SELECT count(*) FROM Model WHERE Model = ?",
        1, true, "Python");
    row("serial number", "colt", "txtSerialNumber", "SAA-9", "SerialNo", "SAA-9", "", 0, true, "SAA-9");
    row("type new", "colt", "ComboType", "Carbine", "Type", "Carbine", "SELECT count(*) FROM Type WHERE Type = ?", 1,
        true, "Carbine");
    row("caliber new", "colt", "ComboCalOrGauge", ".357 Magnum", "CalOrGauge", ".357 Magnum",
        "SELECT count(*) FROM CalOrGauge WHERE CalOrGauge = ?", 1, true, ".357 Magnum");
    // The other combos: written and grown, no rebuild; four refuse an empty text.
    row("metal finish new", "colt", "ComboMetalFinish", "Parkerized", "MetalFinish", "Parkerized",
        "SELECT count(*) FROM MetalFinish WHERE Finish = ?", 1, false, "Parkerized");
    row("metal finish empty refused", "colt", "ComboMetalFinish", "", "MetalFinish", "Blued",
        "SELECT count(*) FROM MetalFinish WHERE Finish = ?", 0, false, "Blued");
    row("condition new", "colt", "comboCondition", "Antique", "ConditionCode", "Antique",
        "SELECT count(*) FROM NRAConditions WHERE ConditionCode = ?", 1, false, "Antique");
    row("nationality new", "colt", "ComboNationality", "Freedonia", "Nationality", "Freedonia",
        "SELECT count(*) FROM Country WHERE LongName = ? AND ShortName IS NULL", 1, false, "Freedonia");
    row("nationality empty refused", "colt", "ComboNationality", "", "Nationality", "United States",
        "SELECT count(*) FROM Country WHERE LongName = ?", 0, false, "United States");
    row("stock new", "colt", "ComboStockOrGripType", "Synthetic", "StockOrGripType", "Synthetic",
        "SELECT count(*) FROM StockOrGripType WHERE Type = ?", 1, false, "Synthetic");
    row("storage new", "colt", "ComboStorageLocation", "Safe 2", "StorageLocation", "Safe 2",
        "SELECT count(*) FROM StorageLocation WHERE Location = ?", 1, false, "Safe 2");
    row("appraiser new", "colt", "comboAppraisedBy", "Jim Appraiser", "AppraisedBy", "Jim Appraiser",
        "SELECT count(*) FROM Appraiser WHERE appraiser = ?", 1, false, "Jim Appraiser");
    row("appraiser listed", "smithWesson", "comboAppraisedBy", "Bob Appraiser", "AppraisedBy", "Bob Appraiser",
        "SELECT count(*) FROM Appraiser WHERE appraiser = ?", 0, false, "Bob Appraiser");
    // Text boxes.
    row("custom tag", "colt", "txtCustomTag", "T-9", "CustomTag", "T-9", "", 0, false, "T-9");
    row("head space", "colt", "txtHeadSpace", "1.630", "HeadSpace", "1.630", "", 0, false, "1.630");
    row("appraised value", "colt", "txtAppraisedValue", "2750.5", "curValue", "2750.5", "", 0, false, "2750.5");
    row("appraised value with separator", "colt", "txtAppraisedValue", "1,250.50", "curValue", "1250.5", "", 0, false,
        "1,250.50");
    row("appraised value emptied", "colt", "txtAppraisedValue", "", "curValue", kNull, "", 0, false, "");
    row("insured value", "colt", "txtInsuredValue", "3100", "InsuredValue", "3100", "", 0, false, "3100");
    row("condition comments", "colt", "txtConditionComments", "Light holster wear", "CondComments",
        "Light holster wear", "", 0, false, "Light holster wear");
    row("notes", "colt", "txtComments", "Inherited", "Comments", "Inherited", "", 0, false, "Inherited");
    // Check boxes and date pickers (dates in ISO form).
    row("C and R cleared", "colt", "ChkCandR", "0", "CandR", "0", "", 0, false, "");
    row("C and R ticked", "smithWesson", "ChkCandR", "1", "CandR", "1", "", 0, false, "");
    row("accessory ticked", "colt", "ChkAccessory", "1", "Accessory", "1", "", 0, false, "");
    row("appraisal date", "colt", "dtAppraised", "2021-02-03", "dateCurValue", "2021-02-03 00:00:00", "", 0, false, "");
    row("appraisal date cleared", "colt", "dtAppraised", "", "dateCurValue", kNull, "", 0, false, "");
    row("manufacture date", "colt", "dtManufactured", "1950-06-01", "DateManufactured", "1950-06-01", "", 0, false,
        "");
}

void TestDescriptionFields::fieldTable()
{
    QFETCH(QString, item);
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, listSql);
    QFETCH(int, listRowsAdded);
    QFETCH(bool, rebuilds);
    QFETCH(QString, shownAfter);

    EditingHarness h;
    QVERIFY(h.openShown());
    const qint64 key = itemKey(h.fx->data, item);
    QVERIFY(h.selectItem(key));
    const qint64 listBefore = listSql.isEmpty() ? 0 : h.count(listSql, {value});
    SelectorWatch selector(h.w());
    // The page tells the shell of a written caption field with the item's caption before the write.
    const QString captionBefore = arq::itemSelectCaption(arq::loadedMainWindow()->currentItem().row());
    QSignalSpy captionWritten(h.w()->tabDescription, &arq::DescriptionPage::itemCaptionWritten);

    input(h.w(), control, value);
    leave(h.w());

    QCOMPARE(cell(h.value(QStringLiteral("SELECT %1 FROM Firearm WHERE seqKey = ?").arg(column), {key})), stored);
    if (!listSql.isEmpty())
        QCOMPARE(h.count(listSql, {value}) - listBefore, qint64(listRowsAdded));
    QCOMPARE(selector.rebuilt(), rebuilds);
    QCOMPARE(captionWritten.count(), rebuilds ? 1 : 0);
    if (rebuilds)
        QCOMPARE(captionWritten.first().first().toString(), captionBefore);
    QCOMPARE(h.currentKey(), key);
    QVERIFY(h.prompts.shown().isEmpty());
    if (rebuilds) {
        // The selector shows the item's new caption.
        auto& rs = arq::loadedMainWindow()->currentItem().row();
        QCOMPARE(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText(), arq::itemSelectCaption(rs));
        QVERIFY(arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect")->currentText().endsWith(QStringLiteral("(Bar Code = %1)").arg(key)));
    }
    const arq::DescriptionField* f = arq::descriptionField(control);
    QVERIFY(f);
    if (f->rememberedText) {
        QCOMPARE(shown(h.w(), control), shownAfter);
        QCOMPARE(h.w()->tabDescription->remembered().*(f->rememberedText), shownAfter);
    }
    if (f->rememberedState)
        QCOMPARE(h.w()->tabDescription->remembered().*(f->rememberedState), value.toInt());
    if (f->rememberedNoDate)
        QCOMPARE(h.w()->tabDescription->remembered().*(f->rememberedNoDate), value.isEmpty());
}

void TestDescriptionFields::leavingUnchanged_data()
{
    QTest::addColumn<QString>("control");
    for (const arq::DescriptionField& f : arq::descriptionFields())
        QTest::newRow(qPrintable(f.control)) << f.control;
}

// A field entered and left as it was writes nothing, whatever its kind
// (an amount, a tag, a date included).
void TestDescriptionFields::leavingUnchanged()
{
    QFETCH(QString, control);
    EditingHarness h;
    QVERIFY(h.openShown());
    QVERIFY(h.selectItem(h.fx->data.colt));
    SelectorWatch selector(h.w());
    const qint64 changes = h.changes();

    editingtest::enter(h.w()->findChild<QWidget*>(control));
    leave(h.w());

    QCOMPARE(h.changes() - changes, qint64(0));
    QVERIFY(!selector.rebuilt());
    QVERIFY(h.prompts.shown().isEmpty());
}

void TestDescriptionFields::conditionTooltip_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<int>("added");
    QTest::newRow("listed code") << "Fair" << "Worn" << 0;
    QTest::newRow("new code") << "Antique" << "" << 1;
}

void TestDescriptionFields::conditionTooltip()
{
    QFETCH(QString, typed);
    QFETCH(QString, tooltip);
    QFETCH(int, added);
    EditingHarness h;
    QVERIFY(h.openShown());
    QVERIFY(h.selectItem(h.fx->data.colt));
    const qint64 rows = h.count(QStringLiteral("SELECT count(*) FROM NRAConditions"));
    typeInto(arqtest::descriptionControl<QComboBox>(h.w(), "comboCondition"), typed);
    leave(h.w());
    QCOMPARE(arqtest::descriptionControl<QComboBox>(h.w(), "comboCondition")->toolTip(), tooltip);
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM NRAConditions")) - rows, qint64(added));
    QCOMPARE(h.value(QStringLiteral("SELECT ConditionCode FROM Firearm WHERE seqKey = ?"), {h.fx->data.colt})
                 .toString(),
             typed);
}

void TestDescriptionFields::failedWrite_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("message");   // the first line of the message

    // The line after the item's.
    QTest::newRow("appraised value no amount") << "txtAppraisedValue" << "abc" << "curValue"
                                               << "Appraised Value was not saved.";
    // Beyond what a Currency column holds (±922,337,203,685,477.5807).
    QTest::newRow("appraised value out of range") << "txtAppraisedValue" << "1e308" << "curValue"
                                                  << "Appraised Value was not saved.";
    QTest::newRow("insured value out of range") << "txtInsuredValue" << "-922337203685478" << "InsuredValue"
                                                << "Insured Value was not saved.";
}

// A text field takes no more characters than its column holds: 60 typed
// into a column of 50 leave the first 50, which are stored.
void TestDescriptionFields::textTakesNoMoreThanItsColumn_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("column");
    QTest::newRow("head space") << "txtHeadSpace" << "HeadSpace";
    QTest::newRow("manufacturer") << "ComboManufacturer" << "Manufacturer";
    QTest::newRow("serial number") << "txtSerialNumber" << "SerialNo";
    QTest::newRow("metal finish") << "ComboMetalFinish" << "MetalFinish";
}

void TestDescriptionFields::textTakesNoMoreThanItsColumn()
{
    QFETCH(QString, control);
    QFETCH(QString, column);
    EditingHarness h;
    QVERIFY(h.openShown());
    const qint64 key = h.fx->data.colt;
    QVERIFY(h.selectItem(key));
    const arq::db::ColumnDef* def = arq::collectionColumn(QStringLiteral("Firearm"), column);
    QVERIFY(def && def->size > 0 && def->size < 60);
    typeInto(h.w()->findChild<QWidget*>(control), QString(60, QLatin1Char('X')));
    QCOMPARE(shown(h.w(), control), QString(def->size, QLatin1Char('X')));
    leave(h.w());
    QVERIFY2(h.prompts.shown().isEmpty(), qPrintable(h.prompts.texts().join(u'\n')));
    QCOMPARE(h.value(QStringLiteral("SELECT %1 FROM Firearm WHERE seqKey = ?").arg(column), {key}).toString(),
             QString(def->size, QLatin1Char('X')));
}

void TestDescriptionFields::failedWrite()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    QFETCH(QString, message);
    EditingHarness h;
    QVERIFY(h.openShown());
    const qint64 key = h.fx->data.colt;
    QVERIFY(h.selectItem(key));
    const QString data = arqtest::dataSnapshot(h.conn());
    const arq::DescriptionField* f = arq::descriptionField(control);
    QVERIFY(f && f->rememberedText);
    const QString remembered = h.w()->tabDescription->remembered().*(f->rememberedText);
    SelectorWatch selector(h.w());

    typeInto(h.w()->findChild<QWidget*>(control), typed);
    leave(h.w());

    QCOMPARE(h.prompts.shown().size(), 1);
    QCOMPARE(h.prompts.last().title, QStringLiteral("ARQB Save Error"));
    QCOMPARE(h.prompts.last().text.section(QLatin1Char('\n'), 1, 1), message);
    QVERIFY(h.prompts.last().text.section(QLatin1Char('\n'), 2).size() > 2);   // the error itself
    QCOMPARE(arqtest::dataSnapshot(h.conn()), data);   // nothing stored, no list row
    QCOMPARE(shown(h.w(), control), typed);                 // the typed text stays
    QCOMPARE(h.w()->tabDescription->remembered().*(f->rememberedText), remembered);      // the remembered value is not renewed
    QVERIFY(!selector.rebuilt());
    // Leaving the field again tries again.
    h.prompts.clear();
    editingtest::enter(h.w()->findChild<QWidget*>(control));
    leave(h.w());
    QCOMPARE(h.prompts.shown().size(), 1);
}

void TestDescriptionFields::listGrowsOnlyAfterTheItemIsStored()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    const qint64 key = h.fx->data.colt;
    QVERIFY(h.selectItem(key));
    // The row is gone from under the window: its update fails.
    QVERIFY(h.conn().execute(QStringLiteral("DELETE FROM Firearm WHERE seqKey = ?"), {key}));

    typeInto(arqtest::descriptionControl<QComboBox>(h.w(), "ComboModel"), QStringLiteral("Python"));
    leave(h.w());

    QCOMPARE(h.prompts.shown().size(), 1);
    QVERIFY2(h.prompts.last().text.contains(QStringLiteral("\nModel was not saved.\n")), qPrintable(h.prompts.last().text));
    QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Model WHERE Model = 'Python'")), qint64(0));
    QCOMPARE(arqtest::descriptionControl<QComboBox>(h.w(), "ComboModel")->lineEdit()->text(), QStringLiteral("Python"));
    QCOMPARE(h.w()->tabDescription->remembered().model, QStringLiteral("Single Action Army"));
}

void TestDescriptionFields::customTagOnAnItemAnotherProgramDeleted_data()
{
    QTest::addColumn<QString>("deleted");   // the item another program deletes while the Colt is shown
    QTest::addColumn<bool>("chosen");       // the user then chooses it in the selector
    QTest::addColumn<bool>("toldNotSaved"); // else the tag is saved to the Colt, still shown
    QTest::newRow("the shown item, chosen again") << "colt" << true << true;
    QTest::newRow("the shown item, not chosen again") << "colt" << false << true;
    QTest::newRow("another item, chosen") << "remington" << true << false;
}

// A Custom Tag typed on an item another program deleted is saved to the
// item still shown, or the user is told it was not saved; the field keeps
// what was typed.
void TestDescriptionFields::customTagOnAnItemAnotherProgramDeleted()
{
    QFETCH(QString, deleted);
    QFETCH(bool, chosen);
    QFETCH(bool, toldNotSaved);
    EditingHarness h;
    QVERIFY(h.openShown());
    const qint64 colt = h.fx->data.colt;
    QVERIFY(h.selectItem(colt));
    const qint64 gone = itemKey(h.fx->data, deleted);
    {
        arq::db::Connection other;
        QVERIFY(other.open(h.fx->collectionPath()));
        QVERIFY(other.execute(QStringLiteral("DELETE FROM Firearm WHERE seqKey = ?"), {gone}));
    }
    if (chosen)
        QVERIFY(h.selectItem(gone));
    QVERIFY2(h.prompts.shown().isEmpty(), qPrintable(h.prompts.texts().join(u'|')));

    auto* tag = arqtest::descriptionControl<QLineEdit>(h.w(), "txtCustomTag");
    typeInto(tag, QStringLiteral("TAG-0042"));
    leave(h.w());

    QCOMPARE(tag->text(), QStringLiteral("TAG-0042"));
    if (toldNotSaved) {
        QCOMPARE(h.prompts.shown().size(), 1);
        QCOMPARE(h.prompts.last().title, QStringLiteral("ARQB Save Error"));
        // Refused, the item named, and kept pending: chosen again, the
        // item's row is gone from the window; not chosen, its update is
        // refused.
        QCOMPARE(h.prompts.last().text.section(QLatin1Char('\n'), 0, 1),
                 QStringLiteral("Item \"")
                     + arq::shortenedCaption(QStringLiteral("Colt Single Action Army Revolver .45 Colt SAA1001  (Bar Code = 1)"))
                     + QStringLiteral("\":\nCustom Tag No. was not saved."));
        if (chosen)
            QCOMPARE(h.prompts.last().text.section(QLatin1Char('\n'), 2, 2),
                     QStringLiteral("The item is no longer in the collection; another program may have deleted it."));
        QVERIFY(arq::FocusCommit::of(tag)->isPending());
        QCOMPARE(h.count(QStringLiteral("SELECT count(*) FROM Firearm WHERE CustomTag = 'TAG-0042'")), qint64(0));
    } else {
        QVERIFY2(h.prompts.shown().isEmpty(), qPrintable(h.prompts.texts().join(u'|')));
        QCOMPARE(h.value(QStringLiteral("SELECT CustomTag FROM Firearm WHERE seqKey = ?"), {colt}).toString(),
                 QStringLiteral("TAG-0042"));
    }
}

// Once the window has closed, a field that loses the focus while the window
// is taken down neither writes nor asks: the page stops its writers.
void TestDescriptionFields::closedWindowWritesNothing()
{
    EditingHarness h;
    QVERIFY(h.openShown(QStringLiteral("1")));
    QVERIFY(h.selectItem(h.fx->data.colt));
    frmCollection* w = h.w();
    arq::DescriptionPage* page = w->tabDescription;
    arqtest::descriptionControl<QLineEdit>(w, "txtHeadSpace")->setText(QStringLiteral("9.999"));
    w->close();
    QVERIFY(page->storeField(QStringLiteral("txtHeadSpace")).stored());
    QVERIFY(h.prompts.shown().isEmpty());
    QPointer<frmCollection> closed(w);
    w->deleteLater();
    QTRY_VERIFY(!closed);
}

void TestDescriptionFields::readOnlyIsRefused_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::newRow("text box") << "txtHeadSpace" << "1.630";
    QTest::newRow("record-keeping combo") << "ComboManufacturer" << "Ruger";
    QTest::newRow("check box") << "ChkAccessory" << "1";
    QTest::newRow("date picker") << "dtManufactured" << "1950-06-01";
}

void TestDescriptionFields::readOnlyIsRefused()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    EditingHarness h;
    QVERIFY(h.openShown(QStringLiteral("1")));
    QVERIFY(h.selectItem(h.fx->data.colt));
    const QString data = arqtest::dataSnapshot(h.conn());
    QWidget* field = h.w()->findChild<QWidget*>(control);
    QVERIFY(!field->isEnabled());
    // Whatever the control's state, the write is refused.
    field->setEnabled(true);
    input(h.w(), control, value);
    leave(h.w());
    QVERIFY(h.w()->tabDescription->storeField(control).stored());   // nothing more to refuse

    QCOMPARE(h.prompts.texts(), QStringList{arq::readOnlyRefusalText()});
    QCOMPARE(arqtest::dataSnapshot(h.conn()), data);
}

void TestDescriptionFields::emptyTextForAColumnWithoutZeroLength()
{
    arq::db::ColumnDef refusing;
    refusing.type = arq::db::FieldType::Text;
    refusing.size = 50;
    refusing.allowZeroLength = false;
    QVERIFY(arq::storedTextValue(&refusing, QString()).isNull());
    QCOMPARE(arq::storedTextValue(&refusing, QStringLiteral("x")).toString(), QStringLiteral("x"));
    arq::db::ColumnDef accepting = refusing;
    accepting.allowZeroLength = true;
    const QVariant empty = arq::storedTextValue(&accepting, QString());
    QVERIFY(!empty.isNull());
    QCOMPARE(empty.toString(), QString());
    arq::db::ColumnDef money;
    money.type = arq::db::FieldType::Currency;
    QVERIFY(arq::storedTextValue(&money, QString()).isNull());
}

void TestDescriptionFields::enterMovesOnOnce_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("column");
    QTest::newRow("serial number") << "txtSerialNumber" << "ComboType" << "SerialNo";
    QTest::newRow("combo") << "ComboImporter" << "ComboModel" << "Importer";
}

void TestDescriptionFields::enterMovesOnOnce()
{
    QFETCH(QString, control);
    QFETCH(QString, next);
    QFETCH(QString, column);
    EditingHarness h;
    QVERIFY(h.openShown());
    h.w()->options().tabOnReturn = true;
    QVERIFY(h.selectItem(h.fx->data.colt));
    QWidget* field = h.w()->findChild<QWidget*>(control);
    typeInto(field, QStringLiteral("ENTERED"));
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target, Qt::Key_Return);
    QApplication::processEvents();

    QCOMPARE(h.value(QStringLiteral("SELECT %1 FROM Firearm WHERE seqKey = ?").arg(column), {h.fx->data.colt})
                 .toString(),
             QStringLiteral("ENTERED"));
    QWidget* focused = QApplication::focusWidget();
    QWidget* expected = h.w()->findChild<QWidget*>(next);
    QVERIFY(focused && (focused == expected || expected->isAncestorOf(focused)));
}

void TestDescriptionFields::focusedFieldIsWrittenOnClose()
{
    EditingHarness h;
    QVERIFY(h.openShown());
    const qint64 key = h.fx->data.colt;
    QVERIFY(h.selectItem(key));
    typeInto(arqtest::descriptionControl<QPlainTextEdit>(h.w(), "txtComments"), QStringLiteral("Typed before closing"));
    const QString path = h.fx->collectionPath();
    arq::unloadMainWindow();
    arq::db::Connection c;
    QVERIFY(c.open(path));
    QCOMPARE(c.scalar(QStringLiteral("SELECT Comments FROM Firearm WHERE seqKey = ?"), {key}).value().toString(),
             QStringLiteral("Typed before closing"));
}

// The first start on an empty collection: no item is shown, so none of its
// fields, pages or buttons takes anything and the Description page says in
// one line how to begin; keys typed go nowhere and Exit ends at once,
// telling nothing. Add Item makes the first item: its fields take typing,
// the line goes, and Exit stores what was typed on it.
void TestDescriptionFields::noItemTakesNoTyping()
{
    EditingHarness h;
    QVERIFY(h.fx->ok());
    {
        arq::db::Connection c;
        QVERIFY(c.open(h.fx->collectionPath()));
        QVERIFY(c.execute(QStringLiteral("DELETE FROM Firearm")));
    }
    QVERIFY(h.openShown());
    frmCollection* w = h.w();
    QVERIFY(!w->currentItem().key());
    auto* line = arqtest::descriptionControl<QLabel>(w, "lblNoItems");
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), QStringLiteral("There are no items yet. Add Item begins one."));
    for (const arq::DescriptionField& f : arq::descriptionFields())
        QVERIFY2(!w->tabDescription->findChild<QWidget*>(f.control)->isEnabled(), qPrintable(f.control));
    for (const char* button : {"cmdCustomFirearm", "cmdAccessories", "cmdFieldItem", "cmdAmmoHistory",
                               "cmdLoadDataHistory", "cmdMaintenanceHistory", "cmdGunsmithHistory",
                               "cmdDataSheetItem"})
        QVERIFY2(!arqtest::descriptionControl<QPushButton>(w, button)->isEnabled(), button);
    for (QWidget* page : std::initializer_list<QWidget*>{w->tabPictures, w->tabReceipt, w->tabDisposition})
        QVERIFY2(!page->isEnabled(), qPrintable(page->objectName()));

    // Keys typed in the fields go nowhere; nothing is pending or told.
    auto* serial = arqtest::descriptionControl<QLineEdit>(w, "txtSerialNumber");
    auto* tag = arqtest::descriptionControl<QLineEdit>(w, "txtCustomTag");
    typeInto(serial, QStringLiteral("FIRSTGUN-1"));
    typeInto(tag, QStringLiteral("TAG-1"));
    QCOMPARE(serial->text(), QString());
    QCOMPARE(tag->text(), QString());
    QVERIFY(!w->tabDescription->hasPending());
    QVERIFY(h.prompts.texts().isEmpty());

    // Add Item: the first item takes typing, and Exit stores it.
    arqtest::shellControl<QPushButton>(w, "cmdNew")->click();
    QApplication::processEvents();
    QVERIFY(w->currentItem().key());
    QVERIFY(!line->isVisible());
    QVERIFY(serial->isEnabled() && tag->isEnabled() && w->tabPictures->isEnabled() && w->tabReceipt->isEnabled());
    QVERIFY(arqtest::descriptionControl<QPushButton>(w, "cmdFieldItem")->isEnabled());
    typeInto(serial, QStringLiteral("FIRSTGUN-1"));
    typeInto(tag, QStringLiteral("TAG-1"));
    QVERIFY(!arqtest::chooseExit(w));
    QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'|')));
    QCOMPARE(h.scalar(QStringLiteral("SELECT SerialNo || ' ' || CustomTag FROM Firearm")).value().toString(),
             QStringLiteral("FIRSTGUN-1 TAG-1"));
}

QTEST_MAIN(TestDescriptionFields)
#include "tst_description_fields.moc"
