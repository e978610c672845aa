#pragma once
// The Pictures tab of the main window: the data control AdoPictures over the
// current item's Picture rows, the note, date and path bound to its current
// row, the three views of the picture (own size, fitted, zoomed) with their
// scroll bars, Add Picture and Remove Picture.
//
// The picture files are the user's own: they are read each time they are
// shown and never copied, moved or deleted.
#include <QDateTime>
#include <QObject>
#include <QSize>
#include <QString>
#include <optional>

class QLabel;
class QWidget;

namespace arq {

class ItemShell;
class PicturesPage;

// The file dialog filter of Add Picture.
QString addPictureFilter();

// The Pictures page's handlers and the state of its bound row. They live as
// long as the shell window (its child) and reach the page and the shell they
// were built for; the shell learns of the page's rows through picturesPresent.
class PicturesTab : public QObject {
    Q_OBJECT
public:
    PicturesTab(PicturesPage& page, ItemShell& shell);

    // The display of the current picture (every move of AdoPictures).
    void displayCurrentPicture();
    // The placeholder picture in the box, the caption of AdoPictures set to
    // the text, view 1's scroll bars hidden.
    void showNoPicture(QLabel* box, const QString& text);
    // The placeholder in view 1 with "No Pictures" (the item has none, or
    // no item is shown).
    void showNoPicture();
    // Remove Picture enabled by the rows found and the access level; the
    // placeholder with "No Pictures" when there is no row.
    void checkPictureRows();
    // Custom Fields enabled exactly when there are rows; picturesPresent
    // tells the shell (its Thumbnails button follows).
    void enablePictureButtons();
    // The scroll-bar rule of view 1, 2 or 3.
    void setScrollBars(int view, const QSize& picture, const QSize& canvas);
    void fitPicture();
    void zoomPicture();
    void restorePicture();
    void addPicture();
    void removePicture();
    // Moves AdoPictures to the row of that picture (the thumbnails window).
    bool selectPicture(qint64 pictureKey);

    // Writes the note and date of the bound row when the user changed them.
    // False when the write failed (the user has been told).
    bool saveBoundFields();

    // The view shown: 1, 2 or 3.
    int shownView() const;

    // The multiplier box rule: the up-down takes the typed whole number, or
    // the box shows the up-down's value again.
    void applyMultiplierText();
    // The scroll-bar rule again for the view shown (its canvas changed size).
    void reapplyScrollBars();

signals:
    // Whether the item shown has picture rows (each enablePictureButtons).
    void picturesPresent(bool rows);

private:
    void setViewShown(int view, bool shown);
    void bindCurrentRow();
    void clearBinding();
    void showPictureInView1(const QImage& image, const QSize& ownSize);
    qint64 currentItemKey() const;

    PicturesPage& page;
    ItemShell& shell;
    // The bound row: its bookmark and the values as loaded.
    bool m_bound = false;
    qint64 m_boundBookmark = -1;
    QString m_loadedNote;
    std::optional<QDateTime> m_loadedDate;
    bool m_quietDisplay = false;   // a requery whose row is replaced at once
    QString m_lastChosenFile;      // preselected in the next Add Picture dialog
};

// The page's handlers on the shell's window (null before connectPicturesTab).
PicturesTab* picturesTab(QWidget* window);
// Builds the page's handlers and connects them to its widgets; once per
// window (a second call returns the handlers built first).
PicturesTab* connectPicturesTab(PicturesPage& page, ItemShell& shell);

} // namespace arq
