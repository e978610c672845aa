#include "lookups/combo_lists.h"

#include "platform/db/recordset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringListModel>

#include <algorithm>

namespace arq {

QString nullToSpace(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral(" ");
    return value.toString();
}

namespace {

// QString::compare(a, b, Qt::CaseInsensitive) < 0, with a fast walk over
// the ASCII part the texts of a long list mostly have; at the first unit
// beyond ASCII the full comparison decides.
bool lessWithoutLetterCase(const QString& a, const QString& b)
{
    const auto* pa = reinterpret_cast<const char16_t*>(a.constData());
    const auto* pb = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = pa[i];
        char16_t cb = pb[i];
        if ((ca | cb) >= 0x80)
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        if (ca == cb)
            continue;
        if (ca >= u'A' && ca <= u'Z')
            ca = char16_t(ca + (u'a' - u'A'));
        if (cb >= u'A' && cb <= u'Z')
            cb = char16_t(cb + (u'a' - u'A'));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

} // namespace

void sortWithoutLetterCase(QStringList& entries)
{
    std::stable_sort(entries.begin(), entries.end(), lessWithoutLetterCase);
}

void configureLookupCombo(QComboBox* combo)
{
    if (!combo)
        return;
    if (combo->insertPolicy() != QComboBox::NoInsert)
        combo->setInsertPolicy(QComboBox::NoInsert);
    if (combo->isEditable() && combo->completer())
        combo->setCompleter(nullptr);
}

void replaceComboEntries(QComboBox* combo, QStringList entries, bool sorted)
{
    if (sorted)
        sortWithoutLetterCase(entries);
    const QSignalBlocker blocker(combo);
    // A plain string model fills in one step, also for very long lists.
    auto* model = qobject_cast<QStringListModel*>(combo->model());
    if (!model) {
        model = new QStringListModel(combo);
        combo->setModel(model);
    }
    model->setStringList(entries);
    combo->setCurrentIndex(-1);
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
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(index);
    if (combo->isEditable())
        combo->setEditText(text);
}

bool fillLookupCombo(QComboBox* combo, db::Recordset* rs, const QString& column, bool sorted,
                     const std::function<void(const db::Recordset&)>& onRow)
{
    if (!combo || !rs || !rs->isOpen())
        return false;
    configureLookupCombo(combo);
    const QString kept = comboText(combo);
    QStringList entries;
    if (rs->recordCount() > 0) {
        rs->moveFirst();
        const int field = rs->fieldIndex(column);
        if (field < 0)
            return false;
        entries.reserve(int(rs->recordCount()));
        while (!rs->eof()) {
            entries.append(nullToSpace(rs->value(field)));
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
