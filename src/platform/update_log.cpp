#include "update_log.h"

#include "data_folder.h"
#include "owner_file.h"
#include "prompt.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

namespace {

bool g_failureTold = false;

QString& logPath()
{
    static QString path;
    return path;
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The locale's long time format without the time-zone name.
QString timeFormatWithoutZone()
{
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    return result.trimmed();
}

void tellFailure(const QString& description)
{
    if (g_failureTold)
        return;
    g_failureTold = true;
    arq::msgBox(description, arq::Buttons::Ok, arq::Icon::None, arq::applicationTitle());
}

// Opens, writes and closes; a file made here is the owner's only. A line the
// disk takes only in part is told with the cause of the refusal.
bool writeFile(const QString& path, QIODevice::OpenMode mode, const QString& text)
{
    QFile file(path);
    if (!file.open(mode | QIODevice::Unbuffered, kOwnerOnly)) {
        tellFailure(file.errorString());
        return false;
    }
    const QByteArray bytes = (text + QStringLiteral("\r\n")).toUtf8();
    if (!arq::writeWhole(file, bytes)) {
        tellFailure(file.errorString());
        return false;
    }
    file.close();
    return true;
}

} // namespace

namespace arq {

QString updateLogTimestamp(const QDateTime& when)
{
    const QLocale locale = QLocale::system();
    return locale.toString(when, locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ')
                                     + timeFormatWithoutZone());
}

void setUpdateLogPath(const QString& path) { logPath() = path; }

QString updateLogPath() { return logPath(); }

void startUpdateLog(const QString& path)
{
    logPath() = path;
    if (writeFile(path, QIODevice::WriteOnly | QIODevice::Truncate,
                  path + updateLogTimestamp(QDateTime::currentDateTime())))
        restrictFile(path);   // a log left by an earlier run keeps its mode otherwise
}

void resetUpdateLogWarning()
{
    g_failureTold = false;
}

QString escapedForLog(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            shown += QStringLiteral("\\\\");
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            shown += QStringLiteral("\\x") + QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029)   // the line and paragraph separators
            shown += QStringLiteral("\\u") + QString::number(u, 16).toUpper();
        else
            shown += c;
    }
    return shown;
}

} // namespace arq

void writeUpdateLog(const QString& text)
{
    // A process that keeps no update log (the wizard's library) names none.
    if (logPath().isEmpty())
        return;
    writeFile(logPath(), QIODevice::WriteOnly | QIODevice::Append, text);
}

QString errorLine(const QString& procedure, long long number, const QString& description)
{
    return QStringLiteral("Error, ") + procedure + QStringLiteral("; Err.Number = ") + QString::number(number)
        + QStringLiteral(" Err.Description = ") + description;
}
