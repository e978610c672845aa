/*
 * Holds one set of licence data in memory and mirrors it in FFL.ini as text lines. fflIniLines and
 * parseFFLIni are the two directions of that exchange and must keep the same field order. classFFL
 * loads the file when it is constructed, and its setters change memory only until writeIfChanged
 * or save writes. LicenceKeeper makes the object at its first use and destroys it on release, so a
 * reference from licence() must not be kept beyond that.
 */
#include "reports/rules/classFFL.h"

#include "platform/data_folder.h"
#include "platform/ini_file.h"

#include <QFileInfo>
#include <cmath>
#include <memory>

namespace arq {

namespace {

// Entry i names line i + 1 of the file. The order has to match the values in fflIniLines and the
// numbers in parseFFLIni; a key moved here alone would label another field's value.
const char* const kKeys[] = {
    "LicenseeLastName",      "LicenseeFirstName",      "LicenseeMiddleName",  "LicenseNumber",
    "ExpirationDate",        "ExpirationWarning",      "ExpirationWarningPeriod", "LicenseType",
    "PremisesAddressStreet1", "PremisesAddressStreet2", "PremisesAddressCity", "PremisesAddressState",
    "PremisesAddressZip",    "MailingAddressStreet1",  "MailingAddressStreet2", "MailingAddressCity",
    "MailingAddressState",   "MailingAddressZip",
};
constexpr int kKeyCount = int(sizeof(kKeys) / sizeof(kKeys[0]));

// The value of a line: the text after its first "=", or the whole line.
QString lineValue(const QStringList& lines, int i)
{
    // A file cut short, or none at all, reads as empty fields.
    if (i >= lines.size())
        return {};
    const QString& line = lines.at(i);
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.mid(eq + 1);
}

// 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0.
qint64 roundHalfEven(double v)
{
    return static_cast<qint64>(std::nearbyint(v));   // the default rounding mode: to nearest, ties to even
}

// FFL.ini keeps dates to the second; the object keeps what the file can hold.
QDateTime wholeSeconds(const QDateTime& when)
{
    return when.addMSecs(-when.time().msec());
}

// Besides the two words a number counts, so "1" and "-1" turn the warning on; empty or unreadable
// text leaves it off.
bool parseWarning(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v != 0.0;
}

} // namespace

QDateTime FFLData::zeroDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QString formatFFLDate(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> parseFFLDate(const QString& text)
{
    const QString t = text.trimmed();
    // Each format has to fit the whole text; a date without a time gives midnight.
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    return std::nullopt;
}

std::optional<qint64> parseWholeNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Beyond 2^53 a double no longer holds every whole number.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 9007199254740992.0)
        return std::nullopt;
    return roundHalfEven(v);
}

qint64 daysUntil(const QDateTime& date, const QDateTime& now)
{
    // A day has 86400000 milliseconds: 36 hours ahead is 1.5 and gives 2, 12 hours ahead is 0.5
    // and gives 0. A date gone by gives a negative count.
    return roundHalfEven(double(now.msecsTo(date)) / 86400000.0);
}

QStringList fflIniLines(const FFLData& d)
{
    // The size comes from kKeys, so a value too many does not compile, but one too few leaves an
    // empty last entry without a word from the compiler.
    const QString values[kKeyCount] = {
        d.LicenseeLastName,
        d.LicenseeFirstName,
        d.LicenseeMiddleName,
        d.LicenseNumber,
        formatFFLDate(d.ExpirationDate),
        d.expirationWarning ? QStringLiteral("True") : QStringLiteral("False"),
        QString::number(d.ExpirationWarningPeriod),
        d.LicenseType,
        d.PremisesAddressStreet1,
        d.PremisesAddressStreet2,
        d.PremisesAddressCity,
        d.PremisesAddressState,
        d.PremisesAddressZip,
        d.MailingAddressStreet1,
        d.MailingAddressStreet2,
        d.MailingAddressCity,
        d.MailingAddressState,
        d.MailingAddressZip,
    };
    QStringList lines{QStringLiteral("[FFL]")};
    for (int i = 0; i < kKeyCount; ++i)
        lines << QLatin1String(kKeys[i]) + QLatin1Char('=') + values[i];
    return lines;
}

FFLData parseFFLIni(const QStringList& lines, const QDateTime& now)
{
    // Line 0 is the section line; the keys are not read, only the positions.
    auto v = [&lines](int field) { return lineValue(lines, field + 1); };
    FFLData d;
    d.LicenseeLastName = v(0);
    d.LicenseeFirstName = v(1);
    d.LicenseeMiddleName = v(2);
    d.LicenseNumber = v(3);
    const QString date = v(4);
    // Without a file the licence expires now, yet no warning shows, because the warning line is
    // missing too and reads as off. Text that is no date gives the zero date instead.
    if (date.isEmpty())
        d.ExpirationDate = wholeSeconds(now);
    else
        d.ExpirationDate = parseFFLDate(date).value_or(FFLData::zeroDate());
    d.expirationWarning = parseWarning(v(5));
    // An unreadable period counts as 0, which holds the warning back until daysUntil gives 0 or
    // less.
    d.ExpirationWarningPeriod = parseWholeNumber(v(6)).value_or(0);
    d.LicenseType = v(7);
    d.PremisesAddressStreet1 = v(8);
    d.PremisesAddressStreet2 = v(9);
    d.PremisesAddressCity = v(10);
    d.PremisesAddressState = v(11);
    d.PremisesAddressZip = v(12);
    d.MailingAddressStreet1 = v(13);
    d.MailingAddressStreet2 = v(14);
    d.MailingAddressCity = v(15);
    d.MailingAddressState = v(16);
    d.MailingAddressZip = v(17);
    return d;
}

classFFL::classFFL()
{
    readFFLIni();
}

std::optional<RuleNotice> classFFL::writeIfChanged() const
{
    IniFile current;
    // Whole lines are compared, so a differing key name or an extra line also leads to a rewrite,
    // not just a changed value.
    if (current.read(iniPath()) && current.lines() == fflIniLines(m))
        return std::nullopt;
    QString error;
    if (writeFFLIni(m, &error))
        return std::nullopt;
    return RuleNotice{QStringLiteral("The FFL data could not be written to %1: %2").arg(iniPath(), error), Icon::None, {}};
}

QString classFFL::iniPath()
{
    return dataPath(QStringLiteral("FFL.ini"));
}

void classFFL::readFFLIni()
{
    IniFile file;
    file.read(iniPath());   // a missing or unreadable file reads as no lines
    m = parseFFLIni(file.lines(), QDateTime::currentDateTime());
}

// Leaves m alone, so save can try new values on the disk before it takes them over.
bool classFFL::writeFFLIni(const FFLData& data, QString* error) const
{
    IniFile file;
    file.setLines(fflIniLines(data));
    if (file.write(iniPath()))
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool classFFL::save(const FFLData& data, QString* error)
{
    FFLData stored = data;
    stored.ExpirationDate = wholeSeconds(data.ExpirationDate);
    if (!writeFFLIni(stored, error))
        return false;
    // Reached only after the write worked; after a failure the object keeps its former data.
    m = stored;
    return true;
}

std::optional<RuleNotice> classFFL::checkFFLExpiration(const QDateTime& now) const
{
    if (!m.expirationWarning)
        return std::nullopt;
    const qint64 n = daysUntil(m.ExpirationDate, now);
    // With a period of 30, 31 days left gives no notice and 30 days left does.
    if (n > m.ExpirationWarningPeriod)
        return std::nullopt;
    return RuleNotice{QStringLiteral("Your FFL will expire in ") + QString::number(n) + QStringLiteral(" days."), Icon::None,
                      {}};
}

classFFL& LicenceKeeper::licence()
{
    if (!m_licence)
        m_licence = std::make_unique<classFFL>();
    return *m_licence;
}

std::optional<RuleNotice> LicenceKeeper::release()
{
    std::optional<RuleNotice> failure;
    if (m_licence)
        failure = m_licence->writeIfChanged();
    // The data goes even when the write failed, so the returned notice is all that tells of it. If
    // licence() was not called before, there is nothing to write and no file is made.
    m_licence.reset();
    return failure;
}

} // namespace arq
