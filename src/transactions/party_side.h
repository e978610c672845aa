#pragma once
// One party tab (Receipt or Disposition) as its party handlers see it: the
// controls, the record recordset, the tab's load and enabling routines, its
// remembered values, person key, person cache and changed flag.
#include <QString>
#include <QtGlobal>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace arq {

namespace db { class Recordset; }
struct PartyTabMemory;

struct PartySide {
    bool receipt = true;
    QComboBox* name = nullptr;
    QComboBox* busName = nullptr;
    QPushButton* newPerson = nullptr;
    QLineEdit* licence = nullptr;
    QLineEdit* street1 = nullptr;
    QLineEdit* street2 = nullptr;
    QComboBox* city = nullptr;
    QComboBox* state = nullptr;
    QComboBox* zip = nullptr;
    QPushButton* removeRecord = nullptr;
    // The item's Receipt or Disposition row (adoReceiptRS, adoDispositionRS).
    std::unique_ptr<db::Recordset>* records = nullptr;
    void (*load)(qint64) = nullptr;
    void (*enable)() = nullptr;
    void (*loadPersonLists)() = nullptr;
    // "error updating receipt information" or its disposition twin.
    QString updateError;

    // The record's PersonSeqKey as the tab's last load found it (0: no
    // party, -1: no record); every party write addresses this person.
    qint64& personKey() const;
    QString& oldName() const;
    QString& oldBusName() const;
    bool& changed() const;
};

PartySide receiptParty();
PartySide dispositionParty();
// The tab on the other side.
PartySide otherParty(const PartySide& side);

// The current item's key: the seqKey of the current row of adoFirearmRS,
// else the key the item load showed.
qint64 currentItemKey();

// Enter moves on to the next field when Tab On Return is on; the key still
// reaches the field.
void installTabOnReturn(QWidget* field);
// The list opens on focus entry with the Automatic Drop Down option (not
// when the focus comes back from the list or another window).
void installAutoDropDown(QComboBox* combo);

} // namespace arq
