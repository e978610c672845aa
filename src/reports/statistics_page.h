#pragma once
// The Statistics page of the main window: counts and totals of the items
// that meet the criteria, and their grid.
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace arq {

class StatisticsPage : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsPage(QWidget* parent = nullptr);

    QPushButton* cmdCriteria = nullptr;          // "Criteria"
    QGroupBox* Frame4 = nullptr;                 // "Go To Item"
    QComboBox* comboItemSelection = nullptr;     // drop-down list, sorted
    QPushButton* Command3 = nullptr;             // "Go"
    QPushButton* cmdPrintRpt = nullptr;          // "Report"
    QPushButton* cmdRefresh = nullptr;           // "Refresh", never visible
    QLineEdit* txtItemCount = nullptr;
    QLineEdit* txtTotalCost = nullptr;
    QLineEdit* txtTotCumValue = nullptr;
    QLineEdit* txtTotCumNetValue = nullptr;
    QLineEdit* txtTotalValue = nullptr;
    QLineEdit* txtNetValue = nullptr;
    QLineEdit* txtTotalProceeds = nullptr;
    QLineEdit* txtNetProceeds = nullptr;
    QLabel* Label47 = nullptr;
    QTableView* DataGridStatistics = nullptr;
};

} // namespace arq
