#include "update_log.h"

#include "file_owner.h"
#include "owner_file.h"
#include "prompt.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool g_failureTold = false;

QString& logPath()
{
    static QString path;
    return path;
}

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

// Opens, writes and closes; a file made here is the owner's only, and one
// emptied for a new run is made so. The log is never reached through a
// link: what stands at its path is asked without following one, and a
// link, anything but a regular file, or another user's file there is told
// (once) and left as it is. A line the disk takes only in part is told
// with the cause of the refusal.
bool writeFile(const QString& path, bool empty, const QString& text)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat there {};
    QString problem;
    if (::lstat(name.constData(), &there) == 0)
        problem = arq::notOwnRegularFile(there.st_mode, there.st_uid);
    int fd = -1;
    if (problem.isEmpty()) {
        const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        fd = ::open(name.constData(), flags | (empty ? 0 : O_APPEND), S_IRUSR | S_IWUSR);
        if (fd < 0 && errno == ELOOP)
            problem = QStringLiteral("it is a symbolic link");
        else if (fd < 0) {
            tellFailure(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    if (fd >= 0 && ::fstat(fd, &there) == 0)
        problem = arq::notOwnRegularFile(there.st_mode, there.st_uid);
    if (!problem.isEmpty()) {
        if (fd >= 0)
            ::close(fd);
        tellFailure(QStringLiteral("The update log ") + path + QStringLiteral(" is not written: ") + problem
                    + QStringLiteral(".  Arquebel writes nothing through it."));
        return false;
    }
    if (empty && (::ftruncate(fd, 0) != 0 || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0)) {
        tellFailure(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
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
    // A log left by an earlier run is emptied and made the owner's only.
    writeFile(path, true, path + updateLogTimestamp(QDateTime::currentDateTime()));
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
    writeFile(logPath(), false, text);
}

QString errorLine(const QString& procedure, long long number, const QString& description)
{
    return QStringLiteral("Error, ") + procedure + QStringLiteral("; Err.Number = ") + QString::number(number)
        + QStringLiteral(" Err.Description = ") + description;
}
