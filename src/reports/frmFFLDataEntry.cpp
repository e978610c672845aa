/*
 * Builds the licence data window, fills it from the LicenceKeeper and writes the typed values back
 * on Save. showWindow opens the window or brings the open one forward; the constructor makes the
 * widgets, connects them and loads the data last. Nothing is stored while the user types:
 * cmdSave_Click collects the fields into one copy of the keeper's data and hands it to save. A
 * missing right, a bad number or a failed save leaves the window open.
 */
#include "reports/frmFFLDataEntry.h"
#include "core/write_access.h"
#include "platform/db/schema_registry.h"

#include "core/rules/access_levels.h"
#include "reports/rules/classFFL.h"
#include "platform/prompt.h"
#include "platform/widgets/value_start.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a caption and its edit box side by side, at column and column + 1, so a group at column 0
// ends at 1 and the next starts at 2. Both widgets belong to parent; the grid only places them.
QLineEdit* addField(QGridLayout* grid, int row, int column, const QString& caption, const QString& labelName,
                    const QString& name, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(labelName);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    label->setBuddy(edit);
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

// The font is changed on a copy, so it must be set back on the label to take effect.
QLabel* heading(const QString& text, QWidget* parent, const QString& name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

// The session and the licence keeper are kept by reference, so both must outlive the window. The
// widgets must all exist before loadFromFFL runs at the end, because it writes to them without a
// null check.
frmFFLDataEntry::frmFFLDataEntry(const arq::Session& session, arq::LicenceKeeper& licence, QWidget* parent)
    : QDialog(parent), m_session(session), m_licence(licence)
{
    setObjectName(QStringLiteral("frmFFLDataEntry"));
    setWindowTitle(QStringLiteral(" Arquebel - FFL Data"));
    // Closing deletes the window, which is what empties the QPointer in showWindow; the window
    // must therefore be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto* intro = new QLabel(QStringLiteral("Please enter and maintain your personal FFL data here.  "), this);
    intro->setObjectName(QStringLiteral("Label1"));
    QFont introFont = intro->font();
    introFont.setPointSizeF(9.75);
    intro->setFont(introFont);

    auto* top = new QGridLayout;
    top->addWidget(heading(QStringLiteral("NAME"), this, QStringLiteral("Label2")), 0, 0, 1, 2);
    txtLicenseeLastName = addField(top, 1, 0, QStringLiteral("Last"), QStringLiteral("Label9"),
                                   QStringLiteral("txtLicenseeLastName"), this);
    txtLicenseeFirstName = addField(top, 2, 0, QStringLiteral("First"), QStringLiteral("Label10"),
                                    QStringLiteral("txtLicenseeFirstName"), this);
    txtLicenseeMiddleName = addField(top, 3, 0, QStringLiteral("Middle"), QStringLiteral("Label11"),
                                     QStringLiteral("txtLicenseeMiddleName"), this);
    top->addWidget(heading(QStringLiteral("LICENSE"), this, QStringLiteral("Label20")), 0, 2, 1, 2);
    txtLicenseNumber = addField(top, 1, 2, QStringLiteral("Number"), QStringLiteral("Label22"),
                                QStringLiteral("txtLicenseNumber"), this);
    auto* expCaption = new QLabel(QStringLiteral("Expiration"), this);
    expCaption->setObjectName(QStringLiteral("Label21"));
    dtExpirationDate = new QDateTimeEdit(this);
    dtExpirationDate->setObjectName(QStringLiteral("dtExpirationDate"));
    dtExpirationDate->setCalendarPopup(true);
    dtExpirationDate->setDisplayFormat(arq::db::shortDateFormat());
    expCaption->setBuddy(dtExpirationDate);
    top->addWidget(expCaption, 2, 2);
    top->addWidget(dtExpirationDate, 2, 3);
    txtLicenseType = addField(top, 3, 2, QStringLiteral("Type"), QStringLiteral("Label12"),
                              QStringLiteral("txtLicenseType"), this);

    chkExpWarning = new QCheckBox(QStringLiteral("Perform Expiration Warning Check on startup?"), this);
    chkExpWarning->setObjectName(QStringLiteral("chkExpWarning"));
    auto* warningRow = new QGridLayout;
    warningRow->addWidget(chkExpWarning, 0, 0, 1, 2);
    txtExpirationWarningPeriod = addField(warningRow, 1, 0, QStringLiteral("How many days warning?"),
                                          QStringLiteral("Label23"), QStringLiteral("txtExpirationWarningPeriod"),
                                          this);
    // Matches the check box, which starts unticked: toggled is sent only on a change, so the
    // connection below would not disable the field by itself.
    txtExpirationWarningPeriod->setEnabled(false);

    auto* addresses = new QGridLayout;
    addresses->addWidget(heading(QStringLiteral("PREMISES ADDRESS"), this, QStringLiteral("Label3")), 0, 0, 1, 2);
    addresses->addWidget(heading(QStringLiteral("LICENSEE MAILING ADDRESS"), this, QStringLiteral("Label18")), 0, 2,
                         1, 2);
    const QString captions[] = {QStringLiteral("Street 1"), QStringLiteral("Street 2"), QStringLiteral("City"),
                                QStringLiteral("State"), QStringLiteral("Zip")};
    // The addresses of the member pointers, so that the loop below can fill them. Entry i must
    // mean the same field in captions, in both pointer lists and in both name lists: index 2 is
    // City in all five.
    QLineEdit** premises[] = {&txtPremiseStreet1, &txtPremiseStreet2, &txtPremiseCity, &txtPremiseState,
                              &txtPremiseZip};
    QLineEdit** mailing[] = {&txtMailingStreet1, &txtMailingStreet2, &txtMailingCity, &txtMailingState,
                             &txtMailingZip};
    const QString premiseNames[] = {QStringLiteral("txtPremiseStreet1"), QStringLiteral("txtPremiseStreet2"),
                                    QStringLiteral("txtPremiseCity"), QStringLiteral("txtPremiseState"),
                                    QStringLiteral("txtPremiseZip")};
    const QString mailingNames[] = {QStringLiteral("txtMailingStreet1"), QStringLiteral("txtMailingStreet2"),
                                    QStringLiteral("txtMailingCity"), QStringLiteral("txtMailingState"),
                                    QStringLiteral("txtMailingZip")};
    // The premises labels count up and the mailing labels count down: i = 0 gives Label4 and
    // Label17, i = 4 gives Label8 and Label13. Row i + 1 leaves grid row 0 to the headings.
    for (int i = 0; i < 5; ++i) {
        *premises[i] = addField(addresses, i + 1, 0, captions[i], QStringLiteral("Label%1").arg(4 + i),
                                premiseNames[i], this);
        *mailing[i] = addField(addresses, i + 1, 2, captions[i], QStringLiteral("Label%1").arg(17 - i),
                               mailingNames[i], this);
    }

    auto* note = new QLabel(
        QStringLiteral("Click Save to exit and save your changes or Cancel to exit without saving."), this);
    note->setObjectName(QStringLiteral("Label19"));
    cmdSave = new QPushButton(QStringLiteral("Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setDefault(true);
    cmdSave->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(note, 1);
    bottom->addWidget(cmdSave);
    bottom->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro, 0, Qt::AlignHCenter);
    layout->addLayout(top);
    layout->addLayout(warningRow);
    layout->addLayout(addresses);
    layout->addLayout(bottom);
    // At 15 twips to the pixel, 8805 / 15 = 587 and 6045 / 15 = 403. This is only the starting
    // size; the layout lets the window be resized.
    resize(587, 403);   // 8805 by 6045 twips

    // The days field keeps its text while it is disabled, and cmdSave_Click still reads it.
    connect(chkExpWarning, &QCheckBox::toggled, txtExpirationWarningPeriod, &QWidget::setEnabled);
    connect(cmdSave, &QPushButton::clicked, this, &frmFFLDataEntry::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);   // Esc and the close box too

    loadFromFFL();
}

// The arguments count only when a window is created: one already open keeps its session, its
// keeper and the text typed so far.
frmFFLDataEntry* frmFFLDataEntry::showWindow(const arq::Session& session, arq::LicenceKeeper& licence)
{
    // QPointer turns null when the window is deleted, so the next call makes a new one, which
    // loads the data again.
    static QPointer<frmFFLDataEntry> window;
    if (!window)
        window = new frmFFLDataEntry(session, licence);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Runs once, from the constructor, so a change made to the keeper's data elsewhere does not reach
// a window already open.
void frmFFLDataEntry::loadFromFFL()
{
    const arq::FFLData& d = m_licence.licence().data();
    arq::showValue(txtLicenseeLastName, d.LicenseeLastName);
    arq::showValue(txtLicenseeFirstName, d.LicenseeFirstName);
    arq::showValue(txtLicenseeMiddleName, d.LicenseeMiddleName);
    arq::showValue(txtLicenseNumber, d.LicenseNumber);
    arq::showValue(txtLicenseType, d.LicenseType);
    txtExpirationWarningPeriod->setText(QString::number(d.ExpirationWarningPeriod));
    arq::showValue(txtPremiseStreet1, d.PremisesAddressStreet1);
    arq::showValue(txtPremiseStreet2, d.PremisesAddressStreet2);
    arq::showValue(txtPremiseCity, d.PremisesAddressCity);
    arq::showValue(txtPremiseState, d.PremisesAddressState);
    arq::showValue(txtPremiseZip, d.PremisesAddressZip);
    arq::showValue(txtMailingStreet1, d.MailingAddressStreet1);
    arq::showValue(txtMailingStreet2, d.MailingAddressStreet2);
    arq::showValue(txtMailingCity, d.MailingAddressCity);
    arq::showValue(txtMailingState, d.MailingAddressState);
    arq::showValue(txtMailingZip, d.MailingAddressZip);
    dtExpirationDate->setDateTime(d.ExpirationDate);
    chkExpWarning->setChecked(d.expirationWarning);
    // Set directly as well, because setChecked sends toggled only when the state changes: loading
    // false into an unticked box sends nothing.
    txtExpirationWarningPeriod->setEnabled(chkExpWarning->isChecked());
}

// Checks first and stores last, so that each failed step can return before accept and the user can
// correct the entry and try again.
void frmFFLDataEntry::cmdSave_Click()
{
    if (!arq::requireWriteAccess(m_session))
        return;   // nothing is stored; the window keeps what was typed
    // Parsed even when the check box is off, because the number is stored with the rest either
    // way. Text that gives no whole number stops the save before any field is collected.
    const std::optional<qint64> period = arq::parseWholeNumber(txtExpirationWarningPeriod->text());
    if (!period) {
        arq::msgBox(QStringLiteral("Please enter the number of days warning as a whole number."));
        // A disabled field cannot take the focus. Selecting the text lets the next key replace it.
        if (txtExpirationWarningPeriod->isEnabled()) {
            txtExpirationWarningPeriod->setFocus();
            txtExpirationWarningPeriod->selectAll();
        }
        return;
    }
    // A copy, so the typed values reach the keeper only through save, and a value this window has
    // no field for goes back unchanged.
    arq::FFLData d = m_licence.licence().data();
    d.LicenseeFirstName = txtLicenseeFirstName->text();
    d.LicenseeLastName = txtLicenseeLastName->text();
    d.LicenseeMiddleName = txtLicenseeMiddleName->text();
    d.LicenseNumber = txtLicenseNumber->text();
    d.LicenseType = txtLicenseType->text();
    d.ExpirationDate = dtExpirationDate->dateTime();
    d.expirationWarning = chkExpWarning->isChecked();
    d.ExpirationWarningPeriod = *period;
    d.MailingAddressCity = txtMailingCity->text();
    d.MailingAddressState = txtMailingState->text();
    d.MailingAddressStreet1 = txtMailingStreet1->text();
    d.MailingAddressStreet2 = txtMailingStreet2->text();
    d.MailingAddressZip = txtMailingZip->text();
    d.PremisesAddressCity = txtPremiseCity->text();
    d.PremisesAddressState = txtPremiseState->text();
    d.PremisesAddressStreet1 = txtPremiseStreet1->text();
    d.PremisesAddressStreet2 = txtPremiseStreet2->text();
    d.PremisesAddressZip = txtPremiseZip->text();

    QString error;
    if (!m_licence.licence().save(d, &error)) {
        // Nothing is lost: the window stays open with what was typed.
        arq::msgBox(QStringLiteral("The FFL data could not be saved to %1: %2").arg(arq::classFFL::iniPath(), error));
        return;
    }
    // Reached only after a successful save. It closes the window and, through WA_DeleteOnClose,
    // has it deleted, so the next showWindow starts from the stored data.
    accept();
}
