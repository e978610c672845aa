// The Options menu and the tab-caption dialog.
#include "core/options.h"

#include "main_window/frmChangeTabs.h"
#include "main_window/frmCollection.h"
#include "main_window/tab_captions.h"
#include "platform/prompt.h"
#include "main_window/description_page.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>


// The four option actions share the toggle connector; the two caption actions have handlers of
// their own. This window is the context object of each connection, so Qt drops them when it is
// destroyed.
void frmCollection::connectOptionMenus()
{
    // The member pointer picks which bool in options() the action sets. after runs once the flag
    // is stored, so the note handler below reads the new value.
    auto toggle = [this](QAction* a, bool arq::MainWindowOptions::*flag, auto after) {
        connect(a, &QAction::triggered, this, [this, a, flag, after](bool checked) {
            options().*flag = checked;
            a->setChecked(checked);
            after(this);
        });
    };
    auto nothing = [](frmCollection*) {};
    toggle(mnuOptionsAutoFitPicture, &arq::MainWindowOptions::autoFitPicture, nothing);
    toggle(mnuOptionsAutoDD, &arq::MainWindowOptions::autoDropDown, nothing);
    toggle(mnuOptionsTabOnRet, &arq::MainWindowOptions::tabOnReturn, nothing);
    toggle(mnuOptionsShowCandRNote, &arq::MainWindowOptions::showCandRNote,
           [](frmCollection* w) { w->tabDescription->setCandRNoteShown(w->options().showCandRNote); });

    connect(mnuOptionsTabCaptionsDefault, &QAction::triggered, this, [this] { tabCaptions->restoreDefaultTabCaptions(); });

    connect(mnuOptionsTabCaptions, &QAction::triggered, this, [this] {
        auto* dlg = findChild<frmChangeTabs*>(QStringLiteral("frmChangeTabs"), Qt::FindDirectChildrenOnly);
        if (!dlg)
            dlg = new frmChangeTabs(this);
        // With 4 tabs n is 4, with 9 it is 6; the same bound serves the filling here and the
        // writing back below.
        const int n = qMin(SSTab1->count(), 6);
        for (int i = 0; i < n; ++i) {
            dlg->lblOldTabLabel[i]->setText(tabCaptions->tabCaption(i));
            // The new-caption box starts with the current caption, so a box left alone writes back
            // the same text.
            dlg->txtNewTabLabel[i]->setText(tabCaptions->tabCaption(i));
        }
        // A dialog found from an earlier showing may still hold true, and a cancel would then
        // write the captions.
        dlg->Succeeded = false;
        // The dialog is this window's child: when the window is closed and
        // destroyed while it is open (the session ending), it goes with it
        // and nothing more is done.
        const QPointer<frmCollection> self(this);
        arq::prompts().exec(dlg);
        if (!self)
            return;
        dlg->hide();
        if (dlg->Succeeded)
            for (int i = 0; i < n; ++i)
                tabCaptions->setTabCaption(i, dlg->txtNewTabLabel[i]->text());
    });
}
