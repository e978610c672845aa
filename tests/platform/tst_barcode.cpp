/*
 * Tests Code 39 drawing by comparing rendered images with one another and by counting dark pixels,
 * so no reference picture is needed. One test covers accepted texts, a requested size and painting
 * into part of a page. The other runs a table of texts that both the image and the painter
 * functions must refuse.
 */
#include "platform/barcode.h"

#include <QPainter>
#include <QtTest>

class TstBarcode : public QObject {
    Q_OBJECT
private slots:
    void renders();
    void invalid_data();
    void invalid();
};

static int darkPixels(const QImage& image)
{
    int n = 0;
    // Black (0) counts as dark, white (255) does not.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

void TstBarcode::renders()
{
    QString error;
    const QImage twelve = arq::renderCode39(QStringLiteral("*12*"), false, {}, &error);
    QVERIFY2(!twelve.isNull(), qPrintable(error));
    QVERIFY(darkPixels(twelve) > 0);
    QCOMPARE(arq::renderCode39(QStringLiteral("12"), false), twelve);   // asterisks are start and stop
    QVERIFY(arq::renderCode39(QStringLiteral("*13*"), false) != twelve);
    // Five digits need more bars than two, so without a requested size the image grows wider.
    QVERIFY(arq::renderCode39(QStringLiteral("*40000*"), false).width() > twelve.width());

    const QImage sized = arq::renderCode39(QStringLiteral("*12*"), true, QSize(300, 120));
    QCOMPARE(sized.size(), QSize(300, 120));
    QVERIFY(sized != arq::renderCode39(QStringLiteral("*12*"), false, QSize(300, 120)));

    // Painting into a rectangle stays inside it.
    QImage page(400, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        QVERIFY(arq::paintCode39(&p, QRectF(100, 50, 200, 100), QStringLiteral("*7*"), true));
    }
    // Equal counts mean that no dark pixel lies outside the rectangle; the next check rules out
    // that both are zero.
    QCOMPARE(darkPixels(page.copy(100, 50, 200, 100)), darkPixels(page));
    QVERIFY(darkPixels(page) > 0);
}

void TstBarcode::invalid_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("underscore") << "*1_2*";
    QTest::newRow("inner asterisk") << "*1*2*";
    QTest::newRow("empty") << "**";
    QTest::newRow("non-Latin") << QStringLiteral("*\u00e912*");
}

void TstBarcode::invalid()
{
    QFETCH(QString, text);
    QString error;
    QVERIFY(arq::renderCode39(text, true, {}, &error).isNull());
    // The message quotes the text as passed, asterisks included.
    QVERIFY2(error.startsWith(QStringLiteral("The bar code \"") + text + QStringLiteral("\" cannot be made: ")),
             qPrintable(error));
    QImage page(100, 50, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    QVERIFY(!arq::paintCode39(&p, QRectF(0, 0, 100, 50), text, false));
}

QTEST_MAIN(TstBarcode)
#include "tst_barcode.moc"
