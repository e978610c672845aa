/*
 * Reads PDFs back for tests by running the Poppler command line tools and parsing what they print
 * or draw. Text, page counts and word boxes come from the tools' standard output, while ruled
 * lines and bar patterns are found in the pixels of a rendered page. Words and rules share one
 * coordinate system, points from the page's top left corner with pages counted from 1, which is
 * what lets them be checked against each other for crossings.
 */
#include "support/pdf_reader.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace arqtest {

namespace {

// A program that cannot start or takes over two minutes gives empty output, and the exit code is
// not looked at. Callers then see a failure as empty text, zero pages or an empty word list.
QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return {};
    return p.readAllStandardOutput();
}

} // namespace

QString pdfText(const QString& path, bool layout)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    // The lone dash as output name makes pdftotext write to standard output, where run() collects
    // it.
    args << path << QStringLiteral("-");
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), args));
}

QString pdfPageText(const QString& path, int page, bool layout)
{
    QStringList args{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)};
    if (layout)
        args << QStringLiteral("-layout");
    args << path << QStringLiteral("-");
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), args));
}

int pdfPageCount(const QString& path)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {path}));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QList<PdfWord> pdfWords(const QString& path)
{
    // With -bbox the tool prints XHTML with a page element around its word elements, so counting
    // page starts gives each word its page number. Parsing stops at the first XML error and keeps
    // the words found until then.
    const QByteArray html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QList<PdfWord> words;
    QXmlStreamReader xml(html);
    int page = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            PdfWord w;
            w.page = page;
            const double x0 = a.value(QLatin1String("xMin")).toDouble();
            const double y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble();
            const double y1 = a.value(QLatin1String("yMax")).toDouble();
            w.box = QRectF(x0, y0, x1 - x0, y1 - y0);
            // This moves the reader on to the word's end tag, so the attributes have to be taken
            // before it.
            w.text = xml.readElementText();
            words << w;
        }
    }
    return words;
}

QList<PdfWord> findWords(const QList<PdfWord>& words, const QString& text, int page)
{
    QList<PdfWord> out;
    // The match is exact and case-sensitive against a single word, so a text with a space in it is
    // not found across two words. Page 0 searches all pages.
    for (const PdfWord& w : words)
        if (w.text == text && (page == 0 || w.page == page))
            out << w;
    return out;
}

QImage pdfPageImage(const QString& path, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // With -singlefile the tool adds no page number to the name, so the result is the prefix plus
    // ".png". The image is loaded before the temporary folder goes out of scope and is deleted.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-singlefile"), path, prefix});
    QImageReader::setAllocationLimit(1024);   // a letter page at 600 dpi is over the default 128 MiB
    return QImage(prefix + QStringLiteral(".png"));
}

QList<PdfRule> pdfRules(const QString& path, int page, double minLength)
{
    // At 144 dpi a point is two pixels, so a minLength of 20 points asks for a run of at least 40
    // pixels. Found positions are divided by the same factor to get back to points.
    constexpr int dpi = 144;
    constexpr double perPoint = dpi / 72.0;
    const QImage image = pdfPageImage(path, page, dpi).convertToFormat(QImage::Format_Grayscale8);
    QList<PdfRule> rules;
    if (image.isNull())
        return rules;
    const int minRun = int(minLength * perPoint);
    auto dark = [&image](int x, int y) { return image.constScanLine(y)[x] < 128; };
    // Runs of dark pixels along one direction; runs on neighbouring lines that
    // overlap are one rule (a rule is one or two pixels thick).
    for (const bool vertical : {false, true}) {
        const int lines = vertical ? image.width() : image.height();
        const int length = vertical ? image.height() : image.width();
        // first and last are the scan lines a rule covers; from and to are its extent along them,
        // with to one past the last dark pixel.
        struct Open { int first, last; int from, to; };
        QList<Open> open, done;
        for (int l = 0; l < lines; ++l) {
            QList<Open> next;
            for (int p = 0; p < length;) {
                if (!(vertical ? dark(l, p) : dark(p, l))) {
                    ++p;
                    continue;
                }
                int end = p;
                while (end < length && (vertical ? dark(l, end) : dark(end, l)))
                    ++end;
                if (end - p >= minRun) {
                    Open run{l, l, p, end};
                    // A run that overlaps one ending on the line before continues it: it takes
                    // over the first line and widens the extent. The older entry is removed so
                    // that the rule is not reported twice.
                    for (int i = 0; i < open.size(); ++i)
                        if (open[i].last == l - 1 && open[i].from < end && p < open[i].to) {
                            run.first = open[i].first;
                            run.from = std::min(run.from, open[i].from);
                            run.to = std::max(run.to, open[i].to);
                            open.removeAt(i);
                            break;
                        }
                    next << run;
                }
                p = end;
            }
            // What is left in open was not continued on this line and is therefore complete. The
            // same step after the loop catches rules that reach the last line.
            done += open;
            open = next;
        }
        done += open;
        for (const Open& o : done)
            rules << PdfRule{page, vertical, (o.first + o.last + 1) / 2.0 / perPoint, o.from / perPoint, o.to / perPoint};
    }
    return rules;
}

QStringList wordsOverRules(const QList<PdfWord>& words, const QList<PdfRule>& rules)
{
    // A word's box reaches a little past its ink; a rule that only touches
    // the edge of the box does not cross the word.
    constexpr double slack = 0.25;
    QStringList problems;
    for (const PdfWord& w : words)
        for (const PdfRule& r : rules) {
            if (r.page != w.page)
                continue;
            const QRectF b = w.box.adjusted(slack, slack, -slack, -slack);
            // Across its direction the rule must lie strictly inside the shrunken box, and along
            // its direction the two must overlap. An underline below the word or a border beside
            // it is thus not a crossing.
            const bool crosses = r.vertical
                ? b.left() < r.at && r.at < b.right() && r.from < b.bottom() && b.top() < r.to
                : b.top() < r.at && r.at < b.bottom() && r.from < b.right() && b.left() < r.to;
            if (crosses)
                problems << QStringLiteral("\"%1\" on page %2 at (%3, %4)-(%5, %6) crossed by the %7 rule at %8 from %9 to %10")
                                .arg(w.text)
                                .arg(w.page)
                                .arg(b.left(), 0, 'f', 1)
                                .arg(b.top(), 0, 'f', 1)
                                .arg(b.right(), 0, 'f', 1)
                                .arg(b.bottom(), 0, 'f', 1)
                                .arg(r.vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal"))
                                .arg(r.at, 0, 'f', 1)
                                .arg(r.from, 0, 'f', 1)
                                .arg(r.to, 0, 'f', 1);
        }
    return problems;
}

QString barPattern(const QImage& image, int y, int x0, int x1)
{
    if (image.isNull() || y < 0 || y >= image.height())
        return {};
    if (x1 < 0 || x1 > image.width())
        x1 = image.width();
    QList<int> runs;
    bool dark = false;
    int length = 0;
    bool started = false;
    for (int x = x0; x < x1; ++x) {
        const bool d = qGray(image.pixel(x, y)) < 128;
        // Light pixels before the first bar are skipped, so the runs alternate from a dark one:
        // bar, space, bar.
        if (!started) {
            if (!d)
                continue;
            started = true;
            dark = true;
            length = 0;
        }
        if (d == dark) {
            ++length;
        } else {
            runs << length;
            dark = d;
            length = 1;
        }
    }
    if (started && dark)
        runs << length;
    // Trailing light run dropped: the pattern ends with the last bar.
    if (runs.isEmpty())
        return {};
    // The narrowest run is the unit, and twice its width or more counts as wide: runs of 2, 2, 5,
    // 3 and 2 pixels give "NNWNN".
    int narrow = *std::min_element(runs.begin(), runs.end());
    QString pattern;
    for (int r : runs)
        pattern += r >= 2 * narrow ? u'W' : u'N';
    return pattern;
}

} // namespace arqtest
