#pragma once
// Another program on the collection (tests/programs/outside_sqlite), run
// beside the program under test: one that saves every few milliseconds,
// one that keeps its connection open and reads and saves when told.
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

// Keeps one connection open on the file.
class OutsideKeeper {
public:
    explicit OutsideKeeper(const QString& path);
    ~OutsideKeeper();
    // "count" or "save <tag>": its answer, or "no answer".
    QString ask(const QByteArray& command);

private:
    QProcess m_process;
};

// Reads the collection in one transaction, holding SQLite's read lock until
// end() or the seconds are over.
class OutsideReader {
public:
    OutsideReader(const QString& path, int seconds);
    ~OutsideReader();
    // Whether it holds its read (false when it could not begin it in 10 s).
    bool holding();
    // Ends the read; false when it did not say so.
    bool end();
    bool running() const { return m_process.state() != QProcess::NotRunning; }

private:
    QProcess m_process;
};

// Runs the SQL once on the file, as another program with no busy handling
// would: "ok", or "error <extended code> <message>" at once when a lock
// refuses it.
QString outsideOnce(const QString& path, const QString& sql);

} // namespace arqtest
