/*
 * Writes a report as one HTML page: a styled title, a table with a heading row, a table row for
 * each data row and, when wanted, a further row holding its pictures. The format's sizes and the
 * picture key column are checked before the first byte goes out; rows are then streamed one at a
 * time. Pictures come through a lookup function, so the writer itself runs no query. The file
 * version wraps the same writer and commits the file only when the page was completed. Failures
 * return false and put the reason in error when the caller passed one.
 */
#include "report_wizard/rules/html_report.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/owner_file.h"
#include "report_wizard/rules/report_format.h"
#include "report_wizard/rules/row_source.h"

#include <QIODevice>
#include <QTextStream>
#include <QUrl>
#include <cmath>
#include <optional>

namespace arq::wizard {

namespace {

// Reads the number with a decimal point whatever the locale, so "8,5" is refused. "8.5" gives 8
// and "9.5" gives 10. Infinite values are refused before the cast, which has no defined result for
// them.
std::optional<long long> roundedSize(const QString& size)
{
    bool ok = false;
    const double d = size.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return static_cast<long long>(std::nearbyint(d));   // halves go to the even neighbour
}

struct Style {
    QString open;
    QString close;
};

Style styleTags(bool bold, bool italic, bool underline)
{
    Style s;
    if (bold)
        s.open += QStringLiteral("<Strong>");
    if (italic)
        s.open += QStringLiteral("<I>");
    if (underline)
        s.open += QStringLiteral("<U>");
    // Closing tags run in the reverse order of the opening ones, so the elements nest properly.
    if (underline)
        s.close += QStringLiteral("</U>");
    if (italic)
        s.close += QStringLiteral("</I>");
    if (bold)
        s.close += QStringLiteral("</Strong>");
    return s;
}

} // namespace

PictureLookup pictureLookup(db::Connection& conn)
{
    // The returned function keeps this pointer, so the connection must outlive it.
    db::Connection* c = &conn;
    return [c](qint64 key, QStringList* paths, QString* error) {
        db::Recordset rs;
        if (rs.open(*c, QStringLiteral("SELECT ItemPicture FROM Picture WHERE ItemSeqKey = ?"), {key}).failed()) {
            if (error)
                *error = rs.lastError().description;
            return false;
        }
        // Paths are appended to the caller's list, which is not cleared here. Null pictures are
        // skipped, and a key with no pictures is still a success.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            if (!rs.isNull(QStringLiteral("ItemPicture")))
                *paths << rs.text(QStringLiteral("ItemPicture"));
        return true;
    };
}

// The number holds blue in its high byte and red in its low byte, while HTML wants red first, so
// the pairs are swapped: 255 is 0000FF in hex and comes out as FF0000, red.
QString htmlColour(qint64 colour)
{
    QString hex = QString::number(quint32(qint32(colour)), 16).toUpper();
    // Leading zeros are needed because the pairs are taken by position: 65280 is only FF00 until
    // padded to 00FF00.
    while (hex.size() < 6)
        hex.prepend(QLatin1Char('0'));
    hex = hex.left(6);
    return hex.mid(4, 2) + hex.mid(2, 2) + hex.mid(0, 2);
}

// An empty result means the size is not a number, which the page writer relies on; every number
// gets a tag. The size is rounded before it is compared, so "15.5" becomes 16 and gives H3.
QString titleHeadingTag(const QString& size)
{
    const auto n = roundedSize(size);
    if (!n)
        return {};
    if (*n < 8)
        return QStringLiteral("H6");
    if (*n <= 9)
        return QStringLiteral("H5");
    if (*n <= 15)
        return QStringLiteral("H4");
    if (*n <= 19)
        return QStringLiteral("H3");
    if (*n <= 23)
        return QStringLiteral("H2");
    return QStringLiteral("H1");
}

// Each result begins with a space because it is appended straight after the colour attribute. Size
// "10" gives " size = -1".
QString fontSizeAttribute(const QString& size, bool* ok)
{
    const auto n = roundedSize(size);
    if (ok)
        *ok = n.has_value();
    if (!n)
        return {};
    const long long v = *n;
    if (v < 5)
        return QStringLiteral(" size = -6");
    if (v == 5)
        return QStringLiteral(" size = -5");
    if (v == 6)
        return QStringLiteral(" size = -4");
    if (v == 7)
        return QStringLiteral(" size = -3");
    if (v <= 9)
        return QStringLiteral(" size = -2");
    if (v <= 11)
        return QStringLiteral(" size = -1");
    // Sizes 12 and 13 set no size attribute and leave the browser's normal size. The lone space is
    // a success; failure is reported through ok.
    if (v <= 13)
        return QStringLiteral(" ");
    if (v <= 15)
        return QStringLiteral(" size = +1");
    if (v <= 17)
        return QStringLiteral(" size = +2");
    if (v <= 19)
        return QStringLiteral(" size = +3");
    return QStringLiteral(" size = +4");
}

// Both kinds of quote are replaced because the result also goes inside attributes, single quoted
// for fonts and colours and double quoted for picture addresses. Working character by character
// means the ampersands it adds are not escaped again.
QString htmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString pictureUrl(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A path of an earlier version names a drive: file:///C:/…
    if (p.size() >= 2 && p.at(1) == QLatin1Char(':'))
        return QUrl(QStringLiteral("file:///") + p).toString(QUrl::FullyEncoded);
    return QUrl::fromLocalFile(p).toString(QUrl::FullyEncoded);
}

bool writeHtmlReport(const classReportFormat& f, RowSource& rows, QIODevice& out, const PictureLookup& pictures,
                     QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // All refusals over the format and the fields come before the text stream is made, so they
    // leave the output untouched.
    const QString headingTag = titleHeadingTag(f.titleFontSize);
    if (headingTag.isEmpty())
        return fail(QStringLiteral("The title font size \"%1\" is not a number.").arg(f.titleFontSize));
    bool headerOk = false, bodyOk = false;
    const QString headerSize = fontSizeAttribute(f.headerFontSize, &headerOk);
    const QString bodySize = fontSizeAttribute(f.fontSize, &bodyOk);
    if (!headerOk)
        return fail(QStringLiteral("The header font size \"%1\" is not a number.").arg(f.headerFontSize));
    if (!bodyOk)
        return fail(QStringLiteral("The body font size \"%1\" is not a number.").arg(f.fontSize));
    const int fields = rows.columnCount();
    int keyField = -1;
    // Stops at the first matching column; -1 means the report has none, which matters only when
    // pictures are shown.
    for (int i = 0; i < fields && keyField < 0; ++i)
        if (rows.columnName(i).compare(QLatin1String("BarCodeValue"), Qt::CaseInsensitive) == 0)
            keyField = i;
    if (f.blnShowPictures && keyField < 0)
        return fail(QStringLiteral("Pictures need the BarCodeValue field among the report's fields."));

    QTextStream ts(&out);
    ts.setEncoding(QStringConverter::Utf8);
    const QString title = htmlEscape(f.title);
    const Style titleStyle = styleTags(f.titleFontBold, f.titleFontItalic, f.titleFontUnderline);
    const Style headerStyle = styleTags(f.headerFontBold, f.headerFontItalic, f.headerFontUnderline);
    const Style bodyStyle = styleTags(f.fontBold, f.fontItalic, f.fontUnderline);
    auto attr = [](const QString& v) { return QLatin1Char('\'') + htmlEscape(v) + QLatin1Char('\''); };

    QString line = QStringLiteral("<html> <head> <meta charset='utf-8'><title>") + title + QStringLiteral("</title></head>")
                   + QStringLiteral("<body bgcolor=") + attr(htmlColour(f.bgColor)) + QStringLiteral(">")
                   + QStringLiteral("<p><center><") + headingTag + QStringLiteral("><font face=") + attr(f.titleFontType)
                   + QStringLiteral(" color=") + attr(htmlColour(f.titleTextColor)) + QStringLiteral(">")
                   + titleStyle.open + title + titleStyle.close + QStringLiteral("</font></") + headingTag
                   + QStringLiteral("></center><p>") + QStringLiteral("<TABLE border = ")
                   + QString::number(f.tableBorderThickness) + QStringLiteral(" bordercolor=")
                   + attr(htmlColour(f.tableBorderColor)) + QStringLiteral(">");
    const QString headerFont = QStringLiteral("<font face=") + attr(f.headerFontType) + QStringLiteral(" color=")
                               + attr(htmlColour(f.headerTextColor)) + headerSize + QStringLiteral(">");
    line += QStringLiteral("<TR bgcolor=") + attr(htmlColour(f.tableHeaderColor)) + QStringLiteral(">");
    for (int i = 0; i < fields; ++i)
        line += QStringLiteral("<TD>") + headerFont + headerStyle.open + htmlEscape(rows.columnName(i))
                + headerStyle.close + QStringLiteral("</font></TD>");
    line += QStringLiteral("</TR>");
    ts << line << "\r\n";

    const QString bodyFont = QStringLiteral("<font face=") + attr(f.FontType) + QStringLiteral(" color=")
                             + attr(htmlColour(f.textColor)) + bodySize + QStringLiteral(">");
    const QString rowStart = QStringLiteral("<TR bgcolor=") + attr(htmlColour(f.tableBodyColor)) + QStringLiteral(">");
    // The markup around a cell is the same for the whole table, so it is built once outside the
    // row loop.
    const QString cellOpen = QStringLiteral("<TD>") + bodyFont + bodyStyle.open;
    const QString cellClose = bodyStyle.close + QStringLiteral("</font></TD>");
    QString cells;
    QStringList paths;
    while (rows.next()) {
        cells.clear();
        for (int i = 0; i < fields; ++i)
            cells += cellOpen + htmlEscape(rows.text(i)) + cellClose;
        ts << rowStart << "\r\n" << cells << "\r\n" << "</TR>\r\n";
        if (f.blnShowPictures) {
            const QVariant key = rows.value(keyField);
            bool ok = false;
            // A key that is no whole number leaves ok false, and the row simply gets no pictures.
            const qint64 k = key.toLongLong(&ok);
            // Emptied for each row, since the lookup only appends and would otherwise repeat the
            // pictures of earlier rows.
            paths.clear();
            QString why;
            // A failed lookup ends the whole report with its reason. An empty lookup function is
            // allowed and adds no pictures.
            if (ok && pictures && !pictures(k, &paths, &why))
                return fail(why);
            if (!paths.isEmpty()) {
                ts << rowStart << "\r\n" << "<TD colspan=" << fields << ">\r\n";
                for (const QString& p : paths)
                    ts << "<img src=\"" << htmlEscape(pictureUrl(p)) << "\">\r\n";
                ts << "</TD>\r\n</TR>\r\n";
            }
        }
        // Checked after each row so that a failed output stops the work early instead of after the
        // last row.
        if (ts.status() != QTextStream::Ok)
            return fail(out.errorString());
    }
    // The row loop can also end because the source failed, so this must be asked before the
    // closing tags make the page look complete.
    if (rows.error().isError())
        return fail(rows.error().description);
    ts << "</TABLE></body></html>\r\n";
    // The stream buffers its text, so the last write errors show only after the flush; the status
    // test has to follow it.
    ts.flush();
    if (ts.status() != QTextStream::Ok)
        return fail(out.errorString().isEmpty() ? QStringLiteral("The page could not be written.") : out.errorString());
    return true;
}

bool writeHtmlReport(const classReportFormat& format, const db::Recordset& rows, QIODevice& out,
                     const PictureLookup& pictures, QString* error)
{
    // The adapter lives only for this call, which is enough because the page is written before it
    // returns.
    RecordsetRowSource source(rows);
    return writeHtmlReport(format, source, out, pictures, error);
}

bool writeHtmlReportFile(const classReportFormat& format, const db::Recordset& rows, const QString& path,
                         const PictureLookup& pictures, QString* error)
{
    RecordsetRowSource source(rows);
    return writeHtmlReportFile(format, source, path, pictures, error);
}

bool writeHtmlReportFile(const classReportFormat& format, RowSource& rows, const QString& path,
                         const PictureLookup& pictures, QString* error)
{
    // Refused before the file is opened. Only a count of exactly 0 is refused, so a source that
    // reports another value for an unknown count goes on.
    if (rows.rowCount() == 0) {
        if (error)
            *error = QStringLiteral("The report has no rows.");
        return false;
    }
    OwnerFile file(path);
    if (!file.open()) {
        if (error)
            *error = file.error();
        return false;
    }
    if (!writeHtmlReport(format, rows, file.device(), pictures, error)) {
        // When the file itself failed, its own message replaces the one the writer left, as it is
        // nearer the cause.
        if (error && file.writeFailed())
            *error = file.error();
        file.cancel();
        return false;
    }
    // Finishing the file can fail after every row was written, so success is reported only once
    // the commit has succeeded.
    if (!file.commit()) {
        if (error)
            *error = file.error();
        return false;
    }
    return true;
}

} // namespace arq::wizard
