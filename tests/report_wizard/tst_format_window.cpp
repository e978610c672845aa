// The format window and the font dialog: the defaults an unset definition
// receives, colours and fonts chosen or cancelled, and View Report writing
// test.htm and opening it through the link seam.
#include "report_wizard/report_windows.h"
#include "report_wizard/frmGridArray.h"
#include "app/run_session.h"
#include "wizard_harness.h"

#include "platform/url_opener.h"
#include "report_wizard/frmFontDialog.h"
#include "report_wizard/frmFormat.h"
#include "report_wizard/rules/report_format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace arq::wizard;

// Drives the report format window and its font dialog by setting their controls and calling their
// methods. Each window test builds a report format and hands it to a frmFormat, which works on
// that same object, so the tests compare both its fields and the controls. Answers to the colour
// and font dialogs are queued in ScriptedPrompts before the call that asks for them, and page
// opening goes to a lambda set with setUrlOpener. The View Report tests share m_wizard, so each
// first points its databases at its own fixture and starts a new report.
class TestFormatWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void defaultsOfAnUnsetDefinition();
    void storedValuesAreShown();
    void colourChosenOrCancelled();
    void thicknessAndTitleAndPictures();
    void fontDialogListsTheInstalledFamilies();
    void fontDialogPresetAndReadBack();
    void missingFamilyShowsTheFamilyUsed_data();
    void missingFamilyShowsTheFamilyUsed();
    void viewReportWritesAndOpensThePage();
    void viewReportOfNoRowsWritesNothing();

private:
    // The preview grid window the wizard's previews show in.
    arq::PreviewGridKeeper m_previewGrid;
    // The wizard's context and its window, as the main window keeps them.
    arq::wizard::WizardHolder m_wizard{m_previewGrid};
    // A member, so the directory lasts for the whole run: QTemporaryDir deletes its folder when it
    // is destroyed.
    QTemporaryDir m_settings;
};

// Qt Test calls this once before the first test, so isolateSettings has run before any window is
// built.
void TestFormatWindow::initTestCase() { wiztest::isolateSettings(m_settings); }

// No field is set by hand, so the checks read what f holds once the window has been built over it.
// They look at f itself and not only at the controls, since viewReport works from the format
// object.
void TestFormatWindow::defaultsOfAnUnsetDefinition()
{
    classReportFormat f;
    frmFormat w(m_wizard.context, f);
    QCOMPARE(f.bgColor, 0xFFFFFF);
    QCOMPARE(f.tableHeaderColor, 0xFFFFFF);
    QCOMPARE(f.tableBodyColor, 0xFFFFFF);
    QCOMPARE(f.textColor, 0);
    QCOMPARE(f.headerTextColor, 0);
    QCOMPARE(f.titleTextColor, 0);
    QCOMPARE(f.tableBorderColor, 0);
    QCOMPARE(f.tableBorderThickness, qint16(1));
    QCOMPARE(f.tableInsideBorderThickness, qint16(1));
    QCOMPARE(f.title, QStringLiteral("Report Title"));
    QCOMPARE(f.FontType, QStringLiteral("Arial"));
    QCOMPARE(f.fontSize, QStringLiteral("8"));
    QVERIFY(!f.fontBold && !f.fontItalic && !f.fontUnderline);
    QCOMPARE(f.titleFontType, QStringLiteral("Arial"));
    QCOMPARE(f.titleFontSize, QStringLiteral("12"));
    QVERIFY(f.titleFontBold && !f.titleFontItalic && !f.titleFontUnderline);
    QCOMPARE(f.headerFontType, QStringLiteral("Arial"));
    QCOMPARE(f.headerFontSize, QStringLiteral("10"));
    QVERIFY(f.headerFontBold);
    QVERIFY(!w.cbPictures->isChecked());
    QCOMPARE(w.windowTitle(), QStringLiteral(" Arquebel - Select Report Format Options"));
    // The boxes name the family the text is drawn with (Arial or the one used in its place).
    QCOMPARE(w.txtBodyFont->text(), usedFamily(QStringLiteral("Arial")) + QStringLiteral(" 8  (click to change)"));
    QCOMPARE(w.txtSetTitleFont->text(), usedFamily(QStringLiteral("Arial")) + QStringLiteral(" 12  (click to change)"));
    QCOMPARE(frmFormat::labelColour(w.lblBGColor), QColor(Qt::white));
    QVERIFY(w.cmdClose->isDefault());
    // isHidden is true for a child that was hidden on its own account. The window is never shown
    // here, so a check with isVisible would be false for every control and prove nothing.
    QVERIFY(w.lblInsideBorderColor->isHidden() && w.cmbInsideBorderThickness->isHidden());
}

// Counterpart of the defaults test: usable stored values must come through the constructor
// unchanged. The size 14, for one, must not fall back to the 8 that an unset body font receives.
void TestFormatWindow::storedValuesAreShown()
{
    classReportFormat f;
    f.bgColor = 255;   // red
    f.title = QStringLiteral("   ");
    f.tableBorderThickness = 4;
    f.blnShowPictures = true;
    f.FontType = QStringLiteral("DejaVu Sans");
    f.fontSize = QStringLiteral("14");
    frmFormat w(m_wizard.context, f);
    // Red is the low byte of a stored colour: 255 is 0x0000FF, which reads back as red 255, green
    // 0, blue 0.
    QCOMPARE(frmFormat::labelColour(w.lblBGColor), QColor(255, 0, 0));
    QCOMPARE(f.title, QStringLiteral("Report Title"));   // blanks only: replaced
    QCOMPARE(w.cmbBorderThickness->currentText(), QStringLiteral("4"));
    QVERIFY(w.cbPictures->isChecked());
    QCOMPARE(w.txtBodyFont->text(), QStringLiteral("DejaVu Sans 14  (click to change)"));
    QCOMPARE(f.fontSize, QStringLiteral("14"));
}

// Both calls target the same label, so the second starts from the blue the first one stored. An
// unchanged value then shows that Cancel neither cleared the field nor put the default white back.
void TestFormatWindow::colourChosenOrCancelled()
{
    classReportFormat f;
    frmFormat w(m_wizard.context, f);
    arq::ScriptedPrompts prompts;
    prompts.queueColour(QColor(0, 0, 255));
    w.chooseColour(w.lblHeaderColor);
    QCOMPARE(f.tableHeaderColor, 0xFF0000);   // blue in the high byte
    // The chosen colour is also the background of the header font box: Base is the palette role a
    // line edit is filled with.
    QCOMPARE(w.txtHeaderFont->palette().color(QPalette::Base), QColor(0, 0, 255));
    // An empty optional is the scripted form of Cancel.
    prompts.queueColour(std::nullopt);
    w.chooseColour(w.lblHeaderColor);
    QCOMPARE(f.tableHeaderColor, 0xFF0000);   // Cancel keeps it
    // The cancelled dialog counts too, which proves the second call really asked and did not
    // return early.
    QCOMPARE(prompts.shown().size(), 2);
    QCOMPARE(prompts.shown().first().kind, QStringLiteral("colour"));
    // Three different components expose a swapped pair. A round trip alone would miss the same
    // swap made in both functions, so the byte order itself is pinned by the 0xFF0000 check above.
    QCOMPARE(colourFromBgr(bgrFromColour(QColor(1, 2, 3))), QColor(1, 2, 3));
}

void TestFormatWindow::thicknessAndTitleAndPictures()
{
    classReportFormat f;
    frmFormat w(m_wizard.context, f);
    // Changing the text is enough to store the value; the window has no separate step for applying
    // it.
    w.cmbBorderThickness->setCurrentText(QStringLiteral("7"));
    QCOMPARE(f.tableBorderThickness, qint16(7));
    w.cmbBorderThickness->setCurrentText(QStringLiteral("x"));
    QCOMPARE(f.tableBorderThickness, qint16(7));
    // The field is a qint16, whose largest value is 32767. Cut down to 16 bits, 99999 would turn
    // into -31073, so the text has to be refused and the 7 kept.
    w.cmbBorderThickness->setCurrentText(QStringLiteral("99999"));
    QCOMPARE(f.tableBorderThickness, qint16(7));
    // The title is stored exactly as typed; the angle brackets are not escaped at this stage.
    w.txtReportTitle->setText(QStringLiteral("My <guns>"));
    QCOMPARE(f.title, QStringLiteral("My <guns>"));
    QTest::mouseClick(w.cbPictures, Qt::LeftButton);
    QVERIFY(f.blnShowPictures);
}

// Compares the whole list in order, so a family that is missing, doubled or sorted with regard to
// letter case fails the test.
void TestFormatWindow::fontDialogListsTheInstalledFamilies()
{
    frmFontDialog dlg;
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    QStringList listed;
    for (int i = 0; i < dlg.Combo1->count(); ++i)
        listed << dlg.Combo1->itemText(i);
    QCOMPARE(listed, families);
    QCOMPARE(dlg.Text1->text(), QStringLiteral("12"));
    // A dialog that was given no font starts on the family used for Arial, which need not be Arial
    // itself on a machine without it.
    QCOMPARE(dlg.Combo1->currentText(), usedFamily(QStringLiteral("Arial")));
    QVERIFY(!dlg.Combo1->currentText().isEmpty());
    QCOMPARE(dlg.windowTitle(), QStringLiteral(" Arquebel - Report Wizard Font Properties"));
    // The sample follows the controls; a size that is no number leaves it.
    dlg.Text1->setText(QStringLiteral("20"));
    QCOMPARE(dlg.Text2->font().pointSizeF(), 20.0);
    dlg.Text1->setText(QStringLiteral("big"));
    QCOMPARE(dlg.Text2->font().pointSizeF(), 20.0);
    dlg.Check2->setChecked(true);
    QVERIFY(dlg.Text2->font().bold());
}

// Sends a font through the dialog and back: the stored header font must preset the controls, and
// on OK the controls must be written to the header fields. The box passed to chooseFont decides
// which of the fonts is edited.
void TestFormatWindow::fontDialogPresetAndReadBack()
{
    const QString family = QStringLiteral("DejaVu Sans");
    if (!QFontDatabase::families().contains(family))
        QSKIP("DejaVu Sans is not installed");
    classReportFormat f;
    f.headerFontType = family;
    f.headerFontSize = QStringLiteral("11");
    f.headerFontItalic = true;
    frmFormat w(m_wizard.context, f);
    arq::ScriptedPrompts prompts;
    QString seen;
    // The lambda runs in place of the user while chooseFont has the dialog open, so it must be
    // queued first. It records the preset before changing anything, and its return value becomes
    // the dialog's result.
    prompts.queueDialog([&](QDialog* d) {
        auto* dlg = static_cast<frmFontDialog*>(d);
        seen = QStringList{dlg->Combo1->currentText(), dlg->Text1->text(), dlg->Check1->isChecked() ? "i" : "",
                           dlg->Check2->isChecked() ? "b" : "", dlg->Check3->isChecked() ? "u" : ""}
                   .join(QLatin1Char('|'));
        dlg->Text1->setText(QStringLiteral("16"));
        dlg->Check1->setChecked(false);
        dlg->Check3->setChecked(true);
        return int(QDialog::Accepted);
    });
    w.chooseFont(w.txtHeaderFont);
    // Five parts joined by bars: family, size, italic, bold, underline. The last two are empty, so
    // the bold that an unset header font receives is not added to a stored one.
    QCOMPARE(seen, QStringLiteral("DejaVu Sans|11|i||"));
    QCOMPARE(f.headerFontType, family);
    QCOMPARE(f.headerFontSize, QStringLiteral("16"));
    QVERIFY(!f.headerFontItalic && !f.headerFontBold && f.headerFontUnderline);
    QCOMPARE(w.txtHeaderFont->text(), QStringLiteral("DejaVu Sans 16  (click to change)"));
    QVERIFY(w.txtHeaderFont->font().underline());
    // Closing the dialog without OK keeps the font.
    prompts.queueDialog([](QDialog* d) {
        static_cast<frmFontDialog*>(d)->Text1->setText(QStringLiteral("40"));
        return int(QDialog::Rejected);
    });
    w.chooseFont(w.txtHeaderFont);
    QCOMPARE(f.headerFontSize, QStringLiteral("16"));
}

// The null string makes the window fall back on Arial; the second row stores a name that is
// expected to be missing on the machine.
void TestFormatWindow::missingFamilyShowsTheFamilyUsed_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("unset (Arial)") << QString();
    QTest::newRow("not installed") << QStringLiteral("Nonesuch Grotesk");
}

void TestFormatWindow::missingFamilyShowsTheFamilyUsed()
{
    QFETCH(QString, stored);
    const QString requested = stored.isEmpty() ? QStringLiteral("Arial") : stored;
    const QString used = usedFamily(requested);
    QVERIFY(!used.isEmpty());
    // The case exists only where a substitute is drawn. In a data-driven test QSKIP leaves out
    // just the current row, so the other one still runs.
    if (used == requested)
        QSKIP("the family is installed here");
    classReportFormat f;
    f.FontType = stored;
    // The unset row leaves the size alone as well, so its box must show the default 8, while the
    // stored family shows its own 9.
    if (!stored.isEmpty())
        f.fontSize = QStringLiteral("9");
    frmFormat w(m_wizard.context, f);
    QCOMPARE(w.txtBodyFont->text(), used + (stored.isEmpty() ? QStringLiteral(" 8") : QStringLiteral(" 9"))
                                        + QStringLiteral("  (click to change)"));
    // The dialog preselects the family used; a change of the size alone is kept.
    arq::ScriptedPrompts prompts;
    QString shown;
    prompts.queueDialog([&](QDialog* d) {
        auto* dlg = static_cast<frmFontDialog*>(d);
        shown = dlg->Combo1->currentText();
        dlg->Text1->setText(QStringLiteral("14"));
        return int(QDialog::Accepted);
    });
    w.chooseFont(w.txtBodyFont);
    QCOMPARE(shown, used);
    // Accepting the dialog stores the family it displayed. After a change of size alone, "Nonesuch
    // Grotesk" is therefore gone from the format and the substitute's name stands in its place.
    QCOMPARE(f.FontType, used);
    QCOMPARE(f.fontSize, QStringLiteral("14"));
    QCOMPARE(w.txtBodyFont->text(), used + QStringLiteral(" 14  (click to change)"));
}

void TestFormatWindow::viewReportWritesAndOpensThePage()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.openConnections());
    // The fixture is local to this function while m_wizard lives on, so a test that reads the
    // collection must set this pointer to its own fixture first.
    m_wizard.context.databases = &fx.databases();   // as the program hands it in
    QVERIFY(startNewReport(m_wizard.context));
    WizardContext& c = m_wizard.context;
    c.folder = fx.path();
    ReportDescription& r = c.report;
    r.colReportColumns = {QStringLiteral("Firearm.seqKey As BarCodeValue"), QStringLiteral("Firearm.Model AS Model")};
    // Called once the columns are filled in, because it works from the description it is given.
    buildReportSQL(r);
    QList<QUrl> opened;
    arq::setUrlOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    arq::ScriptedPrompts prompts;
    frmFormat w(m_wizard.context, r.objReportFormat);
    QVERIFY(w.viewReport());
    // Takes the lambda out again; it refers to the local list opened and must not be called after
    // this function ends.
    arq::setUrlOpener({});
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.texts().join('|')));
    const QString page = fx.file(QStringLiteral("test.htm"));
    // Comparing the whole list also proves that the page was opened only once.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(page)});
    QFile f(page);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    QVERIFY(html.contains(QStringLiteral("<title>Report Title</title>")));
    // Header and body colours both default to white, so a single search text can match both kinds
    // of row; six are expected in all.
    QCOMPARE(html.count(QStringLiteral("<TR bgcolor='FFFFFF'>")), 1 + 5);

    // A format whose title size is no number stops the page with its message.
    r.objReportFormat.titleFontSize = QStringLiteral("big");
    // The window was built before the size was changed, yet viewReport sees "big": it reads the
    // format object at each call and keeps no copy from construction.
    QVERIFY(!w.viewReport());
    QCOMPARE(prompts.texts(), QStringList{"The title font size \"big\" is not a number.  HTML "
                                          "Report Preview aborted."});
}

// An empty result is a quiet refusal: viewReport returns false, but shows no message, opens
// nothing and leaves no page behind. This differs from the unusable title size, which is reported.
void TestFormatWindow::viewReportOfNoRowsWritesNothing()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.openConnections());
    m_wizard.context.databases = &fx.databases();   // as the program hands it in
    QVERIFY(startNewReport(m_wizard.context));
    WizardContext& c = m_wizard.context;
    c.folder = fx.path();
    ReportDescription& r = c.report;
    r.colReportColumns = {QStringLiteral("Firearm.Model AS Model")};
    r.strReportWhere = QStringLiteral("Where Firearm.Model = 'none'");
    buildReportSQL(r);
    bool asked = false;
    // The assignment sets the flag and also yields true, the value the opener has to return.
    arq::setUrlOpener([&](const QUrl&) { return asked = true; });
    arq::ScriptedPrompts prompts;
    frmFormat w(m_wizard.context, r.objReportFormat);
    QVERIFY(!w.viewReport());
    arq::setUrlOpener({});
    QVERIFY(!asked);
    QVERIFY(prompts.shown().isEmpty());
    QVERIFY(!QFile::exists(fx.file(QStringLiteral("test.htm"))));
}

// QTEST_MAIN creates the application object that widgets and the font database need before they
// can be used.
QTEST_MAIN(TestFormatWindow)
#include "tst_format_window.moc"
