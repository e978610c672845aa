#include "ini_file.h"

#include "owner_file.h"

#include <QFile>

namespace arq {

bool IniFile::read(const QString& path)
{
    m_lines.clear();
    m_error.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    m_lines = text.split(QLatin1Char('\n'));
    if (m_lines.last().isEmpty())   // the last line's line end
        m_lines.removeLast();
    for (QString& line : m_lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return true;
}

bool IniFile::write(const QString& path) const
{
    m_error.clear();
    QByteArray bytes;
    for (const QString& line : m_lines)
        bytes += (line + QStringLiteral("\r\n")).toUtf8();

    // A temporary file beside the target (made 0600) takes the place of the
    // old one only when every byte was written, so a failure (a full disk
    // among them) leaves the old file whole.
    OwnerFile file(path);
    if (!file.open() || !writeWhole(file.device(), bytes) || !file.commit()) {
        m_error = file.cause();
        file.cancel();
        return false;
    }
    return true;
}

QString IniFile::line(int i) const
{
    return (i >= 0 && i < m_lines.size()) ? m_lines.at(i) : QString();
}

QString IniFile::value(int i) const
{
    const QString text = line(i);
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : text.mid(eq + 1);
}

QString IniFile::key(int i) const
{
    const QString text = line(i);
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    return eq < 0 ? text : text.left(eq);
}

void IniFile::append(const QString& key, const QString& value)
{
    m_lines.append(key + QLatin1Char('=') + value);
}

} // namespace arq
