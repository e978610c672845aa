/*
 * Checks the update log through the bytes, permissions and prompts it leaves behind. A test makes
 * a temporary data folder, starts the log or writes lines to it, then reads the file back; where a
 * refusal may be told, a ScriptedPrompts object made before the writes collects the messages. The
 * log's path and the mark that a failure has been told outlive a single call, so the mark is reset
 * before each test. Two further tests check plain text functions, the error line and the escaping,
 * without touching a file.
 */
#include "platform/prompt.h"
#include "platform/update_log.h"
#include "support/file_faults.h"
#include "support/test_env.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class TstUpdateLog : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and again before each data row. Without the
    // reset, a failure told in one row would silence the next, and the rows of
    // neverWrittenThroughALink() that expect a message would fail.
    void init() { arq::resetUpdateLogWarning(); }
    void firstLine();
    void appendsLines_data();
    void appendsLines();
    void failureToldOncePerRun();
    void shortWriteToldWithCause();
    void errorLineText_data();
    void errorLineText();
    void controlCharactersEscaped_data();
    void controlCharactersEscaped();
    void neverWrittenThroughALink_data();
    void neverWrittenThroughALink();
};

// Opened without text mode, so the "\r\n" line ends are compared as written. A file that cannot be
// opened gives the same empty result as an empty one.
static QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starting a run replaces what the previous one left: the log then holds just its own path
// followed directly by the time stamp, and later lines go after that.
void TstUpdateLog::firstLine()
{
    arqtest::TempDataFolder folder;
    const QString path = arq::updateLogPath();
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("line of the previous run\r\n");
    }
    // The clock may tick during the call, so the stamp taken before it and the one taken after are
    // both accepted.
    const QDateTime before = QDateTime::currentDateTime();
    arq::startUpdateLog(path);
    const QDateTime after = QDateTime::currentDateTime();
    const QByteArray text = contents(path);
    const QStringList allowed{path + arq::updateLogTimestamp(before) + "\r\n",
                              path + arq::updateLogTimestamp(after) + "\r\n"};
    QVERIFY2(allowed.contains(QString::fromUtf8(text)), text.constData());
    // The first line holds a date in the locale's short form.
    QVERIFY(arq::updateLogTimestamp(before).contains(QLocale::system().toString(before.date(), QLocale::ShortFormat)));
    // The mask keeps the owner, group and other bits and leaves out Qt's "User" bits (0x0700),
    // which tell what the current user may do. What remains must be read and write for the owner,
    // even though the file existed before the start.
    QCOMPARE(QFile::permissions(path) & QFileDevice::Permissions(0x7077), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    writeUpdateLog(QStringLiteral("CreateTables for upgradeTo6"));
    QVERIFY(contents(path).endsWith("\r\nCreateTables for upgradeTo6\r\n"));
}

void TstUpdateLog::appendsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << "Column Email added to Person" << QByteArray("Column Email added to Person\r\n");
    // An empty text still gives a line of its own.
    QTest::newRow("empty") << "" << QByteArray("\r\n");
    // Line breaks inside the text are written as they are; escaping is a separate step, see
    // escapedForLog().
    QTest::newRow("line breaks") << "Error, CompactDB; a\r\nb" << QByteArray("Error, CompactDB; a\r\nb\r\n");
    QTest::newRow("empty value") << "Add Record; 7, , Canada" << QByteArray("Add Record; 7, , Canada\r\n");
}

void TstUpdateLog::appendsLines()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    arqtest::TempDataFolder folder;
    arq::ScriptedPrompts p;
    // A missing log is created (owner only) and lacks the first line.
    writeUpdateLog(QStringLiteral("first"));
    // The first write had to create the file, this one has to append to it; comparing the whole
    // contents covers both.
    writeUpdateLog(text);
    QCOMPARE(contents(arq::updateLogPath()), QByteArray("first\r\n") + written);
    QCOMPARE(QFile::permissions(arq::updateLogPath()) & QFileDevice::Permissions(0x7077), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(p.shown().size(), 0);
}

void TstUpdateLog::failureToldOncePerRun()
{
    arqtest::TempDataFolder folder;
    arq::ScriptedPrompts p;
    // The folder "missing" does not exist, so the log cannot be opened there.
    arq::setUpdateLogPath(folder.file(QStringLiteral("missing/arqbUpdate.log")));
    for (int i = 0; i < 5; ++i)
        writeUpdateLog(QStringLiteral("line %1").arg(i));
    QCOMPARE(p.shown().size(), 1);
    QCOMPARE(p.last().title, QStringLiteral("Arquebel Software"));
    QCOMPARE(p.last().buttons, arq::Buttons::Ok);
    QVERIFY(!p.last().text.isEmpty());
    // Starting the log on the same bad path fails too, but neither tells it again nor clears the
    // mark.
    arq::startUpdateLog(arq::updateLogPath());
    QCOMPARE(p.shown().size(), 1);

    // Once the log works again nothing more is told.
    arq::setUpdateLogPath(folder.file(QStringLiteral("arqbUpdate.log")));
    // The five lines that failed are not kept for later: the file holds this one alone.
    writeUpdateLog(QStringLiteral("ok"));
    QCOMPARE(contents(arq::updateLogPath()), QByteArray("ok\r\n"));
    QCOMPARE(p.shown().size(), 1);
}

// A line the disk takes only in part is told with the system's cause.
void TstUpdateLog::shortWriteToldWithCause()
{
    arqtest::TempDataFolder folder;
    arq::ScriptedPrompts p;
    arq::setUpdateLogPath(folder.file(QStringLiteral("arqbUpdate.log")));
    writeUpdateLog(QStringLiteral("first"));
    {
        arqtest::FileSizeLimit disk(4096);
        QVERIFY(disk.ok());
        writeUpdateLog(QString(8000, QLatin1Char('x')));
    }
    QCOMPARE(p.shown().size(), 1);
    // These are the system's words for EFBIG, the error of a write beyond the file size limit.
    QCOMPARE(p.last().text, QStringLiteral("File too large"));
}

void TstUpdateLog::errorLineText_data()
{
    QTest::addColumn<QString>("proc");
    QTest::addColumn<qlonglong>("number");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("line");
    // The number is written in signed decimal, minus sign included.
    QTest::newRow("provider") << "addViews" << qlonglong(-2147217816) << "Object exists"
                              << "Error, addViews; Err.Number = -2147217816 Err.Description = Object exists";
    // An empty description leaves the label and the space after its equals sign in place.
    QTest::newRow("no description") << "setVersion" << qlonglong(3021) << ""
                                    << "Error, setVersion; Err.Number = 3021 Err.Description = ";
}

void TstUpdateLog::errorLineText()
{
    QFETCH(QString, proc);
    QFETCH(qlonglong, number);
    QFETCH(QString, description);
    QFETCH(QString, line);
    QCOMPARE(errorLine(proc, number, description), line);
}

// Text from outside (a line of a record the program reads) is shown in the
// log with every control character escaped and a backslash doubled: one
// line whatever it holds, and what it held can be told.
void TstUpdateLog::controlCharactersEscaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "/home/ann/.b.db.arqb-Ab12Cd.tmp" << "/home/ann/.b.db.arqb-Ab12Cd.tmp";
    // The NUL is added as a QChar because a C string passed to the row would end at it.
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "a\\x00b";
    QTest::newRow("ESC, bare CR, line feed") << "\x1b[2Ka\rb\nc" << "\\x1B[2Ka\\x0Db\\x0Ac";
    // DEL and the C1 range (0x80 to 0x9F) are escaped like the characters below 0x20, with two
    // upper-case hex digits.
    QTest::newRow("tab, DEL, C1") << QStringLiteral("a\tb\x7f") + QChar(0x9b) << "a\\x09b\\x7F\\x9B";
    // The text is a real backslash followed by x0D. Doubling the backslash keeps it apart from an
    // escaped carriage return, which is shown with a single one.
    QTest::newRow("backslash") << "C:\\x0D" << "C:\\\\x0D";
    QTest::newRow("line separators") << QStringLiteral("a") + QChar(0x2028) + QChar(0x2029) << "a\\u2028\\u2029";
    QTest::newRow("letters beyond ASCII") << "Mauser Schütze ÄÖ €" << "Mauser Schütze ÄÖ €";
}

void TstUpdateLog::controlCharactersEscaped()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(arq::escapedForLog(text), shown);
}

// The log is the program's own file, never reached through a link: a
// symbolic link to the owner's file in its place, a folder, a named pipe
// or another user's file is neither emptied, written nor made 0600 by the
// start of a run or by a line; the first refusal is told once, in words
// that say what stands there.
void TstUpdateLog::neverWrittenThroughALink_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a link to the owner's file") << "link" << "it is a symbolic link";
    QTest::newRow("a folder") << "folder" << "it is a folder";
    QTest::newRow("a named pipe") << "pipe" << "it is not a regular file";
    // The account's name differs between systems, so the test replaces this text with the name
    // found for user 65534.
    QTest::newRow("another user's file") << "another user's" << "it belongs to nobody";
}

void TstUpdateLog::neverWrittenThroughALink()
{
    QFETCH(QString, place);
    QFETCH(QString, problem);
    // Giving a file away with chown takes superuser rights, and the expected message needs a name
    // for user 65534. Skipping here also means the lookup below finds an entry.
    if (place == QLatin1String("another user's") && (::geteuid() != 0 || !::getpwuid(65534)))
        QSKIP("Only the superuser can make a file of another user's (\"nobody\") here.");
    if (place == QLatin1String("another user's"))
        problem = QStringLiteral("it belongs to ") + QString::fromLocal8Bit(::getpwuid(65534)->pw_name);
    arqtest::TempDataFolder folder;
    arq::ScriptedPrompts p;
    const QString log = folder.file(QStringLiteral("arqbUpdate.log"));
    const QString owners = folder.file(QStringLiteral("notes.txt"));
    {
        QFile f(owners);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the owner's notes\n");
    }
    // A fixed mode, whatever the umask, and different from the log's own 0600, so that a chmod
    // through the link would show in the last checks.
    QCOMPARE(::chmod(QFile::encodeName(owners).constData(), 0644), 0);
    QFile::remove(log);
    if (place == QLatin1String("link")) {
        QVERIFY(QFile::link(owners, log));
    } else if (place == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(log));
    } else if (place == QLatin1String("pipe")) {
        // Nobody reads from this pipe, so a plain blocking open for writing would hang the test
        // instead of failing it.
        QCOMPARE(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    } else {
        // The copy carries the notes' text, so emptying or appending to the file can be seen at
        // the end.
        QVERIFY(QFile::copy(owners, log));
        QCOMPARE(::chown(QFile::encodeName(log).constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(log).constData(), 0644), 0);
    }
    // lstat() looks at the link itself; stat() would describe the notes it points to.
    struct stat before {};
    QCOMPARE(::lstat(QFile::encodeName(log).constData(), &before), 0);

    arq::startUpdateLog(log);
    writeUpdateLog(QStringLiteral("a line"));

    // Both the start and the line were refused; comparing the whole list proves that one message
    // came of the two.
    QCOMPARE(p.texts(), QStringList{QStringLiteral("The update log ") + log + QStringLiteral(" is not written: ")
                                    + problem + QStringLiteral(".  Arquebel writes nothing through it.")});
    struct stat after {};
    QCOMPARE(::lstat(QFile::encodeName(log).constData(), &after), 0);
    // The same inode shows that what stood there was not replaced by a new file; st_mode below
    // also holds the file type, so a link is still a link and a pipe a pipe.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(contents(owners), QByteArray("the owner's notes\n"));
    struct stat notes {};
    // stat() on the notes themselves; the mask removes the file type and leaves the permission
    // bits to compare with 0644.
    QCOMPARE(::stat(QFile::encodeName(owners).constData(), &notes), 0);
    QCOMPARE(int(notes.st_mode & 07777), 0644);
    // Read back in this row alone: the link leads to the notes checked above, a folder has no
    // contents to read, and opening the pipe for reading would wait for a writer.
    if (place == QLatin1String("another user's"))
        QCOMPARE(contents(log), QByteArray("the owner's notes\n"));
}

QTEST_MAIN(TstUpdateLog)
#include "tst_update_log.moc"
