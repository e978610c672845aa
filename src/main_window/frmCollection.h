#pragma once
// The main window: a shell that keeps the item selector, the item buttons,
// the menus and the tab control, and composes the six pages, each a widget
// class of its subsystem that owns its controls. Every widget's objectName
// is its member name.
#include "core/item_shell.h"
#include "core/options.h"
#include "custom_fields/rules/statistics_headings.h"
#include "reports/rules/classFFL.h"

#include <QDateTime>
#include <QMainWindow>
#include <QMap>
#include <QSize>
#include <QString>
#include <QVariantList>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QTableView;
class QWidget;

namespace arq {
namespace db {
class Connection;
}
class CollectionReopener;
class CurrentItem;
class DescriptionPage;
class Session;
class ListEditsPage;
class PartyPage;
class PicturesPage;
class Session;
class StatisticsPage;
class TabCaptions;
}

class frmCollection : public QMainWindow, public arq::ItemShell {
    Q_OBJECT
public:
    // A new main window on the session the program hands it, its handlers
    // installed; reopener is how the File and Database utilities take it
    // down and bring it back. The program's composition keeps the one it
    // shows (and unloads it by closing and deleting it: its closing stores
    // the settings and closes the database).
    static frmCollection* create(arq::Session& session, arq::CollectionReopener& reopener);
    ~frmCollection() override;

    // Runs the window's Load: opens the shared recordsets, fills the lists,
    // selects the last item viewed. Returns false when a step failed (the
    // window still shows what the steps before it set up) or when the window
    // was unloaded while the Basic Instructions it opened were open (it is
    // then gone).
    bool load();

    // ---- Opening and closing -------------------------------------------
    // Builds everything the window works on; callable from every module.
    // Returns false at the first failing step (the failure is in lastLoadError()).
    bool openCollectionRecordsets();
    QString lastLoadError() const { return m_lastLoadError; }
    // Unloads every other top-level window except the one named.
    void unloadOtherForms(const QString& keepName);

    // ---- Layout ---------------------------------------------------------
    // Places the controls that follow the window's size (run on every resize).
    void layoutMainWindow();

    // ---- Options and settings ------------------------------------------
    void readStartupIni();
    bool writeStartupIni();   // false when the file could not be written

    // ---- Access levels (access_levels.cpp) ---------------------------------
    void enableItemButtons(bool blnEnable);
    void setReadOnly();
    void disableSecurityMenu();
    // Applies the run's access level as the window opens its recordsets.
    void applyAccessLevel();

    // ---- Item selector (item_selector.cpp) -----------------------------------
    // Selects an entry of comboItemSelect by code and raises its Click
    // (itemSelectClick), also when the entry was already selected.
    void setItemSelectListIndex(int index);
    // The first entry equal to the text (exact, case-sensitive), or -1.
    int findItemSelectEntry(const QString& caption) const;

    // ---- Tab control -----------------------------------------------------------
    // Raises the tab control's Click with the previous tab (tabClick signal);
    // runs whenever the current tab changes and when code calls it.
    void runTabClick(int previousTab);
    int previousTab() const { return m_lastTab; }

    // ---- What the pages learn (arq::ItemShell) ----------------------------
    arq::CurrentItem& currentItem() override;
    bool securityLocked() const override;
    bool listReloadPending(const QString& list) const override;
    void markListForReload(const QString& list) override;
    QWidget* shellWindow() override;
    arq::Session& session() const override;
    const arq::MainWindowOptions& options() const override { return m_options; }
    // The options as the Options menu and Startup.ini set them.
    arq::MainWindowOptions& options() { return m_options; }
    // The licence data and the item custom headings of this window's run,
    // handed to the windows and commands that read them; both are let go
    // when the window unloads.
    arq::LicenceKeeper& licence() { return m_licence; }
    arq::CustomHeadingsKeeper& customHeadings() { return m_customHeadings; }
    // How the File and Database utilities take this window down and bring
    // the collection back (handed in when the window is built).
    arq::CollectionReopener& reopener() const { return m_reopener; }

    // The collection's connection, which the window hands to the windows it
    // opens and to its own item code (nullptr while no database is open). It
    // is renewed when the database is opened again: read it at each use.
    arq::db::Connection* connection() const;

signals:
    // The selector's Click: the item load connects here.
    void itemSelectClick();
    // The tab control's Click with the previous tab: the tab switch connects here.
    void tabClick(int previousTab);
    // The window is unloading: emitted after the database was closed, just
    // before every other window is unloaded.
    void unloading();

public:

    // ---- Above the tabs --------------------------------------------------
    QLabel* lblItem = nullptr;
    QComboBox* comboItemSelect = nullptr;
    QPushButton* cmdNew = nullptr;               // "Add Item"
    QPushButton* cmdDuplicate = nullptr;         // "Duplicate Current Item"
    QPushButton* CommandDeleteRecord = nullptr;  // "Delete Item"
    QPushButton* cmdWishlist = nullptr;          // "Wish List"
    QPushButton* cmdPicThumbs = nullptr;         // "Thumbnails"
    QTabWidget* SSTab1 = nullptr;
    // The captions of SSTab1's tabs.
    std::unique_ptr<arq::TabCaptions> tabCaptions;
    // The pages of SSTab1, index 0 to 5; each owns its controls.
    arq::PicturesPage* tabPictures = nullptr;
    arq::DescriptionPage* tabDescription = nullptr;
    arq::PartyPage* tabReceipt = nullptr;
    arq::PartyPage* tabDisposition = nullptr;
    arq::ListEditsPage* tabListEdits = nullptr;
    arq::StatisticsPage* tabStatistics = nullptr;

    // ---- Menus ----------------------------------------------------------------
    QMenu* mnuFile = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuUtilities = nullptr;
    QMenu* mnuSecurity = nullptr;
    QAction* mnuEnableSecurity = nullptr;        // checkable
    QAction* mnuUserMgt = nullptr;
    QAction* mnuDBUtilities = nullptr;
    QMenu* mnuFFL = nullptr;
    QAction* mnuFFLEditData = nullptr;
    QMenu* mnuReports = nullptr;                 // items added by the reports code
    QMenu* mnuOptions = nullptr;
    QAction* mnuOptionsAutoFitPicture = nullptr;
    QAction* mnuOptionsAutoDD = nullptr;
    QAction* mnuOptionsTabOnRet = nullptr;
    QAction* mnuOptionsTabCaptions = nullptr;
    QAction* mnuOptionsTabCaptionsDefault = nullptr;
    QAction* mnuOptionsShowCandRNote = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuContents = nullptr;
    QAction* mnuBasicInstructions = nullptr;
    QAction* mnuSupport = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuCandR = nullptr;

    // ---- Form-level state -------------------------------------------------------
    // An item was added and waits to be completed.
    bool gblnNewItemAdded = false;
    // Keyboard guard of the selector
    QString strItemSelectText;
    bool blnRestoreItemSelect = false;
    // Reload flags of the List Edits lists, keyed by the list's entry in
    // cmbSelectTable ("Appraiser", "Caliber Or Gauge", ..., "Zip"); a list
    // without an entry has no reload pending.
    QMap<QString, bool> blnComboReload;
    void clearComboReloadFlags();   // shell_facts.cpp
    // Layout values of the last layout run (twips)
    int intHMargin = 0, intVMargin = 0, intLayoutWidth = 0, intLayoutHeight = 0;

protected:
    frmCollection(arq::Session& session, arq::CollectionReopener& reopener, QWidget* parent = nullptr);
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildMenus();
    void buildTopRow(QWidget* central);
    void connectOptionMenus();
    void runUnload();

    // The run's session and its main connection slot (handed in when the
    // window is built).
    arq::Session& m_session;
    arq::CollectionReopener& m_reopener;
    arq::MainWindowOptions m_options;
    arq::LicenceKeeper m_licence;
    arq::CustomHeadingsKeeper m_customHeadings;
    const std::unique_ptr<arq::db::Connection>& m_conn;
    // The item on show (a child of the window, built before the pages).
    arq::CurrentItem* m_currentItem = nullptr;
    QString m_lastLoadError;
    QSize m_lastFullContentSize;
    int m_lastTab = 0;
    bool m_unloaded = false;
    // While the window's load opens its recordsets, the selector is filled
    // without showing an item: the load shows the remembered one after.
    bool m_holdItemLoad = false;
};
