/*
 * Fills, searches and edits the entries of combo boxes. fillLookupCombo reads a recordset column
 * into a list, replaceComboEntries puts the list into a LookupListModel, and setComboText brings
 * back the text shown before. findComboEntry works with entries in whatever order, while
 * findSortedEntry, insertSortedEntry and removeSortedEntry halve the list and need it in the order
 * of sortWithoutLetterCase. The combo box's signals are blocked while its entries or text are
 * replaced, so listeners do not take a refill for a user's choice.
 */
#include "lookups/combo_lists.h"

#include "platform/db/recordset.h"
#include "platform/widgets/value_start.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringListModel>

#include <QHash>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace arq {

QString nullToSpace(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral(" ");
    return value.toString();
}

namespace {

// The entries of a lookup combo box, with a table from text to the first
// position holding it, so that showing a text in a list of many thousands
// of entries does not walk them all. The table is made on the first look-up
// and dropped whenever the entries change.
class LookupListModel : public QStringListModel {
public:
    explicit LookupListModel(QObject* parent) : QStringListModel(parent)
    {
        // A change can shift positions, so each of these signals drops the whole table. The signal
        // blockers further down silence the combo box, not this model, so the table is still
        // dropped during a refill.
        connect(this, &QAbstractItemModel::modelReset, this, [this] { m_positions.clear(); });
        connect(this, &QAbstractItemModel::layoutChanged, this, [this] { m_positions.clear(); });
        connect(this, &QAbstractItemModel::rowsInserted, this, [this] { m_positions.clear(); });
        connect(this, &QAbstractItemModel::rowsRemoved, this, [this] { m_positions.clear(); });
        connect(this, &QAbstractItemModel::rowsMoved, this, [this] { m_positions.clear(); });
        connect(this, &QAbstractItemModel::dataChanged, this, [this] { m_positions.clear(); });
    }

    int position(const QString& text) const
    {
        const QStringList entries = stringList();   // shared, not copied
        // An empty table stands for "not made yet", so no separate flag is kept.
        if (m_positions.isEmpty() && !entries.isEmpty()) {
            m_positions.reserve(entries.size());
            // Only the first position of a repeated text is kept: for "A", "B", "A" the table
            // answers 0 for "A", where a plain insert would leave 2.
            for (qsizetype i = 0; i < entries.size(); ++i)
                if (!m_positions.contains(entries[i]))
                    m_positions.insert(entries[i], int(i));
        }
        return m_positions.value(text, -1);
    }

private:
    // Mutable because position() is const yet makes the table when first asked.
    mutable QHash<QString, int> m_positions;
};

} // namespace

void sortWithoutLetterCase(QStringList& entries)
{
    // Each entry of plain ASCII has its capitals made small once, into one
    // buffer; two such entries then compare by their bytes, which orders
    // them as lessWithoutLetterCase does. Entries beyond ASCII compare with
    // lessWithoutLetterCase itself.
    const qsizetype n = entries.size();
    // Entry i takes the bytes of folded from start[i] up to start[i + 1], hence one element more
    // than entries: "Ab" and "c" give "abc" with starts 0, 2, 3.
    std::vector<qint64> start(size_t(n) + 1, 0);
    std::vector<char> ascii(size_t(n), 1);
    std::string folded;
    for (qsizetype i = 0; i < n; ++i) {
        const auto* p = reinterpret_cast<const char16_t*>(entries[i].constData());
        const qsizetype len = entries[i].size();
        start[size_t(i)] = qint64(folded.size());
        for (qsizetype c = 0; c < len; ++c) {
            char16_t ch = p[c];
            if (ch >= 0x80) {
                // The bytes already added for this entry are taken back, leaving it an empty
                // range. The cleared flag keeps that range from being compared.
                ascii[size_t(i)] = 0;
                folded.resize(size_t(start[size_t(i)]));
                break;
            }
            if (ch >= u'A' && ch <= u'Z')
                ch = char16_t(ch + (u'a' - u'A'));
            folded.push_back(char(ch));
        }
        start[size_t(i) + 1] = qint64(folded.size());
    }
    // Positions are sorted instead of the strings, so the offsets in start stay valid throughout;
    // the stable sort keeps entries that compare equal in their given order.
    std::vector<qsizetype> order(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        order[size_t(i)] = i;
    const char* base = folded.data();
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        // One entry beyond ASCII is enough to send the pair to the full comparison.
        if (!ascii[size_t(a)] || !ascii[size_t(b)])
            return lessWithoutLetterCase(entries[a], entries[b]);
        const qint64 la = start[size_t(a) + 1] - start[size_t(a)];
        const qint64 lb = start[size_t(b) + 1] - start[size_t(b)];
        const int c = std::memcmp(base + start[size_t(a)], base + start[size_t(b)], size_t(std::min(la, lb)));
        // When the common bytes are equal the shorter entry goes first, so "ab" comes before
        // "abc".
        return c != 0 ? c < 0 : la < lb;
    });
    QStringList sorted;
    sorted.reserve(n);
    // Each position occurs once in order, so each string is moved out once, after all comparisons
    // are done.
    for (qsizetype i : order)
        sorted.append(std::move(entries[i]));
    entries = std::move(sorted);
}

int findSortedEntry(const QComboBox* combo, const QString& text)
{
    if (!combo)
        return -1;
    // The caption list can answer only when the combo box shows column 0 at the top level of the
    // model; otherwise its positions need not be the combo's rows.
    if (const auto* captions = dynamic_cast<const ItemCaptionModel*>(combo->model());
        captions && combo->modelColumn() == 0 && !combo->rootModelIndex().isValid())
        return int(captions->list().find(text));
    const QAbstractItemModel* model = combo->model();
    const int column = combo->modelColumn();
    const QModelIndex root = combo->rootModelIndex();
    auto entry = [&](int row) { return model->index(row, column, root).data(Qt::DisplayRole).toString(); };
    // The first entry not before text, then the entries equal to it in the
    // order (an exact match can only be among them).
    int low = 0, high = model->rowCount(root);
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (lessWithoutLetterCase(entry(mid), text))
            low = mid + 1;
        else
            high = mid;
    }
    const int count = model->rowCount(root);
    // Entries differing only in letter case stand together in any order. For "ar" among "AR",
    // "Ar", "ar", "B" the halving stops at 0 and this walk returns 2; it gives up at the first
    // entry that sorts after text.
    for (int row = low; row < count; ++row) {
        const QString e = entry(row);
        if (e == text)
            return row;
        if (lessWithoutLetterCase(text, e))
            break;
    }
    return -1;
}

int insertSortedEntry(QComboBox* combo, const QString& text)
{
    QAbstractItemModel* model = combo->model();
    const int column = combo->modelColumn();
    const QModelIndex root = combo->rootModelIndex();
    // Finds the first entry that sorts after text, so equal ones stay in front: "ar" goes to
    // position 2 in "AR", "Ar", "B". combo must not be null.
    int low = 0, high = model->rowCount(root);
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (lessWithoutLetterCase(text, model->index(mid, column, root).data(Qt::DisplayRole).toString()))
            high = mid;
        else
            low = mid + 1;
    }
    const QSignalBlocker blocker(combo);
    // The new row is blank until setData fills it, so both steps run under the blocker.
    model->insertRow(low, root);
    model->setData(model->index(low, column, root), text, Qt::DisplayRole);
    return low;
}

bool removeSortedEntry(QComboBox* combo, const QString& text)
{
    // A null combo also gives -1 here, so it is never dereferenced below.
    const int row = findSortedEntry(combo, text);
    if (row < 0)
        return false;
    const QSignalBlocker blocker(combo);
    combo->model()->removeRow(row, combo->rootModelIndex());
    return true;
}

int findComboEntry(const QComboBox* combo, const QString& text)
{
    if (!combo)
        return -1;
    // The table counts rows of the whole string list, so it serves only column 0 at the top level.
    // LookupListModel has no Q_OBJECT macro, which is why dynamic_cast is used and not
    // qobject_cast.
    if (const auto* model = dynamic_cast<const LookupListModel*>(combo->model());
        model && combo->modelColumn() == 0 && !combo->rootModelIndex().isValid())
        return model->position(text);
    if (const auto* captions = dynamic_cast<const ItemCaptionModel*>(combo->model());
        captions && combo->modelColumn() == 0 && !combo->rootModelIndex().isValid())
        return int(captions->list().find(text));
    return combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void configureLookupCombo(QComboBox* combo)
{
    if (!combo)
        return;
    if (combo->insertPolicy() != QComboBox::NoInsert)
        combo->setInsertPolicy(QComboBox::NoInsert);
    // Qt gives an editable combo box a completer by default; setting null removes it.
    if (combo->isEditable() && combo->completer())
        combo->setCompleter(nullptr);
}

void replaceComboEntries(QComboBox* combo, QStringList entries, bool sorted)
{
    if (sorted)
        sortWithoutLetterCase(entries);
    const QSignalBlocker blocker(combo);
    // A plain string model fills in one step, also for very long lists.
    auto* model = dynamic_cast<LookupListModel*>(combo->model());
    // The model is made at the first fill and reused by later ones; the combo box is its parent
    // and deletes it.
    if (!model) {
        model = new LookupListModel(combo);
        combo->setModel(model);
    }
    model->setStringList(entries);
    // The text shown does not survive this, so a caller that wants to keep it must read it
    // beforehand, as fillLookupCombo does.
    combo->setCurrentIndex(-1);
}

QStringList comboEntries(const QComboBox* combo)
{
    if (!combo)
        return {};
    if (const auto* model = qobject_cast<const QStringListModel*>(combo->model());
        model && combo->modelColumn() == 0 && !combo->rootModelIndex().isValid())
        return model->stringList();   // shared, not copied
    QStringList entries;
    entries.reserve(combo->count());
    for (int i = 0; i < combo->count(); ++i)
        entries.append(combo->itemText(i));
    return entries;
}

QString comboText(const QComboBox* combo)
{
    if (!combo)
        return {};
    if (combo->isEditable() && combo->lineEdit())
        return combo->lineEdit()->text();
    return combo->currentText();
}

void setComboText(QComboBox* combo, const QString& text)
{
    if (!combo)
        return;
    const QSignalBlocker blocker(combo);
    // A text that is not among the entries is handed over with position -1.
    showValue(combo, text, findComboEntry(combo, text));
}

bool fillLookupCombo(QComboBox* combo, db::Recordset* rs, const QString& column, bool sorted,
                     const std::function<void(const db::Recordset&)>& onRow)
{
    if (!combo || !rs || !rs->isOpen())
        return false;
    configureLookupCombo(combo);
    // Must be read before replaceComboEntries clears it.
    const QString kept = comboText(combo);
    QStringList entries;
    if (rs->recordCount() > 0) {
        // The recordset may stand anywhere, for example after its last row from an earlier fill.
        rs->moveFirst();
        const int field = rs->fieldIndex(column);
        // An unknown column ends the fill before any entry is replaced, so the old list and text
        // stay.
        if (field < 0)
            return false;
        entries.reserve(int(rs->recordCount()));
        while (!rs->eof()) {
            entries.append(nullToSpace(rs->value(field)));
            // Rows arrive in the recordset's order, so with sorted the count of calls does not
            // give an entry's final position.
            if (onRow)
                onRow(*rs);
            rs->moveNext();
        }
    }
    replaceComboEntries(combo, entries, sorted);
    setComboText(combo, kept);
    return true;
}

} // namespace arq
