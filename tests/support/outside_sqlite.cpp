/*
 * Runs a helper program as a separate process on the same database file and talks to it in lines
 * of text. Each constructor starts the helper in one mode, commands go to its standard input, and
 * its answers come back on standard output in the order they were printed. Callers therefore wait
 * for the "holding" or "reading" line before they ask for the end, since each wait consumes the
 * line it reads. The writer is the exception: it is stopped through a file, and its output is
 * collected into lists.
 */
#include "support/outside_sqlite.h"

#include "platform/db/connection.h"

#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

namespace arqtest {

OutsideWriter::OutsideWriter(const QString& path, const QString& tag)
    : m_tag(tag)
{
    // The helper's error output goes straight to the test's own, so standard output carries
    // nothing but the lines parsed here.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(ARQ_OUTSIDE_SQLITE),
                    {QStringLiteral("writer"), path, tag, m_stops.filePath(QStringLiteral("stop"))});
    m_process.waitForStarted();
}

OutsideWriter::~OutsideWriter()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Reads all complete lines at hand before it compares the count, so told may end up larger than
// asked. With saves = 0 it takes in what is already buffered and returns true without waiting.
bool OutsideWriter::waitForSaves(int saves)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine();
            if (line.startsWith("ok "))
                told << line.mid(3).trimmed().toLong();
            else if (line.startsWith("fail ")) {
                // The third field is SQLite's extended result code, whose low byte is the primary
                // code: 261 (busy during recovery) & 0xff gives 5, SQLITE_BUSY, and is not listed
                // as another failure.
                const int code = line.split(' ').value(2).toInt() & 0xff;
                if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
                    otherFailures << QString::fromUtf8(line).trimmed();
            }
        }
        if (told.size() >= saves)
            return true;
        m_process.waitForReadyRead(50);
    }
    return false;
}

bool OutsideWriter::stop()
{
    // Creating the file is the signal; it stays empty. Its path was given to the writer at the
    // start, in a folder that lives as long as this object.
    QFile(m_stops.filePath(QStringLiteral("stop"))).open(QIODevice::WriteOnly);
    const bool ended = m_process.waitForFinished(20000) && m_process.exitStatus() == QProcess::NormalExit
        && m_process.exitCode() == 0;
    waitForSaves(0);   // what it printed last
    return ended;
}

QStringList OutsideWriter::missingIn(const QString& path) const
{
    arq::db::Connection c;
    if (!c.open(path))
        return {QStringLiteral("cannot open ") + path};
    QStringList missing;
    // A save counts as present only when exactly one row has its serial number, so a number stored
    // twice is reported as well.
    for (long n : told)
        if (c.scalar(QStringLiteral("SELECT count(*) FROM Firearm WHERE SerialNo = ?"),
                     {QStringLiteral("%1-%2").arg(m_tag).arg(n)}).value()
                .toLongLong()
            != 1)
            missing << QString::number(n);
    return missing;
}

OutsideReader::OutsideReader(const QString& path, int seconds)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The end time is set when the finished signal is delivered, which takes a running event loop
    // or a blocking wait on the process. The clock starts before the process does, so the times
    // include its start-up.
    QObject::connect(&m_process, &QProcess::finished, &m_process, [this] { m_endedAt = m_clock.elapsed(); });
    m_clock.start();
    m_process.start(QStringLiteral(ARQ_OUTSIDE_SQLITE), {QStringLiteral("reader"), path, QString::number(seconds)});
    m_process.waitForStarted();
}

OutsideReader::~OutsideReader()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.write("end\n");
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
}

bool OutsideReader::end()
{
    m_process.write("end\n");
    while (!m_process.canReadLine())
        if (!m_process.waitForReadyRead(10000))
            return false;
    // The answer is read first and the exit awaited even when the answer is wrong, so a finished
    // wait leaves no reader on the file.
    const bool ended = m_process.readLine().trimmed() == "ended";
    return m_process.waitForFinished(10000) && ended;
}

bool OutsideReader::waitUntilReading()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (m_process.canReadLine())
            return m_process.readLine().trimmed() == "reading";
        // A false return also means that 50 ms passed without output; only a process that has gone
        // ends the wait early.
        if (!m_process.waitForReadyRead(50) && m_process.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

OutsideKeeper::OutsideKeeper(const QString& path)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(ARQ_OUTSIDE_SQLITE), {QStringLiteral("keeper"), path});
    m_process.waitForStarted();
}

OutsideKeeper::~OutsideKeeper()
{
    m_process.write("quit\n");
    if (!m_process.waitForFinished(10000))
        m_process.kill();
}

QString OutsideKeeper::ask(const QByteArray& command)
{
    m_process.write(command + '\n');
    // The limit applies to each wait for more output, and a partial line keeps the loop waiting.
    // One command gets one line back, which keeps questions and answers in step.
    while (!m_process.canReadLine())
        if (!m_process.waitForReadyRead(20000))
            return QStringLiteral("no answer");
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

OutsideHolder::OutsideHolder(const QString& path, int ms, Work work)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(ARQ_OUTSIDE_SQLITE),
                    {work == Work::SaveItem ? QStringLiteral("holder") : QStringLiteral("locker"), path,
                     QString::number(ms)});
    m_process.waitForStarted();
}

OutsideHolder::~OutsideHolder()
{
    if (m_process.state() != QProcess::NotRunning)
        m_process.write("end\n");
    if (!m_process.waitForFinished(10000))
        m_process.kill();
}

QString OutsideHolder::readLine(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!m_process.canReadLine() && clock.elapsed() < ms)
        m_process.waitForReadyRead(50);
    return m_process.canReadLine() ? QString::fromUtf8(m_process.readLine()).trimmed() : QString();
}

bool OutsideHolder::holding()
{
    return readLine(10000) == QLatin1String("holding");
}

bool OutsideHolder::committed()
{
    // The line is read before the process state is looked at, because waitForFinished returns
    // false for a process that has already ended.
    const bool said = readLine(20000) == QLatin1String("committed");
    // A holder that ended by itself (its time was up) has ended already.
    return (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(10000)) && said;
}

bool OutsideHolder::end()
{
    m_process.write("end\n");
    return committed();
}

OutsideHold::OutsideHold(const QString& path, const QString& kind, int seconds)
{
    // The holder takes milliseconds and the reader seconds, so 60 becomes 60000 here. Any kind
    // other than "writer" makes a reader, and exactly one of the two pointers is set.
    if (kind == QLatin1String("writer"))
        m_writer = std::make_unique<OutsideHolder>(path, seconds * 1000);
    else
        m_reader = std::make_unique<OutsideReader>(path, seconds);
}

bool OutsideHold::holding()
{
    return m_writer ? m_writer->holding() : m_reader->waitUntilReading();
}

bool OutsideHold::end()
{
    return m_writer ? m_writer->end() : m_reader->end();
}

QString outsideOnce(const QString& path, const QString& sql)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(ARQ_OUTSIDE_SQLITE), {QStringLiteral("once"), path, sql});
    if (!p.waitForFinished(20000))
        return QStringLiteral("no answer");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace arqtest
