// Every window the program opens shows its labels', buttons', boxes' and
// grid headers' texts whole and uncovered, or brings them into view with its
// scroll bars: the main window on each tab at its default size, at 800 x 500
// (pixels of a 96-dpi screen, and pixels of the screen) and at its smallest
// size, the windows its menus and buttons open, the history windows and their
// all-items views, the report wizard's steps and dialogs, the export and
// import window, the custom-field windows and the windows of the start-up.
// CTest runs it on the default screen and on a 120-dpi one (ARQ_TEXT_FIT_DPI
// names it). With ARQ_TEXT_FIT_SHOTS set to a folder, each window checked is
// saved there as a picture.
#include "support/pictures_controls.h"
#include "mainwin_harness.h"
#include "support/party_controls.h"
#include "support/text_fit.h"
#include "support/window_walk.h"
#include "support/shell_controls.h"

#include "core/frmChangeName.h"
#include "custom_fields/custom_field_windows.h"
#include "export_import/frmExpImp.h"
#include "report_wizard/frmFontDialog.h"
#include "report_wizard/frmFormat.h"
#include "report_wizard/rules/report_format.h"
#include "report_wizard/frmWizard.h"
#include "report_wizard/report_windows.h"
#include "report_wizard/frmGridArray.h"
#include "platform/widgets/twips.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "transactions/party_page.h"
#include "core/frmLogin.h"
#include "app/frmSplash.h"
#include "transactions/frmNewName.h"
#include "transactions/frmSelectPerson.h"
#include "lookups/rules/item_caption.h"
#include "support/description_controls.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace mainwintest;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QStringList checkShown(QWidget* window, const QString& where)
{
    window->show();
    settle();
    if (const QString shots = qEnvironmentVariable("ARQ_TEXT_FIT_SHOTS"); !shots.isEmpty()) {
        QString name = where + u' ' + window->objectName();
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        window->grab().save(QDir(shots).filePath(name + QStringLiteral(".png")));
    }
    QStringList problems;
    for (const QString& p : arqtest::textFitProblems(window))
        problems << where + QStringLiteral(": ") + p;
    return problems;
}

// The main window on each of its pages, none of its controls squeezed below
// its own size; where the window is meant to show its pages whole, also that
// it shows no scroll bar.
QStringList checkPages(frmCollection* w, const QString& size, bool whole = false)
{
    QStringList problems;
    for (int i = 0; i < w->SSTab1->count(); ++i) {
        w->SSTab1->setCurrentIndex(i);
        settle();
        const QString where = size + QStringLiteral(", tab ") + w->SSTab1->tabText(i);
        problems << checkShown(w, where);
        for (const QString& p : arqtest::squeezedControls(w))
            problems << where + QStringLiteral(": ") + p;
        // The window's scroll area, and the page's own where it has one.
        QList<QAbstractScrollArea*> scrolls{qobject_cast<QAbstractScrollArea*>(w->centralWidget())};
        if (auto* own = qobject_cast<QAbstractScrollArea*>(w->SSTab1->currentWidget()))
            scrolls << own;
        for (QAbstractScrollArea* scroll : scrolls) {
            if (whole && (scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible()))
                problems << where + QStringLiteral(": scrolls, the page does not show whole");
        }
    }
    return problems;
}

// The menu commands that open a window: every command but Exit and the
// options that only switch.
QList<QAction*> windowCommands(QMenu* menu)
{
    QList<QAction*> out;
    for (QAction* a : menu->actions()) {
        if (a->menu())
            out << windowCommands(a->menu());
        else if (!a->isSeparator() && !a->isCheckable() && a->objectName() != QLatin1String("mnuExit"))
            out << a;
    }
    return out;
}

// Checks the windows a command opens: a modal one while it is shown, the
// modeless ones once the command returned (then closes them). inside runs
// on each window opened, before it closes, to open the windows it leads to.
struct WindowWalk {
    explicit WindowWalk(arq::ScriptedPrompts& p) : prompts(p) {}
    arq::ScriptedPrompts& prompts;
    QStringList problems;
    QStringList opened;
    std::function<void(QWidget*, const QString&)> inside;

    void check(QWidget* t, const QString& how)
    {
        opened << t->objectName();
        problems << checkShown(t, how);
        if (inside)
            inside(t, how);
    }
    void run(const QString& how, const std::function<void()>& command)
    {
        arqtest::WindowWalk(prompts, [this](QWidget* t, const QString& shownHow) { check(t, shownHow); })
            .run(how, command);
    }
};

// The main window shown on one of its pages.
frmCollection* showOnTab(Harness& h, int tab)
{
    frmCollection* w = h.w();
    w->show();
    w->SSTab1->setCurrentIndex(tab);
    settle();
    return w;
}

// Clicks the buttons of a window that open views of their own.
void openViews(WindowWalk& walk, QWidget* window, const QString& how, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        auto* b = window->findChild<QPushButton*>(QLatin1String(name));
        if (b && b->isVisible() && b->isEnabled())
            walk.run(how + QStringLiteral(" > ") + b->text(), [b] { b->click(); });
    }
}

} // namespace

class TestTextFit : public QObject {
    Q_OBJECT

private slots:
    void screenHasTheDpiAsked();
    void checkFindsCutAndCoveredTexts();
    void mainWindowPages();
    void mainWindowResizedSmallInOneStep_data();
    void mainWindowResizedSmallInOneStep();
    void windowsOpenedFromTheMainWindow();
    void startupAndPersonWindows();
    void historyWindowsAndTheirViews();
    void reportWizardStepsAndDialogs();
    void exportImportAndCustomFieldWindows();
    void windowsGrowWithTheirFonts();

private:
    // The preview grid window the wizard's previews show in.
    arq::PreviewGridKeeper m_previewGrid;
    // The wizard's context and its window, as the main window keeps them.
    arq::wizard::WizardHolder m_wizard{m_previewGrid};
};

// The run on a screen of other than 96 dpi (ARQ_TEXT_FIT_DPI) has it.
void TestTextFit::screenHasTheDpiAsked()
{
    const int dpi = qEnvironmentVariableIsSet("ARQ_TEXT_FIT_DPI") ? qEnvironmentVariableIntValue("ARQ_TEXT_FIT_DPI") : 96;
    QWidget probe;
    QCOMPARE(probe.logicalDpiX(), dpi);
    QCOMPARE(probe.logicalDpiY(), dpi);
    QCOMPARE(probe.devicePixelRatio(), 1.0);
}

// The check itself: a label under a button, a label past the window's edge, a
// box lower than its line and a caption wider than its column are each found.
void TestTextFit::checkFindsCutAndCoveredTexts()
{
    QWidget window;
    window.setObjectName(QStringLiteral("sample"));
    window.resize(400, 300);
    auto* title = new QLabel(QStringLiteral("Maintenance Operations"), &window);
    title->setGeometry(0, 0, 300, 24);
    auto* button = new QPushButton(QStringLiteral("Print Preview"), &window);
    button->setGeometry(60, 0, 120, 24);
    auto* box = new QLineEdit(QStringLiteral("Report Title"), &window);
    box->setObjectName(QStringLiteral("txtReportTitle"));
    box->setGeometry(0, 40, 200, 8);
    auto* grid = new QTableView(&window);
    grid->setObjectName(QStringLiteral("DataGrid1"));
    grid->setGeometry(0, 60, 300, 200);
    QStandardItemModel model(1, 1);
    model.setHorizontalHeaderLabels({QStringLiteral("RoundsFiredSinceMaint")});
    grid->setModel(&model);
    grid->setColumnWidth(0, 40);
    // A label past the window's edge is cut; one a scroll bar brings into view is not.
    auto* edge = new QLabel(QStringLiteral("Go To Bar Code"), &window);
    edge->setGeometry(340, 270, 150, 24);
    auto* scroll = new QScrollArea(&window);
    scroll->setGeometry(310, 40, 80, 80);
    auto* inside = new QWidget;
    inside->resize(300, 60);
    (new QLabel(QStringLiteral("Storage Location"), inside))->setGeometry(100, 0, 200, 24);
    scroll->setWidget(inside);
    const QStringList problems = checkShown(&window, QStringLiteral("sample"));
    QCOMPARE(problems.filter(QStringLiteral("\"Go To Bar Code\": cut by the window's edge")).size(), 1);
    QCOMPARE(problems.filter(QStringLiteral("Storage Location")).size(), 0);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QCOMPARE(checkShown(&window, QStringLiteral("sample")).filter(QStringLiteral("\"Storage Location\": cut by")).size(), 1);
    QCOMPARE(problems.filter(QStringLiteral("\"Maintenance Operations\": covered by")).size(), 1);
    QCOMPARE(problems.filter(QStringLiteral("txtReportTitle \"Report Title\": needs")).size(), 1);
    QCOMPARE(problems.filter(QStringLiteral("DataGrid1 \"RoundsFiredSinceMaint\": column needs")).size(), 1);
}

void TestTextFit::mainWindowPages()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    settle();
    QStringList problems = checkPages(w, QStringLiteral("default size"), true);
    // The small size is 800 x 500 pixels of a 96-dpi screen, as many inches
    // on a screen of more dots per inch: there, as at the default size, each
    // page shows whole.
    w->resize(800 * w->logicalDpiX() / 96, 500 * w->logicalDpiY() / 96);
    settle();
    problems << checkPages(w, QStringLiteral("800 x 500"), true);
    // 800 x 500 pixels on this screen, whatever its dots per inch, and the
    // smallest size the window takes: what does not fit scrolls into view.
    w->resize(800, 500);
    settle();
    problems << checkPages(w, QStringLiteral("800 x 500 px"));
    w->resize(1, 1);
    settle();
    QCOMPARE(w->size(), w->minimumSize().expandedTo({1, 1}));
    problems << checkPages(w, QStringLiteral("smallest size"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestTextFit::mainWindowResizedSmallInOneStep_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("640 x 400") << QSize(640, 400);
    QTest::newRow("800 x 500") << QSize(800, 500);
}

// The window's first resize after it is shown takes it in one step from its
// default size to a small one (a window manager's snap to half the screen, a
// restore from maximised): what the pages need beyond the window scrolls.
void TestTextFit::mainWindowResizedSmallInOneStep()
{
    QFETCH(QSize, size);
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->resize(size);
    settle();
    QCOMPARE(w->size(), size);
    const QStringList problems = checkPages(w, QStringLiteral("%1 x %2 px in one step").arg(size.width()).arg(size.height()));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestTextFit::windowsOpenedFromTheMainWindow()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    settle();
    QStringList problems;
    QStringList opened;
    auto checkModal = [&](const QString& how) {
        h.prompts.queueDialog([&, how](QDialog* d) {
            opened << d->objectName();
            problems << checkShown(d, how);
            d->hide();
            return int(QDialog::Rejected);
        });
    };
    // Windows shown without waiting are checked once the command returned, and closed.
    auto checkModeless = [&](const QString& how, const QWidgetList& before) {
        settle();
        for (QWidget* t : QApplication::topLevelWidgets()) {
            if (before.contains(t) || !t->isVisible() || t == w || qobject_cast<QMenu*>(t))
                continue;
            opened << t->objectName();
            problems << checkShown(t, how);
            t->close();
        }
        settle();
    };

    QList<QAction*> commands;
    for (QAction* a : w->menuBar()->actions())
        if (a->menu())
            commands << windowCommands(a->menu());
    for (QAction* a : commands) {
        const QWidgetList before = QApplication::topLevelWidgets();
        checkModal(a->text());
        a->trigger();
        checkModeless(a->text(), before);
        h.prompts.clear();
    }

    // The buttons that open windows, each on the page that shows it.
    const struct {
        int tab;
        QPushButton* button;
    } buttons[] = {{0, arqtest::shellControl<QPushButton>(w, "cmdPicThumbs")},       {0, arqtest::picturesControl<QPushButton>(w, "cmdCustomPicture")},      {1, arqtest::descriptionControl<QPushButton>(w, "cmdCustomFirearm")},
                   {2, arqtest::partyControl<QPushButton>(w->tabReceipt, "cmdCustomReceipt")},   {2, arqtest::partyControl<QPushButton>(w->tabReceipt, "cmdRecNewPerson")},       {3, arqtest::partyControl<QPushButton>(w->tabDisposition, "cmdCustomDisposition")},
                   {3, arqtest::partyControl<QPushButton>(w->tabDisposition, "cmdDispNewPers")}};
    for (const auto& b : buttons) {
        w->SSTab1->setCurrentIndex(b.tab);
        settle();
        if (!b.button->isVisible() || !b.button->isEnabled())
            continue;
        const QWidgetList before = QApplication::topLevelWidgets();
        checkModal(b.button->text());
        b.button->click();
        checkModeless(b.button->text(), before);
        h.prompts.clear();
    }
    // The walk reached the windows of the menus.
    for (const char* name : {"frmUtilities", "frmUsers", "frmAbout", "frmChangeTabs"})
        QVERIFY2(opened.contains(QLatin1String(name)), qPrintable(opened.join(QLatin1Char(','))));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestTextFit::startupAndPersonWindows()
{
    Harness h;
    QVERIFY(h.open());
    QStringList problems;
    {
        frmLogin login(h.fx->session());
        problems << checkShown(&login, QStringLiteral("login"));
    }
    {
        frmSplash* splash = frmSplash::instance();
        problems << checkShown(splash, QStringLiteral("splash"));
        frmSplash::unload();
    }
    {
        frmChangeName change;
        problems << checkShown(&change, QStringLiteral("change name"));
    }
    {
        frmNewName person;
        problems << checkShown(&person, QStringLiteral("new person"));
    }
    {
        frmSelectPerson select;
        problems << checkShown(&select, QStringLiteral("select person"));
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// An item whose selector caption is as long as the selector builds one:
// every caption column at its full 50 characters, the serial number one word,
// and a 19-digit key.
namespace {
qint64 addItemWithTheLongestCaption(const QString& collectionPath)
{
    const qint64 key = 9000000000000000001;
    arq::db::Connection c;
    return c.open(collectionPath)
                   && c.execute(QStringLiteral("INSERT INTO Firearm (seqKey, Manufacturer, Model, Type, CalOrGauge, "
                                               "SerialNo, Importer) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                {key, QStringLiteral("Beretta USA Corporation Accokeek Maryland Division"),
                                 QStringLiteral("Model 1934 Brevettata Commemorative Engraved Editn"),
                                 QStringLiteral("Semi-Automatic Pistol With Factory Wooden Grip Set"),
                                 QStringLiteral(".380 ACP (9mm Corto) Military And Police Cartridge"),
                                 QStringLiteral("PBA7654321098765432109876543210ZXCVBNMASDFGHJKLQWE"),
                                 QStringLiteral("Century International Arms Incorporated St Albans.")})
               ? key
               : 0;
}
} // namespace

void TestTextFit::historyWindowsAndTheirViews()
{
    Harness h;
    const qint64 longest = addItemWithTheLongestCaption(h.fx->collectionPath());
    QVERIFY(longest);
    QVERIFY(h.open());
    frmCollection* w = h.w();
    // The windows open on the item with the longest caption.
    bool selected = false;
    for (int i = 0; i < arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count() && !selected; ++i)
        if (arq::keyOfItemCaption(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->itemText(i)) == longest) {
            w->setItemSelectListIndex(i);
            selected = true;
        }
    QVERIFY(selected);
    QCOMPARE(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->currentText().size(), 6 * 51 + int(qstrlen("(Bar Code = 9000000000000000001)")));
    w = showOnTab(h, 1);
    WindowWalk walk(h.prompts);
    walk.inside = [&walk](QWidget* t, const QString& how) {
        // The all-items views, the preview and the print panel of the history windows.
        if (how.count(QLatin1Char('>')) < 2)
            openViews(walk, t, how, {"cmdPrintAll", "cmdViewAllGunsmithing", "cmdPrintHistoryThisItem",
                                     "cmdPrintHistoryAll", "cmdPrintThisItem", "cmdPrintPreview"});
    };
    for (QPushButton* b : {arqtest::descriptionControl<QPushButton>(w, "cmdFieldItem"), arqtest::descriptionControl<QPushButton>(w, "cmdMaintenanceHistory"),
                           arqtest::descriptionControl<QPushButton>(w, "cmdLoadDataHistory"), arqtest::descriptionControl<QPushButton>(w, "cmdAmmoHistory"),
                           arqtest::descriptionControl<QPushButton>(w, "cmdGunsmithHistory"), arqtest::descriptionControl<QPushButton>(w, "cmdDataSheetItem"),
                           arqtest::descriptionControl<QPushButton>(w, "cmdAccessories"), arqtest::shellControl<QPushButton>(w, "cmdWishlist")}) {
        walk.run(QStringLiteral("> ") + b->text(), [b] { b->click(); });
        h.prompts.clear();
    }
    for (const char* name : {"frmMaintGridArray", "frmMaintGridArray3", "frmMaintGridArrayPrint", "frmGridForm",
                             "frmGridArrayAdd", "frmMaintGridArrayPrintModal"})
        QVERIFY2(walk.opened.contains(QLatin1String(name)), qPrintable(walk.opened.join(QLatin1Char(','))));
    QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(QLatin1Char('\n'))));
}

void TestTextFit::reportWizardStepsAndDialogs()
{
    Harness h;
    QVERIFY(h.open());
    arq::wizard::launchWizard(h.fx->session(), m_wizard);
    arq::wizard::frmWizard* wz = m_wizard.window;
    QVERIFY(wz);
    WindowWalk walk(h.prompts);
    // The fixed windows are at least their design size in twips: as many
    // inches on any screen.
    const QHash<QString, QSize> designTwips = {{QStringLiteral("frmWizard"), {8655, 8280}},
                                               {QStringLiteral("frmXTReportCriteria"), {8880, 6690}},
                                               {QStringLiteral("frmFontDialog"), {6795, 3945}},
                                               {QStringLiteral("frmExportReport"), {7620, 5100}}};
    const auto checkDesignSize = [&designTwips, &walk](QWidget* t) {
        const QSize twips = designTwips.value(t->objectName());
        const QSize least(arq::twipsToPxX(twips.width(), t), arq::twipsToPxY(twips.height(), t));
        if (t->width() < least.width() || t->height() < least.height())
            walk.problems << QStringLiteral("%1: %2 x %3 px, less than %4 x %5 px")
                                 .arg(t->objectName())
                                 .arg(t->width())
                                 .arg(t->height())
                                 .arg(least.width())
                                 .arg(least.height());
    };
    walk.inside = [&walk, &checkDesignSize](QWidget* t, const QString& how) {
        checkDesignSize(t);
        // The format window's font dialog.
        if (auto* format = qobject_cast<arq::wizard::frmFormat*>(t))
            walk.run(how + QStringLiteral(" > font"), [format] { format->chooseFont(format->txtSetTitleFont); });
    };
    checkDesignSize(wz);
    for (int step = 0; step < 6; ++step) {
        wz->setStep(step);
        settle();
        if (step == 2)
            wz->cmdSelectAll->click();
        walk.problems << checkShown(wz, QStringLiteral("wizard step %1").arg(step));
    }
    walk.run(QStringLiteral("criteria"), [wz] { wz->setCriteria(); });
    walk.run(QStringLiteral("preview"), [wz] { wz->preview(); });
    walk.run(QStringLiteral("format"), [wz] { wz->webPage(); });
    walk.run(QStringLiteral("export"), [wz] { wz->exportReport(); });
    wz->close();
    settle();
    for (const char* name : {"frmXTReportCriteria", "frmGridArray", "frmFormat", "frmFontDialog", "frmExportReport"})
        QVERIFY2(walk.opened.contains(QLatin1String(name)), qPrintable(walk.opened.join(QLatin1Char(','))));
    QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(QLatin1Char('\n'))));
}

void TestTextFit::exportImportAndCustomFieldWindows()
{
    Harness h;
    QVERIFY(h.open());
    QStringList problems;
    for (const auto mode : {frmExpImp::Mode::Export, frmExpImp::Mode::Import}) {
        frmExpImp window(*h.fx->databases().adoMainConn, mode, h.fx->path());
        problems << checkShown(&window, window.windowTitle());
        window.opttxt->setChecked(true);
        problems << checkShown(&window, window.windowTitle() + QStringLiteral(", text file"));
    }
    frmCollection* w = showOnTab(h, 1);
    WindowWalk walk(h.prompts);
    walk.inside = [&walk](QWidget* t, const QString& how) {
        if (auto* fields = qobject_cast<frmCustomFields*>(t))
            walk.run(how + QStringLiteral(" > headings"), [fields] { fields->cmdColumnHeadings->click(); });
    };
    walk.run(QStringLiteral("custom fields"), [w] { arqtest::descriptionControl<QPushButton>(w, "cmdCustomFirearm")->click(); });
    QVERIFY2(walk.opened.join(QLatin1Char(',')).contains(QLatin1String("Headings")),
             qPrintable(walk.opened.join(QLatin1Char(','))));
    problems << walk.problems;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// The format window with a large title font, stored or chosen while it is
// shown, and the font dialog with a large sample: each grows to show its
// texts whole.
void TestTextFit::windowsGrowWithTheirFonts()
{
    Harness h;
    QVERIFY(h.open());
    QStringList problems;
    arq::wizard::classReportFormat stored;
    stored.titleFontType = QStringLiteral("Arial");
    stored.titleFontSize = QStringLiteral("24");
    stored.titleFontBold = true;
    {
        arq::wizard::frmFormat format(m_wizard.context, stored);
        problems << checkShown(&format, QStringLiteral("stored 24 pt title"));
    }
    arq::wizard::classReportFormat chosen;
    arq::wizard::frmFormat format(m_wizard.context, chosen);
    problems << checkShown(&format, QStringLiteral("default title"));
    h.prompts.queueDialog([&problems](QDialog* d) {
        auto* dialog = qobject_cast<arq::wizard::frmFontDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->Text1->setText(QStringLiteral("24"));
        problems << checkShown(dialog, QStringLiteral("font dialog, 24 pt sample"));
        dialog->hide();
        return int(QDialog::Accepted);
    });
    format.chooseFont(format.txtSetTitleFont);
    QCOMPARE(h.prompts.pending(), 0);
    QCOMPARE(chosen.titleFontSize, QStringLiteral("24"));
    problems << checkShown(&format, QStringLiteral("24 pt title chosen"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTextFit)
#include "tst_text_fit.moc"
