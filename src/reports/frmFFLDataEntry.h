#pragma once
// The window in which the owner keeps the firearms licence data the main
// window holds.
// Modeless; Save writes FFL.ini at once.
#include <QDialog>

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;

namespace arq {
class LicenceKeeper;
class Session;
}

class frmFFLDataEntry : public QDialog {
    Q_OBJECT
public:
    // Shows and saves the licence data the keeper holds; Save asks whether
    // the session's user may change data.
    frmFFLDataEntry(const arq::Session& session, arq::LicenceKeeper& licence, QWidget* parent = nullptr);

    // Shows the single window without blocking (loading it afresh when it was closed).
    static frmFFLDataEntry* showWindow(const arq::Session& session, arq::LicenceKeeper& licence);

    QLineEdit* txtLicenseeLastName = nullptr;
    QLineEdit* txtLicenseeFirstName = nullptr;
    QLineEdit* txtLicenseeMiddleName = nullptr;
    QLineEdit* txtLicenseNumber = nullptr;
    QDateTimeEdit* dtExpirationDate = nullptr;
    QLineEdit* txtLicenseType = nullptr;
    QCheckBox* chkExpWarning = nullptr;
    QLineEdit* txtExpirationWarningPeriod = nullptr;
    QLineEdit* txtPremiseStreet1 = nullptr;
    QLineEdit* txtPremiseStreet2 = nullptr;
    QLineEdit* txtPremiseCity = nullptr;
    QLineEdit* txtPremiseState = nullptr;
    QLineEdit* txtPremiseZip = nullptr;
    QLineEdit* txtMailingStreet1 = nullptr;
    QLineEdit* txtMailingStreet2 = nullptr;
    QLineEdit* txtMailingCity = nullptr;
    QLineEdit* txtMailingState = nullptr;
    QLineEdit* txtMailingZip = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void loadFromFFL();
    void cmdSave_Click();

    const arq::Session& m_session;
    arq::LicenceKeeper& m_licence;
};
