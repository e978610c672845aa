#pragma once
// The Receipt and the Disposition page of the main window: one class, two
// sides. Each page shows its side's record of the item (date, price) and the
// party to it (a person chosen by name or business name, with the
// licensee's address); the Disposition side adds the documents of a party
// without a licence. objectNames are the side's own ("ComboRecName",
// "ComboDispName", ...).
//
// The page owns its controls (private; each found by its objectName), its
// handlers and what they remember: the values shown at the last load, the
// party's PersonSeqKey, the person cache of its lists and the changed flag.
// It opens, owns and reopens its side's rows of the item (the Receipt or
// Disposition row and the qryReceipts or qryDispositions row); the look-up
// lists it fills its combo boxes from are the window's LookupLists, handed
// to it. The two pages know each other (pair) because a licence number or
// first street line changed for a party shown on both is copied to the other
// page, and an entry one page adds to a look-up list is shown in both pages'
// lists. Each page fills its own look-up combo boxes (fillList) and reads
// its person lists again when the persons' list was read again; no page is
// reached but through the window that holds it.
#include "lookups/lookup_lists.h"
#include "transactions/person_lists.h"
#include "platform/pending_holder.h"
#include "platform/refused_value.h"
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace arq {

class ItemShell;
class UnreadView;
struct MainWindowOptions;
class NullableDatePicker;
namespace db { class Connection; class Recordset; }

// What each field of a page showed after the page's last load, with the
// party's key and the person cache. A date without value is remembered as
// 1 January 1900.
struct PartyMemory {
    QString name, licence, busName, price, street1, street2, city, state, zip;
    QString id, alienRes;   // Disposition side
    QDateTime date;
    // The party's date of birth as shown at the last load (Disposition side;
    // none: no date).
    std::optional<QDateTime> dateOfBirth;
    // The PersonSeqKey of the record the page shows (-1: no record, 0: no
    // party yet); the party's writers address its Person row by this key.
    qint64 personKey = -1;
    // The page's person cache and the row of the person it shows (-1: none).
    PersonCache persons;
    qint64 personRow = -1;
};

// The party fields that write themselves into the party's Person row.
enum class PartyField { Licence, Street1, Street2, City, State, Zip, Id, AlienRes };

// The look-up lists of a page's combo boxes (the identifications and the
// residence documents on the Disposition side only).
enum class PartyList { City, State, Zip, Id, AlienRes };

class PartyPage : public QWidget, public PendingHolder {
    Q_OBJECT
public:
    enum class Side { Receipt, Disposition };
    PartyPage(Side side, ItemShell& shell, LookupLists& lists, QWidget* parent = nullptr);
    ~PartyPage() override;

    // Its fields' and party boxes' values typed and not stored, each
    // through its FocusCommit.
    // ---- The values typed and not stored (PendingHolder) ----
    bool hasPending() const override;
    [[nodiscard]] PendingValues storePending() override;

    bool isReceipt() const { return m_side == Side::Receipt; }

    // Makes the pages partners and connects both pages' handlers to their
    // controls (once, when the window is built).
    static void pair(PartyPage& receipt, PartyPage& disposition);

    // The page's rows: the item's Receipt or Disposition row (the one the
    // page writes) and its qryReceipts or qryDispositions row (the one it
    // shows). nullptr before the collection's opening and after its closing.
    db::Recordset* records() const { return m_records.get(); }
    db::Recordset* query() const { return m_query.get(); }
    // The collection's opening: both rows become new, closed recordsets.
    void renewRows();
    // The collection's closing: the query row, then the record row, is
    // closed; then both are let go.
    void closeRows();
    void releaseRows();

    // Shows the item with this key: its record and party as load does, and
    // the item's record row read again for the writers. When either could
    // not be read the page says so across its top and takes no entry until
    // they are read (the page reads them again by itself, or a load does),
    // and the read's error is returned (the shell tells it); nullopt when
    // both were read.
    std::optional<db::DbError> showItem(qint64 itemKey);
    // Empties the fields of the item (no item is left to show); the fields
    // keep whether they may be edited.
    void clear();
    // The read-only mode: every control that writes is disabled.
    void setReadOnly();
    // The Add, Remove and Custom Fields buttons and the person fields when
    // the page's tab is entered: the buttons by the presence of the record
    // (a record count that cannot be read counts as a record); for a
    // read-only user only Custom Fields is shown.
    void enterTab();
    // The Custom Fields button, which only this tab shows.
    void setToolsShown(bool shown);
    // Puts the focus on Add when it is enabled.
    void focusAdd();

    // Loading and the state of the fields.
    // Opens the query recordset on the item's record and shows it (or clears
    // the page when the item has none). Loading the item shown again keeps
    // every value typed for its record and not stored yet (refused) shown,
    // and pending; those of the party's Person row while the record names
    // the same person.
    void load(qint64 itemKey);
    // Shows the party of the query's current row and remembers the shown values.
    void showParty();
    // The edit rule: the access level allows editing, or the security entry
    // of the menu is disabled.
    bool editAllowed() const;
    void enableFields();
    void clearFields();
    // Rebuilds the name and business-name lists from the person recordset
    // (opened or requeried just before) and finds the shown person's row.
    // Paired pages share one read of the lists, made again only when the
    // persons changed.
    void loadPersonLists();
    const SharedPersonLists& personLists() const { return *m_personLists; }
    const PartyMemory& remembered() const { return m_memory; }
    // Fills the page's combo box of one look-up list from the window's
    // LookupLists (see lookups/lookup_fillers.h). False when the list is
    // missing or closed, or the page has no such list; the combo box is then
    // left alone. The shell calls it when it opened or read a list again;
    // a page that added an entry to a list fills both pages' boxes itself.
    bool fillList(PartyList list);
    // The same by the window's list: false for a list the page shows in no
    // box. A list read again (LookupLists::changed) is filled at once while
    // the page is on show, else when it is next shown.
    bool fillList(LookupList list);
    // The key of the item the shell shows (0 when none).
    qint64 currentItemKey() const;

    // The record: adding and removing it, writing its price and date.
    void addRecord();
    void removeRecord();
    // Writes when the text differs from the remembered price; a text that is
    // not an amount is refused with a message and stays in the box. What
    // the collection refused is handed back, untold.
    StoreResult writePrice();
    // Writes when the picker holds no date or differs from the remembered date.
    StoreResult writeDate();

    // The party: choosing it by name or business name (asking among
    // namesakes), showing its name again when the name box is left, entering
    // a new person, and making a Person row the party by key. The choice is
    // the person's, by key, for the record of the item shown when it was
    // made: the person fields still pending for the party named before are
    // stored first; then the record names the person. A store refused (the
    // persons or the record not read, the record missing, a field or the
    // write refused) is handed back untold, the choice left shown and
    // pending (chosen: the name as shown); its next store stores that same
    // person on that same record, whatever the box shows since, until
    // another entry is chosen or Escape takes it back.
    StoreResult chooseByName();
    StoreResult chooseByBusName();
    void leaveNameBox();
    void newPerson();
    StoreResult assignParty(qint64 personKey, const QString& chosen, bool byBusName = false);
    // A party chosen and not stored yet.
    bool partyPending() const { return m_pendingParty.has_value(); }
    // Escape in a party box: the choice not stored is taken back, and both
    // boxes show the party stored again, as the fields beside them do.
    void takeBackParty();

    // The party's fields: each writes into the party's Person row when its
    // text differs from the remembered one, through the field's store (its
    // FocusCommit). A write that is refused or fails is reported, keeps the
    // typed text, pending, and sets no changed flag. A list value not yet
    // in its lookup list is added to it.
    void writeField(PartyField field);
    // As writeField, handing back what the collection refused, untold.
    StoreResult storeField(PartyField field);
    // Writes the birth date when it differs from the stored one. A stored
    // date that cannot be read refuses the store with the read's cause.
    StoreResult writeDateOfBirth();
    // Stores the person fields still pending (refused before) into the
    // party's Person row, before the page shows another party; hands back
    // the first refusal, untold.
    StoreResult storePersonFields();
    // Copies street 1 (CacheStreet1) or the licence number (CacheLicenseNo)
    // from the partner and writes it, when both pages' records name the same
    // person and this page's record can be edited. Never re-entered.
    void mirrorFromPartner(int column);

    // The person data was changed since it was entered.
    bool personChanged = false;

signals:
    // Custom Fields was pressed: the key names the item of the record shown
    // (0 when none is).
    void customFieldsRequested(qint64 itemKey);

private:
    // A party chosen and not stored: the person by key (0: not looked up
    // yet), for the record of this item (named in its refusal by this
    // caption), with the text the box showed.
    struct PendingParty {
        qint64 itemKey = 0;
        QString itemCaption;
        qint64 personKey = 0;
        QString shown;
        bool byBusName = false;
    };
    StoreResult storeChosenParty();
    // load() without keeping the values pending.
    void loadRecord(qint64 itemKey);
    void forgetChosenParty();
    // "The party of the receipt" / "... of the disposition".
    QString partyWhat() const;
    // Looks up the person of the choice pending, when not yet, by the text
    // chosen (asking among namesakes). The persons not read refuse the
    // choice, which stays pending; nobody chosen ends the choice, told
    // (nobody set).
    StoreResult lookUpChosenParty(bool& nobody);
    // The write of the field's text into the party's Person row.
    StoreResult writeColumn(PartyField field);
    // The refusal of a write the page asked for: the field, the item shown,
    // the value as typed and the cause.
    RefusedValue refusal(const QString& what, const QVariant& typed, const db::DbError& cause) const;
    void installHandlers();
    void installRecordHandlers();
    void installChoiceHandlers();
    void installFieldHandlers();
    db::Connection* connection() const;
    // The item's rows read again by the page's retry after showItem could
    // not read them; true when read.
    bool readItemAgain();
    UnreadView* m_unread = nullptr;
    qint64 m_unreadItemKey = 0;
    db::Recordset* persons() const;
    // Sets the row of the shown person in the person recordset; the name is left trimmed.
    void findPersonRow(QString& nameText, const QString& busName, const QString& street1, const QString& licenseNo);
    QWidget* fieldControl(PartyField field) const;
    QComboBox* listCombo(PartyList list) const;
    void growList(PartyField field);
    void setRecordButtons(bool recordExists);

    Side m_side;
    ItemShell& m_shell;
    LookupLists& m_lists;
    std::unique_ptr<db::Recordset> m_records;   // the item's Receipt or Disposition row
    std::unique_ptr<db::Recordset> m_query;     // qryReceipts or qryDispositions on the item
    QPointer<PartyPage> m_partner;   // the other side, once paired
    PartyMemory m_memory;
    std::shared_ptr<SharedPersonLists> m_personLists = std::make_shared<SharedPersonLists>();
    bool m_mirroring = false;
    std::optional<PendingParty> m_pendingParty;
    qint64 m_loadedItem = 0;   // the item of the page's last load

    // The controls, each also found by its objectName (the side's own).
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
};

// The date remembered for a picker without a date.
QDateTime noDateRemembered();
// A remembered date as a picker shows it (none for noDateRemembered()).
std::optional<QDateTime> pickerDateOf(const QDateTime& remembered);
// The message of a price that is not an amount.
QString invalidPriceText();
// The message of a key typed into one of the name and business-name boxes.
QString partyTypingRefusalText();
// True when either text, without its outer blanks, is not empty.
bool anyNameEntered(const QString& name, const QString& busName);

// Enter moves on to the next field when Tab On Return is on; the key still
// reaches the field.
void installTabOnReturn(const MainWindowOptions& options, QWidget* field);
// The list opens on focus entry with the Automatic Drop Down option (not
// when the focus comes back from the list or another window).
void installAutoDropDown(const MainWindowOptions& options, QComboBox* combo);

} // namespace arq
