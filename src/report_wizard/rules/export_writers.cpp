#include "report_wizard/rules/export_writers.h"

#include "platform/db/db_error.h"
#include "platform/owner_file.h"

#include <QFileInfo>
#include <QIODevice>
#include <QStringConverter>
#include <QXmlStreamWriter>
#include <optional>

namespace arq::wizard {

namespace {

constexpr qint64 kProgressBlock = 1000;
// Error numbers of the messages, as the file system and the writers give them.
constexpr long long kErrWrite = 61;      // the device refused the bytes (disk full and the like)
constexpr long long kErrRead = 3021;     // the rows could not be read
constexpr long long kErrCancelled = 18;  // the user stopped the export
constexpr long long kErrSeparator = 5;   // a value holds the separator of a plain delimited export

QString crlf() { return QStringLiteral("\r\n"); }

// Buffers encoded text and hands it to the device in large blocks.
class TextSink {
public:
    explicit TextSink(QIODevice& out) : m_out(out) {}
    void add(const QString& s) { m_buffer += s; if (m_buffer.size() > 64 * 1024) flush(); }
    bool flush()
    {
        if (m_failed)
            return false;
        if (m_buffer.isEmpty())
            return true;
        const QByteArray bytes = m_buffer.toUtf8();
        m_buffer.clear();
        if (m_out.write(bytes) != bytes.size())
            m_failed = true;
        return !m_failed;
    }
    bool failed() const { return m_failed; }
    QString deviceError() const { return m_out.errorString(); }

private:
    QIODevice& m_out;
    QString m_buffer;
    bool m_failed = false;
};

ExportResult failure(long long number, const QString& description, qint64 rows)
{
    ExportResult r;
    r.rows = rows;
    r.message = exportErrorMessage(number, description);
    return r;
}

ExportResult cancelled(qint64 rows)
{
    ExportResult r = failure(kErrCancelled, QStringLiteral("The export was cancelled"), rows);
    r.cancelled = true;
    return r;
}

// Calls the progress function after every block of rows; false: stop.
bool keepGoing(const ExportProgress& progress, qint64 written, qint64 total)
{
    if (!progress || written % kProgressBlock != 0)
        return true;
    return progress(written, total);
}

// Appends the value between double quotes, inner double quotes doubled.
void appendQuoted(QString& line, const QString& s)
{
    line += u'"';
    if (!s.contains(u'"')) {
        line += s;
    } else {
        for (QChar c : s) {
            if (c == u'"')
                line += u'"';
            line += c;
        }
    }
    line += u'"';
}

QString quoted(const QString& s)
{
    QString q;
    appendQuoted(q, s);
    return q;
}

// Removes the control characters an XML document cannot hold (all below
// U+0020 but tab, line feed and carriage return); true when there were any.
bool dropXmlControls(QString& text)
{
    bool found = false;
    for (QChar c : text)
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            found = true;
    if (found)
        text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; });
    return found;
}

// One ColN element. A carriage return is written as a character reference,
// since an XML reader would otherwise turn CR LF into LF.
void writeValue(QXmlStreamWriter& xml, const QString& name, const QString& text)
{
    if (!text.contains(u'\r')) {
        xml.writeTextElement(name, text);
        return;
    }
    xml.writeStartElement(name);
    {
        const QStringList pieces = text.split(u'\r');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                xml.writeEntityReference(QStringLiteral("#13"));
            xml.writeCharacters(pieces[i]);
        }
    }
    xml.writeEndElement();
}

bool holdsLineBreak(const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); }

} // namespace

QString abortedText(const QString& cause, const QString& abandoned)
{
    QString text = cause.trimmed();
    if (!text.isEmpty() && !text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?'))
        text += u'.';
    const QString then = abandoned.trimmed();
    if (text.isEmpty() || then.isEmpty())
        return text + then;
    return text + QStringLiteral("  ") + then;
}

QString exportErrorMessage(long long number, const QString& description)
{
    return abortedText(db::errorDetail(db::DbError(number, description)), QStringLiteral("Export aborted."));
}

ExportResult exportXml(QIODevice& out, RowSource& rows, bool headings, const ExportProgress& progress)
{
    // The writer fills a text buffer that goes to the device in large
    // blocks, encoded as UTF-8 as the declaration says.
    TextSink sink(out);
    sink.add(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));   // the writer begins with a line break
    QString buffer;
    QXmlStreamWriter xml(&buffer);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    auto drain = [&] {
        sink.add(buffer);
        buffer.clear();
    };
    xml.writeStartElement(QStringLiteral("document"));
    const int columns = rows.columnCount();
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << QStringLiteral("Col") + QString::number(c);
    if (headings) {
        xml.writeStartElement(QStringLiteral("row"));
        for (int c = 0; c < columns; ++c) {
            QString name = rows.columnName(c);
            dropXmlControls(name);
            writeValue(xml, names[c], name);
        }
        xml.writeEndElement();
    }
    qint64 written = 0;
    qint64 cleaned = 0;
    const qint64 total = rows.rowCount();
    while (rows.next()) {
        xml.writeStartElement(QStringLiteral("row"));
        for (int c = 0; c < columns; ++c) {
            QString text = rows.text(c);
            if (dropXmlControls(text))
                ++cleaned;
            writeValue(xml, names[c], text);
        }
        xml.writeEndElement();
        ++written;
        if (buffer.size() > 32 * 1024)
            drain();
        if (sink.failed())
            return failure(kErrWrite, sink.deviceError(), written);
        if (!keepGoing(progress, written, total))
            return cancelled(written);
    }
    if (rows.error().isError())
        return failure(rows.error().number ? rows.error().number : kErrRead, rows.error().description, written);
    xml.writeEndElement();
    xml.writeEndDocument();
    drain();
    if (xml.hasError() || !sink.flush())
        return failure(kErrWrite, sink.deviceError(), written);
    ExportResult r;
    r.completed = true;
    r.rows = written;
    if (cleaned > 0)
        r.note = QString::number(cleaned)
            + (cleaned == 1 ? QStringLiteral(" value held") : QStringLiteral(" values held"))
            + QStringLiteral(" control characters that an XML file cannot hold; they were left out.");
    return r;
}

namespace {

// The heading line and the rows of the two text writers. append() writes a
// value into the line, or refuses it, and stopped() then tells why.
struct TextLayout {
    QString separator;
    // Appends a value to the line as it is written; false stops the export.
    std::function<bool(QString& line, const QString& value)> append;
    std::function<QString(const QString& name)> heading;
    std::function<ExportResult(const QString& value, const QString& column, qint64 row)> stopped;
};

ExportResult writeTextRows(QIODevice& out, RowSource& rows, bool headings, const TextLayout& layout,
                           const ExportProgress& progress)
{
    TextSink sink(out);
    const int columns = rows.columnCount();
    QString line;
    if (headings) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                line += layout.separator;
            line += layout.heading(rows.columnName(c));
        }
        sink.add(line + crlf());
    }
    qint64 written = 0;
    const qint64 total = rows.rowCount();
    while (rows.next()) {
        line.clear();
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                line += layout.separator;
            const QString text = rows.text(c);
            if (!layout.append(line, text))
                return layout.stopped(text, rows.columnName(c), written + 1);
        }
        line += crlf();
        sink.add(line);
        ++written;
        if (sink.failed())
            return failure(kErrWrite, sink.deviceError(), written);
        if (!keepGoing(progress, written, total))
            return cancelled(written);
    }
    if (rows.error().isError())
        return failure(rows.error().number ? rows.error().number : kErrRead, rows.error().description, written);
    if (!sink.flush())
        return failure(kErrWrite, sink.deviceError(), written);
    ExportResult r;
    r.completed = true;
    r.rows = written;
    return r;
}

} // namespace

ExportResult exportQuotedCsv(QIODevice& out, RowSource& rows, bool headings, const ExportProgress& progress)
{
    TextLayout layout;
    layout.separator = QStringLiteral(",");
    layout.heading = [](const QString& name) { return name; };
    layout.append = [](QString& line, const QString& value) {
        appendQuoted(line, value);
        return true;
    };
    return writeTextRows(out, rows, headings, layout, progress);
}

ExportResult exportDelimitedText(QIODevice& out, const QString& separator, RowSource& rows, bool headings,
                                 DelimitedValues values, const ExportProgress& progress)
{
    // Quoting cannot help when the separator itself holds a double quote.
    const bool canQuote = values == DelimitedValues::QuoteWhenNeeded && !separator.contains(u'"');
    qint64 quotedCount = 0;
    // A value that would not read back as one field: it holds the separator
    // or a line break, or begins with a double quote (read as a quoted field).
    auto shifts = [&](const QString& s) { return (!separator.isEmpty() && s.contains(separator)) || holdsLineBreak(s); };
    auto field = [&](const QString& s) -> std::optional<QString> {
        if (!shifts(s) && !s.startsWith(u'"'))
            return s;
        if (!canQuote) {
            // A leading quote alone does no harm to the columns.
            if (shifts(s))
                return std::nullopt;
            return s;
        }
        ++quotedCount;
        return quoted(s);
    };
    TextLayout layout;
    layout.separator = separator;
    layout.heading = [&](const QString& name) { return field(name).value_or(name); };
    layout.append = [&](QString& line, const QString& value) {
        if (!shifts(value) && !value.startsWith(u'"')) {
            line += value;
            return true;
        }
        const std::optional<QString> f = field(value);
        if (f)
            line += *f;
        return f.has_value();
    };
    layout.stopped = [](const QString& value, const QString& column, qint64 row) {
        return failure(kErrSeparator,
                       QStringLiteral("The value \"%1\" of %2 in row %3 holds the field separator or a line break, "
                                      "which would shift the columns of the file; choose another separator or the "
                                      "quoted CSV file")
                           .arg(value.left(60), column, QString::number(row)),
                       row - 1);
    };
    if (headings) {
        for (int c = 0; c < rows.columnCount(); ++c)
            if (!canQuote && shifts(rows.columnName(c)))
                return layout.stopped(rows.columnName(c), QStringLiteral("the heading"), 0);
    }
    ExportResult r = writeTextRows(out, rows, headings, layout, progress);
    r.quotedValues = quotedCount;
    if (r.completed && quotedCount > 0)
        r.note = QString::number(quotedCount)
            + (quotedCount == 1 ? QStringLiteral(" value holding the field separator, a line break or a leading quote was")
                                : QStringLiteral(" values holding the field separator, a line break or a leading quote were"))
            + QStringLiteral(" written between double quotes, so that the columns stay in place.");
    return r;
}

ExportResult exportToFile(const QString& path, const std::function<ExportResult(QIODevice&)>& writer)
{
    OwnerFile file(path);
    if (!file.open()) {
        const bool folderMissing = !QFileInfo(QFileInfo(path).absolutePath()).isDir();
        return failure(folderMissing ? db::ErrPathNotFound : db::ErrPermissionDenied, file.error(), 0);
    }
    ExportResult r = writer(file.device());
    if (!r.completed) {
        // A write the file refused is told with its cause and the file.
        if (file.writeFailed())
            r.message = exportErrorMessage(kErrWrite, file.error());
        file.cancel();
        return r;
    }
    if (!file.commit())
        return failure(kErrWrite, file.error(), r.rows);
    return r;
}

} // namespace arq::wizard
