// The main window's shell: its building, top row, tab control, menus
// and window events.
#include "main_window/frmCollection.h"

#include "core/current_item.h"
#include "lookups/list_edits_page.h"
#include "lookups/lookup_lists.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "main_window/store_values_wait.h"
#include "platform/session.h"
#include "custom_fields/rules/aux_recordsets.h"
#include "reports/report_commands.h"
#include "reports/statistics_page.h"
#include "transactions/party_page.h"
#include "main_window/ado_data_control.h"
#include "main_window/description_fields.h"
#include "lookups/rules/item_caption_list.h"
#include "main_window/tab_captions.h"
#include "core/options.h"
#include "platform/widgets/twips.h"
#include "platform/widgets/value_start.h"
#include "platform/end_signals.h"
#include "platform/prompt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

// The handlers are installed once the constructor is done, when the pages, menus and selector they
// connect to exist. The window gets no parent, so whoever receives it has to delete it.
frmCollection* frmCollection::create(arq::Session& session, arq::CollectionReopener& reopener)
{
    auto* w = new frmCollection(session, reopener);
    w->installHandlers();
    return w;
}

// m_conn refers to the session's connection slot, not to one connection, so a database opened
// again is seen through it. The current item and the look-up lists are made first because the
// pages built in buildTopRow use them, the lists being passed by reference.
frmCollection::frmCollection(arq::Session& session, arq::CollectionReopener& reopener, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_reopener(reopener), m_customHeadings(session),
      m_conn(session.databases().adoMainConn), m_auxRecordsets(std::make_shared<arq::AuxRecordsets>())
{
    setObjectName(QStringLiteral("frmCollection"));
    setWindowTitle(QStringLiteral("Arquebel Software"));
    m_currentItem = new arq::CurrentItem(this);
    m_lookupLists = new arq::LookupLists(this);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollMain"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Where the window is smaller than its contents (a small window, larger
    // fonts), scroll bars bring the rest into view.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the contents grow with the window. Scroll bars appear only once the viewport is smaller
    // than the contents' minimum size.
    scroll->setWidgetResizable(true);
    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("mainContent"));
    scroll->setWidget(central);
    setCentralWidget(scroll);

    buildMenus();
    buildTopRow(central);
    connectOptionMenus();

    // The selector is a view of the item shown: it names the item the
    // current item holds, through this one connection, whatever showed it.
    connect(m_currentItem, &arq::CurrentItem::changed, this, &frmCollection::nameShownItemInSelector);
    // An entry chosen from the list (or with the arrow keys) is a move
    // request for its item's key; the selector names the item shown until
    // the move is made.
    connect(comboItemSelect, qOverload<int>(&QComboBox::activated), this, [this](int entry) {
        // A missing entry has no key to remember, so it is passed on at once and not as a move
        // request.
        if (entry < 0) {
            showEntry(entry);
            return;
        }
        // The key is taken now because positions can shift while the move waits. If entry 5 holds
        // key 42 and the list changes so that 42 stands at entry 7, keyAt(5) no longer matches and
        // the item is found by key 42.
        const qint64 key = selectorModel()->keyAt(entry);
        nameShownItemInSelector();
        // The entry still holding the key when the move is made is shown;
        // else the item is looked for by its key.
        requestMove([this, key, entry] {
            if (selectorModel()->keyAt(entry) == key)
                showEntry(entry);
            else
                selectItemOfKey(key);
        });
    });
    // Connected after the tabs were added, because adding the first tab already emits
    // currentChanged. The tab control has switched by the time the signal comes, so the tab being
    // left is known only from m_lastTab.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int) { runTabClick(m_lastTab); });
    // The windows' own closes and re-points ask their values through the
    // same call as this window's moves.
    m_session.setLeaveAsker(this, [this](const QList<arq::PendingHolder*>& holders, const QString& shown) {
        return storeBeforeLeaving(holders, shown);
    });

    // 11955 by 7725 twips are 797 by 515 pixels at 96 dpi, less the menu bar's height. The menus
    // must be built by now for that height to be right.
    resize(arq::twipsToPxX(11955, this), arq::twipsToPxY(7725, this) - menuBar()->sizeHint().height());
}

// The order matters here. This class's own members are destroyed before the base class deletes the
// child widgets, so a signal from a child at that point could run a handler on members that are
// gone.
frmCollection::~frmCollection()
{
    // The registered asker captures this window, so the session must let go of it before anything
    // is taken down.
    m_session.dropLeaveAsker(this);
    tabDescription->stopWrites();
    // The helpers that watch this window's controls (event filters, the
    // state of its tabs) go first, and the controls stay silent while they
    // are taken down: once this window is going, nothing may reach it
    // through a control's event or signal.
    const QObjectList helpers = children();
    for (QObject* o : helpers) {
        // The current item and the look-up lists are spared because the pages, which are deleted
        // later, were built on them. Widgets, actions and layouts are left to the base classes,
        // and the session is not this window's to delete.
        if (o != m_currentItem && o != m_lookupLists && o != &m_session && !o->isWidgetType() && !qobject_cast<QAction*>(o) && !qobject_cast<QLayout*>(o))
            delete o;
    }
    // Collected after the deletions, so it holds no deleted helper. The search goes through all
    // levels, which silences the controls inside the pages too.
    const QList<QObject*> all = findChildren<QObject*>();
    for (QObject* o : all)
        o->blockSignals(true);
}

// Fills the scrolled content from top to bottom: the selector, the buttons, then the tab control
// with its six pages. It needs m_lookupLists to exist already.
void frmCollection::buildTopRow(QWidget* central)
{
    auto* v = new QVBoxLayout(central);
    const int margin = arq::twipsToPxX(120, this);
    v->setContentsMargins(margin, 0, margin, arq::twipsToPxY(120, this));
    v->setSpacing(arq::twipsToPxY(60, this));

    auto* itemRow = new QHBoxLayout;
    itemRow->setSpacing(0);
    lblItem = new QLabel(QStringLiteral("Item"), central);
    lblItem->setObjectName(QStringLiteral("lblItem"));
    lblItem->setFixedWidth(arq::twipsToPxX(492, this));
    comboItemSelect = new QComboBox(central);
    comboItemSelect->setObjectName(QStringLiteral("comboItemSelect"));
    // Editable so that text can be typed. NoInsert keeps typed text from becoming an entry, and
    // without a completer Qt does not finish the text by itself.
    comboItemSelect->setEditable(true);
    comboItemSelect->setInsertPolicy(QComboBox::NoInsert);
    comboItemSelect->setCompleter(nullptr);
    // QComboBox has no property of this name, so this only stores a value on the widget and sorts
    // nothing.
    comboItemSelect->setProperty("sorted", true);
    // The width hint comes from ten characters and not from the longest entry, so a long item
    // caption cannot force the window wider.
    comboItemSelect->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    comboItemSelect->setMinimumContentsLength(10);
    lblItem->setBuddy(comboItemSelect);
    itemRow->addWidget(lblItem);
    itemRow->addWidget(comboItemSelect, 1);
    v->addLayout(itemRow);

    auto* buttons = new QHBoxLayout;
    auto mk = [this, central](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    cmdNew = mk(QStringLiteral("cmdNew"), QStringLiteral("Add Item"));
    cmdDuplicate = mk(QStringLiteral("cmdDuplicate"), QStringLiteral("Duplicate Current Item"));
    CommandDeleteRecord = mk(QStringLiteral("CommandDeleteRecord"), QStringLiteral("Delete Item"));
    // No item is shown yet, so there is nothing to delete.
    CommandDeleteRecord->setEnabled(false);
    cmdPicThumbs = mk(QStringLiteral("cmdPicThumbs"), QStringLiteral("Thumbnails"));
    QFont bold = cmdPicThumbs->font();
    bold.setBold(true);
    cmdPicThumbs->setFont(bold);
    // An explicitly hidden button stays hidden when the window is shown, and takes no room in the
    // row until something shows it.
    cmdPicThumbs->hide();
    cmdWishlist = mk(QStringLiteral("cmdWishlist"), QStringLiteral("Wish List"));
    buttons->addWidget(cmdNew);
    buttons->addWidget(cmdDuplicate);
    buttons->addWidget(CommandDeleteRecord);
    buttons->addStretch();
    buttons->addWidget(cmdPicThumbs);
    buttons->addWidget(cmdWishlist);
    v->addLayout(buttons);

    SSTab1 = new QTabWidget(central);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The pages are made without a Qt parent and enter the widget tree when they are added to the
    // tab control below.
    tabPictures = new arq::PicturesPage(*this);
    tabDescription = new arq::DescriptionPage(*this, *m_lookupLists);
    tabReceipt = new arq::PartyPage(arq::PartyPage::Side::Receipt, *this, *m_lookupLists);
    tabDisposition = new arq::PartyPage(arq::PartyPage::Side::Disposition, *this, *m_lookupLists);
    tabListEdits = new arq::ListEditsPage(*this, *m_lookupLists);
    tabStatistics = new arq::StatisticsPage(*this, m_conn);
    m_reportCommands = new arq::reports::ReportCommands(this);
    tabCaptions = std::make_unique<arq::TabCaptions>(*SSTab1);
    const QStringList captions = arq::TabCaptions::defaultTabCaptions();
    // The order here is the tab index, and has to match both the default captions and the index
    // order that tab code relies on. Index 2, for example, pairs the receipt page with
    // captions[2].
    QWidget* pages[] = {tabPictures, tabDescription, tabReceipt, tabDisposition, tabListEdits, tabStatistics};
    for (int i = 0; i < 6; ++i)
        SSTab1->addTab(scrolledPage(pages[i]), captions[i]);
    // The stretch gives the spare height to the tab control; the rows above keep their own.
    v->addWidget(SSTab1, 1);
}

// Creates the menus and their actions, and connects only Exit and Help Instructions. The remaining
// commands are connected elsewhere, and the Reports menu is left empty here. It runs before
// connectOptionMenus, which needs the option actions.
void frmCollection::buildMenus()
{
    QMenuBar* bar = menuBar();
    // Qt flips a checkable action before it emits triggered, so a handler sees the new state.
    auto action = [this](QMenu* menu, const QString& name, const QString& caption, bool checkable = false) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(checkable);
        return a;
    };
    // Adding a menu to a bar or another menu does not pass on ownership, so the window is made the
    // parent and deletes it.
    auto menu = [this](QWidget* parentMenu, const QString& name, const QString& caption) {
        QMenu* m = new QMenu(caption, this);
        m->setObjectName(name);
        // The parent may be the bar or another menu. Whatever is not a bar is cast to QMenu
        // unchecked, so no other widget may be passed.
        if (auto* mb = qobject_cast<QMenuBar*>(parentMenu))
            mb->addMenu(m);
        else
            static_cast<QMenu*>(parentMenu)->addMenu(m);
        return m;
    };

    mnuFile = menu(bar, QStringLiteral("mnuFile"), QStringLiteral("&File"));
    mnuFile->addSeparator();
    mnuExit = action(mnuFile, QStringLiteral("mnuExit"), QStringLiteral("Exit"));

    mnuUtilities = menu(bar, QStringLiteral("mnuUtilities"), QStringLiteral("&Utilities"));
    mnuSecurity = menu(mnuUtilities, QStringLiteral("mnuSecurity"), QStringLiteral("Security"));
    mnuEnableSecurity = action(mnuSecurity, QStringLiteral("mnuEnableSecurity"), QStringLiteral("enabled"), true);
    mnuUserMgt = action(mnuSecurity, QStringLiteral("mnuUserMgt"), QStringLiteral("User Management"));
    mnuDBUtilities = action(mnuUtilities, QStringLiteral("mnuDBUtilities"), QStringLiteral("File and Database"));
    mnuFFL = menu(mnuUtilities, QStringLiteral("mnuFFL"), QStringLiteral("FFL"));
    mnuFFLEditData = action(mnuFFL, QStringLiteral("mnuFFLEditData"), QStringLiteral("Edit Data"));

    mnuReports = menu(bar, QStringLiteral("mnuReports"), QStringLiteral("&Reports"));

    mnuOptions = menu(bar, QStringLiteral("mnuOptions"), QStringLiteral("&Options"));
    mnuOptionsAutoFitPicture =
        action(mnuOptions, QStringLiteral("mnuOptionsAutoFitPicture"), QStringLiteral("A&utomatic Fit Picture"), true);
    mnuOptionsAutoDD =
        action(mnuOptions, QStringLiteral("mnuOptionsAutoDD"), QStringLiteral("&Automatic Drop Down"), true);
    mnuOptionsTabOnRet =
        action(mnuOptions, QStringLiteral("mnuOptionsTabOnRet"), QStringLiteral("&Tab On Return"), true);
    mnuOptionsTabCaptions =
        action(mnuOptions, QStringLiteral("mnuOptionsTabCaptions"), QStringLiteral("&Change Tab Labels"));
    mnuOptionsTabCaptionsDefault = action(mnuOptions, QStringLiteral("mnuOptionsTabCaptionsDefault"),
                                          QStringLiteral("&Default Tab Labels"));
    mnuOptionsShowCandRNote = action(mnuOptions, QStringLiteral("mnuOptionsShowCandRNote"),
                                     QStringLiteral("&Show CandR Note on Description Tab"), true);

    mnuHelp = menu(bar, QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    mnuContents = action(mnuHelp, QStringLiteral("mnuContents"), QStringLiteral("Help Instructions"));
    mnuBasicInstructions = action(mnuHelp, QStringLiteral("mnuBasicInstructions"), QStringLiteral("Basic Instructions"));
    mnuHelp->addSeparator();
    mnuSupport = action(mnuHelp, QStringLiteral("mnuSupport"), QStringLiteral("Support"));
    mnuHelp->addSeparator();
    mnuAbout = action(mnuHelp, QStringLiteral("mnuAbout"), QStringLiteral("About Arquebel"));
    mnuCandR = action(mnuHelp, QStringLiteral("mnuCandR"), QStringLiteral("About C and R Licenses"));

    // Asks for the end and does not close directly, so this handler has returned before the window
    // can go.
    connect(mnuExit, &QAction::triggered, this, [this] { requestEnd(); });
    connect(mnuContents, &QAction::triggered, this, [] {
        arq::msgBox(QStringLiteral("Please close this message box and then press F1 for help."), arq::Buttons::Ok,
                    arq::Icon::Information, QStringLiteral("ARQB Help Information"));
    });
}

// The base class handles the new size first, then the room for the tab control is worked out from
// it. The resize in the constructor comes through here only when the window is about to be shown,
// with the tab control already built.
void frmCollection::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    layoutMainWindow();
}
