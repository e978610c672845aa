/*
 * Builds one side's page of controls and ties it to the item's database rows, the shared look-up
 * lists and the partner page. After construction, pair() has to run once, as it links the two
 * pages and installs their handlers. The rows then follow the collection: renewRows() makes closed
 * recordsets, showItem() opens them for one item, closeRows() and releaseRows() end them. A failed
 * read disables the page and leaves an UnreadView to repeat it through readItemAgain(). The free
 * functions near the end add Enter and drop-down behaviour to a field by watching its events.
 */
#include "transactions/party_page.h"
#include "platform/widgets/focus_commit.h"
#include "core/write_access.h"

#include "core/current_item.h"
#include "core/item_shell.h"
#include "core/options.h"
#include "core/rules/access_levels.h"
#include "lookups/combo_lists.h"
#include "lookups/list_refills.h"
#include "platform/session.h"
#include "platform/db/recordset.h"
#include "platform/widgets/nullable_date_picker.h"
#include "platform/widgets/form_builders.h"
#include "platform/widgets/read_retry.h"
#include "platform/widgets/twips.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace arq {

namespace {

using namespace forms;

// The names of one side's controls.
struct PartyNames {
    // The two tables below fill these members by position, so a member added, removed or moved
    // here needs the same change in both.
    const char *page, *add, *remove, *custom, *date, *price, *priceCaption, *frame, *name, *busName, *newPerson,
        *lic, *licensee, *street1, *street2, *city, *state, *zip;
    // Handed to combo() for the name box alone; the business-name box is built without it on
    // either side.
    bool sortNames;
};

const PartyNames kReceipt{"tabReceipt",      "cmdNewRec",       "cmdRemoveRec",   "cmdCustomReceipt",
                          "DTPickerRecDate", "txtPurchPrice",   "Purchase Price", "fraRecPerson",
                          "ComboRecName",    "ComboRecBusName", "cmdRecNewPerson", "txtRecLic",
                          "fraRecLicensee",  "txtRecStreet1",   "txtRecStreet2",  "ComboRecCity",
                          "ComboRecState",   "ComboRecZip",     false};
const PartyNames kDisposition{"tabDisposition",   "cmdNewDisp",       "cmdRemoveDisp", "cmdCustomDisposition",
                              "DTPickerDispDate", "txtSalesPrice",    "Sales Price",   "fraDispPerson",
                              "ComboDispName",    "ComboDispBusName", "cmdDispNewPers", "txtDispLic",
                              "fraDispLicensee",  "txtDispStreet1",   "txtDispStreet2", "ComboDispCity",
                              "ComboDispState",   "ComboDispZip",     true};

} // namespace

// Defaulted here and not in the header, because the unique_ptr members need the complete
// db::Recordset, which the header only forward-declares.
PartyPage::~PartyPage() = default;

// Controls are created with the side's objectNames, and the person fields stay disabled for now.
// The recordsets are still null and the buttons and fields have no handlers yet; renewRows() and
// pair() supply those.
PartyPage::PartyPage(Side side, ItemShell& shell, LookupLists& lists, QWidget* parent)
    : QWidget(parent), PendingHolder(side == Side::Receipt ? HolderPlace::Receipt : HolderPlace::Disposition, shell.session()),
      m_side(side), m_shell(shell), m_lists(lists)
{
    // The persons' list read again (List Edits saved it, an import added
    // to it): the name lists follow at once, the Receipt page's first.
    connect(&lists, &LookupLists::changed, this, [this](LookupList list) {
        if (list == LookupList::Person)
            loadPersonLists();
    });
    new ListRefills(*this, lists, [this](LookupList list) { return fillList(list); });
    const PartyNames& n = side == Side::Receipt ? kReceipt : kDisposition;
    auto N = [](const char* s) { return QLatin1String(s); };
    setObjectName(N(n.page));
    QWidget* p = this;
    QWidget* sizing = this;
    auto* v = new QVBoxLayout(p);
    auto* head = new QHBoxLayout;
    auto* addRemove = new QHBoxLayout;
    cmdAdd = button(p, N(n.add), QStringLiteral("Add"));
    cmdRemove = button(p, N(n.remove), QStringLiteral("Remove"));
    addRemove->addWidget(cmdAdd);
    addRemove->addWidget(cmdRemove);
    head->addLayout(addRemove);
    head->setAlignment(addRemove, Qt::AlignBottom);
    DTPickerDate = datePicker(p, N(n.date));
    txtPrice = make<QLineEdit>(p, N(n.price));
    txtPrice->setEnabled(false);
    // Spacings and fixed widths are given in twips, 1440 to the inch: at 96 pixels per inch 240
    // twips come to 16 pixels.
    head->addSpacing(twipsToPxX(240, sizing));
    head->addLayout(labelled(QStringLiteral("Date"), DTPickerDate, p));
    head->addLayout(labelled(N(n.priceCaption), txtPrice, p));
    head->addStretch();
    cmdCustom = button(p, N(n.custom), QStringLiteral("Custom Fields"));
    cmdCustom->setFixedWidth(twipsToPxX(1570, sizing));
    head->addWidget(cmdCustom, 0, Qt::AlignTop);
    head->addSpacing(twipsToPxX(100, sizing));
    v->addLayout(head);

    // The "Person Data" frame with its "Optional for Licensee" frame; the
    // person fields start disabled.
    fraPerson = make<QGroupBox>(p, N(n.frame));
    fraPerson->setTitle(QStringLiteral("Person Data"));
    auto* g = new QGridLayout(fraPerson);
    g->addWidget(label(fraPerson, QStringLiteral("Select Person By")), 0, 0, 1, 2);
    ComboName = combo(fraPerson, N(n.name), n.sortNames);
    ComboBusName = combo(fraPerson, N(n.busName));
    cmdNewPerson = button(fraPerson, N(n.newPerson), QStringLiteral("New Person"));
    g->addLayout(labelled(QStringLiteral("Name"), ComboName, fraPerson), 1, 0);
    g->addLayout(labelled(QStringLiteral("or  Business Name"), ComboBusName, fraPerson), 1, 1);
    txtLic = make<QLineEdit>(fraPerson, N(n.lic));
    // A licence number has 20 characters ("1-23-456-78-9A-12345"): all of them show.
    txtLic->setMinimumWidth(txtLic->fontMetrics().horizontalAdvance(QStringLiteral("8-88-888-88-8W-88888"))
                            + 2 * txtLic->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
    g->addLayout(labelled(QStringLiteral("License Number"), txtLic, fraPerson), 1, 2);
    g->addWidget(cmdNewPerson, 1, 3, Qt::AlignBottom);
    fraLicensee = make<QGroupBox>(fraPerson, N(n.licensee));
    fraLicensee->setTitle(QStringLiteral("Optional for Licensee"));
    auto* licenseeGrid = new QGridLayout(fraLicensee);
    txtStreet1 = make<QLineEdit>(fraLicensee, N(n.street1));
    txtStreet2 = make<QLineEdit>(fraLicensee, N(n.street2));
    ComboCity = combo(fraLicensee, N(n.city));
    ComboCity->setMinimumContentsLength(16);   // a city's name shows whole
    ComboState = combo(fraLicensee, N(n.state));
    ComboZip = combo(fraLicensee, N(n.zip));
    // Street1 spans columns 0 and 1 and Street2 sits in column 2, so the row lines up with City,
    // State and Zip below it.
    licenseeGrid->addLayout(labelled(QStringLiteral("Street1"), txtStreet1, fraLicensee), 0, 0, 1, 2);
    licenseeGrid->addLayout(labelled(QStringLiteral("Street2"), txtStreet2, fraLicensee), 0, 2);
    licenseeGrid->addLayout(labelled(QStringLiteral("City"), ComboCity, fraLicensee), 1, 0);
    licenseeGrid->addLayout(labelled(QStringLiteral("State"), ComboState, fraLicensee), 1, 1);
    licenseeGrid->addLayout(labelled(QStringLiteral("Zip"), ComboZip, fraLicensee), 1, 2);
    licenseeGrid->setColumnStretch(0, 2);
    licenseeGrid->setColumnStretch(2, 1);
    g->addWidget(fraLicensee, 2, 0, 1, 4);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    for (QWidget* f : std::initializer_list<QWidget*>{ComboName, ComboBusName, cmdNewPerson, txtLic, txtStreet1,
                                                      txtStreet2, ComboCity, ComboState, ComboZip})
        f->setEnabled(false);
    v->addWidget(fraPerson);
    v->addStretch();

    // The Receipt side ends here, which leaves DTPickerDOB, ComboID, ComboAlienRes and CheckKnown
    // null. Code that handles both sides must test them first, as clear() and setReadOnly() do.
    if (side == Side::Receipt)
        return;
    // The documents of a party without a licence.
    DTPickerDOB = datePicker(fraLicensee, QStringLiteral("DTPickerDispDOB"));
    ComboID = combo(fraLicensee, QStringLiteral("ComboDispID"));
    ComboAlienRes = combo(fraLicensee, QStringLiteral("ComboDispAlienRes"));
    CheckKnown = make<QCheckBox>(fraLicensee, QStringLiteral("CheckKnown"));
    CheckKnown->setText(QStringLiteral("Known"));
    CheckKnown->hide();
    licenseeGrid->addLayout(labelled(QStringLiteral("D. O. B."), DTPickerDOB, fraLicensee), 2, 0);
    licenseeGrid->addLayout(labelled(QStringLiteral("I. D."), ComboID, fraLicensee), 2, 1);
    licenseeGrid->addLayout(labelled(QStringLiteral("Alien Residency Documentation"), ComboAlienRes, fraLicensee),
                            2, 2);
    for (QWidget* f : std::initializer_list<QWidget*>{DTPickerDOB, ComboID, ComboAlienRes})
        f->setEnabled(false);
}

void PartyPage::pair(PartyPage& receipt, PartyPage& disposition)
{
    // Partners and shared lists are set before any handler is installed, so no handler can run on
    // a half-paired page.
    receipt.m_partner = &disposition;
    disposition.m_partner = &receipt;
    // From here both pages hold the same SharedPersonLists; the one the Disposition page was
    // constructed with is dropped. A rebuild made through one page is thus seen by the other.
    disposition.m_personLists = receipt.m_personLists;
    receipt.installHandlers();
    disposition.installHandlers();
}

void PartyPage::installHandlers()
{
    installRecordHandlers();
    installChoiceHandlers();
    installFieldHandlers();
}

db::Connection* PartyPage::connection() const
{
    return m_shell.session().connection();
}

db::Recordset* PartyPage::persons() const
{
    return m_lists.recordset(LookupList::Person);
}

void PartyPage::renewRows()
{
    // Assigning a new recordset destroys the one held before, so a pointer taken earlier from
    // query() or records() must not be kept across this call.
    m_query = std::make_unique<db::Recordset>();
    m_records = std::make_unique<db::Recordset>();
}

void PartyPage::closeRows()
{
    // The order of this list is the order of closing: the query row first, then the record row.
    // Null or already closed recordsets are passed over.
    for (db::Recordset* rs : {m_query.get(), m_records.get()})
        if (rs && rs->isOpen())
            rs->close();
}

void PartyPage::releaseRows()
{
    m_query.reset();
    m_records.reset();
}

std::optional<db::DbError> PartyPage::showItem(qint64 itemKey)
{
    // The load comes first because it opens the query row, whose state is examined below.
    load(itemKey);
    db::Connection* conn = connection();
    // Without a connection nothing counts as a failed read: the page keeps its enabled state and
    // any notice it already shows.
    if (!conn)
        return std::nullopt;
    // A query row left closed by the load is a read that failed, not an
    // item without a record.
    std::optional<db::DbError> failed;
    if (m_query && !m_query->isOpen())
        failed = m_query->lastError();
    // Covers a call made before renewRows() or after releaseRows(), when there is no record
    // recordset yet.
    if (!m_records)
        m_records = std::make_unique<db::Recordset>();
    // The recordset may still be open on the item shown before; it is closed so that it can be
    // opened with the new key.
    if (m_records->isOpen())
        m_records->close();
    // The open stands first in the condition so that it runs even when the query row has already
    // failed. If both fail, the query row's error is the one returned.
    if (m_records->open(*conn,
                         isReceipt() ? QStringLiteral("Select * from Receipt Where Receipt.ItemSeqKey = ?")
                                     : QStringLiteral("Select * from Disposition Where Disposition.ItemSeqKey = ?"),
                         {itemKey}).failed()
        && !failed)
        failed = m_records->lastError();
    // The controls keep their own states under the page's.
    setEnabled(!failed);
    // Created at the first failure and reused for later ones. Its two callbacks fetch the current
    // connection and repeat the read.
    if (failed && !m_unread)
        m_unread = new UnreadView(this,
                                  QStringLiteral("This page could not be read. It takes no entry until it is read; "
                                                 "the page reads it again by itself."),
                                  [this] { return connection(); }, [this] { return readItemAgain(); });
    // Remembered for readItemAgain(); 0 once both rows were read.
    m_unreadItemKey = failed ? itemKey : 0;
    if (m_unread)
        m_unread->readDone(!failed);
    return failed;
}

bool PartyPage::readItemAgain()
{
    // The key is passed by value, so showItem() may reset m_unreadItemKey while it works. A
    // repeated failure stores the same key again for the next try.
    const std::optional<db::DbError> failed = showItem(m_unreadItemKey);
    // The tab shown again takes entries as it does when entered.
    if (!failed && isVisible())
        enterTab();
    return !failed;
}

namespace {

void showNoDate(NullableDatePicker* picker)
{
    if (!picker)
        return;
    // The order matters: the empty value has to be set last, or the picker would be left showing
    // today's date.
    picker->setValue(QDateTime::currentDateTime());
    picker->setValue(std::nullopt);
}

} // namespace

void PartyPage::clear()
{
    // The Disposition side leaves its State box as it is.
    QList<QComboBox*> combos{ComboName, ComboBusName, ComboCity, ComboZip, ComboID, ComboAlienRes};
    if (isReceipt())
        combos << ComboState;
    // ComboID and ComboAlienRes are null on the Receipt side.
    for (QComboBox* c : combos)
        if (c)
            setComboText(c, QString());
    showNoDate(DTPickerDate);
    showNoDate(DTPickerDOB);
    for (QLineEdit* e : {txtPrice, txtLic, txtStreet1, txtStreet2})
        e->clear();
}

void PartyPage::setReadOnly()
{
    for (QWidget* w : std::initializer_list<QWidget*>{DTPickerDate, ComboName, txtPrice, ComboCity, txtLic, ComboState,
                                                      ComboBusName, txtStreet1, txtStreet2, ComboZip, DTPickerDOB,
                                                      CheckKnown, ComboID, ComboAlienRes, cmdNewPerson, cmdAdd,
                                                      cmdRemove})
        if (w)
            w->setEnabled(false);
}

void PartyPage::enterTab()
{
    // Comes before the read-only test, so a read-only user gets this button as well.
    cmdCustom->show();
    if (userIsReadOnly(m_shell.session()))
        return;
    const db::Recordset* rs = query();
    // Only a count of exactly 0 means no record. A missing or closed query, or a negative count,
    // is taken as a record, which keeps Add disabled and so avoids a second record for an item
    // whose rows were not read.
    const bool hasRecord = !rs || !rs->isOpen() || rs->recordCount() != 0;
    setRecordButtons(hasRecord);
    if (hasRecord)
        enableFields();
    else
        clearFields();
}

void PartyPage::setToolsShown(bool shown)
{
    cmdCustom->setVisible(shown);
}

void PartyPage::focusAdd()
{
    // setFocus() is skipped while Add is disabled, which is the case when the item already has a
    // record.
    if (cmdAdd->isEnabled())
        cmdAdd->setFocus();
}

qint64 PartyPage::currentItemKey() const
{
    return m_shell.currentItem().keyOrZero();
}

bool PartyPage::editAllowed() const
{
    return !userIsReadOnly(m_shell.session()) || m_shell.securityLocked();
}

QDateTime noDateRemembered()
{
    // Stands for "no date" in PartyMemory, whose date is a plain QDateTime; pickerDateOf() turns
    // it back into an empty value.
    return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
}

std::optional<QDateTime> pickerDateOf(const QDateTime& remembered)
{
    // An invalid date and the marker both give no date. Midnight of 1 January 1900 therefore
    // cannot be shown as a real date, while one minute past it is returned unchanged.
    if (!remembered.isValid() || remembered == noDateRemembered())
        return std::nullopt;
    return remembered;
}

namespace {

// Runs a function on every event of a watched object; never eats it.
class EventTap : public QObject {
public:
    // The watched object becomes the parent and deletes the tap with itself, which is why callers
    // need not keep the pointer.
    EventTap(QObject* watched, std::function<void(QEvent*)> fn) : QObject(watched), m_fn(std::move(fn))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        m_fn(e);
        return false;
    }

private:
    std::function<void(QEvent*)> m_fn;
};

} // namespace

void installTabOnReturn(const MainWindowOptions& options, QWidget* field)
{
    // The options are captured by reference: they must outlive the field, and a change to them
    // takes effect at the next key press.
    new EventTap(field, [&options](QEvent* e) {
        if (e->type() == QEvent::KeyPress) {
            // A local copy, so whatever tabOnReturn() does with it, the event goes on to the field
            // unchanged.
            int key = static_cast<QKeyEvent*>(e)->key();
            tabOnReturn(options, key);
        }
    });
}

void installAutoDropDown(const MainWindowOptions& options, QComboBox* combo)
{
    new EventTap(combo, [&options, combo](QEvent* e) {
        if (e->type() != QEvent::FocusIn)
            return;
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // Closing the list gives the focus back with PopupFocusReason; without this test the list
        // would open again at once. ActiveWindowFocusReason does the same for a return from
        // another window.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !combo->view()->isVisible())
            autoDropDown(options, combo);
    });
}

// Asks the FocusCommit objects under this page and does not look at m_pendingParty itself, so a
// new field that can hold an unstored value needs a FocusCommit of its own to be counted here and
// stored by storePending().
bool PartyPage::hasPending() const { return FocusCommit::pendingUnder(this); }

PendingValues PartyPage::storePending() { return FocusCommit::storePendingUnder(this); }

} // namespace arq
