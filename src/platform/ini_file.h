#pragma once
// The positional settings files (ARQB.ini, Startup.ini, FFL.ini): text read
// line by line and by position; a line's value is the text after its first
// "=". UTF-8, LF or CR LF accepted; written with CR LF.
#include <QString>
#include <QStringList>

namespace arq {

class IniFile {
public:
    // Reads the file; false when it cannot be read (lines() is then empty).
    bool read(const QString& path);
    // Writes key=value lines (0600, through a temporary file and a rename).
    bool write(const QString& path) const;
    QString errorString() const { return m_error; }

    int lineCount() const { return m_lines.size(); }
    QString line(int i) const;            // raw line ("" past the end)
    QString value(int i) const;           // text after the first "=" of line i ("" when none)
    QString key(int i) const;             // text before the first "="
    void setLines(const QStringList& lines) { m_lines = lines; }
    void append(const QString& key, const QString& value);
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
    mutable QString m_error;
};

} // namespace arq
