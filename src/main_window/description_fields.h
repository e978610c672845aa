#pragma once
// The Description page's fields and how each writes. Every field writes
// itself into the current item's Firearm row (CurrentItem::row) when it
// loses the focus; combos also write when an entry is chosen, check boxes
// when clicked and date pickers when their value is edited. A field writes
// only when it shows other than the remembered value, compared as the field
// formats it (an amount as an amount, a date as its picker shows it). The fields, their columns and their rules are one table
// (descriptionFields()); the writers are DescriptionPage's members.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

#include "lookups/lookup_lists.h"
#include <optional>

class QWidget;

namespace arq::db {
struct ColumnDef;
class Recordset;
}

namespace arq {

class DescriptionPage;
struct DescriptionValues;

enum class FieldKind { Combo, Text, PlainText, Date, Check };

// One Description field and how it writes.
struct DescriptionField {
    QString control;          // objectName of the control on the page
    FieldKind kind;
    QString column;           // Firearm column written
    QString caption;          // the field's label, for messages
    bool emptyRefused;        // an empty text brings the remembered value back
    // The lookup list that grows by typed values (empty table: none).
    QString lookupTable;
    QString lookupColumn;
    std::optional<LookupList> lookupList;
    bool rebuildsSelector;    // a caption field: the item's selector entry is rewritten
    bool renewsRemembered;    // the writer renews the remembered value
    // The remembered value on the page (one of these, by kind).
    QString DescriptionValues::*rememberedText = nullptr;
    int DescriptionValues::*rememberedState = nullptr;
    QDateTime DescriptionValues::*rememberedDate = nullptr;
    bool DescriptionValues::*rememberedNoDate = nullptr;
};

// The twenty-two fields in the tab's order.
const QList<DescriptionField>& descriptionFields();
// The entry of a control, or nullptr.
const DescriptionField* descriptionField(const QString& control);

// The rows of a field's lookup list (nullptr when it has none).
db::Recordset* lookupRecordset(const LookupLists& lists, const DescriptionField& field);

} // namespace arq
