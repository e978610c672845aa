#pragma once
// Reading an import file: its bytes decoded to text, the text cut into
// records (lines) and a record into fields at a separator.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace arq::expimp {

// UTF-8 with or without a byte-order mark; bytes that are not UTF-8 are
// read as Windows-1252.
QString decodeImportText(const QByteArray& bytes);

// One record of an import file.
struct ImportRecord {
    qint64 line = 0;        // 1-based line of the file where the record begins
    QString raw;            // the record's text, without its line end
    QStringList fields;     // cut at every separator; quoted fields read back unquoted
    QList<int> starts;      // where each field begins in raw

    // Blank: nothing but blanks and tabs.
    bool isBlank() const;
    // The fields of a layout of count fields: the first count-1 as cut, the
    // last one the whole rest of the record (further separators included).
    // False when the record holds fewer than count-1 separators.
    bool layout(int count, QStringList* out) const;
};

// Cuts text into records. A record ends at CR LF, CR or LF. The separator is
// taken whole, however long. A field that begins with a double quote is read
// as a quoted field: it ends at the next lone double quote, a doubled quote
// inside stands for one, and separators and line breaks inside belong to the
// value. A quote that is not followed by the separator or the line end is an
// ordinary character (the field is read as it stands). No quoting when the
// separator itself holds a double quote.
class RecordReader {
public:
    RecordReader(const QString& text, const QString& separator);
    bool atEnd() const { return m_pos >= m_text.size(); }
    ImportRecord next();
    // Progress: characters consumed and in all.
    qint64 position() const { return m_pos; }
    qint64 size() const { return m_text.size(); }

private:
    bool separatorAt(qsizetype pos) const;
    bool lineEndAt(qsizetype pos) const { return m_text[pos] == u'\r' || m_text[pos] == u'\n'; }
    // Consumes the line end at pos; returns the position after it.
    qsizetype skipLineEnd(qsizetype pos);

    QString m_text;
    QString m_sep;
    bool m_quoting;
    qsizetype m_pos = 0;
    qint64 m_line = 1;
};

} // namespace arq::expimp
