#pragma once
// The main window: a shell that owns its widgets. Each subsystem's handlers
// live in that subsystem's folder and reach the widgets through this class
// (frmCollection::instance()->member). Every widget's objectName is its
// member name.
#include <QDateTime>
#include <QMainWindow>
#include <QMap>
#include <QSize>
#include <QString>
#include <QVariantList>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QTableView;
class QWidget;

namespace arq {
class NullableDatePicker;
class AdoDataControl;
class UpDownControl;
}

class frmCollection : public QMainWindow {
    Q_OBJECT
public:
    // The single instance, created on first use (like a form of the original).
    static frmCollection* instance();
    static bool exists();
    // Unloads the window (its closing stores the settings and closes the database).
    static void unload();

    // Runs the window's Load: opens the shared recordsets, fills the lists,
    // selects the last item viewed. Returns false when a step failed (the
    // window still shows what the steps before it set up).
    bool load();

    // ---- Opening and closing -------------------------------------------
    // Builds everything the window works on; callable from every module.
    // Returns false at the first failing step (the failure is in lastLoadError()).
    bool openCollectionRecordsets();
    QString lastLoadError() const { return m_lastLoadError; }
    // Unloads every other top-level window except the one named.
    void unloadOtherForms(const QString& keepName);

    // ---- Layout ---------------------------------------------------------
    // Places the controls that follow the window's size (run on every resize).
    void layoutMainWindow();

    // ---- Options and settings ------------------------------------------
    void readStartupIni();
    bool writeStartupIni();   // false when the file could not be written
    // The six default tab captions.
    static QStringList defaultTabCaptions();

    // ---- Access levels (defined in core/access_levels.cpp) ---------------
    void enableItemButtons(bool blnEnable);
    void setReadOnly();
    void disableSecurityMenu();
    // Applies the run's access level as the window opens its recordsets.
    void applyAccessLevel();

    // ---- Item selector -----------------------------------------------------
    // Selects an entry of comboItemSelect by code and raises its Click
    // (itemSelectClick), also when the entry was already selected.
    void setItemSelectListIndex(int index);
    // The first entry equal to the text (exact, case-sensitive), or -1.
    int findItemSelectEntry(const QString& caption) const;

    // ---- Tab control -----------------------------------------------------------
    // Raises the tab control's Click with the previous tab (tabClick signal);
    // runs whenever the current tab changes and when code calls it.
    void runTabClick(int previousTab);
    int previousTab() const { return m_lastTab; }

    // Tab captions as shown (index 0 to 5) and their setter.
    QString tabCaption(int i) const;
    void setTabCaption(int i, const QString& caption);

signals:
    // The selector's Click: the item load connects here.
    void itemSelectClick();
    // The tab control's Click with the previous tab: the tab switch connects here.
    void tabClick(int previousTab);
    // The window is unloading: emitted after the database was closed, just
    // before every other window is unloaded.
    void unloading();

public:

    // ---- Above the tabs --------------------------------------------------
    QLabel* lblItem = nullptr;
    QComboBox* comboItemSelect = nullptr;
    QPushButton* cmdNew = nullptr;               // "Add Item"
    QPushButton* cmdDuplicate = nullptr;         // "Duplicate Current Item"
    QPushButton* CommandDeleteRecord = nullptr;  // "Delete Item"
    QPushButton* cmdWishlist = nullptr;          // "Wish List"
    QPushButton* cmdPicThumbs = nullptr;         // "Thumbnails"
    QTabWidget* SSTab1 = nullptr;
    QWidget* tabPictures = nullptr;      // page widgets of SSTab1, index 0 to 5
    QWidget* tabDescription = nullptr;
    QWidget* tabReceipt = nullptr;
    QWidget* tabDisposition = nullptr;
    QWidget* tabListEdits = nullptr;
    QWidget* tabStatistics = nullptr;

    // ---- Tab 0: Pictures --------------------------------------------------
    arq::AdoDataControl* AdoPictures = nullptr;
    QFrame* picCanvas = nullptr;
    QFrame* picCanvas2 = nullptr;
    QFrame* picCanvas3 = nullptr;
    QLabel* picPicture = nullptr;    // inside picCanvas
    QLabel* picPicture2 = nullptr;   // inside picCanvas2
    QLabel* picPicture3 = nullptr;   // inside picCanvas3
    QScrollBar* hslPicPicture = nullptr;
    QScrollBar* hslPicPicture2 = nullptr;
    QScrollBar* hslPicPicture3 = nullptr;
    QScrollBar* vslPicPicture = nullptr;
    QScrollBar* vslPicPicture2 = nullptr;
    QScrollBar* vslPicPicture3 = nullptr;
    QPushButton* cmdCustomPicture = nullptr;     // "Custom Fields"
    QPushButton* cmdLoad = nullptr;              // "Add Picture"
    QPushButton* CommandDeletePicture = nullptr; // "Remove Picture"
    QLabel* lblMultiplier = nullptr;             // "Zoom Multiplier"
    QLineEdit* txtZoomMultiplier = nullptr;
    arq::UpDownControl* UDMultiplier = nullptr;  // buddy of txtZoomMultiplier
    QPushButton* cmdZoom = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdFitPicture = nullptr;
    QLabel* Label2 = nullptr;                    // "Date Taken"
    arq::NullableDatePicker* DTPickerDateCaptured = nullptr;
    QLabel* lblPictureNote = nullptr;            // "Picture Note"
    QLineEdit* txtPictureNote = nullptr;
    QLineEdit* txtPath = nullptr;                // hidden, disabled

    // ---- Tab 1: Description ----------------------------------------------
    QLabel* lblCandRNote = nullptr;
    QComboBox* ComboManufacturer = nullptr;
    QComboBox* ComboImporter = nullptr;
    QComboBox* ComboModel = nullptr;
    QLineEdit* txtSerialNumber = nullptr;
    QComboBox* ComboType = nullptr;
    QComboBox* ComboCalOrGauge = nullptr;
    arq::NullableDatePicker* dtManufactured = nullptr;
    QComboBox* ComboMetalFinish = nullptr;
    QComboBox* comboCondition = nullptr;         // unsorted
    QLineEdit* txtCustomTag = nullptr;
    QComboBox* ComboNationality = nullptr;
    QComboBox* ComboStockOrGripType = nullptr;
    QLineEdit* txtHeadSpace = nullptr;
    QLineEdit* txtAppraisedValue = nullptr;
    arq::NullableDatePicker* dtAppraised = nullptr;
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

    // ---- Tab 2: Receipt ---------------------------------------------------
    QPushButton* cmdNewRec = nullptr;            // "Add"
    QPushButton* cmdRemoveRec = nullptr;         // "Remove"
    QPushButton* cmdCustomReceipt = nullptr;     // "Custom Fields"
    arq::NullableDatePicker* DTPickerRecDate = nullptr;
    QLineEdit* txtPurchPrice = nullptr;
    QGroupBox* fraRecPerson = nullptr;           // "Person Data"
    QComboBox* ComboRecName = nullptr;           // unsorted
    QComboBox* ComboRecBusName = nullptr;
    QPushButton* cmdRecNewPerson = nullptr;      // "New Person"
    QLineEdit* txtRecLic = nullptr;
    QGroupBox* fraRecLicensee = nullptr;         // "Optional for Licensee"
    QLineEdit* txtRecStreet1 = nullptr;
    QLineEdit* txtRecStreet2 = nullptr;
    QComboBox* ComboRecCity = nullptr;
    QComboBox* ComboRecState = nullptr;
    QComboBox* ComboRecZip = nullptr;

    // ---- Tab 3: Disposition -----------------------------------------------
    QPushButton* cmdNewDisp = nullptr;           // "Add"
    QPushButton* cmdRemoveDisp = nullptr;        // "Remove"
    QPushButton* cmdCustomDisposition = nullptr; // "Custom Fields"
    arq::NullableDatePicker* DTPickerDispDate = nullptr;
    QLineEdit* txtSalesPrice = nullptr;
    QGroupBox* fraDispPerson = nullptr;          // "Person Data"
    QComboBox* ComboDispName = nullptr;
    QComboBox* ComboDispBusName = nullptr;
    QPushButton* cmdDispNewPers = nullptr;       // "New Person"
    QLineEdit* txtDispLic = nullptr;
    QGroupBox* fraDispLicensee = nullptr;        // "Optional for Licensee"
    QLineEdit* txtDispStreet1 = nullptr;
    QLineEdit* txtDispStreet2 = nullptr;
    QComboBox* ComboDispCity = nullptr;
    QComboBox* ComboDispState = nullptr;
    QComboBox* ComboDispZip = nullptr;
    arq::NullableDatePicker* DTPickerDispDOB = nullptr;
    QComboBox* ComboDispID = nullptr;
    QComboBox* ComboDispAlienRes = nullptr;
    QCheckBox* CheckKnown = nullptr;             // hidden: nothing on the tab edits Known

    // ---- Tab 4: List Edits --------------------------------------------------
    QLabel* Label33 = nullptr;                   // "Edit which list?"
    QComboBox* cmbSelectTable = nullptr;
    QLabel* lblHint1 = nullptr;
    QLabel* Label45 = nullptr;
    QLabel* Label46 = nullptr;
    QTableView* DataGridTableEdits = nullptr;

    // ---- Tab 5: Statistics --------------------------------------------------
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

    // ---- Menus ----------------------------------------------------------------
    QMenu* mnuFile = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuUtilities = nullptr;
    QMenu* mnuSecurity = nullptr;
    QAction* mnuEnableSecurity = nullptr;        // checkable
    QAction* mnuUserMgt = nullptr;
    QAction* mnuDBUtilities = nullptr;
    QMenu* mnuFFL = nullptr;
    QAction* mnuFFLEditData = nullptr;
    QMenu* mnuReports = nullptr;                 // items added by the reports code
    QMenu* mnuOptions = nullptr;
    QAction* mnuOptionsAutoFitPicture = nullptr;
    QAction* mnuOptionsAutoDD = nullptr;
    QAction* mnuOptionsTabOnRet = nullptr;
    QAction* mnuOptionsTabCaptions = nullptr;
    QAction* mnuOptionsTabCaptionsDefault = nullptr;
    QAction* mnuOptionsShowCandRNote = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuContents = nullptr;
    QAction* mnuBasicInstructions = nullptr;
    QAction* mnuSupport = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuCandR = nullptr;

    // ---- Form-level state -------------------------------------------------------
    // Current item
    QString strCurrentItemKey;
    QString gstrCurrentItemCaption;
    bool gblnNewItemAdded = false;
    // Keyboard guard of the selector
    QString strItemSelectText;
    bool blnRestoreItemSelect = false;
    // Remembered values of the Description fields
    QString gstrOldManufacturer, gstrOldNationality, gstrOldMetalFinish, gstrOldStockOrGripType,
        gstrOldStorageLocation, gstrOldImporter, gstrOldModel, gstrOldSerialNo, gstrOldType,
        gstrOldCalOrGauge, gstrOldCondition, gstrOldCondComments, gstrOldComments,
        gstrOldAppraisedValue, gstrOldInsuredValue, gstrOldHeadSpace, gstrOldCustomTag,
        gstrOldAppraisedBy;
    int gintOldCandR = 0;
    int gintOldAccessory = 0;
    QDateTime gdtOldAppraised;
    bool gblnOldAppraisedNull = true;
    QDateTime gdtOldManufactured;
    bool gblnOldManufacturedNull = true;
    // Person data changed on the Receipt / Disposition tab since it was entered
    bool gblnRecPersonChanged = false;
    bool gblnDispPersonChanged = false;
    // Reload flags of the seventeen List Edits lists, keyed by the list's entry
    // in cmbSelectTable ("Appraiser", "Caliber Or Gauge", ..., "Zip").
    QMap<QString, bool> blnComboReload;
    static QStringList listEditsLists();
    void clearComboReloadFlags();
    // Load-error flags of the Pictures tab
    int intErr53Shown = 0;
    int intErr71Shown = 0;
    // Statistics: the criteria SELECT and the SELECT shown last, each with
    // the values bound to its placeholders.
    QString strStatisticsSQL;
    QVariantList strStatisticsParams;
    QString strShownStatisticsSQL;
    QVariantList strShownStatisticsParams;
    // Places of the history windows (twips; a left of 0 or less: none stored)
    int intFrmMaintGridArrayL = 0, intFrmMaintGridArrayT = 0, intFrmMaintGridArrayH = 0,
        intFrmMaintGridArrayW = 0;
    int intFrmMaintGridArray3L = 0, intFrmMaintGridArray3T = 0, intFrmMaintGridArray3H = 0,
        intFrmMaintGridArray3W = 0;
    int intFrmGridFormL = 0, intFrmGridFormT = 0, intFrmGridFormH = 0, intFrmGridFormW = 0;
    // Layout values of the last layout run (twips)
    int intHMargin = 0, intVMargin = 0, intLayoutWidth = 0, intLayoutHeight = 0;

protected:
    explicit frmCollection(QWidget* parent = nullptr);
    ~frmCollection() override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildMenus();
    void buildTopRow(QWidget* central);
    void buildPicturesTab();
    void buildDescriptionTab();
    void buildReceiptTab();
    void buildDispositionTab();
    void buildListEditsTab();
    void buildStatisticsTab();
    void connectOptionMenus();
    void runUnload();

    QString m_lastLoadError;
    QSize m_lastFullContentSize;
    int m_lastTab = 0;
    bool m_unloaded = false;
};
