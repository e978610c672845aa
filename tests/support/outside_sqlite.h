#pragma once
// Another program on the collection (tests/programs/outside_sqlite), run
// beside the program under test: one that saves every few milliseconds,
// one that keeps its connection open and reads and saves when told, one
// that holds a read for a while, one that holds the file's lock through a
// save.
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace arqtest {

// Saves items "<tag>-<n>" every 2 ms from its start until stop().
class OutsideWriter {
public:
    OutsideWriter(const QString& path, const QString& tag);
    ~OutsideWriter();
    // Waits until it has told at least `saves` saves done (false after 10 s).
    bool waitForSaves(int saves);
    // Stops it and reads what it said: false when it did not end well.
    bool stop();
    // The numbers of the saves SQLite told it done, and the lines of the
    // saves refused for another cause than a lock ("busy", "locked").
    QList<long> told;
    QStringList otherFailures;
    // The saves told done that the file at path lacks.
    QStringList missingIn(const QString& path) const;

private:
    QString m_tag;
    QTemporaryDir m_stops;
    QProcess m_process;
    int m_told = 0;
};

// Holds a read transaction on the file from its start until end() or the
// seconds are over.
class OutsideReader {
public:
    OutsideReader(const QString& path, int seconds);
    ~OutsideReader();
    // Waits until it reads (false after 10 s).
    bool waitUntilReading();
    // Ends the read now; false when it did not say so.
    bool end();
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // It has ended its read (its process ended), seen from the event loop.
    bool ended() const { return m_endedAt >= 0; }
    // Milliseconds from its start to now, and to the end of its read (-1
    // while it reads).
    qint64 sinceStart() const { return m_clock.elapsed(); }
    qint64 endedAt() const { return m_endedAt; }

private:
    QProcess m_process;
    QElapsedTimer m_clock;
    qint64 m_endedAt = -1;
};

// Keeps one connection open on the file.
class OutsideKeeper {
public:
    explicit OutsideKeeper(const QString& path);
    ~OutsideKeeper();
    // "count", "save <tag>" or "wal": its answer, or "no answer".
    QString ask(const QByteArray& command);

private:
    QProcess m_process;
};

// Holds the file's exclusive lock (BEGIN EXCLUSIVE) with an item "HELD"
// saved in it (or, with Work::Nothing, nothing saved, as BEGIN EXCLUSIVE
// typed into the sqlite3 shell) for `ms` milliseconds (or until end()),
// then commits.
class OutsideHolder {
public:
    enum class Work { SaveItem, Nothing };
    OutsideHolder(const QString& path, int ms, Work work = Work::SaveItem);
    ~OutsideHolder();
    // Waits until it holds the lock (false after 10 s).
    bool holding();
    // Waits for its end: true when it committed.
    bool committed();
    // Commits now; true when it committed.
    bool end();

private:
    QString readLine(int ms);
    QProcess m_process;
};

// Another program holding the collection until end(): a reader's read
// transaction ("reader"; saves wait for it) or a writer's BEGIN EXCLUSIVE
// in the middle of a save ("writer"; reads wait for it too).
class OutsideHold {
public:
    OutsideHold(const QString& path, const QString& kind, int seconds = 60);
    // Waits until it holds the collection (false after 10 s).
    bool holding();
    // Lets go; true when it ended well.
    bool end();

private:
    std::unique_ptr<OutsideReader> m_reader;
    std::unique_ptr<OutsideHolder> m_writer;
};

// Runs the SQL once on the file, as another program with no busy handling
// would: "ok", or "error <extended code> <message>" at once when a lock
// refuses it.
QString outsideOnce(const QString& path, const QString& sql);

} // namespace arqtest
