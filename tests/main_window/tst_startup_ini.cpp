// Startup.ini: the reader's rules, both layouts, malformed files, the round
// trip through the window, the Options menu and the tab-caption dialog.
#include "app/startup.h"
#include "core/current_item.h"
#include "mainwin_harness.h"
#include "main_window/description_page.h"
#include "support/shell_controls.h"

#include "histories/frmGridForm.h"
#include "histories/frmMaintGridArray.h"
#include "histories/frmMaintGridArray3.h"
#include "main_window/frmChangeTabs.h"
#include "main_window/startup_settings.h"
#include "main_window/tab_captions.h"
#include "platform/widgets/twips.h"
#include "support/description_controls.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace mainwintest;

// Tests how settings travel between Startup.ini and the main window. The first group passes lists
// of lines straight to arq::parseStartupIni and arq::formatStartupIni, with no window involved.
// The second group opens the window through a Harness, changes captions, options or places, and
// unloads it, which writes the file; a second open or a direct read then shows what was kept. A
// window pointer must be fetched again after each unload. The declaration below lets
// std::optional<bool> serve as a test data column, so that "not read" can be told from false.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

QStringList newLayout(const QString& ad = QStringLiteral("Auto Drop Down=False"),
                      const QString& tor = QStringLiteral("Tab On Return=True"),
                      const QString& cr = QStringLiteral("Show CandR Note=True"),
                      const QString& af = QStringLiteral("Auto Fit Picture=True"),
                      const QString& last = QStringLiteral("Last Item Viewed=3"))
{
    QStringList l = {QStringLiteral("[Startup Options]"), "Tab 0=Pics", "Tab 1=", "Tab 2=Rec", "Tab 3=Disp",
                     "Tab 4=Lists", "Tab 5=Stats", "Height=9000", "Width=12000", "Left=300", "Top=-60",
                     "Window State=0"};
    // The places get 100, 200 up to 1200, all different, so a value read into the wrong slot shows
    // up. Their key is just "Place", unlike the keys the writer uses: the reader is expected to go
    // by position.
    for (int i = 1; i <= 12; ++i)
        l << QStringLiteral("Place=%1").arg(i * 100);
    l << ad << tor << cr << af;
    // A null string leaves the line out and gives 28 lines; an empty but non-null one still adds
    // an empty line.
    if (!last.isNull())
        l << last;
    return l;
}

} // namespace

class TstStartupIni : public QObject {
    Q_OBJECT
private slots:
    void readsNewLayout();
    void readsOldLayout();
    void optionRules_data();
    void optionRules();
    void malformedFiles_data();
    void malformedFiles();
    void writerFormat();
    void roundTripThroughWindow();
    void firstStartWithoutFile();
    void optionsMenuToggles();
    void changeTabLabels();
    void entryRoutines();
};

// Values that are not applied do not stop the reading: the empty caption and the negative top come
// back unset, yet the places, options and last item after them are still read.
void TstStartupIni::readsNewLayout()
{
    const arq::StartupIniRead r = arq::parseStartupIni(newLayout());
    QCOMPARE(r.tabCaptions[0].value(), QStringLiteral("Pics"));
    QVERIFY(!r.tabCaptions[1]);   // empty value: not applied
    QCOMPARE(r.tabCaptions[5].value(), QStringLiteral("Stats"));
    QCOMPARE(r.height.value(), 9000);
    QCOMPARE(r.width.value(), 12000);
    QCOMPARE(r.left.value(), 300);
    QVERIFY(!r.top);              // negative: not applied
    // The file says 0, which comes back as no value; the 2 in the old layout is reported.
    QVERIFY(!r.windowState);
    for (int i = 0; i < 12; ++i)
        QCOMPARE(r.places[size_t(i)].value(), (i + 1) * 100);
    QCOMPARE(r.autoDropDown.value(), false);
    QCOMPARE(r.tabOnReturn.value(), true);
    QCOMPARE(r.lastItemViewed.value(), QStringLiteral("3"));
}

void TstStartupIni::readsOldLayout()
{
    const QStringList lines = {"[Window]", "Height=8000", "Width=10000", "Left=15", "Top=30", "Window State=2",
                               "Auto Drop Down=TRUE", "Tab On Return=False", "Show CandR Note=True",
                               "Auto Fit Picture=false", "Last Item Viewed=7"};
    const arq::StartupIniRead r = arq::parseStartupIni(lines);
    for (const auto& c : r.tabCaptions)
        QVERIFY(!c);
    for (const auto& p : r.places)
        QVERIFY(!p);
    QCOMPARE(r.height.value(), 8000);
    QCOMPARE(r.width.value(), 10000);
    QCOMPARE(r.left.value(), 15);
    QCOMPARE(r.top.value(), 30);
    QCOMPARE(r.windowState.value(), 2);
    QCOMPARE(r.autoDropDown.value(), true);
    QCOMPARE(r.tabOnReturn.value(), false);
    QCOMPARE(r.showCandRNote.value(), true);
    QCOMPARE(r.autoFitPicture.value(), false);
    QCOMPARE(r.lastItemViewed.value(), QStringLiteral("7"));
}

// The two options have opposite defaults. Auto Drop Down is on only for "true" and Tab On Return
// is off only for "false", both in either case, so "yes" and "no" give off and on.
void TstStartupIni::optionRules_data()
{
    QTest::addColumn<QString>("line25");
    QTest::addColumn<QString>("line26");
    QTest::addColumn<bool>("autoDropDown");
    QTest::addColumn<bool>("tabOnReturn");
    QTest::newRow("lower-case true and false") << "Auto Drop Down=true" << "Tab On Return=false" << true << false;
    QTest::newRow("other values: off, on") << "Auto Drop Down=yes" << "Tab On Return=no" << false << true;
    QTest::newRow("line 25's key is never checked") << "Whatever=TRUE" << "Tab On Return=FALSE" << true << false;
    QTest::newRow("line 26 without On Ret stays on") << "Auto Drop Down=False" << "TabOnReturn=False" << false
                                                     << true;
    // Everything after the first = is the value: "TRUE=x" is not "true", so the option is off, and
    // "=FALSE" is not "false", so the other one stays on.
    QTest::newRow("value after the first =") << "Auto Drop Down=TRUE=x" << "Tab On Return==FALSE" << false << true;
}

void TstStartupIni::optionRules()
{
    QFETCH(QString, line25);
    QFETCH(QString, line26);
    QFETCH(bool, autoDropDown);
    QFETCH(bool, tabOnReturn);
    const arq::StartupIniRead r = arq::parseStartupIni(newLayout(line25, line26));
    QCOMPARE(r.autoDropDown.value(), autoDropDown);
    QCOMPARE(r.tabOnReturn.value(), tabOnReturn);
}

// A line that should hold a number but does not ends the reading: what came before is kept and
// everything after stays unset. A file that just ends early is treated differently, since option
// and last item values can then be filled in without their lines.
void TstStartupIni::malformedFiles_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("heightRead");
    QTest::addColumn<int>("placesRead");
    QTest::addColumn<std::optional<bool>>("autoDropDown");
    QTest::addColumn<std::optional<bool>>("tabOnReturn");
    QTest::addColumn<QString>("lastItem");   // "-" for not reached

    QStringList badNumber = newLayout();
    // 7 is the height line, 5 skips the size and state lines, and 3 more reach the fourth place at
    // index 15. Three places are therefore read, and no options.
    badNumber[7 + 5 + 3] = QStringLiteral("FrmMaintGridArrayW=abc");
    QTest::newRow("number that is no number") << badNumber << true << 3 << std::optional<bool>{}
                                              << std::optional<bool>{} << "-";
    QStringList largeScreen = newLayout();
    largeScreen[8] = QStringLiteral("Width=57600");   // a maximised window 3840 pixels wide
    QTest::newRow("size beyond 16 bits is read") << largeScreen << true << 12 << std::optional<bool>(false)
                                                 << std::optional<bool>(true) << "3";
    QStringList tooBig = newLayout();
    // The height is the first number in the file and does not fit an int, so not even the height
    // is set.
    tooBig[7] = QStringLiteral("Height=99999999999");
    QTest::newRow("number beyond int") << tooBig << false << 0 << std::optional<bool>{} << std::optional<bool>{}
                                       << "-";
    QStringList emptyNumber = newLayout();
    // An empty number stops the reading just as a wrong one does, whereas an empty caption is
    // merely passed over. Only the height, one line earlier, is read.
    emptyNumber[8] = QStringLiteral("Width=");
    QTest::newRow("empty number") << emptyNumber << true << 0 << std::optional<bool>{} << std::optional<bool>{}
                                  << "-";
    // Keeps indexes 0 to 24, so Auto Drop Down is the last line. Tab On Return is expected to be
    // on although its line is absent, and the last item is not reached.
    QStringList endsAt25 = newLayout().mid(0, 25);
    QTest::newRow("ends before line 26: keeps the value set before the read")
        << endsAt25 << true << 12 << std::optional<bool>(false) << std::optional<bool>(true) << "-";
    // Keeps all four options and drops only the last item line, which gives item 2; a line that is
    // there but has no value gives item 1 in the next row.
    QStringList endsAt28 = newLayout().mid(0, 28);
    QTest::newRow("ends after line 28: item 2") << endsAt28 << true << 12 << std::optional<bool>(false)
                                                << std::optional<bool>(true) << "2";
    QTest::newRow("last item without value: item 1")
        << newLayout({"Auto Drop Down=False"}, {"Tab On Return=True"}, {"Show CandR Note=True"},
                     {"Auto Fit Picture=True"}, {"Last Item Viewed="})
        << true << 12 << std::optional<bool>(false) << std::optional<bool>(true) << "1";
    QTest::newRow("empty file") << QStringList() << false << 0 << std::optional<bool>{} << std::optional<bool>{}
                                << "-";
}

void TstStartupIni::malformedFiles()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, heightRead);
    QFETCH(int, placesRead);
    QFETCH(std::optional<bool>, autoDropDown);
    QFETCH(std::optional<bool>, tabOnReturn);
    QFETCH(QString, lastItem);
    const arq::StartupIniRead r = arq::parseStartupIni(lines);
    QCOMPARE(bool(r.height), heightRead);
    // Counts how many places were set, not which ones; readsNewLayout checks that each value lands
    // in its own slot.
    int places = 0;
    for (const auto& p : r.places)
        places += p ? 1 : 0;
    QCOMPARE(places, placesRead);
    QCOMPARE(r.autoDropDown, autoDropDown);
    QCOMPARE(r.tabOnReturn, tabOnReturn);
    // "-" is the table's mark for an unset last item, so an unset one can be compared as plain
    // text.
    QCOMPARE(r.lastItemViewed.value_or(QStringLiteral("-")), lastItem);
}

// Pins the exact line positions, since the reader depends on them. Fields left alone here are
// still written, as 0 or False, so the file always has 29 lines.
void TstStartupIni::writerFormat()
{
    arq::StartupIniValues v;
    v.tabCaptions = arq::TabCaptions::defaultTabCaptions();
    v.height = 7725;
    v.width = 11955;
    v.left = -60;
    v.top = 0;
    v.windowState = 2;
    v.places[0] = 1200;
    v.autoFitPicture = true;
    v.lastItemViewed = QStringLiteral("12");
    const QStringList lines = arq::formatStartupIni(v);
    QCOMPARE(lines.size(), 29);
    QCOMPARE(lines.at(1), QStringLiteral("Tab 0=Pictures"));
    QCOMPARE(lines.at(7), QStringLiteral("Height=7725"));
    // The writer puts down a negative position unchanged; dropping negative values is left to the
    // reader, as the top of -60 in readsNewLayout shows.
    QCOMPARE(lines.at(9), QStringLiteral("Left=-60"));
    QCOMPARE(lines.at(11), QStringLiteral("Window State=2"));
    // Each of the three history windows takes four lines in a row: places[0] is at index 12,
    // places[3] at 15, the second window starts at 16 and the third ends at 23.
    QCOMPARE(lines.at(12), QStringLiteral("FrmMaintGridArrayL=1200"));
    QCOMPARE(lines.at(15), QStringLiteral("FrmMaintGridArrayW=0"));
    QCOMPARE(lines.at(16), QStringLiteral("FrmMaintGridArray3L=0"));
    QCOMPARE(lines.at(23), QStringLiteral("FrmGridFormW=0"));
    QCOMPARE(lines.at(24), QStringLiteral("Auto Drop Down=False"));
    QCOMPARE(lines.at(27), QStringLiteral("Auto Fit Picture=True"));
    QCOMPARE(lines.at(28), QStringLiteral("Last Item Viewed=12"));
    // What the writer makes, the reader takes back.
    const arq::StartupIniRead r = arq::parseStartupIni(lines);
    QCOMPARE(r.places[0].value(), 1200);
    // 2 is used because it survives the trip; a state of 0 would come back unset.
    QCOMPARE(r.windowState.value(), 2);
    QCOMPARE(r.autoFitPicture.value(), true);
    QCOMPARE(r.lastItemViewed.value(), QStringLiteral("12"));
}

// Changes something of every kind, unloads the window so that the file is written, opens it again
// and compares. The expected values are copied out before the unload, because the window and its
// controls cannot be asked afterwards.
void TstStartupIni::roundTripThroughWindow()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->tabCaptions->setTabCaption(0, QStringLiteral("Photos"));
    w->tabCaptions->setTabCaption(5, QStringLiteral("Totals"));
    // At 96 dpi a pixel is 15 twips, so this asks for 867 by 600 pixels.
    w->resize(arq::twipsToPxX(13005, w), arq::twipsToPxY(9000, w));
    w->move(arq::twipsToPxX(1500, w), arq::twipsToPxY(900, w));
    // The remembered places belong to the form classes, not to the window, so they outlive the
    // unload. Each form gets a different field, which would expose a mix-up between forms or
    // fields.
    arq::frmMaintGridArray::rememberedPlace().left = 1000;
    arq::frmMaintGridArray3::rememberedPlace().height = 2000;
    arq::frmGridForm::rememberedPlace().width = 3000;
    // No settings file yet: every option starts off.
    arqtest::shellControl<QAction>(w, "mnuOptionsAutoDD")->trigger();          // on
    arqtest::shellControl<QAction>(w, "mnuOptionsTabOnRet")->trigger();        // on
    arqtest::shellControl<QAction>(w, "mnuOptionsAutoFitPicture")->trigger();  // on
    w->setItemSelectListIndex(w->findItemSelectEntry(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->itemText(2)));
    const QString shownKey = arq::loadedMainWindow()->currentItem().row().text(QStringLiteral("seqKey"));
    const QString shownCaption = arqtest::shellControl<QComboBox>(w, "comboItemSelect")->currentText();
    // resize() sets the size without the window frame, so the outer size is taken from the window
    // itself and not worked out from the numbers above.
    const QSize size = w->frameGeometry().size();
    arq::unloadMainWindow();

    // The history windows' places come back from the file.
    for (arq::WindowPlace* p : {&arq::frmMaintGridArray::rememberedPlace(), &arq::frmMaintGridArray3::rememberedPlace(),
                                &arq::frmGridForm::rememberedPlace()})
        *p = {};
    // With the remembered places blanked just before, the values compared below cannot be
    // leftovers in memory.
    QVERIFY(h.open());
    w = h.w();
    QCOMPARE(w->tabCaptions->tabCaption(0), QStringLiteral("Photos"));
    QCOMPARE(w->tabCaptions->tabCaption(1), QStringLiteral("Description"));
    QCOMPARE(w->tabCaptions->tabCaption(5), QStringLiteral("Totals"));
    QCOMPARE(w->frameGeometry().size(), size);
    QCOMPARE(arq::frmMaintGridArray::rememberedPlace().left, 1000);
    QCOMPARE(arq::frmMaintGridArray3::rememberedPlace().height, 2000);
    QCOMPARE(arq::frmGridForm::rememberedPlace().width, 3000);
    QVERIFY(w->options().autoDropDown);
    QVERIFY(w->options().tabOnReturn);
    // The one option that was not switched on; it shows that the four are stored separately.
    QVERIFY(!w->options().showCandRNote);
    QVERIFY(w->options().autoFitPicture);
    QVERIFY(arqtest::shellControl<QAction>(w, "mnuOptionsAutoDD")->isChecked());
    QVERIFY(arqtest::shellControl<QAction>(w, "mnuOptionsTabOnRet")->isChecked());
    QVERIFY(!arqtest::shellControl<QAction>(w, "mnuOptionsShowCandRNote")->isChecked());
    QVERIFY(arqtest::descriptionControl<QLabel>(w, "lblCandRNote")->isHidden());
    // The option holds the item's key as text, while the selector below is compared by caption:
    // both have to lead back to the same item.
    QCOMPARE(w->options().lastItemViewed, shownKey);
    QCOMPARE(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->currentText(), shownCaption);
}

void TstStartupIni::firstStartWithoutFile()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    // Opening the window does not create the file; the other window tests get it by unloading.
    QVERIFY(!QFile::exists(h.startupIni()));
    for (QAction* a : {arqtest::shellControl<QAction>(w, "mnuOptionsAutoDD"), arqtest::shellControl<QAction>(w, "mnuOptionsTabOnRet"), arqtest::shellControl<QAction>(w, "mnuOptionsShowCandRNote"),
                       arqtest::shellControl<QAction>(w, "mnuOptionsAutoFitPicture")})
        QVERIFY(!a->isChecked());
    QVERIFY(arqtest::descriptionControl<QLabel>(w, "lblCandRNote")->isHidden());
    QCOMPARE(w->tabCaptions->tabCaption(3), QStringLiteral("Disposition"));
    QCOMPARE(w->options().lastItemViewed, QStringLiteral("1"));
}

void TstStartupIni::optionsMenuToggles()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    arqtest::shellControl<QAction>(w, "mnuOptionsShowCandRNote")->trigger();
    QVERIFY(w->options().showCandRNote);
    // isHidden() looks at the label's own state, so the answer holds even when its tab or window
    // is not on screen.
    QVERIFY(!arqtest::descriptionControl<QLabel>(w, "lblCandRNote")->isHidden());
    arqtest::shellControl<QAction>(w, "mnuOptionsShowCandRNote")->trigger();
    QVERIFY(!w->options().showCandRNote);
    QVERIFY(arqtest::descriptionControl<QLabel>(w, "lblCandRNote")->isHidden());
    arqtest::shellControl<QAction>(w, "mnuOptionsTabOnRet")->trigger();
    QVERIFY(w->options().tabOnReturn);
    w->tabCaptions->setTabCaption(2, QStringLiteral("x"));
    arqtest::shellControl<QAction>(w, "mnuOptionsTabCaptionsDefault")->trigger();
    for (int i = 0; i < 6; ++i)
        QCOMPARE(w->tabCaptions->tabCaption(i), arq::TabCaptions::defaultTabCaptions().at(i));
    // Going back to the default captions must not ask the user anything.
    QVERIFY(h.prompts.shown().isEmpty());
    // The file is written during the unload, so it has to come before the read. Indexes 25 and 26
    // are the second and third option lines.
    arq::unloadMainWindow();
    const QStringList lines = h.readStartupIni();
    QCOMPARE(lines.at(25), QStringLiteral("Tab On Return=True"));
    QCOMPARE(lines.at(26), QStringLiteral("Show CandR Note=False"));
}

// Each handler is queued before the menu entry is triggered, because it has to be ready when the
// dialog opens and acts as the user there.
void TstStartupIni::changeTabLabels()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    // Set applies the typed labels, an empty one included.
    h.prompts.queueDialog([](QDialog* d) {
        auto* dlg = qobject_cast<frmChangeTabs*>(d);
        // The dialog shows the current caption as the old label. If it is the wrong dialog or
        // label, the handler rejects and the caption comparison below fails.
        if (!dlg || dlg->lblOldTabLabel[2]->text() != QLatin1String("Receipt"))
            return int(QDialog::Rejected);
        dlg->txtNewTabLabel[2]->setText(QStringLiteral("Acquired"));
        dlg->txtNewTabLabel[4]->clear();
        dlg->cmdOK->click();
        return int(QDialog::Accepted);
    });
    arqtest::shellControl<QAction>(w, "mnuOptionsTabCaptions")->trigger();
    QCOMPARE(w->tabCaptions->tabCaption(2), QStringLiteral("Acquired"));
    QCOMPARE(w->tabCaptions->tabCaption(4), QString());
    // Enter presses Cancel: nothing changes.
    h.prompts.queueDialog([](QDialog* d) {
        auto* dlg = qobject_cast<frmChangeTabs*>(d);
        if (!dlg || dlg->txtNewTabLabel[2]->text() != QLatin1String("Acquired"))
            return int(QDialog::Accepted);
        dlg->txtNewTabLabel[2]->setText(QStringLiteral("Bought"));
        // The dialog has to be shown before the field can take the focus. The line edit passes
        // Return on to the dialog, which presses its default button, so result() tells which way
        // it closed.
        dlg->show();
        dlg->txtNewTabLabel[2]->setFocus();
        QTest::keyClick(dlg->txtNewTabLabel[2], Qt::Key_Return);
        return dlg->result();
    });
    arqtest::shellControl<QAction>(w, "mnuOptionsTabCaptions")->trigger();
    QCOMPARE(w->tabCaptions->tabCaption(2), QStringLiteral("Acquired"));
    // An empty stored caption is not applied at the next start.
    arq::unloadMainWindow();
    QVERIFY(h.open());
    QCOMPARE(h.w()->tabCaptions->tabCaption(2), QStringLiteral("Acquired"));
    // Tab 4 was stored with an empty caption, which the reader leaves unset, so the default
    // caption stands again.
    QCOMPARE(h.w()->tabCaptions->tabCaption(4), QStringLiteral("List Edits"));
}

// tabOnReturn takes the key by reference: it sets it to 0 when it has used it and leaves it alone
// otherwise. The three cases are option off, option on with another key, and option on with Enter.
void TstStartupIni::entryRoutines()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The serial number field is on this tab, and a widget on a hidden page would not get the
    // keyboard focus.
    w->SSTab1->setCurrentIndex(1);
    arqtest::descriptionControl<QLineEdit>(w, "txtSerialNumber")->setFocus();
    QCOMPARE(QApplication::focusWidget(), arqtest::descriptionControl<QLineEdit>(w, "txtSerialNumber"));
    int key = Qt::Key_Return;
    w->options().tabOnReturn = false;
    QVERIFY(!arq::tabOnReturn(w->options(), key));
    QCOMPARE(key, int(Qt::Key_Return));
    w->options().tabOnReturn = true;
    key = Qt::Key_A;
    QVERIFY(!arq::tabOnReturn(w->options(), key));
    QCOMPARE(key, int(Qt::Key_A));
    // Key_Enter is the keypad key and Key_Return the main one; this case covers the keypad key.
    key = Qt::Key_Enter;
    QVERIFY(arq::tabOnReturn(w->options(), key));
    QCOMPARE(key, 0);
    QVERIFY(QApplication::focusWidget() != arqtest::descriptionControl<QLineEdit>(w, "txtSerialNumber"));
    // Nothing has switched Auto Drop Down on since the start without a file, so the routine has to
    // decline.
    QVERIFY(!arq::autoDropDown(w->options(), arqtest::descriptionControl<QComboBox>(w, "ComboManufacturer")));
}

QTEST_MAIN(TstStartupIni)
#include "tst_startup_ini.moc"
