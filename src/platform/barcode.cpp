/*
 * Draws Code 39 symbols with the Zint library. The text loses its start and stop asterisks, Zint
 * encodes it into a list of rectangles and strings in its own units, and these are scaled to the
 * target and painted in black. Painting on a caller's painter and rendering to a new image share
 * the same path: the renderer makes a white image and calls the painting function on it. No symbol
 * is kept between calls, so each call encodes afresh, and rendering without a size encodes twice,
 * first to measure and then to paint.
 */
#include "barcode.h"

#include <QFont>
#include <QPainter>
#include <QtMath>
#include <memory>
#include <zint.h>

namespace arq {

namespace {

// A symbol comes from Zint's own allocator and owns its vector lists, so it must go back through
// ZBarcode_Delete and not through delete.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// Encodes the text as vectors; nullptr with the reason in *error on failure.
Symbol encode(const QString& barCodeText, bool humanReadable, QString* error)
{
    const QString data = code39Data(barCodeText);
    const QByteArray bytes = data.toUtf8();
    Symbol symbol(ZBarcode_Create());
    if (!symbol) {
        if (error)
            *error = QStringLiteral("The bar code cannot be made: out of memory.");
        return nullptr;
    }
    symbol->symbology = BARCODE_CODE39;
    symbol->show_hrt = humanReadable ? 1 : 0;
    // Empty data never reaches Zint; it gets an error code here and its own reason below, because
    // errtxt would hold nothing for a call not made.
    const int rc = data.isEmpty()
        ? int(ZINT_ERROR_INVALID_DATA)
        : ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                            int(bytes.size()), 0);
    // Zint's warning codes lie below ZINT_ERROR, so a symbol made with a warning is still
    // accepted.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        if (error) {
            const QString reason = data.isEmpty() ? QStringLiteral("no data") : QString::fromLatin1(symbol->errtxt);
            *error = QStringLiteral("The bar code \"%1\" cannot be made: %2").arg(barCodeText, reason);
        }
        return nullptr;
    }
    return symbol;
}

} // namespace

QString code39Data(const QString& barCodeText)
{
    QString data = barCodeText;
    // The length test keeps a lone "*" from counting as both start and stop. "**" gives empty
    // data, which encode refuses.
    if (data.size() >= 2 && data.startsWith(QLatin1Char('*')) && data.endsWith(QLatin1Char('*')))
        data = data.mid(1, data.size() - 2);
    return data;
}

bool paintCode39(QPainter* painter, const QRectF& rect, const QString& barCodeText, bool humanReadable,
                 QString* error)
{
    const Symbol symbol = encode(barCodeText, humanReadable, error);
    if (!symbol)
        return false;
    const zint_vector* vector = symbol->vector;
    // Both values are divisors below.
    if (vector->width <= 0 || vector->height <= 0)
        return false;
    // The two directions scale apart, so the symbol fills rect even when its proportions differ:
    // 100 units across 200 pixels give sx = 2, whatever sy is.
    const qreal sx = rect.width() / vector->width;
    const qreal sy = rect.height() / vector->height;

    painter->save();
    // Smoothed edges would turn bar borders grey; the saved painter state brings the caller's hint
    // back at restore.
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next) {
        painter->fillRect(QRectF(rect.left() + r->x * sx, rect.top() + r->y * sy, r->width * sx, r->height * sy),
                          Qt::black);
    }
    painter->setPen(Qt::black);
    for (const zint_vector_string* s = vector->strings; s; s = s->next) {
        QFont font = painter->font();
        // The smaller scale keeps the text from outgrowing the tighter direction, and at least 1
        // is needed because Qt takes only pixel sizes above zero.
        font.setPixelSize(qMax(1, qRound(s->fsize * qMin(sx, sy))));
        painter->setFont(font);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        const qreal x = rect.left() + s->x * sx;
        const qreal baseline = rect.top() + s->y * sy;
        const qreal w = painter->fontMetrics().horizontalAdvance(text);
        // Zint's halign is 1 for left, 2 for right and 0 for centred, so x is the text's left end,
        // right end or middle.
        const qreal left = s->halign == 1 ? x : s->halign == 2 ? x - w : x - w / 2;
        painter->drawText(QPointF(left, baseline), text);
    }
    painter->restore();
    return true;
}

QImage renderCode39(const QString& barCodeText, bool humanReadable, QSize size, QString* error)
{
    if (!size.isValid() || size.isEmpty()) {
        const Symbol symbol = encode(barCodeText, humanReadable, error);
        if (!symbol)
            return {};
        // The size is rounded up so that no part of a fractional width or height is cut: a width
        // of 50.4 units gives 101 pixels.
        size = QSize(qCeil(symbol->vector->width * 2), qCeil(symbol->vector->height * 2));
    }
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the painting only adds black.
    image.fill(Qt::white);
    bool painted = false;
    {
        // The painter lives in its own block so that it has ended before the image is handed back.
        QPainter painter(&image);
        painted = paintCode39(&painter, QRectF(QPointF(0, 0), QSizeF(size)), barCodeText, humanReadable, error);
    }
    return painted ? image : QImage();
}

} // namespace arq
