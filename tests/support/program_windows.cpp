/*
 * Holds the table of windows and opens the windows of one row. A row's how picks the route: check
 * the main window itself, trigger a menu action, press a button, go through the report wizard, or
 * construct the window directly. The routes share one Opened, which shows a window, lets its
 * events run, records its objectName and calls the test's check. Windows that a command opens
 * reach it through a WindowWalk. The recorded names are returned in the order the windows were
 * shown; the row's window column is not read here.
 */
#include "support/program_windows.h"

#include "support/fixtures.h"
#include "support/window_walk.h"

#include "app/frmSplash.h"
#include "core/frmChangeName.h"
#include "core/frmLogin.h"
#include "custom_fields/custom_field_windows.h"
#include "export_import/frmExpImp.h"
#include "main_window/frmCollection.h"
#include "report_wizard/frmFormat.h"
#include "report_wizard/frmWizard.h"
#include "report_wizard/report_windows.h"
#include "transactions/frmNewName.h"
#include "transactions/frmSelectPerson.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <utility>

namespace arqtest {

namespace {

// Several passes, because handling one event can queue others, such as the layout and paint work
// that follows a show.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The windows a command opens, each shown and checked.
struct Opened {
    Opened(arq::ScriptedPrompts& p, const std::function<void(QWidget*)>& c) : prompts(p), checkShown(c) {}
    arq::ScriptedPrompts& prompts;
    const std::function<void(QWidget*)>& checkShown;
    QStringList names;
    // A step to take from within the first window checked, while that window is still open. It has
    // to be set before run(), because check() uses it up.
    std::function<void(QWidget*)> inside;

    // The name is recorded and the test's check called before inside runs, so an outer window is
    // listed ahead of those it leads to. A nested run() comes back into this method on the same
    // object; inside is emptied before it is called, so the nested window does not start it again.
    void check(QWidget* window)
    {
        window->show();
        settle();
        names << window->objectName();
        checkShown(window);
        // Once: on the first window, to open what it leads to.
        if (inside)
            std::exchange(inside, nullptr)(window);
    }
    // May be called from inside while an outer run() is still under way. The prompts are cleared
    // after each command, nested ones included, so that nothing left in them carries over to the
    // next.
    void run(const std::function<void()>& command)
    {
        WindowWalk(prompts, [this](QWidget* t, const QString&) { check(t); }).run(QString(), command);
        prompts.clear();
    }
};

} // namespace

// What control means depends on how: an objectName for menu and button rows, a keyword for wizard
// and own rows. The tab is used just by the button, headings and view rows; elsewhere it is 0 and
// ignored.
void addProgramWindowRows()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("window");
    auto row = [](const char* name, const char* how, const char* control, int tab, const char* window) {
        QTest::newRow(name) << QString::fromLatin1(how) << QString::fromLatin1(control) << tab
                            << QString::fromLatin1(window);
    };
    row("main window", "main", "", 0, "frmCollection");
    row("users", "menu", "mnuUserMgt", 0, "frmUsers");
    row("utilities", "menu", "mnuDBUtilities", 0, "frmUtilities");
    row("FFL", "menu", "mnuFFLEditData", 0, "frmFFLDataEntry");
    row("tab labels", "menu", "mnuOptionsTabCaptions", 0, "frmChangeTabs");
    row("basic instructions", "menu", "mnuBasicInstructions", 0, "frmBasicInstr");
    row("support", "menu", "mnuSupport", 0, "frmSupport");
    row("about", "menu", "mnuAbout", 0, "frmAbout");
    row("C and R licenses", "menu", "mnuCandR", 0, "frmAboutCandRLic");
    row("report wizard", "menu", "mnuRubrion", 0, "frmWizard");
    row("C and R criteria", "menu", "mnuCandRCriteria", 0, "frmReportCriteria");
    row("custom picture fields", "button", "cmdCustomPicture", 0, "Fields");
    row("custom firearm fields", "button", "cmdCustomFirearm", 1, "Fields");
    row("custom receipt fields", "button", "cmdCustomReceipt", 2, "Fields");
    row("custom field headings", "headings", "cmdCustomFirearm", 1, "Headings");
    row("receipt new person", "button", "cmdRecNewPerson", 2, "frmNewName");
    row("field trips", "button", "cmdFieldItem", 1, "frmMaintGridArray");
    row("maintenance", "button", "cmdMaintenanceHistory", 1, "frmMaintGridArray");
    row("load data", "button", "cmdLoadDataHistory", 1, "frmMaintGridArray3");
    row("ammunition", "button", "cmdAmmoHistory", 1, "frmMaintGridArray3");
    row("gunsmithing", "button", "cmdGunsmithHistory", 1, "frmMaintGridArrayPrint");
    row("data sheets", "button", "cmdDataSheetItem", 1, "frmGridForm");
    row("accessories", "button", "cmdAccessories", 1, "frmGridArrayAdd");
    row("wish list", "button", "cmdWishlist", 1, "frmMaintGridArrayPrint");
    // In a view row the control sits in the window that cmdFieldItem opens, not on the main
    // window.
    row("history all items", "view", "cmdPrintAll", 1, "frmMaintGridArrayPrint");
    row("wizard criteria", "wizard", "criteria", 0, "frmXTReportCriteria");
    row("wizard format", "wizard", "format", 0, "frmFormat");
    row("wizard font", "wizard", "font", 0, "frmFontDialog");
    row("wizard export", "wizard", "export", 0, "frmExportReport");
    row("export", "own", "export", 0, "frmExpImp");
    row("import", "own", "import", 0, "frmExpImp");
    row("login", "own", "login", 0, "frmLogin");
    row("splash", "own", "splash", 0, "frmSplash");
    row("change name", "own", "change name", 0, "frmChangeName");
    row("new person", "own", "new person", 0, "frmNewName");
    row("select person", "own", "select person", 0, "frmSelectPerson");
}

// An action that is not found, a button that cannot be pressed or a wizard that does not open
// gives an empty list instead of a crash, so the caller has to look at the names returned. A how
// that matches no branch is treated as an own row, and there a control that matches none opens
// frmSelectPerson.
QStringList openRowWindows(frmCollection* w, CollectionFixture& fx, arq::ScriptedPrompts& prompts,
                           arq::wizard::WizardHolder& wizard, const QString& how, const QString& control, int tab,
                           const std::function<void(QWidget*)>& check)
{
    Opened opened(prompts, check);
    if (how == u"main") {
        opened.check(w);
    } else if (how == u"menu") {
        w->show();
        settle();
        if (auto* action = w->findChild<QAction*>(control))
            opened.run([action] { action->trigger(); });
    } else if (how == u"button" || how == u"headings" || how == u"view") {
        w->show();
        // The tab comes first: a button on a page that is not current is not visible, and the test
        // below would then give up on it.
        w->SSTab1->setCurrentIndex(tab);
        settle();
        const QString button = how == u"view" ? QStringLiteral("cmdFieldItem") : control;
        auto* b = w->findChild<QPushButton*>(button);
        if (!b || !b->isVisible() || !b->isEnabled())
            return opened.names;
        if (how == u"headings")
            opened.inside = [&opened](QWidget* t) {
                // If the first window is of another type nothing more is opened, and the names end
                // with that window.
                if (auto* fields = qobject_cast<frmCustomFields*>(t)) {
                    opened.run([fields] { fields->cmdColumnHeadings->click(); });
                }
            };
        if (how == u"view")
            opened.inside = [&opened, control](QWidget* t) {
                // The visibility test works here because check() has already shown the window that
                // holds the button.
                if (auto* view = t->findChild<QPushButton*>(control); view && view->isVisible()) {
                    opened.run([view] { view->click(); });
                }
            };
        opened.run([b] { b->click(); });
    } else if (how == u"wizard") {
        arq::wizard::launchWizard(fx.session(), wizard);
        arq::wizard::frmWizard* wz = wizard.window;
        if (!wz)
            return opened.names;
        // The wizard is itself checked, so its name comes first in the list of each wizard row.
        opened.check(wz);
        if (control == u"criteria") {
            // Every field chosen, and the steps gone through to the column order.
            for (int step = 0; step < 6; ++step) {
                // Steps 0 to 5 are visited in order, with events handled after each; the fields
                // are selected at step 2, before the later steps are entered.
                wz->setStep(step);
                settle();
                if (step == 2)
                    wz->cmdSelectAll->click();
            }
            opened.run([wz] { wz->setCriteria(); });
        }
        else if (control == u"format")
            opened.run([wz] { wz->webPage(); });
        else if (control == u"export")
            opened.run([wz] { wz->exportReport(); });
        else {
            // Set after the wizard's own check, which would otherwise have used it up. It
            // therefore meets the format window that webPage() opens, and the font dialog is
            // opened from there: the names run wizard, format, font.
            opened.inside = [&opened](QWidget* t) {
                if (auto* format = qobject_cast<arq::wizard::frmFormat*>(t)) {
                    opened.run([format] { format->chooseFont(format->txtSetTitleFont); });
                }
            };
            opened.run([wz] { wz->webPage(); });
        }
        // The wizard outlives this function through its holder, so it is closed here and the
        // closing handled before the next row.
        wz->close();
        settle();
    } else if (control == u"export" || control == u"import") {
        // A local window, destroyed at the end of its branch, as are the login, name and person
        // windows below.
        frmExpImp own(*fx.databases().adoMainConn,
                      control == u"export" ? frmExpImp::Mode::Export : frmExpImp::Mode::Import, fx.path());
        opened.check(&own);
    } else if (control == u"login") {
        frmLogin own(fx.session());
        opened.check(&own);
    } else if (control == u"splash") {
        opened.check(frmSplash::instance());
        // The splash is a shared instance, not a local, so it has to be unloaded explicitly.
        frmSplash::unload();
    } else if (control == u"change name") {
        frmChangeName own;
        opened.check(&own);
    } else if (control == u"new person") {
        frmNewName own;
        opened.check(&own);
    } else {
        frmSelectPerson own;
        opened.check(&own);
    }
    return opened.names;
}

} // namespace arqtest
