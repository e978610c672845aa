#pragma once
// The owner's own firearms licence data, kept in FFL.ini in the data folder:
// the line "[FFL]" and 18 key=value lines read back by position.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include "platform/rule_notice.h"
#include <memory>
#include <optional>

namespace arq {

struct FFLData {
    QString LicenseeLastName;
    QString LicenseeFirstName;
    QString LicenseeMiddleName;
    QString LicenseNumber;
    QString LicenseType;
    QDateTime ExpirationDate = zeroDate();
    bool expirationWarning = false;
    qint64 ExpirationWarningPeriod = 0;
    QString PremisesAddressStreet1;
    QString PremisesAddressStreet2;
    QString PremisesAddressCity;
    QString PremisesAddressState;
    QString PremisesAddressZip;
    QString MailingAddressStreet1;
    QString MailingAddressStreet2;
    QString MailingAddressCity;
    QString MailingAddressState;
    QString MailingAddressZip;

    // The date a value that is not a date leaves: midnight of 30 December 1899.
    static QDateTime zeroDate();
    bool operator==(const FFLData&) const = default;
};

// The file's text, line by line (without line ends).
QStringList fflIniLines(const FFLData& data);
// Reads the lines by position; missing lines give empty values, an empty
// expiration date gives now.
FFLData parseFFLIni(const QStringList& lines, const QDateTime& now);
// The one form in which FFL.ini keeps dates: "yyyy-MM-dd HH:mm:ss".
QString formatFFLDate(const QDateTime& when);
std::optional<QDateTime> parseFFLDate(const QString& text);
// A number taken as the nearest whole number, halves to the even neighbour.
std::optional<qint64> parseWholeNumber(const QString& text);
// Whole days from now to the date, halves to the even neighbour.
qint64 daysUntil(const QDateTime& date, const QDateTime& now);

class classFFL {
public:
    classFFL();    // reads FFL.ini
    classFFL(const classFFL&) = delete;
    classFFL& operator=(const classFFL&) = delete;

    qint64 ExpirationWarningPeriod() const { return m.ExpirationWarningPeriod; }
    void setExpirationWarningPeriod(qint64 v) { m.ExpirationWarningPeriod = v; }
    bool expirationWarning() const { return m.expirationWarning; }
    void setExpirationWarning(bool v) { m.expirationWarning = v; }
    QString LicenseType() const { return m.LicenseType; }
    void setLicenseType(const QString& v) { m.LicenseType = v; }
    QString PremisesAddressZip() const { return m.PremisesAddressZip; }
    void setPremisesAddressZip(const QString& v) { m.PremisesAddressZip = v; }
    QString PremisesAddressState() const { return m.PremisesAddressState; }
    void setPremisesAddressState(const QString& v) { m.PremisesAddressState = v; }
    QString PremisesAddressCity() const { return m.PremisesAddressCity; }
    void setPremisesAddressCity(const QString& v) { m.PremisesAddressCity = v; }
    QString PremisesAddressStreet2() const { return m.PremisesAddressStreet2; }
    void setPremisesAddressStreet2(const QString& v) { m.PremisesAddressStreet2 = v; }
    QString PremisesAddressStreet1() const { return m.PremisesAddressStreet1; }
    void setPremisesAddressStreet1(const QString& v) { m.PremisesAddressStreet1 = v; }
    QString MailingAddressZip() const { return m.MailingAddressZip; }
    void setMailingAddressZip(const QString& v) { m.MailingAddressZip = v; }
    QString MailingAddressState() const { return m.MailingAddressState; }
    void setMailingAddressState(const QString& v) { m.MailingAddressState = v; }
    QString MailingAddressCity() const { return m.MailingAddressCity; }
    void setMailingAddressCity(const QString& v) { m.MailingAddressCity = v; }
    QString MailingAddressStreet2() const { return m.MailingAddressStreet2; }
    void setMailingAddressStreet2(const QString& v) { m.MailingAddressStreet2 = v; }
    QString MailingAddressStreet1() const { return m.MailingAddressStreet1; }
    void setMailingAddressStreet1(const QString& v) { m.MailingAddressStreet1 = v; }
    QDateTime ExpirationDate() const { return m.ExpirationDate; }
    void setExpirationDate(const QDateTime& v) { m.ExpirationDate = v; }
    QString LicenseNumber() const { return m.LicenseNumber; }
    void setLicenseNumber(const QString& v) { m.LicenseNumber = v; }
    QString LicenseeLastName() const { return m.LicenseeLastName; }
    void setLicenseeLastName(const QString& v) { m.LicenseeLastName = v; }
    QString LicenseeFirstName() const { return m.LicenseeFirstName; }
    void setLicenseeFirstName(const QString& v) { m.LicenseeFirstName = v; }
    QString LicenseeMiddleName() const { return m.LicenseeMiddleName; }
    void setLicenseeMiddleName(const QString& v) { m.LicenseeMiddleName = v; }

    const FFLData& data() const { return m; }

    // The expiry warning, for the window to show: "Your FFL will expire in n
    // days." when the warning is on and n is at most the warning period.
    std::optional<RuleNotice> checkFFLExpiration(const QDateTime& now = QDateTime::currentDateTime()) const;

    // Writes data to FFL.ini at once (temporary file, then rename) and, when
    // that worked, makes it the object's data. False with the reason otherwise.
    bool save(const FFLData& data, QString* error = nullptr);

    static QString iniPath();   // data folder + "/FFL.ini"

    // Writes FFL.ini when it is missing or differs from the data (save has
    // written every change already; the first regular shutdown makes the
    // file). A failed write comes back as the notice to show.
    std::optional<RuleNotice> writeIfChanged() const;

private:
    void readFFLIni();
    bool writeFFLIni(const FFLData& data, QString* error) const;
    FFLData m;
};

// The licence data of one run of the main window, kept by the window and
// handed to those that read it (the reports, the licence window): read from
// FFL.ini at the first use, written when changed and dropped when released
// (the window's unload); the next use reads the file again. A keeper that
// goes without being released writes nothing.
class LicenceKeeper {
public:
    classFFL& licence();
    // Writes FFL.ini (writeIfChanged) and drops the data; a failed write
    // comes back as the notice to show.
    [[nodiscard]] std::optional<RuleNotice> release();

private:
    std::unique_ptr<classFFL> m_licence;
};

} // namespace arq
