// The Help menu and the plain menu commands of the main window that open
// the information windows, the firearms licence window and the help.
// Connects the menu commands and F1 to the window; runs once per window.

#include "main_window/frmAbout.h"
#include "main_window/frmAboutCandRLic.h"
#include "main_window/frmBasicInstr.h"
#include "main_window/frmCollection.h"
#include "main_window/frmSupport.h"
#include "main_window/help/help_viewer.h"
#include "reports/frmFFLDataEntry.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>

#include <functional>

namespace arq {

namespace {
// The help page of each tab of the main window, by index.
QString tabHelpPage(int tab)
{
    static const char* pages[] = {"pictures.html", "description.html", "receipt.html",
                                  "disposition.html", "listedits.html", "statistics.html"};
    return tab >= 0 && tab < 6 ? QLatin1String(pages[tab]) : QString();
}

// Runs its action on a press of F1 (without modifiers) in any window of the program.
class F1Filter : public QObject {
public:
    F1Filter(QObject* owner, std::function<void()> action) : QObject(owner), m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (key->isAutoRepeat())
            return true;
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};
} // namespace

} // namespace arq

// The Help menu and the plain menu commands of the main window that open
// the information windows, the firearms licence window and the help; F1.
void frmCollection::connectHelpMenu()
{
    using namespace arq;
    frmCollection* win = this;
    // Help Instructions: the shell's hint to press F1 comes first, then the help opens.
    connect(mnuContents, &QAction::triggered, win, [] { openHelp(); });
    connect(mnuBasicInstructions, &QAction::triggered, win, [win] { frmBasicInstr::showModeless(win->session(), win); });
    connect(mnuSupport, &QAction::triggered, win, [win] { showSupport(win); });
    connect(mnuAbout, &QAction::triggered, win, [win] { frmAbout::showAbout(win); });
    connect(mnuCandR, &QAction::triggered, win, [win] { frmAboutCandRLic::showCandR(win); });
    connect(mnuFFLEditData, &QAction::triggered, win, [win] { frmFFLDataEntry::showWindow(win->session(), win->licence()); });

    // F1 in any window of the program opens the help: on the main window at the current tab's page.
    // A filter on the application, since a shortcut of the main window does not fire while a
    // modal window of the program blocks it.
    new F1Filter(win, [win] {
        QWidget* active = QApplication::activeWindow();
        openHelp(active == win ? tabHelpPage(win->SSTab1->currentIndex()) : QString());
    });
}
