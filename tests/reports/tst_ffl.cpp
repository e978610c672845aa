// The owner's firearms licence data: FFL.ini, the expiry warning and the
// data-entry window.
#include "core/rules/access_levels.h"
#include "reports/rules/classFFL.h"
#include "app/run_session.h"
#include "reports/frmFFLDataEntry.h"
#include "platform/data_folder.h"
#include "platform/prompt.h"
#include "support/test_env.h"
#include "support/value_start_check.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using arq::FFLData;

namespace {

// Built from the lines of a default FFLData, so the order and number of lines are those the writer
// itself gives. The keys of the map are list indexes counted from 0: index 0 is "[FFL]", 4 is
// LicenseNumber, 5 ExpirationDate, 8 LicenseType and 18 MailingAddressZip, the last line.
QStringList fileWith(const QMap<int, QString>& values)
{
    // A well-formed file whose lines 2 to 19 are empty but for the given ones.
    QStringList lines = arq::fflIniLines(FFLData());
    // Starts at 1 to leave the section line whole. Each further line is cut just after its first
    // "=", so "ExpirationWarningPeriod=0" becomes "ExpirationWarningPeriod=" and no default value
    // can pass for a value that was read.
    for (int i = 1; i < lines.size(); ++i)
        lines[i] = lines[i].left(lines[i].indexOf(QLatin1Char('=')) + 1);
    // A given line replaces the old one with its key, not just the value. That lets a row supply a
    // foreign key or a line without "=". The index must exist in the list.
    for (auto it = values.begin(); it != values.end(); ++it)
        lines[it.key()] = it.value();
    return lines;
}

// A file that cannot be opened reads as an empty array, the same as an empty file. Tests that need
// to know whether the file is there ask QFile::exists instead.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The texts alone, in the order of shown(), so one comparison with a list checks the number of
// messages, their order and their wording. Titles have to be checked apart, as expiry() does.
QStringList messages(const arq::ScriptedPrompts& p)
{
    QStringList out;
    for (const arq::PromptRecord& r : p.shown())
        out << r.text;
    return out;
}

} // namespace

// Tests of the licence data at three levels: parseFFLIni on lines alone, the object kept by
// m_licence with its file, and frmFFLDataEntry over that same object. QtTest calls init() and
// cleanup() around every test function and every data row, so each row gets a new folder.
// m_licence is one member for the whole run, and it is the release in cleanup() that separates one
// row's data from the next.
class TestFFL : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void parse_data();
    void parse();
    void missingOrEmptyFile_data();
    void missingOrEmptyFile();
    void wholeNumbers_data();
    void wholeNumbers();
    void fileForm();

    void expiry_data();
    void expiry();

    void releaseWritesFile();
    void releaseFailureIsANotice();
    void dataEntryLoad();
    void dataEntryShowsLongValuesFromTheirStart();
    void dataEntrySaveWritesAtOnce();
    void dataEntryCancel();
    void dataEntryReadOnlyStoresNothing();
    void dataEntrySaveFailure();
    void dataEntryPeriodNotANumber();

private:
    // Replaced in init() and dropped at the end of cleanup(). It must outlive the release of
    // m_licence, which writes into it.
    std::unique_ptr<arqtest::TempDataFolder> m_folder;
    // The licence data as a main window keeps it.
    arq::LicenceKeeper m_licence;
};

void TestFFL::initTestCase()
{
    // Never deleted, so it stays for the whole run, also between tests. Tests that count messages
    // make a ScriptedPrompts of their own just before the step they watch.
    new arq::ScriptedPrompts;   // no stray box may wait for a user
}

void TestFFL::init()
{
    m_folder = std::make_unique<arqtest::TempDataFolder>();
    // Level "3" may save. It is set before every test because dataEntryReadOnlyStoresNothing goes
    // down to "1", at which Save is refused.
    m_folder->session().setAccessLevel(QStringLiteral("3"));
}

void TestFFL::cleanup()
{
    // dataEntrySaveFailure points the data folder at a path that does not exist, and a failed
    // check there returns before its last line puts it back. Without this line the release below
    // would then fail as well and hide the first fault.
    arq::setDataFolder(m_folder->path());
    if (const std::optional<arq::RuleNotice> failure = m_licence.release())   // writes FFL.ini while the folder is there
        QFAIL(qPrintable(failure->text));
    m_folder.reset();
}

// Each row gives the lines of a file, the name of one field and its expected value as text.
// parse() turns every field into text, so a single column type serves strings, numbers, flags and
// dates.
void TestFFL::parse_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // Only the first "=" parts key from value; the second belongs to the value.
    QTest::newRow("value holding =") << fileWith({{8, QStringLiteral("LicenseType=A=B")}}) << "LicenseType" << "A=B";
    // With no "=" at all the whole line counts as the value.
    QTest::newRow("line without =") << fileWith({{8, QStringLiteral("Type 01")}}) << "LicenseType" << "Type 01";
    // The position decides, not the key: index 1 is the last name even when the line calls itself
    // LicenseNumber.
    QTest::newRow("keys not read") << fileWith({{1, QStringLiteral("LicenseNumber=Doe")}}) << "LicenseeLastName"
                                   << "Doe";
    // The flag is written as "True" but read in any of the forms tried here: "true" and a number
    // other than zero are on, while "yes" and "0" are off.
    QTest::newRow("warning true in lower case") << fileWith({{6, QStringLiteral("ExpirationWarning=true")}})
                                                << "expirationWarning" << "1";
    QTest::newRow("warning yes") << fileWith({{6, QStringLiteral("ExpirationWarning=yes")}}) << "expirationWarning"
                                 << "0";
    QTest::newRow("warning number") << fileWith({{6, QStringLiteral("ExpirationWarning=-1")}}) << "expirationWarning"
                                    << "1";
    QTest::newRow("warning zero") << fileWith({{6, QStringLiteral("ExpirationWarning=0")}}) << "expirationWarning"
                                  << "0";
    // Text that is no number gives a period of 0 and does not stop the reading of the file.
    QTest::newRow("period abc") << fileWith({{7, QStringLiteral("ExpirationWarningPeriod=abc")}})
                                << "ExpirationWarningPeriod" << "0";
    // A half goes to the even neighbour, so 30.5 gives 30 and 31.5 in the next row gives 32. Plain
    // rounding up would give 31 and 32, which is why both rows are needed.
    QTest::newRow("period 30.5") << fileWith({{7, QStringLiteral("ExpirationWarningPeriod=30.5")}})
                                 << "ExpirationWarningPeriod" << "30";
    QTest::newRow("period 31.5") << fileWith({{7, QStringLiteral("ExpirationWarningPeriod=31.5")}})
                                 << "ExpirationWarningPeriod" << "32";
    // 40000 is above 32767, the largest signed 16-bit number, and must come through without
    // wrapping.
    QTest::newRow("period beyond 16 bits") << fileWith({{7, QStringLiteral("ExpirationWarningPeriod=40000")}})
                                           << "ExpirationWarningPeriod" << "40000";
    // A date without a time means midnight; the next row shows that a time, when given, is kept.
    QTest::newRow("date") << fileWith({{5, QStringLiteral("ExpirationDate=2030-05-31")}}) << "ExpirationDate"
                          << "2030-05-31 00:00:00";
    QTest::newRow("date and time") << fileWith({{5, QStringLiteral("ExpirationDate=2030-05-31 14:30:00")}})
                                   << "ExpirationDate" << "2030-05-31 14:30:00";
    // A value that cannot be read as a date gives 1899-12-30 at midnight, not the moment passed to
    // parseFFLIni.
    QTest::newRow("not a date") << fileWith({{5, QStringLiteral("ExpirationDate=31/05/2030")}}) << "ExpirationDate"
                                << "1899-12-30 00:00:00";
    QTest::newRow("mailing zip, last line") << fileWith({{18, QStringLiteral("MailingAddressZip=12345")}})
                                            << "MailingAddressZip" << "12345";
    // Two lines only, so index 4 does not exist. The reader must take the missing lines as empty
    // and not reach past the end of the list.
    QTest::newRow("file ends early") << QStringList{QStringLiteral("[FFL]"), QStringLiteral("LicenseeLastName=Doe")}
                                     << "LicenseNumber" << "";
}

void TestFFL::parse()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    // The moment passed in is fixed, so no row depends on the clock. It differs from every
    // expected date, so a date that fell back to it would show.
    const FFLData d = arq::parseFFLIni(lines, QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
    const QMap<QString, QString> values{
        {QStringLiteral("LicenseType"), d.LicenseType},
        {QStringLiteral("LicenseeLastName"), d.LicenseeLastName},
        {QStringLiteral("LicenseNumber"), d.LicenseNumber},
        {QStringLiteral("expirationWarning"), QString::number(d.expirationWarning)},
        {QStringLiteral("ExpirationWarningPeriod"), QString::number(d.ExpirationWarningPeriod)},
        {QStringLiteral("ExpirationDate"), d.ExpirationDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {QStringLiteral("MailingAddressZip"), d.MailingAddressZip},
    };
    // QMap::value() gives an empty string for an unknown key, and "file ends early" expects an
    // empty string. A mistyped field name would pass there without this check.
    QVERIFY(values.contains(field));
    QCOMPARE(values.value(field), expected);
}

void TestFFL::missingOrEmptyFile_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("missing") << false;
    QTest::newRow("only [FFL]") << true;
}

void TestFFL::missingOrEmptyFile()
{
    QFETCH(bool, present);
    // The file is written before the licence is asked for, and f goes out of scope at the closing
    // brace, which flushes and closes it in time to be read.
    if (present) {
        QFile f(arq::classFFL::iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[FFL]\r\n");
    }
    const QDateTime before = QDateTime::currentDateTime();
    const arq::classFFL& ffl = m_licence.licence();
    FFLData expected;
    // The expiry date comes from the clock, so it is copied into the expected data and checked on
    // its own below. The comparison then covers all the other fields at once.
    expected.ExpirationDate = ffl.ExpirationDate();
    QCOMPARE(ffl.data(), expected);   // empty texts, warning off, period 0
    // One second of slack below the start lets a date cut to whole seconds pass.
    QVERIFY(ffl.ExpirationDate() >= before.addSecs(-1) && ffl.ExpirationDate() <= QDateTime::currentDateTime());
}

// The value column counts only where valid is true. Blank and "ten" must give no number at all,
// which sets this function apart from the file reader, where "abc" becomes 0.
void TestFFL::wholeNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("valid");
    QTest::newRow("30") << "30" << qint64(30) << true;
    QTest::newRow("halves to even, down") << "2.5" << qint64(2) << true;
    QTest::newRow("halves to even, up") << "3.5" << qint64(4) << true;
    QTest::newRow("negative") << "-7" << qint64(-7) << true;
    QTest::newRow("blank") << "" << qint64(0) << false;
    QTest::newRow("text") << "ten" << qint64(0) << false;
}

void TestFFL::wholeNumbers()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QFETCH(bool, valid);
    const std::optional<qint64> n = arq::parseWholeNumber(text);
    QCOMPARE(n.has_value(), valid);
    if (valid)
        QCOMPARE(*n, value);
}

// Compares the file byte for byte: CRLF after every line including the last, "True" for the flag,
// the date with its time, and a line for each empty field. As the reader goes by position, a line
// left out or moved would shift all that follow.
void TestFFL::fileForm()
{
    FFLData d;
    d.LicenseeLastName = QStringLiteral("Doe");
    d.LicenseeFirstName = QStringLiteral("Jane");
    d.LicenseNumber = QStringLiteral("1-23-456");
    d.ExpirationDate = QDateTime(QDate(2030, 5, 31), QTime(0, 0));
    d.expirationWarning = true;
    d.ExpirationWarningPeriod = 45;
    d.LicenseType = QStringLiteral("03");
    d.MailingAddressZip = QStringLiteral("12345");
    QVERIFY(m_licence.licence().save(d));
    const QByteArray expected = "[FFL]\r\nLicenseeLastName=Doe\r\nLicenseeFirstName=Jane\r\nLicenseeMiddleName=\r\n"
                                "LicenseNumber=1-23-456\r\nExpirationDate=2030-05-31 00:00:00\r\n"
                                "ExpirationWarning=True\r\nExpirationWarningPeriod=45\r\nLicenseType=03\r\n"
                                "PremisesAddressStreet1=\r\nPremisesAddressStreet2=\r\nPremisesAddressCity=\r\n"
                                "PremisesAddressState=\r\nPremisesAddressZip=\r\nMailingAddressStreet1=\r\n"
                                "MailingAddressStreet2=\r\nMailingAddressCity=\r\nMailingAddressState=\r\n"
                                "MailingAddressZip=12345\r\n";
    QCOMPARE(readFile(arq::classFFL::iniPath()), expected);
    // Read back whole, whatever the user's locale.
    QVERIFY(!m_licence.release());
    // Asked for again after the release, so d is compared with data that went through the file.
    QCOMPARE(m_licence.licence().data(), d);
}

// The expected text follows one rule: with the warning on, a message appears when the days left
// are not more than the period. The moment here must be the same as the one expiry() passes to
// checkFFLExpiration.
void TestFFL::expiry_data()
{
    QTest::addColumn<bool>("warning");
    QTest::addColumn<qint64>("period");
    QTest::addColumn<QDateTime>("expires");
    QTest::addColumn<QString>("message");   // empty: none

    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
    QTest::newRow("in 10 days, period 30") << true << qint64(30) << now.addDays(10)
                                           << "Your FFL will expire in 10 days.";
    // There is no lower limit: -5 is not more than 30, so an expired licence is still announced,
    // with a negative count.
    QTest::newRow("expired 5 days ago") << true << qint64(30) << now.addDays(-5) << "Your FFL will expire in -5 days.";
    // The limit itself counts: 0 days left with a period of 0 gives the message.
    QTest::newRow("now, period 0") << true << qint64(0) << now << "Your FFL will expire in 0 days.";
    QTest::newRow("in 31 days, period 30") << true << qint64(30) << now.addDays(31) << "";
    QTest::newRow("warning off") << false << qint64(30) << now.addDays(10) << "";
    // The count is taken from daysUntil, as it depends on how far the zero date lies behind the
    // moment. Only the choice to warn and the wording are checked in this row.
    QTest::newRow("no date recorded (zero date)")
        << true << qint64(0) << FFLData::zeroDate()
        << QStringLiteral("Your FFL will expire in %1 days.").arg(arq::daysUntil(FFLData::zeroDate(), now));
    QTest::newRow("beyond 16 bits ahead") << true << qint64(40000) << now.addDays(35000)
                                          << "Your FFL will expire in 35000 days.";
    // 36 hours are 1.5 days, which rounds to the even 2. The row "period 30.5" goes down to its
    // even neighbour, this one goes up.
    QTest::newRow("half a day rounds to even") << true << qint64(30) << now.addSecs(36 * 3600)
                                               << "Your FFL will expire in 2 days.";
}

void TestFFL::expiry()
{
    QFETCH(bool, warning);
    QFETCH(qint64, period);
    QFETCH(QDateTime, expires);
    QFETCH(QString, message);
    FFLData d;
    d.expirationWarning = warning;
    d.ExpirationWarningPeriod = period;
    d.ExpirationDate = expires;
    QVERIFY(m_licence.licence().save(d));
    arq::ScriptedPrompts prompts;
    // The rule tells, the window shows.
    const std::optional<arq::RuleNotice> notice =
        m_licence.licence().checkFFLExpiration(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    // Checked before showNotice, so a message shown by the rule itself would be noticed.
    QCOMPARE(prompts.shown().size(), 0);
    QCOMPARE(notice.has_value(), !message.isEmpty());
    if (notice)
        arq::showNotice(*notice);
    QCOMPARE(messages(prompts), message.isEmpty() ? QStringList{} : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(prompts.last().title, QStringLiteral("Arquebel Software"));
}

void TestFFL::releaseWritesFile()
{
    m_licence.licence().setLicenseNumber(QStringLiteral("9-99"));
    // The setter changes the object only. The file must not exist yet, or the check after the
    // release would prove nothing.
    QVERIFY(!QFile::exists(arq::classFFL::iniPath()));
    QVERIFY(!m_licence.release());
    const QStringList lines = QString::fromUtf8(readFile(arq::classFFL::iniPath())).split(QStringLiteral("\r\n"));
    // Splitting text whose last line also ends in CRLF leaves an empty last part, hence 20 parts
    // for 19 lines.
    QCOMPARE(lines.size(), 20);   // 19 lines, each ended
    QCOMPARE(lines.at(4), QStringLiteral("LicenseNumber=9-99"));
    QCOMPARE(QFile::permissions(arq::classFFL::iniPath()) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                       | QFileDevice::WriteOther),
             QFileDevice::Permissions());   // the owner's only
}

// A licence file that cannot be written at the release comes back as the
// notice the window shows, with the file's path; the rule shows nothing.
void TestFFL::releaseFailureIsANotice()
{
    m_licence.licence().setLicenseNumber(QStringLiteral("9-99"));
    arq::setDataFolder(m_folder->file(QStringLiteral("no such folder")));
    arq::ScriptedPrompts prompts;
    const std::optional<arq::RuleNotice> failure = m_licence.release();
    // Set back before the first check, so that a failure below leaves no wrong folder behind and
    // the last check looks for FFL.ini in the real one.
    arq::setDataFolder(m_folder->path());
    QVERIFY(failure);
    // Only the start is compared: what follows the colon is the reason for the failure, whose
    // wording is not fixed here.
    QVERIFY2(failure->text.startsWith(QStringLiteral("The FFL data could not be written to ")
                                      + m_folder->file(QStringLiteral("no such folder/FFL.ini")) + QStringLiteral(": ")),
             qPrintable(failure->text));
    QCOMPARE(prompts.shown().size(), 0);
    QVERIFY(!QFile::exists(arq::classFFL::iniPath()));
}

void TestFFL::dataEntryLoad()
{
    FFLData d;
    d.LicenseeLastName = QStringLiteral("Doe");
    d.PremisesAddressCity = QStringLiteral("Springfield");
    d.ExpirationWarningPeriod = 14;
    d.ExpirationDate = QDateTime(QDate(2031, 1, 2), QTime(0, 0));
    QVERIFY(m_licence.licence().save(d));
    frmFFLDataEntry w(arq::runSession(), m_licence);
    QCOMPARE(w.windowTitle(), QStringLiteral(" Arquebel - FFL Data"));
    QCOMPARE(w.txtLicenseeLastName->text(), QStringLiteral("Doe"));
    QCOMPARE(w.txtPremiseCity->text(), QStringLiteral("Springfield"));
    QCOMPARE(w.txtExpirationWarningPeriod->text(), QStringLiteral("14"));
    QCOMPARE(w.dtExpirationDate->date(), QDate(2031, 1, 2));
    // d leaves the warning at its default, off, so the window has to open with the period box
    // disabled. The clicks below then try both directions of the switch.
    QVERIFY(!w.chkExpWarning->isChecked());
    QVERIFY(!w.txtExpirationWarningPeriod->isEnabled());
    w.chkExpWarning->click();
    QVERIFY(w.txtExpirationWarningPeriod->isEnabled());
    w.chkExpWarning->click();
    QVERIFY(!w.txtExpirationWarningPeriod->isEnabled());
    QCOMPARE(w.txtExpirationWarningPeriod->text(), QStringLiteral("14"));   // keeps its text
}

// Values longer than their boxes show their start, and whole in a tooltip.
void TestFFL::dataEntryShowsLongValuesFromTheirStart()
{
    FFLData d;
    d.LicenseeLastName = QStringLiteral("Rothenberg-Featherstonehaugh of the Commonwealth of Massachusetts");
    d.LicenseeFirstName = QStringLiteral("Maximiliane-Alexandra Quintessa");
    d.PremisesAddressStreet1 = QStringLiteral("12345 North Featherstonehaugh Memorial Boulevard, Building C");
    d.PremisesAddressStreet2 = QStringLiteral("Attention: Receiving Department, Unit 210, Loading Dock 4");
    d.MailingAddressCity = QStringLiteral("Rancho Santa Margarita de los Featherstonehaughs");
    d.MailingAddressStreet1 = QStringLiteral("Post Office Box 98765, General Delivery Station");
    QVERIFY(m_licence.licence().save(d));
    frmFFLDataEntry w(arq::runSession(), m_licence);
    w.show();
    // The boxes get their final widths only when the window is laid out and shown, and whether a
    // text is cut depends on them.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QStringList cut;
    const QStringList problems = arqtest::boxesNotShownFromStart(&w, &cut);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // Shows that at least this text really is too long for its box. If nothing were cut, the check
    // above would hold without having tried anything.
    QVERIFY2(cut.contains(QStringLiteral("txtPremiseStreet2")), qPrintable(cut.join(u' ')));
    QCOMPARE(w.txtPremiseStreet2->text(), d.PremisesAddressStreet2);
}

void TestFFL::dataEntrySaveWritesAtOnce()
{
    arq::ScriptedPrompts prompts;
    frmFFLDataEntry w(arq::runSession(), m_licence);
    w.show();
    w.txtLicenseeFirstName->setText(QStringLiteral("Jane"));
    w.txtLicenseNumber->setText(QStringLiteral("5-55"));
    w.txtMailingStreet2->setText(QStringLiteral("Suite 2"));
    w.chkExpWarning->setChecked(true);
    // Typed with a half to show that the window rounds as the file reader does: 30.5 is stored as
    // 30.
    w.txtExpirationWarningPeriod->setText(QStringLiteral("30.5"));
    w.dtExpirationDate->setDate(QDate(2029, 7, 4));
    w.cmdSave->click();
    QVERIFY(!w.isVisible());
    QVERIFY(prompts.shown().isEmpty());
    // In the object and in the file at once.
    QCOMPARE(m_licence.licence().LicenseNumber(), QStringLiteral("5-55"));
    QCOMPARE(m_licence.licence().ExpirationWarningPeriod(), qint64(30));
    // Parsed straight from the file and not through m_licence, before any release, so it shows
    // that Save itself wrote. The invalid QDateTime() cannot be taken for the date that was typed.
    const FFLData onDisk = arq::parseFFLIni(
        QString::fromUtf8(readFile(arq::classFFL::iniPath())).split(QStringLiteral("\r\n")), QDateTime());
    QCOMPARE(onDisk, m_licence.licence().data());
    QCOMPARE(onDisk.MailingAddressStreet2, QStringLiteral("Suite 2"));
    QCOMPARE(onDisk.ExpirationDate.date(), QDate(2029, 7, 4));
    QVERIFY(onDisk.expirationWarning);
}

void TestFFL::dataEntryCancel()
{
    FFLData d;
    d.LicenseNumber = QStringLiteral("1-11");
    QVERIFY(m_licence.licence().save(d));
    // The bytes are taken before the window opens. Comparing them after Cancel shows that the file
    // still has the same content, whether or not the object was touched.
    const QByteArray before = readFile(arq::classFFL::iniPath());
    frmFFLDataEntry w(arq::runSession(), m_licence);
    w.show();
    w.txtLicenseNumber->setText(QStringLiteral("2-22"));
    w.cmdCancel->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(m_licence.licence().LicenseNumber(), QStringLiteral("1-11"));
    QCOMPARE(readFile(arq::classFFL::iniPath()), before);
}

void TestFFL::dataEntryReadOnlyStoresNothing()
{
    FFLData d;
    d.LicenseNumber = QStringLiteral("1-11");
    QVERIFY(m_licence.licence().save(d));
    const QByteArray before = readFile(arq::classFFL::iniPath());
    // Lowered only after the first save, which puts "1-11" in object and file, and before the
    // window is made. Both must still hold it after the refused Save.
    m_folder->session().setAccessLevel(QStringLiteral("1"));
    arq::ScriptedPrompts prompts;
    frmFFLDataEntry w(arq::runSession(), m_licence);
    w.show();
    w.txtLicenseNumber->setText(QStringLiteral("2-22"));
    w.cmdSave->click();
    QCOMPARE(messages(prompts), QStringList{arq::readOnlyRefusalText()});
    QVERIFY(w.isVisible());   // what was typed stays in the window
    QCOMPARE(w.txtLicenseNumber->text(), QStringLiteral("2-22"));
    QCOMPARE(m_licence.licence().LicenseNumber(), QStringLiteral("1-11"));
    QCOMPARE(readFile(arq::classFFL::iniPath()), before);
}

void TestFFL::dataEntrySaveFailure()
{
    m_licence.licence();
    frmFFLDataEntry w(arq::runSession(), m_licence);
    w.show();
    w.txtLicenseNumber->setText(QStringLiteral("3-33"));
    // The folder changes after the window has loaded and been typed into, so the write in Save is
    // the step that fails.
    arq::setDataFolder(m_folder->file(QStringLiteral("no such folder")));
    arq::ScriptedPrompts prompts;
    w.cmdSave->click();
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY(prompts.last().text.startsWith(QStringLiteral("The FFL data could not be saved to ")
                                           + m_folder->file(QStringLiteral("no such folder/FFL.ini"))));
    QVERIFY(w.isVisible());                                       // nothing typed is lost
    QCOMPARE(w.txtLicenseNumber->text(), QStringLiteral("3-33"));
    QCOMPARE(m_licence.licence().LicenseNumber(), QString());           // the object keeps what the file holds
    arq::setDataFolder(m_folder->path());
}

void TestFFL::dataEntryPeriodNotANumber()
{
    frmFFLDataEntry w(arq::runSession(), m_licence);
    w.show();
    w.chkExpWarning->setChecked(true);
    // A blank period with the warning on is no number, so Save has to stop before anything is
    // stored: the window stays and no file appears.
    w.txtExpirationWarningPeriod->clear();
    arq::ScriptedPrompts prompts;
    w.cmdSave->click();
    QCOMPARE(messages(prompts), QStringList{QStringLiteral("Please enter the number of days warning as a whole number.")});
    QVERIFY(w.isVisible());
    QVERIFY(!QFile::exists(arq::classFFL::iniPath()));
}

// Makes a QApplication, as the tests use widgets. The .moc file is included below because a class
// with Q_OBJECT in a .cpp needs its generated code in the same unit.
QTEST_MAIN(TestFFL)
#include "tst_ffl.moc"
