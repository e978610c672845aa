/*
 * Edits a report's format definition in place and shows the result on sample boxes. Opening the
 * window first sets starting colours, then loads the definition over them and fills in whatever it
 * lacks, and only then connects the controls. From there each change goes straight into the
 * definition: text and thickness through signals, colours and fonts through clicks caught by
 * eventFilter and passed to chooseColour or chooseFont. So closing the window in any way keeps the
 * edits, and viewReport can write the page from them at any moment. The context and the definition
 * are held by reference and must outlive the window.
 */
#include "report_wizard/frmFormat.h"

#include "platform/prompt.h"
#include "platform/url_opener.h"
#include "platform/widgets/dialog_layout.h"
#include "platform/widgets/own_dialog.h"
#include "platform/widgets/wait_cursor.h"
#include "report_wizard/frmFontDialog.h"
#include "report_wizard/report_windows.h"
#include "report_wizard/rules/wizard_context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace arq::wizard {

// The lowest byte is red, the next green, the third blue; higher bits are ignored. 33023 is
// 0x0080FF and gives red 255, green 128, blue 0.
QColor colourFromBgr(qint64 v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The reverse of colourFromBgr: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
// Transparency is dropped, and the largest result, 0xFFFFFF, fits a qint32 without turning
// negative.
qint32 bgrFromColour(const QColor& c) { return qint32(c.red() | (c.green() << 8) | (c.blue() << 16)); }

namespace {
// The property under which a label carries its colour. setLabelColour writes it and labelColour
// reads it, so both must use this name.
const char* kColourProperty = "arqColour";

QLabel* colourLabel(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Box);
    l->setFixedSize(40, 18);
    // A label normally lets its parent show through; without this the Window colour set in
    // setLabelColour would not be painted.
    l->setAutoFillBackground(true);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

QComboBox* thicknessBox(const QString& name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    // Offers 0 to 10, but other numbers can be typed; the constructor's handler decides which of
    // them are stored.
    c->setEditable(true);
    for (int i = 0; i <= 10; ++i)
        c->addItem(QString::number(i));
    c->setCurrentText(QStringLiteral("1"));
    return c;
}

QLineEdit* fontBox(const QString& name, const QString& text, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setCursor(Qt::PointingHandCursor);
    return e;
}

void setBoxColours(QLineEdit* box, const QColor& background, const QColor& text)
{
    // Base and Text are the palette roles a line edit paints its background and its text with. The
    // rest of the palette stays as it is.
    QPalette p = box->palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Text, text);
    box->setPalette(p);
}
} // namespace

// Gives an invalid colour for a label that setLabelColour has not been called on, which is why the
// constructor colours all the labels before it loads the definition.
QColor frmFormat::labelColour(const QLabel* label) { return label->property(kColourProperty).value<QColor>(); }

frmFormat::frmFormat(const WizardContext& context, classReportFormat& format, QWidget* parent)
    : QDialog(parent), m_context(context), m_format(format)
{
    setObjectName(QStringLiteral("frmFormat"));
    setWindowTitle(formatCaption(m_context.profile));
    resize(541, 482);   // 8115 by 7230 twips
    auto* v = new QVBoxLayout(this);
    auto* label1 = new QLabel(QStringLiteral("Select Report Format Options here."), this);
    label1->setObjectName(QStringLiteral("Label1"));
    QFont big = label1->font();
    big.setPointSize(12);
    big.setBold(true);
    label1->setFont(big);
    v->addWidget(label1);
    auto* label10 = new QLabel(QStringLiteral("Font size, font type, border size and border color are approximate "
                                              "because the HTML browser translates these settings into it's "
                                              "interpretation of what they should look like."),
                               this);
    label10->setObjectName(QStringLiteral("Label10"));
    QFont bold = label10->font();
    bold.setBold(true);
    label10->setFont(bold);
    label10->setWordWrap(true);
    v->addWidget(label10);

    auto* frame1 = new QGroupBox(QStringLiteral("Title and Report Background Format"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* f1 = new QFormLayout(frame1);
    txtReportTitle = new QLineEdit(QStringLiteral("Report Title"), frame1);
    txtReportTitle->setObjectName(QStringLiteral("txtReportTitle"));
    f1->addRow(QStringLiteral("Report Title:"), txtReportTitle);
    lblBGColor = colourLabel(QStringLiteral("lblBGColor"), frame1);
    f1->addRow(QStringLiteral("Background Color:"), lblBGColor);
    lblTitleTextColor = colourLabel(QStringLiteral("lblTitleTextColor"), frame1);
    f1->addRow(QStringLiteral("Text Color:"), lblTitleTextColor);
    txtSetTitleFont = fontBox(QStringLiteral("txtSetTitleFont"), QStringLiteral("(click to change)"), frame1);
    f1->addRow(QStringLiteral("Font:"), txtSetTitleFont);
    v->addWidget(frame1);

    auto* frame2 = new QGroupBox(QStringLiteral("Table Header Format"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* f2 = new QFormLayout(frame2);
    lblHeaderColor = colourLabel(QStringLiteral("lblHeaderColor"), frame2);
    f2->addRow(QStringLiteral("Background Color:"), lblHeaderColor);
    lblHeaderTextColor = colourLabel(QStringLiteral("lblHeaderTextColor"), frame2);
    f2->addRow(QStringLiteral("Text Color:"), lblHeaderTextColor);
    txtHeaderFont = fontBox(QStringLiteral("txtHeaderFont"), QStringLiteral("Sample Text (click to change Font)"), frame2);
    f2->addRow(QStringLiteral("Font:"), txtHeaderFont);
    v->addWidget(frame2);

    auto* frame3 = new QGroupBox(QStringLiteral("Table Body Format"), this);
    frame3->setObjectName(QStringLiteral("Frame3"));
    auto* f3 = new QFormLayout(frame3);
    lblBodyColor = colourLabel(QStringLiteral("lblBodyColor"), frame3);
    f3->addRow(QStringLiteral("Background Color:"), lblBodyColor);
    lblTextColor = colourLabel(QStringLiteral("lblTextColor"), frame3);
    f3->addRow(QStringLiteral("Text Color:"), lblTextColor);
    txtBodyFont = fontBox(QStringLiteral("txtBodyFont"), QStringLiteral("Sample Text (click to change)"), frame3);
    f3->addRow(QStringLiteral("Font:"), txtBodyFont);
    v->addWidget(frame3);

    auto* table = new QFormLayout;
    lblBorderColor = colourLabel(QStringLiteral("lblBorderColor"), this);
    table->addRow(QStringLiteral("Table Border Color:"), lblBorderColor);
    cmbBorderThickness = thicknessBox(QStringLiteral("cmbBorderThickness"), this);
    table->addRow(QStringLiteral("Table Border Thickness:"), cmbBorderThickness);
    // The two controls for the inside border stay hidden and out of the layout. They are still
    // loaded and connected like the others, so their values in the definition get the same
    // defaults.
    lblInsideBorderColor = colourLabel(QStringLiteral("lblInsideBorderColor"), this);
    lblInsideBorderColor->hide();
    cmbInsideBorderThickness = thicknessBox(QStringLiteral("cmbInsideBorderThickness"), this);
    cmbInsideBorderThickness->hide();
    v->addLayout(table);
    cbPictures = new QCheckBox(QStringLiteral("Include Pictures? (Requires Inclusion of BarCodeValue)"), this);
    cbPictures->setObjectName(QStringLiteral("cbPictures"));
    v->addWidget(cbPictures);
    auto* buttons = new QHBoxLayout;
    cmdViewReport = new QPushButton(QStringLiteral("View Report"), this);
    cmdViewReport->setObjectName(QStringLiteral("cmdViewReport"));
    // Push buttons in a dialog are auto-default, so Enter could press this one while it has the
    // focus. With this off, Enter belongs to Close.
    cmdViewReport->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cmdViewReport);
    buttons->addWidget(cmdClose);
    v->addLayout(buttons);

    // The initial colours: white backgrounds, black texts and borders.
    for (QLabel* l : {lblBGColor, lblHeaderColor, lblBodyColor})
        setLabelColour(l, Qt::white);
    for (QLabel* l : {lblTitleTextColor, lblHeaderTextColor, lblTextColor, lblBorderColor, lblInsideBorderColor})
        setLabelColour(l, Qt::black);

    // Comes after the starting colours, which it copies into the definition where a colour is 0,
    // and before the connections, so that filling the controls does not run their handlers.
    loadFromDefinition();

    for (QLabel* l : {lblBGColor, lblTitleTextColor, lblHeaderColor, lblHeaderTextColor, lblBodyColor, lblTextColor,
                      lblBorderColor, lblInsideBorderColor})
        l->installEventFilter(this);
    // The title box is left out of this list, so a click there places the cursor and the title can
    // be typed.
    for (QLineEdit* e : {txtSetTitleFont, txtHeaderFont, txtBodyFont})
        e->installEventFilter(this);
    // Each keystroke is stored, including the one that empties the box. An empty title is replaced
    // only when a definition is loaded.
    connect(txtReportTitle, &QLineEdit::textChanged, this, [this](const QString& t) { m_format.title = t; });
    auto thickness = [](QComboBox* box, qint16& target) {
        // target refers to the field in the definition itself, so the handler stores the number
        // there directly. The box is the connection's context, which ends the connection when the
        // box is destroyed.
        connect(box, &QComboBox::currentTextChanged, box, [&target](const QString& t) {
            bool ok = false;
            const int n = t.trimmed().toInt(&ok);
            // The field is a qint16: 12 is stored, while 40000, above the limit of 32767, and text
            // that is no number leave the last good value in place.
            if (ok && n >= std::numeric_limits<qint16>::min() && n <= std::numeric_limits<qint16>::max())
                target = qint16(n);
        });
    };
    thickness(cmbBorderThickness, m_format.tableBorderThickness);
    thickness(cmbInsideBorderThickness, m_format.tableInsideBorderThickness);
    // clicked comes only from the user, unlike toggled, which would also follow a setChecked in
    // code.
    connect(cbPictures, &QCheckBox::clicked, this, [this](bool on) { m_format.blnShowPictures = on; });
    connect(cmdViewReport, &QPushButton::clicked, this, [this] { viewReport(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(txtReportTitle, &QLineEdit::returnPressed, this, &QDialog::accept);
    // As high as the wrapped note and the sample fonts need at that width.
    const int width = qMax(541, minimumSizeHint().width());
    // The wrapped note needs more height the narrower the window is, so the width is settled
    // first. heightForWidth gives -1 when the layout has no such dependence, and then the 482
    // holds.
    resize(width, qMax(482, heightForWidth(width)));
    growWithContents(this);
}

// Returns a reference, so the same lookup serves for reading a colour and for storing one.
qint32& frmFormat::propertyOf(QLabel* l)
{
    if (l == lblBGColor)
        return m_format.bgColor;
    if (l == lblTitleTextColor)
        return m_format.titleTextColor;
    if (l == lblHeaderColor)
        return m_format.tableHeaderColor;
    if (l == lblHeaderTextColor)
        return m_format.headerTextColor;
    if (l == lblBodyColor)
        return m_format.tableBodyColor;
    if (l == lblTextColor)
        return m_format.textColor;
    if (l == lblBorderColor)
        return m_format.tableBorderColor;
    // Meant for lblInsideBorderColor, but reached by any label not tested above. A new colour
    // label needs its own test, or its clicks would change the inside border.
    return m_format.tableInsideBorderColor;
}

void frmFormat::setLabelColour(QLabel* label, const QColor& c)
{
    // The property keeps the exact colour for later reading; the palette only makes it visible.
    label->setProperty(kColourProperty, c);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, c);
    label->setPalette(p);
}

// Reads the labels, not the definition, so it must run after the labels have their new colours.
// The border colours have no sample box.
void frmFormat::applySampleColours()
{
    setBoxColours(txtHeaderFont, labelColour(lblHeaderColor), labelColour(lblHeaderTextColor));
    setBoxColours(txtBodyFont, labelColour(lblBodyColor), labelColour(lblTextColor));
    // Both title boxes sit on the report's background colour, as the title has none of its own.
    setBoxColours(txtReportTitle, labelColour(lblBGColor), labelColour(lblTitleTextColor));
    setBoxColours(txtSetTitleFont, labelColour(lblBGColor), labelColour(lblTitleTextColor));
}

void frmFormat::loadFromDefinition()
{
    cbPictures->setChecked(m_format.blnShowPictures);
    for (QLabel* l : {lblHeaderColor, lblHeaderTextColor, lblTextColor, lblBGColor, lblTitleTextColor, lblBodyColor,
                      lblBorderColor, lblInsideBorderColor}) {
        qint32& prop = propertyOf(l);
        // 0 counts as not set, and the label's starting colour is then written to the definition.
        // A background of 0 becomes white, 16777215; a text or border of 0 stays 0, which is
        // black.
        if (prop != 0)
            setLabelColour(l, colourFromBgr(prop));
        else
            prop = bgrFromColour(labelColour(l));
    }
    applySampleColours();
    // A title of nothing but spaces counts as missing. The default goes into the definition too,
    // so a page written without further edits has a title.
    if (m_format.title.trimmed().isEmpty())
        m_format.title = QStringLiteral("Report Title");
    txtReportTitle->setText(m_format.title);
    // A thickness of 0 also counts as not set and becomes 1, the text the box already shows from
    // thicknessBox.
    if (m_format.tableBorderThickness != 0)
        cmbBorderThickness->setCurrentText(QString::number(m_format.tableBorderThickness));
    else
        m_format.tableBorderThickness = 1;
    if (m_format.tableInsideBorderThickness != 0)
        cmbInsideBorderThickness->setCurrentText(QString::number(m_format.tableInsideBorderThickness));
    else
        m_format.tableInsideBorderThickness = 1;
    // Not just for show: these calls also write default fonts into the definition where a family
    // is missing. They come after the title is set because the title box is itself the sample for
    // the title font.
    applySampleFont(txtBodyFont);
    applySampleFont(txtHeaderFont);
    applySampleFont(txtSetTitleFont);
}

// Draws a sample box in the font of its group and names that font in the box. For the title the
// two are split: the title box shows the font, and txtSetTitleFont names it, since the title box
// holds the title itself. Any other box is left alone.
void frmFormat::applySampleFont(QLineEdit* box)
{
    struct Group {
        // These pointers lead into the definition, so the defaults assigned through them below are
        // stored there at once.
        QString* family;
        QString* size;
        bool* italic;
        bool* bold;
        bool* underline;
        QLineEdit* sample;
        QString defaultSize;
        bool defaultBold;
    };
    Group g;
    if (box == txtBodyFont)
        g = {&m_format.FontType, &m_format.fontSize, &m_format.fontItalic, &m_format.fontBold,
             &m_format.fontUnderline, txtBodyFont, QStringLiteral("8"), false};
    else if (box == txtHeaderFont)
        g = {&m_format.headerFontType, &m_format.headerFontSize, &m_format.headerFontItalic, &m_format.headerFontBold,
             &m_format.headerFontUnderline, txtHeaderFont, QStringLiteral("10"), true};
    else if (box == txtSetTitleFont || box == txtReportTitle)
        g = {&m_format.titleFontType, &m_format.titleFontSize, &m_format.titleFontItalic, &m_format.titleFontBold,
             &m_format.titleFontUnderline, txtReportTitle, QStringLiteral("12"), true};
    else
        return;
    // An empty family marks the whole group as not set, so all five values are replaced together.
    // A header group without a family becomes Arial, 10 points, bold, whatever size or style it
    // held.
    if (g.family->isEmpty()) {
        *g.family = QStringLiteral("Arial");
        *g.size = g.defaultSize;
        *g.italic = false;
        *g.bold = g.defaultBold;
        *g.underline = false;
    }
    QFont f = g.sample->font();
    f.setFamily(*g.family);
    bool ok = false;
    // The size is kept in the definition as text, so it is checked here again. An unusable one,
    // such as an empty text or 600, leaves the sample at its present size, and the box then names
    // that size.
    const double size = g.size->trimmed().toDouble(&ok);
    if (ok && size > 0 && size <= 500)
        f.setPointSizeF(size);
    f.setItalic(*g.italic);
    f.setBold(*g.bold);
    f.setUnderline(*g.underline);
    g.sample->setFont(f);
    // The box names the family its text is really drawn with.
    const QString text = QFontInfo(f).family() + QLatin1Char(' ') + QString::number(f.pointSizeF())
                         + QStringLiteral("  (click to change)");
    (box == txtReportTitle ? txtSetTitleFont : box)->setText(text);
}

void frmFormat::chooseColour(QLabel* label)
{
    const std::optional<QColor> c = prompts().colour(labelColour(label), QStringLiteral("Color"));
    if (!c || !c->isValid())
        return;   // Cancel keeps the colour
    // The label comes first, because applySampleColours takes its colours from the labels. The
    // definition is stored in the same step, so the label and the report page do not drift apart.
    setLabelColour(label, *c);
    propertyOf(label) = bgrFromColour(*c);
    applySampleColours();
}

// Runs the font dialog on the group behind the clicked box. txtSetTitleFont, the one box with
// neither of the first two names, takes the last branch and so edits the title font.
void frmFormat::chooseFont(QLineEdit* box)
{
    // Set to fields of the definition, which lies outside this window. They are written to only
    // after the dialog was accepted and found still alive.
    QString* family;
    QString* size;
    bool *italic, *bold, *underline;
    if (box == txtBodyFont) {
        family = &m_format.FontType, size = &m_format.fontSize;
        italic = &m_format.fontItalic, bold = &m_format.fontBold, underline = &m_format.fontUnderline;
    } else if (box == txtHeaderFont) {
        family = &m_format.headerFontType, size = &m_format.headerFontSize;
        italic = &m_format.headerFontItalic, bold = &m_format.headerFontBold, underline = &m_format.headerFontUnderline;
    } else {
        family = &m_format.titleFontType, size = &m_format.titleFontSize;
        italic = &m_format.titleFontItalic, bold = &m_format.titleFontBold, underline = &m_format.titleFontUnderline;
    }
    // On the heap: the wizard takes this window and the dialog with it when
    // it is closed and destroyed while the dialog is open.
    const QPointer<frmFormat> self(this);
    OwnDialog<frmFontDialog> dlg(m_context.profile, this);
    dlg->preset(*family, *size, *italic, *bold, *underline);
    const int code = dlg.exec();
    // Checked before anything else is touched, since the controls read below and this window's own
    // members may be gone once the dialog returns.
    if (!self || dlg.gone())
        return;   // the window went away while the dialog was open: nothing is kept
    if (code != QDialog::Accepted)
        return;   // closed without OK: the font stays as it was
    *family = dlg->Combo1->currentText();
    *size = dlg->Text1->text();
    *italic = dlg->Check1->isChecked();
    *bold = dlg->Check2->isChecked();
    *underline = dlg->Check3->isChecked();
    // Redraws the sample and its text from the values just stored, so the box shows the family
    // really used even where the chosen one is replaced.
    applySampleFont(box);
}

// Writes the page with the definition as it now stands and opens it in the browser. Returns true
// only when both steps worked.
bool frmFormat::viewReport()
{
    WaitCursor wait;
    QString error;
    // The preview has one fixed name in the context's folder, so each preview uses the same path.
    const QString path = QDir(m_context.folder).filePath(QStringLiteral("test.htm"));
    switch (writeReportPage(m_context, m_format, path, &error)) {
    case PageOutcome::Written: break;
    case PageOutcome::ReadFailed: msgBox(abortMessage(error, QString())); return false;
    case PageOutcome::WriteFailed:
        msgBox(abortMessage(error, QStringLiteral("  HTML Report Preview aborted.")));
        return false;
    // With no rows or after a cancel there is no page to show, and the method ends without a
    // message of its own.
    case PageOutcome::NoRows:
    case PageOutcome::Cancelled: return false;
    }
    // fromLocalFile builds a proper file URL from the path, including characters such as spaces
    // that a plain text address would not carry well.
    if (!openUrl(QUrl::fromLocalFile(path))) {
        msgBox(QStringLiteral("The page %1 could not be opened in the browser.").arg(path));
        return false;
    }
    return true;
}

bool frmFormat::eventFilter(QObject* watched, QEvent* e)
{
    // The filter sits only on the colour labels and the three font boxes, so the type of the
    // widget is enough to choose the dialog. A label or line edit added to the filter list would
    // open one of them too.
    if (e->type() == QEvent::MouseButtonRelease) {
        if (auto* l = qobject_cast<QLabel*>(watched)) {
            chooseColour(l);
            // The click is used up here and does not reach the widget. Other events, painting
            // among them, go on to the base class.
            return true;
        }
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            chooseFont(box);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void showFormatWindow(WizardContext& context, QWidget* parent)
{
    // The definition passed is the context's own, not a copy, so edits in the window are at once
    // part of the report the wizard works on.
    execOwnDialog(new frmFormat(context, context.report.objReportFormat, parent));
}

} // namespace arq::wizard
