#pragma once
// The Pictures page of the main window: the item's pictures, one at a time,
// with zoom, fit, date taken and note. The data control AdoPictures holds
// the current item's Picture rows; the note, date and path are bound to its
// current row; the picture shows in one of three views (own size, fitted,
// zoomed) with their scroll bars; Add Picture and Remove Picture.
//
// The picture files are the user's own: they are read each time they are
// shown and never copied, moved or deleted. Whether a row's file can be
// read is checked (and a failure told) as soon as the row is shown, on any
// tab; the picture is decoded only while the page is on view: a row shown
// while the page is hidden is decoded when the page is shown.
#include "platform/pending_holder.h"
#include "platform/refused_value.h"

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>

class QFrame;
class QImage;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QShowEvent;

namespace arq {

class AdoDataControl;
class ItemShell;
class UnreadView;
namespace db {
class Connection;
class Recordset;
struct DbError;
}
class NullableDatePicker;
class UpDownControl;

// The file dialog filter of Add Picture.
QString addPictureFilter();

class PicturesPage : public QWidget, public PendingHolder {
    Q_OBJECT
public:
    // Builds the controls and connects them to the page's handlers; the
    // shell tells the page the item and the window it belongs to.
    explicit PicturesPage(ItemShell& shell, QWidget* parent = nullptr);
    ~PicturesPage() override;

    // The item load: the data control on the Picture rows of the item with
    // that key, read through the connection; the first view back at its top
    // left corner. When the rows could not be read the page says so in its
    // caption and across its top and takes no entry until they are read (the
    // page reads them again by itself, or a load does), and the read's error
    // is returned (the shell tells it); nullopt when they were read.
    std::optional<db::DbError> showItem(db::Connection* connection, qint64 itemKey);
    // No item is left: the placeholder, no note, no date.
    void clear();
    // Closes the data control's rows (the window closes its database).
    void closeRows();
    // The key and the path of the picture the data control stands on (0 and
    // "" when none).
    qint64 currentPictureKey() const;
    QString currentPicturePath() const;
    // The caption of the data control (the path of the picture shown).
    QString caption() const;

    // The display of the current picture (every move of AdoPictures).
    void displayCurrentPicture();
    // The placeholder in view 1 with "No Pictures" (the item has none, or
    // no item is shown).
    void showNoPicture();
    // Remove Picture enabled by the rows found and the access level; the
    // placeholder with "No Pictures" when there is no row.
    void checkPictureRows();
    // Custom Fields enabled exactly when there are rows; picturesPresent
    // tells the shell (its Thumbnails button follows).
    void enablePictureButtons();
    void fitPicture();
    void zoomPicture();
    void restorePicture();
    void addPicture();
    void removePicture();
    // Moves AdoPictures to the row of that picture (the thumbnails window).
    bool selectPicture(qint64 pictureKey);

    // Writes the note and date of the bound row when the user changed them.
    // False when the write failed (the user has been told).
    void saveBoundFields();
    // As saveBoundFields, handing back what the collection refused, untold.
    StoreResult storeBoundFields();
    // The note and date of the picture shown, changed and not stored (the
    // store is storeBoundFields).
    // ---- The values typed and not stored (PendingHolder) ----
    bool hasPending() const override;
    [[nodiscard]] PendingValues storePending() override;

    // The view shown: 1, 2 or 3.
    int shownView() const;

    // The multiplier box rule: the up-down takes the typed whole number, or
    // the box shows the up-down's value again.
    void applyMultiplierText();
    // Types the multiplier into its box (the up-down follows).
    void setZoomMultiplier(int percent);
    // The scroll-bar rule again for the view shown (its canvas changed size).
    void reapplyScrollBars();

    // The read-only access level: Add Picture, Remove Picture, the date and
    // the note are disabled for the rest of the window's life.
    void setReadOnly();
    // The data control, the picture tools, the date, the note and Custom
    // Fields, which only this tab shows.
    void setToolsShown(bool shown);
    // Puts the focus in the note when it may be edited.
    void focusNote();

signals:
    // Whether the item shown has picture rows (each enablePictureButtons).
    void picturesPresent(bool rows);
    // Custom Fields was pressed (for the picture shown).
    void customFieldsRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The item's rows read again by the page's retry after showItem could
    // not read them; true when read.
    bool readItemAgain();
    UnreadView* m_unread = nullptr;
    qint64 m_unreadItemKey = 0;
    // One of the three views: its canvas, its picture box, its scroll bars.
    struct View {
        QFrame* canvas;
        QLabel* box;
        QScrollBar* hsl;
        QScrollBar* vsl;
    };
    View view(int n) const;
    static QSize canvasSize(const View& v);
    // AdoPictures' rows when they are open.
    db::Recordset* openRows() const;
    // The scroll-bar rule of view 1, 2 or 3.
    void setScrollBars(int view, const QSize& picture, const QSize& canvas);
    // The placeholder picture in the box, the caption of AdoPictures set to
    // the text and the path (shortened in its middle when it does not fit),
    // view 1's scroll bars hidden.
    void showNoPicture(QLabel* box, const QString& text, const QString& path = QString());

    // The controls, each also found by its objectName.
    AdoDataControl* AdoPictures = nullptr;
    QFrame* picCanvas = nullptr;
    QFrame* picCanvas2 = nullptr;
    QFrame* picCanvas3 = nullptr;
    QLabel* picPicture = nullptr;    // inside picCanvas
    QLabel* picPicture2 = nullptr;   // inside picCanvas2
    QLabel* picPicture3 = nullptr;   // inside picCanvas3
    QScrollBar* hslPicPicture = nullptr;
    QScrollBar* hslPicPicture2 = nullptr;
    QScrollBar* hslPicPicture3 = nullptr;
    QScrollBar* vslPicPicture = nullptr;
    QScrollBar* vslPicPicture2 = nullptr;
    QScrollBar* vslPicPicture3 = nullptr;
    QPushButton* cmdCustomPicture = nullptr;     // "Custom Fields"
    QPushButton* cmdLoad = nullptr;              // "Add Picture"
    QPushButton* CommandDeletePicture = nullptr; // "Remove Picture"
    QLabel* lblMultiplier = nullptr;             // "Zoom Multiplier"
    QLineEdit* txtZoomMultiplier = nullptr;
    UpDownControl* UDMultiplier = nullptr;  // buddy of txtZoomMultiplier
    QPushButton* cmdZoom = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdFitPicture = nullptr;
    QLabel* Label2 = nullptr;                    // "Date Taken"
    NullableDatePicker* DTPickerDateCaptured = nullptr;
    QLabel* lblPictureNote = nullptr;            // "Picture Note"
    QLineEdit* txtPictureNote = nullptr;
    QLineEdit* txtPath = nullptr;                // hidden, disabled

    void buildControls();
    void connectHandlers();
    void setViewShown(int view, bool shown);
    void bindCurrentRow();
    void clearBinding();
    void showPictureInView1(const QImage& image, const QSize& ownSize);
    qint64 currentItemKey() const;

    ItemShell& m_shell;
    // The watchers of the page's canvases and of the shell's window; they
    // go first when the page goes.
    QObject* m_hooks = nullptr;
    // The bound row: its bookmark and the values as loaded.
    bool m_bound = false;
    qint64 m_boundBookmark = -1;
    QString m_loadedNote;
    std::optional<QDateTime> m_loadedDate;
    bool m_quietDisplay = false;   // a requery whose row is replaced at once
    bool m_readPending = false;    // a picture was shown while the page was hidden
    QString m_lastChosenFile;      // preselected in the next Add Picture dialog
};

} // namespace arq
