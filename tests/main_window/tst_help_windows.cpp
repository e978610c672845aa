// The Help menu, the information windows with their links, the Basic
// Instructions start-up switch and the help pages.
#include "app/startup.h"
#include "main_window/frmAbout.h"
#include "main_window/frmAboutCandRLic.h"
#include "main_window/frmBasicInstr.h"
#include "main_window/frmChangeTabs.h"
#include "main_window/frmPicThumbs.h"
#include "main_window/frmSupport.h"
#include "main_window/help/help_viewer.h"
#include "main_window/help/links.h"
#include "mainwin_harness.h"
#include "support/close_while_modal.h"
#include "support/shell_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

using mainwintest::Harness;

namespace {
// Compared whole with the recorded prompt in two tests, so the double space after the full stop
// and the join of the two literals count.
const QString kNotAtStartup = QStringLiteral(
    "Basic Instructions will not be displayed at startup.  Click the Help -> Basic Instructions menu item to see "
    "these at any time.");

// Records the addresses the links open instead of starting a browser.
struct OpenedUrls {
    QList<QUrl> urls;
    OpenedUrls()
    {
        // The lambda keeps the address of this object, so the object must stay where it was made
        // until its destructor takes the opener away. Tests create it before they open a link.
        arq::setUrlOpener([this](const QUrl& u) {
            urls << u;
            return true;
        });
    }
    // An empty opener replaces the lambda, which would otherwise write into a list that no longer
    // exists when a later test opens a link.
    ~OpenedUrls() { arq::setUrlOpener({}); }
};
} // namespace

// Qt Test runs the private slots in the order declared here; the slot ending in _data supplies the
// rows for the slot of the same name. Tests that need a collection make their own Harness, so no
// stored value passes from one to the next.
class TestHelpWindows : public QObject {
    Q_OBJECT
private slots:
    void numInstallsRoundTrip();
    void unchangedSwitchWritesNothing();
    void closingMainWindowDiscardsOpenChange();
    void basicInstructionsModalAtLoad();
    void supportLinkGoesToUrlOpener();
    void candrLinks();
    void aboutWindowAndSystemInformation();
    void linkAddressIsASetting();
    void helpMenuCommands();
    void f1OpensPageOfCurrentTab();
    void f1OpensHelpInModalWindow();
    void helpPagesLinkToExistingPages();
    void unloadingTheMainWindowWhileItsDialogIsOpenIsSafe_data();
    void unloadingTheMainWindowWhileItsDialogIsOpenIsSafe();
    void unloadingTheMainWindowWhileItsLoadShowsBasicInstructionsIsSafe();
};

// Follows the switch through two windows. The column runs against the tick: 0 shows the box
// ticked, 1 shows it unticked. Unticking turns 0 into 1 and ticking turns 1 back into 0, in both
// cases when the window closes and not at the click.
void TestHelpWindows::numInstallsRoundTrip()
{
    Harness h;
    QVERIFY(h.fx->openConnections());
    // Set by hand so that the first window starts ticked, whatever the fixture's collection holds.
    QVERIFY(h.fx->databases().adoMainConn->execute(QStringLiteral("update System set numInstalls = 0")));

    frmBasicInstr* b = frmBasicInstr::showModeless(h.fx->session(), nullptr);
    QCOMPARE(b->windowTitle(), QStringLiteral(" Arquebel- Basic Instructions"));
    QVERIFY(b->chkDisplayAtStartup->isChecked());
    QVERIFY(h.prompts.shown().isEmpty());   // the load's own tick is not the user's
    b->chkDisplayAtStartup->click();
    QCOMPARE(h.prompts.texts(), QStringList{kNotAtStartup});
    QCOMPARE(h.prompts.last().title, arq::applicationTitle());
    QCOMPARE(h.scalar(QStringLiteral("select numInstalls from System")).value().toInt(), 0);   // nothing written yet
    QTest::mouseClick(b->cmdCancel, Qt::LeftButton);
    // Waits with the event loop running until the window is gone, since the stored value is read
    // right after it.
    QTRY_VERIFY(!frmBasicInstr::current());
    QCOMPARE(h.scalar(QStringLiteral("select numInstalls from System")).value().toInt(), 1);

    // Drops the message of the first window, so that the check for no prompts below speaks of the
    // second one alone.
    h.prompts.clear();
    b = frmBasicInstr::showModeless(h.fx->session(), nullptr);
    QVERIFY(!b->chkDisplayAtStartup->isChecked());
    b->chkDisplayAtStartup->click();   // ticking shows nothing
    QVERIFY(h.prompts.shown().isEmpty());
    // Closed by close() here and by the Cancel button above: both ways must store the change.
    b->close();
    QTRY_VERIFY(!frmBasicInstr::current());
    QCOMPARE(h.scalar(QStringLiteral("select numInstalls from System")).value().toInt(), 0);
}

// Starts from 7, a value the switch itself does not store in the round trip above. A needless
// write on closing would replace it with 1 and show. 7 also proves that a number other than 1
// leaves the box unticked.
void TestHelpWindows::unchangedSwitchWritesNothing()
{
    Harness h;
    QVERIFY(h.fx->openConnections());
    QVERIFY(h.fx->databases().adoMainConn->execute(QStringLiteral("update System set numInstalls = 7")));
    frmBasicInstr* b = frmBasicInstr::showModeless(h.fx->session(), nullptr);
    QVERIFY(!b->chkDisplayAtStartup->isChecked());
    b->close();
    QTRY_VERIFY(!frmBasicInstr::current());
    QCOMPARE(h.scalar(QStringLiteral("select numInstalls from System")).value().toInt(), 7);
}

// The same click as in the round trip, but the main window is unloaded instead of the instructions
// being closed. An ordinary close would store 1; here the column must stay 0, though the message
// at the click was still shown, once.
void TestHelpWindows::closingMainWindowDiscardsOpenChange()
{
    Harness h;
    QVERIFY(h.open());
    // Prompts raised while the main window opened are dropped, because the last check compares the
    // whole list.
    h.prompts.clear();
    QVERIFY(h.fx->databases().adoMainConn->execute(QStringLiteral("update System set numInstalls = 0")));
    arqtest::shellControl<QAction>(h.w(), "mnuBasicInstructions")->trigger();
    frmBasicInstr* b = frmBasicInstr::current();
    QVERIFY(b);
    b->chkDisplayAtStartup->click();
    arq::unloadMainWindow();
    QTRY_VERIFY(!frmBasicInstr::current());
    QCOMPARE(h.scalar(QStringLiteral("select numInstalls from System")).value().toInt(), 0);
    QCOMPARE(h.prompts.texts(), QStringList{kNotAtStartup});
}

void TestHelpWindows::basicInstructionsModalAtLoad()
{
    Harness h;
    h.fx->session().setShowBasicInstructions(true);
    bool ticked = false;
    // Queued before open(), since the load shows the dialog inside that call. The tick is copied
    // out while the handler has the dialog in hand and is checked once open() has returned.
    h.prompts.queueDialog([&](QDialog* d) {
        ticked = static_cast<frmBasicInstr*>(d)->chkDisplayAtStartup->isChecked();
        return int(QDialog::Accepted);
    });
    QVERIFY(h.open());
    QCOMPARE(h.prompts.shown().first().kind, QStringLiteral("dialog"));
    QCOMPARE(h.prompts.shown().first().defaultValue, QStringLiteral("frmBasicInstr"));
    QVERIFY(ticked);
}

void TestHelpWindows::supportLinkGoesToUrlOpener()
{
    Harness h;
    OpenedUrls opened;
    frmSupport s;
    QCOMPARE(s.windowTitle(), QStringLiteral(" Arquebel - Support"));
    QVERIFY(s.cmdCancel->isDefault());
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QTest::mouseClick(s.lblURL0, Qt::LeftButton);
    // The expected address comes from linkAddress() rather than a literal, because a stored
    // setting can replace it, as linkAddressIsASetting shows.
    QCOMPARE(opened.urls, QList<QUrl>{QUrl(arq::linkAddress(QStringLiteral("support")))});
    QVERIFY(s.lblURL0->visited());
    QCOMPARE(s.lblURL0->palette().color(QPalette::WindowText), QColor(125, 2, 113));
    QTest::keyClick(&s, Qt::Key_Escape);
    QVERIFY(!s.isVisible());
}

// Nine labels, two of them (1 and 2) hidden, yet all nine must still lead to a valid https
// address.
void TestHelpWindows::candrLinks()
{
    Harness h;
    OpenedUrls opened;
    frmAboutCandRLic c;
    QCOMPARE(c.windowTitle(), QStringLiteral(" Arquebel- About C&R Licenses"));
    QCOMPARE(c.lblURL.size(), 9);
    c.show();
    QVERIFY(!c.lblURL[1]->isVisible());
    QVERIFY(!c.lblURL[2]->isVisible());
    QCOMPARE(c.lblURL[0]->text(), QStringLiteral("BATFE Firearms Curios and Relics Reference Page"));
    QCOMPARE(c.lblURL[8]->text(), QStringLiteral("Arquebel Software"));
    QVERIFY(c.lblURL[3]->text().endsWith(QStringLiteral(" Home Page")));
    QVERIFY(c.txtQuotation->toPlainText().endsWith(
        QStringLiteral("\n\nFederal Firearms Regulations Reference Guide, 2000, ATF P 5300.4(01-00), page 120")));
    // Opened by call and not by a mouse click, so that the hidden labels are covered too. The
    // last, index 8, must be the home address.
    for (arq::LinkLabel* l : c.lblURL)
        l->openLink();
    QCOMPARE(opened.urls.size(), 9);
    QCOMPARE(opened.urls.last(), QUrl(arq::linkAddress(QStringLiteral("home"))));
    for (const QUrl& u : opened.urls)
        QVERIFY2(u.isValid() && u.scheme() == u"https", qPrintable(u.toString()));
    // Nothing is written into the data folder for the links.
    QVERIFY(QDir(arq::dataFolder()).entryList({QStringLiteral("*.URL")}, QDir::Files).isEmpty());
}

void TestHelpWindows::aboutWindowAndSystemInformation()
{
    Harness h;
    OpenedUrls opened;
    frmAbout a;
    QCOMPARE(a.windowTitle(), QStringLiteral("About Arquebel Software"));
    QCOMPARE(a.lblTitle->text(), QStringLiteral("Arquebel Software"));
    // Exactly three numbers and nothing after them: "Version 1.2.3" matches, "Version 1.2" does
    // not.
    QVERIFY(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+$")).match(a.lblVersion->text()).hasMatch());
    QCOMPARE(a.lblDescription->text(), QStringLiteral("Your gun collection management and enjoyment software."));
    QCOMPARE(a.lblDisclaimer->text(),
             QStringLiteral("Warning:  Do not use for BATFE recordkeeping without prior BATFE Approval."));
    QCOMPARE(a.cmdSysInfo->text(), QStringLiteral("&System Info..."));
    a.show();
    QVERIFY(!a.fraSysInfo->isVisible());
    QTest::mouseClick(a.cmdSysInfo, Qt::LeftButton);
    QVERIFY(a.fraSysInfo->isVisible());
    const QString info = a.lblSysInfo->text();
    // qVersion() gives the Qt library the program is running on, which can differ from the one it
    // was built with.
    QVERIFY(info.contains(QStringLiteral("Qt version: ") + QLatin1String(qVersion())));
    QVERIFY(info.contains(QStringLiteral("SQLite version: ")));
    QVERIFY(info.contains(QStringLiteral("Data folder: ") + QDir::toNativeSeparators(arq::dataFolder())));
    QTest::mouseClick(a.lblURL0, Qt::LeftButton);
    QCOMPARE(opened.urls.size(), 1);
    QTest::mouseClick(a.cmdOK, Qt::LeftButton);
    QVERIFY(!a.isVisible());
    // The system information appears in the window's own frame, so no message box may have been
    // recorded.
    QVERIFY(h.prompts.shown().isEmpty());
}

// Writes another support address into the user's settings, opens the link, then puts the settings
// back. The comparison stands last on purpose: a failing QCOMPARE returns from the function at
// once, and placed earlier it would leave the test address behind.
void TestHelpWindows::linkAddressIsASetting()
{
    Harness h;
    QSettings s(QStringLiteral("Arquebel"), QStringLiteral("Arquebel"));
    // Invalid when the key does not exist. The key is then removed at the end, as writing an empty
    // value back would leave a key that was not there before.
    const QVariant before = s.value(QStringLiteral("links/support"));
    s.setValue(QStringLiteral("links/support"), QStringLiteral("https://example.org/help-desk"));
    // Writes the value out now, so that it does not wait for the event loop before the window
    // below looks it up.
    s.sync();
    OpenedUrls opened;
    {
        frmSupport w;
        w.lblURL0->openLink();
    }
    if (before.isValid())
        s.setValue(QStringLiteral("links/support"), before);
    else
        s.remove(QStringLiteral("links/support"));
    QCOMPARE(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/help-desk"))});
}

// Goes through the Help menu in two ways. About, Support and C and R are modal, so the harness's
// prompts record them by kind and name instead of running them; Contents and Basic Instructions
// leave real windows open, which are checked and closed here.
void TestHelpWindows::helpMenuCommands()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    h.prompts.clear();
    arqtest::shellControl<QAction>(w, "mnuAbout")->trigger();
    arqtest::shellControl<QAction>(w, "mnuSupport")->trigger();
    arqtest::shellControl<QAction>(w, "mnuCandR")->trigger();
    QStringList dialogs;
    for (const arq::PromptRecord& r : h.prompts.shown())
        dialogs << r.kind + QLatin1Char(':') + r.defaultValue;
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    QCOMPARE(dialogs, (QStringList{"dialog:frmAbout", "dialog:frmSupport", "dialog:frmAboutCandRLic"}));

    h.prompts.clear();
    arqtest::shellControl<QAction>(w, "mnuContents")->trigger();
    QCOMPARE(h.prompts.texts(), QStringList{QStringLiteral("Please close this message box and then press F1 for help.")});
    QCOMPARE(h.prompts.last().title, QStringLiteral("ARQB Help Information"));
    QCOMPARE(h.prompts.last().icon, arq::Icon::Information);
    QVERIFY(arq::frmHelp::current());
    QCOMPARE(arq::frmHelp::current()->txtHelp->source(), QUrl(arq::helpPageUrl()));
    arq::frmHelp::current()->close();

    arqtest::shellControl<QAction>(w, "mnuBasicInstructions")->trigger();
    QVERIFY(frmBasicInstr::current());
    QVERIFY(frmBasicInstr::current()->isVisible());
    QVERIFY(!frmBasicInstr::current()->isModal());
    frmBasicInstr::current()->close();
}

void TestHelpWindows::f1OpensPageOfCurrentTab()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    w->SSTab1->setCurrentIndex(0);
    // The window must be active before the key is sent, so that F1 arrives as it would from the
    // user. Tab 0 then has to give pictures.html and not the general page that Contents opens.
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_F1);
    QTRY_VERIFY(arq::frmHelp::current());
    QCOMPARE(arq::frmHelp::current()->txtHelp->source(), QUrl(arq::helpPageUrl(QStringLiteral("pictures.html"))));
    // Looks at the text as well as the address, so a page that failed to load does not pass.
    QVERIFY(arq::frmHelp::current()->txtHelp->toPlainText().contains(QStringLiteral("Pictures tab")));
    arq::frmHelp::current()->close();
}

// F1 also works while a modal window of the program blocks the main window.
void TestHelpWindows::f1OpensHelpInModalWindow()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // On the stack although w is its parent: declared after the harness, it is destroyed first, so
    // the main window never tries to delete it.
    frmAbout about(w);
    // Made modal and shown with show(), because exec() would hold the test here until the window
    // closed.
    about.setWindowModality(Qt::ApplicationModal);
    about.show();
    QApplication::setActiveWindow(&about);
    QVERIFY(QTest::qWaitForWindowActive(&about));
    QTest::keyClick(about.cmdOK, Qt::Key_F1);
    QTRY_VERIFY(arq::frmHelp::current());
    QCOMPARE(arq::frmHelp::current()->txtHelp->source(), QUrl(arq::helpPageUrl()));
    // An application-modal window blocks input to windows that are not its children. The help must
    // therefore belong to About, not to the main window, to be usable.
    QCOMPARE(arq::frmHelp::current()->parentWidget(), &about);
    QVERIFY(about.isVisible());
    arq::frmHelp::current()->close();
}

// Reads the pages from the program's resources and needs no collection. Each href must be exactly
// a name in the list: "receipt.html" passes, while "receipt.html#top" or a web address would fail.
void TestHelpWindows::helpPagesLinkToExistingPages()
{
    const QStringList pages = arq::helpPages();
    QVERIFY(pages.contains(QStringLiteral("index.html")));
    for (const char* tab : {"pictures", "description", "receipt", "disposition", "listedits", "statistics"})
        QVERIFY(pages.contains(QLatin1String(tab) + QStringLiteral(".html")));
    const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    for (const QString& page : pages) {
        QFile f(QStringLiteral(":/help/") + page);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        QVERIFY2(html.contains(QStringLiteral("<h1>")), qPrintable(page));
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            QVERIFY2(pages.contains(target), qPrintable(page + QStringLiteral(" -> ") + target));
        }
    }
}

// Each row holds the object name of a window. The test uses it both to choose how to open the
// window and to recognise it once it is modal.
void TestHelpWindows::unloadingTheMainWindowWhileItsDialogIsOpenIsSafe_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("About") << "frmAbout";
    QTest::newRow("Support") << "frmSupport";
    QTest::newRow("C and R") << "frmAboutCandRLic";
    QTest::newRow("Basic Instructions") << "frmBasicInstr";
    QTest::newRow("Thumbnails") << "frmPicThumbs";
    QTest::newRow("Tab captions") << "frmChangeTabs";
}

// The main window is unloaded (the session ending) while one of its own modal
// windows is open: the window goes with it, nothing is written (the Basic
// Instructions switch ticked in it is dropped) and nothing touches the
// windows that are gone.
void TestHelpWindows::unloadingTheMainWindowWhileItsDialogIsOpenIsSafe()
{
    QFETCH(QString, dialog);
    Harness h;
    QVERIFY(h.open());
    // With 1 the box starts unticked, so the click below ticks it. An ordinary close would then
    // store 0, and the 1 found at the end proves that the change was dropped.
    QVERIFY(h.fx->databases().adoMainConn->execute(QStringLiteral("update System set numInstalls = 1")));
    // Becomes null when the main window is deleted, which is how the end of the test can ask about
    // it without touching it.
    const QPointer<frmCollection> w = h.w();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The harness's prompts would only record a dialog, as in helpMenuCommands. This test needs
    // the real one, with its modal loop running while the main window goes.
    arq::setPrompts(nullptr);
    const arqtest::RealDialogs dialogs;
    // Turns away a modal window other than the row's. In the right one it first leaves an unsaved
    // change where there is something to change, so that the checks below can tell a dropped
    // change from none.
    arqtest::CloseWhileModal closer(w, [&](QWidget* modal) {
        if (modal->objectName() != dialog)
            return false;
        if (auto* b = qobject_cast<frmBasicInstr*>(modal))
            b->chkDisplayAtStartup->click();
        if (auto* tabs = qobject_cast<frmChangeTabs*>(modal))
            tabs->txtNewTabLabel[0]->setText(QStringLiteral("Typed Caption"));
        return true;
    });
    // Set before the dialog is opened, because the calls below do not return until the dialog has
    // ended.
    closer.closeBy([] { arq::unloadMainWindow(); });
    if (dialog == QLatin1String("frmAbout"))
        arqtest::shellControl<QAction>(w, "mnuAbout")->trigger();
    else if (dialog == QLatin1String("frmSupport"))
        arqtest::shellControl<QAction>(w, "mnuSupport")->trigger();
    else if (dialog == QLatin1String("frmAboutCandRLic"))
        arqtest::shellControl<QAction>(w, "mnuCandR")->trigger();
    else if (dialog == QLatin1String("frmBasicInstr"))
        frmBasicInstr::showModal(w->session(), w);
    else if (dialog == QLatin1String("frmChangeTabs"))
        arqtest::shellControl<QAction>(w, "mnuOptionsTabCaptions")->trigger();
    else
        frmPicThumbs::showThumbnails(*w);
    QVERIFY(closer.dialogWentWithWindow());
    QVERIFY(!w);
    QVERIFY(!frmBasicInstr::current());
    QCOMPARE(h.scalar(QStringLiteral("select numInstalls from System")).value().toInt(), 1);
    // The caption typed in the tab captions row must not have reached the start-up file; in the
    // other rows nothing was typed.
    QVERIFY(!h.readStartupIni().join(QLatin1Char('\n')).contains(QLatin1String("Typed Caption")));
}

// The main window is unloaded (the session ending) while the Basic
// Instructions its load opened are open: the load stops there and says so,
// and nothing touches the window that is gone.
void TestHelpWindows::unloadingTheMainWindowWhileItsLoadShowsBasicInstructionsIsSafe()
{
    Harness h;
    // Only the connections are opened, not the main window through h.open(): the test calls load()
    // itself to see what it returns.
    QVERIFY(h.fx->openConnections());
    h.fx->session().setAccessLevel(QStringLiteral("3"));
    h.fx->session().setShowBasicInstructions(true);
    const QPointer<frmCollection> w = h.w();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    arq::setPrompts(nullptr);
    const arqtest::RealDialogs dialogs;
    arqtest::CloseWhileModal closer(w, [](QWidget* modal) { return qobject_cast<frmBasicInstr*>(modal) != nullptr; });
    closer.closeBy([] { arq::unloadMainWindow(); });
    // load() is still running when the window it belongs to is unloaded. It must come back with
    // false, and after that the window is asked about through the QPointer alone.
    QVERIFY(!w->load());
    QVERIFY(closer.dialogWentWithWindow());
    QVERIFY(!w);
    QVERIFY(!(arq::loadedMainWindow() != nullptr));
    QVERIFY(!frmBasicInstr::current());
}

// Supplies main() with a QApplication, which the windows need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestHelpWindows)
#include "tst_help_windows.moc"
