// Building the six pages of the main window's tab control.
#include "main_window/frmCollection.h"

#include "main_window/ado_data_control.h"
#include "main_window/twips.h"
#include "main_window/up_down_control.h"
#include "platform/widgets/nullable_date_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The parent takes ownership through Qt's object tree, so the returned pointer must not be deleted
// by hand and dies with the page. T needs a constructor that takes just the parent. The object
// name is what findChild and style sheet selectors go by.
template <class T> T* make(QWidget* parent, const QString& name)
{
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = make<QPushButton>(parent, name);
    b->setText(caption);
    // Inside a QDialog, push buttons are auto-default unless told otherwise, and the Enter key
    // would then press one of them while the user is typing in a field.
    b->setAutoDefault(false);
    return b;
}

// Captions that are not kept in a member leave the name empty. The label is in no layout yet; the
// caller has to place it.
QLabel* label(QWidget* parent, const QString& caption, const QString& name = {})
{
    auto* l = make<QLabel>(parent, name);
    l->setText(caption);
    return l;
}

// An editable lookup combo: the list takes no typed entry on Enter and
// nothing is completed on its own. "sorted" tells the fillers to keep the
// entries in alphabetical order without letter case.
QComboBox* combo(QWidget* parent, const QString& name, bool sorted = true)
{
    auto* c = make<QComboBox>(parent, name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // Must come after setEditable(true): that call creates the line edit together with a default
    // completer, and a combo without a line edit refuses setCompleter.
    c->setCompleter(nullptr);
    // QComboBox has no property of this name, so Qt stores it as a dynamic one. The combo itself
    // does not act on it, and entries stay in the order they are inserted.
    c->setProperty("sorted", sorted);
    // With this policy the size hint comes from the minimum contents length and not from the
    // entries, so a long entry in a list cannot push the columns of a page apart.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(4);
    return c;
}

arq::NullableDatePicker* datePicker(QWidget* parent, const QString& name)
{
    auto* d = make<arq::NullableDatePicker>(parent, name);
    d->setToolTip(QStringLiteral("If not checked, there is no date selected."));
    // The empty optional is the "no date" state, so a new picker starts without a date instead of
    // showing one nobody entered.
    d->setValue(std::nullopt);
    return d;
}

QFont arialBlack(bool italic = false)
{
    QFont f(QStringLiteral("Arial Black"));
    // The size is fractional, so it needs setPointSizeF; setPointSize takes whole points only.
    f.setPointSizeF(7.5);
    f.setItalic(italic);
    return f;
}

// Stacks a new caption over an existing field and returns a layout that has no owner yet, so the
// caller must add it to another layout. The field should already be a child of parent, since the
// caption is created there and both are meant to sit in the same widget.
QVBoxLayout* labelled(const QString& caption, QWidget* field, QWidget* parent)
{
    auto* v = new QVBoxLayout;
    v->setSpacing(1);
    v->addWidget(label(parent, caption));
    v->addWidget(field);
    return v;
}

} // namespace

// Fills tabPictures, which must already exist, and stores each control in its member. The left
// side holds the data control, the picture area and the date and note fields, and takes the spare
// width; the right side is a tool column of fixed width. The widths of that column are worked out
// last because they depend on captions and fonts.
void frmCollection::buildPicturesTab()
{
    QWidget* p = tabPictures;
    auto* h = new QHBoxLayout(p);
    // Lengths are given in twips, 1440 to the inch, so 240 is a sixth of an inch. Horizontal ones
    // go through twipsToPxX and vertical ones through twipsToPxY.
    h->setContentsMargins(arq::twipsToPxX(240, this), arq::twipsToPxY(120, this),
                          arq::twipsToPxX(120, this), arq::twipsToPxY(120, this));

    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    AdoPictures = make<arq::AdoDataControl>(p, QStringLiteral("AdoPictures"));
    AdoPictures->setCaption(QStringLiteral("Pictures"));
    AdoPictures->setFixedHeight(arq::twipsToPxY(330, this));
    left->addWidget(AdoPictures);

    auto* view = new QGridLayout;
    view->setSpacing(0);
    // Addresses of the members, so that one loop can create and assign all three sets. The four
    // arrays and the suffixes share one index and must keep the same order.
    QFrame** canvases[] = {&picCanvas, &picCanvas2, &picCanvas3};
    QLabel** pictures[] = {&picPicture, &picPicture2, &picPicture3};
    QScrollBar** hsl[] = {&hslPicPicture, &hslPicPicture2, &hslPicPicture3};
    QScrollBar** vsl[] = {&vslPicPicture, &vslPicPicture2, &vslPicPicture3};
    // The first set has no number in its names: index 0 gives picCanvas, index 1 picCanvas2 and
    // index 2 picCanvas3.
    const QString suffix[] = {QString(), QStringLiteral("2"), QStringLiteral("3")};
    for (int i = 0; i < 3; ++i) {
        QFrame* c = make<QFrame>(p, QStringLiteral("picCanvas") + suffix[i]);
        c->setFrameShape(QFrame::Box);
        // Ignored makes the layout disregard the frame's size hint, so the canvas takes whatever
        // room the grid has left and never asks for more.
        c->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // The picture label is a child of the canvas and is in no layout. It can therefore be
        // larger than the canvas and be moved about inside it, while the canvas clips what sticks
        // out.
        QLabel* pic = make<QLabel>(c, QStringLiteral("picPicture") + suffix[i]);
        pic->move(0, 0);
        QScrollBar* hs = make<QScrollBar>(p, QStringLiteral("hslPicPicture") + suffix[i]);
        hs->setOrientation(Qt::Horizontal);
        QScrollBar* vs = make<QScrollBar>(p, QStringLiteral("vslPicPicture") + suffix[i]);
        vs->setOrientation(Qt::Vertical);
        // All three sets go into the same cells: canvas at 0,0, vertical bar to its right,
        // horizontal bar below. They lie on top of each other, so showing one set means hiding the
        // others.
        view->addWidget(c, 0, 0);
        view->addWidget(vs, 0, 1);
        view->addWidget(hs, 1, 0);
        // Only the first set starts visible. An explicit hide also lasts when the page is shown
        // later, and hidden widgets take no room in the grid.
        if (i > 0) {
            c->hide();
            hs->hide();
            vs->hide();
        }
        *canvases[i] = c;
        *pictures[i] = pic;
        *hsl[i] = hs;
        *vsl[i] = vs;
    }
    view->setRowStretch(0, 1);
    view->setColumnStretch(0, 1);
    // The stretch of 1 gives the picture area all the spare height of the left column; the data
    // control above and the fields below keep their own heights.
    left->addLayout(view, 1);
    left->addSpacing(arq::twipsToPxY(150, this));

    auto* bottom = new QHBoxLayout;
    auto* dateCol = new QVBoxLayout;
    Label2 = label(p, QStringLiteral("Date Taken"), QStringLiteral("Label2"));
    DTPickerDateCaptured = datePicker(p, QStringLiteral("DTPickerDateCaptured"));
    // Wide enough for a whole date in the font in use.
    DTPickerDateCaptured->setFixedWidth(qMax(arq::twipsToPxX(1600, this), DTPickerDateCaptured->sizeHint().width()));
    dateCol->addWidget(Label2);
    dateCol->addWidget(DTPickerDateCaptured);
    dateCol->addStretch();
    auto* noteCol = new QVBoxLayout;
    lblPictureNote = label(p, QStringLiteral("Picture Note"), QStringLiteral("lblPictureNote"));
    txtPictureNote = make<QLineEdit>(p, QStringLiteral("txtPictureNote"));
    noteCol->addWidget(lblPictureNote);
    noteCol->addWidget(txtPictureNote);
    noteCol->addStretch();
    bottom->addLayout(dateCol);
    bottom->addLayout(noteCol, 1);
    bottom->addSpacing(arq::twipsToPxX(600, this));
    for (QLabel* l : {Label2, lblPictureNote}) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(9.75);
        l->setFont(f);
    }
    left->addLayout(bottom);
    // This box is in no layout. Were it not hidden, it would be drawn at the top left corner of
    // the page, over the other controls.
    txtPath = make<QLineEdit>(p, QStringLiteral("txtPath"));
    txtPath->setText(QStringLiteral("Path"));
    txtPath->setEnabled(false);
    txtPath->hide();
    h->addLayout(left, 1);

    auto* tools = new QVBoxLayout;
    // The least width of the tool column; it grows further down if a caption needs more.
    const int bw = arq::twipsToPxX(1000, this);
    cmdCustomPicture = button(p, QStringLiteral("cmdCustomPicture"), QStringLiteral("Custom Fields"));
    cmdLoad = button(p, QStringLiteral("cmdLoad"), QStringLiteral("Add Picture"));
    CommandDeletePicture = button(p, QStringLiteral("CommandDeletePicture"), QStringLiteral("Remove Picture"));
    CommandDeletePicture->setEnabled(false);
    lblMultiplier = label(p, QStringLiteral("Zoom Multiplier"), QStringLiteral("lblMultiplier"));
    lblMultiplier->setWordWrap(true);
    lblMultiplier->setFont(arialBlack(true));
    txtZoomMultiplier = make<QLineEdit>(p, QStringLiteral("txtZoomMultiplier"));
    UDMultiplier = make<arq::UpDownControl>(p, QStringLiteral("UDMultiplier"));
    // The text box has to exist before it can be handed over as the buddy, hence the order of
    // creation.
    UDMultiplier->setBuddy(txtZoomMultiplier);
    cmdZoom = button(p, QStringLiteral("cmdZoom"), QStringLiteral("Zoom"));
    cmdRestore = button(p, QStringLiteral("cmdRestore"), QStringLiteral("Restore"));
    cmdFitPicture = button(p, QStringLiteral("cmdFitPicture"), QStringLiteral("Fit Picture"));
    tools->addWidget(cmdCustomPicture);
    // cmdCustomPicture was added just before and is left out here, so it keeps the inherited font
    // while the other five buttons use Arial Black.
    for (QPushButton* b : {cmdLoad, CommandDeletePicture}) {
        b->setFont(arialBlack());
        tools->addWidget(b);
    }
    tools->addWidget(lblMultiplier);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->setSpacing(0);
    zoomRow->addWidget(txtZoomMultiplier);
    zoomRow->addWidget(UDMultiplier);
    tools->addLayout(zoomRow);
    for (QPushButton* b : {cmdZoom, cmdRestore, cmdFitPicture}) {
        b->setFont(arialBlack());
        tools->addWidget(b);
    }
    tools->addStretch();
    // The column is as wide as its widest caption needs in the font in use.
    int toolWidth = bw;
    // The size hints are right only now that every caption and font is set. If bw came to 67
    // pixels and the widest button asked for 110, toolWidth would be 110 and all six buttons would
    // get that width.
    for (QPushButton* b : {cmdCustomPicture, cmdLoad, CommandDeletePicture, cmdZoom, cmdRestore, cmdFitPicture})
        toolWidth = qMax(toolWidth, b->sizeHint().width());
    for (QPushButton* b : {cmdCustomPicture, cmdLoad, CommandDeletePicture, cmdZoom, cmdRestore, cmdFitPicture})
        b->setFixedWidth(toolWidth);
    // The label wraps its words, so the fixed width makes the caption break inside the column
    // instead of widening it.
    lblMultiplier->setFixedWidth(toolWidth);
    // The up-down stands beside the zoom box, as high as the box.
    const int udWidth = arq::twipsToPxX(250, this);
    // The row has no spacing, so box and up-down together are exactly as wide as the buttons: with
    // a toolWidth of 110 and a udWidth of 17, the box gets 93.
    txtZoomMultiplier->setFixedWidth(toolWidth - udWidth);
    // The 410 twips are a lower limit; a larger font raises the height through the size hint of
    // the box.
    UDMultiplier->setFixedSize(udWidth, qMax(arq::twipsToPxY(410, this), txtZoomMultiplier->sizeHint().height()));
    // Reads back the height that setFixedSize has just applied, so this line has to stay below it.
    txtZoomMultiplier->setFixedHeight(UDMultiplier->height());
    h->addLayout(tools);
}

// Fills tabDescription: three columns of captioned fields, the custom-field button and the history
// buttons across the top, then two comment boxes over the full width. Qt's default Tab order
// follows the order of creation, so the fields are created column by column from top to bottom;
// moving a creation changes the way the Tab key walks through the page.
void frmCollection::buildDescriptionTab()
{
    QWidget* p = tabDescription;
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(arq::twipsToPxX(120, this), arq::twipsToPxY(30, this),
                          arq::twipsToPxX(120, this), arq::twipsToPxY(30, this));
    v->setSpacing(arq::twipsToPxY(30, this));
    lblCandRNote = label(p, QStringLiteral("NOTE: Asterisk (*) Denotes CandR record keeping requirements field"),
                         QStringLiteral("lblCandRNote"));
    // The note still gets its place at the top of the page layout below, but takes up no room
    // until it is shown.
    lblCandRNote->hide();

    auto* top = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(arq::twipsToPxX(120, this));
    grid->setVerticalSpacing(0);
    // The next free grid row of each column. A captioned field uses two rows, so the seven fields
    // of column 0 fill rows 0 to 13, while column 2 has four such fields in rows 0 to 7 and goes
    // on with single rows from 8.
    int row[3] = {0, 0, 0};
    // Three columns of fields, each under its label.
    auto put = [&](int col, const QString& caption, QWidget* field) {
        QLabel* l = label(p, caption);
        l->setBuddy(field);
        // The post-increment places the caption in the current row and moves on, so the field
        // lands right below it: a first call gives caption row 0 and field row 1, and leaves the
        // counter at 2.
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
    // The one combo on this page marked as not sorted, so its entries are not to be put in
    // alphabetical order.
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
    ChkCandR = make<QCheckBox>(p, QStringLiteral("ChkCandR"));
    ChkCandR->setText(QStringLiteral("C and R?"));
    ChkAccessory = make<QCheckBox>(p, QStringLiteral("ChkAccessory"));
    ChkAccessory->setText(QStringLiteral("Accessory?"));
    auto* checks = new QHBoxLayout;
    checks->addWidget(ChkCandR);
    checks->addWidget(ChkAccessory);
    checks->addStretch();
    // The check boxes have no caption above them and share one cell, so they use a single row,
    // here row 8.
    grid->addLayout(checks, row[2]++, 2);
    lblBarCode = label(p, QString(), QStringLiteral("lblBarCode"));
    txtBarCode = make<QLineEdit>(p, QStringLiteral("txtBarCode"));
    txtBarCode->setReadOnly(true);
    // If this font is not installed, Qt falls back to another one and the text shows as ordinary
    // characters.
    txtBarCode->setFont(QFont(QStringLiteral("Free 3 of 9")));
    picBarCode = make<QLabel>(p, QStringLiteral("picBarCode"));
    // A fixed area, so the drawn symbol never resizes the column around it.
    picBarCode->setFixedSize(arq::twipsToPxX(2400, this), arq::twipsToPxY(360, this));
    // Reserves room for ten digits in brackets while the label is still empty, so that a number
    // filled in later does not shift the row.
    lblBarCode->setMinimumWidth(lblBarCode->fontMetrics().horizontalAdvance(QStringLiteral("(0000000000)")));
    auto* barRow = new QHBoxLayout;
    barRow->addWidget(picBarCode);
    barRow->addWidget(lblBarCode);
    barRow->addStretch();
    grid->addLayout(barRow, row[2]++, 2);
    // The box stays out of barRow and of any other layout; it keeps the text of the code without
    // being seen.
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
    // This box and the next carry values without showing them. They are in no layout, so hiding
    // them also keeps them from covering the corner of the page.
    txtSeqKey = make<QLineEdit>(p, QStringLiteral("txtSeqKey"));
    txtSeqKey->hide();
    txtMaxSeqKey = make<QLineEdit>(p, QStringLiteral("txtMaxSeqKey"));
    txtMaxSeqKey->hide();
    for (int c : {0, 1, 2})
        grid->setColumnStretch(c, 1);
    top->addLayout(grid, 1);

    // The custom-field button and the column of history buttons at the right edge.
    const int bw = arq::twipsToPxX(1570, this);
    auto* customCol = new QVBoxLayout;
    cmdCustomFirearm = button(p, QStringLiteral("cmdCustomFirearm"), QStringLiteral("Custom Fields"));
    cmdCustomFirearm->setFixedWidth(bw);
    customCol->addWidget(cmdCustomFirearm);
    customCol->addStretch();
    top->addLayout(customCol);
    auto* history = new QVBoxLayout;
    history->setSpacing(1);
    // One row for each button: the member to set, its object name and its caption. The order of
    // the rows is the order on the screen from top to bottom, and the double pointer lets the loop
    // store the new button in the member.
    struct { QPushButton** member; const char* name; const char* caption; } historyButtons[] = {
        {&cmdAccessories, "cmdAccessories", "Accessories"},
        {&cmdFieldItem, "cmdFieldItem", "Field Trips"},
        {&cmdAmmoHistory, "cmdAmmoHistory", "Ammo"},
        {&cmdLoadDataHistory, "cmdLoadDataHistory", "Load Data"},
        {&cmdMaintenanceHistory, "cmdMaintenanceHistory", "Maintenance"},
        {&cmdGunsmithHistory, "cmdGunsmithHistory", "Gunsmithing"},
        {&cmdDataSheetItem, "cmdDataSheetItem", "Data Sheets"},
    };
    for (auto& hb : historyButtons) {
        *hb.member = button(p, QLatin1String(hb.name), QLatin1String(hb.caption));
        (*hb.member)->setFixedWidth(bw);
        history->addWidget(*hb.member);
    }
    // Takes up the height left over, so the buttons stay together at the top.
    history->addStretch();
    top->addSpacing(arq::twipsToPxX(100, this));
    top->addLayout(history);
    top->addSpacing(arq::twipsToPxX(100, this));

    v->addWidget(lblCandRNote);
    v->addLayout(top);
    lblConditionComments = label(p, QStringLiteral("Condition Comments"), QStringLiteral("lblConditionComments"));
    txtConditionComments = make<QPlainTextEdit>(p, QStringLiteral("txtConditionComments"));
    // By default a plain text edit inserts a tab character; with this the Tab key moves on to the
    // next field, as it does in the line edits.
    txtConditionComments->setTabChangesFocus(true);
    // This box keeps its height while the notes box at the bottom of the page has the stretch and
    // grows with the window.
    txtConditionComments->setFixedHeight(arq::twipsToPxY(735, this));
    lblComments = label(p, QStringLiteral("Notes"), QStringLiteral("lblComments"));
    txtComments = make<QPlainTextEdit>(p, QStringLiteral("txtComments"));
    txtComments->setTabChangesFocus(true);
    txtComments->setMinimumHeight(arq::twipsToPxY(300, this));
    v->addWidget(lblConditionComments);
    v->addWidget(txtConditionComments);
    v->addWidget(lblComments);
    v->addWidget(txtComments, 1);
}

namespace {

// The names of one party tab's controls (Receipt or Disposition).
struct PartyNames {
    // The callers fill this struct by position. Nearly all members are of the same type, so two
    // swapped names would compile without a warning and put the wrong name on a control. After a
    // change here, both initialiser lists must be brought into the same order.
    const char *add, *remove, *custom, *date, *price, *priceCaption, *frame, *name, *busName, *newPerson, *lic,
        *licensee, *street1, *street2, *city, *state, *zip;
    // Becomes the "sorted" property of the name combo alone; the other combos of the page are
    // always marked as sorted.
    bool sortNames;
};

// Plain pointers to what buildPartyTab has created. The widgets belong to their Qt parents, so a
// copy of this struct can go out of scope without destroying anything. licenseeGrid is included so
// that a caller can add further rows to the inner frame.
struct PartyWidgets {
    QPushButton *add, *remove, *custom;
    arq::NullableDatePicker* date;
    QLineEdit* price;
    QGroupBox* frame;
    QComboBox *name, *busName;
    QPushButton* newPerson;
    QLineEdit* lic;
    QGroupBox* licensee;
    QGridLayout* licenseeGrid;
    QLineEdit *street1, *street2;
    QComboBox *city, *state, *zip;
};

// Add and Remove, date and price, the custom-field button, and the "Person
// Data" frame with its "Optional for Licensee" frame; the person fields
// start disabled.
PartyWidgets buildPartyTab(QWidget* p, const PartyNames& n, QWidget* sizing)
{
    // Wraps the plain names so that they convert to the QString the helpers expect; the text is
    // read as Latin-1.
    auto N = [](const char* s) { return QLatin1String(s); };
    PartyWidgets w{};
    auto* v = new QVBoxLayout(p);
    auto* head = new QHBoxLayout;
    auto* addRemove = new QHBoxLayout;
    w.add = button(p, N(n.add), QStringLiteral("Add"));
    w.remove = button(p, N(n.remove), QStringLiteral("Remove"));
    addRemove->addWidget(w.add);
    addRemove->addWidget(w.remove);
    head->addLayout(addRemove);
    // Works only after addLayout, because the alignment is set on an item that head already holds.
    // It lines the two buttons up with the date and price fields, which have captions above them.
    head->setAlignment(addRemove, Qt::AlignBottom);
    w.date = datePicker(p, N(n.date));
    w.price = make<QLineEdit>(p, N(n.price));
    // The price starts disabled like the person fields, while the date picker beside it is left
    // enabled.
    w.price->setEnabled(false);
    head->addSpacing(arq::twipsToPxX(240, sizing));
    head->addLayout(labelled(QStringLiteral("Date"), w.date, p));
    head->addLayout(labelled(N(n.priceCaption), w.price, p));
    head->addStretch();
    w.custom = button(p, N(n.custom), QStringLiteral("Custom Fields"));
    w.custom->setFixedWidth(arq::twipsToPxX(1570, sizing));
    head->addWidget(w.custom, 0, Qt::AlignTop);
    head->addSpacing(arq::twipsToPxX(100, sizing));
    v->addLayout(head);

    w.frame = make<QGroupBox>(p, N(n.frame));
    w.frame->setTitle(QStringLiteral("Person Data"));
    // The frame's grid has four columns: name, business name, licence number and the New Person
    // button. Row 0 holds the heading, row 1 the fields and row 2 the inner frame across all four.
    auto* g = new QGridLayout(w.frame);
    g->addWidget(label(w.frame, QStringLiteral("Select Person By")), 0, 0, 1, 2);
    w.name = combo(w.frame, N(n.name), n.sortNames);
    w.busName = combo(w.frame, N(n.busName));
    w.newPerson = button(w.frame, N(n.newPerson), QStringLiteral("New Person"));
    g->addLayout(labelled(QStringLiteral("Name"), w.name, w.frame), 1, 0);
    g->addLayout(labelled(QStringLiteral("or  Business Name"), w.busName, w.frame), 1, 1);
    w.lic = make<QLineEdit>(w.frame, N(n.lic));
    // A licence number has 20 characters ("1-23-456-78-9A-12345"): all of them show.
    w.lic->setMinimumWidth(w.lic->fontMetrics().horizontalAdvance(QStringLiteral("8-88-888-88-8W-88888"))
                           + 2 * w.lic->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
    g->addLayout(labelled(QStringLiteral("License Number"), w.lic, w.frame), 1, 2);
    // Aligned to the bottom so that the button stands level with the fields and not with their
    // captions.
    g->addWidget(w.newPerson, 1, 3, Qt::AlignBottom);
    w.licensee = make<QGroupBox>(w.frame, N(n.licensee));
    w.licensee->setTitle(QStringLiteral("Optional for Licensee"));
    w.licenseeGrid = new QGridLayout(w.licensee);
    w.street1 = make<QLineEdit>(w.licensee, N(n.street1));
    w.street2 = make<QLineEdit>(w.licensee, N(n.street2));
    w.city = combo(w.licensee, N(n.city));
    // Replaces the 4 characters that combo() sets, and has to come after it.
    w.city->setMinimumContentsLength(16);   // a city's name shows whole
    w.state = combo(w.licensee, N(n.state));
    w.zip = combo(w.licensee, N(n.zip));
    // Street1 spans columns 0 and 1, above city and state, and Street2 stands above the zip. Rows
    // 0 and 1 are used here; row 2 is free for a caller's own fields.
    w.licenseeGrid->addLayout(labelled(QStringLiteral("Street1"), w.street1, w.licensee), 0, 0, 1, 2);
    w.licenseeGrid->addLayout(labelled(QStringLiteral("Street2"), w.street2, w.licensee), 0, 2);
    w.licenseeGrid->addLayout(labelled(QStringLiteral("City"), w.city, w.licensee), 1, 0);
    w.licenseeGrid->addLayout(labelled(QStringLiteral("State"), w.state, w.licensee), 1, 1);
    w.licenseeGrid->addLayout(labelled(QStringLiteral("Zip"), w.zip, w.licensee), 1, 2);
    // Spare width is shared two to one between the city and the zip column; the state column has
    // no stretch and stays near its natural width.
    w.licenseeGrid->setColumnStretch(0, 2);
    w.licenseeGrid->setColumnStretch(2, 1);
    g->addWidget(w.licensee, 2, 0, 1, 4);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    // The widgets have different classes, so the list type is spelled out; a bare braced list
    // could not be deduced. The fields are disabled one by one and not through the frame, so the
    // frame titles and captions keep their normal look.
    for (QWidget* f : std::initializer_list<QWidget*>{w.name, w.busName, w.newPerson, w.lic, w.street1, w.street2,
                                                      w.city, w.state, w.zip})
        f->setEnabled(false);
    v->addWidget(w.frame);
    v->addStretch();
    return w;
}

} // namespace

// Lets buildPartyTab create the whole page and then copies the pointers into the form's own
// members. A control added to PartyWidgets needs an assignment here and in buildDispositionTab, or
// its member stays unset.
void frmCollection::buildReceiptTab()
{
    const PartyNames n{"cmdNewRec",     "cmdRemoveRec",   "cmdCustomReceipt", "DTPickerRecDate", "txtPurchPrice",
                       "Purchase Price", "fraRecPerson",  "ComboRecName",     "ComboRecBusName", "cmdRecNewPerson",
                       "txtRecLic",     "fraRecLicensee", "txtRecStreet1",    "txtRecStreet2",   "ComboRecCity",
                       "ComboRecState", "ComboRecZip",    false};
    // The window itself is passed for the twips conversions, so both party pages are measured
    // against the same widget as the other pages.
    const PartyWidgets w = buildPartyTab(tabReceipt, n, this);
    cmdNewRec = w.add;
    cmdRemoveRec = w.remove;
    cmdCustomReceipt = w.custom;
    DTPickerRecDate = w.date;
    txtPurchPrice = w.price;
    fraRecPerson = w.frame;
    ComboRecName = w.name;
    ComboRecBusName = w.busName;
    cmdRecNewPerson = w.newPerson;
    txtRecLic = w.lic;
    fraRecLicensee = w.licensee;
    txtRecStreet1 = w.street1;
    txtRecStreet2 = w.street2;
    ComboRecCity = w.city;
    ComboRecState = w.state;
    ComboRecZip = w.zip;
}

// Builds the shared party page in the same way as the receipt page, then adds three fields of its
// own to the inner licensee frame.
void frmCollection::buildDispositionTab()
{
    const PartyNames n{"cmdNewDisp",     "cmdRemoveDisp",   "cmdCustomDisposition", "DTPickerDispDate",
                       "txtSalesPrice",  "Sales Price",     "fraDispPerson",        "ComboDispName",
                       "ComboDispBusName", "cmdDispNewPers", "txtDispLic",          "fraDispLicensee",
                       "txtDispStreet1", "txtDispStreet2",  "ComboDispCity",        "ComboDispState",
                       "ComboDispZip",   true};
    // The struct is const, but that protects only the pointers; the grid it points to can still be
    // extended below.
    const PartyWidgets w = buildPartyTab(tabDisposition, n, this);
    cmdNewDisp = w.add;
    cmdRemoveDisp = w.remove;
    cmdCustomDisposition = w.custom;
    DTPickerDispDate = w.date;
    txtSalesPrice = w.price;
    fraDispPerson = w.frame;
    ComboDispName = w.name;
    ComboDispBusName = w.busName;
    cmdDispNewPers = w.newPerson;
    txtDispLic = w.lic;
    fraDispLicensee = w.licensee;
    txtDispStreet1 = w.street1;
    txtDispStreet2 = w.street2;
    ComboDispCity = w.city;
    ComboDispState = w.state;
    ComboDispZip = w.zip;

    // The documents of a party without a licence.
    DTPickerDispDOB = datePicker(fraDispLicensee, QStringLiteral("DTPickerDispDOB"));
    ComboDispID = combo(fraDispLicensee, QStringLiteral("ComboDispID"));
    ComboDispAlienRes = combo(fraDispLicensee, QStringLiteral("ComboDispAlienRes"));
    // Created hidden and not placed in the grid, so it leaves no gap there.
    CheckKnown = make<QCheckBox>(fraDispLicensee, QStringLiteral("CheckKnown"));
    CheckKnown->setText(QStringLiteral("Known"));
    CheckKnown->hide();
    // Row 2 is the first row that buildPartyTab leaves empty in this grid. If that function ever
    // uses another row, these three positions have to move down with it.
    w.licenseeGrid->addLayout(labelled(QStringLiteral("D. O. B."), DTPickerDispDOB, fraDispLicensee), 2, 0);
    w.licenseeGrid->addLayout(labelled(QStringLiteral("I. D."), ComboDispID, fraDispLicensee), 2, 1);
    w.licenseeGrid->addLayout(
        labelled(QStringLiteral("Alien Residency Documentation"), ComboDispAlienRes, fraDispLicensee), 2, 2);
    // buildPartyTab disabled its own fields before these three existed, so they need the same
    // start state set here.
    for (QWidget* f : std::initializer_list<QWidget*>{DTPickerDispDOB, ComboDispID, ComboDispAlienRes})
        f->setEnabled(false);
}

// Fills tabListEdits: the choice of list at the top left, three hints to the right of it, and the
// editing grid below over the full width.
void frmCollection::buildListEditsTab()
{
    QWidget* p = tabListEdits;
    auto* g = new QGridLayout(p);
    g->setContentsMargins(arq::twipsToPxX(240, this), arq::twipsToPxY(120, this),
                          arq::twipsToPxX(120, this), arq::twipsToPxY(120, this));
    Label33 = label(p, QStringLiteral("Edit which list?"), QStringLiteral("Label33"));
    // Set up by hand and not through combo(), so it keeps Qt's default size policy and its width
    // follows its entries, with the minimum set below.
    cmbSelectTable = make<QComboBox>(p, QStringLiteral("cmbSelectTable"));
    cmbSelectTable->setEditable(true);
    cmbSelectTable->setInsertPolicy(QComboBox::NoInsert);
    cmbSelectTable->setCompleter(nullptr);
    cmbSelectTable->setProperty("sorted", true);
    cmbSelectTable->addItems(listEditsLists());
    // Adding entries to an empty combo selects the first one. Going back to -1 lets the page open
    // with no list chosen, and choosing the first entry later then counts as a change of index.
    cmbSelectTable->setCurrentIndex(-1);
    cmbSelectTable->setEditText(QString());
    cmbSelectTable->setMinimumWidth(arq::twipsToPxX(2170, this));
    lblHint1 = label(p, QStringLiteral("To Insert a row, type in the bottom row marked with an asterisk (*)"),
                     QStringLiteral("lblHint1"));
    lblHint1->setWordWrap(true);
    Label45 = label(p, QStringLiteral("To Delete a row, select the row and press delete key on keypad. "),
                    QStringLiteral("Label45"));
    Label46 = label(p, QStringLiteral("Click on column name to temporarily change sort order."),
                    QStringLiteral("Label46"));
    Label45->setWordWrap(true);
    Label46->setWordWrap(true);
    DataGridTableEdits = make<QTableView>(p, QStringLiteral("DataGridTableEdits"));
    g->addWidget(Label33, 0, 0);
    g->addWidget(cmbSelectTable, 0, 1);
    g->addWidget(lblHint1, 0, 3);
    g->addWidget(Label45, 1, 3);
    g->addWidget(Label46, 2, 3);
    g->addWidget(DataGridTableEdits, 3, 0, 1, 4);
    // Column 2 holds no control of the top rows; it is only a gap between the combo and the hints.
    g->setColumnMinimumWidth(2, arq::twipsToPxX(100, this));
    g->setColumnStretch(3, 1);
    g->setRowStretch(3, 1);
}

// Fills tabStatistics: a row of buttons, a block of eight totals under three headings, and the
// results grid, which gets the spare height.
void frmCollection::buildStatisticsTab()
{
    QWidget* p = tabStatistics;
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(arq::twipsToPxX(120, this), arq::twipsToPxY(120, this),
                          arq::twipsToPxX(120, this), arq::twipsToPxY(120, this));
    auto* head = new QHBoxLayout;
    cmdCriteria = button(p, QStringLiteral("cmdCriteria"), QStringLiteral("Criteria"));
    Frame4 = make<QGroupBox>(p, QStringLiteral("Frame4"));
    Frame4->setTitle(QStringLiteral("Go To Item"));
    auto* fl = new QHBoxLayout(Frame4);
    comboItemSelection = make<QComboBox>(Frame4, QStringLiteral("comboItemSelection"));
    // Unlike the other combos of these pages this one is not editable, so just these four entries
    // can be chosen. They are added in alphabetical order already, in keeping with the property
    // set next.
    comboItemSelection->addItems({QStringLiteral("Description"), QStringLiteral("Disposition"),
                                  QStringLiteral("Pictures"), QStringLiteral("Receipt")});
    comboItemSelection->setProperty("sorted", true);
    Command3 = button(Frame4, QStringLiteral("Command3"), QStringLiteral("Go"));
    fl->addWidget(comboItemSelection);
    fl->addWidget(Command3);
    cmdPrintRpt = button(p, QStringLiteral("cmdPrintRpt"), QStringLiteral("Report"));
    cmdRefresh = button(p, QStringLiteral("cmdRefresh"), QStringLiteral("Refresh"));
    // The button is in no layout either, so it must stay hidden or be given a place in the row
    // first.
    cmdRefresh->hide();
    head->addWidget(cmdCriteria, 0, Qt::AlignBottom);
    head->addWidget(Frame4);
    head->addWidget(cmdPrintRpt, 0, Qt::AlignBottom);
    head->addStretch();
    v->addLayout(head);

    auto* totals = new QGridLayout;
    totals->setVerticalSpacing(1);
    struct Group { const char* caption; int firstColumn; int columns; };
    // Each heading and its line span the columns of their group: 0 to 3, 4 to 5 and 6 to 7, eight
    // in all, one for each box below.
    const Group groups[] = {{"Cumulative", 0, 4}, {"Current Values", 4, 2}, {"Dispositioned Values", 6, 2}};
    for (const Group& gr : groups) {
        totals->addWidget(label(p, QLatin1String(gr.caption)), 0, gr.firstColumn, 1, gr.columns);
        auto* line = new QFrame(p);
        line->setFrameShape(QFrame::HLine);
        totals->addWidget(line, 1, gr.firstColumn, 1, gr.columns);
    }
    struct Box { QLineEdit** member; const char* name; const char* caption; };
    // The position decides which heading a box stands under: the first four are cumulative, the
    // next two current, the last two dispositioned. "Total:" and "Net:" occur twice and are told
    // apart by the heading alone, so a new box also means new column ranges in groups.
    Box boxes[] = {
        {&txtItemCount, "txtItemCount", "Count:"},       {&txtTotalCost, "txtTotalCost", "Cost:"},
        {&txtTotCumValue, "txtTotCumValue", "Value:"},   {&txtTotCumNetValue, "txtTotCumNetValue", "Net Value:"},
        {&txtTotalValue, "txtTotalValue", "Total:"},     {&txtNetValue, "txtNetValue", "Net:"},
        {&txtTotalProceeds, "txtTotalProceeds", "Total:"}, {&txtNetProceeds, "txtNetProceeds", "Net:"},
    };
    int col = 0;
    for (Box& b : boxes) {
        totals->addWidget(label(p, QLatin1String(b.caption)), 2, col);
        QLineEdit* e = make<QLineEdit>(p, QLatin1String(b.name));
        // These boxes show computed figures, so they are disabled against typing.
        e->setEnabled(false);
        e->setAlignment(Qt::AlignRight);
        // The count in column 0 needs less room than the amounts, so it is held to 700 twips
        // against 1300 for the others.
        e->setMaximumWidth(arq::twipsToPxX(col == 0 ? 700 : 1300, this));
        totals->addWidget(e, 3, col);
        *b.member = e;
        ++col;
    }
    // Has to come after the loop, which is what sets txtItemCount. Starting from a copy of the
    // box's font keeps its family and size and changes the weight only.
    QFont bold = txtItemCount->font();
    bold.setBold(true);
    txtItemCount->setFont(bold);
    // Column 8 lies just past the last box and is empty; it soaks up the spare width, so the
    // totals stay together at the left.
    totals->setColumnStretch(8, 1);
    v->addLayout(totals);

    Label47 = label(p,
                    QStringLiteral("Click on column name to change sort order. (Vertical scroll bar may get out of "
                                   "synch ... use up and down arrows.)"),
                    QStringLiteral("Label47"));
    Label47->setWordWrap(true);
    DataGridStatistics = make<QTableView>(p, QStringLiteral("DataGridStatistics"));
    v->addWidget(Label47);
    v->addWidget(DataGridStatistics, 1);
}
