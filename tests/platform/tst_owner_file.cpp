// The owner's file writer on a disk that takes only part of a write.
#include "platform/owner_file.h"
#include "support/file_faults.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QtTest>

namespace {

// A device with room for so many bytes: a write that does not fit is taken
// up to the room left without a word, as a full file system does, and the
// next one is refused with the system's cause.
class FillingDevice : public QIODevice {
public:
    explicit FillingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    QByteArray taken;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 left = m_room - taken.size();
        if (left <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 n = std::min(left, length);
        taken.append(data, n);
        return n;
    }

private:
    qint64 m_room;
};

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray sample(int size)
{
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += "Colt;Python;1234;\r\n";
    return bytes.left(size);
}

constexpr int kRoom = 4096;   // what the disk takes of any one file

} // namespace

class TstOwnerFile : public QObject {
    Q_OBJECT
private slots:
    void writeWholeOffersTheRest_data();
    void writeWholeOffersTheRest();
    void shortWriteToldWithCauseAndFile_data();
    void shortWriteToldWithCauseAndFile();
    void shortWriteNeverCommitted();
};

void TstOwnerFile::writeWholeOffersTheRest_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("whole");
    QTest::newRow("room for every byte") << 100 << true;
    QTest::newRow("room for part") << 60 << false;
    QTest::newRow("no room") << 0 << false;
}

// Every byte is written, or the device's own cause of the refusal is there
// to tell.
void TstOwnerFile::writeWholeOffersTheRest()
{
    QFETCH(int, room);
    QFETCH(bool, whole);
    FillingDevice device(room);
    const QByteArray bytes = sample(100);
    QCOMPARE(arq::writeWhole(device, bytes), whole);
    QCOMPARE(device.taken, bytes.left(room));
    if (!whole)
        QCOMPARE(device.errorString(), QStringLiteral("No space left on device"));
}

void TstOwnerFile::shortWriteToldWithCauseAndFile_data()
{
    QTest::addColumn<bool>("replacing");
    QTest::newRow("new file") << false;
    QTest::newRow("replacing a file") << true;
}

// A write the disk takes only in part is refused with the system's cause
// and the file, and leaves nothing under the chosen name but the old file.
void TstOwnerFile::shortWriteToldWithCauseAndFile()
{
    QFETCH(bool, replacing);
    arqtest::TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("export.txt"));
    const QByteArray old("earlier export\r\n");
    if (replacing) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    arq::OwnerFile file(path);
    QVERIFY(file.open());
    const QByteArray bytes = sample(3 * kRoom);
    {
        arqtest::FileSizeLimit disk(kRoom);
        QVERIFY(disk.ok());
        QCOMPARE(file.device().write(bytes), qint64(-1));
    }
    QVERIFY(file.writeFailed());
    QVERIFY(!file.commit());
    QCOMPARE(file.error(), QStringLiteral("File too large (") + path + u')');
    QCOMPARE(QFile::exists(path), replacing);
    if (replacing)
        QCOMPARE(contents(path), old);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), replacing ? 1 : 0);
}

// A writer that does not look at what each write took (a text stream drops
// the short count) still never commits a truncated file.
void TstOwnerFile::shortWriteNeverCommitted()
{
    arqtest::TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("test.htm"));
    arq::OwnerFile file(path);
    QVERIFY(file.open());
    {
        arqtest::FileSizeLimit disk(kRoom);
        QVERIFY(disk.ok());
        QTextStream out(&file.device());
        out << QString::fromLatin1(sample(3 * kRoom));
        out.flush();
    }
    QVERIFY(!file.commit());
    QCOMPARE(file.error(), QStringLiteral("File too large (") + path + u')');
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TstOwnerFile)
#include "tst_owner_file.moc"
