#pragma once
// The Description page of the main window: the item's fields, its bar code
// and the buttons of its histories.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace arq {

class NullableDatePicker;

class DescriptionPage : public QWidget {
    Q_OBJECT
public:
    explicit DescriptionPage(QWidget* parent = nullptr);

    QLabel* lblCandRNote = nullptr;
    QComboBox* ComboManufacturer = nullptr;
    QComboBox* ComboImporter = nullptr;
    QComboBox* ComboModel = nullptr;
    QLineEdit* txtSerialNumber = nullptr;
    QComboBox* ComboType = nullptr;
    QComboBox* ComboCalOrGauge = nullptr;
    NullableDatePicker* dtManufactured = nullptr;
    QComboBox* ComboMetalFinish = nullptr;
    QComboBox* comboCondition = nullptr;         // unsorted
    QLineEdit* txtCustomTag = nullptr;
    QComboBox* ComboNationality = nullptr;
    QComboBox* ComboStockOrGripType = nullptr;
    QLineEdit* txtHeadSpace = nullptr;
    QLineEdit* txtAppraisedValue = nullptr;
    NullableDatePicker* dtAppraised = nullptr;
    QComboBox* comboAppraisedBy = nullptr;
    QLineEdit* txtInsuredValue = nullptr;
    QComboBox* ComboStorageLocation = nullptr;
    QCheckBox* ChkCandR = nullptr;               // "C and R?"
    QCheckBox* ChkAccessory = nullptr;           // "Accessory?"
    QLabel* lblConditionComments = nullptr;      // "Condition Comments"
    QPlainTextEdit* txtConditionComments = nullptr;
    QLabel* lblComments = nullptr;               // "Notes"
    QPlainTextEdit* txtComments = nullptr;
    QPushButton* cmdCustomFirearm = nullptr;     // "Custom Fields"
    QPushButton* cmdAccessories = nullptr;       // "Accessories"
    QPushButton* cmdFieldItem = nullptr;         // "Field Trips"
    QPushButton* cmdAmmoHistory = nullptr;       // "Ammo"
    QPushButton* cmdLoadDataHistory = nullptr;   // "Load Data"
    QPushButton* cmdMaintenanceHistory = nullptr;// "Maintenance"
    QPushButton* cmdGunsmithHistory = nullptr;   // "Gunsmithing"
    QPushButton* cmdDataSheetItem = nullptr;     // "Data Sheets"
    QLineEdit* txtGoTo = nullptr;
    QPushButton* cmdBarCodeScan = nullptr;       // "Go"
    QLabel* lblBarCode = nullptr;                // "(" + key + ")"
    QLineEdit* txtBarCode = nullptr;             // Code 39 text of the key
    QLabel* picBarCode = nullptr;                // the drawn Code 39 symbol of txtBarCode
    QLineEdit* txtSeqKey = nullptr;              // hidden
    QLineEdit* txtMaxSeqKey = nullptr;           // hidden
};

} // namespace arq
