// The thumbnails window: the grid of 42 cells filled from the item's
// pictures, the placeholder for files that cannot be read, and the double
// click that selects a picture on the Pictures tab.
#include "support/pictures_controls.h"
#include "platform/prompts_about.h"
#include "core/current_item.h"
#include "main_window/frmPicThumbs.h"
#include "main_window/pictures_tab_geometry.h"
#include "main_window/pictures_tab_image.h"
#include "platform/widgets/twips.h"
#include "tst_pictures_harness.h"
#include "main_window/pictures_page.h"
#include "support/outside_sqlite.h"
#include "support/own_writes.h"
#include "support/shell_controls.h"
#include "platform/session.h"

#include <QLabel>
#include <QPushButton>

using picturestest::PicturesHarness;

namespace {
// Counts the cells that would show if the window did. Tests such as cellsFilled never call show(),
// and there isVisible() would be false for a filled cell too, giving 0.
int visibleCells(const frmPicThumbs& t)
{
    int n = 0;
    for (QLabel* cell : t.picThumbs)
        n += cell->isVisibleTo(const_cast<frmPicThumbs*>(&t)) ? 1 : 0;
    return n;
}
} // namespace

class TestThumbnails : public QObject {
    Q_OBJECT
private slots:
    void cellsFilled_data();
    void cellsFilled();
    void proportionalFit_data();
    void proportionalFit();
    void unreadableFilesShowPlaceholder();
    void rowWithoutPathLeavesItsCellEmpty();
    void doubleClickSelectsAndCloses();
    void closeLeavesTabAsItWas();
    void thumbnailsButtonShowsWindowModally();
    void windowShowsBeforeThePicturesAreDecoded();
    void closedBeforeTheyAreDecoded();
    void openedUnderAHoldSaysNotRead();
};

// The rows sit on the edges of the grid: nothing, the first cell, exactly full, and one picture
// too many. With 43 pictures 42 cells are filled and the last picture has no cell.
void TestThumbnails::cellsFilled_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("cells");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("forty-two") << 42 << 42;
    QTest::newRow("forty-three") << 43 << 42;
}

// The remington must come without pictures of its own: the row "none" expects no cell, and keys[i]
// is compared from cell 0 on.
void TestThumbnails::cellsFilled()
{
    QFETCH(int, pictures);
    QFETCH(int, cells);
    PicturesHarness h;
    // The same file is stored for each row, so the pictures look alike and only their keys tell
    // whether a cell stands for the right row.
    const QList<qint64> keys =
        h.insertPictures(h.fx->data.remington, QStringList(pictures, h.fx->data.picturePaths[0]));
    QVERIFY(h.openOn(h.fx->data.remington));
    // Forgets whatever opening the item told, so that the check at the end concerns the thumbnails
    // window alone.
    h.prompts.clear();
    frmPicThumbs t(*h.w());
    QTRY_COMPARE(t.thumbnailsPending(), 0);   // decoded in the background
    QCOMPARE(t.windowTitle(), QStringLiteral(" Arquebel - Thumbnails"));
    QCOMPARE(t.Label1->text(), QStringLiteral("Double click on a picture to select it."));
    QCOMPARE(t.picThumbs.size(), 42);
    QCOMPARE(visibleCells(t), cells);
    for (int i = 0; i < cells; ++i)
        QCOMPARE(t.intThumbKeys[i], keys[i]);
    // Without the guard, no pictures would mean index -1. For 42 cells the last index is 41: 41 %
    // 7 = 6 gives 240 + 7200 = 7440 twips across, 41 / 7 = 5 gives 480 + 5400 = 5880 twips down.
    if (cells > 0) {
        // Cell 41 sits at the bottom right: column 6, row 5.
        QCOMPARE(t.picThumbs[cells - 1]->pos(),
                 QPoint(arq::twipsToPxX(240 + 1200 * ((cells - 1) % 7), &t),
                        arq::twipsToPxY(480 + 1080 * ((cells - 1) / 7), &t)));
    }
    QVERIFY(h.prompts.shown().isEmpty());
}

// The cell is 1090 by 970 twips, a ratio of about 1.12. A picture of 400 x 100 (ratio 4) is held
// by the cell's width and one of 100 x 400 (0.25) by its height; 16 x 12 (1.33) has to grow until
// it meets the width.
void TestThumbnails::proportionalFit_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::newRow("wide") << QSize(400, 100);
    QTest::newRow("tall") << QSize(100, 400);
    QTest::newRow("small, enlarged") << QSize(16, 12);
}

void TestThumbnails::proportionalFit()
{
    QFETCH(QSize, picture);
    PicturesHarness h;
    const QString path = picturestest::writeImage(h.fx->file(QStringLiteral("p.png")), picture);
    h.insertPictures(h.fx->data.remington, {path});
    QVERIFY(h.openOn(h.fx->data.remington));
    frmPicThumbs t(*h.w());
    QTRY_COMPARE(t.thumbnailsPending(), 0);   // decoded in the background
    // The cells are 1200 by 1080 twips apart, so a picture that fills its cell still leaves 110
    // twips to its neighbour either way.
    const QSize cell(arq::twipsToPxX(1090, &t), arq::twipsToPxY(970, &t));
    const QSize fitted = arq::fitSize(picture, cell);
    QCOMPARE(t.picThumbs[0]->size(), fitted);
    // Checks fitSize itself, since the other comparisons take its answer as the expected one: a
    // small picture left at its own size would touch neither side of the cell.
    QVERIFY(fitted.width() == cell.width() || fitted.height() == cell.height());
    QCOMPARE(t.picThumbs[0]->pixmap().size(), fitted);
}

// Two ways to fail, a file that does not exist and one whose content is no image, come before a
// good picture, which must still get its cell.
void TestThumbnails::unreadableFilesShowPlaceholder()
{
    PicturesHarness h;
    const QString text = h.fx->file(QStringLiteral("text.jpg"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("no picture");
    // Closing writes out the buffered text, so the window finds the content on disk and not an
    // empty file.
    f.close();
    const QList<qint64> keys = h.insertPictures(
        h.fx->data.remington, {h.fx->file(QStringLiteral("missing.png")), text, h.fx->data.picturePaths[0]});
    QVERIFY(h.openOn(h.fx->data.remington));
    h.prompts.clear();
    frmPicThumbs t(*h.w());
    QTRY_COMPARE(t.thumbnailsPending(), 0);   // decoded in the background
    QCOMPARE(visibleCells(t), 3);
    const QSize cell(arq::twipsToPxX(1090, &t), arq::twipsToPxY(970, &t));
    const QSize placeholder = arq::fitSize(arq::placeholderPicture().size(), cell);
    QCOMPARE(t.picThumbs[0]->size(), placeholder);
    QCOMPARE(t.picThumbs[1]->size(), placeholder);
    // The size is already proportional, so the aspect ratio needs no further care in scaling.
    // Images of different formats do not compare equal, and a pixmap may hold another format than
    // the source, hence the conversion.
    QCOMPARE(t.picThumbs[0]->pixmap().toImage(),
             arq::placeholderPicture().scaled(placeholder, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(t.picThumbs[0]->pixmap().toImage().format()));
    // A picture that cannot be read keeps its key, unlike a row without a path, whose cell has key
    // 0.
    QCOMPARE(t.intThumbKeys.mid(0, 3), keys);
    QVERIFY(h.prompts.shown().isEmpty());
}

// The row without a path is the middle one, to show that the cells after it do not move up: the
// third picture stays in cell 2.
void TestThumbnails::rowWithoutPathLeavesItsCellEmpty()
{
    PicturesHarness h;
    const QList<qint64> keys =
        h.insertPictures(h.fx->data.remington, {h.fx->data.picturePaths[0], QString(), h.fx->data.picturePaths[1]});
    QVERIFY(h.openOn(h.fx->data.remington));
    frmPicThumbs t(*h.w());
    QTRY_COMPARE(t.thumbnailsPending(), 0);   // decoded in the background
    QVERIFY(t.picThumbs[0]->isVisibleTo(&t));
    QVERIFY(!t.picThumbs[1]->isVisibleTo(&t));
    QVERIFY(t.picThumbs[2]->isVisibleTo(&t));
    QCOMPARE(t.intThumbKeys[1], qint64(0));
    QCOMPARE(t.intThumbKeys[2], keys[2]);
}

// The colt has two pictures already, so the one added here is the third and lands in cell 2,
// counted from 0.
void TestThumbnails::doubleClickSelectsAndCloses()
{
    PicturesHarness h;
    const QString other = picturestest::writeImage(h.fx->file(QStringLiteral("third.png")), QSize(20, 20));
    h.insertPictures(h.fx->data.colt, {other});
    // A key beyond 16 bits selects its picture like any other.
    const qint64 bigKey = 70000;
    // The update below finds its row by path, so exactly one row may have that path.
    QVERIFY(h.scalar(QStringLiteral("select count(*) from Picture where ItemPicture = '%1'").arg(other)).value().toInt() == 1);
    {
        // The key changes before the item is opened, so that the tab and the thumbnails both read
        // 70000. Cut to 16 bits it would be 4464 and match no picture meant here.
        arq::db::Connection c;
        QVERIFY(c.open(h.fx->collectionPath()));
        QVERIFY(c.execute(QStringLiteral("update Picture set seqKey = ? where ItemPicture = ?"), {bigKey, other}));
    }
    QVERIFY(h.openOn(h.fx->data.colt));
    frmCollection* w = h.w();
    frmPicThumbs t(*w);
    QTRY_COMPARE(t.thumbnailsPending(), 0);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    QTest::mouseDClick(t.picThumbs[2], Qt::LeftButton);
    QVERIFY(!t.isVisible());
    QCOMPARE(t.result(), int(QDialog::Accepted));
    QCOMPARE(t.intThumbKeys[2], bigKey);
    QCOMPARE(h.currentPictureKey(), bigKey);
    QCOMPARE(arqtest::picturesData(w)->caption(), other);
    // On the tab the picture keeps its own 20 x 20 pixels; the enlarging to the cell belongs to
    // the thumbnails only.
    QCOMPARE(arqtest::picturesControl<QLabel>(w, "picPicture")->size(), QSize(20, 20));
}

void TestThumbnails::closeLeavesTabAsItWas()
{
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    frmCollection* w = h.w();
    // Moves off the first picture, so that a tab wrongly set back to its start would be noticed.
    arqtest::picturesData(w)->moveLast();
    frmPicThumbs t(*w);
    QTRY_COMPARE(t.thumbnailsPending(), 0);
    t.show();
    QTest::mouseClick(t.cmdClose, Qt::LeftButton);
    QVERIFY(!t.isVisible());
    QCOMPARE(h.currentPictureKey(), h.fx->data.pictures[1]);
}

void TestThumbnails::thumbnailsButtonShowsWindowModally()
{
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    frmCollection* w = h.w();
    // A hidden or disabled button would not take the click, so both states are set here whatever
    // the window chose.
    arqtest::shellControl<QPushButton>(w, "cmdPicThumbs")->show();
    arqtest::shellControl<QPushButton>(w, "cmdPicThumbs")->setEnabled(true);
    // Tells the outcomes apart: -1 when the dialog's handler never ran, -2 when the thumbnails did
    // not load in time, otherwise the number of filled cells.
    int cells = -1;
    // Queued before the click, because the handler plays the owner's part while the dialog is up.
    // It selects index 1, as index 0 could not be told from a tab left on its first picture.
    h.prompts.queueDialog([&](QDialog* d) {
        auto* t = qobject_cast<frmPicThumbs*>(d);
        // Thumbnails that never all loaded leave a count the check below refuses.
        const bool loaded = QTest::qWaitFor([t] { return t->thumbnailsPending() == 0; });
        cells = loaded ? visibleCells(*t) : -2;
        t->selectThumbnail(1);
        return t->result();
    });
    QTest::mouseClick(arqtest::shellControl<QPushButton>(w, "cmdPicThumbs"), Qt::LeftButton);
    QCOMPARE(h.prompts.last().kind, QStringLiteral("dialog"));
    QCOMPARE(h.prompts.last().defaultValue, QStringLiteral("frmPicThumbs"));
    QCOMPARE(cells, 2);
    QCOMPARE(h.currentPictureKey(), h.fx->data.pictures[1]);
}

void TestThumbnails::windowShowsBeforeThePicturesAreDecoded()
{
    PicturesHarness h;
    const QString big = picturestest::writeImage(h.fx->file(QStringLiteral("big.png")), QSize(2400, 1800));
    const QList<qint64> keys = h.insertPictures(h.fx->data.remington, QStringList(12, big));
    QVERIFY(h.openOn(h.fx->data.remington));
    frmPicThumbs t(*h.w());
    // The keys are known at once; the cells fill as their pictures come.
    QCOMPARE(t.intThumbKeys.mid(0, 12), keys);
    // A fast machine may have decoded all twelve by now, which is allowed. What must not happen is
    // a count of 0 with cells still empty.
    QVERIFY(t.thumbnailsPending() > 0 || visibleCells(t) == 12);
    QTRY_COMPARE(visibleCells(t), 12);
    // Compared without waiting: once the last cell shows, its picture must no longer count as
    // pending.
    QCOMPARE(t.thumbnailsPending(), 0);
    const QSize cell(arq::twipsToPxX(1090, &t), arq::twipsToPxY(970, &t));
    for (int i = 0; i < 12; ++i)
        QCOMPARE(t.picThumbs[i]->pixmap().size(), arq::fitSize(QSize(2400, 1800), cell));
}

// Thirty large pictures make it likely that decoding is still going on when the window is closed
// and then destroyed at the end of the block. The wait afterwards runs the event loop, where a
// late result for the destroyed window would arrive.
void TestThumbnails::closedBeforeTheyAreDecoded()
{
    PicturesHarness h;
    const QString big = picturestest::writeImage(h.fx->file(QStringLiteral("big.png")), QSize(2400, 1800));
    h.insertPictures(h.fx->data.remington, QStringList(30, big));
    QVERIFY(h.openOn(h.fx->data.remington));
    {
        frmPicThumbs t(*h.w());
        t.show();
        t.reject();
    }
    // The decodings still under way come to nothing; the program goes on.
    QTest::qWait(200);
    QCOMPARE(h.w()->currentItem().keyOrZero(), h.fx->data.remington);
    QVERIFY(h.prompts.shown().isEmpty());
}

// The thumbnails opened while another program holds the collection's write
// lock (BEGIN EXCLUSIVE, where reads wait too): the item's pictures could
// not be read, which the window says and tells once, rather than showing an
// item without pictures. Opened again once that program has finished, it
// shows them; nothing is written.
void TestThumbnails::openedUnderAHoldSaysNotRead()
{
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    arq::db::Connection& conn = *h.fx->session().connection();
    // Taken before the hold and compared at the very end, so it covers the failed opening as well
    // as the one that succeeds.
    const QString writes = arqtest::ownWrites(conn);
    h.prompts.clear();
    {
        arqtest::OutsideHold other(h.fx->collectionPath(), QStringLiteral("writer"), 120);
        // Without the lock in place the pictures would simply be read and the notice never come.
        QVERIFY(other.holding());
        frmPicThumbs t(*h.w());
        t.show();
        QCoreApplication::processEvents();
        QCOMPARE(h.prompts.texts(), QStringList{QStringLiteral("The pictures of this item could not be read.\n"
                                                               "The collection is in use by another program.\n"
                                                               "Nothing was changed. Choose Thumbnails again to "
                                                               "read them.")});
        // The notice sits on the thumbnails, which are on top after OK.
        QCOMPARE(arq::shownOn(h.prompts).value(0).data(), static_cast<QObject*>(&t));
        // The window system reports activation in its own time, hence the retry.
        QTRY_COMPARE(QApplication::activeWindow(), &t);
        QCOMPARE(t.Label1->text(), QStringLiteral("The pictures could not be read."));
        QCOMPARE(visibleCells(t), 0);
        // Ends the hold explicitly and checks that it ended, since the second window below has to
        // be able to read.
        QVERIFY(other.end());
    }
    frmPicThumbs again(*h.w());
    QTRY_COMPARE(again.thumbnailsPending(), 0);
    QVERIFY(visibleCells(again) > 0);
    QCOMPARE(again.Label1->text(), QStringLiteral("Double click on a picture to select it."));
    // The prompts were not cleared in between, so the one counted is the notice of the first
    // opening and the second told nothing.
    QCOMPARE(h.prompts.shown().size(), 1);
    QCOMPARE(arqtest::ownWrites(conn), writes);
}

QTEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
