// Access levels on the main window: what each level disables, the item
// buttons across tab changes, and the check at every write.
#include "support/pictures_controls.h"
#include "mainwin_harness.h"
#include "support/party_controls.h"
#include "app/run_session.h"
#include "core/write_access.h"
#include "lookups/list_edits_page.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "transactions/party_page.h"
#include "support/shell_controls.h"

#include "core/rules/access_levels.h"
#include "platform/widgets/nullable_date_picker.h"
#include "support/description_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace mainwintest;

// A level travels as a string. The first three tests open the window through the harness, which
// sets the level on the session before it loads the window, and then look at controls, prompts and
// tables. The other two set the level on the run's session and ask the rules directly, without a
// window.
class TstAccessLevels : public QObject {
    Q_OBJECT
private slots:
    void levelTable_data();
    void levelTable();
    void itemButtonsFollowTabs_data();
    void itemButtonsFollowTabs();
    void readOnlyWriteRefusedWithControlForcedEnabled();
    void requireWriteAccess_data();
    void requireWriteAccess();
    void oneRuleAtTheEdges_data();
    void oneRuleAtTheEdges();
};

// The expected effects are written out for each level and not computed: 2 and 3 allow editing, 3
// alone has the security menu, and a text that is no known level counts as read-only.
void TstAccessLevels::levelTable_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("securityMenu");
    QTest::newRow("1 Read Only") << "1" << true << false;
    QTest::newRow("2 Read/Write") << "2" << false << false;
    QTest::newRow("3 Administrator") << "3" << false << true;
    QTest::newRow("0 saved without a level") << "0" << true << false;
    QTest::newRow("x not a number") << "x" << true << false;
    QTest::newRow("empty") << "" << true << false;
}

void TstAccessLevels::levelTable()
{
    QFETCH(QString, level);
    QFETCH(bool, readOnly);
    QFETCH(bool, securityMenu);
    Harness h;
    QVERIFY(h.open(level));
    frmCollection* w = h.w();
    // The enabled state of a menu's title belongs to its menuAction(), so that is what is asked
    // here.
    QCOMPARE(arqtest::shellControl<QMenu>(w, "mnuSecurity")->menuAction()->isEnabled(), securityMenu);
    QCOMPARE(arqtest::shellControl<QMenu>(w, "mnuUtilities")->menuAction()->isEnabled(), !readOnly);
    // An entry can be reached only if both its own action and the menu around it are enabled, so
    // the two are taken together.
    QCOMPARE(arqtest::shellControl<QAction>(w, "mnuDBUtilities")->isEnabled() && arqtest::shellControl<QMenu>(w, "mnuUtilities")->isEnabled(), !readOnly);
    QCOMPARE(w->tabListEdits->cmbSelectTable->isEnabled(), !readOnly);
    const QList<QWidget*> editing = {
        arqtest::descriptionControl<QComboBox>(w, "ComboManufacturer"), arqtest::descriptionControl<QComboBox>(w, "ComboImporter"), arqtest::descriptionControl<QComboBox>(w, "ComboModel"), arqtest::descriptionControl<QCheckBox>(w, "ChkCandR"), arqtest::descriptionControl<QCheckBox>(w, "ChkAccessory"), arqtest::descriptionControl<QComboBox>(w, "ComboType"),
        arqtest::descriptionControl<QComboBox>(w, "ComboCalOrGauge"), arqtest::descriptionControl<QLineEdit>(w, "txtSerialNumber"), arqtest::descriptionControl<QLineEdit>(w, "txtAppraisedValue"), arqtest::descriptionControl<QLineEdit>(w, "txtInsuredValue"), arqtest::descriptionControl<QLineEdit>(w, "txtHeadSpace"),
        arqtest::descriptionControl<QLineEdit>(w, "txtCustomTag"), arqtest::descriptionControl<arq::NullableDatePicker>(w, "dtAppraised"), arqtest::descriptionControl<arq::NullableDatePicker>(w, "dtManufactured"), arqtest::descriptionControl<QPlainTextEdit>(w, "txtConditionComments"), arqtest::descriptionControl<QPlainTextEdit>(w, "txtComments"),
        arqtest::descriptionControl<QComboBox>(w, "comboAppraisedBy"), arqtest::descriptionControl<QComboBox>(w, "comboCondition"), arqtest::descriptionControl<QComboBox>(w, "ComboNationality"), arqtest::descriptionControl<QComboBox>(w, "ComboMetalFinish"), arqtest::descriptionControl<QComboBox>(w, "ComboStockOrGripType"),
        arqtest::descriptionControl<QComboBox>(w, "ComboStorageLocation"), arqtest::picturesControl<QPushButton>(w, "CommandDeletePicture"), arqtest::picturesControl<QPushButton>(w, "cmdLoad"), arqtest::picturesControl<arq::NullableDatePicker>(w, "DTPickerDateCaptured"), arqtest::picturesControl<QLineEdit>(w, "txtPictureNote"),
        arqtest::partyControl<QPushButton>(w->tabReceipt, "cmdNewRec"), arqtest::partyControl<QPushButton>(w->tabReceipt, "cmdRemoveRec"), arqtest::partyControl<QPushButton>(w->tabDisposition, "cmdNewDisp"), arqtest::partyControl<QPushButton>(w->tabDisposition, "cmdRemoveDisp"), arqtest::partyControl<QPushButton>(w->tabReceipt, "cmdRecNewPerson"), arqtest::partyControl<QPushButton>(w->tabDisposition, "cmdDispNewPers"),
        arqtest::partyControl<QComboBox>(w->tabReceipt, "ComboRecName"), arqtest::partyControl<QComboBox>(w->tabDisposition, "ComboDispName"), arqtest::partyControl<QLineEdit>(w->tabReceipt, "txtPurchPrice"), arqtest::partyControl<QLineEdit>(w->tabDisposition, "txtSalesPrice")};
    // Read-only must disable each control in the list. Above it, a sample from the Description and
    // Pictures pages must be enabled, which shows that the level is what disabled them.
    if (readOnly) {
        for (QWidget* c : editing)
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    } else {
        // The casts give the braced list one element type; from pointers to different widget
        // classes the loop could not deduce one.
        for (QWidget* c : {static_cast<QWidget*>(arqtest::descriptionControl<QComboBox>(w, "ComboManufacturer")), static_cast<QWidget*>(arqtest::descriptionControl<QPlainTextEdit>(w, "txtComments")),
                           static_cast<QWidget*>(arqtest::descriptionControl<arq::NullableDatePicker>(w, "dtAppraised")), static_cast<QWidget*>(arqtest::picturesControl<QPushButton>(w, "cmdLoad"))})
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(arqtest::shellControl<QPushButton>(w, "CommandDeleteRecord")->isEnabled());
    }
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // the window is not on the screen, whatever the level.
    for (QPushButton* b : {arqtest::shellControl<QPushButton>(w, "cmdNew"), arqtest::shellControl<QPushButton>(w, "CommandDeleteRecord"), arqtest::shellControl<QPushButton>(w, "cmdDuplicate")})
        QCOMPARE(b->isHidden(), readOnly);
}

void TstAccessLevels::itemButtonsFollowTabs_data()
{
    QTest::addColumn<QString>("level");
    QTest::newRow("read only") << "1";
    QTest::newRow("administrator") << "3";
}

// Calls enableItemButtons directly, as for a change to a tab without items and back. The second
// call has to apply the level again: at level 1 it brings back the selector but not the buttons.
void TstAccessLevels::itemButtonsFollowTabs()
{
    QFETCH(QString, level);
    const bool readOnly = level == QLatin1String("1");
    Harness h;
    QVERIFY(h.open(level));
    frmCollection* w = h.w();
    // List Edits and Statistics: selector disabled, buttons hidden, whatever the level.
    w->enableItemButtons(false);
    QVERIFY(!arqtest::shellControl<QComboBox>(w, "comboItemSelect")->isEnabled());
    for (QPushButton* b : {arqtest::shellControl<QPushButton>(w, "cmdNew"), arqtest::shellControl<QPushButton>(w, "CommandDeleteRecord"), arqtest::shellControl<QPushButton>(w, "cmdDuplicate")}) {
        QVERIFY(b->isHidden());
        // Hiding alone is not enough, because a hidden button that is enabled still acts on
        // click().
        QVERIFY(!b->isEnabled());
    }
    // Pictures and Description: the selector again; the buttons only above read-only.
    w->enableItemButtons(true);
    QVERIFY(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->isEnabled());
    for (QPushButton* b : {arqtest::shellControl<QPushButton>(w, "cmdNew"), arqtest::shellControl<QPushButton>(w, "CommandDeleteRecord"), arqtest::shellControl<QPushButton>(w, "cmdDuplicate")}) {
        QCOMPARE(b->isHidden(), readOnly);
        QCOMPARE(b->isEnabled(), !readOnly);
    }
}

// Disabling the buttons is the first barrier; this test removes it and shows that the write itself
// checks the level. Both party tabs are tried, and neither table may gain or lose a row.
void TstAccessLevels::readOnlyWriteRefusedWithControlForcedEnabled()
{
    Harness h;
    QVERIFY(h.open(QStringLiteral("1")));
    frmCollection* w = h.w();
    // Harness::scalar opens its own connection to the collection file, so the counts show what is
    // stored there and not what the window holds in memory.
    const qint64 receipts = h.scalar(QStringLiteral("SELECT count(*) FROM Receipt")).value().toLongLong();
    const qint64 dispositions = h.scalar(QStringLiteral("SELECT count(*) FROM Disposition")).value().toLongLong();
    w->show();
    w->SSTab1->setCurrentIndex(2);
    // Drops prompts shown while the window opened, so that the final comparison sees just those of
    // the two clicks.
    h.prompts.clear();
    // A disabled button ignores mouse clicks, so without this the check at the write would not be
    // reached.
    arqtest::partyControl<QPushButton>(w->tabReceipt, "cmdNewRec")->setEnabled(true);
    QTest::mouseClick(arqtest::partyControl<QPushButton>(w->tabReceipt, "cmdNewRec"), Qt::LeftButton);
    w->SSTab1->setCurrentIndex(3);
    arqtest::partyControl<QPushButton>(w->tabDisposition, "cmdNewDisp")->setEnabled(true);
    QTest::mouseClick(arqtest::partyControl<QPushButton>(w->tabDisposition, "cmdNewDisp"), Qt::LeftButton);
    QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM Receipt")).value().toLongLong(), receipts);
    QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM Disposition")).value().toLongLong(), dispositions);
    // One refusal for each click and no other prompt.
    QCOMPARE(h.prompts.texts(), QStringList({arq::readOnlyRefusalText(), arq::readOnlyRefusalText()}));
}

void TstAccessLevels::requireWriteAccess_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("1") << "1" << false;
    QTest::newRow("2") << "2" << true;
    QTest::newRow("3") << "3" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("x") << "x" << false;
    // A higher number does not mean more rights: 4 is refused although 2 and 3 are allowed.
    QTest::newRow("4 above the levels") << "4" << false;
    QTest::newRow("2.5 not a whole number") << "2.5" << false;
}

void TstAccessLevels::requireWriteAccess()
{
    QFETCH(QString, level);
    QFETCH(bool, allowed);
    // Declared before the check, since a refusal shows a prompt that this object records. Allowed
    // levels must leave it empty, the others must leave exactly one text.
    arq::ScriptedPrompts prompts;
    arq::runSession().setAccessLevel(level);
    QCOMPARE(arq::requireWriteAccess(arq::runSession()), allowed);
    if (allowed) {
        QVERIFY(prompts.shown().isEmpty());
    } else {
        QCOMPARE(prompts.texts(), QStringList(arq::readOnlyRefusalText()));
        QCOMPARE(prompts.last().title, QStringLiteral("ARQB Notice"));
    }
}

// Every reader of a level (the main window's effect, the write check, the
// administrator's rights) parses it the same way.
void TstAccessLevels::oneRuleAtTheEdges_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("expected");
    // Passed as int, so that the column needs no metatype declaration for the enum.
    const int ro = int(arq::AccessLevel::ReadOnly);
    const int rw = int(arq::AccessLevel::ReadWrite);
    const int admin = int(arq::AccessLevel::Administrator);
    QTest::newRow("1") << "1" << ro;
    QTest::newRow("2") << "2" << rw;
    QTest::newRow("3") << "3" << admin;
    QTest::newRow("0 saved without a level") << "0" << ro;
    QTest::newRow("-1 below the levels") << "-1" << ro;
    QTest::newRow("4 above the levels") << "4" << ro;
    QTest::newRow("99 above the levels") << "99" << ro;
    QTest::newRow("2.5 not a whole number") << "2.5" << ro;
    // The text has to be a whole number in form, not just in value: 3.0 is read-only and so is 3a,
    // whose leading 3 is not taken. Blanks around the number are ignored, so " 3 " is still the
    // administrator.
    QTest::newRow("3.0 not a whole number") << "3.0" << ro;
    QTest::newRow("blanks around 3") << " 3 " << admin;
    QTest::newRow("blanks around 2") << "2 " << rw;
    QTest::newRow("text") << "Administrator" << ro;
    QTest::newRow("number then text") << "3a" << ro;
    QTest::newRow("empty") << "" << ro;
}

// The expected value pins down accessLevelOf alone; the other readers are then compared with its
// result. A reader that parsed the text in its own way, for example taking 3a as 3, would differ
// from it in one of the rows.
void TstAccessLevels::oneRuleAtTheEdges()
{
    QFETCH(QString, level);
    QFETCH(int, expected);
    const auto parsed = arq::accessLevelOf(level);
    QCOMPARE(int(parsed), expected);
    QCOMPARE(arq::isReadOnlyLevel(level), parsed == arq::AccessLevel::ReadOnly);
    QCOMPARE(arq::isAdministratorLevel(level), parsed == arq::AccessLevel::Administrator);
    // Each step down takes more away: 3 loses nothing, 2 loses the security menu, and the rest
    // lose that and editing.
    const arq::AccessEffect effect = parsed == arq::AccessLevel::Administrator ? arq::AccessEffect::None
                                     : parsed == arq::AccessLevel::ReadWrite  ? arq::AccessEffect::NoSecurityMenu
                                                                              : arq::AccessEffect::ReadOnlyAndNoSecurity;
    QCOMPARE(arq::accessEffectFor(level), effect);
    arq::ScriptedPrompts prompts;
    arq::runSession().setAccessLevel(level);
    QCOMPARE(arq::userIsReadOnly(arq::runSession()), parsed == arq::AccessLevel::ReadOnly);
    // Both upper levels may write, so the check is for anything but read-only and not for
    // ReadWrite.
    QCOMPARE(arq::requireWriteAccess(arq::runSession()), parsed != arq::AccessLevel::ReadOnly);
}

// QTEST_MAIN supplies the QApplication that must exist before the tests create widgets.
QTEST_MAIN(TstAccessLevels)
#include "tst_access_levels.moc"
