/*
 * Decodes the bytes of an import file to text, then cuts that text into records and fields.
 * RecordReader walks its text with one position, each next() taking up where the last one stopped
 * and keeping the line count in step. A record carries its unquoted fields together with its raw
 * text and the offsets into it, which lets layout() give back the end of a record uncut. Test
 * atEnd() before next(): at the end of the text next() still returns a record, with one empty
 * field.
 */
#include "export_import/rules/import_text.h"

#include <QStringDecoder>

namespace arq::expimp {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the others are the Latin-1 code points.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray& bytes)
{
    QString s;
    s.resize(bytes.size());
    QChar* out = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // One byte makes one character: 0x80 takes table entry 0 and becomes U+20AC, while 0xE9
        // goes through as U+00E9.
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return s;
}

} // namespace

QString decodeImportText(const QByteArray& bytes)
{
    // With the mark the bytes are taken as UTF-8 whatever follows; the fallback to Windows-1252 is
    // for files without it.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1252(bytes);
}

bool ImportRecord::isBlank() const
{
    for (QChar c : raw)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

bool ImportRecord::layout(int count, QStringList* out) const
{
    if (count < 1 || fields.size() < count)
        return false;
    *out = fields.mid(0, count - 1);
    // For count 3, the record a,b,c,d has starts 0, 2, 4 and 6, so the last value is raw from 4
    // on: c,d. Quotes in such a tail stay as written.
    out->append(fields.size() == count ? fields.last() : raw.mid(starts[count - 1]));
    return true;
}

RecordReader::RecordReader(const QString& text, const QString& separator)
    : m_text(text)
    , m_sep(separator)
    , m_quoting(!separator.contains(u'"'))
{
}

bool RecordReader::separatorAt(qsizetype pos) const
{
    // An empty separator would match at every position without moving next() forward, so it
    // matches nowhere.
    return !m_sep.isEmpty() && QStringView(m_text).mid(pos, m_sep.size()) == m_sep;
}

qsizetype RecordReader::skipLineEnd(qsizetype pos)
{
    if (m_text[pos] == u'\r' && pos + 1 < m_text.size() && m_text[pos + 1] == u'\n')
        ++pos;
    ++m_line;
    return pos + 1;
}

ImportRecord RecordReader::next()
{
    ImportRecord r;
    r.line = m_line;
    const qsizetype begin = m_pos;
    const qsizetype n = m_text.size();
    qsizetype pos = m_pos;
    bool recordEnded = false;
    while (!recordEnded) {
        const int fieldStart = int(pos - begin);
        QString value;
        bool read = false;
        if (m_quoting && pos < n && m_text[pos] == u'"') {
            // A quoted field: find its closing quote.
            qsizetype q = pos + 1;
            const qint64 lineBefore = m_line;
            QString inner;
            bool closed = false;
            while (q < n) {
                if (m_text[q] == u'"') {
                    if (q + 1 < n && m_text[q + 1] == u'"') {
                        inner += u'"';
                        q += 2;
                        continue;
                    }
                    closed = true;
                    ++q;
                    break;
                }
                if (m_text[q] == u'\r' || m_text[q] == u'\n') {
                    // Count the line breaks inside the value.
                    if (m_text[q] == u'\r' && q + 1 < n && m_text[q + 1] == u'\n') {
                        inner += QStringLiteral("\r\n");
                        q += 2;
                    } else {
                        inner += m_text[q];
                        ++q;
                    }
                    ++m_line;
                    continue;
                }
                inner += m_text[q];
                ++q;
            }
            // With a comma as separator, "ab"c fails this test and is read again from its opening
            // quote, keeping both quotes.
            if (closed && (q >= n || lineEndAt(q) || separatorAt(q))) {
                value = inner;
                pos = q;
                read = true;
            } else {
                m_line = lineBefore;   // not a quoted field after all: read it as it stands
            }
        }
        if (!read) {
            qsizetype e = pos;
            while (e < n && !lineEndAt(e) && !separatorAt(e))
                ++e;
            value = m_text.mid(pos, e - pos);
            pos = e;
        }
        r.fields << value;
        r.starts << fieldStart;
        if (pos >= n) {
            recordEnded = true;
            r.raw = m_text.mid(begin, pos - begin);
            m_pos = pos;
        } else if (lineEndAt(pos)) {
            recordEnded = true;
            r.raw = m_text.mid(begin, pos - begin);
            m_pos = skipLineEnd(pos);
        } else {
            // In the text "a," without its quotes, this puts pos at the end, and the next turn
            // adds an empty second field.
            pos += m_sep.size();   // a separator: the next field follows it
        }
    }
    return r;
}

} // namespace arq::expimp
