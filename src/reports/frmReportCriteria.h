#pragma once
// The criteria dialog of the reports and of the Statistics tab: up to four
// filter rows (field, comparison, value, joined by And or Or) and up to four
// sort rows (field, ascending or descending). Each row opens step by step as
// the one before it is filled. The report recordset builder makes a fresh
// dialog for every use, fills its field lists, runs it and reads its rows.
#include "platform/rule_notice.h"
#include "reports/rules/report_criteria.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace arq {
class UnreadView;
namespace db {
class Connection;
}
} // namespace arq

class frmReportCriteria : public QDialog {
    Q_OBJECT
public:
    explicit frmReportCriteria(QWidget* parent = nullptr);

    // True until OK is pressed: Cancel and the close box leave it true.
    bool blnCancel = true;

    // Offers the names in every filter-field and sort-field list, in order.
    void setFieldNames(const QStringList& names);
    // The rows as the user left them.
    arq::reports::CriteriaRows rows() const;
    // The names to offer could not be read (another program's hold): the
    // notice is told on the dialog once it shows, the dialog says so across
    // its top and takes no choice of field until read() gives the names,
    // tried again by itself on the connection (nullopt: still not read).
    void fieldsNotRead(const arq::RuleNotice& notice, std::function<arq::db::Connection*()> connection,
                       std::function<std::optional<QStringList>()> read);

    static constexpr int kRows = 4;

    QLabel* Label1 = nullptr;
    QLabel* lblHint1 = nullptr;
    QLabel* lblHint2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* cmbSortField[kRows] = {};
    QComboBox* cmbSortOrder[kRows] = {};
    QComboBox* cmbFilterField[kRows] = {};
    QComboBox* cmbCompOp[kRows] = {};
    QLineEdit* txtFltrBy[kRows] = {};
    QComboBox* cmbAndOr[kRows - 1] = {};
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void cmbFilterField_Click(int i);
    void cmbCompOp_Click(int i);
    void txtFltrBy_Change(int i);
    void cmbAndOr_Click(int i);
    void cmbSortField_Click(int i);
    void cmbSortOrder_Click(int i);
    void OKButton_Click();

    arq::UnreadView* m_unread = nullptr;
};
