// The geometry of the picture views and thumbnails, and the reading of
// picture files, as pure functions.
#include "main_window/pictures_tab_geometry.h"
#include "main_window/pictures_tab_image.h"
#include "support/hang_guard.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Checks the picture size calculations against tables of expected values, and the picture loader
// against real files written to a temporary folder. Qt Test calls a slot ending in _data first to
// fill a table, then calls the slot of the same name once per row, where QFETCH picks the columns
// by name; names and types must therefore agree on both sides. The geometry tests compare plain
// function results. The loading tests create a file, load it and compare the error fields, the
// picture's own size and the decoded size. No state passes from one test to the next.
class TestPicturesGeometry : public QObject {
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
    void zoom_data();
    void zoom();
    void scrollMaximum_data();
    void scrollMaximum();
    void multiplier_data();
    void multiplier();
    void decodeSize_data();
    void decodeSize();
    void loadErrors_data();
    void loadErrors();
    void loadAtThumbnailSize();
    void loadCameraSizedPicture_data();
    void loadCameraSizedPicture();
};

// The smaller of the two side ratios decides. 400x100 in 200x150 has the ratios 0.5 and 1.5, so
// 0.5 gives 200x50. 100x400 has 2 and 0.375, so the width becomes 37.5, which rounds to the even
// 38.
void TestPicturesGeometry::fit_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("bounds");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("wide picture fills the width") << QSize(400, 100) << QSize(200, 150) << QSize(200, 50);
    QTest::newRow("tall picture fills the height") << QSize(100, 400) << QSize(200, 150) << QSize(38, 150);
    QTest::newRow("small picture is enlarged") << QSize(16, 12) << QSize(480, 300) << QSize(400, 300);
    QTest::newRow("same proportions fill the width") << QSize(40, 30) << QSize(400, 300) << QSize(400, 300);
    QTest::newRow("rounding halves to even") << QSize(5, 2) << QSize(100, 1) << QSize(2, 1);   // 2.5 -> 2
    QTest::newRow("beyond 16-bit sizes") << QSize(100000, 50000) << QSize(800, 600) << QSize(800, 400);
    // The height allows a factor of 10000 and the width 20000; the larger one would make the
    // picture 80000 high.
    QTest::newRow("huge canvas") << QSize(3, 4) << QSize(60000, 40000) << QSize(30000, 40000);
    // QSize() is -1 by -1, so an empty picture has to give an invalid size; 0x0 would not compare
    // equal.
    QTest::newRow("empty picture") << QSize(0, 0) << QSize(800, 600) << QSize();
}

void TestPicturesGeometry::fit()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, bounds);
    QFETCH(QSize, fitted);
    QCOMPARE(arq::fitSize(picture, bounds), fitted);
}

void TestPicturesGeometry::zoom_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QSize>("zoomed");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<bool>("scrolling");
    QTest::newRow("100 is the own size") << QSize(640, 480) << 100 << QSize(640, 480) << QSize(800, 600) << false;
    QTest::newRow("200 beyond the canvas") << QSize(500, 100) << 200 << QSize(1000, 200) << QSize(800, 600) << true;
    QTest::newRow("50 within the canvas") << QSize(16, 12) << 50 << QSize(8, 6) << QSize(800, 600) << false;
    // 2.5 and 1.5 both round to 2, their even neighbour; rounding halves up would give 3x2.
    QTest::newRow("halves to even") << QSize(5, 3) << 50 << QSize(2, 2) << QSize(800, 600) << false;
    // The width of 150 fits easily, but 600 is one pixel more than 599: one side that is too large
    // is enough for scrolling.
    QTest::newRow("taller only") << QSize(100, 400) << 150 << QSize(150, 600) << QSize(800, 599) << true;
    QTest::newRow("beyond 16-bit sizes") << QSize(40000, 30000) << 200 << QSize(80000, 60000) << QSize(800, 600)
                                         << true;
}

void TestPicturesGeometry::zoom()
{
    QFETCH(QSize, picture);
    QFETCH(int, percent);
    QFETCH(QSize, zoomed);
    QFETCH(QSize, canvas);
    QFETCH(bool, scrolling);
    QCOMPARE(arq::zoomSize(picture, percent), zoomed);
    // Takes the expected size from the table, not the result of zoomSize, so a wrong answer here
    // points at the canvas comparison alone.
    QCOMPARE(arq::zoomExceedsCanvas(zoomed, canvas), scrolling);
}

// The maximum is the part of the picture that does not fit, and it stops at 0: 3000 - 700 = 2300,
// while 16 on a canvas of 700 gives 0 and not -684.
void TestPicturesGeometry::scrollMaximum_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("canvas");
    QTest::addColumn<int>("maximum");
    QTest::newRow("larger") << 3000 << 700 << 2300;
    QTest::newRow("one more") << 701 << 700 << 1;
    QTest::newRow("equal") << 700 << 700 << 0;
    QTest::newRow("smaller") << 16 << 700 << 0;
    QTest::newRow("far beyond 32767") << 100000 << 700 << 99300;
}

void TestPicturesGeometry::scrollMaximum()
{
    QFETCH(int, picture);
    QFETCH(int, canvas);
    QFETCH(int, maximum);
    QCOMPARE(arq::scrollMaximum(picture, canvas), maximum);
}

// Both ends of the range 1 to 200 are accepted. Anything else is refused, not adjusted: 201 is not
// cut to 200 and 1.5 is not rounded.
void TestPicturesGeometry::multiplier_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");   // -1: refused
    QTest::newRow("number") << "150" << 150;
    QTest::newRow("blanks around") << " 75 " << 75;
    QTest::newRow("lower end") << "1" << 1;
    QTest::newRow("upper end") << "200" << 200;
    QTest::newRow("zero") << "0" << -1;
    QTest::newRow("above") << "201" << -1;
    QTest::newRow("letters") << "abc" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("fraction") << "1.5" << -1;
    QTest::newRow("too big for 32 bits") << "99999999999" << -1;
}

void TestPicturesGeometry::multiplier()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    const std::optional<int> m = arq::parseMultiplier(text, 1, 200);
    // -1 lies outside the range passed in, so it can stand for a refusal without being mistaken
    // for a parsed number.
    QCOMPARE(m.value_or(-1), value);
}

void TestPicturesGeometry::decodeSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<qint64>("maxPixels");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("within the limit") << QSize(4000, 3000) << qint64(40'000'000) << QSize(4000, 3000);
    // The limit applies to the area, so each side shrinks by the square root: from 200 million to
    // 50 million pixels is a quarter, which halves both sides.
    QTest::newRow("above the limit") << QSize(20000, 10000) << qint64(50'000'000) << QSize(10000, 5000);
}

void TestPicturesGeometry::decodeSize()
{
    QFETCH(QSize, picture);
    QFETCH(qint64, maxPixels);
    QFETCH(QSize, decoded);
    QCOMPARE(arq::decodeSize(picture, maxPixels), decoded);
}

void TestPicturesGeometry::loadErrors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<long long>("number");
    QTest::addColumn<QString>("description");   // %1 = path
    QTest::addColumn<bool>("checkFinds");        // the check without reading finds it too
    QTest::newRow("image") << "image" << 0LL << "" << true;
    QTest::newRow("missing file") << "missing" << 53LL << "File not found: %1" << true;
    QTest::newRow("missing folder") << "noFolder" << 76LL << "Path not found: %1" << true;
    QTest::newRow("a file in the folder's place") << "fileAsFolder" << 76LL << "Path not found: %1" << true;
    // The one row where check and load differ: this is an ordinary existing file, and only reading
    // its contents shows that it holds no picture.
    QTest::newRow("not a picture") << "text" << 481LL << "Invalid picture: %1" << false;
    QTest::newRow("a folder") << "folder" << 71LL << "The file cannot be read: %1 (it is a folder, not a file)" << true;
    QTest::newRow("a named pipe") << "fifo" << 71LL << "The file cannot be read: %1 (it is a named pipe, not a file)"
                                  << true;
    QTest::newRow("a device") << "device" << 71LL << "The file cannot be read: %1 (it is a device, not a file)" << true;
}

void TestPicturesGeometry::loadErrors()
{
    QFETCH(QString, kind);
    QFETCH(long long, number);
    QFETCH(QString, description);
    QFETCH(bool, checkFinds);
    QTemporaryDir dir;
    // The missing-file row has no branch below; it uses this path as it stands, with nothing
    // created there.
    QString path = dir.filePath(QStringLiteral("p.bmp"));
    if (kind == u"image") {
        QImage img(30, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(path, "BMP"));
    } else if (kind == u"text") {
        // The file object closes at the end of this branch, so the text is on disk before the path
        // is checked.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("plain text");
    } else if (kind == u"noFolder") {
        path = dir.filePath(QStringLiteral("nothing/p.bmp"));
    } else if (kind == u"fileAsFolder") {
        // Opening for writing creates an empty ordinary file, which the path below then treats as
        // a folder.
        QFile f(dir.filePath(QStringLiteral("file")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        path = dir.filePath(QStringLiteral("file/p.bmp"));
    } else if (kind == u"folder") {
        path = dir.path();
    } else if (kind == u"fifo") {
        // Nothing opens the pipe for writing, so an ordinary blocking open for reading would wait
        // without end. The error has to come from the kind of file, not from an attempt to read
        // it.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == u"device") {
        path = QStringLiteral("/dev/zero");
        // A skip ends the current data row; the remaining rows still run.
        if (!QFileInfo::exists(path))
            QSKIP("no /dev/zero here");
    }
    // Set up before both calls, because a pipe without a writer and /dev/zero, which supplies
    // bytes forever, could keep a reader from ever returning.
    const arqtest::HangGuard guard(QStringLiteral("reading ") + path);
    const arq::PictureLoad checked = arq::checkPictureFile(path);
    QCOMPARE(checked.number, checkFinds ? number : 0LL);
    // Success has an empty description, and arg() is called only on a text that has a %1 to
    // replace.
    QCOMPARE(checked.description, checkFinds && !description.isEmpty() ? description.arg(path) : QString());
    // Holds for the good picture too: the check reports errors but hands out no image.
    QVERIFY(checked.image.isNull());
    const arq::PictureLoad r = arq::loadPicture(path);
    QCOMPARE(r.number, number);
    QCOMPARE(r.description, description.isEmpty() ? QString() : description.arg(path));
    if (number == 0) {
        QCOMPARE(r.ownSize, QSize(30, 20));
        QCOMPARE(r.image.size(), QSize(30, 20));
    }
}

// The decoded size and the picture's own size are reported separately. For 2400x1200 in 120x100
// the ratios are 0.05 and about 0.083; the smaller gives 120x60, while ownSize stays 2400x1200.
void TestPicturesGeometry::loadAtThumbnailSize()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.jpg"));
    QImage img(2400, 1200, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QVERIFY(img.save(path, "JPG"));
    const arq::PictureLoad r = arq::loadPicture(path, QSize(120, 100));
    QVERIFY(r.ok());
    QCOMPARE(r.ownSize, QSize(2400, 1200));
    QCOMPARE(r.image.size(), QSize(120, 60));
}

// Pictures of more than 128 MB decoded (about 34 megapixels) are pictures like any other.
void TestPicturesGeometry::loadCameraSizedPicture_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("JPEG") << QByteArray("JPG");
    QTest::newRow("PNG") << QByteArray("PNG");
}

// 8192x5464 is 44,761,088 pixels, about 179 million bytes at 4 bytes each. That is above the 40
// million pixels allowed below, so the load has to succeed with a reduced image while ownSize
// keeps the full size.
void TestPicturesGeometry::loadCameraSizedPicture()
{
    QFETCH(QByteArray, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("camera.") + QString::fromLatin1(format).toLower());
    {
        // The enclosing block frees this large image before loading starts, so it is not in memory
        // together with the decoded one.
        QImage img(8192, 5464, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QVERIFY(img.save(path, format.constData()));
    }
    const arq::PictureLoad r = arq::loadPicture(path);
    QCOMPARE(r.number, 0LL);
    QCOMPARE(r.ownSize, QSize(8192, 5464));
    QVERIFY(!r.image.isNull());
    QVERIFY(qint64(r.image.width()) * r.image.height() <= 40'000'000);

    const arq::PictureLoad thumb = arq::loadPicture(path, QSize(120, 100));
    QCOMPARE(thumb.number, 0LL);
    // The width has the smaller ratio, and 5464 * 120 / 8192 is about 80.04, so the height is 80.
    QCOMPARE(thumb.image.size(), QSize(120, 80));
}

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestPicturesGeometry)
#include "tst_pictures_geometry.moc"
