/*
 * Stores what the user enters on the Description page, field by field, in the current item's
 * Firearm row. One table describes the fields, and connectFields gives each control it finds a
 * FocusCommit whose store runs writeColumn. That picks the writer by the field's kind, and the
 * writer compares the control with the remembered value, checks the user's access, finds the row
 * and updates it. The remembered values change after a successful update, so a refused entry still
 * differs from them and stays pending. They must therefore be taken anew whenever the page shows
 * another item.
 */
#include "main_window/description_fields.h"
#include "core/write_access.h"
#include "core/rules/field_writes.h"

#include "lookups/combo_lists.h"
#include "lookups/rules/item_caption.h"
#include "lookups/lookup_fillers.h"
#include "core/current_item.h"
#include "core/item_shell.h"
#include "platform/session.h"
#include "core/options.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "platform/refused_value.h"
#include "platform/widgets/focus_commit.h"
#include "platform/widgets/nullable_date_picker.h"
#include "core/rules/access_levels.h"
#include "schema/schema.h"
#include "main_window/description_page.h"
#include "platform/widgets/value_start.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace arq {

namespace {

using L = LookupList;
using F = DescriptionValues;

// Runs a function on every event of a watched object (true: the event is eaten).
class EventHook : public QObject {
public:
    // The hook is a child of its owner and goes when the owner does, so callers create it with new
    // and keep no pointer. What the function captures has to live as long as the owner.
    EventHook(QObject* watched, QObject* owner, std::function<bool(QEvent*)> fn) : QObject(owner), m_fn(std::move(fn))
    {
        watched->installEventFilter(this);
    }
    // The function's result is handed straight to Qt: false lets the event go on to the watched
    // object, true ends it here. Both functions used below return false, so they observe events
    // without taking them away.
    bool eventFilter(QObject*, QEvent* e) override { return m_fn(e); }

private:
    std::function<bool(QEvent*)> m_fn;
};

// An editable combo hands the focus to its line edit, so comparing with the field alone would miss
// it. With no focus widget in the application the answer is false.
bool ownsFocus(const QWidget* field)
{
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == field || field->isAncestorOf(focused));
}

// The dynamic property that marks a combo whose text was typed since an
// entry was last chosen from its list (its list index counts as -1).
const char* const kTyped = "arqTyped";

// The table and list column name where a typed value is added, and the list names the recordset
// searched for it. The remembered text is passed as a pointer to member, so the shared table can
// serve the values of whichever page is writing.
DescriptionField comboField(const char* control, const char* column, const char* caption, bool emptyRefused,
                       const char* table, const char* listColumn, LookupList list,
                       bool rebuilds, bool renews, QString F::*remembered)
{
    DescriptionField f{QLatin1String(control), FieldKind::Combo, QLatin1String(column), QLatin1String(caption),
                       emptyRefused, QLatin1String(table), QLatin1String(listColumn), list,
                       rebuilds, renews};
    f.rememberedText = remembered;
    return f;
}

// Text fields have no lookup list and accept an empty text, and their remembered value is renewed
// after each successful write. The kind separates a single line from a plain text box, which are
// different widget classes to look up.
DescriptionField textField(const char* control, FieldKind kind, const char* column, const char* caption,
                      bool rebuilds, QString F::*remembered)
{
    DescriptionField f{QLatin1String(control), kind, QLatin1String(column), QLatin1String(caption), false,
                       QString(), QString(), std::nullopt, rebuilds, true};
    f.rememberedText = remembered;
    return f;
}

// A date needs two remembered members: the flag says whether there is a date at all, and the date
// counts while the flag is false.
DescriptionField dateField(const char* control, const char* column, const char* caption, QDateTime F::*remembered,
                      bool F::*noDate)
{
    DescriptionField f{QLatin1String(control), FieldKind::Date, QLatin1String(column), QLatin1String(caption), false, QString(), QString(), std::nullopt, false, true};
    f.rememberedDate = remembered;
    f.rememberedNoDate = noDate;
    return f;
}

// The remembered state is an int of 1 or 0, the same form that writeCheck stores in the column.
DescriptionField checkField(const char* control, const char* column, const char* caption, int F::*remembered)
{
    DescriptionField f{QLatin1String(control), FieldKind::Check, QLatin1String(column), QLatin1String(caption), false, QString(), QString(), std::nullopt, false, true};
    f.rememberedState = remembered;
    return f;
}

// The control names must equal the object names given in DescriptionPage's constructor, because
// controls are found by name; a name that matches nothing leaves its field unconnected. Each
// lookup list stands here once, which fillList relies on when it stops at the first match. A new
// field also needs a member in DescriptionValues, a line in rememberShownValues and a place in
// writingFields.
QList<DescriptionField> buildFields()
{
    constexpr auto Plain = FieldKind::PlainText;
    constexpr auto Line = FieldKind::Text;
    return {
        comboField("ComboManufacturer", "Manufacturer", "Manufacturer", true, "Manufacturer", "MFGCode",
              L::Manufacturer, true, true, &F::manufacturer),
        comboField("ComboImporter", "Importer", "Importer", false, "Importer", "IMPCode", L::Importer, true, true, &F::importer),
        comboField("ComboModel", "Model", "Model", false, "Model", "Model", L::Model, true, true,
              &F::model),
        textField("txtSerialNumber", Line, "SerialNo", "Serial No.", true, &F::serialNo),
        comboField("ComboType", "Type", "Type", false, "Type", "Type", L::Type, true, true,
              &F::type),
        comboField("ComboCalOrGauge", "CalOrGauge", "Caliber Or Gauge", false, "CalOrGauge", "CalOrGauge",
              L::CalOrGauge, true, true, &F::calOrGauge),
        dateField("dtManufactured", "DateManufactured", "Date Manufact", &F::manufactured,
             &F::manufacturedNull),
        comboField("ComboMetalFinish", "MetalFinish", "Metal Finish", true, "MetalFinish", "Finish", L::MetalFinish, false, true, &F::metalFinish),
        comboField("comboCondition", "ConditionCode", "Condition", false, "NRAConditions", "ConditionCode",
              L::Condition, false, true, &F::condition),
        textField("txtCustomTag", Line, "CustomTag", "Custom Tag No.", false, &F::customTag),
        comboField("ComboNationality", "Nationality", "Nationality", true, "Country", "LongName", L::Country, false, true, &F::nationality),
        comboField("ComboStockOrGripType", "StockOrGripType", "Stock/Grip Type", true, "StockOrGripType", "Type",
              L::StockOrGripType, false, true, &F::stockOrGripType),
        textField("txtHeadSpace", Line, "HeadSpace", "Head Space", false, &F::headSpace),
        textField("txtAppraisedValue", Line, "curValue", "Appraised Value", false, &F::appraisedValue),
        dateField("dtAppraised", "dateCurValue", "Appraisal Date", &F::appraised, &F::appraisedNull),
        comboField("comboAppraisedBy", "AppraisedBy", "Appraised By", false, "Appraiser", "appraiser", L::Appraiser, false, true, &F::appraisedBy),
        textField("txtInsuredValue", Line, "InsuredValue", "Insured Value", false, &F::insuredValue),
        comboField("ComboStorageLocation", "StorageLocation", "Storage Location", true, "StorageLocation", "Location",
              L::StorageLocation, false, true, &F::storageLocation),
        checkField("ChkCandR", "CandR", "C and R?", &F::candR),
        checkField("ChkAccessory", "Accessory", "Accessory?", &F::accessory),
        textField("txtConditionComments", Plain, "CondComments", "Condition Comments", false,
             &F::condComments),
        textField("txtComments", Plain, "Comments", "Notes", false, &F::comments),
    };
}

// Both the object name and the widget class must match, so asking for a QLineEdit under a combo's
// name gives nullptr. Callers use this to tell the kinds apart as well as to guard against an
// absent control.
template <class T> T* control(DescriptionPage& w, const DescriptionField& f)
{
    return w.findChild<T*>(f.control);
}

// Check boxes and dates yield an empty string here; their writers read the control's own value
// instead.
QString shownText(DescriptionPage& w, const DescriptionField& f)
{
    switch (f.kind) {
    case FieldKind::Combo: return comboText(control<QComboBox>(w, f));
    case FieldKind::Text:
        if (auto* e = control<QLineEdit>(w, f))
            return e->text();
        return {};
    case FieldKind::PlainText:
        if (auto* e = control<QPlainTextEdit>(w, f))
            return e->toPlainText();
        return {};
    default: return {};
    }
}

// Signals are blocked on the text boxes while a value is put back, so listeners do not take the
// program's change for the user's. The two casts of the else branches separate single-line from
// plain text boxes.
void showText(DescriptionPage& w, const DescriptionField& f, const QString& value)
{
    if (f.kind == FieldKind::Combo) {
        setComboText(control<QComboBox>(w, f), value);
    } else if (auto* e = control<QLineEdit>(w, f)) {
        const QSignalBlocker blocker(e);
        showValue(e, value);
    } else if (auto* p = control<QPlainTextEdit>(w, f)) {
        const QSignalBlocker blocker(p);
        p->setPlainText(value);
    }
}

// Whether a text shows the remembered value as the field formats it: an
// amount as an amount ("1200.990" shows 1200.99), every other text as it
// stands.
bool showsSameText(const DescriptionField& f, const QString& shown, const QString& remembered)
{
    if (shown == remembered)
        return true;
    // Column types come from the Firearm table's definition. A column that is unknown or not
    // Currency has already failed the exact comparison, so its text counts as changed.
    const db::ColumnDef* column = collectionColumn(QStringLiteral("Firearm"), f.column);
    if (!column || column->type != db::FieldType::Currency)
        return false;
    bool ok = false;
    // The number test comes before formatting. With "1200.99" remembered, " 1200.990 " is trimmed,
    // parses and formats to the same text, so nothing is written. An emptied box, "abc" or
    // "1,200.99" does not parse and counts as a change, which then goes to the writer.
    shown.trimmed().toDouble(&ok);
    return ok && moneyText(shown.trimmed()) == remembered;
}

// Whether the field shows its remembered value (stored at the item's load
// or by its last write), as the field formats it: nothing to write.
bool showsRemembered(DescriptionPage& w, const DescriptionValues& kept, const DescriptionField& f)
{
    // A check box or date picker that cannot be found counts as unchanged, so nothing is pending
    // for it. For dates the flag is looked at first: while it is set, the remembered date itself
    // plays no part in the comparison.
    switch (f.kind) {
    case FieldKind::Check:
        if (auto* box = control<QCheckBox>(w, f))
            return (box->isChecked() ? 1 : 0) == kept.*(f.rememberedState);
        return true;
    case FieldKind::Date:
        if (auto* picker = control<NullableDatePicker>(w, f))
            return picker->shows(kept.*(f.rememberedNoDate) ? std::nullopt
                                                             : std::optional<QDateTime>(kept.*(f.rememberedDate)));
        return true;
    default: return showsSameText(f, shownText(w, f), kept.*(f.rememberedText));
    }
}

// An entry of the combo's list is selected: chosen from the list and not
// typed over since.
bool listEntrySelected(const QComboBox* c)
{
    // The text is compared as well as the index because typing into an editable combo can leave
    // the index on the former entry. With "Blue" selected and "Blued" typed over it, the index
    // still points to "Blue" but the texts differ.
    return c && !c->property(kTyped).toBool() && c->currentIndex() >= 0
        && c->itemText(c->currentIndex()) == comboText(c);
}

// The current item's row, found again by the shown key should the
// recordset have moved; nullptr when there is none: no item is shown (the
// cause empty), the row could not be read (the read's cause: it is no
// missing item), or the item's row has left the collection, as when
// another program deleted it.
db::Recordset* currentItemRow(DescriptionPage& w, db::DbError& cause)
{
    // Three outcomes have to be told apart by the callers: a row, nullptr with an empty cause when
    // no item is shown, and nullptr with a cause when there is an item but no row to write to.
    CurrentItem& item = w.shell().currentItem();
    db::Recordset* rs = &item.row();
    if (!item.key())
        return nullptr;
    // A row closed by a read that failed is read again.
    if (!rs->isOpen() && rs->requery().failed()) {
        cause = rs->lastError();
        return nullptr;
    }
    const qint64 key = *item.key();
    if (rs->recordCount() > 0) {
        // The position is tested before the value is read, since a recordset before its first or
        // past its last row has no current row. When it already stands on the shown key, it is not
        // moved.
        if (!rs->bof() && !rs->eof() && rs->value(QStringLiteral("seqKey")).toLongLong() == key)
            return rs;
        // The search begins at the first row, so that an item lying before the present position is
        // found too.
        rs->moveFirst();
        if (rs->find(QStringLiteral("seqKey"), QStringLiteral("="), key))
            return rs;
    }
    // This point is reached with an open recordset that is either empty or holds no row with the
    // shown key.
    cause = {0, QStringLiteral("The item is no longer in the collection; another program may have deleted it.")};
    return nullptr;
}

// The refusal of a value with no row to store it in (nothing when no item
// is shown): the field keeps what was entered, pending.
StoreResult noItemRow(DescriptionPage& w, const DescriptionField& f, const QVariant& value, const db::DbError& cause)
{
    // An empty cause means that no item is shown, and the empty result tells the store that
    // nothing was refused. Otherwise the item is named by the shell's caption, as there is no row
    // to read one from.
    if (!cause.isError())
        return {};
    return RefusedValue{f.caption, w.shell().currentItem().caption().trimmed(), value, cause};
}

// Sets one column of the item row and updates it. On failure the pending
// change is cancelled and the refusal handed back, with the field, the item
// and the value, for the asker to tell or to stop the end.
StoreResult storeColumn(db::Recordset& rs, const DescriptionField& f, const QVariant& value)
{
    // Only this one column is set before the update, so a refusal concerns this field alone and
    // the values pending in other fields are not touched.
    rs.setValue(f.column, value);
    if (rs.update())
        return {};
    // The error is copied before the cancel, which is itself a call on the same recordset and
    // could replace it. The caption is read after the cancel, so the item is named by its stored
    // values and not by the refused one.
    const db::DbError error = rs.lastError();
    rs.cancelUpdate();
    return RefusedValue{f.caption, itemSelectCaption(rs).trimmed(), value, error};
}

// A typed value that the field's list lacks becomes a new row of the list.
void growLookupList(DescriptionPage& w, const DescriptionField& f, const QString& value)
{
    // Runs after the item's row has taken the value, so a failure here concerns the list alone. An
    // entry chosen from the list needs no search, and a list that is absent or closed is left as
    // it is.
    auto* c = control<QComboBox>(w, f);
    db::Recordset* rs = lookupRecordset(w.lookupLists(), f);
    if (!c || !rs || !rs->isOpen() || listEntrySelected(c))
        return;
    bool found = false;
    if (rs->recordCount() > 0) {
        rs->moveFirst();
        for (; !rs->eof(); rs->moveNext()) {
            const QVariant v = rs->value(f.lookupColumn);
            // Null rows are skipped, and the comparison is exact and case-sensitive: with "Blue"
            // in the list, a typed "blue" is not found and goes on to be added as an entry of its
            // own.
            if (!db::isNullValue(v) && v.toString() == value) {
                found = true;
                break;
            }
        }
        // The tool tip is set before the early return below, so it follows the typed condition
        // whether or not the list already holds it.
        if (f.control == QLatin1String("comboCondition"))
            c->setToolTip(getConditionDescription(*rs, value));
    }
    if (found)
        return;
    // The text is converted by the definition of the list's own column, which can differ from that
    // of the Firearm column the same text was just written to.
    const QVariant stored = storedTextValue(collectionColumn(f.lookupTable, f.lookupColumn), value);
    if (db::isNullValue(stored))
        return;   // a list holds no Null entry
    rs->addNew();
    rs->setValue(f.lookupColumn, stored);
    // A failed addition is told here and not returned as a refusal, because the item already holds
    // the value. The new row is cancelled so that it does not stay pending in the list's
    // recordset, and the list is read again in either case.
    if (!rs->update()) {
        const db::DbError error = rs->lastError();
        rs->cancelUpdate();
        showWriteError(QStringLiteral("The new entry of the %1 list").arg(f.caption), error, kListKept);
    }
    // A list not read again keeps the entries its combo box shows; its
    // recordset stays closed with the cause until its next read.
    if (rs->requery().failed())
        return;
    // The combo is filled from the rows just read, so the new entry can be chosen for the next
    // item.
    if (f.lookupList)
        w.fillList(*f.lookupList);
}

// The steps run from the cheapest test to the update, and each early return leaves the remembered
// text as it was. An empty result means that nothing was refused, not that something was written.
StoreResult writeText(DescriptionPage& w, DescriptionValues& kept, const DescriptionField& f)
{
    const QString value = shownText(w, f);
    QString& remembered = kept.*(f.rememberedText);
    // Comes first so that passing through an unchanged field neither asks for write access nor
    // touches the database.
    if (showsSameText(f, value, remembered))
        return {};
    // Clearing Manufacturer, for example, brings its old text back without a message. Clearing
    // Importer, whose table entry allows it, goes on and is stored.
    if (f.emptyRefused && value.isEmpty()) {
        showText(w, f, remembered);
        return {};
    }
    // A user with read-only access gets the remembered text back, so the field does not stay
    // pending and hold up a later move to another item.
    if (userIsReadOnly(w.shell().session())) {
        requireWriteAccess(w.shell().session());
        showText(w, f, remembered);
        return {};
    }
    db::DbError noRow;
    db::Recordset* rs = currentItemRow(w, noRow);
    if (!rs)
        return noItemRow(w, f, value, noRow);
    // The caption has to be read before the update, since the row's values make it up and the
    // update changes one of them. Receivers of itemCaptionWritten get this old caption.
    const QString oldCaption = f.rebuildsSelector ? itemSelectCaption(*rs) : QString();
    // A refusal leaves at once: the list does not grow, the remembered text stays and no caption
    // change is announced.
    if (StoreResult refused = storeColumn(*rs, f, storedTextValue(collectionColumn(QStringLiteral("Firearm"), f.column), value)))
        return refused;
    if (f.lookupList)
        growLookupList(w, f, value);
    // The typed mark is cleared after growLookupList, which reads it through listEntrySelected.
    // Cleared earlier, a typed text that equals the selected entry's would count as chosen and
    // skip the search of the list.
    if (auto* c = control<QComboBox>(w, f))
        c->setProperty(kTyped, false);
    if (f.renewsRemembered)
        remembered = value;
    // Sent last, when the row, the list and the remembered text already agree, so a receiver that
    // reads the page or the row finds the new state.
    if (f.rebuildsSelector)
        emit w.itemCaptionWritten(oldCaption);
    return {};
}

// Follows the order of writeText, without a lookup list or a caption to look after.
StoreResult writeCheck(DescriptionPage& w, DescriptionValues& kept, const DescriptionField& f)
{
    auto* box = control<QCheckBox>(w, f);
    if (!box)
        return {};
    const int state = box->isChecked() ? 1 : 0;
    int& remembered = kept.*(f.rememberedState);
    // This comparison also protects a CandR of -1: showItem shows it as a cleared box, 0 is
    // remembered, and 0 equals 0 here. Storing all pending fields therefore does not turn the -1
    // into 0.
    if (state == remembered)
        return {};
    if (userIsReadOnly(w.shell().session())) {
        requireWriteAccess(w.shell().session());
        const QSignalBlocker blocker(box);
        box->setChecked(remembered != 0);
        return {};
    }
    db::DbError noRow;
    db::Recordset* rs = currentItemRow(w, noRow);
    if (!rs)
        return noItemRow(w, f, state, noRow);
    if (StoreResult refused = storeColumn(*rs, f, state))
        return refused;
    // Renewed after the update has succeeded; until then the box differs from it and the click
    // stays pending.
    remembered = state;
    return {};
}

// A date and its absence are both values to store, so the picker's optional is carried through to
// the end instead of being replaced by some default date.
StoreResult writeDate(DescriptionPage& w, DescriptionValues& kept, const DescriptionField& f)
{
    auto* picker = control<NullableDatePicker>(w, f);
    if (!picker)
        return {};
    const std::optional<QDateTime> value = picker->value();
    bool& rememberedNoDate = kept.*(f.rememberedNoDate);
    QDateTime& rememberedDate = kept.*(f.rememberedDate);
    if (showsRemembered(w, kept, f))
        return {};
    if (userIsReadOnly(w.shell().session())) {
        requireWriteAccess(w.shell().session());
        // Without a remembered date the picker is emptied again; the date member is passed on only
        // when the flag says that it holds one.
        picker->setValue(rememberedNoDate ? std::nullopt : std::optional<QDateTime>(rememberedDate));
        return {};
    }
    db::DbError noRow;
    db::Recordset* rs = currentItemRow(w, noRow);
    // A refusal carries the date as ISO text, or an empty variant when the user had removed it.
    if (!rs)
        return noItemRow(w, f, value ? QVariant(value->date().toString(Qt::ISODate)) : QVariant(), noRow);
    // Dates are stored in ISO form, the text column DateManufactured included.
    QVariant stored;
    // Without a date, the variant stays empty and the column is set to Null. Otherwise the
    // column's type decides: 5 March 2020 goes into a Date column as a date and into a text column
    // as "2020-03-05". The time of day is dropped in both.
    if (value) {
        const db::ColumnDef* def = collectionColumn(QStringLiteral("Firearm"), f.column);
        stored = (def && def->type == db::FieldType::Date) ? QVariant(value->date())
                                                           : QVariant(value->date().toString(Qt::ISODate));
    }
    if (StoreResult refused = storeColumn(*rs, f, stored))
        return refused;
    // When the date was removed, only the flag changes. The old date stays in its member but is
    // not consulted while the flag is set.
    rememberedNoDate = !value.has_value();
    if (value)
        rememberedDate = *value;
    return {};
}

// The value stored for the field shown again (Escape takes a typed or
// refused value back).
void showRemembered(DescriptionPage& w, const DescriptionValues& kept, const DescriptionField& f)
{
    // Nothing is written here: the control goes back to the remembered value, after which
    // showsRemembered finds no difference and the field is no longer pending.
    switch (f.kind) {
    case FieldKind::Check:
        if (auto* box = control<QCheckBox>(w, f)) {
            const QSignalBlocker blocker(box);
            box->setChecked(kept.*(f.rememberedState) != 0);
        }
        break;
    case FieldKind::Date:
        if (auto* picker = control<NullableDatePicker>(w, f))
            picker->setValue(kept.*(f.rememberedNoDate) ? std::nullopt
                                                        : std::optional<QDateTime>(kept.*(f.rememberedDate)));
        break;
    default:
        showText(w, f, kept.*(f.rememberedText));
        // The text shown is the stored one again, so the mark left by the user's typing no longer
        // applies.
        if (auto* c = control<QComboBox>(w, f))
            c->setProperty(kTyped, false);
        break;
    }
}

void connectCombo(DescriptionPage& w, QComboBox* c, const QString& name)
{
    // Qt sends activated for a choice made by the user, not for an index set by the program, so
    // filling a list or showing an item does not write. The mark is cleared before the write so
    // that growLookupList sees a chosen entry.
    QObject::connect(c, qOverload<int>(&QComboBox::activated), &w, [&w, c, name](int) {
        c->setProperty(kTyped, false);
        // The box matches the text typed to an entry of its list as the
        // focus leaves it, and says so as a choice: a refusal of the
        // leaving's store was told by the leaving, once.
        const QWidget* focused = QApplication::focusWidget();
        const FocusCommit* store = FocusCommit::of(c);
        // All the conditions are needed: an editable box, the focus already outside it and its
        // last store refused. If the focus is still in the box, the choice is a fresh one and is
        // stored even after an earlier refusal.
        if (c->isEditable() && focused != c && !c->isAncestorOf(focused) && store && store->lastStoreRefused())
            return;
        w.writeField(name);
    });
    // A combo that is not editable has no line edit and can never be marked as typed. The signal
    // textEdited reports the user's typing alone, so texts set by the program leave the mark
    // unchanged.
    if (QLineEdit* edit = c->lineEdit())
        QObject::connect(edit, &QLineEdit::textEdited, c, [c] { c->setProperty(kTyped, true); });
    // The list opens on entry with the Automatic Drop Down option, but not
    // when the focus comes back from the list itself or from another window.
    auto dropDown = [&w, c](QEvent* e) {
        // A list that is already visible is not opened a second time. Returning false lets the
        // focus event reach the widget as usual.
        if (e->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !c->view()->isVisible())
                autoDropDown(w.shell().options(), c);
        }
        return false;
    };
    // Either the combo or its line edit may receive the focus event, so both are watched; the
    // combo owns both hooks.
    new EventHook(c, c, dropDown);
    if (c->lineEdit())
        new EventHook(c->lineEdit(), c, dropDown);
}

} // namespace

const QList<DescriptionField>& descriptionFields()
{
    // Built on the first call and not changed afterwards, so pointers and references to its
    // entries stay valid until the program ends. The functions stored in connectFields depend on
    // that.
    static const QList<DescriptionField> fields = buildFields();
    return fields;
}

// The match is exact, case included: "comboCondition" and "ComboModel" begin differently. An
// unknown name gives nullptr, which writeColumn takes as nothing to do.
const DescriptionField* descriptionField(const QString& name)
{
    for (const DescriptionField& f : descriptionFields())
        if (f.control == name)
            return &f;
    return nullptr;
}

db::Recordset* lookupRecordset(const LookupLists& lists, const DescriptionField& field)
{
    return field.lookupList ? lists.recordset(*field.lookupList) : nullptr;
}

// Stops at the first field that uses the list, and returns false for a list that no field of this
// page uses. Condition has a filler of its own; the other lists are filled sorted, by the column
// named in the field table.
bool DescriptionPage::fillList(LookupList list)
{
    for (const DescriptionField& f : descriptionFields()) {
        if (f.lookupList != list)
            continue;
        auto* combo = control<QComboBox>(*this, f);
        if (list == LookupList::Condition)
            return fillConditionList(combo, m_lists.recordset(list));
        return fillSortedLookup(combo, m_lists.recordset(list), qPrintable(f.lookupColumn));
    }
    return false;
}

// Goes through the field's FocusCommit instead of calling writeColumn directly, so the store and
// its outcome are known there; connectCombo later asks it whether the last store was refused.
void DescriptionPage::writeField(const QString& name)
{
    if (FocusCommit* store = fieldStore(name))
        store->storeAndTell();
}

// Like writeField, but the refusal goes back to the caller to deal with. A field without a store
// gives an empty result, the same as a successful one.
StoreResult DescriptionPage::storeField(const QString& name)
{
    FocusCommit* store = fieldStore(name);
    return store ? store->store() : StoreResult();
}

// The store is attached by connectFields. Before that call, or for a name with no widget, this
// gives nullptr and both callers above do nothing.
FocusCommit* DescriptionPage::fieldStore(const QString& name) const
{
    auto* field = findChild<QWidget*>(name);
    return field ? FocusCommit::of(field) : nullptr;
}

// With m_writesStopped set, nothing is written and no refusal is reported, while the fields keep
// what they show. Combos, single lines and plain text all take the default branch.
StoreResult DescriptionPage::writeColumn(const QString& name)
{
    if (m_writesStopped)
        return {};
    const DescriptionField* f = descriptionField(name);
    if (!f)
        return {};
    switch (f->kind) {
    case FieldKind::Check: return writeCheck(*this, m_remembered, *f);
    case FieldKind::Date: return writeDate(*this, m_remembered, *f);
    default: return writeText(*this, m_remembered, *f);
    }
}

namespace {

void rememberDate(const NullableDatePicker* picker, QDateTime& date, bool& isNull)
{
    const std::optional<QDateTime> v = picker->value();
    isNull = !v.has_value();
    // The flag says that there is no value; the current time merely keeps the date member a valid
    // QDateTime.
    date = v ? *v : QDateTime::currentDateTime();
}

} // namespace

// Reads the controls and not the row, so the values are remembered in the form in which they will
// be compared, amounts already formatted. A field missing here would be compared with an older
// item's value.
void DescriptionPage::rememberShownValues()
{
    DescriptionValues& r = m_remembered;
    r.manufacturer = comboText(ComboManufacturer);
    r.nationality = comboText(ComboNationality);
    r.metalFinish = comboText(ComboMetalFinish);
    r.stockOrGripType = comboText(ComboStockOrGripType);
    r.storageLocation = comboText(ComboStorageLocation);
    r.importer = comboText(ComboImporter);
    r.model = comboText(ComboModel);
    r.serialNo = txtSerialNumber->text();
    r.type = comboText(ComboType);
    r.calOrGauge = comboText(ComboCalOrGauge);
    r.condition = comboText(comboCondition);
    r.condComments = txtConditionComments->toPlainText();
    r.comments = txtComments->toPlainText();
    r.candR = ChkCandR->isChecked() ? 1 : 0;
    r.accessory = ChkAccessory->isChecked() ? 1 : 0;
    r.appraisedValue = txtAppraisedValue->text();
    r.insuredValue = txtInsuredValue->text();
    r.headSpace = txtHeadSpace->text();
    r.customTag = txtCustomTag->text();
    r.appraisedBy = comboText(comboAppraisedBy);
    rememberDate(dtAppraised, r.appraised, r.appraisedNull);
    rememberDate(dtManufactured, r.manufactured, r.manufacturedNull);
}

void DescriptionPage::connectFields()
{
    // A second run would attach a second store and second signal handlers to each field, and a
    // single click would then be written twice.
    if (m_fieldsConnected)
        return;
    m_fieldsConnected = true;
    DescriptionPage& w = *this;
    for (const DescriptionField& f : descriptionFields()) {
        QWidget* field = findChild<QWidget*>(f.control);
        if (!field)
            continue;
        const QString name = f.control;
        limitToColumn(field, collectionColumn(QStringLiteral("Firearm"), f.column));
        // The name is captured by value because it lives for one turn of the loop. The same store
        // serves leaving the field, the signals connected below and storing all pending fields.
        auto* store = new FocusCommit(field, [this, name] { return writeColumn(name); });
        // Points into the table built once by descriptionFields, so it outlives the page and the
        // functions that capture it.
        const DescriptionField* described = &f;
        store->takesBackWith([this, described] { showRemembered(*this, m_remembered, *described); });
        store->comparedBy([this, described] { return showsRemembered(*this, m_remembered, *described); });
        store->describedBy([this, described] {
            return RefusedValue{described->caption, m_shell.currentItem().caption().trimmed(),
                                shownText(*this, *described), {}};
        });
        // The casts are unchecked and rely on the table's kind agreeing with the class of widget
        // that the page's constructor made under that name.
        switch (f.kind) {
        case FieldKind::Combo: connectCombo(w, static_cast<QComboBox*>(field), name); break;
        case FieldKind::Check:
            // Qt sends clicked for the user's action and not for setChecked, so showing an item
            // does not write; setCandR has to ask for its write itself.
            QObject::connect(static_cast<QCheckBox*>(field), &QCheckBox::clicked, this,
                             [this, name] { writeField(name); });
            break;
        case FieldKind::Date:
            QObject::connect(static_cast<NullableDatePicker*>(field), &NullableDatePicker::edited, this,
                             [this, name] { writeField(name); });
            break;
        default: break;
        }
    }
    // Enter moves on to the next field (Tab On Return) in these fields; the
    // field still receives the key.
    QList<QWidget*> enterMovesOn = {txtSerialNumber, txtAppraisedValue, txtBarCode};
    // The combos are taken from the table, so a new one moves on with Enter without being named
    // here.
    for (const DescriptionField& f : descriptionFields())
        if (f.kind == FieldKind::Combo)
            if (auto* c = findChild<QComboBox*>(f.control))
                enterMovesOn << c;
    for (QWidget* field : enterMovesOn) {
        if (!field)
            continue;
        // A key passed on from a combo's line edit to the combo moves on once.
        auto moveOn = [this, field](QEvent* e) {
            // The focus test is what makes it move once: the line edit's hook has already moved
            // the focus away when the same key reaches the combo, and the combo's hook then finds
            // that it no longer owns the focus.
            if (e->type() == QEvent::KeyPress && ownsFocus(field)) {
                int key = static_cast<QKeyEvent*>(e)->key();
                tabOnReturn(m_shell.options(), key);
            }
            return false;
        };
        new EventHook(field, field, moveOn);
        if (auto* c = qobject_cast<QComboBox*>(field); c && c->lineEdit())
            new EventHook(c->lineEdit(), field, moveOn);
    }
}

} // namespace arq
