#include "support/pdf_reader.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace arqtest {

namespace {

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
            w.text = xml.readElementText();
            words << w;
        }
    }
    return words;
}

QList<PdfWord> findWords(const QList<PdfWord>& words, const QString& text, int page)
{
    QList<PdfWord> out;
    for (const PdfWord& w : words)
        if (w.text == text && (page == 0 || w.page == page))
            out << w;
    return out;
}

QImage pdfPageImage(const QString& path, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-singlefile"), path, prefix});
    QImageReader::setAllocationLimit(1024);   // a letter page at 600 dpi is over the default 128 MiB
    return QImage(prefix + QStringLiteral(".png"));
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
    int narrow = *std::min_element(runs.begin(), runs.end());
    QString pattern;
    for (int r : runs)
        pattern += r >= 2 * narrow ? u'W' : u'N';
    return pattern;
}

} // namespace arqtest
