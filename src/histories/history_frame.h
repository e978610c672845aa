#pragma once
// The common frame of the item-history windows: a window about one item and
// one kind, with one to three grids over recordsets it owns, the header-click
// sort, the read-only rule, the remembered window place, re-pointing to
// another item or kind, and the hand-offs to the preview grid and to the
// all-items window. Each window class builds its controls on it; a kind
// (table, key column, SQL, captions) drives what the grids show.
#include "histories/rules/history_kinds.h"
#include "histories/rules/window_place.h"
#include "platform/db/recordset.h"
#include "platform/widgets/grid_format.h"
#include "platform/pending_holder.h"
#include "platform/refused_value.h"
#include "report_wizard/frmGridArray.h"

#include <QPointer>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;

namespace arq::db {
class Connection;
class RecordsetModel;
}

namespace arq {

class OwnerClose;
class ReadRetry;
class Session;

// A history grid's row holds two lines of text of the grid's font (a text
// wider than its column shows on the second line); a window asks more.
inline constexpr int kHistoryRowLines = 2;

// One grid of a history window: its caption, its rows and the view on them.
struct HistoryGrid {
    QLabel* caption = nullptr;
    QTableView* view = nullptr;
    db::RecordsetModel* model = nullptr;
    std::unique_ptr<db::Recordset> rs;
    QString sql;
    QVariantList params;
    bool editable = false;   // cells typed in place (when the user may write)
    bool addable = false;    // a last line that adds rows (when the user may write)
    // Rows to read again once the cell being typed in is stored or taken
    // back: asked while it was open (the grid bound again, or requeried).
    enum class DeferredRead { None, Requery, Bind };
    DeferredRead deferredRead = DeferredRead::None;
    // Its rows could not be read (another program's hold, say): it shows
    // none, says so across its top (notReadLine), takes no typing, and the
    // window reads them again by itself.
    bool notRead = false;
    QLabel* notReadLine = nullptr;

    // Whether a cell editor is open in the grid: being typed in, or holding
    // a value refused that waits to be stored. Its rows stay as they are
    // meanwhile.
    bool typing() const;

    // The value of a field in the grid's current row (invalid without one).
    QVariant currentValue(const QString& field) const;
    bool hasCurrentRow() const;
    // Makes the row whose field has the value current; false when none has.
    bool selectRow(const QString& field, const QVariant& value, int column = -1);
};

// What a history window asks of the all-items window: the catalogue's rows
// to list, edit and print, modally.
struct AllItemsRequest {
    QWidget* parent = nullptr;
    db::Connection* conn = nullptr;
    const Session* session = nullptr;   // whose user may or may not change data
    QString sql;
    QVariantList params;
    GridRows rows{kHistoryRowLines, 0};   // as the history window's catalogue grid has them
    QString gridCaption;
    QString title;
    QString gridType;           // "AllFieldTrips", "AllMaintenance", "AllLoads", "AllAmmo"; empty for a data-sheet view
    QString windowCaption;      // empty keeps the window's own caption
};

class HistoryFrame;

// A store for a history window's launch that keeps the place in the variable.
inline std::function<void(const WindowPlace&)> rememberIn(WindowPlace& place)
{
    return [&place](const WindowPlace& p) { place = p; };
}

class HistoryFrame : public QWidget, public PendingHolder {
    Q_OBJECT
public:
    // session: whose user works in the window (its access level decides
    // whether the grids may be changed); the window joins its list of
    // holders of values as it is made.
    HistoryFrame(const Session& session, db::Connection& conn, const QString& formName, QWidget* parent = nullptr);
    // Reports a refused write (what tells what was not done); the caller
    // leaves the row as it was typed.
    void reportWriteFailure(const QString& what, const db::DbError& error);
    ~HistoryFrame() override;

    // A save a button of the window (or the Delete key in a grid) asks for:
    // a request of the session's runner, run at once or after the one
    // running; a window without a session saves nothing.
    void requestSave(std::function<void()> save);

    // Points the window at an item and a kind (first opening or re-pointing):
    // sets the texts, opens every grid on the new rows, shows the window and
    // brings it to the front. A cell still being typed in is stored first.
    // False (after telling the user) for an unknown kind, or for a value the
    // collection refused (the window stays on its rows, the value in its
    // cell when another program holds the collection).
    bool pointTo(const QString& kindName, qint64 itemID, const QString& itemCaption);

    QString gridType() const { return m_kind.name; }      // the kind's name
    qint64 itemID() const { return m_itemID; }
    const HistoryKind& kind() const { return m_kind; }
    // The SQL texts the window's kinds read (the standard ones).
    const HistorySqlTexts& sqlTexts() const { return m_sqlTexts; }
    db::Connection& connection() { return m_conn; }

    // The cell being typed in, in each of the window's grids, stored as
    // Enter does, on the row it was opened on; a value the grid refuses
    // stays in its cell and is handed back, untold.
    // ---- The values typed and not stored (PendingHolder) ----
    bool hasPending() const override;
    [[nodiscard]] PendingValues storePending() override;
    // The same for the owner's own moves (the close box, the Close button,
    // the window re-pointed), asked through the session's one call as
    // every move asks (Session::storeBeforeLeaving: one wait, one message
    // naming each value refused); true when none was refused.
    bool storeOpenCells();
    // The Close button: as the close box, the window stays open with a
    // value refused and closes once its cells are stored.
    void closeByOwner();

    // The access level, read afresh: a Read Only user views, sorts,
    // previews and prints, but writes nothing.
    bool readOnly() const;
    // Whether the window's Add, Remove and other writing controls work: the
    // user may write and every grid was read.
    bool writesAllowed() const;

    // Window place: applied once when the window is first shown; store is
    // told the place when the window closes.
    void setPlace(const WindowPlace& saved, std::function<void(const WindowPlace&)> store);
    WindowPlace currentPlace() const;

    // The preview grid window's keeper its opener handed it, if any (set at
    // each launch): the previews of every history window and of the report
    // wizard share its one window.
    void setPreviewGrid(PreviewGridKeeper* keeper) { m_previewGrid = keeper; }
    // The kept preview grid window with these rows (its grid caption
    // defaults to this window's title); nullptr when the rows were not shown
    // or the window was handed no keeper.
    frmGridArray* openPreview(frmGridArray::HandOff handOff);

    // The all-items window its opener handed it, if any (set at each launch,
    // before the window is pointed at its item); the history window waits
    // for it and reads its catalogue again afterwards.
    using AllItemsOpener = std::function<void(const AllItemsRequest&)>;
    void setAllItemsOpener(AllItemsOpener opener) { m_allItemsOpener = std::move(opener); }
    bool hasAllItemsOpener() const { return bool(m_allItemsOpener); }
    bool openAllItems(HistoryGrid& catalogue);
    // The all-items window on rows of the caller's choosing; false when the
    // window was handed none.
    bool openAllItems(const AllItemsRequest& request);

    // What becoming the active window does: the window's own recomputation,
    // then every grid presented with the window's name.
    void activate();

    // Re-runs a grid's query, keeping the current row where it can (once
    // the cell being typed in is stored or taken back, when one is).
    bool requeryGrid(HistoryGrid& grid);

    QLabel* lblTitle = nullptr;
    QLabel* lblSortMsg = nullptr;

signals:
    void activated();

protected:
    // A button of the window with its objectName and caption.
    QPushButton* button(const char* name, const char* text);
    QLabel* label(const char* name, const QString& text);
    // Adds a grid named name ("DataGrid1", ...) with its caption label; the
    // window places both.
    HistoryGrid& addGrid(const QString& name);
    std::vector<std::unique_ptr<HistoryGrid>>& grids() { return m_grids; }
    // Opens a grid on a query, presents it and applies the access level
    // (once the cell being typed in is stored or taken back, when one is).
    bool bindGrid(HistoryGrid& grid, const QString& sql, const QVariantList& params = {});
    // Presents every grid with the window's own name.
    void formatGrids();
    // A read the window opens with failed (cause): told once for the
    // window, and what was not read is read again from the event loop (the
    // grids opened anew). While that waits, readsLeftToRetry() says that a
    // read now would wait in vain: the window leaves it to the retry.
    void readFailed(const db::DbError& cause);
    bool readsLeftToRetry() const;

    // What a kind sets on the window's own controls, and how its grids open.
    virtual void applyKind() = 0;
    virtual void openGrids() = 0;
    // Runs each time the window becomes active.
    virtual void onActivate() {}
    // Enables or disables the window's writing controls.
    virtual void applyAccessLevel();


    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

    QString m_formName;
    HistoryKind m_kind;
    qint64 m_itemID = 0;
    QString m_itemCaption;

private:
    // A value a grid refused, with the window and the item named.
    RefusedValue refusalOf(RefusedValue refused) const;
    // Stores the grid's open cell: nothing when stored, else its refusal.
    StoreResult storeOpenCell(HistoryGrid& grid);
    // The rows asked for while a cell was typed in, read now it is closed.
    void readDeferredRows(HistoryGrid& grid);
    // Opens the grids of the kind; a failed read is told once for them all
    // (unless silent), and read again from the event loop. False when some
    // grid could not be read.
    bool openGridsOnce(bool silent);
    db::Connection& m_conn;
    // While the grids open: the first read that failed (the reads after one
    // another program's hold refused are not waited for).
    bool m_opening = false;
    db::DbError m_openFailure;
    db::DbError m_heldCause;
    ReadRetry* m_retry = nullptr;
    // The owner's close (Close, the close box): stored first, closed once stored.
    OwnerClose* m_close = nullptr;
    const HistorySqlTexts m_sqlTexts = standardHistorySql();
    const Session* m_session;
    PreviewGridKeeper* m_previewGrid = nullptr;
    AllItemsOpener m_allItemsOpener;
    std::vector<std::unique_ptr<HistoryGrid>> m_grids;
    WindowPlace m_savedPlace;
    std::function<void(const WindowPlace&)> m_storePlace;
    bool m_placeApplied = false;
    bool m_activating = false;
};

// A history window of which the program has one at a time: W derives from
// SingleHistoryWindow<W>. Opening it again re-points the open window; the
// place it opens at is remembered here while the program runs (and kept in
// Startup.ini by the main window).
template <class W>
class SingleHistoryWindow : public HistoryFrame {
public:
    using HistoryFrame::HistoryFrame;

    // Opens the one window (on conn) for the item and kind, or re-points the
    // open one. A new window takes the saved place; store is told the place
    // when it closes. A window open on another connection is closed first.
    // allItems is the all-items window its Print All opens (none: no Print All);
    // previewGrid keeps the preview grid window its previews show in.
    static W* launch(const Session& session, db::Connection& conn, const QString& kind, qint64 itemID, const QString& itemCaption,
                     const WindowPlace& saved = {}, std::function<void(const WindowPlace&)> store = {},
                     AllItemsOpener allItems = {}, PreviewGridKeeper* previewGrid = nullptr)
    {
        QPointer<W>& open = instance();
        if (!open || &open->connection() != &conn || open->holderSession() != &session) {
            if (open)
                open->close();
            open = new W(session, conn);
            open->setPlace(saved, std::move(store));
        }
        open->setAllItemsOpener(std::move(allItems));
        open->setPreviewGrid(previewGrid);
        open->pointTo(kind, itemID, itemCaption);
        return open;
    }
    // The open window, or nullptr.
    static W* existing() { return instance(); }
    // Where the window opens: the place it had when it was last closed, or
    // the one Startup.ini kept (see WindowPlace).
    static WindowPlace& rememberedPlace()
    {
        static WindowPlace place;
        return place;
    }

private:
    static QPointer<W>& instance()
    {
        static QPointer<W> open;
        return open;
    }
};

} // namespace arq
