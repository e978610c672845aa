/*
 * Shows a font choice as a live sample in the dialog's own controls, which the caller reads back
 * afterwards. Changes to the family, size or style boxes all lead to applySample, which rebuilds
 * the sample's font from the current state of the controls. selectFamily serves both the starting
 * choice and preset, and falls back to the family the system would draw with. Nothing is stored
 * outside the controls, so they must be read while the dialog still exists.
 */
#include "report_wizard/frmFontDialog.h"

#include "platform/widgets/dialog_layout.h"

#include "report_wizard/rules/wizard_context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arq::wizard {

void fillFontList(QComboBox* combo)
{
    // Emptied first, so that filling a list a second time does not double its entries.
    combo->clear();
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    combo->addItems(families);
}

frmFontDialog::frmFontDialog(Profile profile, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFontDialog"));
    setWindowTitle(fontCaption(profile));
    // CustomizeWindowHint turns off the default title bar buttons, leaving just the title and the
    // close button named here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    auto* lbl = new QLabel(QStringLiteral("Use this screen to select your report Font Properties."), this);
    lbl->setObjectName(QStringLiteral("lblInstructions"));
    lbl->setWordWrap(true);   // the heading's font is wider than the window in some fonts
    QFont big = lbl->font();
    big.setPointSize(12);
    big.setBold(true);
    lbl->setFont(big);
    v->addWidget(lbl);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Select Base Font"), this), 0, 0);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    g->addWidget(Combo1, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Font Size:"), this), 0, 1);
    Text1 = new QLineEdit(QStringLiteral("12"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    g->addWidget(Text1, 1, 1);
    Check1 = new QCheckBox(QStringLiteral("Italic"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    QFont f = Check1->font();
    f.setItalic(true);
    Check1->setFont(f);
    Check2 = new QCheckBox(QStringLiteral("Bold"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    f = Check2->font();
    f.setBold(true);
    Check2->setFont(f);
    Check3 = new QCheckBox(QStringLiteral("Underline"), this);
    Check3->setObjectName(QStringLiteral("Check3"));
    f = Check3->font();
    f.setUnderline(true);
    Check3->setFont(f);
    g->addWidget(Check1, 0, 2);
    g->addWidget(Check2, 1, 2);
    g->addWidget(Check3, 2, 2);
    v->addLayout(g);
    Text2 = new QLineEdit(QStringLiteral("-- Sample --"), this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setAlignment(Qt::AlignCenter);
    Text2->setReadOnly(true);
    v->addWidget(Text2, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(ok);
    v->addLayout(h);

    // The list must be filled before a family can be selected in it. The signals are connected
    // after both steps, so the sample is not redrawn while the list fills, and applySample is
    // called once by hand.
    fillFontList(Combo1);
    selectFamily(QStringLiteral("Arial"));
    applySample();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Combo1, &QComboBox::currentTextChanged, this, [this] { applySample(); });
    connect(Text1, &QLineEdit::textChanged, this, [this] { applySample(); });
    for (QCheckBox* c : {Check1, Check2, Check3})
        connect(c, &QCheckBox::toggled, this, [this] { applySample(); });
    fixSizeToContents(this, 6795, 3945);
}

void frmFontDialog::preset(const QString& family, const QString& size, bool italic, bool bold, bool underline)
{
    // An empty family or size leaves that control as it was, while the three styles are set in
    // every case.
    if (!family.isEmpty())
        selectFamily(family);
    if (!size.isEmpty())
        Text1->setText(size);
    Check1->setChecked(italic);
    Check2->setChecked(bold);
    Check3->setChecked(underline);
    // The controls signal only real changes, so this call brings the sample up to date even when
    // every value was already set.
    applySample();
}

QString usedFamily(const QString& family)
{
    // QFontInfo describes the font the system really matched, whereas QFont would just give back
    // the family asked for.
    return QFontInfo(QFont(family)).family();
}

void frmFontDialog::selectFamily(const QString& family)
{
    // Matches the whole name without regard to case, so arial finds Arial. If neither this family
    // nor its replacement is listed, the current selection stays.
    int i = Combo1->findText(family, Qt::MatchFixedString);
    if (i < 0)
        i = Combo1->findText(usedFamily(family), Qt::MatchFixedString);
    if (i >= 0)
        Combo1->setCurrentIndex(i);
}

void frmFontDialog::applySample()
{
    // Starts from the sample's present font, so what is not set below carries over.
    QFont f = Text2->font();
    if (!Combo1->currentText().isEmpty())
        f.setFamily(Combo1->currentText());
    bool ok = false;
    const double size = Text1->text().trimmed().toDouble(&ok);
    // Text that is no number, or a size outside the range above 0 up to 500, keeps the last good
    // size. While 12 is being deleted and 14 typed, the sample passes through 1 and stays there
    // when the box is empty.
    if (ok && size > 0 && size <= 500)
        f.setPointSizeF(size);
    f.setItalic(Check1->isChecked());
    f.setBold(Check2->isChecked());
    f.setUnderline(Check3->isChecked());
    Text2->setFont(f);
}

} // namespace arq::wizard
