// Every window the program opens lies within the available area of its
// screen: the main window on each of its pages, the windows its menus and
// buttons open, the history windows, the custom-field windows, the report
// wizard and its dialogs, the export and import window and the windows of
// the start-up. CTest runs it on the default screen and on a 1,024 x 768 one
// at 168 dpi, where every font in points is 175 % of its size at 96 dpi and
// every design in twips as much larger (ARQ_WINDOW_SIZES_DPI names it).
#include "mainwin_harness.h"
#include "support/description_controls.h"
#include "support/party_controls.h"
#include "support/pictures_controls.h"
#include "support/shell_controls.h"
#include "support/window_walk.h"

#include "app/frmSplash.h"
#include "core/frmChangeName.h"
#include "core/frmLogin.h"
#include "custom_fields/custom_field_windows.h"
#include "export_import/frmExpImp.h"
#include "report_wizard/frmFormat.h"
#include "report_wizard/frmWizard.h"
#include "report_wizard/report_windows.h"
#include "transactions/frmNewName.h"
#include "transactions/frmSelectPerson.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <utility>

using namespace mainwintest;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QString placeOf(const QWidget* window)
{
    const QRect f = window->frameGeometry();
    return QStringLiteral("%1: %2 x %3 at %4,%5").arg(window->objectName()).arg(f.width()).arg(f.height()).arg(f.x()).arg(f.y());
}

// The windows a command opens, each checked while it is shown: its frame
// within the screen's available area.
struct Opened {
    explicit Opened(arq::ScriptedPrompts& p) : prompts(p) {}
    arq::ScriptedPrompts& prompts;
    QStringList names;
    QStringList outside;
    std::function<void(QWidget*)> inside;

    void check(QWidget* window)
    {
        window->show();
        settle();
        names << window->objectName();
        const QRect room = window->screen()->availableGeometry();
        if (!room.contains(window->frameGeometry()))
            outside << placeOf(window) + QStringLiteral(", screen %1 x %2").arg(room.width()).arg(room.height());
        // Once: on the first window, to open what it leads to.
        if (inside)
            std::exchange(inside, nullptr)(window);
    }
    void run(const std::function<void()>& command)
    {
        arqtest::WindowWalk(prompts, [this](QWidget* t, const QString&) { check(t); }).run(QString(), command);
        prompts.clear();
    }
};

} // namespace

class TestWindowSizes : public QObject {
    Q_OBJECT

private slots:
    void screenIsTheOneAsked();
    void windowWithinTheScreen_data();
    void windowWithinTheScreen();

private:
    arq::PreviewGridKeeper m_previewGrid;
    arq::wizard::WizardHolder m_wizard{m_previewGrid};
};

// The run on the small screen (ARQ_WINDOW_SIZES_DPI) has it.
void TestWindowSizes::screenIsTheOneAsked()
{
    if (!qEnvironmentVariableIsSet("ARQ_WINDOW_SIZES_DPI"))
        return;
    QWidget probe;
    QCOMPARE(probe.logicalDpiY(), qEnvironmentVariableIntValue("ARQ_WINDOW_SIZES_DPI"));
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
}

void TestWindowSizes::windowWithinTheScreen_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("window");   // its objectName, or a part of it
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

// The window's frame lies within the screen's available area; the main
// window, at the first start, opens so, and its pages scroll where they
// need more room, with no more than one scroll bar each way.
void TestWindowSizes::windowWithinTheScreen()
{
    QFETCH(QString, how);
    QFETCH(QString, control);
    QFETCH(int, tab);
    QFETCH(QString, window);
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    Opened opened(h.prompts);
    if (how == u"main") {
        // The first start: no place kept yet.
        QVERIFY(!QFile::exists(h.startupIni()));
        opened.check(w);
        for (int i = 0; i < w->SSTab1->count(); ++i) {
            w->SSTab1->setCurrentIndex(i);
            settle();
            int vertical = 0, horizontal = 0;
            for (QWidget* a = w->SSTab1->currentWidget(); a && a != w; a = a->parentWidget())
                if (auto* s = qobject_cast<QAbstractScrollArea*>(a)) {
                    vertical += s->verticalScrollBar()->isVisible();
                    horizontal += s->horizontalScrollBar()->isVisible();
                }
            QVERIFY2(vertical <= 1 && horizontal <= 1, qPrintable(w->SSTab1->tabText(i)));
        }
    } else if (how == u"menu") {
        w->show();
        settle();
        auto* action = w->findChild<QAction*>(control);
        QVERIFY2(action, qPrintable(control));
        opened.run([action] { action->trigger(); });
    } else if (how == u"button" || how == u"headings" || how == u"view") {
        w->show();
        w->SSTab1->setCurrentIndex(tab);
        settle();
        const QString button = how == u"view" ? QStringLiteral("cmdFieldItem") : control;
        auto* b = w->findChild<QPushButton*>(button);
        QVERIFY2(b && b->isVisible() && b->isEnabled(), qPrintable(button));
        if (how == u"headings")
            opened.inside = [&opened](QWidget* t) {
                if (auto* fields = qobject_cast<frmCustomFields*>(t)) {
                    opened.run([fields] { fields->cmdColumnHeadings->click(); });
                }
            };
        if (how == u"view")
            opened.inside = [&opened, control](QWidget* t) {
                if (auto* view = t->findChild<QPushButton*>(control); view && view->isVisible()) {
                    opened.run([view] { view->click(); });
                }
            };
        opened.run([b] { b->click(); });
    } else if (how == u"wizard") {
        arq::wizard::launchWizard(h.fx->session(), m_wizard);
        arq::wizard::frmWizard* wz = m_wizard.window;
        QVERIFY(wz);
        opened.check(wz);
        if (control == u"criteria") {
            // Every field chosen, and the steps gone through to the column order.
            for (int step = 0; step < 6; ++step) {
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
            opened.inside = [&opened](QWidget* t) {
                if (auto* format = qobject_cast<arq::wizard::frmFormat*>(t)) {
                    opened.run([format] { format->chooseFont(format->txtSetTitleFont); });
                }
            };
            opened.run([wz] { wz->webPage(); });
        }
        wz->close();
        settle();
    } else if (control == u"export" || control == u"import") {
        frmExpImp own(*h.fx->databases().adoMainConn,
                      control == u"export" ? frmExpImp::Mode::Export : frmExpImp::Mode::Import, h.fx->path());
        opened.check(&own);
    } else if (control == u"login") {
        frmLogin own(h.fx->session());
        opened.check(&own);
    } else if (control == u"splash") {
        opened.check(frmSplash::instance());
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
    // The window the row is about opened (its name, or a part of it).
    QVERIFY2(!opened.names.filter(window).isEmpty(), qPrintable(opened.names.join(u',')));
    QVERIFY2(opened.outside.isEmpty(), qPrintable(opened.outside.join(u'\n')));
}

QTEST_MAIN(TestWindowSizes)
#include "tst_window_sizes.moc"
