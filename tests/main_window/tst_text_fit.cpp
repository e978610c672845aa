// Every window the program opens shows its labels' and buttons' texts
// whole: the main window on each tab at its default size and at 800 x 500,
// the windows its menus and buttons open, and the windows of the start-up.
#include "mainwin_harness.h"
#include "support/text_fit.h"

#include "core/frmChangeName.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "transactions/party_page.h"
#include "core/frmLogin.h"
#include "app/frmSplash.h"
#include "transactions/frmNewName.h"
#include "transactions/frmSelectPerson.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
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
    QStringList problems;
    for (const QString& p : arqtest::textFitProblems(window))
        problems << where + QStringLiteral(": ") + p;
    return problems;
}

// The main window on each of its pages.
QStringList checkPages(frmCollection* w, const QString& size)
{
    QStringList problems;
    for (int i = 0; i < w->SSTab1->count(); ++i) {
        w->SSTab1->setCurrentIndex(i);
        settle();
        problems << checkShown(w, size + QStringLiteral(", tab ") + w->SSTab1->tabText(i));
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

} // namespace

class TestTextFit : public QObject {
    Q_OBJECT

private slots:
    void mainWindowPages();
    void windowsOpenedFromTheMainWindow();
    void startupAndPersonWindows();
};

void TestTextFit::mainWindowPages()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    settle();
    QStringList problems = checkPages(w, QStringLiteral("default size"));
    w->resize(800, 500);
    settle();
    problems << checkPages(w, QStringLiteral("800 x 500"));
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
    } buttons[] = {{0, w->cmdPicThumbs},       {0, w->tabPictures->cmdCustomPicture},      {1, w->tabDescription->cmdCustomFirearm},
                   {2, w->tabReceipt->cmdCustom},   {2, w->tabReceipt->cmdNewPerson},       {3, w->tabDisposition->cmdCustom},
                   {3, w->tabDisposition->cmdNewPerson}};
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
        frmLogin login;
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

QTEST_MAIN(TestTextFit)
#include "tst_text_fit.moc"
