#pragma once
// The main window: a shell that keeps the item selector, the item buttons,
// the menus and the tab control, and composes the six pages, each a widget
// class of its subsystem that owns its controls. Every widget's objectName
// is its member name.
#include "core/item_shell.h"
#include "core/options.h"
#include "core/rules/field_writes.h"
#include "platform/db/read_result.h"
#include "custom_fields/rules/statistics_headings.h"
#include "report_wizard/frmGridArray.h"
#include "reports/rules/classFFL.h"

#include <QDateTime>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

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
class QScrollArea;
class QScrollBar;
class QTabWidget;
class QTableView;
class QWidget;

namespace arq {
namespace db {
class Connection;
class Recordset;
struct DbError;
}
class CollectionReopener;
class ItemCaptionModel;
class RequestRunner;
class CurrentItem;
struct AuxRecordsets;
class DescriptionPage;
class Session;
class ListEditsPage;
class LookupLists;
class PartyPage;
class PicturesPage;
class Session;
class StatisticsPage;
class TabCaptions;
namespace reports {
class ReportCommands;
}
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
    // Takes the room the window's size leaves for the tab control (run on
    // every resize); the pages follow the tab control through their layouts.
    void layoutMainWindow();

    // ---- Options and settings ------------------------------------------
    void readStartupIni();
    bool writeStartupIni();   // false when the file could not be written

    // ---- Access levels (access_levels.cpp) ---------------------------------
    void enableItemButtons(bool blnEnable);
    // The item buttons and menu commands on (or off) as the tab, the access
    // level and whether an item is shown allow.
    void enableItemCommands();
    void setReadOnly();
    void disableSecurityMenu();
    // Applies the run's access level as the window opens its recordsets.
    void applyAccessLevel();

    // ---- Item selector (item_selector.cpp) -----------------------------------
    // Shows the item of an entry of comboItemSelect (by its key), also when
    // it is shown already; the selector then names it. While the window's
    // load fills the selector, the entry is only selected.
    void setItemSelectListIndex(int index);
    // The first entry equal to the text (exact, case-sensitive), or -1.
    int findItemSelectEntry(const QString& caption) const;
    // The entry of the item with that key, or -1.
    int itemSelectEntryOfKey(qint64 key) const;
    // Shows the item with that key, when the selector has an entry for it
    // (the item load runs); false, with nothing shown, when it has none.
    bool selectItemOfKey(qint64 key);
    // Rebuilds comboItemSelect from the Firearm table and sets txtMaxSeqKey.
    // The entry to select again is the first equal to "New Item" (letter
    // case counting) while an added item waits, else the entry of the item
    // where the current item's row stands, or of the first item by maker
    // when it stands on none. It is selected and its position written into
    // fallbackPosition; with none, the entry at fallbackPosition is selected.
    // Selecting runs the item load before this returns. Whether an entry
    // was selected: false when the table has no rows (the selector is left
    // empty, txtMaxSeqKey unchanged) or when the position lies outside the
    // list (nothing selected). Failed, with the cause, when the items could
    // not be read: the selector's entries and selection stay as they were.
    arq::db::ReadResult<bool> loadComboItemSelect(qint64& fallbackPosition);

    // ---- Items (item_records.cpp, item_load.cpp, import_refresh.cpp) -------------
    // "Add Item": adds an item "New Item". Refused for a read-only user and
    // while the current item is unfinished.
    void addItem();
    // The wish list's adding: an item with the wish-list row's manufacturer,
    // model, type, calibre or gauge, condition and C and R; refused as addItem.
    void addItemFromWishList(const QString& manufacturer, const QString& model, const QString& type,
                             const QString& calOrGauge, const QString& conditionCode, bool candR);
    // "Duplicate Current Item": a copy of the current item's described
    // values with a new key (no receipt, disposition, pictures, custom
    // values or histories).
    void duplicateItem();
    // "Delete Item": deletes the current item after the user's Yes; never
    // the last one.
    void deleteItem();
    // Puts the focus on the current tab's first control.
    void focusCurrentTab();
    // Brings the window up to date after rows were added to the collection
    // from outside it (an import): the items, the persons and the look-up
    // lists are read again and the boxes and the selector refilled; the
    // current item stays selected when it is still there, else the first
    // item is. Does nothing for recordsets that are not open. The values
    // typed are stored first; while one is refused nothing is read again
    // and the refresh is owed: it runs as soon as no value is pending
    // (each saved or taken back).
    void reloadListsAfterImport();

    // ---- Tab control -----------------------------------------------------------
    // Raises the tab control's Click with the previous tab (tabClick signal);
    // runs whenever the current tab changes and when code calls it.
    void runTabClick(int previousTab);
    int previousTab() const { return m_lastTab; }

    // ---- What the pages learn (arq::ItemShell) ----------------------------
    arq::CurrentItem& currentItem() override;
    bool securityLocked() const override;
    QWidget* shellWindow() override;
    arq::Session& session() const override;
    bool storeBeforeLeaving(const QList<arq::PendingHolder*>& holders, const QString& shown) override;
    // The licence data and the item custom headings of this window's run,
    // handed to the windows and commands that read them; both are let go
    // when the window unloads.
    arq::LicenceKeeper& licence() { return m_licence; }
    arq::CustomHeadingsKeeper& customHeadings() { return m_customHeadings; }
    // The preview grid window of this window's run, handed to the history
    // windows and the report wizard it opens, which share its one window.
    arq::PreviewGridKeeper& previewGrid() { return m_previewGrid; }
    // How the File and Database utilities take this window down and bring
    // the collection back (handed in when the window is built).
    arq::CollectionReopener& reopener() const { return m_reopener; }

    // The collection's connection, which the window hands to the windows it
    // opens and to its own item code (nullptr while no database is open). It
    // is renewed when the database is opened again: read it at each use.
    arq::db::Connection* connection() const;
    // The Reports menu's commands, which own the report's and the bound
    // book's rows.
    arq::reports::ReportCommands* reportCommands() const { return m_reportCommands; }
    // The custom-field recordsets, open while the window is loaded; handed
    // to the custom-field windows and the report wizard.
    const std::shared_ptr<arq::AuxRecordsets>& auxRecordsets() const { return m_auxRecordsets; }
    // The look-up lists the pages fill their combo boxes from (opened with
    // the collection, closed with it).
    arq::LookupLists& lookupLists() const;

signals:
    // The tab control's Click with the previous tab: the tab switch connects here.
    void tabClick(int previousTab);
    // The window is unloading: emitted after the database was closed, just
    // before every other window is unloaded.
    void unloading();

public:

    // ---- The tab control and its pages ------------------------------------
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

    // ---- Form-level state -------------------------------------------------------
    // Whether an item was added and waits to be completed (the selector then
    // selects "New Item" again when it is filled; every item load clears it).
    bool addedItemWaiting() const { return m_addedItemWaiting; }
    void setAddedItemWaiting(bool waiting) { m_addedItemWaiting = waiting; }
    // The room the last layout run left for the tab control (twips): the
    // window's outer size less the margins around the tab control.
    int layoutWidthTwips() const { return m_layoutWidthTwips; }
    int layoutHeightTwips() const { return m_layoutHeightTwips; }

    // What the window is doing: nothing asked (Idle), leaving the item or
    // record shown for another (Moving), or ending (Ending: from the owner's
    // request until the end stopped for a value refused, or for good).
    enum class RequestState { Idle, Moving, Ending };
    RequestState requestState() const { return m_endAsked ? RequestState::Ending : m_state; }
    // The owner's end (File > Exit, the close box): decided from the event
    // loop once every request before it returned, never inside the handler
    // that asked. A second request while it waits is the same end; one
    // while a move waits, an end that follows it. The values every open
    // window keeps are stored, and the window closes only once they are;
    // one refused stops the end and the window stays shown.
    void requestEnd();

    // Stores the values every open window keeps and has not stored (its
    // pending fields, the field holding its focus, its open cell editors),
    // all within one wait for other programs, and decides once: at the
    // owner's end (ownerEnd: File Exit, the close box, a utility about to
    // close the window) the values refused because another program holds
    // the collection stop it, told in one message by refusedNotice naming
    // each, and left in their fields, and false is returned; every other
    // refusal is told (in the update log after an end signal, which may
    // come during the wait). False, with nothing stored, while another
    // request of the window or a store is under way.
    bool storeOpenValues(bool ownerEnd,
                         arq::RuleNotice (*refusedNotice)(const QList<arq::RefusedValue>&) = arq::exitRefusedNotice);
    // Every window and page that keeps typed values (arq::PendingHolder):
    // the session's list, which each joins as it is made.
    QList<arq::PendingHolder*> pendingHolders() const;
    // Before the item shown is left for another (the selector, Go To, Add,
    // Duplicate, Delete, Statistics, a report, an import's refresh): the
    // values every window keeps are stored as the close stores them. False
    // when one was refused (told in one message), or while the end or
    // another store is under way (told nothing): the item stays shown with
    // every value, and the selector shows it again. refusedNotice words
    // that message (by default the move's, moveRefusedNotice).
    bool storeBeforeLeavingItem(arq::RuleNotice (*refusedNotice)(const QList<arq::RefusedValue>&) = nullptr);

protected:
    frmCollection(arq::Session& session, arq::CollectionReopener& reopener, QWidget* parent = nullptr);
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // At its first show without a size kept in Startup.ini, the window
    // grows as its screen allows until the Description page shows whole
    // (layout.cpp).
    void showEvent(QShowEvent* e) override;

private:
    // The one store of the values the holders keep: nothing (and nothing
    // read) when none has a value pending; else each is stored under one
    // wait for other programs. The values refused because another program
    // holds the collection stop (endMayStop) and are named in one message
    // by refusedNotice; every other refusal is told, and stops too when
    // everyRefusalStops (a move: a value is never left behind). True when
    // nothing stops.
    bool storeValuesOf(const QList<arq::PendingHolder*>& holders, bool endMayStop, bool everyRefusalStops,
                       const std::function<arq::RuleNotice(const QList<arq::RefusedValue>&)>& refusedNotice);
    // Runs the import's refresh once no value is pending (import_refresh.cpp).
    void oweImportRefresh();
    // The owner's moves (the selector, Go To, Add, Duplicate, Delete,
    // Statistics' item), each a request of the session's runner: a move
    // asked after the end is not made; one asked while another request runs
    // waits its turn (the last move asked in place of one still waiting),
    // and is not made when a value was told as not saved meanwhile (a
    // field's own store refused: told once, by the field, it keeps the item).
    void requestMove(const std::function<void()>& move);
    void runMove(const std::function<void()>& move, qint64 toldMark);
    void runEnd();
    // The session's runner of the owner's requests.
    arq::RequestRunner& requests() const;
    // ---- Above the tabs --------------------------------------------------
    QLabel* lblItem = nullptr;
    QComboBox* comboItemSelect = nullptr;
    QPushButton* cmdNew = nullptr;               // "Add Item"
    QPushButton* cmdDuplicate = nullptr;         // "Duplicate Current Item"
    QPushButton* CommandDeleteRecord = nullptr;  // "Delete Item"
    QPushButton* cmdWishlist = nullptr;          // "Wish List"
    QPushButton* cmdPicThumbs = nullptr;         // "Thumbnails"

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

    // ---- The handlers, each connected once by installHandlers ----------------
    // install_handlers.cpp: connects every subsystem's handlers.
    void installHandlers();
    void installUtilitiesMenu();
    void installPages();
    void installThumbnailsButton();
    // help_menu.cpp: the Help menu, the licence data entry and F1.
    void connectHelpMenu();
    // history_buttons.cpp: the history buttons, the wish list and the
    // all-items views.
    void connectHistoryButtons();
    void connectItemListButtons();
    // custom_fields_buttons.cpp
    void connectCustomFieldButtons();
    // reports_menu.cpp, reports_wiring.cpp
    void installReportsMenu();
    void installReportHandlers();
    // tab_switch.cpp: the tab control's Click.
    void connectTabSwitch();
    void switchTab(int previousTab);
    // item_goto.cpp: the selector's Click, its keyboard guard and the go-to.
    void installItemSelectionHandlers();
    void goToItem(const QString& typed);
    // The selector names the item shown, without loading it: the view of
    // the current item (its changed signal), and after a choice in it that
    // is a request yet. Nothing changes while no item is shown.
    void nameShownItemInSelector();
    // item_load.cpp: the item load of an entry of the selector (none: -1),
    // by its key, and of a key.
    void showEntry(int entry);
    void showItemOfKey(qint64 key, const QString& caption);
    // item_records.cpp: the three item buttons.
    void connectItemRecords();
    void addNewItem(bool fromWishList, const QString& manufacturer, const QString& model, const QString& type,
                    const QString& calOrGauge, const QString& conditionCode, bool candR);
    void showFirstItem();
    // The pages show the current item, its row read (item_load.cpp).
    void showPagesOfShownItem();
    // Enables the item's pages while an item is shown, disables them while
    // none is (CurrentItem::changed, and at the load).
    void showItemState();
    // Deletes the item shown and shows the next; true once deleted.
    bool deleteShownItem();
    // item_selector.cpp: the selector's model and its in-place updates.
    arq::ItemCaptionModel* selectorModel() const;
    bool reselectComboItem(qint64& fallbackPosition);
    bool selectEntry(const QString& caption, std::optional<qint64> key, qint64& fallbackPosition);
    // The entry of the item with that key, read and put in place: its row;
    // none when no item has the key.
    arq::db::ReadResult<int> addItemSelectEntry(qint64 key);
    void removeItemSelectEntry(qint64 key);
    void renameShownItemEntry();
    void renewMaxSeqKey();

    void buildMenus();
    void buildTopRow(QWidget* central);
    void connectOptionMenus();
    void runUnload();

    // The run's session and its main connection slot (handed in when the
    // window is built).
    arq::Session& m_session;
    arq::CollectionReopener& m_reopener;
    arq::LicenceKeeper m_licence;
    arq::CustomHeadingsKeeper m_customHeadings;
    arq::PreviewGridKeeper m_previewGrid;
    const std::unique_ptr<arq::db::Connection>& m_conn;
    // The item on show (a child of the window, built before the pages).
    arq::CurrentItem* m_currentItem = nullptr;
    arq::reports::ReportCommands* m_reportCommands = nullptr;
    const std::shared_ptr<arq::AuxRecordsets> m_auxRecordsets;
    // The look-up lists (a child of the window, built before the pages).
    arq::LookupLists* m_lookupLists = nullptr;
    QString m_lastLoadError;
    int m_lastTab = 0;
    bool m_unloaded = false;
    RequestState m_state = RequestState::Idle;
    // The end asked and waiting its turn in the runner.
    bool m_endAsked = false;
    // The values refused and told since the end was asked (by a field's
    // own store, a move or a window's close it waited for): its box does
    // not name them again.
    QList<arq::RefusedValue> m_toldSinceEndAsked;
    // The entry an item is being shown from, or the one that named the item
    // shown last: where the selector looks first for the item's key.
    int m_selectorEntryHint = -1;
    // While the window's load opens its recordsets, the selector is filled
    // without showing an item: the load shows the remembered one after.
    bool m_holdItemLoad = false;
    // An import's refresh owed while a value it stored first was refused:
    // looks, while it runs, for the moment no value is pending any more
    // (import_refresh.cpp).
    QTimer* m_owedImportRefresh = nullptr;
    // Whether the Pictures tab's rows are open (from the opening to the unload).
    bool m_picturesOpen = false;
    bool m_addedItemWaiting = false;
    // Whether the tab on show offers the item buttons (enableItemButtons).
    bool m_itemButtonsOn = true;
    // A page in the scroll area of its own that the tab control shows it in (layout.cpp).
    static QScrollArea* scrolledPage(QWidget* page);
    int m_layoutWidthTwips = 0;
    int m_layoutHeightTwips = 0;
    // No size was kept: the first show sizes the window to its pages.
    bool m_sizeToPages = true;
};
