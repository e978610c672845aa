#include "transactions/frmNewName.h"
#include "platform/widgets/own_dialog.h"
#include "transactions/rules/person_match.h"
#include "platform/widgets/dialog_layout.h"
#include "platform/db/recordset.h"
#include "platform/db/connection.h"
#include "platform/db/lock_wait.h"
#include "platform/prompt.h"
#include "platform/end_signals.h"
#include "platform/refused_value.h"
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <optional>


namespace {

const QString kErrorCaption = QStringLiteral("ARQB Error");

// A box with its label 240 twips above it, at its left edge.
QLineEdit* labelledBox(QWidget* parent, const char* name, const QString& label,
                       int left, int top, int width, int height)
{
    auto* caption = new QLabel(label, parent);
    arq::placeTwips(caption, left, top - 240, width < 1200 ? 1200 : width, 240);
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    arq::placeTwips(box, left, top, width, height);
    caption->setBuddy(box);
    return box;
}

} // namespace

frmNewName::frmNewName(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewName"));
    setWindowTitle(QStringLiteral(" Arquebel - Enter New Name"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(arq::twipsToPxX(7590), arq::twipsToPxY(5820));

    Label5 = new QLabel(QStringLiteral("Please Note.  In order to help ensure data integrity, first name and last "
                                       "name or business name are required.  In addition, either the first line of "
                                       "the address or a Federal Firearms License Number is required."), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    arq::placeTwips(Label5, 240, 0, 5292, 612);

    Frame1 = new QGroupBox(QStringLiteral("Name"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    arq::placeTwips(Frame1, 120, 720, 7330, 1812);
    txtPrefix = labelledBox(Frame1, "txtPrefix", QStringLiteral("Prefix"), 120, 480, 610, 288);
    txtFirstName = labelledBox(Frame1, "txtFirstName", QStringLiteral("First"), 840, 480, 2292, 288);
    txtMI = labelledBox(Frame1, "txtMI", QStringLiteral("Mid"), 3240, 480, 372, 288);
    txtLastName = labelledBox(Frame1, "txtLastName", QStringLiteral("Last"), 3720, 480, 2652, 288);
    txtSuffix = labelledBox(Frame1, "txtSuffix", QStringLiteral("Suffix"), 6480, 480, 610, 288);
    txtBusName = labelledBox(Frame1, "txtBusName", QStringLiteral("Business Name"), 240, 1200, 5532, 288);

    Frame2 = new QGroupBox(QStringLiteral("Other ID"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    arq::placeTwips(Frame2, 120, 2760, 5892, 1812);
    txtStreet1 = labelledBox(Frame2, "txtStreet1", QStringLiteral("Street Line 1"), 240, 480, 5532, 288);
    txtLicNo = labelledBox(Frame2, "txtLicNo", QStringLiteral("FFL Number"), 240, 1200, 2532, 288);

    Label8 = new QLabel(QStringLiteral("Please enter the rest of the address on the main form."), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    arq::placeTwips(Label8, 120, 4800, 5892, 252);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    arq::placeTwips(OKButton, 4920, 5280, 1215, 375);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    arq::placeTwips(CancelButton, 6240, 5280, 1215, 375);
    CancelButton->setAutoDefault(false);

    connect(OKButton, &QPushButton::clicked, this, &frmNewName::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmNewName::reject);

    // The note takes the height its text needs in the font in use; what lies
    // under it moves down by as much, and the window grows with it.
    Label5->setFixedWidth(width() - Label5->x() - arq::twipsToPxX(120));
    const int extra = Label5->heightForWidth(Label5->width()) - Label5->height();
    if (extra > 0) {
        Label5->setFixedHeight(Label5->height() + extra);
        for (QWidget* below : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2),
                               static_cast<QWidget*>(Label8), static_cast<QWidget*>(OKButton),
                               static_cast<QWidget*>(CancelButton)})
            below->move(below->x(), below->y() + extra);
        setFixedSize(width(), height() + extra);
    }

    setTabOrder(txtPrefix, txtFirstName);
    setTabOrder(txtFirstName, txtMI);
    setTabOrder(txtMI, txtLastName);
    setTabOrder(txtLastName, txtSuffix);
    setTabOrder(txtSuffix, txtBusName);
    setTabOrder(txtBusName, txtStreet1);
    setTabOrder(txtStreet1, txtLicNo);
    setTabOrder(txtLicNo, OKButton);
    setTabOrder(OKButton, CancelButton);

    blnCanceled = false;
}

void frmNewName::reject()
{
    blnCanceled = true;
    QDialog::reject();
}

void frmNewName::OKButton_Click()
{
    using arq::trimBlanks;
    const bool noPersonalName = trimBlanks(txtLastName->text()).isEmpty()
                                || trimBlanks(txtFirstName->text()).isEmpty();
    if (noPersonalName && trimBlanks(txtBusName->text()).isEmpty()) {
        arq::msgBox(QStringLiteral("First and last name or business name are required."),
                    arq::Buttons::Ok, arq::Icon::None, kErrorCaption);
        txtFirstName->setFocus();
        return;
    }
    if (trimBlanks(txtStreet1->text()).isEmpty() && trimBlanks(txtLicNo->text()).isEmpty()) {
        arq::msgBox(QStringLiteral("You must enter either the first line of the address or a license number."),
                    arq::Buttons::Ok, arq::Icon::None, kErrorCaption);
        txtStreet1->setFocus();
        return;
    }
    // The OK's read of the persons and its save wait for another program's
    // hold once, within one bound, not one bound each; what is told is
    // told once the wait is over. Each OK reads the persons afresh: a read
    // an earlier OK was refused is never its answer.
    bool known = false;
    std::optional<arq::db::DbError> refused;
    bool added = newSeqKey >= 0;
    {
        std::optional<arq::db::OneRequestWait> oneWait;
        if (m_connection && m_connection->isOpen())
            oneWait.emplace(*m_connection);
        if (added) {
            // A person an earlier OK added is this one: what was typed
            // since goes into its row.
            refused = insertPerson();
        } else {
            const arq::db::ReadResult<qint64> found = m_persons
                ? arq::findPerson(*m_persons, txtLastName->text(), txtFirstName->text(), txtBusName->text(),
                                  txtStreet1->text(), txtLicNo->text(), txtPrefix->text(), txtMI->text(),
                                  txtSuffix->text())
                : arq::db::ReadResult<qint64>(arq::db::noneFound);
            known = found.found();
            // The persons could not be read: whether the person is known is
            // not known, and nothing is added.
            if (found.failed())
                refused = found.error();
            else if (!known)
                refused = insertPerson();
        }
        // Keys the owner typed while the OK waited for another program
        // reach their boxes, and what they changed goes into the row just
        // added, within the same bound.
        while (!refused && !known && arq::db::deliverHeldInput() && personValues() != m_stored) {
            added = true;
            refused = insertPerson();
        }
    }
    if (known) {
        arq::msgBox(QStringLiteral("System detected that this person has already been entered."),
                    arq::Buttons::Ok, arq::Icon::None, kErrorCaption);
        return;
    }
    // A failed insert is told to the user and the dialog keeps the entries;
    // after an end signal (no one may answer a box) the update log names
    // the person typed.
    if (refused) {
        if (arq::endSignalPending())
            arq::tellRefusedValue(arq::RefusedValue{QStringLiteral("The new person"), QString(), typedPerson(), *refused});
        else
            arq::msgBox(added ? arq::db::writeFailureText(
                                    QStringLiteral("What you typed after OK was not saved to the new person."),
                                    *refused,
                                    QStringLiteral("The person was added as it stood at OK; the window keeps what "
                                                   "you typed, and OK saves it."))
                              : arq::db::writeFailureText(QStringLiteral("The new person was not saved."), *refused,
                                                  QStringLiteral("No person was added; the window keeps what you entered.")),
                        arq::Buttons::Ok, arq::Icon::Critical, kErrorCaption);
        return;
    }
    accept();
}

QString frmNewName::typedPerson() const
{
    // The name as the lists show it, then what else identifies the person.
    QStringList parts;
    for (const QLineEdit* box : {txtLastName, txtPrefix, txtFirstName, txtMI, txtSuffix})
        parts << arq::trimBlanks(box->text());
    QStringList shown;
    if (!arq::trimBlanks(txtLastName->text()).isEmpty() || !arq::trimBlanks(txtFirstName->text()).isEmpty())
        shown << parts.join(QStringLiteral(", "));
    for (const QLineEdit* box : {txtBusName, txtStreet1, txtLicNo})
        if (!arq::trimBlanks(box->text()).isEmpty())
            shown << arq::trimBlanks(box->text());
    return shown.join(QStringLiteral("; "));
}

void frmNewName::setSources(arq::db::Connection* connection, arq::db::Recordset* persons)
{
    m_connection = connection;
    m_persons = persons;
}

std::optional<arq::db::DbError> frmNewName::insertPerson()
{
    using arq::trimBlanks;
    arq::db::Connection* conn = m_connection;
    if (!conn || !conn->isOpen())
        return arq::db::DbError{arq::db::ErrNotOpen, QStringLiteral("The collection database is not open.")};
    // The database gives the key; Person's AutoIncrement key never hands out
    // one it gave before.
    const QVariantList values = personValues();
    if (newSeqKey >= 0) {
        QVariantList keyed = values;
        keyed << newSeqKey;
        if (!conn->execute(QStringLiteral("UPDATE Person SET prefix = ?, firstName = ?, mi = ?, lastName = ?, "
                                          "suffix = ?, BusName = ?, Street1 = ?, LicenseNo = ? WHERE seqKey = ?"),
                           keyed))
            return conn->lastError();
        m_stored = values;
        return std::nullopt;
    }
    const bool ok = conn->execute(
        QStringLiteral("INSERT INTO Person (prefix, firstName, mi, lastName, suffix, BusName, Street1, "
                       "LicenseNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        values);
    if (!ok)
        return conn->lastError();
    newSeqKey = conn->lastInsertId();
    m_stored = values;
    return std::nullopt;
}

QVariantList frmNewName::personValues() const
{
    using arq::trimBlanks;
    return {trimBlanks(txtPrefix->text()), trimBlanks(txtFirstName->text()), trimBlanks(txtMI->text()),
            trimBlanks(txtLastName->text()), trimBlanks(txtSuffix->text()), trimBlanks(txtBusName->text()),
            trimBlanks(txtStreet1->text()), trimBlanks(txtLicNo->text())};
}

namespace arq {

QString NewPersonEntry::displayText() const
{
    return QStringList{lastName, prefix, firstName, mi, suffix}.join(QStringLiteral(", "));
}

std::optional<NewPersonEntry> enterNewPerson(db::Connection* connection, db::Recordset* persons, QWidget* parent)
{
    // On the heap: its window takes the dialog with it when it is closed and
    // destroyed while the dialog is open, which counts as Cancel.
    OwnDialog<frmNewName> dialog(parent);
    dialog->setSources(connection, persons);
    dialog.exec();
    if (dialog.gone())
        return std::nullopt;
    if (dialog->blnCanceled || dialog->newSeqKey < 0)
        return std::nullopt;
    NewPersonEntry e;
    e.prefix = dialog->txtPrefix->text();
    e.firstName = dialog->txtFirstName->text();
    e.mi = dialog->txtMI->text();
    e.lastName = dialog->txtLastName->text();
    e.suffix = dialog->txtSuffix->text();
    e.busName = dialog->txtBusName->text();
    e.street1 = dialog->txtStreet1->text();
    e.licenseNo = dialog->txtLicNo->text();
    e.seqKey = dialog->newSeqKey;
    return e;
}

} // namespace arq
