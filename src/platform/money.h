#pragma once
// Money as a whole number of ten-thousandths: the precision a Currency
// column keeps, so that sums of money add up exactly (19.99 three times is
// 59.97, where doubles give 59.970000000000006). The report totals, the
// Statistics totals and the storage of Currency values all go through it.
#include <QChar>
#include <QString>
#include <QtGlobal>
#include <cmath>

namespace arq {

class Money {
public:
    static constexpr qint64 kScale = 10000;   // ten-thousandths in one unit
    // The largest amount a Currency column holds (2^63 - 1 ten-thousandths).
    static constexpr double kMax = 922337203685477.5807;

    constexpr Money() = default;
    static constexpr Money fromTenThousandths(qint64 count)
    {
        Money m;
        m.m_count = count;
        return m;
    }
    // A whole number of units, exactly.
    static constexpr Money fromWhole(qint64 units) { return fromTenThousandths(units * kScale); }
    // An amount rounded to the nearest ten-thousandth, halves away from zero;
    // the amount must fit (fits()).
    static Money fromAmount(double amount) { return fromTenThousandths(std::llround(amount * double(kScale))); }

    // Whether an amount fits: finite, and its count of ten-thousandths below 2^63.
    static bool fits(double amount)
    {
        return std::isfinite(amount) && std::fabs(amount) <= kMax
               && std::fabs(amount * double(kScale)) < 9223372036854775808.0;
    }
    // The amount a stored value stands for, to four places (200.05 - 2 is
    // 198.05); an amount that does not fit stays as it is.
    static double rounded(double amount) { return fits(amount) ? fromAmount(amount).amount() : amount; }

    constexpr qint64 tenThousandths() const { return m_count; }
    double amount() const { return double(m_count) / double(kScale); }

    // Plain decimal text: no thousands separators or currency sign, no
    // trailing zeros after the decimal point, "-" when negative
    // (350, 1234.5, -0.05).
    QString text(QChar decimalPoint) const;

    // An SQL expression of the value of expr in ten-thousandths, rounded as
    // fromAmount rounds: a whole number times 10000, a real number rounded;
    // an empty value, text or Null counts 0.
    static QString sqlTenThousandths(const QString& expr);

    constexpr Money operator+(Money o) const { return fromTenThousandths(m_count + o.m_count); }
    constexpr Money operator-(Money o) const { return fromTenThousandths(m_count - o.m_count); }
    constexpr Money& operator+=(Money o)
    {
        m_count += o.m_count;
        return *this;
    }
    constexpr bool operator==(const Money&) const = default;

private:
    qint64 m_count = 0;
};

} // namespace arq
