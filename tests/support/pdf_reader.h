#pragma once
// Reads printed output back from a PDF file with poppler's tools
// (pdftotext, pdftoppm), so tests check what a report really prints.
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace arqtest {

// The text of the file (every page, in reading order; pages end in a form feed).
// With layout, pdftotext keeps the physical layout of each line.
QString pdfText(const QString& path, bool layout = false);
// The text of one page (1-based).
QString pdfPageText(const QString& path, int page, bool layout = false);
int pdfPageCount(const QString& path);

struct PdfWord {
    int page = 0;        // 1-based
    QString text;
    QRectF box;          // points (1/72 inch) from the page's top left corner
};
// Every word with its box, as `pdftotext -bbox` reports it.
QList<PdfWord> pdfWords(const QString& path);
// The words of one page whose text equals the given one.
QList<PdfWord> findWords(const QList<PdfWord>& words, const QString& text, int page = 0);

// A straight rule printed on a page, found on the page's picture; in points
// from the page's top left corner.
struct PdfRule {
    int page = 0;
    bool vertical = false;
    double at = 0;               // x of a vertical rule, y of a horizontal one
    double from = 0, to = 0;     // where it starts and ends along its length
};
// The rules of one page at least minLength points long.
QList<PdfRule> pdfRules(const QString& path, int page, double minLength = 12);
// One line for each word a rule runs through: "<word> on page N at (x, y)
// crossed by the rule ...". Empty when every word keeps clear of the rules.
QStringList wordsOverRules(const QList<PdfWord>& words, const QList<PdfRule>& rules);

// One page drawn at the resolution (dots per inch).
QImage pdfPageImage(const QString& path, int page, int dpi);

// The bars and spaces of a bar code as "N" and "W" (narrow, wide) along
// the row y of the image, from the first dark pixel to the last, between x0 and x1.
QString barPattern(const QImage& image, int y, int x0 = 0, int x1 = -1);

} // namespace arqtest
