// The commands of the Reports menu.
#include "reports/report_commands.h"

#include "custom_fields/rules/statistics_headings.h"
#include "platform/session.h"
#include "platform/prompt.h"
#include "platform/regular_file.h"
#include "platform/update_log.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/report_preview.h"
#include "reports/engine/report_rows.h"
#include "reports/report_recordset.h"
#include "reports/rules/bound_book_sql.h"
#include "reports/statistics_page.h"

#include <QAction>
#include <QFileInfo>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QPointer>
#include <optional>

namespace arq::reports {

using report::Report;
using report::ReportPreview;

namespace {

// The table below fills this by position, in the order setMargins takes its arguments:
// Margins{720, 9360, 6300, 180} is top 720, bottom 9360, left 6300, right 180. Reordering the
// fields would shift the values without a compile error.
struct Margins {
    int top, bottom, left, right;
};

// A command over the report recordset builder.
struct BuilderCommand {
    // Compared exactly, case included, with the name runCommand is given, so it must equal the
    // name buildMenu gives the entry.
    const char* control;
    Report (*layout)(const LayoutContext&);
    // The name the recordset builder is told, not the command's own: every row of the table passes
    // "mnuDescription", so these commands differ only in layout, orientation and margins.
    const char* caller;
    bool landscape;
    // When empty, the margins the layout function gave the report stand.
    std::optional<Margins> labelMargins;
};

// These five wrappers drop the context, because their layouts take none while the table holds one
// type of function pointer.
Report barCodeLabels(const LayoutContext&) { return rptBarCodeLabels(); }
Report barCodeListing(const LayoutContext&) { return rptBarCodes(); }
Report labels(const LayoutContext&) { return rptLabels(); }
Report labels05444(const LayoutContext&) { return rptAV05444Labels(); }
Report labels05961(const LayoutContext&) { return rptAV05961Labels(); }

// A new printed list over the builder's rows needs a row here and an entry of the same name in
// buildMenu. The Right and Center variants share a layout and move it sideways: left and right add
// up to 6480 in both (6300 + 180, 6400 + 80 or 3240 + 3240), so the printed width does not change.
const BuilderCommand kBuilderCommands[] = {
    {"mnuBarCodeLabels", barCodeLabels, "mnuDescription", false, Margins{720, 720, 6300, 180}},
    {"mnuBarCodesListing", barCodeListing, "mnuDescription", false, std::nullopt},
    {"mnuDescription", rptDescription, "mnuDescription", true, std::nullopt},
    {"mnuCondensedFormatPP", rptDescription2, "mnuDescription", true, std::nullopt},
    {"mnuCondensedFormatAV", rptDescription3, "mnuDescription", true, std::nullopt},
    {"mnuLabelsAV2163Right", labels, "mnuDescription", false, Margins{720, 9360, 6300, 180}},
    {"mnuLabelsAV2163Center", labels, "mnuDescription", false, Margins{720, 9360, 3240, 3240}},
    {"mnuLabelsAV5444Right", labels05444, "mnuDescription", false, Margins{20, 6100, 6400, 80}},
    {"mnuLabelsAV5444Center", labels05444, "mnuDescription", false, Margins{20, 6100, 3240, 3240}},
    {"mnuLabelsAV8163", labels, "mnuDescription", false, Margins{720, 720, 6300, 180}},
    {"mnuLabelsAV5961", labels05961, "mnuDescription", false, Margins{720, 720, 6300, 180}},
};

// Takes the pointer by reference, so a recordset made here reaches the caller and, through run,
// the member. One that exists is reused, whatever state the last command left it in.
db::Recordset& ensure(std::shared_ptr<db::Recordset>& rs)
{
    if (!rs)
        rs = std::make_shared<db::Recordset>();
    return *rs;
}

// The record count, or false after telling the user why there is nothing to print.
bool hasRows(const db::Recordset& rs)
{
    // A closed recordset gives false without a message; kNoData is shown only for one that is open
    // and has no rows.
    if (!rs.isOpen())
        return false;
    if (rs.recordCount() <= 0) {
        msgBox(kNoData);
        return false;
    }
    return true;
}

void setOrientation(Report& r, bool landscape)
{
    r.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The Statistics page's rows when they are open.
const db::Recordset* statisticsRows(const ReportRun& run)
{
    // Null when the page is gone, so callers test the pointer before they ask whether the rows are
    // open.
    return run.statistics ? run.statistics->statisticsRows() : nullptr;
}

// The rows are opened first and the layout is made only when there is something to print. A result
// that did not open ends the command with no message from here.
ReportPreview* runBuilder(const BuilderCommand& cmd, const ReportRun& run, std::shared_ptr<db::Recordset>& report)
{
    db::Recordset& rs = ensure(report);
    const ReportRecordsetResult result = openReportRecordset(rs, QString::fromLatin1(cmd.caller), run.environment);
    if (!result.opened || !hasRows(rs))
        return nullptr;
    Report r = cmd.layout(currentLayoutContext(run));
    setOrientation(r, cmd.landscape);
    if (cmd.labelMargins)
        r.setMargins(cmd.labelMargins->top, cmd.labelMargins->bottom, cmd.labelMargins->left, cmd.labelMargins->right);
    return showReport(r, &rs);
}

// The custom headings: the names of the statistics rows' custom columns
// (fields 26 to 33) when they are open on them, else the headings themselves.
QStringList customCaptions(const ReportRun& run)
{
    const db::Recordset* stats = statisticsRows(run);
    QStringList names;
    // Field 33 is the last one read, so at least 34 fields are needed; with 33 the headings are
    // used instead.
    if (stats && stats->isOpen() && stats->fieldCount() >= 34) {
        for (int i = 26; i < 34; ++i)
            names << stats->fieldInfo(i).name;
        return names;
    }
    // Headings count from 1: heading 1 takes the place of field 26 and heading 8 that of field 33.
    // Without a headings source eight empty names are added, so the list has eight entries either
    // way.
    for (int n = 1; n <= 8; ++n)
        names << (run.environment.customHeadings ? run.environment.customHeadings->headings().columnHeading(n)
                                                 : QString());
    return names;
}

// The order matters: the statistics rows must be reopened before currentLayoutContext is called,
// because customCaptions reads the column names from those rows at that moment. When the builder
// opens nothing or finds no rows, the statistics rows are left as they are.
ReportPreview* runDescriptionCustom(const ReportRun& run, std::shared_ptr<db::Recordset>& report)
{
    db::Recordset& rs = ensure(report);
    const ReportRecordsetResult result = openReportRecordset(rs, kCallerDescriptionCustom, run.environment);
    ReportPreview* shown = nullptr;
    if (result.opened && hasRows(rs)) {
        // The captions come from the statistics rows reopened without criteria.
        if (run.statistics)
            run.statistics->reopenWithoutCriteria();
        Report r = rptDescriptionCustom(currentLayoutContext(run));
        setOrientation(r, true);
        shown = showReport(r, &rs);
    }
    return shown;
}

// Where a picture cannot be shown: a framed note in its place.
QImage picturePlaceholder(const QString& path)
{
    QImage image(620, 533, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::darkGray, 3));
    // The inset keeps the whole 3-pixel line inside the image: the rectangle starts at 2 and its
    // right edge falls at 617, so the line covers pixels 616 to 618 of 0 to 619.
    p.drawRect(image.rect().adjusted(2, 2, -3, -3));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(24);
    p.setFont(f);
    p.drawText(image.rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("Picture not available\n%1").arg(QFileInfo(path).fileName()));
    return image;
}

// Prints one item on one page layout. The rows supply the text, while the picture is loaded from
// the path in the run, so an unreadable file costs only the picture and the report is still shown.
ReportPreview* runDescriptionSingle(const ReportRun& run, std::shared_ptr<db::Recordset>& report)
{
    const Session& session = *run.session;
    db::Recordset& rs = ensure(report);
    const ReportRecordsetResult result = openReportRecordset(rs, kCallerDescriptionSingle, run.environment);
    if (!result.opened)
        return nullptr;
    if (rs.recordCount() < 1) {
        msgBox(kNoData);
        return nullptr;
    }
    if (rs.recordCount() >= 2) {
        // One row of the item, whichever of its pictures; the frame shows the
        // picture on view on the Pictures tab.
        rs.moveFirst();
        // Read before the close, since the second query is bound to this key and the row is gone
        // once the recordset is closed.
        const qint64 picKey = rs.value(QStringLiteral("PicSeqKey")).toLongLong();
        rs.close();
        // The connection is tested first, so that it is not dereferenced when null.
        if (!session.connection()
            || rs.open(*session.connection(), singleItemByPictureSQL(session.firearmExtraFields()), {picKey}).failed()) {
            msgBox(rs.lastError().description, Buttons::Ok, Icon::Critical);
            return nullptr;
        }
    }
    // Reached with the single row found at first or with the rows reopened by key; either way the
    // first row must be current before a column is read.
    rs.moveFirst();
    Report r = rptDescriptionSingle(currentLayoutContext(run));
    setOrientation(r, false);
    // The column only decides whether a picture is printed; its content is not used. When it is
    // null, Image1 stays as the layout made it.
    if (!rs.isNull(QStringLiteral("picture"))) {
        const QString& path = run.currentPicturePath;
        // A folder, a named pipe or a device in the picture's place is refused
        // before anything reads it: a read from it could wait without end.
        QFile file;
        const RegularFileCheck opened = openRegularFile(path, &file);
        // The reader works on the file object that was just checked, not on the path, so the path
        // is not opened a second time. The file is declared before the reader and therefore
        // outlives it.
        QImageReader reader(&file);
        // Applies the orientation stored in the image, without which many camera photographs would
        // print on their side.
        reader.setAutoTransform(true);
        QImage image = opened.ok() ? reader.read() : QImage();
        if (image.isNull()) {
            // The first cause that applies is told: no path, then the reason given by the check,
            // then a file that did not open without a reason. The reader's own error comes last,
            // as it means something only when the file opened and read() was tried.
            const QString why = path.isEmpty()             ? QStringLiteral("no file")
                                : !opened.reason.isEmpty() ? opened.reason
                                : !opened.ok()             ? QStringLiteral("File not found")
                                                           : reader.errorString();
            msgBox(QStringLiteral("The picture \"%1\" cannot be read (%2); the report shows a placeholder in its place.")
                       .arg(path, why),
                   Buttons::Ok, Icon::Warning);
            image = picturePlaceholder(path);
        }
        // Takes the loaded picture or the placeholder, and must be set before showReport lays the
        // report out.
        r.control(QStringLiteral("Image1"))->picture = image;
    }
    return showReport(r, &rs);
}

// Opens the bound book's own SELECT into new bound-book rows; a failure is
// shown and logged under the command's name.
bool openBoundBook(const Session& session, std::shared_ptr<db::Recordset>& boundBook, const QString& sql,
                   const QString& procedure)
{
    // A new object each time, unlike ensure(): the rows of the previous bound book stay untouched
    // in the member until run stores this one. After a failure the caller is left with a closed
    // recordset, not with the old rows.
    boundBook = std::make_shared<db::Recordset>();
    db::Recordset& rs = *boundBook;
    db::Connection* conn = session.connection();
    if (conn && !rs.open(*conn, sql).failed())
        return true;
    // Without a connection there is no database error to read, so one is made here, and the
    // message and the log line have a number and a text in both cases.
    const db::DbError e = conn ? rs.lastError()
                                            : db::DbError{db::ErrNotOpen, QStringLiteral("The collection is not open.")};
    msgBox(e.description, Buttons::Ok, Icon::Critical);
    writeUpdateLog(errorLine(procedure, e.number, e.description));
    return false;
}

// The procedure name serves only the log line of a failed open. openBoundBook has already told the
// user of a failure, so the return after it is silent.
ReportPreview* runBoundBook(const ReportRun& run, std::shared_ptr<db::Recordset>& boundBook, BoundBookRows rows,
                           const QString& procedure)
{
    const Session& session = *run.session;
    if (!openBoundBook(session, boundBook, boundBookSQL(rows, session.firearmExtraFields()), procedure))
        return nullptr;
    db::Recordset& rs = *boundBook;
    if (!hasRows(rs))
        return nullptr;
    Report r = rptCR1(currentLayoutContext(run));
    setOrientation(r, true);
    return showReport(r, &rs);
}

// Same layout as runBoundBook, but the rows come through the builder into the report's recordset;
// the bound book's rows are not touched.
ReportPreview* runBoundBookCriteria(const ReportRun& run, std::shared_ptr<db::Recordset>& report)
{
    db::Recordset& rs = ensure(report);
    const ReportRecordsetResult result = openReportRecordset(rs, kCallerCandRCriteria, run.environment);
    if (!result.opened || !hasRows(rs))
        return nullptr;
    Report r = rptCR1(currentLayoutContext(run));
    setOrientation(r, true);
    return showReport(r, &rs);
}

ReportPreview* runBlankForm(const ReportRun& run, std::shared_ptr<db::Recordset>& boundBook)
{
    // The form prints from no rows; its query is only opened to check that the collection answers.
    db::Recordset& rs = ensure(boundBook);
    // The recordset may still be open on the last bound book, so it is closed before the new
    // query.
    rs.close();
    // A read that fails leaves the recordset closed with its cause; the
    // form prints from no rows all the same.
    if (db::Connection* conn = run.session->connection())
        static_cast<void>(rs.open(*conn, blankFormSQL()));
    Report r = rptCRBlank(currentLayoutContext(run));
    setOrientation(r, true);
    // Null rows make showReport lay the form out over an empty table.
    return showReport(r, nullptr);
}

} // namespace

// The common end of the commands: the report's bound fields choose the columns taken from the
// rows, the layout is started on them, and the preview receives it. Callers check for an empty
// result beforehand, because no rows are not refused here.
ReportPreview* showReport(const Report& report, const db::Recordset* rows)
{
    std::shared_ptr<const report::ReportData> data;
    if (rows)
        data = report::rowsOf(*rows, report.boundFields());
    else
        data = std::make_shared<report::ReportTable>();
    QString error;
    // The preview shows the first page while it lays out the rest.
    auto layout = report::ReportLayout::start(report, data, QDate::currentDate(), &error);
    // The error text set by start is both shown and logged, the log line under the report's own
    // name.
    if (!layout) {
        msgBox(error, Buttons::Ok, Icon::Critical);
        writeUpdateLog(errorLine(report.name, db::ErrItemNotFound, error));
        return nullptr;
    }
    return ReportPreview::showDocument(std::move(layout));
}

// Call this after the rows a command depends on are open, since the captions are read from the
// statistics rows at the time of the call. The session must not be null; run turns a null one away
// before any command starts.
LayoutContext currentLayoutContext(const ReportRun& run)
{
    LayoutContext ctx;
    ctx.ownerName = run.session->ownerName();
    ctx.licenseNumber = run.licenseNumber;
    ctx.customCaptions = customCaptions(run);
    return ctx;
}

ReportCommands::ReportCommands(QObject* parent) : QObject(parent) {}

ReportCommands::~ReportCommands() = default;

// The old recordsets are let go, not closed: a command still running keeps its own share of them,
// and they are freed with their last owner.
void ReportCommands::renewRecordsets()
{
    adoReportRS = std::make_shared<db::Recordset>();
    adoBoundBookRS = std::make_shared<db::Recordset>();
}

// Closing acts on the shared objects, so a command that still holds them finds them closed, while
// the reset drops only the members' share. A second call does nothing, as both pointers are then
// null.
void ReportCommands::closeRecordsets()
{
    for (std::shared_ptr<db::Recordset>* rs : {&adoBoundBookRS, &adoReportRS})
        if (*rs && (*rs)->isOpen())
            (*rs)->close();
    adoBoundBookRS.reset();
    adoReportRS.reset();
}

ReportPreview* ReportCommands::run(const QString& control, const ReportRun& given)
{
    if (!given.session)
        return nullptr;
    // A copy, because the environment's session is set below and the caller's run is const.
    ReportRun run = given;
    run.environment.session = run.session;
    const QPointer<ReportCommands> self(this);
    // The command works on these local shares, not on the members, which would vanish with this
    // object if the window closed during a dialog.
    std::shared_ptr<db::Recordset> report = adoReportRS;
    std::shared_ptr<db::Recordset> boundBook = adoBoundBookRS;
    ReportPreview* shown = runCommand(control, run, report, boundBook);
    // No member may be touched between runCommand and this test. When the object is gone, the
    // local shares release the rows on return.
    if (!self)
        return nullptr;   // the window went away while the criteria dialog was open
    // Stored back because a command may have put a new recordset in place: "mnuCandRAll" returns
    // with a new bound book and the same report rows.
    adoReportRS = std::move(report);
    adoBoundBookRS = std::move(boundBook);
    // Emitted after the members are set, so a listener that asks for reportRows() gets the rows of
    // this command.
    if (control == QLatin1String("mnuDescriptionCustom"))
        emit statisticsReopened();
    return shown;
}

// Uses no member of this object, and must stay that way: it goes on running when the commands are
// destroyed under an open dialog. The table is searched first, then the commands with steps of
// their own; an unknown name gives nullptr without a message.
ReportPreview* ReportCommands::runCommand(const QString& control, const ReportRun& run,
                                          std::shared_ptr<db::Recordset>& report,
                                          std::shared_ptr<db::Recordset>& boundBook)
{
    for (const BuilderCommand& cmd : kBuilderCommands)
        if (control == QLatin1String(cmd.control))
            return runBuilder(cmd, run, report);
    if (control == QLatin1String("mnuDescriptionCustom"))
        return runDescriptionCustom(run, report);
    if (control == QLatin1String("mnuDescriptionSingle"))
        return runDescriptionSingle(run, report);
    if (control == QLatin1String("mnuCandRAll"))
        return runBoundBook(run, boundBook, BoundBookRows::All, QStringLiteral("mnuCandRAll"));
    if (control == QLatin1String("mnuCandROnly"))
        return runBoundBook(run, boundBook, BoundBookRows::CandROnly, QStringLiteral("mnucAndROnly"));
    if (control == QLatin1String("mnuCandRCriteria"))
        return runBoundBookCriteria(run, report);
    if (control == QLatin1String("mnuRecDisp"))
        return runBlankForm(run, boundBook);
    return nullptr;
}

// Works without a ReportRun, so the licence number and the custom captions in the context stay at
// their defaults.
ReportPreview* showStatisticsReport(const db::Recordset& statistics, const QString& ownerName)
{
    LayoutContext ctx;
    ctx.ownerName = ownerName;
    Report r = rptStatistics(ctx);
    setOrientation(r, true);
    return showReport(r, &statistics);
}

void ReportCommands::buildMenu(QMenu* menu)
{
    // An entry runs nothing itself. Choosing "mnuLabelsAV5444Center" emits commandChosen with that
    // name; once the window calls run with it, runCommand finds the table row with labels05444 and
    // margins 20, 6100, 3240, 3240.
    auto entry = [this](QMenu* m, const char* name, const QString& caption) {
        QAction* a = m->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        const QString control = QString::fromLatin1(name);
        // The name is captured by value, since the connection outlives this call; with this object
        // as context, the connection ends when the commands are destroyed.
        connect(a, &QAction::triggered, this, [this, control] { emit commandChosen(control); });
        return a;
    };
    // A submenu gets a name but no connection, so names such as "mnuCondensedFormat" never reach
    // runCommand.
    auto submenu = [](QMenu* parent, const char* name, const QString& caption) {
        QMenu* m = parent->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // Built without the entry helper, because it emits a signal of its own instead of a command
    // name.
    QAction* wizard = menu->addAction(QStringLiteral("&Rubrion"));
    wizard->setObjectName(QStringLiteral("mnuRubrion"));
    connect(wizard, &QAction::triggered, this, [this] { emit wizardRequested(); });
    // Checked each time the menu is about to show, so a listener connected after the menu was
    // built still enables the entry.
    connect(menu, &QMenu::aboutToShow, wizard,
            [this, wizard] { wizard->setEnabled(isSignalConnected(QMetaMethod::fromSignal(&ReportCommands::wizardRequested))); });

    QMenu* bar = submenu(menu, "mnuBarCodes", QStringLiteral("Bar Codes"));
    entry(bar, "mnuBarCodeLabels", QStringLiteral("Avery 8163"));
    entry(bar, "mnuBarCodesListing", QStringLiteral("Listing"));

    QMenu* cr = submenu(menu, "mnuCR", QStringLiteral("C and R Bound Book Format"));
    entry(cr, "mnuCandRAll", QStringLiteral("All"));
    entry(cr, "mnuCandROnly", QStringLiteral("C and R Only"));
    entry(cr, "mnuCandRCriteria", QStringLiteral("Select Criteria"));
    entry(cr, "mnuRecDisp", QStringLiteral("Blank Receipt/Disposition"));

    QMenu* desc = submenu(menu, "mnuDescriptionSelector", QStringLiteral("Description"));
    entry(desc, "mnuDescription", QStringLiteral("Standard Format"));
    entry(desc, "mnuDescriptionCustom", QStringLiteral("Standard Format with Custom Fields"));
    QMenu* condensedMenu = submenu(desc, "mnuCondensedFormat", QStringLiteral("Condensed Format"));
    entry(condensedMenu, "mnuCondensedFormatPP", QStringLiteral("With Purchase Price"));
    entry(condensedMenu, "mnuCondensedFormatAV", QStringLiteral("With Appraised Value"));

    entry(menu, "mnuDescriptionSingle", QStringLiteral("Current Item With Picture"));

    // The two sheets that can be fed in two ways get a submenu with one entry per feed position;
    // the other two are single entries.
    QMenu* lab = submenu(menu, "mnuLabels", QStringLiteral("Labels"));
    QMenu* av2163 = submenu(lab, "mnuLabelsAV2163", QStringLiteral("Avery 2163 (prints 2 labels per page)"));
    entry(av2163, "mnuLabelsAV2163Right", QStringLiteral("Printer Feed Align Right"));
    entry(av2163, "mnuLabelsAV2163Center", QStringLiteral("Printer Feed Center"));
    QMenu* av5444 = submenu(lab, "mnuLabelsAV5444", QStringLiteral("Avery 05444  (prints 3 labels per page)"));
    entry(av5444, "mnuLabelsAV5444Right", QStringLiteral("Printer Feed Align Right"));
    entry(av5444, "mnuLabelsAV5444Center", QStringLiteral("Printer Feed Center"));
    entry(lab, "mnuLabelsAV8163", QStringLiteral("Avery 8163 (prints 5 labels per page)"));
    entry(lab, "mnuLabelsAV5961", QStringLiteral("Avery 5961 (prints 10 labels per page)"));
}

} // namespace arq::reports
