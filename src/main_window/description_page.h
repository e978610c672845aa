#pragma once
// The Description page of the main window: the item's fields, its bar code
// and the buttons of its histories.
#include "platform/pending_holder.h"
#include "platform/refused_value.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace arq {
class FocusCommit;

class ItemShell;
class LookupLists;
enum class LookupList;
class NullableDatePicker;
namespace db {
class Recordset;
}

// What each Description field showed after the item's last load, or what
// its writer stored since. A field's writer compares against it, and a
// refused or failed write brings it back. A date without value is
// remembered as the moment of the load with its Null flag set.
struct DescriptionValues {
    QString manufacturer, nationality, metalFinish, stockOrGripType,
        storageLocation, importer, model, serialNo, type,
        calOrGauge, condition, condComments, comments,
        appraisedValue, insuredValue, headSpace, customTag,
        appraisedBy;
    int candR = 0;
    int accessory = 0;
    QDateTime appraised;
    bool appraisedNull = true;
    QDateTime manufactured;
    bool manufacturedNull = true;
};

// The page shows the item's row and clears itself; it owns its fields'
// writers (description_fields.cpp) and the values they compare against, and
// reaches the item's row through the shell it was built for.
class DescriptionPage : public QWidget, public PendingHolder {
    Q_OBJECT
public:
    DescriptionPage(ItemShell& shell, LookupLists& lists, QWidget* parent = nullptr);

    // Its fields' values typed and not stored, each through its FocusCommit.
    // ---- The values typed and not stored (PendingHolder) ----
    bool hasPending() const override;
    [[nodiscard]] PendingValues storePending() override;

    ItemShell& shell() const { return m_shell; }
    // The look-up lists the page's combo boxes are filled from.
    LookupLists& lookupLists() const { return m_lists; }
    // Fills the page's combo box of one look-up list from its rows (see
    // lookups/lookup_fillers.h); the field table (description_fields.h)
    // says which box shows which list. False when the list is missing or
    // closed, or no box of the page shows it. A list read again
    // (LookupLists::changed) is filled at once while the page is on show,
    // else when it is next shown.
    bool fillList(LookupList list);

    // Connects the writers, the focus-loss commits, Enter-moves-on and the
    // combos' automatic drop down to the page's fields (once).
    void connectFields();
    // Runs the store of the named field (its FocusCommit) and tells what the
    // collection refused; the field then keeps its value, pending.
    void writeField(const QString& control);
    // Runs the store of the named field and hands back what the collection
    // refused, untold; the field stays pending while refused.
    StoreResult storeField(const QString& control);
    // Shows the item's row: its columns in the fields (no writer runs), the
    // remembered values renewed, its key with its bar code; the go-to box
    // is emptied.
    void showItem(db::Recordset& row);
    // Empties the item's fields (no item is left to show).
    void clear();
    // Shows the dates named without a value (a copy that has none).
    void showNoDates(bool appraised, bool manufactured);
    // The largest key of the collection's items, in its hidden box.
    void showMaxItemKey(qint64 key);
    // The read-only mode: every field that writes is disabled.
    void setReadOnly();
    // Whether an item is shown: while none is (an empty collection, after
    // the last item went), its fields, the custom-field and history buttons
    // take nothing and one line (noItemsText) says how to begin one.
    void setItemShown(bool shown);
    bool itemShown() const { return m_itemShown; }
    // The notes and the history and custom-field buttons, which only this
    // tab shows.
    void setToolsShown(bool shown);
    // The notes boxes hidden while another tab is current at the load.
    void hideNotes();
    // The note on the fields that C and R record keeping requires.
    void setCandRNoteShown(bool shown);
    // The values remembered at the last load or write.
    const DescriptionValues& remembered() const { return m_remembered; }
    // The shell has closed or is going: from now on the fields write
    // nothing (a focus change while the window is taken down stays silent).
    void stopWrites() { m_writesStopped = true; }
    // Sets the C and R box without its click, then runs its store as a
    // click would (a refusal told, the box pending).
    void setCandR(bool checked);
    // Puts the focus in the go-to box.
    void focusGoTo();
    // Empties the go-to box and puts the focus back in it (a key that
    // found no item).
    void clearGoTo();

signals:
    // A field of the item's caption in the selector was written: the
    // shell moves the item's entry from its old caption and loads it again.
    void itemCaptionWritten(const QString& oldCaption);
    // Go was pressed (or Enter in the go-to box): the shell shows the item
    // whose key is typed, or tells the user none has it.
    void goToRequested(const QString& typed);
    // A history button was pressed: "FieldTrip", "Maintenance", "LoadData",
    // "Ammo" or "Gunsmithing".
    void historyRequested(const QString& kind);
    void dataSheetsRequested();
    void accessoriesRequested();
    void customFieldsRequested();

protected:
    // The go-to box: Go is the default button while it has the focus, and
    // Enter presses it; the hidden key boxes move on with Enter.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The write of the named field's value into the item's row.
    StoreResult writeColumn(const QString& control);
    FocusCommit* fieldStore(const QString& control) const;
    void rememberShownValues();
    void showKey(qint64 key);
    // The fields that write the item's columns.
    QList<QWidget*> writingFields() const;

    ItemShell& m_shell;
    LookupLists& m_lists;
    DescriptionValues m_remembered;
    bool m_fieldsConnected = false;
    bool m_writesStopped = false;
    bool m_readOnly = false;
    bool m_itemShown = true;

    // The controls, each also found by its objectName.
    QLabel* lblNoItems = nullptr;                // noItemsText(), while no item is shown
    QLabel* lblCandRNote = nullptr;
    QComboBox* ComboManufacturer = nullptr;
    QComboBox* ComboImporter = nullptr;
    QComboBox* ComboModel = nullptr;
    QLineEdit* txtSerialNumber = nullptr;
    QComboBox* ComboType = nullptr;
    QComboBox* ComboCalOrGauge = nullptr;
    NullableDatePicker* dtManufactured = nullptr;
    QComboBox* ComboMetalFinish = nullptr;
    QComboBox* comboCondition = nullptr;         // unsorted
    QLineEdit* txtCustomTag = nullptr;
    QComboBox* ComboNationality = nullptr;
    QComboBox* ComboStockOrGripType = nullptr;
    QLineEdit* txtHeadSpace = nullptr;
    QLineEdit* txtAppraisedValue = nullptr;
    NullableDatePicker* dtAppraised = nullptr;
    QComboBox* comboAppraisedBy = nullptr;
    QLineEdit* txtInsuredValue = nullptr;
    QComboBox* ComboStorageLocation = nullptr;
    QCheckBox* ChkCandR = nullptr;               // "C and R?"
    QCheckBox* ChkAccessory = nullptr;           // "Accessory?"
    QLabel* lblConditionComments = nullptr;      // "Condition Comments"
    QPlainTextEdit* txtConditionComments = nullptr;
    QLabel* lblComments = nullptr;               // "Notes"
    QPlainTextEdit* txtComments = nullptr;
    QPushButton* cmdCustomFirearm = nullptr;     // "Custom Fields"
    QPushButton* cmdAccessories = nullptr;       // "Accessories"
    QPushButton* cmdFieldItem = nullptr;         // "Field Trips"
    QPushButton* cmdAmmoHistory = nullptr;       // "Ammo"
    QPushButton* cmdLoadDataHistory = nullptr;   // "Load Data"
    QPushButton* cmdMaintenanceHistory = nullptr;// "Maintenance"
    QPushButton* cmdGunsmithHistory = nullptr;   // "Gunsmithing"
    QPushButton* cmdDataSheetItem = nullptr;     // "Data Sheets"
    QLineEdit* txtGoTo = nullptr;
    QPushButton* cmdBarCodeScan = nullptr;       // "Go"
    QLabel* lblBarCode = nullptr;                // "(" + key + ")"
    QLineEdit* txtBarCode = nullptr;             // Code 39 text of the key
    QLabel* picBarCode = nullptr;                // the drawn Code 39 symbol of txtBarCode
    QLineEdit* txtSeqKey = nullptr;              // hidden: the key shown, for display only
    QLineEdit* txtMaxSeqKey = nullptr;           // hidden: the largest key, for display only
};

// The Description page's line while no item is shown.
QString noItemsText();

} // namespace arq
