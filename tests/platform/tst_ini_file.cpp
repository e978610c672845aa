/*
 * Checks ini files and the data folder against real files in temporary folders. The ini tests
 * write raw bytes and read them through IniFile, then write through IniFile and compare the bytes,
 * the permissions and the folder's listing. The folder tests first name a path with setDataFolder,
 * because ensureDataFolder takes no path and works on the one set last. Its failure text comes
 * back through a pointer and is compared with dataFolderProblem, whose wording has a table test of
 * its own.
 */
#include "platform/data_folder.h"
#include "platform/ini_file.h"
#include "support/file_faults.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace {
// Owner, group and other bits (the "user" bits repeat the owner's).
const QFileDevice::Permissions kModeBits(0x7077);

// A file that cannot be opened reads as empty, so a comparison with expected bytes simply fails.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY leaves only this helper: the test is marked as failed, but its next statements
// still run. The file is closed on return, so the bytes can be read at once.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TstIniFile : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void missingFile();
    void roundTrip();
    void shortWriteKeepsOldFile();
    void dataFolderOwnerOnly();
    void dataFolderProblemText_data();
    void dataFolderProblemText();
    void dataFolderOfAnotherOwner();
};

// Keys and values run in parallel, one entry for each line. A line without an equals sign, such as
// "[ARQB]", is all key and has an empty value.
void TstIniFile::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("LF") << QByteArray("[ARQB]\nBackup=/home/a\nExport=/home/b\n")
                        << QStringList{"[ARQB]", "Backup", "Export"} << QStringList{"", "/home/a", "/home/b"};
    QTest::newRow("CR LF") << QByteArray("[ARQB]\r\nBackup=/home/a\r\nExport=/home/b\r\n")
                           << QStringList{"[ARQB]", "Backup", "Export"} << QStringList{"", "/home/a", "/home/b"};
    QTest::newRow("no last line end") << QByteArray("a=1\r\nb=2") << QStringList{"a", "b"} << QStringList{"1", "2"};
    // Only the first equals sign divides the line: "Caption=A=B" has the key Caption and the value
    // "A=B".
    QTest::newRow("first equals sign") << QByteArray("Caption=A=B\r\nEmpty=\r\n") << QStringList{"Caption", "Empty"}
                                       << QStringList{"A=B", ""};
    // An empty line keeps its place, so the index stays the line's position in the file: b is at
    // 2, not at 1.
    QTest::newRow("empty lines kept") << QByteArray("a=1\n\nb=2\n") << QStringList{"a", "", "b"}
                                      << QStringList{"1", "", "2"};
    QTest::newRow("UTF-8") << QByteArray("Owner=J\xc3\xb6rg\n") << QStringList{"Owner"}
                           << QStringList{QStringLiteral("J\u00f6rg")};
}

void TstIniFile::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    arqtest::TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("Startup.ini"));
    writeBytes(path, bytes);
    arq::IniFile ini;
    QVERIFY(ini.read(path));
    QCOMPARE(ini.lineCount(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(ini.key(i), keys.at(i));
        QCOMPARE(ini.value(i), values.at(i));
    }
    // An index outside the lines, one past the end or -1, gives an empty text.
    QCOMPARE(ini.value(keys.size()), QString());
    QCOMPARE(ini.line(-1), QString());
}

void TstIniFile::missingFile()
{
    arqtest::TempDataFolder folder;
    arq::IniFile ini;
    // A line held from earlier must be gone after a failed read, or it would pass for the contents
    // of the missing file.
    ini.setLines({QStringLiteral("stale=1")});
    QVERIFY(!ini.read(folder.file(QStringLiteral("FFL.ini"))));
    QCOMPARE(ini.lineCount(), 0);
    QVERIFY(!ini.errorString().isEmpty());
}

void TstIniFile::roundTrip()
{
    arqtest::TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("ARQB.ini"));
    // Longer than what replaces it, so that any rest of the old contents behind the new end would
    // show.
    writeBytes(path, "old contents that are longer than the new ones\n");
    // The old file can be read by others; the write must leave it to its owner alone.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);

    arq::IniFile out;
    out.setLines({QStringLiteral("[ARQB]")});
    out.append(QStringLiteral("Backup"), QStringLiteral("/home/u/a=b"));
    out.append(QStringLiteral("Export"), QString());
    QVERIFY2(out.write(path), qPrintable(out.errorString()));
    // Lines end in CR LF, the last one too, and an empty value still writes its equals sign.
    QCOMPARE(contents(path), QByteArray("[ARQB]\r\nBackup=/home/u/a=b\r\nExport=\r\n"));
    QCOMPARE(QFile::permissions(path) & kModeBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // No temporary file may stay beside the written one.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("ARQB.ini")});

    arq::IniFile in;
    QVERIFY(in.read(path));
    QCOMPARE(in.lines(), out.lines());

    // A folder that cannot take the file: an error, no crash.
    QVERIFY(!out.write(folder.file(QStringLiteral("missing/ARQB.ini"))));
    QVERIFY(!out.errorString().isEmpty());
}

// A disk that takes only part of the file: the system's cause is told and
// the old file stays whole, with no temporary file beside it.
void TstIniFile::shortWriteKeepsOldFile()
{
    arqtest::TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("Startup.ini"));
    writeBytes(path, "[Startup]\r\nTab=2\r\n");
    arq::IniFile out;
    // Each line takes at least 44 bytes, so 400 lines come to more than 17,600 and cannot fit into
    // the 4,096 allowed below.
    for (int i = 0; i < 400; ++i)
        out.append(QStringLiteral("Place%1").arg(i), QStringLiteral("/home/ann/Pictures/Collection/%1.jpg").arg(i));
    {
        // The limit object lives only in this block, around the write that is meant to fail.
        arqtest::FileSizeLimit disk(4096);
        QVERIFY(disk.ok());
        QVERIFY(!out.write(path));
    }
    // The system's text for EFBIG, the error of a write beyond the file size limit.
    QCOMPARE(out.errorString(), QStringLiteral("File too large"));
    QCOMPARE(contents(path), QByteArray("[Startup]\r\nTab=2\r\n"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("Startup.ini")});
}

void TstIniFile::dataFolderOwnerOnly()
{
    arqtest::TempDataFolder folder;
    // Two levels below the temporary folder, so the parent has to be made as well.
    const QString inside = folder.file(QStringLiteral("data/Arquebel"));
    arq::setDataFolder(inside);
    QString error;
    QVERIFY(arq::ensureDataFolder(&error));
    QCOMPARE(QFile::permissions(inside) & kModeBits,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(arq::dataPath(QStringLiteral("arqb.db")), inside + QStringLiteral("/arqb.db"));

    // A plain file where the folder should be.
    writeBytes(folder.file(QStringLiteral("blocked")), "x");
    // Nothing can be created below a plain file, whatever rights the user has, so this fails for
    // the superuser too.
    arq::setDataFolder(folder.file(QStringLiteral("blocked/Arquebel")));
    QVERIFY(!arq::ensureDataFolder(&error));
    QVERIFY(error.contains(QStringLiteral("blocked/Arquebel")));
}

// The advice depends on the step and the error number together, so EROFS appears under both steps
// with different openings. The step travels as an int, which needs no meta-type declaration.
void TstIniFile::dataFolderProblemText_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("expected");
    using Step = arq::DataFolderStep;
    QTest::newRow("folder of another user")
        << int(Step::MakePrivate) << EPERM
        << "The permissions of the data folder /d/Arquebel cannot be set: operation not permitted (only the folder's "
           "owner may set them).  Make your user account the owner of the folder, with read and write access, and "
           "start Arquebel again.";
    QTest::newRow("read-only mount")
        << int(Step::MakePrivate) << EROFS
        << "The permissions of the data folder /d/Arquebel cannot be set: read-only file system.  Mount that file "
           "system for writing and start Arquebel again.";
    QTest::newRow("no write access above")
        << int(Step::Create) << EACCES
        << "The data folder /d/Arquebel cannot be created: permission denied.  Give your user account write access "
           "to the folder that is to hold it and start Arquebel again.";
    QTest::newRow("created on a read-only mount")
        << int(Step::Create) << EROFS
        << "The data folder /d/Arquebel cannot be created: read-only file system.  Mount that file system for "
           "writing and start Arquebel again.";
    QTest::newRow("full disk")
        << int(Step::Create) << ENOSPC
        << "The data folder /d/Arquebel cannot be created: no space left on device.  Free some space on that disk "
           "and start Arquebel again.";
    QTest::newRow("file in the way")
        << int(Step::Create) << ENOTDIR
        << "The data folder /d/Arquebel cannot be created: not a directory.  A file stands where a folder of that "
           "path must be: move the file away and start Arquebel again.";
}

// Each refusal names the system's cause and what to do.
void TstIniFile::dataFolderProblemText()
{
    QFETCH(int, step);
    QFETCH(int, errorNumber);
    QFETCH(QString, expected);
    // Path and error number are plain arguments, so a full disk or a read-only mount can be tested
    // without having one.
    QCOMPARE(arq::dataFolderProblem(QStringLiteral("/d/Arquebel"), arq::DataFolderStep(step), errorNumber), expected);
}

// A data folder whose permissions the user may not set is refused with the
// system's cause: for the superuser a folder the file system keeps from
// being changed, for anyone else a folder of another user account.
void TstIniFile::dataFolderOfAnotherOwner()
{
    arqtest::TempDataFolder folder;
    const QString inside = folder.file(QStringLiteral("Arquebel"));
    // The folder exists beforehand, so the failure comes from setting its permissions and not from
    // creating it.
    QVERIFY(QDir().mkpath(inside));
    // Declared outside the branch to last until the test ends, and after the temporary folder, so
    // it is released before that folder is removed.
    std::unique_ptr<arqtest::WriteProtection> protection;
    QString path = inside;
    // Ownership does not stop the superuser from changing permissions, so that case needs a folder
    // protected by the file system.
    if (::geteuid() == 0) {
        protection = std::make_unique<arqtest::WriteProtection>(inside);
        if (!protection->ok())
            QSKIP("the file system cannot keep a folder from being changed");
    } else {
        path = QDir::rootPath();   // the superuser's
        // Ends the test before ensureDataFolder could change the permissions of a root folder that
        // belongs to this user.
        QVERIFY(QFileInfo(path).ownerId() != ::geteuid());
    }
    arq::setDataFolder(path);
    QString error;
    QVERIFY(!arq::ensureDataFolder(&error));
    QCOMPARE(error, arq::dataFolderProblem(path, arq::DataFolderStep::MakePrivate, EPERM));
    QVERIFY(error.contains(QStringLiteral(": operation not permitted (only the folder's owner may set them).")));
}

QTEST_MAIN(TstIniFile)
#include "tst_ini_file.moc"
