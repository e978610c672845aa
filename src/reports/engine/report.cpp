/*
 * Turns stored values into printed text and holds the model of a report, its sections and
 * controls, along with an in-memory table of rows. formatValue chooses by format and falls back on
 * plainText, and both recognise stored dates through the same helper. A Report names its five
 * sections when it is built, and callers then find sections and controls by name or index.
 * ReportTable stores its rows as parallel columns, read by row and field index.
 */
#include "reports/engine/report.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QtMath>
#include <cmath>
#include <optional>

namespace arq::report {

namespace {

// Builds the number digit by digit, "14" as 1 and then 14, and gives -1 at the first character
// that is no digit. The caller has to make sure that the string reaches to from + count.
int digits(const QString& s, int from, int count)
{
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = s[i];
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// A stored date: "YYYY-MM-DD", optionally followed by " HH:MM[:SS]".
std::optional<QDateTime> storedDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString s = v.toString().trimmed();
    // The length is tested first, since the indexing after it needs at least ten characters.
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return std::nullopt;
    const QDate d(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
    if (!d.isValid())
        return std::nullopt;
    QTime t(0, 0);
    // A tail has to hold at least " HH:MM", or the whole string is taken as ordinary text. Seconds
    // are read only when a third group is there, and what follows them is ignored: "2026-12-14
    // 14:05:09.250" gives 14:05:09.
    if (s.size() > 10) {
        if (s.size() < 16 || (s[10] != u' ' && s[10] != u'T') || s[13] != u':')
            return std::nullopt;
        const int sec = s.size() >= 19 && s[16] == u':' ? digits(s, 17, 2) : 0;
        t = QTime(digits(s, 11, 2), digits(s, 14, 2), sec);
        if (!t.isValid())
            return std::nullopt;
    }
    return QDateTime(d, t);
}

std::optional<double> number(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
        return v.toDouble();
    default: {
        bool ok = false;
        // Reads text in the C locale, so "12.5" is a number but "1,234" is not.
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    }
}

bool isEmptyValue(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// #,##0.00 (grouped) or 0 (whole), rounding halves away from zero.
QString fixed(double d, int decimals, bool grouped)
{
    static const QLocale c = [] {
        QLocale l(QLocale::English, QLocale::UnitedStates);
        return l;
    }();
    // Works for 0 or 2 decimals, the two that formatValue asks for. Rounding is done here on the
    // absolute value, so 2.5 gives "3" and -2.5 gives "-3".
    const double scale = decimals ? 100.0 : 1.0;
    const double r = std::round(std::abs(d) * scale) / scale;
    QString s = grouped ? c.toString(r, 'f', decimals) : QString::number(r, 'f', decimals);
    // A negative amount that rounds to zero loses its sign: -0.004 prints "0.00", not "-0.00".
    const bool negative = d < 0 && r != 0;
    return negative ? u'-' + s : s;
}

} // namespace

QString longDate(const QDate& date)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("dddd, MMMM d, yyyy"));
}

QString plainText(const QVariant& value)
{
    if (isEmptyValue(value))
        return {};
    // Text that reads as a date is printed as one too: "2026-12-14 14:05:00" becomes "12/14/2026
    // 2:05:00 PM".
    if (const auto dt = storedDate(value)) {
        const QString day = dt->date().toString(QStringLiteral("M/d/yyyy"));
        if (dt->time() == QTime(0, 0))
            return day;
        return day + u' ' + QLocale(QLocale::English, QLocale::UnitedStates).toString(dt->time(), QStringLiteral("h:mm:ss AP"));
    }
    switch (value.typeId()) {
    case QMetaType::Double: case QMetaType::Float:
        // Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

QString formatValue(const QVariant& value, const ValueFormat& format)
{
    // The custom function gets empty values as well; none of the empty-value rules below apply to
    // it.
    if (format.custom)
        return format.custom(value);
    switch (format.kind) {
    case FormatKind::AsStored:
        return plainText(value);
    case FormatKind::Currency:
    case FormatKind::Number2:
    case FormatKind::Whole: {
        // An empty value prints nothing, which keeps it apart from a stored zero.
        if (isEmptyValue(value))
            return {};
        const auto d = number(value);
        if (!d)
            return plainText(value);
        if (format.kind == FormatKind::Whole)
            return fixed(*d, 0, false);
        QString s = fixed(*d, 2, true);
        // Moves the minus in front of the dollar sign: -1234.5 is first "-1,234.50" and then
        // "-$1,234.50".
        if (format.kind == FormatKind::Currency)
            s = s.startsWith(u'-') ? QStringLiteral("-$") + s.mid(1) : u'$' + s;
        return s;
    }
    case FormatKind::TrueFalse: {
        const auto d = number(value);
        return d && *d != 0 ? QStringLiteral("True") : QStringLiteral("False");
    }
    case FormatKind::DateRule: {
        if (isEmptyValue(value))
            return QStringLiteral("N/A");
        if (const auto dt = storedDate(value))
            return dt->date().toString(QStringLiteral("M/d/yyyy"));
        return plainText(value);
    }
    case FormatKind::BarCodeRule:
        return u'*' + plainText(value) + u'*';
    }
    // Every listed kind has returned by now; this serves only a value outside the enumeration.
    return plainText(value);
}

QFont pointFont(const QString& family, double points, bool bold, bool italic)
{
    // Arial Black is Arial at its heaviest weight where the face itself is missing.
    const bool black = family == QLatin1String("Arial Black");
    QFont f(black ? QStringLiteral("Arial") : family);
    // 9.75 points become 195 twips. The lower bound is there because Qt refuses a pixel size of
    // zero or less.
    f.setPixelSize(qMax(1, qRound(points * 20)));
    f.setBold(bold);
    // Comes after setBold, which sets the weight itself and would undo Black.
    if (black)
        f.setWeight(QFont::Black);
    f.setItalic(italic);
    f.setKerning(false);
    return f;
}

ReportControl* ReportSection::control(const QString& n)
{
    for (ReportControl& c : controls)
        if (c.name == n)
            return &c;
    return nullptr;
}

const ReportControl* ReportSection::control(const QString& n) const
{
    return const_cast<ReportSection*>(this)->control(n);
}

ReportControl& ReportSection::add(ReportControl c)
{
    // The returned reference holds only until the list changes again, as a later add may move the
    // controls in memory.
    controls.append(std::move(c));
    return controls.last();
}

Report::Report(const QString& n)
    : name(n)
{
    // The names stand in the order of SectionKind, because the index serves for both the name and
    // the kind.
    static const char* names[kSectionCount] = {"ReportHeader", "PageHeader", "Detail", "PageFooter", "ReportFooter"};
    for (int i = 0; i < kSectionCount; ++i) {
        m_sections[size_t(i)].name = QString::fromLatin1(names[i]);
        m_sections[size_t(i)].kind = SectionKind(i);
    }
    defaultFont = pointFont(QStringLiteral("Arial"), 9.75);
}

ReportSection* Report::section(const QString& n)
{
    for (ReportSection& s : m_sections)
        if (s.name == n)
            return &s;
    return nullptr;
}

ReportControl* Report::control(const QString& n)
{
    // Sections are searched from report header to report footer, so a name used twice finds the
    // earlier one; the overload with a section name reaches the other.
    for (ReportSection& s : m_sections)
        if (ReportControl* c = s.control(n))
            return c;
    return nullptr;
}

const ReportControl* Report::control(const QString& n) const
{
    return const_cast<Report*>(this)->control(n);
}

ReportControl* Report::control(const QString& sectionName, const QString& n)
{
    ReportSection* s = section(sectionName);
    return s ? s->control(n) : nullptr;
}

QSize Report::pageSize() const
{
    // 8.5 by 11 inches at 1440 twips: 12240 by 15840.
    return orientation == QPageLayout::Landscape ? QSize(15840, 12240) : QSize(12240, 15840);
}

void Report::setMargins(int top, int bottom, int left, int right)
{
    topMargin = top;
    bottomMargin = bottom;
    leftMargin = left;
    rightMargin = right;
}

QStringList Report::boundFields() const
{
    QStringList fields;
    // Names that differ only in letter case count once, in the spelling met first.
    for (const ReportSection& s : m_sections)
        for (const ReportControl& c : s.controls)
            if (!c.field.isEmpty() && !fields.contains(c.field, Qt::CaseInsensitive))
                fields << c.field;
    return fields;
}

ReportTable::ReportTable(const QStringList& fields)
    : m_fields(fields)
    , m_columns(fields.size())
{
}

int ReportTable::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ReportTable::value(qint64 row, int field) const
{
    // An index outside the table gives an empty value, so the -1 of fieldIndex can be passed on
    // without a check.
    if (field < 0 || field >= m_columns.size() || row < 0 || row >= m_rows)
        return {};
    return m_columns[field][row];
}

void ReportTable::addRow(const QVariantList& values)
{
    // A short row is filled up with empty values and surplus values are dropped, which keeps every
    // column exactly m_rows long.
    for (int i = 0; i < m_columns.size(); ++i)
        m_columns[i].append(i < values.size() ? values[i] : QVariant());
    ++m_rows;
}

void ReportTable::reserve(qint64 rows)
{
    // Sets aside memory only; the row count stays as it is.
    for (auto& c : m_columns)
        c.reserve(rows);
}

} // namespace arq::report
