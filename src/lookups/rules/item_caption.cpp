/*
 * Turns Firearm rows into selector captions and reads the key back out of such a caption. An
 * ItemCaptionBuilder looks up its column positions once and then builds captions for the current
 * row or for any position. Its callers check valid() first, because the positions are usable only
 * then. keyOfItemCaption relies on the same opening text that the builder writes, so the two must
 * change together.
 */
#include "lookups/rules/item_caption.h"

#include "platform/db/recordset.h"

#include <algorithm>

namespace arq {

namespace {

const char* const kCaptionColumns[] = {"Manufacturer", "Model", "Type", "CalOrGauge", "SerialNo", "Importer"};
const QString kBarCodeOpen = QStringLiteral("(Bar Code = ");

QString textOf(const QVariant& v)
{
    return (!v.isValid() || v.isNull()) ? QString() : v.toString();
}

} // namespace

ItemCaptionBuilder::ItemCaptionBuilder(const db::Recordset& rs, const QString& keyField) : m_rs(rs)
{
    // Stops at the first column not found, leaving the builder invalid. Position 6 is the key,
    // after the six caption columns.
    m_valid = rs.isOpen();
    for (int i = 0; i < 7 && m_valid; ++i) {
        m_fields[i] = rs.fieldIndex(i == 6 ? keyField : QLatin1String(kCaptionColumns[i]));
        m_valid = m_fields[i] >= 0;
    }
}

QString ItemCaptionBuilder::currentRow() const
{
    QString caption;
    for (int i = 0; i < 6; ++i) {
        caption += textOf(m_rs.value(m_fields[i]));
        caption += QLatin1Char(' ');
    }
    return caption + kBarCodeOpen + textOf(m_rs.value(m_fields[6])) + QLatin1Char(')');
}

QString ItemCaptionBuilder::atRow(qint64 row) const
{
    // The parts first, so that the caption is made in one allocation: the
    // selector of a large collection builds many thousands of them at once.
    QString parts[7];
    // Six blanks, the opening text and the closing bracket: 6 + 12 + 1 = 19, so a row with only
    // the key 57 takes 21 characters.
    qsizetype length = 6 + kBarCodeOpen.size() + 1;
    for (int i = 0; i < 7; ++i) {
        parts[i] = textOf(m_rs.valueAt(row, m_fields[i]));
        length += parts[i].size();
    }
    QString caption;
    caption.reserve(length);
    for (int i = 0; i < 6; ++i) {
        caption += parts[i];
        caption += QLatin1Char(' ');
    }
    caption += kBarCodeOpen;
    caption += parts[6];
    caption += QLatin1Char(')');
    return caption;
}

QVariant ItemCaptionBuilder::keyAt(qint64 row) const
{
    return m_rs.valueAt(row, m_fields[6]);
}

QString itemSelectCaption(db::Recordset& rs)
{
    if (!rs.isOpen() || rs.recordCount() <= 0)
        return QString();
    if (rs.bof() || rs.eof())
        rs.moveFirst();
    const ItemCaptionBuilder builder(rs);
    return builder.valid() ? builder.currentRow() : QString();
}

std::optional<qint64> keyOfItemCaption(const QString& caption)
{
    if (!caption.endsWith(QLatin1Char(')')))
        return std::nullopt;
    // The last opening counts, so the same words inside a model name do not mislead the search.
    const qsizetype open = caption.lastIndexOf(kBarCodeOpen);
    if (open < 0)
        return std::nullopt;
    const qsizetype start = open + kBarCodeOpen.size();
    // For a caption ending in "(Bar Code = 57)" this leaves "57", without the bracket.
    const QStringView digits = QStringView(caption).mid(start, caption.size() - 1 - start);
    bool ok = false;
    const qint64 key = digits.toLongLong(&ok);
    // toLongLong accepts blanks around a number, so they are refused here; "(Bar Code = 57 )"
    // names no key.
    if (!ok || digits.isEmpty() || digits.front().isSpace() || digits.back().isSpace())
        return std::nullopt;
    return key;
}

qsizetype firstCaptionContaining(const QStringList& captions, const QString& text, qsizetype count)
{
    count = count < 0 ? captions.size() : std::min(count, captions.size());
    if (text.isEmpty())
        return count > 0 ? 0 : -1;
    // Each caption is searched for the first character of text, a search the
    // library does many characters at a time, and compared only where it is.
    const QChar first = text.front();
    const QStringView rest = QStringView(text).mid(1);
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView entry(captions[i]);
        // Going on at the next character finds overlapping starts: "aab" in "aaab" fails at 0 and
        // matches at 1.
        for (qsizetype at = entry.indexOf(first); at >= 0 && at + text.size() <= entry.size();
             at = entry.indexOf(first, at + 1))
            if (entry.mid(at + 1, rest.size()) == rest)
                return i;
    }
    return -1;
}

} // namespace arq
