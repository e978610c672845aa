#pragma once
// The New Person dialog: the user enters a person or business that is not
// stored yet. OK refuses an entry without a name, without an address line or
// licence number, or matching a stored person; otherwise it adds the Person
// row (its key given by the database) and hides the dialog.
#include <QDialog>
#include <QVariantList>
#include <QtGlobal>
#include <optional>

#include "platform/db/db_error.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;
namespace arq::db { class Connection; class Recordset; }

class frmNewName : public QDialog {
    Q_OBJECT
public:
    explicit frmNewName(QWidget* parent = nullptr);
    // The collection the person is added to and the person recordset the
    // namesake check reads (without them OK adds nothing and says so).
    void setSources(arq::db::Connection* connection, arq::db::Recordset* persons);

    // True after Cancel or the close box; False from the dialog's load.
    bool blnCanceled = false;
    // The key the database gave the added row; -1 until a row was added.
    qint64 newSeqKey = -1;

    QLabel* Label5 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* txtPrefix = nullptr;
    QLineEdit* txtFirstName = nullptr;
    QLineEdit* txtMI = nullptr;
    QLineEdit* txtLastName = nullptr;
    QLineEdit* txtSuffix = nullptr;
    QLineEdit* txtBusName = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLineEdit* txtStreet1 = nullptr;
    QLineEdit* txtLicNo = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void reject() override;   // Cancel and the close box

private:
    void OKButton_Click();
    // Saves the person typed (adds the row, or puts what was typed since
    // into the row an earlier OK added): nothing when saved, else why not.
    std::optional<arq::db::DbError> insertPerson();
    // The boxes' values as they are stored.
    QVariantList personValues() const;
    // The person as typed, for the update log: the name as the lists show
    // it, the business name, street 1 and licence number.
    QString typedPerson() const;

    arq::db::Connection* m_connection = nullptr;
    arq::db::Recordset* m_persons = nullptr;
    // What the added row holds.
    QVariantList m_stored;
};

namespace arq {

// What the user entered in a New Person dialog that ended with OK: the box
// texts as typed, and the key of the added row.
struct NewPersonEntry {
    QString prefix, firstName, mi, lastName, suffix, busName, street1, licenseNo;
    qint64 seqKey = -1;
    // "last, prefix, first, mi, suffix" from the texts as typed.
    QString displayText() const;
};

// Shows frmNewName modally (through the prompt seam); nothing when cancelled.
std::optional<NewPersonEntry> enterNewPerson(db::Connection* connection, db::Recordset* persons,
                                            QWidget* parent = nullptr);

} // namespace arq
