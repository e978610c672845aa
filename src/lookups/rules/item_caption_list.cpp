#include "lookups/rules/item_caption_list.h"

#include "lookups/rules/item_caption.h"
#include "platform/db/connection.h"

#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>
#include <thread>

namespace arq {

namespace {

inline char16_t smallLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

inline unsigned char smallByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + ('a' - 'A')) : c;
}


// Eight bytes as they stand in memory.
inline quint64 eightBytes(const unsigned char* p)
{
    quint64 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Whether the n bytes at p are plain ASCII (none has its high bit set),
// eight at a time.
bool isAscii(const char* p, qsizetype n)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    quint64 any = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8)
        any |= eightBytes(b + i);
    for (; i < n; ++i)
        any |= b[i];
    return (any & 0x8080808080808080ULL) == 0;
}

// Eight bytes of plain ASCII with their capitals made small, all at once: a
// byte from 'A' to 'Z' gets 0x20 added. No byte is above 0x7f, so the sums
// below never carry into the next byte.
inline quint64 smallLetters(quint64 x)
{
    constexpr quint64 kHigh = 0x8080808080808080ULL;
    const quint64 fromA = x + 0x3f3f3f3f3f3f3f3fULL;    // high bit set where the byte is 'A' or above
    const quint64 aboveZ = x + 0x2525252525252525ULL;   // high bit set where the byte is above 'Z'
    return x | (((fromA & ~aboveZ) & kHigh) >> 2);
}

// Eight bytes read in memory order as one number, the first byte highest,
// so that numbers compare as the texts do.
inline quint64 textOrder(quint64 v)
{
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        return qbswap(v);
    else
        return v;
}

// Two texts of plain ASCII compared with capitals made small: negative,
// zero or positive as a sorts before, with or after b (a text before the
// longer texts it begins). Eight bytes at a time while they are equal as
// they stand or once made small; the first eight that differ decide.
int compareFolded(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        const quint64 wa = eightBytes(pa + i);
        const quint64 wb = eightBytes(pb + i);
        if (wa == wb)
            continue;
        const quint64 fa = smallLetters(wa);
        const quint64 fb = smallLetters(wb);
        if (fa != fb)
            return textOrder(fa) < textOrder(fb) ? -1 : 1;
    }
    for (; i < n; ++i) {
        if (pa[i] == pb[i])
            continue;
        const unsigned char ca = smallByte(pa[i]);
        const unsigned char cb = smallByte(pb[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Two texts of plain ASCII in the selector's order.
bool lessAscii(QByteArrayView a, QByteArrayView b) { return compareFolded(a, b) < 0; }

// Sorts by less, which must order every two entries (no two equal), so
// that there is one sorted order and no sort can give another. A long list
// is cut into up to four runs sorted at once on threads of their own, then
// merged two by two. The runs are sorted in place; only comparisons of
// captions beyond ASCII make text objects on the threads.
template <typename T, typename Less>
void sortInRuns(std::vector<T>& v, Less less)
{
    constexpr size_t kRunsFrom = 65536;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t runs = v.size() < kRunsFrom ? 1 : std::min<size_t>(4, cores);
    if (runs < 2) {
        std::sort(v.begin(), v.end(), less);
        return;
    }
    std::vector<size_t> bounds;
    for (size_t r = 0; r <= runs; ++r)
        bounds.push_back(v.size() * r / runs);
    const auto sortRun = [&v, &bounds, less](size_t r) {
        std::sort(v.begin() + qsizetype(bounds[r]), v.begin() + qsizetype(bounds[r + 1]), less);
    };
    std::vector<std::thread> threads;
    for (size_t r = 1; r < runs; ++r) {
        try {
            threads.emplace_back(sortRun, r);
        } catch (const std::system_error&) {
            sortRun(r);   // no thread to be had: this one sorts the run
        }
    }
    sortRun(0);
    for (std::thread& t : threads)
        t.join();
    for (size_t width = 1; width < runs; width *= 2)
        for (size_t r = 0; r + width < runs; r += 2 * width)
            std::inplace_merge(v.begin() + qsizetype(bounds[r]), v.begin() + qsizetype(bounds[r + width]),
                               v.begin() + qsizetype(bounds[std::min(r + 2 * width, runs)]), less);
}

} // namespace

// QString::compare(a, b, Qt::CaseInsensitive) < 0, with a fast walk over
// the ASCII part the texts of a long list mostly have; at the first unit
// beyond ASCII the full comparison decides.
bool lessWithoutLetterCase(const QString& a, const QString& b)
{
    const auto* pa = reinterpret_cast<const char16_t*>(a.constData());
    const auto* pb = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = pa[i];
        const char16_t cb = pb[i];
        if ((ca | cb) >= 0x80)
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        if (ca == cb)
            continue;
        const char16_t fa = smallLetter(ca);
        const char16_t fb = smallLetter(cb);
        if (fa != fb)
            return fa < fb;
    }
    return a.size() < b.size();
}

// ---- ItemCaptionList ---------------------------------------------------------

ItemCaptionList::Entry ItemCaptionList::entryFrom(qsizetype start) const
{
    return entryOf(start, m_text.size() - start);
}

ItemCaptionList::Entry ItemCaptionList::entryOf(qsizetype start, qsizetype n) const
{
    Entry e;
    e.offset = quint32(start);
    e.length = quint32(n) | (isAscii(m_text.constData() + start, n) ? 0u : kWide);
    return e;
}

ItemCaptionList::Entry ItemCaptionList::append(const char* utf8, qsizetype n)
{
    const qsizetype start = m_text.size();
    m_text.append(utf8, n);
    return entryFrom(start);
}

QByteArrayView ItemCaptionList::bytes(const Entry& e) const
{
    return QByteArrayView(m_text.constData() + e.offset, qsizetype(e.length & ~kWide));
}

bool ItemCaptionList::less(const Entry& a, const Entry& b) const
{
    if (!((a.length | b.length) & kWide))
        return lessAscii(bytes(a), bytes(b));
    return lessWithoutLetterCase(QString::fromUtf8(bytes(a)), QString::fromUtf8(bytes(b)));
}

QString ItemCaptionList::caption(qsizetype row) const
{
    return QString::fromUtf8(bytes(m_entries[size_t(row)]));
}

qint64 ItemCaptionList::maxKey() const
{
    qint64 max = 0;
    for (const Entry& e : m_entries)
        max = std::max(max, e.key);
    return max;
}

qsizetype ItemCaptionList::findKey(qint64 key) const
{
    const auto at = std::find_if(m_entries.begin(), m_entries.end(), [key](const Entry& e) { return e.key == key; });
    return at == m_entries.end() ? -1 : qsizetype(at - m_entries.begin());
}

void ItemCaptionList::clear()
{
    m_text.clear();
    m_entries.clear();
    m_wasted = 0;
}

void ItemCaptionList::sortAll()
{
    // Each entry of plain ASCII carries its first 24 bytes, capitals made
    // small, as three numbers, so that most comparisons are decided without
    // reaching into the text (captions of one maker and model share their
    // first dozen bytes or more); the rest compare the text after them with
    // capitals made small as they are read (no folded copy of the text).
    constexpr quint32 kWords = 3;
    constexpr quint32 kPrefixBytes = 8 * kWords;
    struct Keyed {
        quint64 prefix[kWords];   // the first folded bytes, each word's first byte highest; zeros after the end
        Entry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_entries.size());
    const char* base = m_text.constData();
    for (const Entry& e : m_entries) {
        Keyed k{{0, 0, 0}, e};
        if (!(e.length & kWide)) {
            const auto* p = reinterpret_cast<const unsigned char*>(base + e.offset);
            const quint32 n = std::min<quint32>(e.length, kPrefixBytes);
            for (quint32 w = 0; w < kWords; ++w) {
                quint64 word = 0;
                for (quint32 i = w * 8; i < w * 8 + 8; ++i)
                    word = (word << 8) | (i < n ? smallByte(p[i]) : 0u);
                k.prefix[w] = word;
            }
        }
        keyed.push_back(k);
    }
    // The entries live in keyed while they are sorted.
    std::vector<Entry>().swap(m_entries);
    // Captions equal in the selector's order keep the order they were read
    // or given in, which is the order of their places in the text.
    sortInRuns(keyed, [this, base](const Keyed& x, const Keyed& y) {
        const Entry& a = x.entry;
        const Entry& b = y.entry;
        if ((a.length | b.length) & kWide) {
            if (less(a, b))
                return true;
            return !less(b, a) && a.offset < b.offset;
        }
        // The zeros after a short text's end put it before the longer
        // texts it begins, as the text order does; equal prefixes leave it
        // to the whole texts.
        for (quint32 w = 0; w < kWords; ++w)
            if (x.prefix[w] != y.prefix[w])
                return x.prefix[w] < y.prefix[w];
        const quint32 la = a.length, lb = b.length;
        const quint32 from = std::min<quint32>({la, lb, kPrefixBytes});
        const int c = compareFolded(QByteArrayView(base + a.offset + from, la - from),
                                    QByteArrayView(base + b.offset + from, lb - from));
        return c != 0 ? c < 0 : a.offset < b.offset;
    });
    m_entries.reserve(keyed.size() + kSpareEntries);
    for (const Keyed& k : keyed)
        m_entries.push_back(k.entry);
}

db::ReadDone ItemCaptionList::read(db::Connection& conn)
{
    clear();
    sqlite3* db = conn.handle();
    auto fail = [&](int code) -> db::ReadDone {
        const db::DbError cause = db::Connection::fromSqlite(code, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString());
        clear();
        return db::ReadFailed{cause};
    };
    if (!db)
        return fail(SQLITE_MISUSE);
    sqlite3_stmt* st = nullptr;
    // Room for every entry and their text at once, with some to spare for
    // the items added later, so that neither grows by copying itself while
    // hundreds of thousands of captions are read (room not written to
    // takes no memory).
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM Firearm", -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    rc = sqlite3_step(st);
    const qint64 count = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    st = nullptr;
    if (rc != SQLITE_ROW)
        return fail(rc);
    m_entries.reserve(size_t(count) + kSpareEntries);
    m_text.reserve(qsizetype(count) * kTextPerEntry + kSpareText);
    const char* sql = "SELECT seqKey, Manufacturer, Model, Type, CalOrGauge, SerialNo, Importer FROM Firearm";
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    static const char kOpen[] = "(Bar Code = ";
    constexpr qsizetype kOpenLength = qsizetype(sizeof kOpen - 1);
    // Each caption is put together where it stays, at the end of the text.
    // The text is written through a pointer into its room (made once above,
    // doubled when a collection outgrows it) and cut to what was written at
    // the end, so that a row costs no call of the byte array.
    qsizetype used = 0;
    m_text.resize(m_text.capacity());
    char* out = m_text.data();
    const char* parts[6];
    qsizetype lengths[6];
    char keyText[24];
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // A Null part is left out (a text pointer of null).
        qsizetype needed = 6 + kOpenLength + 1;
        for (int c = 1; c <= 6; ++c) {
            parts[c - 1] = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            lengths[c - 1] = parts[c - 1] ? sqlite3_column_bytes(st, c) : 0;
            needed += lengths[c - 1];
        }
        const qint64 key = sqlite3_column_int64(st, 0);
        const char* keyBytes = keyText;
        qsizetype keyLength = 0;
        if (sqlite3_column_type(st, 0) == SQLITE_INTEGER) {
            keyLength = std::to_chars(keyText, keyText + sizeof keyText, key).ptr - keyText;
        } else {
            keyBytes = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            keyLength = keyBytes ? sqlite3_column_bytes(st, 0) : 0;
        }
        needed += keyLength;
        if (used + needed > m_text.size()) {
            m_text.resize(std::max(m_text.size() * 2, used + needed));
            out = m_text.data();
        }
        const qsizetype start = used;
        for (int c = 0; c < 6; ++c) {
            if (lengths[c] > 0)
                std::memcpy(out + used, parts[c], size_t(lengths[c]));
            used += lengths[c];
            out[used++] = ' ';
        }
        std::memcpy(out + used, kOpen, size_t(kOpenLength));
        used += kOpenLength;
        if (keyLength > 0)
            std::memcpy(out + used, keyBytes, size_t(keyLength));
        used += keyLength;
        out[used++] = ')';
        Entry e = entryOf(start, used - start);
        e.key = key;
        m_entries.push_back(e);
    }
    m_text.resize(used);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return fail(rc);
    sortAll();
    return {};
}

void ItemCaptionList::assign(const QStringList& captions)
{
    clear();
    m_entries.reserve(size_t(captions.size()));
    for (const QString& c : captions) {
        const QByteArray utf8 = c.toUtf8();
        Entry e = append(utf8.constData(), utf8.size());
        e.key = keyOfItemCaption(c).value_or(0);
        m_entries.push_back(e);
    }
    sortAll();
}

qsizetype ItemCaptionList::insertionPoint(const QString& caption) const
{
    const QByteArray utf8 = caption.toUtf8();
    const bool wide = !isAscii(utf8.constData(), utf8.size());
    auto probeBefore = [&](const Entry& e) {   // caption before e
        if (!wide && !(e.length & kWide))
            return lessAscii(QByteArrayView(utf8), bytes(e));
        return lessWithoutLetterCase(caption, QString::fromUtf8(bytes(e)));
    };
    qsizetype low = 0, high = size();
    while (low < high) {
        const qsizetype mid = low + (high - low) / 2;
        if (probeBefore(m_entries[size_t(mid)]))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

qsizetype ItemCaptionList::find(const QString& caption) const
{
    const QByteArray utf8 = caption.toUtf8();
    const bool wide = !isAscii(utf8.constData(), utf8.size());
    auto entryBefore = [&](const Entry& e) {   // e before caption
        if (!wide && !(e.length & kWide))
            return lessAscii(bytes(e), QByteArrayView(utf8));
        return lessWithoutLetterCase(QString::fromUtf8(bytes(e)), caption);
    };
    // The first entry not before caption, then the entries equal to it in
    // the order (an exact match can only be among them).
    qsizetype low = 0, high = size();
    while (low < high) {
        const qsizetype mid = low + (high - low) / 2;
        if (entryBefore(m_entries[size_t(mid)]))
            low = mid + 1;
        else
            high = mid;
    }
    for (qsizetype row = low; row < size(); ++row) {
        const QByteArrayView entry = bytes(m_entries[size_t(row)]);
        if (entry == QByteArrayView(utf8))
            return row;
        if (lessWithoutLetterCase(caption, QString::fromUtf8(entry)))
            break;
    }
    return -1;
}

qsizetype ItemCaptionList::insert(const QString& caption)
{
    const qsizetype at = insertionPoint(caption);
    insertAt(at, caption);
    return at;
}

void ItemCaptionList::insertAt(qsizetype at, const QString& caption)
{
    insertAt(at, caption, keyOfItemCaption(caption).value_or(0));
}

void ItemCaptionList::insertAt(qsizetype at, const QString& caption, qint64 key)
{
    const QByteArray utf8 = caption.toUtf8();
    Entry e = append(utf8.constData(), utf8.size());
    e.key = key;
    m_entries.insert(m_entries.begin() + at, e);
}

void ItemCaptionList::removeAt(qsizetype row)
{
    m_wasted += qsizetype(m_entries[size_t(row)].length & ~kWide);
    m_entries.erase(m_entries.begin() + row);
    compactIfWasteful();
}

void ItemCaptionList::compactIfWasteful()
{
    if (m_wasted < (1 << 20) || m_wasted * 2 < m_text.size())
        return;
    QByteArray text;
    text.reserve(m_text.size() - m_wasted + kSpareText);
    for (Entry& e : m_entries) {
        const QByteArrayView b = bytes(e);
        e.offset = quint32(text.size());
        text.append(b);
    }
    m_text = std::move(text);
    m_wasted = 0;
}

qsizetype ItemCaptionList::firstContaining(const QString& text, qsizetype count) const
{
    count = count < 0 ? size() : std::min(count, size());
    if (text.isEmpty())
        return count > 0 ? 0 : -1;
    // A caption holds the text exactly when its UTF-8 holds the text's.
    const QByteArray wanted = text.toUtf8();
    const auto holds = [&](const Entry& e) {
        const QByteArrayView entry = bytes(e);
        return memmem(entry.data(), size_t(entry.size()), wanted.constData(), size_t(wanted.size())) != nullptr;
    };
    // A long list is searched in the one text buffer first: the places
    // where the text stands are few, and an entry holds the text when one
    // of them lies within it. Too many places: each entry on its own.
    constexpr qsizetype kSearchBufferFrom = 4096;
    constexpr size_t kMostPlaces = 4096;
    std::vector<quint32> places;
    bool fewPlaces = count >= kSearchBufferFrom;
    for (const char* from = m_text.constData(), *end = from + m_text.size(); fewPlaces && from < end;) {
        const void* hit = memmem(from, size_t(end - from), wanted.constData(), size_t(wanted.size()));
        if (!hit)
            break;
        const char* at = static_cast<const char*>(hit);
        places.push_back(quint32(at - m_text.constData()));
        fewPlaces = places.size() <= kMostPlaces;
        from = at + 1;
    }
    if (!fewPlaces) {
        for (qsizetype i = 0; i < count; ++i)
            if (holds(m_entries[size_t(i)]))
                return i;
        return -1;
    }
    if (places.empty())
        return -1;
    const quint32 needed = quint32(wanted.size());
    for (qsizetype i = 0; i < count; ++i) {
        const Entry& e = m_entries[size_t(i)];
        const quint32 length = e.length & ~kWide;
        if (length < needed)
            continue;
        // The first place at or after the entry's start must end within it.
        const auto p = std::lower_bound(places.begin(), places.end(), e.offset);
        if (p != places.end() && *p <= e.offset + (length - needed))
            return i;
    }
    return -1;
}

// ---- ItemCaptionModel --------------------------------------------------------

ItemCaptionModel::ItemCaptionModel(QObject* parent) : QAbstractListModel(parent) {}

int ItemCaptionModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_list.size());
}

QVariant ItemCaptionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_list.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return m_list.caption(index.row());
}

db::ReadDone ItemCaptionModel::reload(db::Connection& conn)
{
    // Read beside the entries shown: a read that fails changes none.
    ItemCaptionList read;
    db::ReadDone done = read.read(conn);
    if (done.failed())
        return done;
    beginResetModel();
    m_list = std::move(read);
    endResetModel();
    return done;
}

void ItemCaptionModel::assign(const QStringList& captions)
{
    beginResetModel();
    m_list.assign(captions);
    endResetModel();
}

void ItemCaptionModel::clear()
{
    beginResetModel();
    m_list.clear();
    endResetModel();
}

int ItemCaptionModel::insertItem(const QString& caption, qint64 key)
{
    const qsizetype at = m_list.insertionPoint(caption);
    beginInsertRows({}, int(at), int(at));
    m_list.insertAt(at, caption, key);
    endInsertRows();
    return int(at);
}

bool ItemCaptionModel::removeItem(qint64 key)
{
    const qsizetype row = m_list.findKey(key);
    if (row < 0)
        return false;
    beginRemoveRows({}, int(row), int(row));
    m_list.removeAt(row);
    endRemoveRows();
    return true;
}

} // namespace arq
