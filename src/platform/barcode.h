#pragma once
// Code 39 bar codes. The program builds a bar code's text as the item key
// between two "*" (the Code 39 start and stop characters); these functions
// take that text, or the key alone, and draw the symbol.
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace arq {

// The data between the start and stop asterisks ("*12*" gives "12").
QString code39Data(const QString& barCodeText);

// Paints the symbol scaled into rect, black on what is there, with or without
// the text below it. False, with the reason in *error, when the text cannot be
// encoded in Code 39; nothing is painted then.
bool paintCode39(QPainter* painter, const QRectF& rect, const QString& barCodeText, bool humanReadable,
                 QString* error = nullptr);

// Renders the symbol on white; an invalid size gives the symbol's own size
// at two pixels per module. A null image, with the reason in *error, when the
// text cannot be encoded.
QImage renderCode39(const QString& barCodeText, bool humanReadable, QSize size = {}, QString* error = nullptr);

} // namespace arq
