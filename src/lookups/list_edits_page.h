#pragma once
// The List Edits page of the main window: the seventeen lists behind the
// look-up fields, one at a time in a grid.
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QTableView;

namespace arq {

class ListEditsPage : public QWidget {
    Q_OBJECT
public:
    explicit ListEditsPage(QWidget* parent = nullptr);
    ~ListEditsPage() override;

    // The entries of cmbSelectTable ("Appraiser", "Caliber Or Gauge", ..., "Zip").
    static QStringList listEditsLists();

    QLabel* Label33 = nullptr;                   // "Edit which list?"
    QComboBox* cmbSelectTable = nullptr;
    QLabel* lblHint1 = nullptr;
    QLabel* Label45 = nullptr;
    QLabel* Label46 = nullptr;
    QTableView* DataGridTableEdits = nullptr;

signals:
    // A list was saved: the fields that show it must refill before next use
    // (the persons' fields at once).
    void listSaved(const QString& entry);
};

} // namespace arq
