#pragma once
// The Receipt and the Disposition page of the main window: one class, two
// sides. Each page shows its side's record of the item (date, price) and the
// party to it (a person chosen by name or business name, with the
// licensee's address); the Disposition side adds the documents of a party
// without a licence. objectNames are the side's own ("ComboRecName",
// "ComboDispName", ...).
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace arq {

class ItemShell;
class NullableDatePicker;

class PartyPage : public QWidget {
    Q_OBJECT
public:
    enum class Side { Receipt, Disposition };
    PartyPage(Side side, ItemShell& shell, QWidget* parent = nullptr);
    ~PartyPage() override;

    Side side() const { return m_side; }
    ItemShell& shell() const { return m_shell; }
    bool isReceipt() const { return m_side == Side::Receipt; }

    QPushButton* cmdAdd = nullptr;               // "Add"  (cmdNewRec / cmdNewDisp)
    QPushButton* cmdRemove = nullptr;            // "Remove"
    QPushButton* cmdCustom = nullptr;            // "Custom Fields"
    NullableDatePicker* DTPickerDate = nullptr;
    QLineEdit* txtPrice = nullptr;               // purchase or sales price
    QGroupBox* fraPerson = nullptr;              // "Person Data"
    QComboBox* ComboName = nullptr;              // sorted on the Disposition side only
    QComboBox* ComboBusName = nullptr;
    QPushButton* cmdNewPerson = nullptr;         // "New Person"
    QLineEdit* txtLic = nullptr;
    QGroupBox* fraLicensee = nullptr;            // "Optional for Licensee"
    QLineEdit* txtStreet1 = nullptr;
    QLineEdit* txtStreet2 = nullptr;
    QComboBox* ComboCity = nullptr;
    QComboBox* ComboState = nullptr;
    QComboBox* ComboZip = nullptr;
    // The Disposition side only (nullptr on the Receipt side).
    NullableDatePicker* DTPickerDOB = nullptr;
    QComboBox* ComboID = nullptr;
    QComboBox* ComboAlienRes = nullptr;
    QCheckBox* CheckKnown = nullptr;             // hidden: nothing on the page edits Known

    // The person data was changed since it was entered.
    bool personChanged = false;

private:
    Side m_side;
    ItemShell& m_shell;
};

// The page of each side on show (the last one built), or nullptr: the
// party handlers work on these.
PartyPage* receiptPage();
PartyPage* dispositionPage();

} // namespace arq
