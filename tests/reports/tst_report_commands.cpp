// The Reports menu commands on the fixture collection, each rendered to PDF
// and read back: owner name, licence number, formats, page numbers, the
// bound book's rows, label positions on the stock sheets and the bar codes.
#include "app/run_session.h"
#include "schema/firearm_extra_fields.h"
#include "custom_fields/rules/statistics_headings.h"
#include "platform/barcode.h"
#include "platform/prompt.h"
#include "reports/rules/classFFL.h"
#include "reports/engine/report_painter.h"
#include "reports/engine/report_preview.h"
#include "reports/frmReportCriteria.h"
#include "reports/report_commands.h"
#include "reports/report_layouts.h"
#include "reports/report_recordset.h"
#include "reports/rules/bound_book_sql.h"
#include "support/close_while_modal.h"
#include "support/fixtures.h"
#include "support/hang_guard.h"
#include "support/pdf_reader.h"
#include "platform/db/recordset.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/report_rows.h"

#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

using namespace arq::reports;
using arq::report::ReportPreview;
using arqtest::PdfRule;
using arqtest::PdfWord;

namespace {

// The criteria dialog answered with OK and no rows: every item.
std::function<int(QDialog*)> okAll()
{
    // Clicks the real OK button, so the dialog's own handling of OK runs; the result code is
    // returned separately. The cast is unchecked, so the function may be queued only for a command
    // whose next dialog is the criteria dialog.
    return [](QDialog* d) {
        static_cast<frmReportCriteria*>(d)->OKButton->click();
        return int(QDialog::Accepted);
    };
}

// The criteria dialog with one filter row.
std::function<int(QDialog*)> okFilter(const QString& field, const QString& op, const QString& value)
{
    // Captures by value, because the function runs later, inside the command, when the strings it
    // was made from may be gone.
    return [=](QDialog* d) {
        auto* f = static_cast<frmReportCriteria*>(d);
        // The field must be spelled as the box lists it. findText gives -1 for an unknown text,
        // and setting that index leaves the box without a choice.
        f->cmbFilterField[0]->setCurrentIndex(f->cmbFilterField[0]->findText(field));
        f->cmbCompOp[0]->setCurrentIndex(f->cmbCompOp[0]->findText(op));
        f->txtFltrBy[0]->setText(value);
        f->OKButton->click();
        return int(QDialog::Accepted);
    };
}

// Finds the pattern anywhere in the text. A pattern meant for a whole line needs its own anchors
// and the (?m) option.
bool hasRegex(const QString& text, const QString& pattern)
{
    return QRegularExpression(pattern).match(text).hasMatch();
}

// Every rule of every page of the file.
QList<PdfRule> rulesOf(const QString& pdf)
{
    QList<PdfRule> rules;
    // Pages of the PDF count from 1, unlike doc.pages, which counts from 0.
    for (int page = 1; page <= arqtest::pdfPageCount(pdf); ++page)
        rules += arqtest::pdfRules(pdf, page);
    return rules;
}

// One line for each word printed in a detail row that does not lie within
// the width of a text box of that row, the column it prints in.
QStringList wordsOutsideTheirColumns(const arq::report::ReportDocument& doc, const QList<PdfWord>& words)
{
    using namespace arq::report;
    // Half a point, 10 twips, lets small rounding differences at the edges pass.
    constexpr double slack = 0.5;   // points
    const ReportSection& detail = doc.report.section(SectionKind::Detail);
    QStringList problems;
    for (int page = 0; page < doc.pageCount(); ++page)
        for (const Band& band : doc.pages[page].bands) {
            if (band.section != int(SectionKind::Detail))
                continue;
            for (const PdfWord& w : words) {
                // Layout sizes are in twips, 20 to the point, and PDF words in points. The middle
                // of the word decides its row, since its box may reach a little over the edge of
                // the band: a middle at 100 points is 2000 twips.
                const double middle = w.box.center().y() * 20;
                if (w.page != page + 1 || middle < band.top || middle > band.top + band.height)
                    continue;
                // One fitting control is enough. Boxes may lie side by side or one above the other
                // in a row, so a word is a fault only when no text box or label holds it.
                bool inside = false;
                for (const ReportControl& c : detail.controls) {
                    if (!c.visible || (c.kind != ControlKind::TextBox && c.kind != ControlKind::Label))
                        continue;
                    // A control's place counts from its band and the band's from the page, so both
                    // are added before the change to points. A box 144 twips into a band at 6300
                    // starts at 6444 / 20 = 322.2 points.
                    const double left = (band.left + c.box.left()) / 20.0, right = left + c.box.width() / 20.0;
                    if (w.box.left() >= left - slack && w.box.right() <= right + slack)
                        inside = true;
                }
                if (!inside)
                    problems << QStringLiteral("\"%1\" on page %2 from x %3 to %4 lies in no column")
                                    .arg(w.text)
                                    .arg(w.page)
                                    .arg(w.box.left(), 0, 'f', 1)
                                    .arg(w.box.right(), 0, 'f', 1);
            }
        }
    return problems;
}

} // namespace

// Runs each report the way the main window does: a command goes through m_commands with m_run, its
// criteria dialog is answered by m_prompts, and the preview that comes back is written to PDF and
// read again as words, rules and images. The checks thus see what is printed, not just what the
// layout says. init() and cleanup() surround every data row, so each starts from the same five
// items; m_commands, m_licence and m_headings live as long as the test object.
class TestReportCommands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dateLabelsHoldTheLongestDate();

    void menuHoldsEveryEntry();
    void descriptionReports_data();
    void descriptionReports();
    void ownerNameIsReadAtEveryPrint();
    void noRowsSaysSoAndOpensNothing();
    void boundBookListsEveryItemInAcquisitionOrder();
    void boundBookKeepsToItsRules();
    void listReportsKeepToTheirRules_data();
    void listReportsKeepToTheirRules();
    void boundBookPrintsEveryColumn();
    void reportMissingAColumnIsRefused();
    void boundBookOrdersOneDayByKey_data();
    void boundBookOrdersOneDayByKey();
    void boundBookLicenceNumberOnlyWhenKept();
    void candROnlyTakesEveryTrueValue();
    void blankFormPrintsOnePage();
    void labelsAtThePhysicalPitch_data();
    void labelsAtThePhysicalPitch();
    void barCodesMatchLibzint();
    void singleItemWithPicture();
    void missingPictureGivesPlaceholderOnce_data();
    void missingPictureGivesPlaceholderOnce();
    void customFieldsShowTheHeadings();
    void statisticsReport();
    void statisticsReportKeepsCents();
    void longReportShowsItsFirstPageWhileLayingOut();
    void reportRowsOutliveTheirRecordset_data();
    void reportRowsOutliveTheirRecordset();
    void closingTheWindowWhileTheCriteriaAreOpenIsSafe_data();
    void closingTheWindowWhileTheCriteriaAreOpenIsSafe();

private:
    // Runs a command as the main window does, with m_run and the licence
    // number of the licence data as it is then.
    ReportPreview* runReportCommand(const QString& control)
    {
        // Read at each call and not once in init(), so a licence saved between two commands shows
        // in the second, as boundBookLicenceNumberOnlyWhenKept expects.
        m_run.licenseNumber = m_licence.licence().LicenseNumber();
        return m_commands.run(control, m_run);
    }
    QString render(ReportPreview* preview, const QString& name);
    void addItems(int n);
    void addBookRows();
    QString geometryProblems(ReportPreview* preview, const QString& name);

    // Holds the database, the session and the folder for the PDFs. Much of the rest points into
    // it, so cleanup() drops it last.
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
    std::unique_ptr<arq::ScriptedPrompts> m_prompts;
    ReportCommands m_commands;
    // Borrows pointers to the fixture's session and to m_headings. init() fills it anew and
    // cleanup() empties it before the fixture goes, so it never points at a session that is gone
    // between two tests.
    ReportRun m_run;
    // The licence data and the custom headings as the main window keeps them.
    arq::LicenceKeeper m_licence;
    arq::CustomHeadingsKeeper m_headings{arq::runSession()};
};

// The fixture has to be made and its connections opened before the session is set up, since m_run
// then takes the address of that session. The Colt is the current item, which is what the
// single-item report prints.
void TestReportCommands::init()
{
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
    QVERIFY(m_fx->openConnections());
    m_fx->session().setFirearmExtraFields(arq::firearmExtraFields());
    m_fx->session().setOwnerName(QStringLiteral("Jane Owner"));
    m_prompts = std::make_unique<arq::ScriptedPrompts>();
    m_run = {};
    m_run.session = &m_fx->session();
    m_run.environment.customHeadings = &m_headings;
    m_run.environment.currentItemKey = m_fx->data.colt;
    m_run.currentPicturePath = m_fx->data.picturePaths.value(1);
}

// Takes things down in the reverse of their dependence: the previews, then m_run with its
// pointers, then the licence and headings, and last the fixture with its folder and database. The
// licence is written at its release, which would come too late once the folder was gone.
void TestReportCommands::cleanup()
{
    // Previews stay open after a test. One left over would be found by openPreview in the next
    // test and make its check pass or fail wrongly.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<ReportPreview*>(w))
            w->close();
    // Deferred deletes wait for the event loop, which does not run here, so they are carried out
    // by hand. Otherwise windows could live on beyond the fixture their rows came from.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_run = {};
    m_prompts.reset();
    if (const std::optional<arq::RuleNotice> failure = m_licence.release())
        arq::showNotice(*failure);
    m_headings.release();
    m_fx.reset();
}

// Gives the path of the PDF, an empty string without a preview, or the error text when the writing
// fails. The name decides the file, so a second call with the same name overwrites the first, and
// a test can find the file again through m_fx->file().
QString TestReportCommands::render(ReportPreview* preview, const QString& name)
{
    if (!preview)
        return {};
    const QString path = m_fx->file(name + QStringLiteral(".pdf"));
    QString error;
    if (!arq::report::writePdf(preview->document(), path, &error))
        return error;
    return path;
}

// Adds items named Extra0, Extra1 and so on, after the fixture's five, without receipt or
// disposition. Tests look for these names in the print, so their numbering from 0 matters.
void TestReportCommands::addItems(int n)
{
    for (int i = 0; i < n; ++i)
        QVERIFY(m_fx->databases().adoMainConn->execute(
            QStringLiteral("INSERT INTO Firearm (Manufacturer, Model, SerialNo, CandR) VALUES (?, ?, ?, 0)"),
            {QStringLiteral("Extra%1").arg(i), QStringLiteral("M%1").arg(i), QStringLiteral("X-%1").arg(i)}));
}

// Rows that try the bound book: acquisitions and dispositions from October
// to December (ten-character dates), a sale to an alien with every printed
// field filled (the residence document wraps in its narrow cell), and two
// items acquired on one day, the later entered first.
void TestReportCommands::addBookRows()
{
    arq::db::Connection& c = *m_fx->databases().adoMainConn;
    // Gives the new key, or 0 when the insert fails; the check below relies on real keys not being
    // 0. lastInsertId() is read at once, before another insert on the same connection can change
    // it.
    auto item = [&c](const char* maker, const char* importer, const char* model, const char* type,
                     const char* calibre, const char* serial) {
        const bool ok = c.execute(QStringLiteral("INSERT INTO Firearm (Manufacturer, Importer, Model, Type, CalOrGauge, "
                                                 "SerialNo, CandR) VALUES (?, ?, ?, ?, ?, ?, 1)"),
                                  {maker, importer, model, type, calibre, serial});
        return ok ? c.lastInsertId() : 0;
    };
    const qint64 mauser = item("Mauser", "Interarms", "K98k", "Rifle", "8mm Mauser", "K98-1944-7731");
    const qint64 walther = item("Walther", "", "PPK", "Pistol", ".32 ACP", "WP-2211");
    // Entered before the Ruger to get the smaller key, while the receipts further down are added
    // in the opposite order. Only a sort by key within one day then puts the Browning first.
    const qint64 browning = item("Browning", "", "Hi-Power", "Pistol", "9mm", "BHP-1001");
    const qint64 ruger = item("Ruger", "", "Blackhawk", "Revolver", ".357 Magnum", "RB-1002");
    QVERIFY(mauser && walther && browning && ruger);
    // The key 5 is fixed because the disposition below names it. This person has every printed
    // field filled, so that no cell of the disposition stays empty.
    QVERIFY(c.execute(QStringLiteral(
        "INSERT INTO Person (seqKey, prefix, firstName, mi, lastName, suffix, busName, Street1, Street2, City, State, "
        "Zip, Country, LicenseNo, nonLicenseID, nonLicenseDOB, AlienResidenceDoc, Known) VALUES (5, 'Mr.', 'Hans', "
        "'K', 'Mueller', 'Sr.', 'Mueller Sport', '12 Lake Rd', 'Apt 4', 'Dayton', 'OH', '45402', 'USA', "
        "'5-55-555-55-5E-55555', 'OH DL 987654321', '1975-10-30', 'I-551 Permanent Resident Card', 0)")));
    // The order of the values is item, person, day. The price of 100 is the same for all, as these
    // rows are there for their dates and parties.
    const QString receipt =
        QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, \"Date\", purchPrice) VALUES (?, ?, ?, 100)");
    QVERIFY(c.execute(receipt, {mauser, m_fx->data.business, "2011-11-25"}));
    QVERIFY(c.execute(receipt, {walther, m_fx->data.johnSmith1, "2019-12-15"}));
    QVERIFY(c.execute(receipt, {ruger, m_fx->data.johnSmith1, "2021-10-05"}));
    QVERIFY(c.execute(receipt, {browning, m_fx->data.johnSmith1, "2021-10-05"}));
    QVERIFY(c.execute(QStringLiteral("INSERT INTO Disposition (ItemSeqKey, PersonSeqKey, \"Date\", salePrice) "
                                     "VALUES (?, 5, '2022-12-15', 150)"),
                      {mauser}));
}

// The geometry faults of the previewed report: words a rule runs through,
// and words of a detail row outside the column they print in.
QString TestReportCommands::geometryProblems(ReportPreview* preview, const QString& name)
{
    // No preview and no words each count as a fault. The two checks below look for bad words, so
    // an empty print would give them nothing to object to.
    if (!preview)
        return QStringLiteral("no preview");
    const QString pdf = render(preview, name);
    const QList<PdfWord> words = arqtest::pdfWords(pdf);
    if (words.isEmpty())
        return QStringLiteral("no words in ") + pdf;
    // Joins the findings of both checks into one text. An empty result means no fault, which is
    // what callers test for.
    return (arqtest::wordsOverRules(words, rulesOf(pdf)) + wordsOutsideTheirColumns(preview->document(), words))
        .join(u'\n');
}

// Every page heading's date shows on one line whatever the day: the longest
// long date ("Wednesday, September 30, 2026") fits its label.
void TestReportCommands::dateLabelsHoldTheLongestDate()
{
    using namespace arq::reports;
    // Owner and licence number are filled in, since the layouts that take a context can print
    // them. Layouts without a context, such as the labels, are tried as they are.
    const LayoutContext ctx{QStringLiteral("Jane Owner"), QStringLiteral("1-23-456-78-9A-12345"), {}};
    const QList<arq::report::Report> layouts{rptDescription(ctx), rptDescriptionCustom(ctx), rptDescription2(ctx),
                                             rptDescription3(ctx), rptDescriptionSingle(ctx), rptStatistics(ctx),
                                             rptBarCodes(),        rptBarCodeLabels(),        rptLabels(),
                                             rptAV05444Labels(),   rptAV05961Labels(),        rptCR1(ctx),
                                             rptCRBlank(ctx)};
    const QString longest = arq::report::longDate(QDate(2026, 9, 30));
    // Counts the labels found so the check after the loop can tell that the loops did find dates.
    int dates = 0;
    for (const arq::report::Report& r : layouts) {
        for (int i = 0; i < arq::report::kSectionCount; ++i) {
            for (const arq::report::ReportControl& c : r.section(i).controls) {
                // "%D" marks where the print date goes, so controls without it have nothing to
                // measure here.
                if (!c.caption.contains(QLatin1String("%D")))
                    continue;
                ++dates;
                // replace() changes the string it is called on, so a copy of the caption is used.
                // The whole caption is measured in the control's own font, because text around the
                // date, such as "Printed:", takes up room too.
                const double width = QFontMetricsF(c.font).horizontalAdvance(QString(c.caption).replace(
                    QStringLiteral("%D"), longest));
                QVERIFY2(width <= c.box.width(), qPrintable(r.name + QLatin1Char('.') + c.name + QStringLiteral(": ")
                                                            + QString::number(width) + QStringLiteral(" > ")
                                                            + QString::number(c.box.width())));
            }
        }
    }
    // Without a lower limit the test would pass on layouts in which no caption holds "%D" any
    // more.
    QVERIFY(dates >= 6);
}

void TestReportCommands::menuHoldsEveryEntry()
{
    QMenu menu;
    // Entries are found by object name and not by their text, so these names are what ties an
    // entry to its command: the same string is sent by commandChosen and taken by run().
    m_commands.buildMenu(&menu);
    const QStringList controls = {"mnuRubrion", "mnuBarCodeLabels", "mnuBarCodesListing", "mnuCandRAll",
                                  "mnuCandROnly", "mnuCandRCriteria", "mnuRecDisp", "mnuDescription",
                                  "mnuDescriptionCustom", "mnuCondensedFormatPP", "mnuCondensedFormatAV",
                                  "mnuDescriptionSingle", "mnuLabelsAV2163Right", "mnuLabelsAV2163Center",
                                  "mnuLabelsAV5444Right", "mnuLabelsAV5444Center", "mnuLabelsAV8163",
                                  "mnuLabelsAV5961"};
    for (const QString& c : controls)
        QVERIFY2(menu.findChild<QAction*>(c), qPrintable(c));
    QCOMPARE(menu.findChild<QMenu*>(QStringLiteral("mnuLabelsAV5444"))->title(),
             QStringLiteral("Avery 05444  (prints 3 labels per page)"));
    QCOMPARE(menu.findChild<QAction*>(QStringLiteral("mnuLabelsAV5961"))->text(),
             QStringLiteral("Avery 5961 (prints 10 labels per page)"));
    // An entry asks for its command, which the window runs: the preview opens with the real rows.
    m_prompts->queueDialog(okAll());
    // Triggering an entry only sends the signal. The test stands in for the window here and passes
    // the name on, which shows that the entry and run() agree on it.
    QSignalSpy chosen(&m_commands, &ReportCommands::commandChosen);
    menu.findChild<QAction*>(QStringLiteral("mnuBarCodesListing"))->trigger();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toString(), QStringLiteral("mnuBarCodesListing"));
    runReportCommand(chosen.first().first().toString());
    ReportPreview* p = ReportPreview::openPreview(QStringLiteral("rptBarCodes"));
    QVERIFY(p);
    QCOMPARE(p->windowTitle(), QStringLiteral(" Bar Codes"));
    // All five items of the fixture, as okAll() sets no filter.
    QCOMPARE(p->document().data->rowCount(), qint64(5));
}

// Each row lists texts that must be printed and texts that must not. The second list keeps similar
// reports apart, which the first alone could not do.
void TestReportCommands::descriptionReports_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // This report prints amounts without a currency sign, hence 2500 in one list and "$" in the
    // other.
    QTest::newRow("standard") << "mnuDescription"
                              << QStringList{"Firearm Description Report for", "Jane Owner", "Single Action Army",
                                             "SAA1001", "True", "False", "4/1/2019", "N/A", "Condition Comments",
                                             "Bob Appraiser", "2500"}
                              << QStringList{"$"};
    // The total of $2,750.00 is the sum of the purchase prices: 1,800 for the Colt, 650 for the
    // Winchester and 300 for the Smith & Wesson.
    QTest::newRow("condensed price") << "mnuCondensedFormatPP"
                                     << QStringList{"Purchase Price", "$1,800.00", "$650.00", "$2,750.00", "Total for",
                                                    "Items", "5/1/2010", "N/A"}
                                     << QStringList{"Appraised At"};
    // Shares its form with the report above but shows the appraised value. The purchase total of
    // the other one must therefore not turn up.
    QTest::newRow("condensed value") << "mnuCondensedFormatAV"
                                     << QStringList{"Appraised At", "$2,500.00", "$4,600.00", "Purchase Date"}
                                     << QStringList{"$2,750.00"};
    // A plain listing without the owner's name, which the absent list holds it to.
    QTest::newRow("bar code listing") << "mnuBarCodesListing"
                                      << QStringList{"Bar Code List", "Manufacturer", "Serial No", "RM-4004",
                                                     "Printed:"}
                                      << QStringList{"Jane Owner"};
}

void TestReportCommands::descriptionReports()
{
    QFETCH(QString, control);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // The answer must be queued before the command runs, because the dialog opens inside it and
    // the command does not return until the dialog is done.
    m_prompts->queueDialog(okAll());
    const QString pdf = render(runReportCommand(control), control);
    const QString text = arqtest::pdfText(pdf);
    for (const QString& p : present)
        QVERIFY2(text.contains(p), qPrintable(p + QStringLiteral(" missing in\n") + text));
    for (const QString& a : absent)
        QVERIFY2(!text.contains(a), qPrintable(a));
    QVERIFY(arqtest::pdfPageCount(pdf) >= 1);
    QVERIFY(text.contains(QStringLiteral("Page")));
}

void TestReportCommands::ownerNameIsReadAtEveryPrint()
{
    m_prompts->queueDialog(okAll());
    QVERIFY(arqtest::pdfText(render(runReportCommand(QStringLiteral("mnuDescription")), "a")).contains("Jane Owner"));
    // Changed in the session only, between two runs of the same command. A name kept from the
    // first run would still print "Jane Owner". The two prints get different file names.
    m_fx->session().setOwnerName(QStringLiteral("John Collector"));
    m_prompts->queueDialog(okAll());
    const QString text = arqtest::pdfText(render(runReportCommand(QStringLiteral("mnuDescription")), "b"));
    QVERIFY(text.contains(QStringLiteral("John Collector")));
    QVERIFY(!text.contains(QStringLiteral("Jane Owner")));
}

void TestReportCommands::noRowsSaysSoAndOpensNothing()
{
    // No item has this maker, so the command has to return null and leave no preview behind. The
    // condition goes through the real dialog, so the refusal comes from an empty result and not
    // from Cancel.
    m_prompts->queueDialog(okFilter(QStringLiteral("Manufacturer"), QStringLiteral("="), QStringLiteral("Nobody")));
    QVERIFY(!runReportCommand(QStringLiteral("mnuLabelsAV8163")));
    QVERIFY(!ReportPreview::openPreview(QStringLiteral("rptLabels")));
    // The bound book over a collection without items says the same.
    QVERIFY(m_fx->databases().adoMainConn->execute(QStringLiteral("DELETE FROM Firearm")));
    // No dialog is queued here, as this command asks for no criteria.
    QVERIFY(!runReportCommand(QStringLiteral("mnuCandRAll")));
    QCOMPARE(m_prompts->last().text, kNoData);
}

void TestReportCommands::boundBookListsEveryItemInAcquisitionOrder()
{
    ReportPreview* preview = runReportCommand(QStringLiteral("mnuCandRAll"));
    QVERIFY(preview);
    const QString pdf = render(preview, QStringLiteral("book"));
    const QString text = arqtest::pdfText(pdf);
    for (const char* caption : {"Bound Book for", "Description of firearm", "Receipt", "Disposition", "residency"})
        QVERIFY2(text.contains(QString::fromUtf8(caption)), caption);
    QVERIFY(!text.contains(QStringLiteral("residencey")));
    // The single page also matters further down: the tops of the rows can be compared only when
    // all rows stand on the same page.
    QVERIFY(hasRegex(text, QStringLiteral("Page:\\s+1\\s+of:\\s+1")));
    QVERIFY(text.contains(QStringLiteral("John A Smith")));
    QVERIFY(text.contains(QStringLiteral("Frontier Arms LLC")));
    QVERIFY(text.contains(QStringLiteral("7/4/2015")));
    QVERIFY(text.contains(QStringLiteral("5/6/1980")));   // Mary Jones, the buyer, with her birth date
    // A party that is missing prints an empty cell, not its separators.
    QVERIFY2(!hasRegex(text, QStringLiteral("^[ ,]*,[ ,]*$").replace(u'^', QStringLiteral("(?m)^"))), qPrintable(text));
    // One row per item, in acquisition order (the item without acquisition first).
    const QList<PdfWord> words = arqtest::pdfWords(pdf);
    QList<double> tops;
    // The expected order runs by acquisition date. The last place where a maker's name appears is
    // taken as its row, in case the same word also occurs higher up on the page.
    for (const char* maker : {"Leupold", "Colt", "Winchester", "Smith", "Remington"}) {
        const auto found = arqtest::findWords(words, QString::fromUtf8(maker));
        QVERIFY2(!found.isEmpty(), maker);
        tops << found.last().box.top();
    }
    // Each top must lie strictly below the one before, so two rows printed over each other fail as
    // well as two in the wrong order.
    for (int i = 1; i < tops.size(); ++i)
        QVERIFY2(tops[i] > tops[i - 1], qPrintable(QString::number(i)));
    // As many rows as makers looked for, so an item printed twice would be noticed.
    QCOMPARE(preview->document().data->rowCount(), qint64(tops.size()));
}

void TestReportCommands::boundBookKeepsToItsRules()
{
    addBookRows();
    ReportPreview* p = runReportCommand(QStringLiteral("mnuCandRAll"));
    // Also writes rules.pdf, which is read again below under that name for the finer checks.
    const QString problems = geometryProblems(p, QStringLiteral("rules"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    const QString pdf = m_fx->file(QStringLiteral("rules.pdf"));
    const QList<PdfWord> words = arqtest::pdfWords(pdf);
    // Every date whole, also those of ten characters.
    for (const char* date : {"11/25/2011", "12/15/2022", "12/15/2019", "10/30/1975", "10/5/2021"})
        QVERIFY2(!arqtest::findWords(words, QString::fromLatin1(date)).isEmpty(), date);
    // The alien's residence document wraps; the importer keeps its place
    // under the maker (288 twips below the row's first line at 40).
    QVERIFY(!arqtest::findWords(words, QStringLiteral("Card")).isEmpty());
    // Importer and maker belong to the same row, so the distance between them does not depend on
    // where that row falls on the page. It must be (288 - 40) / 20 = 12.4 points, give or take
    // half a point.
    const double maker = arqtest::findWords(words, QStringLiteral("Mauser")).first().box.top();
    const double importer = arqtest::findWords(words, QStringLiteral("Interarms")).first().box.top();
    QVERIFY2(qAbs(importer - maker - (288 - 40) / 20.0) < 0.5, qPrintable(QString::number(importer - maker)));
    // Each row starts right under the rule that closes the row above it.
    const QList<PdfRule> rules = rulesOf(pdf);
    for (const char* m : {"Leupold", "Colt", "Mauser", "Winchester", "Smith", "Remington", "Walther", "Browning",
                          "Ruger"}) {
        const PdfWord w = arqtest::findWords(words, QString::fromLatin1(m)).first();
        // Ends as the place of the nearest rule above the word. If no rule fits it stays at -1,
        // and the distance is then nearly the word's whole way from the top of the page, far over
        // the limit.
        double above = -1;
        for (const PdfRule& r : rules)
            if (!r.vertical && r.page == w.page && r.at < w.box.top() && r.from < w.box.left() && w.box.left() < r.to)
                above = std::max(above, r.at);
        // 80 twips are 4 points. A larger gap would mean that the row above closed with its rule
        // too early, or that this row started too low.
        QVERIFY2(w.box.top() - above < 80 / 20.0, qPrintable(QStringLiteral("%1: %2 below its rule").arg(m).arg(w.box.top() - above)));
    }
}

void TestReportCommands::listReportsKeepToTheirRules_data()
{
    QTest::addColumn<QString>("control");
    // All but "statistics" are menu commands. That one is built from a recordset and takes its own
    // branch in the test.
    for (const char* c : {"mnuCandROnly", "mnuCondensedFormatPP", "mnuCondensedFormatAV", "mnuBarCodesListing",
                          "mnuRecDisp", "statistics"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

void TestReportCommands::listReportsKeepToTheirRules()
{
    QFETCH(QString, control);
    addBookRows();
    ReportPreview* p = nullptr;
    // Declared outside the branch so that it is still open while the report is rendered and
    // measured below.
    arq::db::Recordset statistics;
    if (control == QLatin1String("statistics")) {
        QVERIFY(!statistics.open(
            *m_fx->databases().adoMainConn,
            QStringLiteral("SELECT Manufacturer, Model, Type, CalOrGauge, SerialNo, ConditionCode, "
                           "Receipt.purchPrice AS purchPrice, curValue, (curValue - purchPrice) AS netValue, "
                           "Disposition.salePrice AS salePrice, (salePrice - purchPrice) AS realizedValue "
                           "FROM (Firearm LEFT JOIN Receipt ON Firearm.seqKey = Receipt.ItemSeqKey) "
                           "LEFT JOIN Disposition ON Firearm.seqKey = Disposition.ItemSeqKey")).failed());
        p = showStatisticsReport(statistics, m_fx->session().ownerName());
    } else {
        // Queued for every command, though mnuCandROnly and mnuRecDisp are run without one in
        // other tests. An answer nobody asks for just goes with m_prompts in cleanup().
        m_prompts->queueDialog(okAll());
        p = runReportCommand(control);
    }
    const QString problems = geometryProblems(p, control);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestReportCommands::boundBookPrintsEveryColumn()
{
    addBookRows();
    const QString pdf = render(runReportCommand(QStringLiteral("mnuCandRAll")), QStringLiteral("columns"));
    // Long values wrap in their narrow cells and come out of the PDF on several lines.
    // simplified() turns each run of line breaks and blanks into one blank, so a value can be
    // searched for in one piece.
    const QString text = arqtest::pdfText(pdf).simplified();
    // The Mauser's row: every one of its thirteen cells is filled and printed.
    for (const char* value : {"Mauser", "Interarms", "K98k", "K98-1944-7731", "Rifle", "8mm Mauser", "11/25/2011",
                              "Frontier Arms LLC", "12/15/2022", "Mr. Hans K Mueller, Sr. Mueller Sport",
                              "5-55-555-55-5E-55555", "12 Lake Rd, Apt 4, Dayton, OH, 45402", "10/30/1975",
                              "OH DL 987654321", "I-551 Permanent Resident Card"})
        QVERIFY2(text.contains(QString::fromLatin1(value)), value);
}

void TestReportCommands::reportMissingAColumnIsRefused()
{
    // The bound book over rows that lack the alien's residence document.
    arq::db::Recordset rs;
    // Takes one column out of the real query, so everything but that column is as the report
    // expects. The text removed must match the query to the letter.
    const QString sql = boundBookSQL(BoundBookRows::All, m_fx->session().firearmExtraFields())
                            .replace(QStringLiteral("viewDispositions.AlienResidenceDoc AS DispAlienResDoc, "), QString());
    QVERIFY(!rs.open(*m_fx->databases().adoMainConn, sql).failed());
    // replace() leaves the query as it was when it finds nothing. This check shows that the column
    // is really gone before the refusal is tested.
    QVERIFY(rs.fieldIndex(QStringLiteral("DispAlienResDoc")) < 0);
    // The missing field must be found before a window is opened: the result is null, no preview
    // exists, and the message names both the report and the field.
    QVERIFY(!showReport(rptCR1(currentLayoutContext(m_run)), &rs));
    QVERIFY(!ReportPreview::openPreview(QStringLiteral("rptCR1")));
    QCOMPARE(m_prompts->last().text,
             QStringLiteral("The report \"rptCR1\" prints the field DispAlienResDoc, which its rows do not hold."));
    // The same message has to reach the session's log, with the report's name as its source.
    QFile log(m_fx->session().logFile());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll())
                .contains(QStringLiteral("Error, rptCR1; Err.Number = 3265 Err.Description = The report \"rptCR1\" "
                                         "prints the field DispAlienResDoc, which its rows do not hold.")));
}

// Both forms of the bound book are tried, so the order within a day has to hold with and without
// the restriction to C and R items.
void TestReportCommands::boundBookOrdersOneDayByKey_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("all") << QStringLiteral("mnuCandRAll");
    QTest::newRow("C and R only") << QStringLiteral("mnuCandROnly");
}

void TestReportCommands::boundBookOrdersOneDayByKey()
{
    QFETCH(QString, control);
    // Must come before the temporary view below. SQLite looks up an unqualified name among
    // temporary objects first, so after that an insert into Firearm would hit the view, which
    // takes none.
    addBookRows();
    // The items read in the reverse of their key order: the order in which the
    // rows come out of the join no longer follows the keys.
    QVERIFY(m_fx->databases().adoMainConn->execute(
        QStringLiteral("CREATE TEMP VIEW Firearm AS SELECT * FROM main.Firearm ORDER BY seqKey DESC LIMIT -1")));
    // The report's query now reads the view in place of the table without any change of its own.
    // LIMIT -1 sets no limit in SQLite, so all rows are still there.
    ReportPreview* p = runReportCommand(control);
    QVERIFY(p);
    const arq::report::ReportData& rows = *p->document().data;
    const int maker = rows.fieldIndex(QStringLiteral("Manufacturer"));
    QStringList order;
    // The order is read from the report's own rows, so page breaks play no part in it.
    for (qint64 r = 0; r < rows.rowCount(); ++r)
        order << rows.value(r, maker).toString();
    // Browning and Ruger were both acquired on 10/5/2021; the Browning has the smaller key.
    QVERIFY2(order.indexOf(QStringLiteral("Browning")) + 1 == order.indexOf(QStringLiteral("Ruger")),
             qPrintable(order.join(QStringLiteral(", "))));
}

void TestReportCommands::boundBookLicenceNumberOnlyWhenKept()
{
    // The fixture starts without a licence number, and then even the caption has to be left out,
    // not printed with nothing after it.
    QString text = arqtest::pdfText(render(runReportCommand(QStringLiteral("mnuCandRAll")), QStringLiteral("nolic")));
    QVERIFY(!text.contains(QStringLiteral("FFL Number")));
    // Works on a copy and saves it, so the change goes the way of a real edit. The second run of
    // the command fetches the new number by itself.
    arq::FFLData data = m_licence.licence().data();
    data.LicenseNumber = QStringLiteral("9-99-999-01-2C-99999");
    QVERIFY(m_licence.licence().save(data));
    text = arqtest::pdfText(render(runReportCommand(QStringLiteral("mnuCandRAll")), QStringLiteral("lic")));
    QVERIFY(text.contains(QStringLiteral("9-99-999-01-2C-99999")));
}

void TestReportCommands::candROnlyTakesEveryTrueValue()
{
    // The Smith & Wesson stored with -1 (true as Yes/No stores it) is curio-and-relic too.
    QVERIFY(m_fx->databases().adoMainConn->execute(QStringLiteral("UPDATE Firearm SET CandR = -1 WHERE seqKey = ?"),
                                                   {m_fx->data.smithWesson}));
    ReportPreview* p = runReportCommand(QStringLiteral("mnuCandROnly"));
    QVERIFY(p);
    // The Colt, the Winchester and the changed Smith & Wesson. A query that compared CandR with 1
    // would find only two.
    QCOMPARE(p->document().data->rowCount(), qint64(3));
    const QString text = arqtest::pdfText(render(p, QStringLiteral("cronly")));
    QVERIFY(text.contains(QStringLiteral("Colt")));
    QVERIFY(text.contains(QStringLiteral("Winchester")));
    QVERIFY(text.contains(QStringLiteral("Smith & Wesson")));
    QVERIFY(!text.contains(QStringLiteral("Remington")));
    QVERIFY(!text.contains(QStringLiteral("Leupold")));
}

void TestReportCommands::blankFormPrintsOnePage()
{
    ReportPreview* preview = runReportCommand(QStringLiteral("mnuRecDisp"));
    // The form opens although it has no rows, where other reports refuse with kNoData. No dialog
    // is queued, so it must not ask for criteria either.
    QVERIFY(preview);
    const QString pdf = render(preview, QStringLiteral("blank"));
    QCOMPARE(arqtest::pdfPageCount(pdf), 1);
    const QString text = arqtest::pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Blank Receipts and Dispositions for")));
    QVERIFY(text.contains(QStringLiteral("Jane Owner")));
    QVERIFY(text.contains(QStringLiteral("Notes:")));
    QVERIFY(text.contains(QStringLiteral("residency")));
    // Shows that the page comes from the form itself. The items of the collection, which do exist,
    // must not get into it.
    QCOMPARE(preview->document().data->rowCount(), qint64(0));   // the form prints no item
    QCOMPARE(ReportPreview::openPreview(QStringLiteral("rptCRBlank"))->windowTitle(),
             QStringLiteral(" Blank Receipt and Disposition"));
}

// Sizes are in twips, written as margin plus inset so they can be compared with the sheet. For the
// first row, 720 + 288 = 1008 twips puts the maker 50.4 points from the top, and 6300 + 144 = 6444
// puts it 322.2 points from the left.
void TestReportCommands::labelsAtThePhysicalPitch_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("extraItems");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<int>("top");     // twips: top margin + first row
    QTest::addColumn<int>("left");    // twips: left margin + the Manufacturer box's inset
    QTest::newRow("2163 right") << "mnuLabelsAV2163Right" << 0 << 2 << 2880 << 720 + 288 << 6300 + 144;
    // Differs from the row above in its left edge only: 3384 twips, or 169.2 points.
    QTest::newRow("2163 centre") << "mnuLabelsAV2163Center" << 0 << 2 << 2880 << 720 + 288 << 3240 + 144;
    // One extra item makes six on a sheet of five, so the last label has to start a second page.
    QTest::newRow("8163") << "mnuLabelsAV8163" << 1 << 5 << 2880 << 720 + 288 << 6300 + 144;
    // This sheet has almost no top margin and a slightly larger pitch: the first maker stands at
    // 164 / 20 = 8.2 points, and each label is 146 points below the one before.
    QTest::newRow("05444 right") << "mnuLabelsAV5444Right" << 0 << 3 << 2920 << 20 + 144 << 6400 + 144;
    // Seven extra items make twelve, so ten labels fill the first page and two go on the next.
    QTest::newRow("5961") << "mnuLabelsAV5961" << 7 << 10 << 1440 << 720 + 116 << 6300 + 144;
}

void TestReportCommands::labelsAtThePhysicalPitch()
{
    QFETCH(QString, control);
    QFETCH(int, extraItems);
    QFETCH(int, perPage);
    QFETCH(int, pitch);
    QFETCH(int, top);
    QFETCH(int, left);
    addItems(extraItems);
    // Without a sort the labels follow the order in which the items were entered.
    m_prompts->queueDialog(okAll());
    ReportPreview* p = runReportCommand(control);
    QVERIFY(p);
    // Five items come from the fixture itself.
    const int items = 5 + extraItems;
    const QString pdf = render(p, control);
    // Division rounded up: 5 items at 2 a page give (5 + 1) / 2 = 3 pages, and 12 at 10 give 21 /
    // 10 = 2.
    QCOMPARE(arqtest::pdfPageCount(pdf), (items + perPage - 1) / perPage);
    const QList<PdfWord> words = arqtest::pdfWords(pdf);
    // The Manufacturer of each label of the first page, at its row.
    QStringList makers = {"Colt", "Winchester", "Smith", "Remington", "Leupold"};
    // Continues the list in the order of entry, which is the order the labels follow, so the index
    // of a name is also the number of its label.
    for (int i = 0; i < extraItems; ++i)
        makers << QStringLiteral("Extra%1").arg(i);
    for (int i = 0; i < items; ++i) {
        const auto found = arqtest::findWords(words, makers[i]);
        QVERIFY2(!found.isEmpty(), qPrintable(makers[i]));
        QCOMPARE(found[0].page, 1 + i / perPage);
        // The row starts again at 0 on every page. With two labels a page, item 3 is the second on
        // page 2: (1008 + 1 * 2880) / 20 = 194.4 points. Computing from the pitch each time means
        // a small drift per label would add up and show in the lower rows.
        const double expectedTop = (top + (i % perPage) * pitch) / 20.0;
        QVERIFY2(qAbs(found[0].box.top() - expectedTop) < 2.0,
                 qPrintable(QStringLiteral("%1: %2 vs %3").arg(makers[i]).arg(found[0].box.top()).arg(expectedTop)));
        // Every label is checked against the same left edge, as the sheets tried here are expected
        // to fill downwards in one column.
        QVERIFY2(qAbs(found[0].box.left() - left / 20.0) < 1.0, qPrintable(makers[i]));
    }
    // The item labels carry the appraised value as currency.
    if (!control.contains(QStringLiteral("BarCode")))
        QVERIFY(arqtest::pdfText(pdf).contains(QStringLiteral("$2,500.00")));
}

void TestReportCommands::barCodesMatchLibzint()
{
    // Narrowed to the Colt, so the first label on the page is known to be its own.
    m_prompts->queueDialog(okFilter(QStringLiteral("BarCodeValue"), QStringLiteral("="), QString::number(m_fx->data.colt)));
    ReportPreview* p = runReportCommand(QStringLiteral("mnuBarCodeLabels"));
    QVERIFY(p);
    const QString pdf = render(p, QStringLiteral("barlabels"));
    const QString text = arqtest::pdfText(pdf);
    QVERIFY(text.contains(QString::number(m_fx->data.colt)));
    // High enough for the narrow bars to be several pixels wide, so that their pattern can be read
    // without doubt.
    const int dpi = 600;
    const QImage page = arqtest::pdfPageImage(pdf, 1, dpi);
    // 1440 twips make an inch. At 600 dots, the left edge of 6300 + 864 = 7164 twips falls on
    // pixel 2985.
    auto px = [dpi](int twips) { return int(twips * dpi / 1440.0); };
    // The bar code of the first label: left 6300 + 864, 3312 wide, at 720 + 1584, 432 high.
    const QString printed = arqtest::barPattern(page, px(720 + 1584 + 216), px(6300 + 864) - 2, px(6300 + 864 + 3312) + 2);
    // Code 39 begins and ends with an asterisk, so the value has to be wrapped in a pair of them
    // to give the same bars as the label.
    const QImage own = arq::renderCode39(QStringLiteral("*%1*").arg(m_fx->data.colt), false);
    // Compares bars with bars, the image again at half its height. A code stretched unevenly or
    // placed off the label would not match, which a search for the printed number could not tell.
    QCOMPARE(printed, arqtest::barPattern(own, own.height() / 2));
}

void TestReportCommands::singleItemWithPicture()
{
    // Prints the current item set in init(), the Colt, with the picture path that is also set
    // there.
    ReportPreview* p = runReportCommand(QStringLiteral("mnuDescriptionSingle"));
    QVERIFY(p);
    // A join with the pictures would give one row for each of them, and the report would repeat
    // the item.
    QCOMPARE(p->document().data->rowCount(), qint64(1));   // the Colt has two pictures, printed once
    QVERIFY(!p->document().report.control(QStringLiteral("Image1"))->picture.isNull());
    // Must come right after the run and before anything else can show a message. No dialog was
    // queued, so the command has to manage without one.
    QVERIFY(m_prompts->shown().isEmpty());   // no criteria dialog, no message
    const QString pdf = render(p, QStringLiteral("single"));
    const QString text = arqtest::pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Firearm Description Report for")));
    QVERIFY(text.contains(QStringLiteral("Single Action Army")));
    QVERIFY(text.contains(QStringLiteral("1800")));          // as stored, no currency form
    QVERIFY(hasRegex(text, QStringLiteral("Page\\s+1\\s+of\\s+1")));
    // The picture on view (green) fills the frame.
    const QImage page = arqtest::pdfPageImage(pdf, 1, 72);
    // A point well inside the picture's frame: 3604 / 20 = 180 across and 4603 / 20 = 230 down. It
    // is green only if the picture was scaled to fill the frame.
    const QColor mid = page.pixelColor((360 + 144 + 3100) / 20, (720 + 930 + 288 + 2665) / 20);
    // Loose limits instead of an exact colour leave room for changes from scaling and compression.
    QVERIFY2(mid.green() > 150 && mid.red() < 100, qPrintable(mid.name()));
}

// The reason in each row is the wording the message must contain, so the user learns what is wrong
// with the path and not just that it failed.
void TestReportCommands::missingPictureGivesPlaceholderOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("missing file") << "missing" << "File not found";
    // Neither blocks the report: nothing reads them.
    QTest::newRow("named pipe") << "fifo" << "it is a named pipe, not a file";
    QTest::newRow("folder") << "folder" << "it is a folder, not a file";
}

void TestReportCommands::missingPictureGivesPlaceholderOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    // One path for all three kinds. For "missing" nothing is created there, so neither branch
    // below applies.
    const QString path = m_fx->file(QStringLiteral("gone.png"));
    if (kind == u"fifo")
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    else if (kind == u"folder")
        QVERIFY(QDir().mkpath(path));
    // Takes the place of the fixture's picture that init() put in. It is set before the run, since
    // the command reads it from m_run.
    m_run.currentPicturePath = path;
    // Opening a named pipe to read waits until someone writes to it, and here nobody does. The
    // guard turns such an endless wait into a failure.
    const arqtest::HangGuard guard(QStringLiteral("the report with the picture ") + path);
    ReportPreview* p = runReportCommand(QStringLiteral("mnuDescriptionSingle"));
    QVERIFY(p);
    // Exactly one message, although the report is laid out and shown in a window. The check comes
    // before render(), so it covers the command alone.
    QCOMPARE(m_prompts->shown().size(), 1);
    QCOMPARE(m_prompts->last().text,
             QStringLiteral("The picture \"%1\" cannot be read (%2); the report shows a placeholder in its place.")
                 .arg(path, why));
    QVERIFY(arqtest::pdfText(render(p, QStringLiteral("placeholder"))).contains(QStringLiteral("Single Action Army")));
    // The placeholder is itself a picture, so the control must not be left empty.
    QVERIFY(!p->document().report.control(QStringLiteral("Image1"))->picture.isNull());
}

void TestReportCommands::customFieldsShowTheHeadings()
{
    QStringList headings;
    // Headings are numbered from 1 to 8. They are collected before the command runs, from the same
    // keeper that m_run passes to it, so the print is held against the user's own names.
    for (int n = 1; n <= 8; ++n)
        headings << m_headings.headings().columnHeading(n);
    m_prompts->queueDialog(okAll());
    // Must be connected before the command runs, as the signal is sent during the run and a later
    // spy would miss it.
    QSignalSpy reopened(&m_commands, &ReportCommands::statisticsReopened);
    const QString text = arqtest::pdfText(render(runReportCommand(QStringLiteral("mnuDescriptionCustom")), "custom"));
    QCOMPARE(reopened.count(), 1);   // the Statistics tab is told to show its rows again
    QVERIFY(text.contains(QStringLiteral("Firearm Description Report for")));
    // An empty heading would be found in any text and prove nothing, so it is passed over.
    for (const QString& h : headings)
        if (!h.isEmpty())
            QVERIFY2(text.contains(h), qPrintable(h));
}

// This report is no menu command: it prints a recordset that the caller has already opened, as the
// joined query here. Left joins keep items without receipt or disposition, whose amounts are then
// null.
void TestReportCommands::statisticsReport()
{
    arq::db::Recordset rs;
    QVERIFY(!rs.open(*m_fx->databases().adoMainConn,
                    QStringLiteral("SELECT Manufacturer, Model, Type, CalOrGauge, SerialNo, ConditionCode, "
                                   "Receipt.purchPrice AS purchPrice, curValue, (curValue - purchPrice) AS netValue, "
                                   "Disposition.salePrice AS salePrice, (salePrice - purchPrice) AS realizedValue "
                                   "FROM (Firearm LEFT JOIN Receipt ON Firearm.seqKey = Receipt.ItemSeqKey) "
                                   "LEFT JOIN Disposition ON Firearm.seqKey = Disposition.ItemSeqKey")).failed());
    ReportPreview* p = showStatisticsReport(rs, m_fx->session().ownerName());
    QVERIFY(p);
    QCOMPARE(p->windowTitle(), QStringLiteral(" Statistics Report"));
    const QString text = arqtest::pdfText(render(p, QStringLiteral("stats")));
    QVERIFY(text.contains(QStringLiteral("Firearm Statistics Report for")));
    QVERIFY(text.contains(QStringLiteral("Totals for")));
    // Rows print their amounts without the currency sign and the totals print with it, so the
    // totals below cannot be mistaken for a row.
    QVERIFY(text.contains(QStringLiteral("1,800.00")));
    QVERIFY(text.contains(QStringLiteral("$2,750.00")));   // purchase prices
    QVERIFY(text.contains(QStringLiteral("$4,600.00")));   // appraised values
    QVERIFY(text.contains(QStringLiteral("$150.00")));     // realized: 450 - 300
}

// The computed money columns print their cents although the first row's
// amount is whole, in the rows and in the totals (summed exactly).
void TestReportCommands::statisticsReportKeepsCents()
{
    arq::db::Connection& conn = *m_fx->databases().adoMainConn;
    const arqtest::FixtureData& d = m_fx->data;
    // Net values in name order: Colt 700, Remington 0.07, Smith & Wesson 150,
    // Winchester 200.07; realized: Smith & Wesson 150, Winchester 19.99.
    QVERIFY(conn.execute(QStringLiteral("UPDATE Firearm SET curValue = 850.07 WHERE seqKey = ?"), {d.winchester}));
    // The Winchester was bought for 650, so this sale gives 669.99 - 650 = 19.99 realized, and the
    // value of 850.07 set above gives 200.07 net.
    QVERIFY(conn.execute(QStringLiteral("UPDATE Disposition SET salePrice = 669.99 WHERE ItemSeqKey = ?"),
                         {d.winchester}));
    // The Remington is valued at 350, which leaves a net value of 0.07: an amount that disappears
    // altogether if cents are dropped.
    QVERIFY(conn.execute(QStringLiteral("UPDATE Receipt SET purchPrice = 349.93 WHERE ItemSeqKey = ?"),
                         {d.remington}));
    // Opened after the changes and sorted by maker, so the Colt with its whole 700 comes first. A
    // format or type taken from the first row alone would lose the cents of the others.
    arq::db::Recordset rs;
    QVERIFY(!rs.open(conn, QStringLiteral("SELECT Manufacturer, Model, Type, CalOrGauge, SerialNo, ConditionCode, "
                                         "Receipt.purchPrice AS purchPrice, curValue, (curValue - purchPrice) AS netValue, "
                                         "Disposition.salePrice AS salePrice, (salePrice - purchPrice) AS realizedValue "
                                         "FROM (Firearm LEFT JOIN Receipt ON Firearm.seqKey = Receipt.ItemSeqKey) "
                                         "LEFT JOIN Disposition ON Firearm.seqKey = Disposition.ItemSeqKey "
                                         "ORDER BY Manufacturer")).failed());
    const QString text =
        arqtest::pdfText(render(showStatisticsReport(rs, m_fx->session().ownerName()), QStringLiteral("cents")));
    // The net total is 700 + 0.07 + 150 + 200.07 = 1,050.14 and the realized one 150 + 19.99 =
    // 169.99.
    for (const char* shown : {"700.00", "0.07", "200.07", "19.99", "$1,050.14", "$169.99"})
        QVERIFY2(text.contains(QLatin1String(shown)), shown);
    // These are the forms that would be printed if the cents were cut off in a row or in a total.
    QVERIFY(!text.contains(QStringLiteral("200.00")));
    QVERIFY(!text.contains(QStringLiteral("$1,050.00")));
}

void TestReportCommands::longReportShowsItsFirstPageWhileLayingOut()
{
    // One recursive statement adds Extra1 to Extra600 in a single step. The number has to be large
    // enough that the layout cannot be finished when the command returns.
    QVERIFY(m_fx->databases().adoMainConn->execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
        "INSERT INTO Firearm (Manufacturer, Model, SerialNo, CandR) SELECT 'Extra' || i, 'M' || i, 'X-' || i, 0 FROM n")));
    m_prompts->queueDialog(okAll());
    ReportPreview* p = runReportCommand(QStringLiteral("mnuCondensedFormatPP"));
    QVERIFY(p);
    // The command returns with page 1 on view and most rows still to lay out.
    QVERIFY(!p->layoutComplete());
    // Counts from 0, so this is the first page. The total is not known yet, and the label says so
    // with dots instead of a number that would change.
    QCOMPARE(p->currentPage(), 0);
    QCOMPARE(p->lblPageCount->text(), QStringLiteral("of ..."));
    // The next command reopens the report rows on one item; this report
    // keeps its own rows.
    m_prompts->queueDialog(okFilter(QStringLiteral("Manufacturer"), QStringLiteral("="), QStringLiteral("Colt")));
    QVERIFY(runReportCommand(QStringLiteral("mnuCondensedFormatAV")));
    // reportRows() is the recordset that both commands share. It now holds the one Colt, so the
    // first report can finish only if it has its own copy of its rows.
    QCOMPARE(m_commands.reportRows()->recordCount(), qint64(1));
    // The second command has not driven the first layout to its end, so the rest is indeed laid
    // out after the shared rows have changed.
    QVERIFY(!p->layoutComplete());
    // Once laid out, it prints as the report laid out in one pass.
    const QString shown = render(p, QStringLiteral("shown"));
    // Printing needs all pages, so rendering must have brought the layout to its end.
    QVERIFY(p->layoutComplete());
    const arq::report::ReportDocument& doc = p->document();
    const QString whole = m_fx->file(QStringLiteral("whole.pdf"));
    // Lays out the same report, rows and print date again in one pass. With the same date, any
    // difference between the two texts comes from the layout in steps.
    QVERIFY(arq::report::writePdf(*arq::report::layoutReport(doc.report, doc.data, doc.printDate), whole));
    const int pages = arqtest::pdfPageCount(whole);
    // Makes sure the report is long enough for the comparison to cross several page breaks.
    QVERIFY(pages > 5);
    QCOMPARE(p->lblPageCount->text(), QStringLiteral("of %1").arg(pages));
    QCOMPARE(arqtest::pdfPageCount(shown), pages);
    QCOMPARE(arqtest::pdfText(shown), arqtest::pdfText(whole));
    const QString text = arqtest::pdfText(shown);
    QVERIFY(text.contains(QStringLiteral("Extra300")));
    QVERIFY(text.contains(QStringLiteral("Extra600")));
    // 600 added items and the fixture's five, counted on the last page.
    QVERIFY(arqtest::pdfPageText(shown, pages).contains(QStringLiteral("605")));   // the count of items
}

// Four ways in which a recordset can lose or reorder its rows while a report still needs them.
void TestReportCommands::reportRowsOutliveTheirRecordset_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("reopened") << "reopened";
    QTest::newRow("sorted") << "sorted";
    QTest::newRow("closed") << "closed";
    QTest::newRow("destroyed") << "destroyed";
}

void TestReportCommands::reportRowsOutliveTheirRecordset()
{
    QFETCH(QString, change);
    arq::db::Connection& conn = *m_fx->databases().adoMainConn;
    // 995 added items and the fixture's five make a round 1000.
    QVERIFY(conn.execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 995) "
        "INSERT INTO Firearm (Manufacturer, Model, SerialNo, CandR) SELECT 'Extra' || i, 'M' || i, 'X-' || i, 0 FROM n")));
    const QString sql = QStringLiteral("SELECT Manufacturer, SerialNo FROM Firearm ORDER BY seqKey");
    auto rs = std::make_unique<arq::db::Recordset>();
    QVERIFY(!rs->open(conn, sql).failed());
    // Columns of the copy follow the list given here and not the query: SerialNo is column 0,
    // although the query has it second. A field the recordset lacks is no error at this point, but
    // it gets the index -1.
    const auto rows = arq::report::rowsOf(*rs, {QStringLiteral("SerialNo"), QStringLiteral("Model")});
    QCOMPARE(rows->rowCount(), qint64(1000));
    QCOMPARE(rows->fieldIndex(QStringLiteral("Model")), -1);   // not in the recordset
    // Rows are copied as they are read.
    QCOMPARE(rows->value(0, 0).toString(), QStringLiteral("SAA1001"));
    // Some rows must still be uncopied, or the change below would have nothing left to endanger.
    QVERIFY(rows->rowsCopied() < 1000);
    // Each branch makes one change through the recordset alone. The rows are not told by the test,
    // so the recordset has to see to the copying before it gives up its old content.
    if (change == QLatin1String("reopened"))
        QVERIFY(!rs->open(conn, QStringLiteral("SELECT 'other' AS SerialNo")).failed());
    else if (change == QLatin1String("sorted"))
        rs->setSort(QStringLiteral("SerialNo DESC"));
    else if (change == QLatin1String("closed"))
        rs->close();
    else
        rs.reset();
    // The rest was copied as it stood before the change.
    QCOMPARE(rows->rowsCopied(), qint64(1000));
    // The fixture's items take rows 0 to 4, so row 5 holds X-1 and row 999 holds X-995. In the
    // sorted case these places would hold other numbers if the copy had followed the new order.
    QCOMPARE(rows->value(999, 0).toString(), QStringLiteral("X-995"));
    QCOMPARE(rows->value(5, 0).toString(), QStringLiteral("X-1"));
    // Rows dropped before their recordset leave it nothing to call.
    if (rs) {
        // The other direction: here the rows go first. Closing and opening again must not reach
        // for them. In the "destroyed" case there is no recordset left to try this on.
        auto more = arq::report::rowsOf(*rs, {QStringLiteral("SerialNo")});
        more.reset();
        rs->close();
        QVERIFY(!rs->open(conn, sql).failed());
    }
}

// Three commands that open the criteria dialog, each with different work waiting after it, so each
// has its own chance to go on after its window is gone.
void TestReportCommands::closingTheWindowWhileTheCriteriaAreOpenIsSafe_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Description") << "mnuDescription";
    QTest::newRow("Description with custom fields") << "mnuDescriptionCustom";
    QTest::newRow("bound book by criteria") << "mnuCandRCriteria";
}

// The window the commands belong to is closed and destroyed (the application
// quitting) while a command's real criteria dialog is open, filled in but
// not confirmed: the dialog goes with the window, the command stops as after
// Cancel (its rows closed, no preview) and nothing
// touches the commands that went with the window.
void TestReportCommands::closingTheWindowWhileTheCriteriaAreOpenIsSafe()
{
    QFETCH(QString, command);
    // The scripted answers have to go, because this test needs the real dialog with its own event
    // loop, in which the window can be closed.
    m_prompts.reset();
    const arqtest::RealDialogs dialogs;
    auto* window = new QWidget;
    // Closing the window then deletes it with its children, as when the application quits, instead
    // of only hiding it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(400, 300);
    window->show();
    const QPointer<QWidget> guard(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // A separate object owned by the window, because m_commands is a plain member and could not be
    // destroyed halfway through a run. The QPointer turns null when it goes.
    const QPointer<ReportCommands> commands = new ReportCommands(window);
    QSignalSpy reopened(commands.data(), &ReportCommands::statisticsReopened);
    // Makes the window the parent of the dialog, so the dialog is destroyed together with it.
    m_run.environment.dialogParent = window;
    // The function is given the modal window and answers whether it was the awaited one. Anything
    // else gives false and is left alone; the criteria dialog is filled in first, so that there is
    // typed input to be lost.
    arqtest::CloseWhileModal closer(window, [](QWidget* modal) {
        auto* criteria = qobject_cast<frmReportCriteria*>(modal);
        if (!criteria)
            return false;
        criteria->cmbFilterField[0]->setCurrentIndex(1);
        criteria->txtFltrBy[0]->setText(QStringLiteral("typed"));
        return true;
    });
    // The commands object is destroyed while its own run() is still on the stack, so after the
    // dialog returns, run() may use nothing that belongs to it and has to come back with null.
    QCOMPARE(commands->run(command, m_run), nullptr);
    QVERIFY(closer.dialogWentWithWindow());
    QVERIFY(!guard);
    QVERIFY(!commands);
    // In customFieldsShowTheHeadings a completed mnuDescriptionCustom sends this signal once. Here
    // the command was broken off, so it must not be sent at all.
    QCOMPARE(reopened.count(), 0);
    // The report rows went with the commands that own them (commands is null above).
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<ReportPreview*>(w), "no preview is shown");
}

// Makes a QApplication, which the previews, dialogs and font measurements need. The .moc file
// follows because the test class with its Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestReportCommands)
#include "tst_report_commands.moc"
