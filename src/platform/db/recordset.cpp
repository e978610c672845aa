/*
 * Keeps the rows of a SELECT as a snapshot and gives a cursor, edits, searches, a filter and a
 * sort over it. Rows stay in the store under raw numbers; view lists the raw numbers shown, in
 * order, posOf leads back from a raw number to its place, and cur is a place in view, -1 before
 * the first row and the view's size after the last. Values set gather in pending until update()
 * writes them, which moves, finds and changes of filter or sort do first. Rows left unread by
 * openDeferred() are fetched through readDeferred() when a method needs them.
 */
#include "platform/db/recordset_impl.h"
#include "platform/db/value_compare.h"
#include <algorithm>

namespace arq::db {

using namespace detail;

// ---------------------------------------------------------------- Recordset

Recordset::Recordset() : d(std::make_unique<Impl>()) {}
Recordset::~Recordset()
{
    // Listeners learn that the rows are gone; the token has expired by then.
    d->token.reset();
    d->notify(true);
    d->notify(false);
}

void Recordset::takeRowsOf(Recordset& read)
{
    if (&read == this)
        return;
    d->notify(true);
    // What the two read trades places; who they are (their life tokens and
    // listeners) stays with each.
    std::swap(d, read.d);
    std::swap(d->token, read.d->token);
    std::swap(d->listeners, read.d->listeners);
    // The id counter goes with the listeners: left behind, a later addResetListener() could hand
    // out an id that a listener already has.
    std::swap(d->nextListener, read.d->nextListener);
    read.d->notify(true);
    read.d->notify(false);
    d->notify(false);
}

std::weak_ptr<const void> Recordset::lifeToken() const { return d->token; }
quint64 Recordset::rowsVersion() const { return d->version; }

// Filter and sort belong to the SELECT read before and are dropped here. reopen() alone keeps
// them, which is how requery() carries them over to the new rows.
ReadDone Recordset::open(Connection& conn, const QString& sql, const QVariantList& params)
{
    d->readFailed = false;
    d->filter = nullptr;
    d->sortSpec.clear();
    d->sortNames.clear();
    d->sortDesc.clear();
    // A read that fails leaves the recordset closed with its cause; a
    // requery reads again.
    d->readFailed = !reopen(conn, sql, params);
    return readDone();
}

// Passes false for readRows, so the rows wait until a method that needs them calls readDeferred().
bool Recordset::openDeferred(Connection& conn, const QString& sql, const QVariantList& params)
{
    d->filter = nullptr;
    d->sortSpec.clear();
    d->sortNames.clear();
    d->sortDesc.clear();
    return reopen(conn, sql, params, false);
}

bool Recordset::rowsRead() const { return d->open && !d->deferred; }
QVariantList Recordset::parameters() const { return d->params; }

bool Recordset::reopen(Connection& conn, const QString& sql, const QVariantList& params, bool readRows)
{
    // Listeners hear true while the old rows still stand, and false after success and failure
    // alike, so the two calls stay paired.
    d->notify(true);
    d->open = false;
    d->deferred = false;
    d->mode = EditMode::None;
    d->pending.clear();
    d->conn = &conn;
    // What a requery reads again, should this read fail.
    d->sql = sql;
    d->params = params;
    const bool ok = d->loadWaiting(conn, sql, params, readRows);
    if (ok) {
        d->rebuildView(*this);
    } else {
        d->fields.clear();
        d->view.clear();
        d->posOf.clear();
        d->store.release();
        d->rawRows = 0;
        d->cur = -1;
    }
    d->notify(false);
    return ok;
}

bool Recordset::openTable(Connection& conn, const QString& table)
{
    return !open(conn, QStringLiteral("SELECT * FROM ") + quoteIdent(table)).failed();
}

ReadDone Recordset::readDone() const
{
    if (d->readFailed)
        return ReadFailed{d->err};
    return {};
}

// A closed recordset tries again if its read failed and is refused otherwise; a deferred one is
// prepared again without its rows; an open one is read anew unless the database still has the
// stamp of the last read.
ReadDone Recordset::requery()
{
    if (!d->open) {
        if (d->readFailed && d->conn) {
            d->readFailed = !reopen(*d->conn, d->sql, d->params);
            return readDone();
        }
        d->err = closedError();
        return ReadFailed{d->err};
    }
    // A recordset whose rows were never read stays so: it is opened again.
    if (d->deferred) {
        if (reopen(*d->conn, d->sql, d->params, false))
            return {};
        return ReadFailed{d->err};
    }
    // Rows read while the database stood as it stands now are the rows a
    // new read would give: only the edit state and the order are renewed.
    if (d->readAt && d->readAt == d->stampNow()) {
        d->notify(true);
        // An edit in progress is dropped unwritten, as reopen() does it, so a requery treats it
        // alike on either path.
        d->mode = EditMode::None;
        d->pending.clear();
        d->err.clear();
        d->conn->setLastError({});
        d->rebuildView(*this);
        d->notify(false);
        return {};
    }
    // Fields of the old snapshot name the Sort; they must exist after too.
    d->readFailed = !reopen(*d->conn, d->sql, d->params);
    return readDone();
}

bool Recordset::rowsCurrent() const
{
    // A missing stamp counts as not current: deleteCurrent() and close() reset it, and an empty
    // one must not pass for a match.
    return d->open && !d->deferred && d->mode == EditMode::None && d->readAt && d->readAt == d->stampNow();
}

void Recordset::close()
{
    d->notify(true);
    d->open = false;
    // With readFailed off, requery() after a close() is refused instead of reading the old SELECT
    // again.
    d->readFailed = false;
    d->deferred = false;
    d->fields.clear();
    d->fieldRef.clear();
    d->byName.clear();
    d->byExactName.clear();
    d->refs.clear();
    d->store.release();
    d->readAt.reset();
    d->forgetIndexes();
    d->touch();
    d->deleted.clear();
    d->view.clear();
    d->posOf.clear();
    d->rawRows = 0;
    d->cur = -1;
    d->mode = EditMode::None;
    d->pending.clear();
    d->notify(false);
}

RecordsetState Recordset::state() const { return d->open ? RecordsetState::Open : RecordsetState::Closed; }
QString Recordset::source() const { return d->sql; }
Connection* Recordset::connection() const { return d->conn; }

// An empty view is both bof and eof. A new row, or a deleted one under the cursor, is neither,
// since cur does not name it.
bool Recordset::bof() const
{
    d->readDeferred(*this);
    if (!d->open) return true;
    if (d->mode == EditMode::Add || d->onDeleted) return false;
    return d->view.isEmpty() || d->cur < 0;
}

bool Recordset::eof() const
{
    d->readDeferred(*this);
    if (!d->open) return true;
    if (d->mode == EditMode::Add || d->onDeleted) return false;
    return d->view.isEmpty() || d->cur >= d->view.size();
}

qint64 Recordset::recordCount() const
{
    d->readDeferred(*this);
    return d->open ? d->view.size() : -1;
}

// Counts from 1, with negative codes where no row has a place: -3 when closed, adding or on a
// deleted row, -1 before the first row or with no rows, -2 after the last. With cur 4 of 10 rows
// it gives 5.
qint64 Recordset::absolutePosition() const
{
    d->readDeferred(*this);
    if (!d->open || d->onDeleted || d->mode == EditMode::Add) return -3;
    if (d->view.isEmpty() || d->cur < 0) return -1;
    if (d->cur >= d->view.size()) return -2;
    return d->cur + 1;
}

// A pending edit is written before the cursor moves; a refused write keeps
// the cursor where it is.
static bool flushBeforeMove(Recordset& rs, EditMode mode)
{
    // mode is a copy from before the call, because update() sets the live one to None once it has
    // written. With no edit open, the move goes on whatever update() answers.
    return rs.update() || mode == EditMode::None;   // update() also clears the last error
}

void Recordset::setAbsolutePosition(qint64 pos)
{
    d->readDeferred(*this);
    if (!d->ready()) return;
    if (!flushBeforeMove(*this, d->mode)) return;
    // Positions count from 1. One out of range leaves the cursor where it was, though a pending
    // edit has been written by then.
    if (pos < 1 || pos > d->view.size()) { d->err = bofEofError(); return; }
    d->onDeleted = false;
    d->cur = pos - 1;
}

void Recordset::moveFirst()
{
    d->readDeferred(*this);
    if (!d->ready()) return;
    if (!flushBeforeMove(*this, d->mode)) return;
    d->onDeleted = false;
    d->cur = d->view.isEmpty() ? -1 : 0;
}

void Recordset::moveLast()
{
    d->readDeferred(*this);
    if (!d->ready()) return;
    if (!flushBeforeMove(*this, d->mode)) return;
    d->onDeleted = false;
    d->cur = d->view.isEmpty() ? -1 : d->view.size() - 1;
}

void Recordset::moveNext() { move(1); }
void Recordset::movePrevious() { move(-1); }

void Recordset::move(qint64 n)
{
    d->readDeferred(*this);
    if (!d->ready()) return;
    if (!flushBeforeMove(*this, d->mode)) return;
    const qint64 size = d->view.size();
    qint64 target;
    // With rows A, B, C, D and B deleted, cur stays 1 and now names C: move(1) gives 1 + 1 - 1 =
    // 1, which is C, and move(-1) gives 0, which is A.
    if (d->onDeleted) {
        // The deleted row sat just before the row now at cur.
        target = n > 0 ? d->cur + n - 1 : d->cur + n;
        d->onDeleted = false;
    } else {
        if ((n > 0 && eof()) || (n < 0 && bof())) { d->err = bofEofError(); return; }
        target = d->cur + n;
    }
    // A step too far stops just outside the rows without an error: with 3 rows, cur 1 and n 5, the
    // target 6 becomes 3 and eof() holds. Another moveNext() is then refused.
    d->cur = std::clamp<qint64>(target, -1, size);
}

// A bookmark is the raw row number, not the place in the view, so it still finds its row after the
// sort or filter changes.
Recordset::Bookmark Recordset::bookmark() const
{
    d->readDeferred(*this);
    return d->hasCurrent() ? d->curRaw() : -1;
}

void Recordset::setBookmark(Bookmark b)
{
    d->readDeferred(*this);
    if (!d->ready()) return;
    if (!flushBeforeMove(*this, d->mode)) return;
    d->onDeleted = false;
    // A deleted row has -1 in posOf, and a bookmark out of range is treated the same: the cursor
    // goes past the last row.
    const qint64 i = b >= 0 && b < d->posOf.size() ? d->posOf[b] : -1;
    d->cur = i >= 0 ? i : d->view.size();
}

int Recordset::fieldCount() const { return int(d->fields.size()); }

const FieldInfo& Recordset::fieldInfo(int i) const
{
    static const FieldInfo none;
    return i >= 0 && i < d->fields.size() ? d->fields[i] : none;
}

int Recordset::fieldIndex(const QString& name) const
{
    // Most callers name a field as the result spells it: found without
    // making a text of small letters.
    const auto exact = d->byExactName.constFind(name);
    if (exact != d->byExactName.cend())
        return exact.value();
    QString n = name;
    // Brackets around the whole name are taken off before the look-up in small letters, so [Title]
    // finds title. An unknown name gives -1 and sets no error.
    if (n.size() >= 2 && n.startsWith(u'[') && n.endsWith(u']'))
        n = n.mid(1, n.size() - 2);
    return d->byName.value(n.toLower(), -1);
}

QVariant Recordset::value(int i) const
{
    d->readDeferred(*this);
    if (!d->open) { d->err = closedError(); return QVariant(); }
    if (i < 0 || i >= d->fields.size()) {
        d->err = itemNotFound();
        return QVariant();
    }
    if (d->mode != EditMode::None && d->pending.contains(i))
        return d->pending.value(i);
    // A new row has no cells in the store yet, so a field not set reads as Null. Going on would
    // look at the row the cursor stood on before addNew().
    if (d->mode == EditMode::Add)
        return QVariant();
    if (!d->hasCurrent()) { d->err = bofEofError(); return QVariant(); }
    return fromStorage(d->fields[i].type, d->cell(d->curRaw(), i));
}

QVariant Recordset::value(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0) {
        d->err = itemNotFound(name);
        return QVariant();
    }
    return value(i);
}

bool Recordset::isNull(const QString& name) const { return isNullValue(value(name)); }

QString Recordset::text(const QString& name) const
{
    const QVariant v = value(name);
    if (isNullValue(v))
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("M/d/yyyy"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
    return v.toString();
}

void Recordset::setValue(int i, const QVariant& v)
{
    d->readDeferred(*this);
    if (!d->ready()) return;
    if (i < 0 || i >= d->fields.size()) {
        d->err = itemNotFound();
        return;
    }
    // The first value set starts the edit; in a new row the mode stays Add. Nothing is written to
    // the database until update().
    if (d->mode == EditMode::None) {
        if (!d->hasCurrent()) { d->err = bofEofError(); return; }
        d->mode = EditMode::InProgress;
    }
    d->pending.insert(i, v);
}

// The index of a named field, or -1 with ErrItemNotFound set.
static int knownField(const Recordset& rs, const QString& name, DbError& err)
{
    const int i = rs.fieldIndex(name);
    if (i < 0)
        err = itemNotFound(name);
    return i;
}

void Recordset::setValue(const QString& name, const QVariant& v)
{
    if (const int i = knownField(*this, name, d->err); i >= 0)
        setValue(i, v);
}

QVariant Recordset::valueAt(qint64 row, int field) const
{
    d->readDeferred(*this);
    if (!d->open || row < 0 || row >= d->view.size() || field < 0 || field >= d->fields.size())
        return QVariant();
    return fromStorage(d->fields[field].type, d->cell(d->view[row], field));
}

QVariant Recordset::rawRowValue(qint64 rawRow, int field) const
{
    d->readDeferred(*this);
    // Takes a raw row number and passes by the view, so a filter can ask for rows that are not
    // shown.
    if (!d->open || rawRow < 0 || rawRow >= d->rawRows || field < 0 || field >= d->fields.size())
        return QVariant();
    return fromStorage(d->fields[field].type, d->cell(rawRow, field));
}

bool Recordset::isFieldUpdatable(int field) const
{
    return field >= 0 && field < d->fieldRef.size() && d->fieldRef[field] >= 0
           && d->refs[d->fieldRef[field]].writable();
}

// ---------------------------------------------------------------- Find, Filter, Sort

bool Recordset::find(const QString& field, const QString& op, const QVariant& value, bool skipCurrent)
{
    d->readDeferred(*this);
    const int f = knownField(*this, field, d->err);
    if (f < 0)
        return false;
    // The value in the field's own form (a date typed as text compares as a date).
    QVariant storage;
    const QVariant target = toStorageChecked(d->fields[f].type, value, &storage)
                                ? fromStorage(d->fields[f].type, storage) : value;
    // A whole number looked for in a field of whole numbers: through the
    // field's value index instead of a walk over the rows.
    const FieldType type = d->fields[f].type;
    const bool wholeField = type == FieldType::Long || type == FieldType::AutoNumber
                            || type == FieldType::Integer || type == FieldType::Byte;
    // Other operators and targets, and fields for which indexOf() gives no index, are left to the
    // walk in findIf().
    if (wholeField && op.trimmed() == u"=" && target.typeId() == QMetaType::LongLong) {
        if (!d->ready()) return false;
        if (!flushBeforeMove(*this, d->mode)) return false;
        if (const auto* index = d->indexOf(f)) {
            // On a deleted row cur already names the row after it, so skipCurrent must add nothing
            // or that row would be missed.
            const qint64 start =
                d->onDeleted ? d->cur : std::max<qint64>(d->cur, 0) + (skipCurrent ? 1 : 0);
            d->onDeleted = false;
            const qint64 wanted = target.toLongLong();
            qint64 best = -1;
            // The index does not follow the view's order, so the lowest place at or after start is
            // kept. Matches at 7, 2 and -1 with start 3 give 7; -1 is a row not in the view.
            for (auto it = index->constFind(wanted); it != index->cend() && it.key() == wanted; ++it) {
                const qint64 at = d->posOf.value(it.value(), -1);
                if (at >= start && (best < 0 || at < best))
                    best = at;
            }
            d->cur = best >= 0 ? best : d->view.size();
            return best >= 0;
        }
    }
    // LIKE gets the value as passed, because turning a pattern into the field's type could change
    // it.
    return findIf([&](const Recordset& rs) {
        return matchesOp(fromStorage(rs.d->fields[f].type, rs.d->cell(rs.d->curRaw(), f)), op,
                         op.compare(u"LIKE", Qt::CaseInsensitive) == 0 ? value : target);
    }, skipCurrent);
}

// Works without moving the cursor, writing a pending edit or setting an error for an unknown name.
// The place counts from 0; -1 means none.
qint64 Recordset::positionOf(const QString& field, qint64 value) const
{
    d->readDeferred(*this);
    const int f = fieldIndex(field);
    if (!d->open || f < 0)
        return -1;
    if (const auto* index = d->indexOf(f)) {
        qint64 best = -1;
        for (auto it = index->constFind(value); it != index->cend() && it.key() == value; ++it) {
            const qint64 at = d->posOf.value(it.value(), -1);
            if (at >= 0 && (best < 0 || at < best))
                best = at;
        }
        return best;
    }
    const QVariant wanted(value);
    for (qint64 i = 0; i < d->view.size(); ++i)
        if (matchesOp(valueAt(i, f), QStringLiteral("="), wanted))
            return i;
    return -1;
}

bool Recordset::findIf(const std::function<bool(const Recordset&)>& pred, bool skipCurrent)
{
    d->readDeferred(*this);
    if (!d->ready()) return false;
    if (!flushBeforeMove(*this, d->mode)) return false;
    qint64 start = d->onDeleted ? d->cur : std::max<qint64>(d->cur, 0) + (skipCurrent ? 1 : 0);
    d->onDeleted = false;
    for (qint64 i = start; i < d->view.size(); ++i) {
        // The cursor is put on the row before pred is asked, so pred can read it as the current
        // one. With no match it does not go back but ends past the last row.
        d->cur = i;
        if (pred(*this))
            return true;
    }
    d->cur = d->view.size();
    return false;
}

void Recordset::setFilter(const std::function<bool(const Recordset&, qint64)>& pred)
{
    d->readDeferred(*this);
    if (!d->ready()) return;
    if (!flushBeforeMove(*this, d->mode)) return;
    d->notify(true);
    d->filter = pred;
    d->rebuildView(*this);
    d->notify(false);
}

void Recordset::setFilter(const QString& field, const QVariant& value)
{
    const int f = knownField(*this, field, d->err);
    if (f < 0)
        return;
    // The name is captured and not the index, because a requery may bring the fields in another
    // order.
    const QString name = d->fields[f].name;
    setFilter([name, value](const Recordset& rs, qint64 raw) {
        return matchesOp(rs.rawRowValue(raw, rs.fieldIndex(name)), QStringLiteral("="), value);
    });
}

void Recordset::clearFilter() { setFilter(std::function<bool(const Recordset&, qint64)>()); }

void Recordset::setSort(const QString& sortSpec)
{
    if (!d->ready()) return;
    QStringList names;
    QVector<bool> desc;
    if (!detail::parseSortSpec(sortSpec, &names, &desc)) {
        d->err = {ErrSqlite, QStringLiteral("The Sort text '%1' is not valid.").arg(sortSpec)};
        return;
    }
    // The names are checked before anything changes, so a sort that is refused leaves the old
    // order and a pending edit as they were.
    for (const auto& n : names)
        if (fieldIndex(n) < 0) {
            d->err = itemNotFound(n);
            return;
        }
    if (!flushBeforeMove(*this, d->mode)) return;
    d->notify(true);
    d->sortSpec = sortSpec;
    d->sortNames = names;
    d->sortDesc = desc;
    d->rebuildView(*this);
    d->notify(false);
}

QString Recordset::sort() const { return d->sortSpec; }

namespace {

// The order of two cells as SQLite's ORDER BY gives it over a column
// declared COLLATE NOCASE.
int compareAsOrdered(const SnapshotStore& store, qint64 a, qint64 b, int f)
{
    // SQLite orders by kind before value: Null, numbers, text, blobs. Cells of different rank need
    // no further look, so the number 10 sorts before the text 9.
    auto rank = [&](qint64 row) {
        if (store.isNull(row, f))
            return 0;
        qsizetype n = 0;
        if (store.utf8(row, f, &n))
            return 2;
        const QVariant v = store.get(row, f);
        return v.typeId() == QMetaType::QByteArray ? 3 : 1;
    };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 0)
        return 0;
    if (ra == 1) {
        const QVariant va = store.get(a, f), vb = store.get(b, f);
        // Two whole numbers are compared as such, since a double cannot tell 9007199254740993 from
        // 9007199254740992. Other pairs of numbers go through double.
        if (va.typeId() == QMetaType::LongLong && vb.typeId() == QMetaType::LongLong)
            return va.toLongLong() < vb.toLongLong() ? -1 : (vb.toLongLong() < va.toLongLong() ? 1 : 0);
        return va.toDouble() < vb.toDouble() ? -1 : (vb.toDouble() < va.toDouble() ? 1 : 0);
    }
    if (ra == 3) {
        const QByteArray ba = store.get(a, f).toByteArray(), bb = store.get(b, f).toByteArray();
        return ba < bb ? -1 : (bb < ba ? 1 : 0);
    }
    qsizetype la = 0, lb = 0;
    const char* pa = store.utf8(a, f, &la);
    const char* pb = store.utf8(b, f, &lb);
    for (qsizetype i = 0; i < std::min(la, lb); ++i) {
        // The bytes must be unsigned: as signed char, UTF-8 bytes above 127 would sort before the
        // letters. Only A to Z are folded, as NOCASE does, so Ä and ä stay different.
        unsigned char ca = static_cast<unsigned char>(pa[i]), cb = static_cast<unsigned char>(pb[i]);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca + ('a' - 'A'));
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb + ('a' - 'A'));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

} // namespace

// Moves just the current row, by binary search, instead of sorting the view. The other rows must
// already stand in this order, and the order is not kept as the recordset's Sort.
bool Recordset::placeCurrentInOrder(const QString& orderBy)
{
    d->readDeferred(*this);
    if (!d->ready()) return false;
    QStringList names;
    QVector<bool> desc;
    if (!detail::parseSortSpec(orderBy, &names, &desc) || names.isEmpty()) {
        d->err = {ErrSqlite, QStringLiteral("The Sort text '%1' is not valid.").arg(orderBy)};
        return false;
    }
    QVector<int> idx;
    for (const auto& n : names) {
        const int f = knownField(*this, n, d->err);
        if (f < 0)
            return false;
        idx.append(f);
    }
    if (d->mode != EditMode::None || !d->hasCurrent()) {
        d->err = bofEofError();
        return false;
    }
    const qint64 raw = d->curRaw();
    const qint64 from = d->cur;
    auto before = [&](qint64 a, qint64 b) {   // a sorts before b
        for (int k = 0; k < idx.size(); ++k) {
            const int c = compareAsOrdered(d->store, a, b, idx[k]);
            if (c != 0)
                return desc[k] ? c > 0 : c < 0;
        }
        return false;
    };
    d->notify(true);
    // The row leaves the view first, because upper_bound needs the rest in order and this row may
    // be out of place. It lands after rows that compare equal.
    d->view.removeAt(from);
    const auto at = std::upper_bound(d->view.begin(), d->view.end(), raw, before);
    const qint64 to = at - d->view.begin();
    d->view.insert(to, raw);
    d->touch();
    // Only the places between the old and the new one have shifted. From 1 to 3, places 1, 2 and 3
    // are renumbered; the end, 4, is not included.
    d->renumber(std::min(from, to), std::max(from, to) + 1);
    d->cur = to;
    d->notify(false);
    return true;
}

// ---------------------------------------------------------------- editing

EditMode Recordset::editMode() const { return d->mode; }

void Recordset::addNew()
{
    d->readDeferred(*this);
    if (!d->ready()) return;
    if (!flushBeforeMove(*this, d->mode)) return;
    d->curBeforeAdd = d->cur;
    d->mode = EditMode::Add;
    d->pending.clear();
}

bool Recordset::update()
{
    if (!d->ready()) return false;
    if (d->mode == EditMode::None)
        return true;
    // A refused insert keeps the mode and the pending values, so the caller can correct them and
    // call update() again or give up with cancelUpdate(). The same holds for an edit.
    if (d->mode == EditMode::Add) {
        d->notify(true);
        const bool ok = d->insertRow();
        if (ok) {
            d->mode = EditMode::None;
            d->pending.clear();
            d->onDeleted = false;
        }
        d->notify(false);
        return ok;
    }
    if (!d->hasCurrent()) {
        d->err = bofEofError();
        return false;
    }
    if (!d->writeEdit())
        return false;
    d->mode = EditMode::None;
    d->pending.clear();
    return true;
}

void Recordset::cancelUpdate()
{
    if (d->mode == EditMode::Add)
        d->cur = d->curBeforeAdd;
    d->mode = EditMode::None;
    d->pending.clear();
}

bool Recordset::deleteCurrent()
{
    d->readDeferred(*this);
    if (!d->ready()) return false;
    if (d->mode == EditMode::Add) {
        cancelUpdate();
        return true;
    }
    if (!d->hasCurrent()) { d->err = bofEofError(); return false; }
    // Over a join, the DELETE names only the first writable table.
    int ref = -1;
    for (int i = 0; i < d->refs.size() && ref < 0; ++i)
        if (d->refs[i].writable())
            ref = i;
    if (ref < 0) {
        d->err = {ErrNoBaseTable, QStringLiteral("The row cannot be deleted; the recordset has no base table.")};
        return false;
    }
    const qint64 raw = d->curRaw();
    // Reset before the statement runs, so that whatever its outcome a later requery() reads the
    // database again.
    d->readAt.reset();   // the rows no longer are the ones read
    QVariantList binds;
    const QString where = d->keyWhere(ref, raw, &binds);
    if (!d->conn->execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoteIdent(d->refs[ref].table), where), binds)) {
        d->err = d->conn->lastError();
        return false;
    }
    // A DELETE that matches nothing is no error to SQLite, so the count of changed rows is asked,
    // and right away, before another statement on the connection replaces it.
    if (sqlite3_changes(d->conn->handle()) == 0) {
        d->err = {ErrRowNotFound, QStringLiteral("Row cannot be located for updating. Some values may have been "
                                                 "changed since it was last read.")};
        return false;
    }
    d->notify(true);
    d->mode = EditMode::None;
    d->pending.clear();
    // The row is only marked in the store; taking it out would shift the raw numbers that
    // bookmarks, posOf and the value indexes use.
    d->deleted[raw] = 1;
    d->view.removeAt(d->cur);
    d->touch();
    d->posOf[raw] = -1;
    // Rows behind the deleted one have moved up by one. cur stays, so it names the row that
    // followed, and onDeleted tells move() and the finds so.
    d->renumber(d->cur, d->view.size());
    d->onDeleted = true;
    d->notify(false);
    return true;
}

qint64 Recordset::lastInsertKey() const { return d->lastKey; }
const DbError& Recordset::lastError() const { return d->err; }

// ---------------------------------------------------------------- grid access

qint64 Recordset::rawRowCount() const
{
    d->readDeferred(*this);
    // Counts the rows of the view, as recordCount() does, but gives 0 instead of -1 when closed.
    return d->open ? d->view.size() : 0;
}

QVariant Recordset::rawValue(qint64 visibleRow, int field) const
{
    d->readDeferred(*this);
    if (d->mode == EditMode::InProgress && visibleRow == d->cur && d->pending.contains(field))
        return d->pending.value(field);
    return valueAt(visibleRow, field);
}

bool Recordset::setRawValue(qint64 visibleRow, int field, const QVariant& v)
{
    d->readDeferred(*this);
    if (!d->ready()) return false;
    if (visibleRow < 0 || visibleRow >= d->view.size()) { d->err = bofEofError(); return false; }
    if (d->mode != EditMode::None && !update())
        return false;
    d->onDeleted = false;
    d->cur = visibleRow;
    setValue(field, v);
    if (d->err.isError())
        return false;
    if (!update()) {
        const DbError e = d->err;
        // The refused value is dropped, so the cell shows the stored one again and no edit stays
        // open to hold up later moves. lastError() still tells why.
        cancelUpdate();
        d->err = e;
        return false;
    }
    return true;
}

bool Recordset::deleteRow(qint64 visibleRow)
{
    d->readDeferred(*this);
    if (!d->ready()) return false;
    if (visibleRow < 0 || visibleRow >= d->view.size()) { d->err = bofEofError(); return false; }
    if (d->mode != EditMode::None && !update())
        return false;
    d->onDeleted = false;
    d->cur = visibleRow;
    if (!deleteCurrent())
        return false;
    d->onDeleted = false;
    // Unlike deleteCurrent(), this leaves the cursor on a row where there is one: the row that
    // followed, or the last. Deleting the third of 3 rows takes cur from 2 to 1; deleting the only
    // row gives -1.
    if (d->cur >= d->view.size())
        d->cur = d->view.size() - 1;
    return true;
}

int Recordset::addResetListener(const std::function<void(bool)>& fn)
{
    // Ids only count up, so the id of a removed listener is not given to a later one.
    const int id = d->nextListener++;
    d->listeners.insert(id, fn);
    return id;
}

void Recordset::removeResetListener(int id) { d->listeners.remove(id); }

} // namespace arq::db

