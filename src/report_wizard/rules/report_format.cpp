/*
 * Turns a report definition into its 29-line text and back. Saving builds the lines, checks them
 * for line breaks and writes them through a temporary file; loading reads a bounded number of
 * bytes, decodes and splits them, and parses each line by its position. The position is the only
 * link between a value and its field, so the writer's list and the reader's calls must change
 * together. Loading fills a copy and assigns it to the object at the end, so a refused file
 * changes nothing.
 */
#include "report_wizard/rules/report_format.h"

#include "platform/owner_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <limits>
#include <optional>

namespace arq::wizard {

// A number that isn't negative gets a leading blank where the minus sign would stand, and every
// number gets a trailing one. The reader trims both, so they matter only to the file's form.
QString colourLine(qint64 value)
{
    return value < 0 ? QString::number(value) + QLatin1Char(' ')
                     : QLatin1Char(' ') + QString::number(value) + QLatin1Char(' ');
}

QString switchLine(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// The order here is the file format. Inserting a value anywhere but at the end moves all later
// ones to other line numbers, and existing files would then be misread or refused.
QStringList classReportFormat::fileLines() const
{
    return {
        QStringLiteral("[Report Properties]"),
        reportSQL,
        title,
        colourLine(bgColor),
        colourLine(tableHeaderColor),
        colourLine(tableBodyColor),
        colourLine(textColor),
        FontType,
        fontSize,
        switchLine(fontItalic),
        switchLine(fontBold),
        switchLine(fontUnderline),
        headerFontType,
        headerFontSize,
        switchLine(headerFontItalic),
        switchLine(headerFontBold),
        switchLine(headerFontUnderline),
        colourLine(headerTextColor),
        titleFontType,
        titleFontSize,
        switchLine(titleFontItalic),
        switchLine(titleFontBold),
        switchLine(titleFontUnderline),
        colourLine(titleTextColor),
        colourLine(tableBorderColor),
        colourLine(tableInsideBorderColor),
        colourLine(tableBorderThickness),
        colourLine(tableInsideBorderThickness),
        switchLine(blnShowPictures),
    };
}

QByteArray classReportFormat::fileBytes() const
{
    QByteArray out;
    for (const QString& line : fileLines())
        out += line.toUtf8() + "\r\n";
    return out;
}

// The checks run before the file is opened, so a refused definition never touches the disk. error
// may be null.
bool classReportFormat::saveToFile(QString* error) const
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QStringList lines = fileLines();
    // Indexed like fileLines(), from 0. Only the entries for free text have names, because numbers
    // and switches can't contain a line break.
    static const char* names[] = {"", "report query", "title", "", "", "", "", "body font", "body font size",
                                  "", "", "", "header font", "header font size", "", "", "", "",
                                  "title font", "title font size"};
    for (int i = 1; i < lines.size(); ++i)
        if (lines.at(i).contains(QLatin1Char('\n')) || lines.at(i).contains(QLatin1Char('\r')))
            return fail(QStringLiteral("The %1 holds a line break; a report definition keeps each value on one line.")
                            .arg(i < 20 ? QLatin1String(names[i]) : QLatin1String("value")));
    if (FileName.isEmpty())
        return fail(QStringLiteral("No file name was given."));
    OwnerFile f(FileName);
    if (!f.open())
        return fail(f.error());
    const QByteArray bytes = fileBytes();
    // A short write counts as a failure, as does the -1 of an error.
    if (f.device().write(bytes) != bytes.size()) {
        // The reason is fetched before cancel(), so that discarding the file can't affect it.
        const QString why = f.error();
        f.cancel();
        return fail(why);
    }
    if (!f.commit())
        return fail(f.error());
    return true;
}

namespace {

// Blanks around the number are allowed and both limits are included. An empty line is no number
// and gives nullopt, so it is never taken as 0.
std::optional<qint64> readNumber(const QString& line, qint64 min, qint64 max)
{
    bool ok = false;
    const qint64 v = line.trimmed().toLongLong(&ok);
    if (!ok || v < min || v > max)
        return std::nullopt;
    return v;
}

// Besides the two words in any case, a number is accepted: 0 is false and anything else, such as
// -1 or 1, is true. An empty line gives nullopt.
std::optional<bool> readSwitch(const QString& line)
{
    const QString t = line.trimmed();
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d != 0;
}

} // namespace

bool classReportFormat::loadFromFile(QString* error)
{
    QFile f(FileName);
    if (!f.exists()) {
        if (error)
            *error = QStringLiteral("The file \"%1\" does not exist.").arg(QFileInfo(FileName).fileName());
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // A definition is a few lines; anything far larger is not one.
    const QByteArray bytes = f.read(4 * 1024 * 1024 + 1);
    // The read asks for one byte more than the limit, which tells a file of exactly 4194304 bytes,
    // still accepted, from a larger one without reading the rest.
    if (bytes.size() > 4 * 1024 * 1024) {
        if (error)
            *error = QStringLiteral("The file is too large to be a report definition.");
        return false;
    }
    return loadFromBytes(bytes, error);
}

bool classReportFormat::loadFromBytes(const QByteArray& bytes, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Files of this program are UTF-8; those of earlier versions are in the
    // Windows code page, read here as Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Latin-1 gives every byte a character, so this second decoding can't fail. Pure ASCII reads
    // the same either way.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.contains(QChar(0)))
        return fail(QStringLiteral("The file is not a report definition (it holds binary data)."));
    // Lines end with CR LF; a file that passed through another system may
    // end them with LF or CR alone.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // The pattern tries CR LF before the single characters; in another order each CR LF would
    // count as two line ends and put an empty line after every value.
    QStringList lines = text.split(lineEnd);
    // The line end after the last line leaves an empty part behind it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Empty input arrives here with no lines and is refused with a count of 0.
    if (lines.size() < 29)
        return fail(QStringLiteral("The file holds %1 line(s); a report definition has 29.").arg(lines.size()));

    // Starting from the current values keeps FileName, which the file doesn't hold.
    classReportFormat r = *this;
    QStringList bad;
    // These three helpers take the line number counted from 1, so colour(4, ...) reads
    // lines.at(3). A bad value is noted and parsing goes on, so the message can name all the bad
    // lines at once.
    auto colour = [&](int line, qint32& target) {
        const auto v = readNumber(lines.at(line - 1), std::numeric_limits<qint32>::min(),
                                  std::numeric_limits<qint32>::max());
        if (v)
            target = qint32(*v);
        else
            bad << QString::number(line);
    };
    // The narrower range matters before the cast: 40000 is refused here, whereas qint16 could not
    // hold it.
    auto thickness = [&](int line, qint16& target) {
        const auto v = readNumber(lines.at(line - 1), std::numeric_limits<qint16>::min(),
                                  std::numeric_limits<qint16>::max());
        if (v)
            target = qint16(*v);
        else
            bad << QString::number(line);
    };
    auto sw = [&](int line, bool& target) {
        const auto v = readSwitch(lines.at(line - 1));
        if (v)
            target = *v;
        else
            bad << QString::number(line);
    };
    r.reportSQL = lines.at(1);
    r.title = lines.at(2);
    colour(4, r.bgColor);
    colour(5, r.tableHeaderColor);
    colour(6, r.tableBodyColor);
    colour(7, r.textColor);
    r.FontType = lines.at(7);
    r.fontSize = lines.at(8);
    sw(10, r.fontItalic);
    sw(11, r.fontBold);
    sw(12, r.fontUnderline);
    r.headerFontType = lines.at(12);
    r.headerFontSize = lines.at(13);
    sw(15, r.headerFontItalic);
    sw(16, r.headerFontBold);
    sw(17, r.headerFontUnderline);
    colour(18, r.headerTextColor);
    r.titleFontType = lines.at(18);
    r.titleFontSize = lines.at(19);
    sw(21, r.titleFontItalic);
    sw(22, r.titleFontBold);
    sw(23, r.titleFontUnderline);
    colour(24, r.titleTextColor);
    colour(25, r.tableBorderColor);
    colour(26, r.tableInsideBorderColor);
    thickness(27, r.tableBorderThickness);
    thickness(28, r.tableInsideBorderThickness);
    sw(29, r.blnShowPictures);
    if (!bad.isEmpty())
        return fail(QStringLiteral("The file is not a valid report definition: line(s) %1 do not hold the value "
                                   "expected there.")
                        .arg(bad.join(QStringLiteral(", "))));
    *this = r;
    return true;
}

} // namespace arq::wizard
