#include "main_window/help_menu.h"

#include "main_window/frmAbout.h"
#include "main_window/frmAboutCandRLic.h"
#include "main_window/frmBasicInstr.h"
#include "main_window/frmCollection.h"
#include "main_window/frmSupport.h"
#include "main_window/help/help_viewer.h"
#include "main_window/main_window_services.h"
#include "reports/frmFFLDataEntry.h"

#include <QAction>
#include <QApplication>
#include <QShortcut>
#include <QTabWidget>

namespace arq {

namespace {
// The help page of each tab of the main window, by index.
QString tabHelpPage(int tab)
{
    static const char* pages[] = {"pictures.html", "description.html", "receipt.html",
                                  "disposition.html", "listedits.html", "statistics.html"};
    return tab >= 0 && tab < 6 ? QLatin1String(pages[tab]) : QString();
}
} // namespace

void connectHelpMenu(frmCollection& w)
{
    frmCollection* win = &w;
    // Help Instructions: the shell's hint to press F1 comes first, then the help opens.
    QObject::connect(w.mnuContents, &QAction::triggered, win, [] { openHelp(); });
    QObject::connect(w.mnuBasicInstructions, &QAction::triggered, win, [win] { frmBasicInstr::showModeless(win); });
    QObject::connect(w.mnuSupport, &QAction::triggered, win, [win] { showSupport(win); });
    QObject::connect(w.mnuAbout, &QAction::triggered, win, [win] { frmAbout::showAbout(win); });
    QObject::connect(w.mnuCandR, &QAction::triggered, win, [win] { frmAboutCandRLic::showCandR(win); });
    QObject::connect(w.mnuFFLEditData, &QAction::triggered, win, [] { frmFFLDataEntry::showWindow(); });

    // F1 in any window of the program opens the help: on the main window at the current tab's page.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), win);
    f1->setObjectName(QStringLiteral("shortcutHelp"));
    f1->setContext(Qt::ApplicationShortcut);
    QObject::connect(f1, &QShortcut::activated, win, [win] {
        QWidget* active = QApplication::activeWindow();
        openHelp(active == win ? tabHelpPage(win->SSTab1->currentIndex()) : QString());
    });

    mainWindowServices().showBasicInstructionsModal = [] {
        frmBasicInstr::showModal(frmCollection::exists() ? frmCollection::instance() : nullptr);
    };
}

} // namespace arq
