#include "platform/refused_value.h"

#include "platform/end_signals.h"
#include "platform/update_log.h"

#include <QRegularExpression>
#include <QSet>

namespace arq {

namespace {

// A text on one line.
QString oneLine(const QString& text)
{
    QString said = text;
    said.replace(QRegularExpression(QStringLiteral("\\s*[\\r\\n]+\\s*")), QStringLiteral(" "));
    return said.trimmed();
}

// The field or window begun in lower case ("the change in Field Trips"),
// for the middle of a sentence.
QString whatInSentence(const QString& what)
{
    QString where = what;
    if (where.startsWith(QLatin1String("The ")))
        where[0] = QLatin1Char('t');
    return where;
}

// Characters of an item's caption a message shows, so that its line does
// not wrap, and of a cause, so that it keeps to one line: a longer one is
// shortened in its middle.
constexpr int kItemChars = 36;
constexpr int kCauseChars = 80;

// The item as a message names it ("item \"Colt Python (Bar Code = 3)\""),
// its caption shortened to chars (0: whole).
QString itemPart(const RefusedValue& r, int chars = kItemChars)
{
    if (r.item.isEmpty())
        return QString();
    return QStringLiteral("item \"%1\"").arg(chars ? shortenedCaption(r.item, chars) : r.item);
}

// What the owner does now: the value stays where it was typed.
QString keptLine(const RefusedValue& r)
{
    // A row not removed is no value waiting: nothing saves it later.
    if (r.rowRemoval)
        return QStringLiteral("The row stays as it was stored.");
    if (r.cause.diskFull())
        return QStringLiteral("It stays shown: free space, then leave it again.");
    if (r.storableLater())
        return QStringLiteral("It stays shown; leaving it or Exit saves it.");
    return QStringLiteral("It stays shown: correct it or press Escape.");
}

} // namespace

QString shortenedInMiddle(const QString& text, int chars)
{
    if (text.size() <= chars || chars < 3)
        return text;
    const int tail = (chars - 1) / 2;
    const int head = chars - 1 - tail;
    return text.left(head).trimmed() + QChar(0x2026) + text.right(tail).trimmed();
}

QString shortenedCaption(const QString& caption, int chars)
{
    // The bar code that ends a caption stays whole: the maker, model and the
    // rest are shortened.
    const qsizetype code = caption.lastIndexOf(QLatin1String(" (Bar Code"));
    if (code > 0 && caption.size() > chars && caption.size() - code < chars - 4)
        return shortenedInMiddle(caption.left(code), chars - int(caption.size() - code)) + caption.mid(code);
    return shortenedInMiddle(caption, chars);
}

QString refusedValueCause(const RefusedValue& r, bool brief)
{
    // The program's own words for the causes it knows, whole or brief (as a
    // list of values says them after each value).
    const auto said = [brief](const QString& whole, const QString& few) { return brief ? few : whole; };
    if (r.cause.number == db::ErrInUse)
        return said(QStringLiteral("The collection is in use by another program."),
                    QStringLiteral("held by another program."));
    if (r.cause.number == kErrStoreUnderWay)
        return said(QStringLiteral("Its save was still under way."), QStringLiteral("its save was still under way."));
    if (r.cause.diskFull())
        return said(QStringLiteral("The disk holding %1 is full.").arg(shortenedInMiddle(r.cause.fullDiskFolder, 26)),
                    QStringLiteral("the disk is full."));
    if (r.cause.number == db::ErrTooLong)
        return said(QStringLiteral("It is longer than the collection holds."),
                    QStringLiteral("longer than the collection holds."));
    QString description = shortenedInMiddle(oneLine(r.cause.description), kCauseChars);
    if (description.isEmpty())
        description = QStringLiteral("The collection refused it (error %1).").arg(r.cause.number);
    if (brief && description.size() > 1 && description[1].isLower())
        description[0] = description[0].toLower();
    return description;
}

bool refusedValueCauseIsOwn(const RefusedValue& r)
{
    return r.cause.number == db::ErrInUse || r.cause.number == kErrStoreUnderWay || r.cause.diskFull()
        || r.cause.number == db::ErrTooLong || oneLine(r.cause.description).isEmpty();
}

bool RefusedValue::storableLater() const
{
    return cause.number == db::ErrInUse || cause.number == kErrStoreUnderWay;
}

StoreResult StoreResult::underWay(const QString& what, const QVariant& typed)
{
    return RefusedValue{what, QString(), typed, {kErrStoreUnderWay, QStringLiteral("Its save was still under way.")}};
}

QString refusedValuePlace(const RefusedValue& r)
{
    const QString item = itemPart(r);
    return item.isEmpty() ? r.what : r.what + QStringLiteral(" (") + item + QLatin1Char(')');
}

RuleNotice refusedValueNotice(const RefusedValue& r)
{
    // The item on a line of its own, its caption shortened so that the line
    // does not wrap, then the field, why, and what now.
    QStringList lines;
    if (!r.item.isEmpty()) {
        QString item = itemPart(r) + QLatin1Char(':');
        item[0] = item[0].toUpper();
        lines << item;
    }
    lines << r.what + QStringLiteral(" was not saved.");
    lines << refusedValueCause(r);
    lines << keptLine(r);
    return {lines.join(QLatin1Char('\n')), Icon::Warning, QStringLiteral("ARQB Save Error")};
}

QString refusedValueLogLine(const RefusedValue& refused)
{
    QString where = whatInSentence(refused.what);
    const QString item = itemPart(refused, 0);
    if (!item.isEmpty())
        where += (where.isEmpty() ? QString() : QStringLiteral(", ")) + item;
    const QString place = where.isEmpty() ? QString() : QStringLiteral(" (") + where + QLatin1Char(')');
    const QString lead = refused.typed.isNull()
        ? QStringLiteral("Arquebel closes: a change was not stored") + place + QStringLiteral(". ")
        : QStringLiteral("Arquebel closes: the value typed, \"") + refused.typed.toString()
            + QStringLiteral("\", was not stored") + place + QStringLiteral(". ");
    return lead + refusedValueCause(refused);
}

void tellOrLogAtEnd(const RuleNotice& notice)
{
    if (endSignalPending()) {
        writeUpdateLog(QStringLiteral("Arquebel closes: ") + oneLine(notice.text));
        return;
    }
    showNotice(notice);
}

void tellRefusedValue(const RefusedValue& refused)
{
    if (endSignalPending()) {
        // Once the system asked the program to end, a value may be asked
        // again (by a utility's store, then by the close): each value not
        // stored is written once.
        static QSet<QString> written;
        const QString line = refusedValueLogLine(refused);
        if (!written.contains(line)) {
            written.insert(line);
            writeUpdateLog(line);
        }
        return;
    }
    showNotice(refusedValueNotice(refused));
}

void tellRefusedValue(const StoreResult& result)
{
    if (result)
        tellRefusedValue(*result);
}

QList<RefusedValue> PendingValues::settle(bool endMayStop) const
{
    if (endMayStop)
        return m_refused;
    for (const RefusedValue& r : m_refused)
        tellRefusedValue(r);
    return {};
}

} // namespace arq
