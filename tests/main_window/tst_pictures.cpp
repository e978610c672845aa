// The Pictures tab on the real main window: the display and its messages,
// the bound note and date, Add Picture and Remove Picture, the views and
// the read-only user.
#include "support/pictures_controls.h"
#include "app/startup.h"
#include "core/current_item.h"
#include "core/rules/access_levels.h"
#include "core/options.h"
#include "main_window/pictures_tab_geometry.h"
#include "main_window/pictures_tab_image.h"
#include "main_window/up_down_control.h"
#include "platform/widgets/nullable_date_picker.h"
#include "tst_pictures_harness.h"
#include "support/hang_guard.h"
#include "main_window/pictures_page.h"
#include "support/shell_controls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <sys/stat.h>

using picturestest::PicturesHarness;

// Drives the Pictures tab through its own controls and checks the result in three places: what the
// controls show, which prompts were recorded, and what the Picture table holds. Each test builds
// its own PicturesHarness, so no row, file or prompt carries over to the next. A test first
// prepares files and rows, then opens the window or selects the item, because that load puts the
// first picture on display. File dialog answers are queued before the click that asks for them.
// Slots ending in _data supply the rows that Qt Test feeds, one run each, to the slot of the same
// name.
class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void itemWithoutPicturesShowsPlaceholder();
    void firstPictureAndBoundFields();
    void noteSavedWhenMovingToAnotherPicture();
    void noteSavedWhenWindowCloses();
    void movingWithoutEditsWritesNothing();
    void addPicture_data();
    void addPicture();
    void addPictureCancelledKeepsItem();
    void removePicture();
    void removeLastPictureLeavesPlaceholder();
    void removeWithNoRows();
    void missingFileReportedEachTimeShown_data();
    void missingFileReportedEachTimeShown();
    void missingFileAtStartReportedOnce_data();
    void missingFileAtStartReportedOnce();
    void missingFolderShowsCaptionOnly();
    void longErrorCaptionKeepsItsWordsAndFileName_data();
    void longErrorCaptionKeepsItsWordsAndFileName();
    void fileCheckedAtItemLoad_data();
    void fileCheckedAtItemLoad();
    void largePictureScrollsInViewOne();
    void fitZoomAndRestore();
    void autoFitShowsFittedView();
    void multiplierBoxRule_data();
    void multiplierBoxRule();
    void readOnlyUserCannotChangePictures();
};

// The Remington starts with no picture rows, so the load has nothing to show and the tab falls
// back to its placeholder. Other tests rely on this empty item and insert their own rows for it.
void TestPictures::itemWithoutPicturesShowsPlaceholder()
{
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.remington));
    frmCollection* w = h.w();
    QCOMPARE(arqtest::picturesData(w)->caption(), QStringLiteral("No Pictures"));
    QVERIFY(!arqtest::picturesControl<QPushButton>(w, "CommandDeletePicture")->isEnabled());
    // The enabling step is called directly to show that it looks at the rows itself: with none,
    // the buttons that need a picture stay off. Add Picture stays on, since it is the way to a
    // first row.
    h.tab()->enablePictureButtons();
    QVERIFY(!arqtest::picturesControl<QPushButton>(w, "cmdCustomPicture")->isEnabled());
    QVERIFY(!arqtest::shellControl<QPushButton>(w, "cmdPicThumbs")->isEnabled());
    QVERIFY(arqtest::picturesControl<QPushButton>(w, "cmdLoad")->isEnabled());
    QCOMPARE(arqtest::picturesControl<QLabel>(w, "picPicture")->size(), QSize(64, 64));   // the placeholder at its own size
    // Having no pictures is an ordinary state, so it is told in the caption and not in a message
    // box.
    QVERIFY(h.prompts.shown().isEmpty());
}

// The Colt starts with two rows, colt-left.png and then colt-right.png. The load must land on the
// first, and the caption, note, path and date must come from that same row.
void TestPictures::firstPictureAndBoundFields()
{
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    frmCollection* w = h.w();
    QCOMPARE(arqtest::picturesData(w)->caption(), h.fx->data.picturePaths[0]);
    QCOMPARE(arqtest::picturesControl<QLineEdit>(w, "txtPictureNote")->text(), QStringLiteral("Note of colt-left.png"));
    QCOMPARE(arqtest::picturesControl<QLineEdit>(w, "txtPath")->text(), h.fx->data.picturePaths[0]);
    QCOMPARE(arqtest::picturesControl<arq::NullableDatePicker>(w, "DTPickerDateCaptured")->value()->date(), QDate(2020, 1, 2));
    // View 1 gives the label the picture's own size, 16 by 12 here, without stretching it to the
    // canvas.
    QCOMPARE(arqtest::picturesControl<QLabel>(w, "picPicture")->size(), QSize(16, 12));
    QVERIFY(arqtest::picturesControl<QPushButton>(w, "CommandDeletePicture")->isEnabled());
    QCOMPARE(h.tab()->shownView(), 1);
    // A move must refresh the bound fields together with the caption; a note left from the first
    // row could later be saved into the second.
    arqtest::picturesData(w)->moveNext();
    QCOMPARE(arqtest::picturesData(w)->caption(), h.fx->data.picturePaths[1]);
    QCOMPARE(arqtest::picturesControl<QLineEdit>(w, "txtPictureNote")->text(), QStringLiteral("Note of colt-right.png"));
}

// Nothing in the test asks for a save. The edits sit in the bound fields until the move to another
// row, or to another item, writes them.
void TestPictures::noteSavedWhenMovingToAnotherPicture()
{
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    frmCollection* w = h.w();
    arqtest::picturesControl<QLineEdit>(w, "txtPictureNote")->setText(QStringLiteral("Engraved side"));
    arqtest::picturesControl<arq::NullableDatePicker>(w, "DTPickerDateCaptured")->setValue(QDateTime(QDate(2019, 5, 6), QTime(0, 0)));
    arqtest::picturesData(w)->moveNext();
    // After the move the second row is on display, so the edited row is looked up by its own key
    // and not as the current one.
    const qint64 key = h.fx->data.pictures[0];
    QCOMPARE(h.scalar(QStringLiteral("select PictureNote from Picture where seqKey = %1").arg(key)).value().toString(),
             QStringLiteral("Engraved side"));
    // SQL date() drops the time of day, so this compares the day alone.
    QCOMPARE(h.scalar(QStringLiteral("select date(DateCaptured) from Picture where seqKey = %1").arg(key)).value().toString(),
             QStringLiteral("2019-05-06"));
    // Back on the row, the saved values show; the other row is unchanged.
    arqtest::picturesData(w)->movePrevious();
    QCOMPARE(arqtest::picturesControl<QLineEdit>(w, "txtPictureNote")->text(), QStringLiteral("Engraved side"));
    // Guards against the pending note being written to the row moved to instead of the row left.
    QCOMPARE(h.scalar(QStringLiteral("select PictureNote from Picture where seqKey = %1").arg(h.fx->data.pictures[1])).value()
                 .toString(),
             QStringLiteral("Note of colt-right.png"));
    // Choosing another item saves the row too.
    arqtest::picturesControl<QLineEdit>(w, "txtPictureNote")->setText(QStringLiteral("Left, again"));
    QVERIFY(picturestest::selectItem(w, h.fx->data.winchester));
    QCOMPARE(h.scalar(QStringLiteral("select PictureNote from Picture where seqKey = %1").arg(key)).value().toString(),
             QStringLiteral("Left, again"));
    QVERIFY(h.prompts.shown().isEmpty());
}

// No move or change of item follows the edit here, so the unload is the one event left that can
// write it. The result is read from the database, not from the window.
void TestPictures::noteSavedWhenWindowCloses()
{
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    arqtest::picturesControl<QLineEdit>(h.w(), "txtPictureNote")->setText(QStringLiteral("Kept at closing"));
    arq::unloadMainWindow();
    QCOMPARE(h.scalar(QStringLiteral("select PictureNote from Picture where seqKey = %1").arg(h.fx->data.pictures[0])).value()
                 .toString(),
             QStringLiteral("Kept at closing"));
}

// Showing a row must not count as editing it. The row has a null note and a date with a time of
// day, two values that a careless write back from the controls would change.
void TestPictures::movingWithoutEditsWritesNothing()
{
    PicturesHarness h;
    const QList<qint64> keys = h.insertPictures(h.fx->data.remington, {h.fx->data.picturePaths[2]});
    QVERIFY(h.openOn(h.fx->data.remington));
    frmCollection* w = h.w();
    // A null note shows as empty text, which is why the table must be asked whether it is still
    // null.
    QCOMPARE(arqtest::picturesControl<QLineEdit>(w, "txtPictureNote")->text(), QString());
    QVERIFY(picturestest::selectItem(w, h.fx->data.colt));
    // One query checks both values. A note turned into an empty string, or a date cut to midnight,
    // makes the condition false, and so does a date turned to null.
    QVERIFY(h.scalar(QStringLiteral("select PictureNote is null and DateCaptured = '2021-03-04 10:11:12' "
                                    "from Picture where seqKey = %1")
                         .arg(keys[0])).value()
                .toBool());
}

void TestPictures::addPicture_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");   // %1 = the chosen path
    // An empty title stands for the application's own title without an icon; a filled one goes
    // with the warning icon.
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("added");
    QTest::newRow("image") << "image" << QString() << QString() << true;
    // PNG data under a .gif name: the mismatch between extension and content must not stop the
    // add.
    QTest::newRow("image with an odd name") << "oddName" << QString() << QString() << true;
    // The reverse case, plain text under a .gif name: the extension alone does not make it a
    // picture.
    QTest::newRow("not an image") << "text" << "Please select a picture next time!" << "" << false;
    QTest::newRow("missing file") << "missing" << "File not found (error 53): %1"
                                  << "ARQB Load Picture Error" << false;
    // A path whose folder does not exist is told as error 76, apart from error 53 for a file
    // absent from an existing folder.
    QTest::newRow("missing folder") << "noFolder" << "Path not found (error 76): %1"
                                    << "ARQB Load Picture Error" << false;
}

// Runs one Add Picture click per data row. The Winchester starts with one picture, so the count
// ends at 2 when the file is accepted and stays at 1 when it is refused.
void TestPictures::addPicture()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(bool, added);
    PicturesHarness h;
    QString path;
    if (kind == u"image")
        path = picturestest::writeImage(h.fx->file(QStringLiteral("new.jpg")), QSize(40, 30), "JPG");
    else if (kind == u"oddName")
        path = picturestest::writeImage(h.fx->file(QStringLiteral("coyote2a.gif")), QSize(40, 30), "PNG");
    else if (kind == u"text") {
        path = h.fx->file(QStringLiteral("notes.gif"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is no picture");
    } else if (kind == u"missing")
        path = h.fx->file(QStringLiteral("gone.jpg"));
    else
        path = h.fx->file(QStringLiteral("no-such-folder/gone.jpg"));
    const QFileInfo before(path);

    QVERIFY(h.openOn(h.fx->data.winchester));
    frmCollection* w = h.w();
    // The answer must be queued before the click, because the click handler asks for the file and
    // uses the answer before mouseClick returns.
    h.prompts.queueFile(path);
    QTest::mouseClick(arqtest::picturesControl<QPushButton>(w, "cmdLoad"), Qt::LeftButton);

    QCOMPARE(h.prompts.shown().first().kind, QStringLiteral("openFile"));
    QCOMPARE(h.prompts.shown().first().filter, arq::addPictureFilter());
    QCOMPARE(h.pictureCount(h.fx->data.winchester), added ? 2 : 1);
    // View 1 is on display after the click whether the file was accepted or refused.
    QVERIFY(arqtest::picturesControl<QFrame>(w, "picCanvas")->isVisible());
    if (added) {
        // The file dialog is the only prompt: a successful add is not announced.
        QCOMPARE(h.prompts.shown().size(), 1);
        QCOMPARE(arqtest::picturesData(w)->caption(), path);
        QCOMPARE(arqtest::picturesControl<QLineEdit>(w, "txtPath")->text(), path);
        QCOMPARE(arqtest::picturesControl<QLabel>(w, "picPicture")->size(), QSize(40, 30));
        // The newest row is taken by its highest key. Key and path are joined by a bar so that one
        // query checks both: item 7 with /tmp/new.jpg would read 7|/tmp/new.jpg.
        const QString row = h.scalar(QStringLiteral("select ItemSeqKey || '|' || ItemPicture from Picture where "
                                                    "seqKey = (select max(seqKey) from Picture)")).value()
                                .toString();
        QCOMPARE(row, QString::number(h.fx->data.winchester) + QLatin1Char('|') + path);
        const QDateTime captured =
            h.scalar(QStringLiteral("select DateCaptured from Picture where seqKey = (select max(seqKey) from Picture)")).value()
                .toDateTime();
        QVERIFY(qAbs(captured.secsTo(QDateTime::currentDateTime())) < 120);
        // The buttons that depend on a picture must be on as soon as the new row shows, without
        // selecting the item again.
        QVERIFY(arqtest::picturesControl<QPushButton>(w, "CommandDeletePicture")->isEnabled());
        QVERIFY(arqtest::picturesControl<QPushButton>(w, "cmdCustomPicture")->isEnabled());
        QVERIFY(arqtest::shellControl<QPushButton>(w, "cmdPicThumbs")->isEnabled());
    } else {
        // A refusal records two prompts: the file dialog first, then the message.
        QCOMPARE(h.prompts.shown().size(), 2);
        // The path is filled in only where the text has a marker, since QString::arg prints a
        // warning when there is none to replace.
        QCOMPARE(h.prompts.last().text, message.contains(QLatin1String("%1")) ? message.arg(path) : message);
        QCOMPARE(h.prompts.last().title, title.isEmpty() ? arq::applicationTitle() : title);
        QCOMPARE(h.prompts.last().icon, title.isEmpty() ? arq::Icon::None : arq::Icon::Warning);
        // After a refusal the Winchester's own picture is still the one on display.
        QCOMPARE(arqtest::picturesData(w)->caption(), h.fx->data.picturePaths[2]);
    }
    // The chosen file is only read.
    const QFileInfo after(path);
    QCOMPARE(after.exists(), before.exists());
    if (before.exists()) {
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.lastModified(), before.lastModified());
    }
}

// An empty path in the queue stands for a cancelled dialog. Cancelling adds no row and tells
// nothing, but it does return the display to the first picture.
void TestPictures::addPictureCancelledKeepsItem()
{
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    frmCollection* w = h.w();
    // Starts from the last picture; from the first one, the return to the first could not be seen.
    arqtest::picturesData(w)->moveLast();
    h.prompts.queueFile(QString());
    QTest::mouseClick(arqtest::picturesControl<QPushButton>(w, "cmdLoad"), Qt::LeftButton);
    QCOMPARE(h.pictureCount(h.fx->data.colt), 2);
    QCOMPARE(arqtest::picturesData(w)->caption(), h.fx->data.picturePaths[0]);   // back on the first picture
    QCOMPARE(h.prompts.shown().size(), 1);
    // The previously chosen file is offered again.
    const QString path = picturestest::writeImage(h.fx->file(QStringLiteral("again.png")), QSize(8, 8));
    h.prompts.queueFile(path);
    QTest::mouseClick(arqtest::picturesControl<QPushButton>(w, "cmdLoad"), Qt::LeftButton);
    // This third click is cancelled at once; it is made only to record which path the dialog
    // offers. As a cancel brings no message, the dialog is still the last prompt recorded.
    h.prompts.queueFile(QString());
    QTest::mouseClick(arqtest::picturesControl<QPushButton>(w, "cmdLoad"), Qt::LeftButton);
    QCOMPARE(h.prompts.last().defaultValue, path);
}

// Checks which row is shown after a removal, which differs between the first row and any other.
void TestPictures::removePicture()
{
    PicturesHarness h;
    const QString extra = h.fx->data.picturePaths[2];
    // A third row is needed: with the Colt's own two, removing the first would leave no other row
    // to move to for the second half.
    h.insertPictures(h.fx->data.colt, {extra});
    QVERIFY(h.openOn(h.fx->data.colt));
    frmCollection* w = h.w();
    // Removing the first of several shows the next one.
    QTest::mouseClick(arqtest::picturesControl<QPushButton>(w, "CommandDeletePicture"), Qt::LeftButton);
    // Rows A, B, C become B, C with B on display.
    QCOMPARE(h.pictureCount(h.fx->data.colt), 2);
    QCOMPARE(arqtest::picturesData(w)->caption(), h.fx->data.picturePaths[1]);
    // Removing any other shows the one before it.
    arqtest::picturesData(w)->moveLast();
    // From B, C the last row C is removed, so the display steps back to B.
    QTest::mouseClick(arqtest::picturesControl<QPushButton>(w, "CommandDeletePicture"), Qt::LeftButton);
    QCOMPARE(arqtest::picturesData(w)->caption(), h.fx->data.picturePaths[1]);
    QCOMPARE(arqtest::picturesControl<QLineEdit>(w, "txtPictureNote")->text(), QStringLiteral("Note of colt-right.png"));
    // Files and the picture's custom values stay.
    for (const QString& p : h.fx->data.picturePaths)
        QVERIFY(QFileInfo::exists(p));
    // The key is that of the row removed first, so a count of 1 shows that deleting a picture does
    // not take its auxPicture row along.
    QCOMPARE(h.scalar(QStringLiteral("select count(*) from auxPicture where seqKey = %1").arg(h.fx->data.pictures[0])).value()
                 .toInt(),
             1);
    // Removal goes ahead without a question; a confirmation box would be recorded here.
    QVERIFY(h.prompts.shown().isEmpty());
}

// Removing the only row must bring back the same state as an item that had none: placeholder
// caption, empty path and disabled buttons.
void TestPictures::removeLastPictureLeavesPlaceholder()
{
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.winchester));
    frmCollection* w = h.w();
    // Leaves an unsaved edit on the row about to go. Saving it after the delete would have no row
    // to write to, so the edit has to be dropped without a message.
    arqtest::picturesControl<QLineEdit>(w, "txtPictureNote")->setText(QStringLiteral("typed before removing"));
    QTest::mouseClick(arqtest::picturesControl<QPushButton>(w, "CommandDeletePicture"), Qt::LeftButton);
    QCOMPARE(h.pictureCount(h.fx->data.winchester), 0);
    QCOMPARE(arqtest::picturesData(w)->caption(), QStringLiteral("No Pictures"));
    QVERIFY(arqtest::picturesControl<QLineEdit>(w, "txtPath")->text().isEmpty());
    QVERIFY(!arqtest::picturesControl<QPushButton>(w, "CommandDeletePicture")->isEnabled());
    QVERIFY(!arqtest::picturesControl<QPushButton>(w, "cmdCustomPicture")->isEnabled());
    QVERIFY(!arqtest::shellControl<QPushButton>(w, "cmdPicThumbs")->isEnabled());
    QVERIFY(h.prompts.shown().isEmpty());
}

void TestPictures::removeWithNoRows()
{
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.remington));
    // Calls the action directly, because the button is disabled while there are no rows and a
    // click would not reach it.
    h.tab()->removePicture();
    QCOMPARE(h.prompts.texts(), QStringList{QStringLiteral("No more pictures to delete for this item")});
    QCOMPARE(h.prompts.last().title, arq::applicationTitle());
}

void TestPictures::missingFileAtStartReportedOnce_data()
{
    QTest::addColumn<bool>("rememberFirst");
    QTest::newRow("the first item remembered") << true;
    QTest::newRow("another item remembered") << false;
}

// The window's load shows the remembered item once: a missing picture of
// the first item is told once when that item is the one remembered, and not
// at all when another is.
void TestPictures::missingFileAtStartReportedOnce()
{
    QFETCH(bool, rememberFirst);
    PicturesHarness h;
    QVERIFY(h.open());
    // The first opening serves to learn which item the window starts on; the key is read and not
    // assumed.
    const qint64 first = h.w()->currentItem().keyOrZero();
    QVERIFY(first > 0);
    // Any item other than the starting one will do: the Remington, or the Colt if the start was
    // the Remington itself.
    const qint64 other = first == h.fx->data.remington ? h.fx->data.colt : h.fx->data.remington;
    const qint64 remembered = rememberFirst ? first : other;
    QVERIFY(picturestest::selectItem(h.w(), remembered));
    // Tab 0 is Pictures. It is put on view before the unload so that the next opening starts with
    // it showing.
    h.w()->SSTab1->setCurrentIndex(0);
    arq::unloadMainWindow();   // remembers the item and the tab shown
    const QString missing = h.fx->file(QStringLiteral("gone.png"));
    // The path is changed while no window is open, so the next load is the first to meet it. The
    // update is sent through scalar, and value() is called though its result is not used.
    h.scalar(QStringLiteral("update Picture set ItemPicture = '%1' where ItemSeqKey = %2").arg(missing).arg(first)).value();
    // Drops whatever the first opening recorded, so the counts below belong to the second one
    // alone.
    h.prompts.clear();
    QVERIFY(h.open());
    QCOMPARE(h.w()->currentItem().keyOrZero(), remembered);
    // The missing file is told at the load; showing the window tells it no more.
    const QStringList told = rememberFirst ? QStringList{QStringLiteral("File not found (error 53): ") + missing}
                                           : QStringList{};
    QCOMPARE(h.prompts.texts(), told);
    h.w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.w()));
    QCOMPARE(h.prompts.texts(), told);
}

void TestPictures::missingFileReportedEachTimeShown_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("ordinary name") << "gone.png";
    QTest::newRow("no name is special") << "coyote2a.gif";
}

void TestPictures::missingFileReportedEachTimeShown()
{
    QFETCH(QString, fileName);
    PicturesHarness h;
    const QString missing = h.fx->file(fileName);
    // The missing file comes first, so the load lands on it; the readable picture second gives the
    // moves a place to go and come back from.
    h.insertPictures(h.fx->data.remington, {missing, h.fx->data.picturePaths[2]});
    QVERIFY(h.openOn(h.fx->data.remington));
    frmCollection* w = h.w();
    const QString box = QStringLiteral("File not found (error 53): ") + missing;
    QCOMPARE(h.prompts.texts(), QStringList{box});
    QCOMPARE(h.prompts.last().title, QStringLiteral("ARQB Load Picture Error"));
    QCOMPARE(h.prompts.last().icon, arq::Icon::Warning);
    QCOMPARE(arqtest::picturesData(w)->caption(), QStringLiteral("Error Loading:  ") + missing);
    // The placeholder, 64 by 64, takes the place of the picture that could not be loaded.
    QCOMPARE(arqtest::picturesControl<QLabel>(w, "picPicture")->size(), QSize(64, 64));
    // Leaves the row and returns to it twice, to show that the message is not held back after the
    // first time.
    for (int i = 0; i < 2; ++i) {
        arqtest::picturesData(w)->moveNext();
        QCOMPARE(arqtest::picturesData(w)->caption(), h.fx->data.picturePaths[2]);
        arqtest::picturesData(w)->movePrevious();
    }
    // One box from the load and one from each of the two returns; the stops on the readable
    // picture add none. The extra parentheses keep the QCOMPARE macro from splitting the list at
    // its commas.
    QCOMPARE(h.prompts.texts(), (QStringList{box, box, box}));
    // The row stays, and its bound fields still show.
    QCOMPARE(arqtest::picturesControl<QLineEdit>(w, "txtPath")->text(), missing);
    QCOMPARE(h.pictureCount(h.fx->data.remington), 2);
}

void TestPictures::fileCheckedAtItemLoad_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");   // %1 = the picture's path
    QTest::newRow("missing file") << "missing" << "File not found (error 53): %1";
    QTest::newRow("named pipe") << "fifo" << "The file cannot be read (error 71): %1 (it is a named pipe, not a file)";
    QTest::newRow("folder") << "folder" << "The file cannot be read (error 71): %1 (it is a folder, not a file)";
    QTest::newRow("device") << "device" << "The file cannot be read (error 71): %1 (it is a device, not a file)";
}

// Whether the first picture's file can be read is told at the item load,
// whatever tab is on view; the page, shown later, does not tell it again.
// A path naming a named pipe, a folder or a device never blocks the window:
// it is told as what it is, at the load and on the page.
void TestPictures::fileCheckedAtItemLoad()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    PicturesHarness h;
    QString path = h.fx->file(QStringLiteral("gone.png"));
    if (kind == u"fifo") {
        path = h.fx->file(QStringLiteral("pipe.png"));
        // Nothing writes to this pipe, so an ordinary blocking open for reading would wait for a
        // writer that does not come.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == u"folder") {
        path = h.fx->file(QStringLiteral("folder.png"));
        QVERIFY(QDir().mkpath(path));
    } else if (kind == u"device") {
        // /dev/zero has no end of file, so reading it to the end would not finish.
        path = QStringLiteral("/dev/zero");
        if (!QFileInfo::exists(path))
            QSKIP("no /dev/zero here");
    }
    const QString box = message.arg(path);
    h.insertPictures(h.fx->data.remington, {path, h.fx->data.picturePaths[2]});
    // Opens without choosing the item, so that another tab can be put on view before the Remington
    // is loaded.
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->resize(1100, 760);
    w->SSTab1->setCurrentIndex(1);   // Description
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Covers the rest of the test, from the item load to the last move, since each of them may
    // touch the path that could block.
    const arqtest::HangGuard guard(QStringLiteral("showing the picture ") + path);
    // Messages from the opening itself are dropped; the load of the Remington is what is counted.
    h.prompts.clear();
    QVERIFY(picturestest::selectItem(w, h.fx->data.remington));
    QCOMPARE(h.prompts.texts(), QStringList{box});
    QCOMPARE(h.prompts.last().title, QStringLiteral("ARQB Load Picture Error"));
    QCOMPARE(arqtest::picturesData(w)->caption(), QStringLiteral("Error Loading:  ") + path);
    // Shown, the page has nothing more to read or tell.
    w->SSTab1->setCurrentIndex(0);
    // Lets work queued by the tab change run, so that a second message, if there were one, would
    // be recorded before the check.
    QApplication::processEvents();
    QCOMPARE(h.prompts.texts(), QStringList{box});
    QCOMPARE(arqtest::picturesData(w)->caption(), QStringLiteral("Error Loading:  ") + path);
    QCOMPARE(arqtest::picturesControl<QLabel>(w, "picPicture")->size(), QSize(64, 64));
    // On the page, the row shown again is told again, as it is.
    arqtest::picturesData(w)->moveNext();
    QCOMPARE(arqtest::picturesData(w)->caption(), h.fx->data.picturePaths[2]);
    arqtest::picturesData(w)->movePrevious();
    QCOMPARE(h.prompts.texts(), (QStringList{box, box}));
    QCOMPARE(arqtest::picturesData(w)->caption(), QStringLiteral("Error Loading:  ") + path);
    // A readable picture is checked at the load and read when its page shows.
    w->SSTab1->setCurrentIndex(1);
    // The move is made with Description on view, so the caption changes at once while the picture
    // itself waits for its page.
    arqtest::picturesData(w)->moveNext();
    QCOMPARE(arqtest::picturesData(w)->caption(), h.fx->data.picturePaths[2]);
    w->SSTab1->setCurrentIndex(0);
    QApplication::processEvents();
    // Any size other than 64 by 64 shows that the real picture has replaced the placeholder.
    QVERIFY(arqtest::picturesControl<QLabel>(w, "picPicture")->size() != QSize(64, 64));
    QCOMPARE(h.prompts.texts(), (QStringList{box, box}));
}

// A missing folder is treated more quietly than a missing file: no box at all, only the caption.
// This holds for showing a stored row; choosing such a path in Add Picture does bring a message.
void TestPictures::missingFolderShowsCaptionOnly()
{
    PicturesHarness h;
    const QString missing = h.fx->file(QStringLiteral("gone-folder/x.png"));
    h.insertPictures(h.fx->data.remington, {missing});
    QVERIFY(h.openOn(h.fx->data.remington));
    QVERIFY(h.prompts.shown().isEmpty());
    QCOMPARE(arqtest::picturesData(h.w())->caption(), QStringLiteral("Error Loading:  ") + missing);
    QVERIFY(!arqtest::picturesControl<QScrollBar>(h.w(), "hslPicPicture")->isVisible());
}

// A path longer than the caption's space is shortened in its middle: "Error
// Loading:" stays whole, and so does the file's name; the tooltip holds the
// whole caption.
void TestPictures::longErrorCaptionKeepsItsWordsAndFileName_data()
{
    QTest::addColumn<int>("width");   // of the main window
    QTest::newRow("wide window") << 1100;
    QTest::newRow("narrow window") << 800;
}

// Two long folder names make the path too wide for the caption even at 1100 pixels, so both data
// rows go through the shortening.
void TestPictures::longErrorCaptionKeepsItsWordsAndFileName()
{
    QFETCH(int, width);
    const QString lead = QStringLiteral("Error Loading:  ");
    const QString fileName = QStringLiteral("remington-870-left.png");
    PicturesHarness h;
    const QString missing = h.fx->file(QStringLiteral("Pictures of the collection, scanned in 2019/"
                                                      "Long guns and shotguns from the estate/")
                                       + fileName);
    h.insertPictures(h.fx->data.remington, {missing});
    QVERIFY(h.openOn(h.fx->data.remington));
    frmCollection* w = h.w();
    // The resize comes after the load, so the text has to be fitted again to the new width and not
    // only when the caption is set.
    w->resize(width, 760);
    QApplication::processEvents();
    const arq::AdoDataControl* data = arqtest::picturesData(w);
    // caption() keeps the full text; only the label's own text is shortened, so code that compares
    // captions is not affected by the window's width.
    QCOMPARE(data->caption(), lead + missing);
    auto* caption = data->findChild<QLabel*>();   // the one caption between the arrows
    QVERIFY(caption);
    QCOMPARE(caption->toolTip(), lead + missing);
    const QString shown = caption->text();
    // Character 0x2026 is the ellipsis that marks the cut; with both ends whole, it can only stand
    // between them.
    QVERIFY2(shown.startsWith(lead) && shown.endsWith(fileName) && shown.contains(QChar(0x2026)), qPrintable(shown));
    // The width is measured in the label's own font against the space inside its margins, so no
    // part of the text is clipped.
    QVERIFY2(caption->fontMetrics().horizontalAdvance(shown) <= caption->contentsRect().width(),
             qPrintable(QStringLiteral("\"%1\" in %2 px").arg(shown).arg(caption->contentsRect().width())));
}

// A picture far beyond 16-bit twip sizes shows at its own size with scroll bars.
void TestPictures::largePictureScrollsInViewOne()
{
    PicturesHarness h;
    // At 96 dpi a pixel is 15 twips, so 3000 by 2500 pixels is 45000 by 37500 twips, both above
    // the 16-bit limit of 32767.
    const QString big = picturestest::writeImage(h.fx->file(QStringLiteral("big.png")), QSize(3000, 2500));
    h.insertPictures(h.fx->data.remington, {big});
    QVERIFY(h.openOn(h.fx->data.remington));
    frmCollection* w = h.w();
    QCOMPARE(arqtest::picturesControl<QLabel>(w, "picPicture")->size(), QSize(3000, 2500));
    const QSize canvas = arqtest::picturesControl<QFrame>(w, "picCanvas")->contentsRect().size();
    QVERIFY(arqtest::picturesControl<QScrollBar>(w, "hslPicPicture")->isVisible());
    QVERIFY(arqtest::picturesControl<QScrollBar>(w, "vslPicPicture")->isVisible());
    // The range is the part that does not fit: with a canvas 700 wide, the bar would run to 2300.
    // The contents rectangle is used because the frame's border shows no picture.
    QCOMPARE(arqtest::picturesControl<QScrollBar>(w, "hslPicPicture")->maximum(), 3000 - canvas.width());
    QCOMPARE(arqtest::picturesControl<QScrollBar>(w, "vslPicPicture")->maximum(), 2500 - canvas.height());
    const int step = arqtest::picturesControl<QScrollBar>(w, "hslPicPicture")->singleStep();
    QVERIFY(step > 0);
    arqtest::picturesControl<QScrollBar>(w, "hslPicPicture")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Scrolling moves the label the opposite way inside the canvas, so its position is the
    // negative of the bar's value.
    QCOMPARE(arqtest::picturesControl<QLabel>(w, "picPicture")->x(), -step);
    arqtest::picturesControl<QScrollBar>(w, "vslPicPicture")->setValue(300);
    // Each bar moves its own axis; the earlier horizontal step must survive the vertical one.
    QCOMPARE(arqtest::picturesControl<QLabel>(w, "picPicture")->pos(), QPoint(-step, -300));
    QVERIFY(h.prompts.shown().isEmpty());
}

// Walks one window through all three views. View 1 shows the own size, view 2 the fitted picture
// or a zoomed one that needs scrolling, and view 3 a zoomed one that fits the canvas.
void TestPictures::fitZoomAndRestore()
{
    PicturesHarness h;
    const QString big = picturestest::writeImage(h.fx->file(QStringLiteral("wide.png")), QSize(1600, 400));
    h.insertPictures(h.fx->data.remington, {big, h.fx->data.picturePaths[2]});
    QVERIFY(h.openOn(h.fx->data.remington));
    frmCollection* w = h.w();
    arq::PicturesPage* tab = h.tab();
    const QSize canvas = arqtest::picturesControl<QFrame>(w, "picCanvas")->contentsRect().size();

    QTest::mouseClick(arqtest::picturesControl<QPushButton>(w, "cmdFitPicture"), Qt::LeftButton);
    QCOMPARE(tab->shownView(), 2);
    QCOMPARE(arqtest::picturesControl<QLabel>(w, "picPicture2")->geometry(), QRect(QPoint(0, 0), arq::fitSize(QSize(1600, 400), canvas)));
    // At 1600 by 400 the picture is far wider than it is high, so the canvas width is the side
    // that limits the fit.
    QCOMPARE(arqtest::picturesControl<QLabel>(w, "picPicture2")->width(), canvas.width());
    // Checks the bars of all three views, since one left over from another view would lie over the
    // fitted picture.
    for (QScrollBar* bar : {arqtest::picturesControl<QScrollBar>(w, "hslPicPicture"), arqtest::picturesControl<QScrollBar>(w, "vslPicPicture"), arqtest::picturesControl<QScrollBar>(w, "hslPicPicture2"), arqtest::picturesControl<QScrollBar>(w, "vslPicPicture2"),
                            arqtest::picturesControl<QScrollBar>(w, "hslPicPicture3"), arqtest::picturesControl<QScrollBar>(w, "vslPicPicture3")})
        QVERIFY(!bar->isVisible());

    // 200 on a picture wider than half the canvas: the scrolling view with a horizontal bar.
    arqtest::picturesControl<QLineEdit>(w, "txtZoomMultiplier")->setText(QStringLiteral("200"));
    QCOMPARE(tab->shownView(), 2);   // changing the multiplier alone does not redraw
    QTest::mouseClick(arqtest::picturesControl<QPushButton>(w, "cmdZoom"), Qt::LeftButton);
    QCOMPARE(tab->shownView(), 2);
    // The zoom is taken from the picture's own size and not from the fitted one before it: 200
    // percent of 1600 by 400 is 3200 by 800.
    QCOMPARE(arqtest::picturesControl<QLabel>(w, "picPicture2")->size(), QSize(3200, 800));
    QVERIFY(arqtest::picturesControl<QScrollBar>(w, "hslPicPicture2")->isVisible());
    // This range is measured against picCanvas2, the canvas of the view now showing.
    QCOMPARE(arqtest::picturesControl<QScrollBar>(w, "hslPicPicture2")->maximum(), 3200 - arqtest::picturesControl<QFrame>(w, "picCanvas2")->contentsRect().width());
    QVERIFY(!arqtest::picturesControl<QFrame>(w, "picCanvas")->isVisible());

    // Restore: the own size in view 1.
    QTest::mouseClick(arqtest::picturesControl<QPushButton>(w, "cmdRestore"), Qt::LeftButton);
    QCOMPARE(tab->shownView(), 1);
    QCOMPARE(arqtest::picturesControl<QLabel>(w, "picPicture")->size(), QSize(1600, 400));
    QVERIFY(!arqtest::picturesControl<QScrollBar>(w, "hslPicPicture2")->isVisible());

    // 50 on a small picture: the view that fits within the canvas, no bars.
    arqtest::picturesData(w)->moveNext();
    arqtest::picturesControl<QLineEdit>(w, "txtZoomMultiplier")->setText(QStringLiteral("50"));
    QTest::mouseClick(arqtest::picturesControl<QPushButton>(w, "cmdZoom"), Qt::LeftButton);
    QCOMPARE(tab->shownView(), 3);
    // Half of 16 by 12 is 8 by 6. The size is read from the PictureBox, which holds the size
    // drawn, and not from the label.
    QCOMPARE(arq::PictureBox::of(arqtest::picturesControl<QLabel>(w, "picPicture3"))->drawSize(), QSize(8, 6));
    QVERIFY(!arqtest::picturesControl<QScrollBar>(w, "hslPicPicture3")->isVisible());
    QVERIFY(!arqtest::picturesControl<QScrollBar>(w, "vslPicPicture3")->isVisible());

    // 100 is Restore; the multiplier stays from picture to picture.
    arqtest::picturesControl<QLineEdit>(w, "txtZoomMultiplier")->setText(QStringLiteral("100"));
    QTest::mouseClick(arqtest::picturesControl<QPushButton>(w, "cmdZoom"), Qt::LeftButton);
    QCOMPARE(tab->shownView(), 1);
    // The new multiplier is left unapplied on purpose: the next picture must open at its own size
    // in view 1 while the control still holds 150.
    arqtest::picturesControl<QLineEdit>(w, "txtZoomMultiplier")->setText(QStringLiteral("150"));
    arqtest::picturesData(w)->movePrevious();
    QCOMPARE(tab->shownView(), 1);
    QCOMPARE(arqtest::picturesControl<arq::UpDownControl>(w, "UDMultiplier")->value(), 150);
}

// With the option on, selecting an item leads straight to the fitted view, without a click on Fit.
void TestPictures::autoFitShowsFittedView()
{
    PicturesHarness h;
    const QString big = picturestest::writeImage(h.fx->file(QStringLiteral("tall.png")), QSize(500, 2000));
    h.insertPictures(h.fx->data.remington, {big});
    // Opens on another item first, so that the option is already set when the Remington's picture
    // is loaded.
    QVERIFY(h.openOn(h.fx->data.colt));
    h.w()->options().autoFitPicture = true;
    QVERIFY(picturestest::selectItem(h.w(), h.fx->data.remington));
    frmCollection* w = h.w();
    QCOMPARE(h.tab()->shownView(), 2);
    // At 500 by 2000 the height is the limiting side, the opposite of the wide picture in the zoom
    // test.
    QCOMPARE(arqtest::picturesControl<QLabel>(w, "picPicture2")->height(), arqtest::picturesControl<QFrame>(w, "picCanvas")->contentsRect().height());
    QVERIFY(!arqtest::picturesControl<QScrollBar>(w, "vslPicPicture")->isVisible());
    QVERIFY(!arqtest::picturesControl<QScrollBar>(w, "vslPicPicture2")->isVisible());
}

void TestPictures::multiplierBoxRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");
    QTest::newRow("a number") << "120" << "120" << 120;
    QTest::newRow("letters") << "abc" << "100" << 100;
    QTest::newRow("empty") << "" << "100" << 100;
    // A number out of range goes back to 100 and not to the nearest end: 201 does not become 200.
    QTest::newRow("above 200") << "201" << "100" << 100;
    QTest::newRow("zero") << "0" << "100" << 100;
    QTest::newRow("upper end") << "200" << "200" << 200;
}

// The text is checked right after setText, so the rule must act on the change itself, without
// waiting for Enter or a loss of focus.
void TestPictures::multiplierBoxRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, value);
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    frmCollection* w = h.w();
    QCOMPARE(arqtest::picturesControl<QLineEdit>(w, "txtZoomMultiplier")->text(), QStringLiteral("100"));
    arqtest::picturesControl<QLineEdit>(w, "txtZoomMultiplier")->setText(typed);
    QCOMPARE(arqtest::picturesControl<QLineEdit>(w, "txtZoomMultiplier")->text(), shown);
    QCOMPARE(arqtest::picturesControl<arq::UpDownControl>(w, "UDMultiplier")->value(), value);
    QTest::mouseClick(arqtest::picturesControl<arq::UpDownControl>(w, "UDMultiplier")->upButton(), Qt::LeftButton);
    // One step up from 120 gives 121, while 200 stays at 200 because the control stops at its
    // upper end.
    QCOMPARE(arqtest::picturesControl<arq::UpDownControl>(w, "UDMultiplier")->value(), qMin(value + 1, 200));
    // The link works both ways: typing sets the control, and the control's button rewrites the
    // box.
    QCOMPARE(arqtest::picturesControl<QLineEdit>(w, "txtZoomMultiplier")->text(), QString::number(qMin(value + 1, 200)));
}

void TestPictures::readOnlyUserCannotChangePictures()
{
    PicturesHarness h;
    // The second argument opens the window as the read-only user.
    QVERIFY(h.openOn(h.fx->data.colt, QStringLiteral("1")));
    frmCollection* w = h.w();
    QVERIFY(!arqtest::picturesControl<QPushButton>(w, "cmdLoad")->isEnabled());
    QVERIFY(!arqtest::picturesControl<QPushButton>(w, "CommandDeletePicture")->isEnabled());
    QVERIFY(!arqtest::picturesControl<QLineEdit>(w, "txtPictureNote")->isEnabled());
    // The disabled buttons would swallow clicks, so the actions are called directly to show that
    // they refuse by themselves, with one message each.
    h.tab()->addPicture();
    h.tab()->removePicture();
    QCOMPARE(h.prompts.texts(), QStringList(2, arq::readOnlyRefusalText()));
    // A note set by code is not written either.
    arqtest::picturesControl<QLineEdit>(w, "txtPictureNote")->setText(QStringLiteral("not mine to write"));
    arqtest::picturesData(w)->moveNext();
    QCOMPARE(h.scalar(QStringLiteral("select PictureNote from Picture where seqKey = %1").arg(h.fx->data.pictures[0])).value()
                 .toString(),
             QStringLiteral("Note of colt-left.png"));
    QCOMPARE(h.pictureCount(h.fx->data.colt), 2);
}

// The test class is declared in this .cpp file, so its moc output has to be included here, after
// the class; without it the Q_OBJECT members would have no definition.
QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
