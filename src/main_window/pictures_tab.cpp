/*
 * Loads an item's picture rows, shows the current one and stores the edits made to it. showItem
 * fills AdoPictures; after that its signals drive the page: willMove saves the note and date of
 * the row being left, and moveComplete runs displayCurrentPicture, which binds the new row and
 * loads its file into view 1. Fit and zoom take the image from view 1 and draw it in view 2 or 3.
 * The m_bound, m_boundBookmark and m_loaded members record which row the boxes belong to and what
 * it held, and decide what counts as changed.
 */
#include "main_window/pictures_page.h"
#include "core/current_item.h"
#include "core/write_access.h"

#include "core/rules/access_levels.h"
#include "main_window/ado_data_control.h"
#include "core/item_shell.h"
#include "core/options.h"
#include "main_window/pictures_tab_geometry.h"
#include "main_window/pictures_tab_image.h"
#include "platform/widgets/twips.h"
#include "main_window/up_down_control.h"
#include "platform/session.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include "platform/refused_value.h"
#include "platform/widgets/nullable_date_picker.h"
#include "platform/widgets/read_retry.h"
#include "platform/widgets/wait_cursor.h"
#include "main_window/pictures_page.h"
#include "platform/widgets/value_start.h"

#include <QKeyEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace arq {

namespace {

constexpr int kMultiplierMin = 1;   // a multiplier of 0 would zoom the picture to nothing
constexpr int kMultiplierMax = 200;
// The longest note the box accepts, in characters.
constexpr int kNoteLength = 50;

// The null test comes first, so callers may pass the result of openRows unchecked. A set with rows
// can still stand before the first or after the last one, which counts as no current row.
bool hasCurrentRow(const db::Recordset* rs) { return rs && rs->recordCount() > 0 && !rs->bof() && !rs->eof(); }

// Runs a function on the events of a watched object; a true result eats the event.
class EventHook : public QObject {
public:
    // The hook belongs to owner, and Qt removes an event filter when the filter object is
    // destroyed, so deleting the owner ends the watching.
    EventHook(QObject* watched, QObject* owner, std::function<bool(QEvent*)> fn)
        : QObject(owner), m_fn(std::move(fn))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override { return m_fn(e); }

private:
    std::function<bool(QEvent*)> m_fn;
};

} // namespace

QString addPictureFilter()
{
    return QStringLiteral(".bmp, .jpg, .jpeg, .gif Files (*.bmp *.jpg *.jpeg *.gif);;Bitmap files (*.bmp);;"
                          "JPEG files (*.jpg *.jpeg);;GIF Files (*.gif);;All Files (*)");
}

// Every hook is a child of m_hooks, so this one delete removes them all. The base class destroys
// the controls later, and events sent then must not reach lambdas that use this page's members.
PicturesPage::~PicturesPage()
{
    // The watchers go before the controls they watch.
    delete m_hooks;
    m_hooks = nullptr;
}

// Any number other than 2 or 3 gives view 1.
PicturesPage::View PicturesPage::view(int n) const
{
    switch (n) {
    case 2: return {picCanvas2, picPicture2, hslPicPicture2, vslPicPicture2};
    case 3: return {picCanvas3, picPicture3, hslPicPicture3, vslPicPicture3};
    default: return {picCanvas, picPicture, hslPicPicture, vslPicPicture};
    }
}

// The contents rectangle leaves out the frame: a canvas 402 by 302 pixels with a frame of 1 pixel
// offers 400 by 300 to the picture.
QSize PicturesPage::canvasSize(const View& v) { return v.canvas->contentsRect().size(); }

// Gives null both when there is no recordset and when it is closed, so callers need one test only.
db::Recordset* PicturesPage::openRows() const
{
    db::Recordset* rs = AdoPictures ? AdoPictures->recordset() : nullptr;
    return rs && rs->isOpen() ? rs : nullptr;
}

// Points the data control at the item's rows and reads them. On failure the recordset's own error
// is returned if it has one, else one made from the data control's text. The page's retry also
// comes through here, so the steps below must work both for a first load and for a repeated one.
std::optional<db::DbError> PicturesPage::showItem(db::Connection* connection, qint64 itemKey)
{
    AdoPictures->setConnection(connection);
    AdoPictures->setRecordSource(QStringLiteral("Select * from Picture Where ItemSeqKey = ?"), {itemKey});
    std::optional<db::DbError> failed;
    if (!AdoPictures->refresh()) {
        const db::Recordset* rs = AdoPictures->recordset();
        failed = rs && rs->lastError().isError() ? rs->lastError()
                                                 : db::DbError(db::ErrNotOpen, AdoPictures->lastError());
    }
    // Must run before the failure caption is set: with no rows it writes "No Pictures", which
    // "Pictures not read" then replaces.
    checkPictureRows();
    // Rows not read are no item without pictures.
    if (failed)
        showNoPicture(picPicture, QStringLiteral("Pictures not read"));
    setEnabled(!failed);
    picPicture->move(0, 0);
    hslPicPicture->setValue(0);
    vslPicPicture->setValue(0);
    // Made at the first failure and kept; later loads, good or bad, only report their outcome to
    // it through readDone.
    if (failed && !m_unread)
        m_unread = new UnreadView(this,
                                  QStringLiteral("The pictures could not be read. They take no entry until they are "
                                                 "read; the page reads them again by itself."),
                                  [this] { return m_shell.session().connection(); },
                                  [this] { return readItemAgain(); });
    // The key the retry will ask for; 0 once the rows have been read.
    m_unreadItemKey = failed ? itemKey : 0;
    if (m_unread)
        m_unread->readDone(!failed);
    return failed;
}

// showItem returns an error or nothing, so the negation turns "no error" into true. It takes the
// key by value and may therefore reset m_unreadItemKey while it runs.
bool PicturesPage::readItemAgain()
{
    return !showItem(m_shell.session().connection(), m_unreadItemKey);
}

void PicturesPage::clear()
{
    showNoPicture();
    DTPickerDateCaptured->setValue(std::nullopt);
    txtPictureNote->clear();
}

void PicturesPage::closeRows() { AdoPictures->closeRecordset(); }

qint64 PicturesPage::currentPictureKey() const
{
    const db::Recordset* rs = AdoPictures->recordset();
    return hasCurrentRow(rs) && rs->isOpen() ? rs->value(QStringLiteral("seqKey")).toLongLong() : 0;
}

QString PicturesPage::currentPicturePath() const
{
    const db::Recordset* rs = AdoPictures->recordset();
    return hasCurrentRow(rs) && rs->isOpen() ? rs->text(QStringLiteral("ItemPicture")) : QString();
}

QString PicturesPage::caption() const { return AdoPictures->caption(); }

// Catches up on a picture that displayCurrentPicture put off while the page was hidden. Qt already
// counts the page as visible when this event arrives, so this time the file is decoded.
void PicturesPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_readPending)
        displayCurrentPicture();
}

// isVisibleTo(this) looks at the canvas's own state, so the answer also holds while the page is on
// a hidden tab. Views 3 and 2 are asked first, as view 1 can be visible beneath them; 1 is also
// the answer when no canvas is shown.
int PicturesPage::shownView() const
{
    if (picCanvas3->isVisibleTo(this))
        return 3;
    if (picCanvas2->isVisibleTo(this))
        return 2;
    return 1;
}

// Hiding a view hides its scroll bars too, but showing it does not bring them back: whether they
// are needed depends on the sizes, so callers follow up with setScrollBars.
void PicturesPage::setViewShown(int n, bool shown)
{
    const View v = view(n);
    v.canvas->setVisible(shown);
    v.box->setVisible(shown);
    if (!shown) {
        v.hsl->hide();
        v.vsl->hide();
    }
}

qint64 PicturesPage::currentItemKey() const
{
    return m_shell.currentItem().keyOrZero();
}

// ---- Bound fields --------------------------------------------------------------

void PicturesPage::clearBinding()
{
    // Unbound first, so the emptied boxes do not count as edits of the row shown before.
    m_bound = false;
    m_boundBookmark = -1;
    txtPictureNote->clear();
    DTPickerDateCaptured->setValue(std::nullopt);
    txtPath->clear();
}

// Copies the row into the boxes and keeps the same values as the reference that storeBoundFields
// and hasPending compare with. Without a current row the boxes are emptied. Whatever was typed is
// overwritten, so it has to be stored before this runs.
void PicturesPage::bindCurrentRow()
{
    db::Recordset* rs = openRows();
    if (!hasCurrentRow(rs)) {
        clearBinding();
        return;
    }
    m_loadedNote = rs->text(QStringLiteral("PictureNote"));
    const QVariant date = rs->value(QStringLiteral("DateCaptured"));
    // A null date stays apart from a real one as nullopt, which the picker shows as no date.
    m_loadedDate = date.isNull() ? std::nullopt : std::optional<QDateTime>(date.toDateTime());
    showValue(txtPictureNote, m_loadedNote);
    DTPickerDateCaptured->setValue(m_loadedDate);
    showValue(txtPath, rs->text(QStringLiteral("ItemPicture")));
    m_boundBookmark = rs->bookmark();
    m_bound = true;
}

void PicturesPage::saveBoundFields()
{
    tellRefusedValue(storeBoundFields());
}

// Writes just the fields that changed. An empty result means stored or nothing to store; a
// RefusedValue carries the value and the error when the update failed.
StoreResult PicturesPage::storeBoundFields()
{
    if (!m_bound || userIsReadOnly(m_shell.session()))
        return {};
    db::Recordset* rs = openRows();
    // The recordset may have moved since the boxes were filled. Without the bookmark test the note
    // typed for one picture could land on another's row.
    if (!hasCurrentRow(rs) || rs->bookmark() != m_boundBookmark)
        return {};

    const QString note = txtPictureNote->text();
    const std::optional<QDateTime> picked = DTPickerDateCaptured->value();
    const bool noteChanged = note != m_loadedNote;
    // The picker holds a day: the stored time of day stays unless the day changed.
    const bool dateChanged = !DTPickerDateCaptured->shows(m_loadedDate);
    if (!noteChanged && !dateChanged)
        return {};
    // An emptied note is stored as null, not as an empty string.
    if (noteChanged)
        rs->setValue(QStringLiteral("PictureNote"), note.isEmpty() ? QVariant() : QVariant(note));
    if (dateChanged) {
        QVariant v;
        // With 1 May 14:30 loaded and 3 May picked, 3 May 14:30 is stored; with no date loaded the
        // time is 00:00. A cleared picker leaves v null, and the stored date is removed.
        if (picked)
            v = QDateTime(picked->date(), m_loadedDate ? m_loadedDate->time() : QTime(0, 0));
        rs->setValue(QStringLiteral("DateCaptured"), v);
    }
    if (rs->update()) {
        // What was written becomes the new reference, so hasPending turns false and a second call
        // writes nothing. The date is read back from the row because it carries the time of day,
        // which the picker does not.
        m_loadedNote = note;
        if (dateChanged)
            m_loadedDate = picked ? std::optional<QDateTime>(rs->value(QStringLiteral("DateCaptured")).toDateTime())
                                  : std::nullopt;
        return {};
    }
    // Fetched before cancelUpdate so that the cancel cannot replace it. The reference values are
    // left as they were, so the typed entries still count as pending.
    const db::DbError err = rs->lastError();
    rs->cancelUpdate();
    return RefusedValue{
        QStringLiteral("The picture note and date"), m_shell.currentItem().caption().trimmed(),
        noteChanged ? QVariant(note) : (picked ? QVariant(picked->date().toString(Qt::ISODate)) : QVariant()), err};
}

// Uses the same two comparisons as storeBoundFields; a change to either must be made in both.
bool PicturesPage::hasPending() const
{
    if (!m_bound)
        return false;
    return txtPictureNote->text() != m_loadedNote || !DTPickerDateCaptured->shows(m_loadedDate);
}

PendingValues PicturesPage::storePending()
{
    PendingValues pending;
    pending.add(storeBoundFields());
    return pending;
}

// ---- Views ------------------------------------------------------------------------

void PicturesPage::setScrollBars(int n, const QSize& picture, const QSize& canvas)
{
    const View v = view(n);
    const int hmax = scrollMaximum(picture.width(), canvas.width());
    const int vmax = scrollMaximum(picture.height(), canvas.height());
    // Qt pulls the bar's value down to a lower maximum and signals the change, which moves the box
    // as well: a bar at 200 whose maximum falls to 50 puts the box at -50. A maximum of 0 hides
    // the bar.
    v.hsl->setMaximum(hmax);
    v.hsl->setVisible(hmax > 0);
    v.vsl->setMaximum(vmax);
    v.vsl->setVisible(vmax > 0);
}

void PicturesPage::reapplyScrollBars()
{
    const int n = shownView();
    const View v = view(n);
    // In view 3 the box is as large as the canvas and the picture is drawn smaller inside it, so
    // the drawn size counts. In views 1 and 2 the box itself has the picture's size.
    if (n == 3) {
        const PictureBox* box = PictureBox::of(v.box);
        setScrollBars(3, box->drawSize(), canvasSize(v));
    } else {
        setScrollBars(n, v.box->size(), canvasSize(v));
    }
}

void PicturesPage::showPictureInView1(const QImage& image, const QSize& ownSize)
{
    PictureBox* box = PictureBox::of(picPicture);
    box->setPicture(image, ownSize);
    picPicture->resize(box->ownSize());
}

// The placeholder takes the place of the image in the box, so a later fit or zoom works on it and
// not on the picture shown before.
void PicturesPage::showNoPicture(QLabel* boxLabel, const QString& text, const QString& path)
{
    const QImage placeholder = placeholderPicture();
    PictureBox* box = PictureBox::of(boxLabel);
    box->setPicture(placeholder, placeholder.size());
    boxLabel->resize(placeholder.size());
    AdoPictures->setCaption(text, path);
    hslPicPicture->hide();
    vslPicPicture->hide();
}

void PicturesPage::showNoPicture()
{
    showNoPicture(picPicture, QStringLiteral("No Pictures"));
}

// Returns to view 1, binds the row, then checks or loads the file. This order matters: binding
// comes before the test for a row, so that with no row the note, date and path are emptied.
void PicturesPage::displayCurrentPicture()
{
    if (m_quietDisplay)
        return;
    setViewShown(2, false);
    setViewShown(3, false);
    setViewShown(1, true);

    db::Recordset* rs = openRows();
    bindCurrentRow();
    if (!hasCurrentRow(rs))
        return;
    const QString path = rs->text(QStringLiteral("ItemPicture"));
    // Cleared for each row shown; only the branch for a hidden page sets it again, after the file
    // has passed its check.
    m_readPending = false;
    if (path.isEmpty()) {
        showNoPicture(picPicture, QStringLiteral("No Pictures"));
        return;
    }
    // A missing file or a file that cannot be read is told every time it is shown;
    // a missing folder and a file that is no picture show in the caption only.
    auto failed = [this, &path](const PictureLoad& load) {
        if (load.number == PicFileNotFound || load.number == PicDeviceNotReady)
            msgBox(load.message(), Buttons::Ok, Icon::Warning, QStringLiteral("ARQB Load Picture Error"));
        showNoPicture(picPicture, QStringLiteral("Error Loading:  "), path);
    };
    // Whether the file can be read is found at once, whatever tab is shown;
    // it is decoded when the page comes on view.
    if (!isVisible()) {
        if (const PictureLoad checked = checkPictureFile(path); !checked.ok()) {
            failed(checked);
            return;
        }
        m_readPending = true;
        AdoPictures->setCaption(path);
        return;
    }
    const PictureLoad loaded = loadPicture(path);
    if (!loaded.ok()) {
        failed(loaded);
        return;
    }
    showPictureInView1(loaded.image, loaded.ownSize);
    AdoPictures->setCaption(path);
    // Auto-fit needs the picture in view 1 already, since fitPicture copies it from there; it also
    // deals with the scroll bars itself.
    if (m_shell.options().autoFitPicture)
        fitPicture();
    else
        setScrollBars(1, picPicture->size(), canvasSize(view(1)));
}

// Works from the image and own size kept in view 1, whatever view is on show, so fitting after a
// zoom does not build on the zoomed size.
void PicturesPage::fitPicture()
{
    const PictureBox* own = PictureBox::of(picPicture);
    const QSize fitted = fitSize(own->ownSize(), canvasSize(view(1)));
    PictureBox* box2 = PictureBox::of(picPicture2);
    box2->setPicture(own->image(), own->ownSize());
    box2->setDrawSize(fitted);
    // View 2 is shared with zoomPicture and may still be scrolled from an earlier zoom.
    hslPicPicture2->setValue(0);
    vslPicPicture2->setValue(0);
    picPicture2->move(0, 0);
    picPicture2->resize(fitted);
    setViewShown(2, true);
    setViewShown(1, false);
    setViewShown(3, false);
    for (int n = 1; n <= 3; ++n) {
        view(n).hsl->hide();
        view(n).vsl->hide();
    }
}

// A zoomed picture that exceeds the canvas goes to view 2, whose box grows to the zoomed size and
// is scrolled; one that does not goes to view 3, whose box fills the canvas. Each zoom starts from
// the own size in view 1, so pressing Zoom twice at 150 gives the same result as once.
void PicturesPage::zoomPicture()
{
    const int m = UDMultiplier->value();
    // The multiplier is a percentage, so 100 is the picture's own size, which view 1 already
    // holds.
    if (m == 100) {
        restorePicture();
        return;
    }
    const PictureBox* own = PictureBox::of(picPicture);
    const QSize zoomed = zoomSize(own->ownSize(), m);
    if (zoomExceedsCanvas(zoomed, canvasSize(view(1)))) {
        PictureBox* box2 = PictureBox::of(picPicture2);
        box2->setPicture(own->image(), own->ownSize());
        box2->setDrawSize(zoomed);
        // Shown before its canvas is measured below: a layout does not resize hidden widgets, so a
        // hidden canvas can have an outdated size. View 3 follows the same order.
        setViewShown(2, true);
        setViewShown(3, false);
        picPicture2->resize(zoomed);
        setScrollBars(2, zoomed, canvasSize(view(2)));
    } else {
        PictureBox* box3 = PictureBox::of(picPicture3);
        box3->setPicture(own->image(), own->ownSize());
        box3->setDrawSize(zoomed);
        setViewShown(3, true);
        setViewShown(2, false);
        picPicture3->move(0, 0);
        picPicture3->resize(canvasSize(view(3)));
        setScrollBars(3, zoomed, canvasSize(view(3)));
    }
    setViewShown(1, false);
}

// View 1 still has the image, so nothing is read from the file again.
void PicturesPage::restorePicture()
{
    PictureBox* own = PictureBox::of(picPicture);
    own->setDrawSize(own->ownSize());
    picPicture->resize(own->ownSize());
    setViewShown(2, false);
    setViewShown(3, false);
    setViewShown(1, true);
    setScrollBars(1, picPicture->size(), canvasSize(view(1)));
}

// Runs at each change of the text. When the text is refused, setText writes the up-down's value
// and so triggers this method once more, this time with a number the up-down already holds.
void PicturesPage::applyMultiplierText()
{
    const std::optional<int> m =
        parseMultiplier(txtZoomMultiplier->text(), UDMultiplier->minimum(), UDMultiplier->maximum());
    if (m)
        UDMultiplier->setValue(*m);
    else
        txtZoomMultiplier->setText(QString::number(UDMultiplier->value()));
}

void PicturesPage::setZoomMultiplier(int percent) { txtZoomMultiplier->setText(QString::number(percent)); }

// ---- Buttons -----------------------------------------------------------------------

void PicturesPage::enablePictureButtons()
{
    const bool rows = AdoPictures->recordCount() > 0;
    cmdCustomPicture->setEnabled(rows);
    emit picturesPresent(rows);
}

void PicturesPage::checkPictureRows()
{
    if (AdoPictures->recordCount() <= 0) {
        CommandDeletePicture->setEnabled(false);
        showNoPicture(picPicture, QStringLiteral("No Pictures"));
    } else if (!userIsReadOnly(m_shell.session())) {
        // For a read-only user nothing is done here, and the button keeps its disabled state.
        CommandDeletePicture->setEnabled(true);
    }
}

// Stores pending edits, asks for a file, proves it loads, adds the row, then reads the rows again
// and goes to the last one. A refused store or missing write access ends it before the file dialog
// opens.
void PicturesPage::addPicture()
{
    if (!requireWriteAccess(m_shell.session()))
        return;
    const qint64 itemKey = currentItemKey();
    if (itemKey <= 0)
        return;

    // The note and date typed for the picture shown are stored on it first.
    if (!m_shell.storeBeforeLeaving({this}, QStringLiteral("picture")))
        return;
    const QString path = prompts().openFile(QString(), m_lastChosenFile, addPictureFilter());
    if (!path.isEmpty())
        m_lastChosenFile = path;

    WaitCursor wait;
    setViewShown(1, false);
    // Undoes the hidden view and the wait cursor; each way out after this point has to call it.
    auto restoreView = [this, &wait] {
        enablePictureButtons();
        setViewShown(1, true);
        // With auto-fit on, showing a row has put up view 2. shownView then gives 2, and view 1's
        // scroll bars stay hidden.
        if (shownView() == 1)
            setScrollBars(1, picPicture->size(), canvasSize(view(1)));
        wait.restore();
    };

    if (path.isEmpty()) {
        if (AdoPictures->recordCount() > 0) {
            AdoPictures->moveFirst();
        } else {
            const QImage placeholder = placeholderPicture();
            showPictureInView1(placeholder, placeholder.size());
        }
        restoreView();
        return;
    }

    // Loaded before any row is written, so a file that is no picture adds nothing to the
    // collection.
    const PictureLoad loaded = loadPicture(path);
    if (!loaded.ok()) {
        // Comes before the message, so that the wait cursor is gone while the user reads it.
        restoreView();
        if (loaded.number == PicInvalidPicture)
            msgBox(QStringLiteral("Please select a picture next time!"));
        else
            msgBox(loaded.message(), Buttons::Ok, Icon::Warning, QStringLiteral("ARQB Load Picture Error"));
        return;
    }

    // The row: when it was added, the item and the file's full path.
    saveBoundFields();
    // The refresh and the move below may signal willMove, which saves the bound fields; unbound,
    // that save does nothing.
    m_bound = false;
    db::Recordset* rs = openRows();
    bool saved = false;
    db::DbError err;
    if (rs) {
        rs->addNew();
        rs->setValue(QStringLiteral("DateCaptured"), QDateTime::currentDateTime());
        rs->setValue(QStringLiteral("ItemSeqKey"), itemKey);
        rs->setValue(QStringLiteral("ItemPicture"), path);
        saved = rs->update();
        if (!saved) {
            // Kept in err because the refresh below reads the rows anew, and the message is shown
            // only at the end.
            err = rs->lastError();
            rs->cancelUpdate();
        }
    } else {
        err = {db::ErrNotOpen, AdoPictures->lastError()};
    }

    // The move signalled by the refresh would load a picture that moveLast replaces at once; the
    // flag makes displayCurrentPicture return without loading it.
    m_quietDisplay = true;
    AdoPictures->refresh();
    m_quietDisplay = false;
    if (AdoPictures->recordCount() > 0) {
        AdoPictures->moveLast();
        if (!userIsReadOnly(m_shell.session()))
            CommandDeletePicture->setEnabled(true);
    } else {
        // With no rows there is nothing to move to, so the display is called directly and empties
        // the bound boxes.
        displayCurrentPicture();
    }
    restoreView();
    if (!saved)
        msgBox(db::writeFailureText(QStringLiteral("The picture was not added."), err,
                                    QStringLiteral("The item's pictures are kept as they were.")),
               Buttons::Ok, Icon::Warning, QStringLiteral("ARQB Load Picture Error"));
}

// Typed values are not stored first, because their row is about to go. After the delete the page
// moves to the previous row, or empties the boxes when no row is left.
void PicturesPage::removePicture()
{
    if (!requireWriteAccess(m_shell.session()))
        return;
    db::Recordset* rs = openRows();
    if (AdoPictures->recordCount() <= 0) {
        msgBox(QStringLiteral("No more pictures to delete for this item"));
        enablePictureButtons();
        return;
    }
    // deleteCurrent is tried only when there is a current row, so a null rs does not reach it; the
    // error text for that case is made on the next line.
    if (!hasCurrentRow(rs) || !rs->deleteCurrent()) {
        const db::DbError err = rs ? rs->lastError() : db::DbError{db::ErrNotOpen, QStringLiteral("No rows.")};
        msgBox(db::writeFailureText(QStringLiteral("The picture was not removed."), err,
                                    QStringLiteral("The picture is kept.")),
               Buttons::Ok, Icon::None, QStringLiteral("ARQB Delete Error"));
        enablePictureButtons();
        return;
    }
    // The row is gone (its file and custom values stay); what was typed for it goes too.
    m_bound = false;
    if (rs->recordCount() > 0)
        AdoPictures->movePrevious();
    else
        clearBinding();
    // The path box was filled by the move just made, or emptied by clearBinding, so empty means
    // there is no file to show.
    if (txtPath->text().isEmpty())
        showNoPicture(picPicture, QStringLiteral("No Pictures"));
    checkPictureRows();
    enablePictureButtons();
}

void PicturesPage::setReadOnly()
{
    // The code that enables Remove Picture later asks userIsReadOnly first, so a reload does not
    // undo this.
    for (QWidget* w : std::initializer_list<QWidget*>{CommandDeletePicture, cmdLoad, DTPickerDateCaptured, txtPictureNote})
        w->setEnabled(false);
}

void PicturesPage::setToolsShown(bool shown)
{
    for (QWidget* w : std::initializer_list<QWidget*>{cmdLoad, AdoPictures, CommandDeletePicture, lblMultiplier,
                                                      txtZoomMultiplier, UDMultiplier, cmdZoom, cmdFitPicture,
                                                      cmdRestore, DTPickerDateCaptured, txtPictureNote,
                                                      cmdCustomPicture})
        w->setVisible(shown);
}

void PicturesPage::focusNote()
{
    if (txtPictureNote->isEnabled())
        txtPictureNote->setFocus();
}

bool PicturesPage::selectPicture(qint64 pictureKey)
{
    return AdoPictures->find(QStringLiteral("seqKey"), pictureKey);
}

// ---- Wiring -------------------------------------------------------------------------

void PicturesPage::connectHandlers()
{
    // Runs once, from the constructor, after buildControls. The window is used here for converting
    // twips to pixels.
    QWidget* window = m_shell.shellWindow();
    m_hooks = new QObject(this);
    PicturesPage* tab = this;

    txtPictureNote->setMaxLength(kNoteLength);
    UDMultiplier->setRange(kMultiplierMin, kMultiplierMax);
    UDMultiplier->setIncrement(1);
    // Set before textChanged is connected further down, so this first value does not run
    // applyMultiplierText.
    UDMultiplier->setValue(100);
    const int step = twipsToPxX(100, window);
    for (int n = 1; n <= 3; ++n) {
        const View v = view(n);
        for (QScrollBar* bar : {v.hsl, v.vsl}) {
            bar->setMinimum(0);
            bar->setMaximum(0);
            bar->setSingleStep(step);
            bar->setPageStep(step);
            QSizePolicy sp = bar->sizePolicy();
            // A hidden bar keeps its place in the grid. Otherwise showing or hiding one would
            // resize the canvas, which runs the scroll-bar rule again and could flip the bar back.
            sp.setRetainSizeWhenHidden(true);
            bar->setSizePolicy(sp);
            bar->hide();
        }
        QLabel* box = v.box;
        // The box moves against the bar: a value of 30 puts its left edge at -30. Each bar changes
        // one coordinate and keeps the other.
        QObject::connect(v.hsl, &QScrollBar::valueChanged, box, [box](int x) { box->move(-x, box->y()); });
        QObject::connect(v.vsl, &QScrollBar::valueChanged, box, [box](int y) { box->move(box->x(), -y); });
        // The scroll-bar rule stays true when the layout resizes the canvas.
        new EventHook(v.canvas, m_hooks, [tab](QEvent* e) {
            if (e->type() == QEvent::Resize)
                tab->reapplyScrollBars();
            // False lets the canvas handle its own events as usual.
            return false;
        });
    }

    // The note and date typed for the picture shown are stored on it before
    // another is shown; one refused keeps that picture shown with them.
    AdoPictures->setMayLeaveRow([tab] { return tab->m_shell.storeBeforeLeaving({tab}, QStringLiteral("picture")); });
    // A move is handed to the session's request queue, so it does not cut into a request that is
    // still running.
    AdoPictures->setMoveRequester([tab](std::function<void()> move) {
        tab->m_shell.session().requests().runOrQueue(RequestKind::Repoint, tab, std::move(move));
    });
    // Must save while the recordset still stands on the old row; moveComplete then rebinds and
    // overwrites the boxes.
    QObject::connect(AdoPictures, &AdoDataControl::willMove, this, [tab] { tab->saveBoundFields(); });
    QObject::connect(AdoPictures, &AdoDataControl::moveComplete, this, [tab] { tab->displayCurrentPicture(); });
    QObject::connect(cmdCustomPicture, &QPushButton::clicked, this, &PicturesPage::customFieldsRequested);
    // Add Picture's row and Delete Picture are saves of the owner's: each
    // runs as a request, after the one running.
    QObject::connect(cmdLoad, &QPushButton::clicked, this, [tab] {
        tab->m_shell.session().requests().runOrQueue(RequestKind::Save, tab, [tab] { tab->addPicture(); });
    });
    QObject::connect(CommandDeletePicture, &QPushButton::clicked, this, [tab] {
        tab->m_shell.session().requests().runOrQueue(RequestKind::Save, tab, [tab] { tab->removePicture(); });
    });
    QObject::connect(cmdZoom, &QPushButton::clicked, this, [tab] { tab->zoomPicture(); });
    QObject::connect(cmdRestore, &QPushButton::clicked, this, [tab] { tab->restorePicture(); });
    QObject::connect(cmdFitPicture, &QPushButton::clicked, this, [tab] { tab->fitPicture(); });
    QObject::connect(txtZoomMultiplier, &QLineEdit::textChanged, this, [tab] { tab->applyMultiplierText(); });
    new EventHook(txtZoomMultiplier, m_hooks, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        // A true result from tabOnReturn eats the key press, so the zoom box does not handle it
        // too.
        int key = static_cast<QKeyEvent*>(e)->key();
        return tabOnReturn(m_shell.options(), key);
    });
    // Escape in the note takes a note typed and not stored back: the stored
    // note is shown again; in the date (its box, its date or the date's
    // text), the stored date.
    new EventHook(txtPictureNote, m_hooks, [this](QEvent* e) {
        // With nothing to take back, Escape is passed on and keeps its usual effect. Without a
        // bound row the loaded note belongs to no picture shown.
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape || !m_bound
            || txtPictureNote->text() == m_loadedNote)
            return false;
        showValue(txtPictureNote, m_loadedNote);
        return true;
    });
    auto takeDateBack = [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape || !m_bound
            || DTPickerDateCaptured->shows(m_loadedDate))
            return false;
        DTPickerDateCaptured->setValue(m_loadedDate);
        return true;
    };
    new EventHook(DTPickerDateCaptured, m_hooks, takeDateBack);
    // A key press goes first to the part of the picker that has the focus, so a hook on the picker
    // alone could miss Escape. Only the parts that exist now are covered.
    for (QWidget* part : DTPickerDateCaptured->findChildren<QWidget*>())
        new EventHook(part, m_hooks, takeDateBack);
}

} // namespace arq
