/*
 * Builds the Description page and puts the item on show into its controls. The constructor creates
 * the controls under the object names by which the writers and fillers find them, and turns button
 * clicks into signals for the owner to act on. The showItem method fills the controls from a row
 * and then remembers what they show, which is the base for telling later whether a field has
 * something to store. Whether the fields can be edited depends on two stored flags, for read-only
 * use and for an item being shown.
 */
#include "main_window/description_page.h"
#include "platform/widgets/focus_commit.h"
#include "lookups/list_refills.h"
#include "core/item_shell.h"

#include "core/options.h"
#include "core/rules/field_writes.h"
#include "lookups/combo_lists.h"
#include "platform/barcode.h"
#include "platform/widgets/grid_format.h"
#include "platform/db/recordset.h"
#include "platform/widgets/form_builders.h"
#include "platform/widgets/nullable_date_picker.h"
#include "platform/widgets/twips.h"
#include "platform/widgets/value_start.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace arq {

namespace {

// An invalid variant and a Null column both show as an empty text.
QString textOf(const QVariant& v)
{
    return (!v.isValid() || v.isNull()) ? QString() : v.toString();
}

// Signals are blocked here and in the helpers for notes, check boxes and dates, so that showing an
// item is not heard as an edit and written back.
void showText(QLineEdit* box, const QString& text)
{
    const QSignalBlocker blocker(box);
    showValue(box, text);
}

void showText(QPlainTextEdit* box, const QString& text)
{
    const QSignalBlocker blocker(box);
    box->setPlainText(text);
}

void showCheck(QCheckBox* box, bool checked)
{
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

void showDate(NullableDatePicker* picker, const QVariant& v)
{
    const QSignalBlocker blocker(picker);
    picker->setValue(dateOfValue(v));
}

// The order of the two calls matters: the current date first replaces the former item's, then the
// value is taken away. Swapped, the picker would end up holding today as a real date.
void showNoDate(NullableDatePicker* picker)
{
    picker->setValue(QDateTime::currentDateTime());
    picker->setValue(std::nullopt);
}

} // namespace

// The fields are created here but do not write yet; that begins when connectFields has been
// called. The shell and the lists are held by reference and must outlive the page.
DescriptionPage::DescriptionPage(ItemShell& shell, LookupLists& lists, QWidget* parent)
    : QWidget(parent), PendingHolder(HolderPlace::Description, shell.session()), m_shell(shell), m_lists(lists)
{
    setObjectName(QStringLiteral("tabDescription"));
    // Hands the refilling of this page's combos to fillList, which answers false for a list the
    // page does not use.
    new ListRefills(*this, lists, [this](LookupList list) { return fillList(list); });
    using namespace forms;
    QWidget* p = this;
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(twipsToPxX(120, this), twipsToPxY(30, this),
                          twipsToPxX(120, this), twipsToPxY(30, this));
    v->setSpacing(twipsToPxY(30, this));
    lblCandRNote = label(p, QStringLiteral("NOTE: Asterisk (*) Denotes CandR record keeping requirements field"),
                         QStringLiteral("lblCandRNote"));
    // Both notes start hidden: this one is switched by setCandRNoteShown, the other by
    // setItemShown.
    lblCandRNote->hide();
    lblNoItems = label(p, noItemsText(), QStringLiteral("lblNoItems"));
    lblNoItems->hide();

    auto* top = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(twipsToPxX(120, this));
    grid->setVerticalSpacing(0);
    // The next free grid row of each column. Each call of put uses two, one for the label and one
    // for the field, so the seven fields on the left fill rows 0 to 13. The right column goes on
    // counting for the check boxes, the bar code and the Go To box.
    int row[3] = {0, 0, 0};
    // Three columns of fields, each under its label.
    auto put = [&](int col, const QString& caption, QWidget* field) {
        QLabel* l = label(p, caption);
        l->setBuddy(field);
        grid->addWidget(l, row[col]++, col);
        grid->addWidget(field, row[col]++, col);
    };
    // Left column
    ComboManufacturer = combo(p, QStringLiteral("ComboManufacturer"));
    put(0, QStringLiteral("Manufacturer *"), ComboManufacturer);
    ComboImporter = combo(p, QStringLiteral("ComboImporter"));
    put(0, QStringLiteral("Importer *"), ComboImporter);
    ComboModel = combo(p, QStringLiteral("ComboModel"));
    put(0, QStringLiteral("Model *"), ComboModel);
    txtSerialNumber = make<QLineEdit>(p, QStringLiteral("txtSerialNumber"));
    put(0, QStringLiteral("Serial No. *"), txtSerialNumber);
    ComboType = combo(p, QStringLiteral("ComboType"));
    put(0, QStringLiteral("Type *"), ComboType);
    ComboCalOrGauge = combo(p, QStringLiteral("ComboCalOrGauge"));
    put(0, QStringLiteral("Caliber Or Gauge *"), ComboCalOrGauge);
    dtManufactured = datePicker(p, QStringLiteral("dtManufactured"));
    put(0, QStringLiteral("Date Manufact"), dtManufactured);
    // Middle column
    ComboMetalFinish = combo(p, QStringLiteral("ComboMetalFinish"));
    put(1, QStringLiteral("Metal Finish"), ComboMetalFinish);
    comboCondition = combo(p, QStringLiteral("comboCondition"), false);
    put(1, QStringLiteral("Condition"), comboCondition);
    txtCustomTag = make<QLineEdit>(p, QStringLiteral("txtCustomTag"));
    put(1, QStringLiteral("Custom Tag No."), txtCustomTag);
    ComboNationality = combo(p, QStringLiteral("ComboNationality"));
    put(1, QStringLiteral("Nationality"), ComboNationality);
    ComboStockOrGripType = combo(p, QStringLiteral("ComboStockOrGripType"));
    put(1, QStringLiteral("Stock/Grip Type"), ComboStockOrGripType);
    txtHeadSpace = make<QLineEdit>(p, QStringLiteral("txtHeadSpace"));
    put(1, QStringLiteral("Head Space"), txtHeadSpace);
    txtAppraisedValue = make<QLineEdit>(p, QStringLiteral("txtAppraisedValue"));
    put(1, QStringLiteral("Appraised Value"), txtAppraisedValue);
    // Right side
    dtAppraised = datePicker(p, QStringLiteral("dtAppraised"));
    put(2, QStringLiteral("Appraisal Date"), dtAppraised);
    comboAppraisedBy = combo(p, QStringLiteral("comboAppraisedBy"));
    put(2, QStringLiteral("Appraised By"), comboAppraisedBy);
    txtInsuredValue = make<QLineEdit>(p, QStringLiteral("txtInsuredValue"));
    put(2, QStringLiteral("Insured Value"), txtInsuredValue);
    ComboStorageLocation = combo(p, QStringLiteral("ComboStorageLocation"));
    put(2, QStringLiteral("Storage Location"), ComboStorageLocation);
    // The check boxes carry their own captions and share one row, so they are laid out by hand and
    // not through put.
    ChkCandR = make<QCheckBox>(p, QStringLiteral("ChkCandR"));
    ChkCandR->setText(QStringLiteral("C and R?"));
    ChkAccessory = make<QCheckBox>(p, QStringLiteral("ChkAccessory"));
    ChkAccessory->setText(QStringLiteral("Accessory?"));
    auto* checks = new QHBoxLayout;
    checks->addWidget(ChkCandR);
    checks->addWidget(ChkAccessory);
    checks->addStretch();
    grid->addLayout(checks, row[2]++, 2);
    lblBarCode = label(p, QString(), QStringLiteral("lblBarCode"));
    txtBarCode = make<QLineEdit>(p, QStringLiteral("txtBarCode"));
    txtBarCode->setReadOnly(true);
    txtBarCode->setFont(QFont(QStringLiteral("Free 3 of 9")));
    picBarCode = make<QLabel>(p, QStringLiteral("picBarCode"));
    // A fixed area, so the drawn symbol never resizes the column around it.
    picBarCode->setFixedSize(twipsToPxX(2400, this), twipsToPxY(360, this));
    // Room for a key of ten digits in its brackets, so the label keeps its width when the user
    // moves from a short key to a long one.
    lblBarCode->setMinimumWidth(lblBarCode->fontMetrics().horizontalAdvance(QStringLiteral("(0000000000)")));
    auto* barRow = new QHBoxLayout;
    barRow->addWidget(picBarCode);
    barRow->addWidget(lblBarCode);
    barRow->addStretch();
    grid->addLayout(barRow, row[2]++, 2);
    txtBarCode->hide();   // the drawn symbol stands in for the bar-code font
    txtGoTo = make<QLineEdit>(p, QStringLiteral("txtGoTo"));
    cmdBarCodeScan = button(p, QStringLiteral("cmdBarCodeScan"), QStringLiteral("Go"));
    auto* goRow = new QHBoxLayout;
    goRow->addWidget(txtGoTo, 1);
    goRow->addWidget(cmdBarCodeScan);
    QLabel* goLabel = label(p, QStringLiteral("Go To Bar Code"));
    goLabel->setBuddy(txtGoTo);
    grid->addWidget(goLabel, row[2]++, 2);
    grid->addLayout(goRow, row[2]++, 2);
    // The two key boxes are hidden from the start; showItem and showMaxItemKey keep their texts up
    // to date.
    txtSeqKey = make<QLineEdit>(p, QStringLiteral("txtSeqKey"));
    txtSeqKey->hide();
    txtMaxSeqKey = make<QLineEdit>(p, QStringLiteral("txtMaxSeqKey"));
    txtMaxSeqKey->hide();
    for (int c : {0, 1, 2})
        grid->setColumnStretch(c, 1);
    top->addLayout(grid, 1);

    // The custom-field button and the column of history buttons at the right edge.
    const int bw = twipsToPxX(1570, this);
    auto* customCol = new QVBoxLayout;
    cmdCustomFirearm = button(p, QStringLiteral("cmdCustomFirearm"), QStringLiteral("Custom Fields"));
    cmdCustomFirearm->setFixedWidth(bw);
    customCol->addWidget(cmdCustomFirearm);
    customCol->addStretch();
    top->addLayout(customCol);
    auto* history = new QVBoxLayout;
    history->setSpacing(1);
    // The kind named is the history a button asks for (historyRequested).
    struct { QPushButton** member; const char* name; const char* caption; const char* kind; } historyButtons[] = {
        {&cmdAccessories, "cmdAccessories", "Accessories", nullptr},
        {&cmdFieldItem, "cmdFieldItem", "Field Trips", "FieldTrip"},
        {&cmdAmmoHistory, "cmdAmmoHistory", "Ammo", "Ammo"},
        {&cmdLoadDataHistory, "cmdLoadDataHistory", "Load Data", "LoadData"},
        {&cmdMaintenanceHistory, "cmdMaintenanceHistory", "Maintenance", "Maintenance"},
        {&cmdGunsmithHistory, "cmdGunsmithHistory", "Gunsmithing", "Gunsmithing"},
        {&cmdDataSheetItem, "cmdDataSheetItem", "Data Sheets", nullptr},
    };
    // The table holds the addresses of the page's button members, so the loop both creates each
    // button and sets its member. The connections after the loop need those members and must stay
    // below it.
    for (auto& hb : historyButtons) {
        *hb.member = button(p, QLatin1String(hb.name), QLatin1String(hb.caption));
        (*hb.member)->setFixedWidth(bw);
        history->addWidget(*hb.member);
        // Accessories and Data Sheets have no kind and get signals of their own below. The
        // captured kind points to a string literal, so it stays valid after this local table is
        // gone.
        if (hb.kind)
            connect(*hb.member, &QPushButton::clicked, this,
                    [this, kind = QLatin1String(hb.kind)] { emit historyRequested(kind); });
    }
    connect(cmdDataSheetItem, &QPushButton::clicked, this, &DescriptionPage::dataSheetsRequested);
    connect(cmdAccessories, &QPushButton::clicked, this, &DescriptionPage::accessoriesRequested);
    connect(cmdCustomFirearm, &QPushButton::clicked, this, &DescriptionPage::customFieldsRequested);
    // The text is read at the moment of the click and passed on as typed; whoever receives the
    // signal has to deal with an empty or unknown code.
    connect(cmdBarCodeScan, &QPushButton::clicked, this, [this] { emit goToRequested(txtGoTo->text()); });
    for (QLineEdit* box : {txtGoTo, txtSeqKey, txtMaxSeqKey})
        box->installEventFilter(this);
    history->addStretch();
    top->addSpacing(twipsToPxX(100, this));
    top->addLayout(history);
    top->addSpacing(twipsToPxX(100, this));

    v->addWidget(lblNoItems);
    v->addWidget(lblCandRNote);
    v->addLayout(top);
    lblConditionComments = label(p, QStringLiteral("Condition Comments"), QStringLiteral("lblConditionComments"));
    txtConditionComments = make<QPlainTextEdit>(p, QStringLiteral("txtConditionComments"));
    // Tab moves to the next field instead of entering a tab character, so these boxes can be left
    // from the keyboard like the others, which also stores them.
    txtConditionComments->setTabChangesFocus(true);
    txtConditionComments->setFixedHeight(twipsToPxY(735, this));
    lblComments = label(p, QStringLiteral("Notes"), QStringLiteral("lblComments"));
    txtComments = make<QPlainTextEdit>(p, QStringLiteral("txtComments"));
    txtComments->setTabChangesFocus(true);
    txtComments->setMinimumHeight(twipsToPxY(300, this));
    v->addWidget(lblConditionComments);
    v->addWidget(txtConditionComments);
    v->addWidget(lblComments);
    // The stretch gives spare height to the notes, while the box for condition comments keeps the
    // fixed height set above.
    v->addWidget(txtComments, 1);
    // This changes the display alone: month and year are shown, while writeDate still stores a
    // complete ISO date with its day.
    dtManufactured->dateEdit()->setDisplayFormat(QStringLiteral("M/yyyy"));
}

// Replaces what the fields show without asking, so values still pending for the former item have
// to be stored before this is called. The recordset must stand on the row to show.
void DescriptionPage::showItem(db::Recordset& rs)
{
    auto col = [&rs](const char* name) { return rs.value(QLatin1String(name)); };
    showText(txtSeqKey, textOf(col("seqKey")));
    // These columns are shown alike, each as plain text in its combo; a Null column empties the
    // combo.
    const struct { QComboBox* combo; const char* column; } combos[] = {
        {ComboManufacturer, "Manufacturer"}, {ComboNationality, "Nationality"}, {ComboMetalFinish, "MetalFinish"},
        {ComboStockOrGripType, "StockOrGripType"}, {ComboStorageLocation, "StorageLocation"},
        {ComboImporter, "Importer"}, {ComboModel, "Model"}};
    for (const auto& c : combos)
        setComboText(c.combo, textOf(col(c.column)));
    showText(txtSerialNumber, textOf(col("SerialNo")));
    setComboText(ComboType, textOf(col("Type")));
    setComboText(ComboCalOrGauge, textOf(col("CalOrGauge")));
    setComboText(comboCondition, textOf(col("ConditionCode")));
    showText(txtConditionComments, textOf(col("CondComments")));
    showText(txtComments, textOf(col("Comments")));
    // A C and R of -1 marks a wish-list item: the box shows cleared.
    const QVariant candr = col("CandR");
    // Only a value above 0 ticks the box, so Null, 0 and -1 all show it cleared. The remembered
    // state is then 0 for each of them, and the column is left alone until the user clicks.
    showCheck(ChkCandR, !candr.isNull() && candr.toLongLong() > 0);
    const QVariant accessory = col("Accessory");
    // Here any value other than 0 ticks the box, -1 included, unlike C and R above.
    showCheck(ChkAccessory, !accessory.isNull() && accessory.toLongLong() != 0);
    // Amounts are shown through moneyText, and that formatted text is what gets remembered; a
    // later entry is formatted in the same way before it is compared.
    showText(txtAppraisedValue, moneyText(col("curValue")));
    showText(txtInsuredValue, moneyText(col("InsuredValue")));
    showText(txtHeadSpace, textOf(col("HeadSpace")));
    showText(txtCustomTag, textOf(col("CustomTag")));
    setComboText(comboAppraisedBy, textOf(col("AppraisedBy")));
    showDate(dtAppraised, col("dateCurValue"));
    showDate(dtManufactured, col("DateManufactured"));
    // Has to follow the last field set above. Taken earlier, the former item's values would be
    // remembered, and the new item's fields would look changed and be written.
    rememberShownValues();
    showKey(col("seqKey").toLongLong());
}

// The key, its bar-code text and the drawn Code 39 symbol.
void DescriptionPage::showKey(qint64 key)
{
    // Key 42 shows as "(42)" beside the symbol, whose code text is made separately by barCodeText.
    lblBarCode->setText(QLatin1Char('(') + QString::number(key) + QLatin1Char(')'));
    const QString code = barCodeText(key);
    txtBarCode->setText(code);
    const QSize size = picBarCode->contentsRect().size();
    // The symbol is drawn to the label's size when that is at least 20 by 10 pixels; below that an
    // empty size is passed instead. At 96 dots per inch the fixed area of 2400 by 360 twips is 160
    // by 24 pixels, so its own size is used.
    const QImage image = renderCode39(code, false, size.width() >= 20 && size.height() >= 10 ? size : QSize());
    picBarCode->setPixmap(QPixmap::fromImage(image));
    // A code typed to reach an item has served its purpose once an item is shown.
    txtGoTo->clear();
}

void DescriptionPage::clear()
{
    // Nationality, metal finish, stock or grip type and storage location are not in this list and
    // keep their texts, as do the check boxes and dates. The call at the end remembers those kept
    // values too.
    for (QComboBox* c : {comboAppraisedBy, ComboCalOrGauge, comboCondition, ComboImporter, ComboManufacturer,
                         ComboModel, ComboType})
        setComboText(c, QString());
    txtSerialNumber->clear();
    for (QLineEdit* e : {txtAppraisedValue, txtInsuredValue, txtHeadSpace, txtCustomTag})
        e->clear();
    txtComments->clear();
    txtConditionComments->clear();
    // What the fields show now is what they hold: nothing is pending.
    rememberShownValues();
}

// Each argument set to true empties that date; a date whose argument is false keeps its value and
// its remembered state.
void DescriptionPage::showNoDates(bool appraised, bool manufactured)
{
    // A date shown without a value is remembered so: it is not pending.
    if (appraised) {
        showNoDate(dtAppraised);
        // Setting the flag is enough: while it is set, the remembered date is not compared, so it
        // may keep an older value.
        m_remembered.appraisedNull = true;
    }
    if (manufactured) {
        showNoDate(dtManufactured);
        m_remembered.manufacturedNull = true;
    }
}

void DescriptionPage::showMaxItemKey(qint64 key) { txtMaxSeqKey->setText(QString::number(key)); }

// The same twenty-two controls as in descriptionFields, in another order. A field added there but
// not here would stay enabled on a read-only page or with no item shown.
QList<QWidget*> DescriptionPage::writingFields() const
{
    return {ComboManufacturer, ComboImporter, ComboModel, ChkCandR, ChkAccessory, ComboType, ComboCalOrGauge,
            txtSerialNumber, txtAppraisedValue, txtInsuredValue, txtHeadSpace, txtCustomTag, dtAppraised,
            dtManufactured, txtConditionComments, txtComments, comboAppraisedBy, comboCondition, ComboNationality,
            ComboMetalFinish, ComboStockOrGripType, ComboStorageLocation};
}

// The flag is kept as well as the fields disabled, because setItemShown runs again later and would
// otherwise enable them for the next item.
void DescriptionPage::setReadOnly()
{
    m_readOnly = true;
    for (QWidget* w : writingFields())
        w->setEnabled(false);
}

void DescriptionPage::setItemShown(bool shown)
{
    m_itemShown = shown;
    // On a read-only page the fields stay disabled whether or not an item is shown. The buttons
    // below follow the item alone, so histories can still be opened there.
    if (!m_readOnly)
        for (QWidget* w : writingFields())
            w->setEnabled(shown);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdCustomFirearm, cmdLoadDataHistory, cmdAccessories,
                                                      cmdAmmoHistory, cmdMaintenanceHistory, cmdGunsmithHistory,
                                                      cmdFieldItem, cmdDataSheetItem})
        w->setEnabled(shown);
    // The hint about an empty collection shows exactly when no item does.
    lblNoItems->setVisible(!shown);
}

QString noItemsText() { return QStringLiteral("There are no items yet. Add Item begins one."); }

void DescriptionPage::setToolsShown(bool shown)
{
    // Covers the two comment boxes with their labels and the buttons that open an item's further
    // records; the other fields stay as they are.
    const QList<QWidget*> tools = {
        txtComments, txtConditionComments, lblComments, lblConditionComments, cmdCustomFirearm,
        cmdLoadDataHistory, cmdAccessories, cmdAmmoHistory, cmdMaintenanceHistory, cmdGunsmithHistory,
        cmdFieldItem, cmdDataSheetItem};
    for (QWidget* w : tools)
        w->setVisible(shown);
}

void DescriptionPage::hideNotes()
{
    txtComments->hide();
    txtConditionComments->hide();
    lblComments->hide();
}

void DescriptionPage::setCandR(bool checked)
{
    // The box is set with its signals blocked, and setChecked does not count as a click, so the
    // write has to be asked for. If the box already showed this state and it is the remembered
    // one, nothing is written.
    showCheck(ChkCandR, checked);
    writeField(QStringLiteral("ChkCandR"));
}

void DescriptionPage::focusGoTo() { txtGoTo->setFocus(); }

void DescriptionPage::clearGoTo()
{
    txtGoTo->clear();
    txtGoTo->setFocus();
}

// Serves the Go To box and the two key boxes, the widgets on which the constructor installed this
// filter.
bool DescriptionPage::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtGoTo) {
        // The Go button is the default one while the Go To box has the focus, and gives that up
        // when the focus leaves, so Enter in another field does not start a search.
        if (e->type() == QEvent::FocusIn)
            cmdBarCodeScan->setDefault(true);
        else if (e->type() == QEvent::FocusOut)
            cmdBarCodeScan->setDefault(false);
        else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Both Enter keys press Go. The key is then eaten, since passing it on could let the
            // window press its default button a second time.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && cmdBarCodeScan->isDefault()) {
                cmdBarCodeScan->click();
                return true;
            }
            // Reached by other keys, and by Enter when Go is not the default button; these follow
            // the Tab On Return option and still arrive in the box.
            int code = key;
            tabOnReturn(m_shell.options(), code);
        }
        return false;
    }
    if ((watched == txtSeqKey || watched == txtMaxSeqKey) && e->type() == QEvent::KeyPress) {
        int code = static_cast<QKeyEvent*>(e)->key();
        tabOnReturn(m_shell.options(), code);
    }
    return QWidget::eventFilter(watched, e);
}

void DescriptionPage::setCandRNoteShown(bool shown) { lblCandRNote->setVisible(shown); }

// Asks the stores attached to the fields below this page, so before connectFields there is nothing
// to report as pending.
bool DescriptionPage::hasPending() const { return FocusCommit::pendingUnder(this); }

// Runs the stores of the fields that still differ from their remembered values and hands the
// outcome to the caller, who decides whether the page may be left.
PendingValues DescriptionPage::storePending() { return FocusCommit::storePendingUnder(this); }

} // namespace arq
