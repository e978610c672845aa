#include "main_window/help_menu.h"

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

void connectHelpMenu(frmCollection& w)
{
    frmCollection* win = &w;
    // Help Instructions: the shell's hint to press F1 comes first, then the help opens.
    QObject::connect(w.mnuContents, &QAction::triggered, win, [] { openHelp(); });
    QObject::connect(w.mnuBasicInstructions, &QAction::triggered, win, [win] { frmBasicInstr::showModeless(win->session(), win); });
    QObject::connect(w.mnuSupport, &QAction::triggered, win, [win] { showSupport(win); });
    QObject::connect(w.mnuAbout, &QAction::triggered, win, [win] { frmAbout::showAbout(win); });
    QObject::connect(w.mnuCandR, &QAction::triggered, win, [win] { frmAboutCandRLic::showCandR(win); });
    QObject::connect(w.mnuFFLEditData, &QAction::triggered, win, [win] {
        frmFFLDataEntry::showWindow(win->session(), win->licence());
    });

    // F1 in any window of the program opens the help: on the main window at the current tab's page.
    // A filter on the application, since a shortcut of the main window does not fire while a
    // modal window of the program blocks it.
    new F1Filter(win, [win] {
        QWidget* active = QApplication::activeWindow();
        openHelp(active == win ? tabHelpPage(win->SSTab1->currentIndex()) : QString());
    });
}

} // namespace arq
