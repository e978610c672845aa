// librubrion.so as a client program uses it: loaded with dlopen, driven only
// through its C interface.
#include "core/rules/connections.h"
#include "support/file_faults.h"
#include "support/fixtures.h"
#include "support/rubrion_library.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <dlfcn.h>
#include <algorithm>
#include <functional>
#include <string>
#include <thread>

namespace {

// Checks the wizard library from a host's side: main loads it once into g_lib, and the tests
// create, set up and start objects through its function pointers. Before any QApplication exists,
// main calls start and keeps the answer, because that state cannot be had again once the tests
// run. The library's windows appear among this process's own top-level widgets, where the helpers
// find them by object name and the tests click through them. A window outlives the object that
// opened it, so cleanup closes what a test leaves open.
arqtest::RubrionLibrary g_lib;
// What start said when the process had no application yet.
int g_noAppCode = 0;
std::string g_noAppText;

// A wizard that was closed but not yet deleted may still be listed, so only a visible one counts.
// Null therefore means that no wizard is open.
QWidget* wizardWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmWizard") && w->isVisible())
            return w;
    return nullptr;
}

// The symbol names nm lists for the library with the given options.
QStringList symbols(const QStringList& options)
{
    // An empty list stands for every failure: nm not installed, the time limit passed or a nonzero
    // exit code. A caller has to treat empty as unknown, not as a library without symbols.
    QProcess nm;
    nm.start(QStringLiteral("nm"), options + QStringList{QStringLiteral(RUBRION_LIBRARY_PATH)});
    if (!nm.waitForFinished(60000) || nm.exitCode() != 0)
        return {};
    QStringList names;
    const QString out = QString::fromLatin1(nm.readAllStandardOutput());
    // Everything from the third field on is kept, so a demangled name with blanks stays whole:
    // "0000 T f(int, char)" gives "f(int, char)".
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.section(QLatin1Char(' '), 2);   // address, kind, name
    return names;
}

// Finds a window the way wizardWindow does, for a name given by the caller; hidden windows are
// passed over.
QWidget* topLevel(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

// The library's dialogs are its own (its prompt seam is out of reach), so a
// test meets them as a user does: each modal dialog that opens while `act`
// runs is handed once to `onDialog`.
void whileModal(const std::function<void()>& act, const std::function<void(QWidget*)>& onDialog)
{
    // The timer ticks only while act runs an event loop, as a modal dialog's does. onDialog must
    // close the dialog or arrange for it to close, or act does not return.
    QSet<QWidget*> seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* d = QApplication::activeModalWidget();
        if (d && !seen.contains(d)) {
            // Marked before the callback runs, so that a dialog still open at the next tick is not
            // handed over again.
            seen.insert(d);
            onDialog(d);
        }
    });
    poll.start();
    act();
}

// The rows a grid shows, one text per row.
QStringList gridRows(QTableView* grid)
{
    // The rows come in the order the model gives them, with the cells joined by a bar, as in
    // "Colt|Single Action Army". Comparing two such lists shows a changed order as well as changed
    // text.
    QStringList rows;
    QAbstractItemModel* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

void closeWindows()
{
    // The list is a copy, so closing windows does not disturb the loop. The events handled
    // afterwards let the closing finish before the next test looks for windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    QApplication::processEvents();
}

} // namespace

// The tests share the collection in m_fx and leave its content alone; one that needs a damaged or
// unfinished database works on a copy in a temporary folder. Objects are made per test with make()
// and handed back with g_lib.destroy.
class TestRubrion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this after each test function and data row, also a failed one. A wizard left
    // open would break the next test that expects none at its start.
    void cleanup() { closeWindows(); }
    void onlyTheCInterfaceIsVisible();
    void carriesNothingOfTheProgram();
    void createRefusals_data();
    void createRefusals();
    void propertiesKeepWhatIsSet();
    void startOpensTheWizardOnTheCollection();
    void startAgainKeepsOneWindow();
    void defaultCollectionIsTheDataFolders();
    void missingCollection_data();
    void missingCollection();
    void missingApplication();
    void serverBuildDiffersFromTheProgram();
    void exampleClientOpensTheWizard();
    void brokenCollectionIsLoggedBesideIt();
    void logLeftBesideCollectionApplied();

private:
    // Supplies paths that are known not to exist, and the folder itself as a path that is not a
    // file.
    QTemporaryDir m_home;
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
    rubrion_object* make();
};

void TestRubrion::initTestCase()
{
    // main goes on when the library does not load, so the failure is reported here. Qt Test then
    // skips the test functions, which would call through null pointers.
    QVERIFY(g_lib.handle);
    QVERIFY(g_lib.create);
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
}

// Returns null when create refuses. The caller owns the object and ends it with g_lib.destroy.
rubrion_object* TestRubrion::make()
{
    rubrion_object* o = nullptr;
    if (g_lib.create(RUBRION_PROGID, RUBRION_INTERFACE_VERSION, &o) != RUBRION_OK)
        return nullptr;
    return o;
}

void TestRubrion::onlyTheCInterfaceIsVisible()
{
    // The name that must be found comes first: it proves that lookups through this handle work,
    // without which the failed lookups below would mean nothing.
    QVERIFY(dlsym(g_lib.handle, "rubrion_create"));
    // The wizard's own functions and the data layer stay inside.
    QVERIFY(!dlsym(g_lib.handle, "_ZN3arq6server4MainERK7QStringPS1_"));
    QVERIFY(!dlsym(g_lib.handle, "_ZN3arq3appEv"));
    QVERIFY(!dlsym(g_lib.handle, "_ZN3arq6wizard13wizardContextEv"));
    // The whole dynamic symbol table the library defines: the C interface only.
    QStringList names = symbols({QStringLiteral("-D"), QStringLiteral("--defined-only")});
    // nm's order is not relied on; both lists are alphabetical. An export too many fails the
    // comparison just as a missing one does.
    names.sort();
    QCOMPARE(names, (QStringList{"rubrion_create", "rubrion_destroy", "rubrion_get_connection_string",
                                 "rubrion_get_sql_string", "rubrion_last_error", "rubrion_set_connection_string",
                                 "rubrion_set_sql_string", "rubrion_start"}));
}

void TestRubrion::carriesNothingOfTheProgram()
{
    // The library holds the wizard and what it stands on, not the program's
    // windows: no main window, start-up, utilities, reports or export window.
    const QStringList names = symbols({QStringLiteral("-C"), QStringLiteral("--defined-only")});
    // This reads the full symbol table, which a stripped library lacks, unlike the dynamic table
    // used in the test before. A failed run of nm ends in the same skip.
    if (names.isEmpty())
        QSKIP("the library carries no symbol table");
    // A name that has to be there shows that the list is demangled and complete enough for the
    // absences below to count.
    QVERIFY(names.contains(QStringLiteral("arq::wizard::frmWizard::preview()")));
    for (const char* part : {"frmCollection", "frmSplash", "frmLogin", "frmUtilities", "frmExpImp",
                             "arq::reports::", "arq::report::"}) {
        // The filter matches part of a name, so one member function of a listed class is enough to
        // fail.
        const QStringList found = names.filter(QString::fromLatin1(part));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
}

void TestRubrion::createRefusals_data()
{
    QTest::addColumn<QByteArray>("progid");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown class") << QByteArray("rubrion.clsOther") << 1 << RUBRION_E_CLASSNOTREG
                                   << "Class not registered: rubrion.clsOther";
    QTest::newRow("ProgID is case-exact") << QByteArray("Rubrion.ClsRubrion") << 1 << RUBRION_E_CLASSNOTREG
                                          << "Class not registered: Rubrion.ClsRubrion";
    // Versions 2 and 0 lie on either side of the one version offered, so neither a newer nor a
    // missing number is rounded to 1.
    QTest::newRow("newer interface") << QByteArray(RUBRION_PROGID) << 2 << RUBRION_E_VERSION
                                     << "Interface version 2 is not supported; this library offers version 1.";
    QTest::newRow("no version") << QByteArray(RUBRION_PROGID) << 0 << RUBRION_E_VERSION
                                << "Interface version 0 is not supported; this library offers version 1.";
}

void TestRubrion::createRefusals()
{
    QFETCH(QByteArray, progid);
    QFETCH(int, version);
    QFETCH(int, code);
    QFETCH(QString, error);
    // The pointer starts as a non-null dummy, so finding it null afterwards proves that create
    // itself cleared it on refusal.
    rubrion_object* o = reinterpret_cast<rubrion_object*>(0x1);
    QCOMPARE(g_lib.create(progid.constData(), version, &o), code);
    QVERIFY(!o);
    QCOMPARE(QString::fromUtf8(g_lib.lastError()), error);
    o = reinterpret_cast<rubrion_object*>(0x1);
    // These null arguments do not depend on the row and are tried again with each one.
    QCOMPARE(g_lib.create(nullptr, 1, &o), RUBRION_E_INVALIDARG);
    QVERIFY(!o);
    QCOMPARE(QString::fromUtf8(g_lib.lastError()), QStringLiteral("No ProgID was given."));
    QCOMPARE(g_lib.create(RUBRION_PROGID, 1, nullptr), RUBRION_E_INVALIDARG);
    QCOMPARE(g_lib.start(nullptr), RUBRION_E_INVALIDARG);
    // A null object gives a null pointer here, whereas the text of a live object is compared as a
    // string.
    QVERIFY(!g_lib.connection(nullptr));
}

void TestRubrion::propertiesKeepWhatIsSet()
{
    rubrion_object* o = make();
    QVERIFY(o);
    // QByteArray treats a null pointer as empty, so this accepts either form for a property not
    // yet set.
    QCOMPARE(QByteArray(g_lib.connection(o)), QByteArray());
    QCOMPARE(QByteArray(g_lib.sql(o)), QByteArray());
    // The umlauts take two bytes each in UTF-8; the comparison of bytes below shows that the path
    // comes back unconverted.
    const QByteArray conn = QStringLiteral("Data Source=/tmp/Sammlung für Müller.db").toUtf8();
    const QByteArray sql = "Select * From Firearm Where Model = 'M1911'";
    QCOMPARE(g_lib.setConnection(o, conn.constData()), RUBRION_OK);
    QCOMPARE(g_lib.setSql(o, sql.constData()), RUBRION_OK);
    QCOMPARE(QByteArray(g_lib.connection(o)), conn);
    QCOMPARE(QByteArray(g_lib.sql(o)), sql);
    // Null empties the SQL text alone; the connection string set earlier has to survive it.
    QCOMPARE(g_lib.setSql(o, nullptr), RUBRION_OK);
    QCOMPARE(QByteArray(g_lib.sql(o)), QByteArray());
    QCOMPARE(QByteArray(g_lib.connection(o)), conn);
    // Another object has its own properties.
    rubrion_object* other = make();
    QCOMPARE(QByteArray(g_lib.connection(other)), QByteArray());
    g_lib.destroy(other);
    g_lib.destroy(o);
}

void TestRubrion::startOpensTheWizardOnTheCollection()
{
    rubrion_object* o = make();
    QVERIFY(o);
    // The SQL text does not become the report's query: the wizard builds its own.
    g_lib.setSql(o, "Delete From Firearm");
    g_lib.setConnection(o, ("Data Source=" + m_fx->collectionPath()).toUtf8().constData());
    QVERIFY(!wizardWindow());
    QCOMPARE(g_lib.start(o), RUBRION_OK);
    QCOMPARE(QByteArray(g_lib.lastError()), QByteArray());
    QWidget* w = wizardWindow();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Releasing the object leaves the window open.
    g_lib.destroy(o);
    QVERIFY(wizardWindow());
    w->findChild<QPushButton*>(QStringLiteral("cmdNav_1"))->click();   // Cancel
    QTRY_VERIFY(!wizardWindow());

    // Had the SQL text set above been run, Firearm would now be empty. The count is read through
    // the test's own connection.
    arq::db::Connection c;
    QVERIFY(c.open(m_fx->collectionPath()));
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from Firearm")).value().toInt(), m_fx->data.items.size());
}

void TestRubrion::startAgainKeepsOneWindow()
{
    rubrion_object* o = make();
    // The string has no "Data Source=" part, so this also covers a connection string that is just
    // the file's path.
    g_lib.setConnection(o, m_fx->collectionPath().toUtf8().constData());   // a bare path
    QCOMPARE(g_lib.start(o), RUBRION_OK);
    QWidget* first = wizardWindow();
    QVERIFY(first);
    QCOMPARE(g_lib.start(o), RUBRION_OK);
    // wizardWindow returns the first match and would hide a second window, so the visible ones are
    // counted here. The pointer comparison below then shows that the second start kept the same
    // window and did not replace it.
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        shown += w->objectName() == QLatin1String("frmWizard") && w->isVisible();
    QCOMPARE(shown, 1);
    QCOMPARE(wizardWindow(), first);
    g_lib.destroy(o);
}

void TestRubrion::defaultCollectionIsTheDataFolders()
{
    // main has set XDG_DATA_HOME to a temporary folder, and Qt's GenericDataLocation follows that
    // variable, so this path lies inside it.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Arquebel");
    const QString db = folder + QStringLiteral("/arqb.db");
    // The test creates this file and removes it at the end, so it must not run where a collection
    // already exists.
    if (QFile::exists(db))
        QSKIP("a collection already lies in the user's data folder");
    QVERIFY(QDir().mkpath(folder));
    // No connection string is set on this object, which is what makes start look in the data
    // folder.
    rubrion_object* o = make();
    QCOMPARE(g_lib.start(o), RUBRION_E_NOCOLLECTION);
    QCOMPARE(QString::fromUtf8(g_lib.lastError()),
             QStringLiteral("The collection database was not found: ") + db);
    QVERIFY(QFile::copy(m_fx->collectionPath(), db));
    // The same object is started again after its failure: with the file now in place, the earlier
    // refusal must not stick.
    QCOMPARE(g_lib.start(o), RUBRION_OK);
    QVERIFY(wizardWindow());
    // The wizard is closed before the database it was opened on is removed.
    closeWindows();
    QVERIFY(QFile::remove(db));
    g_lib.destroy(o);
}

void TestRubrion::missingCollection_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    // The parent folder "none" is never created, so the path fails at the folder already.
    const QString missing = m_home.filePath(QStringLiteral("none/arqb.db"));
    QTest::newRow("no file") << missing << RUBRION_E_NOCOLLECTION
                             << "The collection database was not found: " + missing;
    QTest::newRow("no file in Data Source") << "Data Source=" + missing << RUBRION_E_NOCOLLECTION
                                            << "The collection database was not found: " + missing;
    // This string has settings but no Data Source. It must not be taken for a bare path, so the
    // error quotes it whole and speaks of a missing name, not a missing file.
    QTest::newRow("no Data Source") << "Provider=x;Persist=False" << RUBRION_E_NOCOLLECTION
                                    << "The connection string names no database: Provider=x;Persist=False";
    // The path exists but is a folder, and existence alone must not be enough: the answer is the
    // same as for a missing file.
    QTest::newRow("a folder") << m_home.path() << RUBRION_E_NOCOLLECTION
                              << "The collection database was not found: " + m_home.path();
}

void TestRubrion::missingCollection()
{
    QFETCH(QString, connection);
    QFETCH(int, code);
    QFETCH(QString, error);
    rubrion_object* o = make();
    g_lib.setConnection(o, connection.toUtf8().constData());
    QCOMPARE(g_lib.start(o), code);
    QCOMPARE(QString::fromUtf8(g_lib.lastError()), error);
    QVERIFY(!wizardWindow());
    g_lib.destroy(o);
}

void TestRubrion::missingApplication()
{
    const QString text = QStringLiteral("The Report Wizard needs a running QApplication on the calling thread.");
    // Before the process had an application: refused, nothing crashed.
    QCOMPARE(g_noAppCode, RUBRION_E_NOAPP);
    QCOMPARE(QString::fromStdString(g_noAppText), text);
    // From a thread other than the application's.
    int code = 0;
    std::string error;
    const std::string path = m_fx->collectionPath().toStdString();
    // The worker makes its own object and reads the last error itself, because that text is kept
    // per thread and the main thread would see its own. The results go into plain variables and
    // are compared after the join, which keeps the test macros on the main thread.
    std::thread t([&] {
        rubrion_object* o = nullptr;
        g_lib.create(RUBRION_PROGID, RUBRION_INTERFACE_VERSION, &o);
        g_lib.setConnection(o, path.c_str());
        code = g_lib.start(o);
        error = g_lib.lastError();
        g_lib.destroy(o);
    });
    t.join();
    QCOMPARE(code, RUBRION_E_NOAPP);
    QCOMPARE(QString::fromStdString(error), text);
    QVERIFY(!wizardWindow());
    // The last error belongs to the thread that failed.
    QCOMPARE(QByteArray(g_lib.lastError()), QByteArray());
}

void TestRubrion::serverBuildDiffersFromTheProgram()
{
    rubrion_object* o = make();
    g_lib.setConnection(o, m_fx->collectionPath().toUtf8().constData());
    QCOMPARE(g_lib.start(o), RUBRION_OK);
    g_lib.destroy(o);
    QWidget* w = wizardWindow();
    QVERIFY(w);
    auto button = [w](const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); };
    // This one button carries the wizard forward from step to step, so the clicks below only make
    // sense in their order: new report, fields, column order, criteria, last step.
    QPushButton* next = button("cmdNav_3");
    auto* available = w->findChild<QListWidget*>(QStringLiteral("listAvailable"));
    QVERIFY(next && available);
    next->click();   // New report
    next->click();   // the fields
    // The catalogue has no extra item columns: 57 fields in the program, 48 here.
    QCOMPARE(available->count(), 48);
    // The entries begin with a blank, which is why the exact searches below carry one too.
    QCOMPARE(available->item(0)->text(), QStringLiteral(" BarCodeValue"));
    // The count alone could hide one field swapped for another, so several of the left-out columns
    // are looked up by name.
    for (const char* extra : {" MetalFinish", " Nationality", " InsuredValue", " HeadSpace", " CustomTag"})
        QVERIFY2(available->findItems(QString::fromLatin1(extra), Qt::MatchExactly).isEmpty(), extra);
    QVERIFY(!available->findItems(QStringLiteral(" Model"), Qt::MatchExactly).isEmpty());

    // Manufacturer and Model make the report.
    available->clearSelection();
    // With the selection cleared first, cmdSelect moves these two fields and no others.
    for (const char* field : {" Manufacturer", " Model"})
        available->findItems(QString::fromLatin1(field), Qt::MatchExactly).first()->setSelected(true);
    button("cmdSelect")->click();
    next->click();   // column order
    next->click();   // criteria

    // The criteria dialog offers the report's columns, under the library's caption.
    QString criteriaTitle;
    // The click returns only after the modal dialog has closed, so the title is set by the
    // comparison. If no dialog opened, the title stays empty and the comparison fails.
    whileModal([&] { button("cmdSetCriteria")->click(); },
               [&](QWidget* d) {
                   criteriaTitle = d->windowTitle();
                   d->close();
               });
    QCOMPARE(criteriaTitle, QStringLiteral(" Report Wizard Criteria"));
    next->click();   // the last step

    // The preview grid: its caption, no sort hint, and a header click leaves the order.
    button("cmdPreview")->click();
    // The preview is looked up after the click has returned and not through whileModal, as it does
    // not block.
    QWidget* preview = topLevel("frmGridArray");
    QVERIFY(preview);
    QCOMPARE(preview->windowTitle(), QStringLiteral(" Report Wizard Preview Report"));
    auto* hint = preview->findChild<QLabel*>(QStringLiteral("lblSortMsg"));
    QVERIFY(!hint || !hint->isVisible());
    auto* grid = preview->findChild<QTableView*>(QStringLiteral("DataGrid1"));
    QVERIFY(grid);
    const QStringList rows = gridRows(grid);
    // No criteria were set, so the report has one row for each item of the fixture.
    QCOMPARE(rows.size(), m_fx->data.items.size());
    QCOMPARE(rows.first(), QStringLiteral("Colt|Single Action Army"));
    // The header's signal is emitted directly, so whatever is connected to it reacts without a
    // mouse. Events are handled before the rows are read again, in case a sort was only queued.
    emit grid->horizontalHeader()->sectionClicked(0);
    QApplication::processEvents();
    QCOMPARE(gridRows(grid), rows);
    preview->close();

    // The format dialog and the font dialog it opens carry the library's captions.
    QStringList formatTitles;
    QPointer<QWidget> format;
    // Two dialogs pass through this callback. The format dialog comes first and is made to open
    // the font dialog on top of itself; the font dialog is closed when it arrives and then has the
    // format dialog closed, which lets the click on cmdWebPage return.
    whileModal([&] { button("cmdWebPage")->click(); },
               [&](QWidget* d) {
                   formatTitles << d->objectName() + QLatin1Char('=') + d->windowTitle();
                   if (d->objectName() == QLatin1String("frmFormat")) {
                       format = d;
                       // Posted so that this callback returns first. The font dialog's own event
                       // loop then runs outside the poll's slot, and the poll can tick again and
                       // hand that dialog over.
                       QTimer::singleShot(0, d, [d] {
                           QTest::mouseRelease(d->findChild<QLineEdit*>(QStringLiteral("txtBodyFont")),
                                               Qt::LeftButton);
                       });
                   } else {
                       d->close();
                       // The format dialog is closed from a later event, after the font dialog
                       // above it. The guarded pointer covers the case that it is gone by then.
                       QTimer::singleShot(0, [&format] {
                           if (format)
                               format->close();
                       });
                   }
               });
    QCOMPARE(formatTitles, (QStringList{"frmFormat=Select Report Format Options",
                                        "frmFontDialog= Report Wizard Font Properties"}));

    // The export dialog offers the HTML page as its second format.
    QStringList formats;
    QString exportTitle;
    whileModal([&] { button("cmdExport")->click(); },
               [&](QWidget* d) {
                   exportTitle = d->windowTitle();
                   QList<QRadioButton*> shown;
                   for (QRadioButton* b : d->findChildren<QRadioButton*>())
                       if (b->isVisible())
                           shown << b;
                   // findChildren does not promise the order seen on screen. The heights are
                   // mapped to the dialog because buttons in different containers have positions
                   // relative to different parents.
                   std::sort(shown.begin(), shown.end(), [d](QRadioButton* a, QRadioButton* b) {
                       return a->mapTo(d, QPoint()).y() < b->mapTo(d, QPoint()).y();
                   });
                   for (QRadioButton* b : shown)
                       formats << b->objectName();
                   d->close();
               });
    QCOMPARE(exportTitle, QStringLiteral("Export Report"));
    QCOMPARE(formats, (QStringList{"optXML", "optHTML", "optCSV2", "opttxt"}));

    // The custom-field opener's failures are logged in the collection's folder
    // under the server's procedure name; none happened here.
    QVERIFY(!QFile::exists(QFileInfo(m_fx->collectionPath()).dir().filePath(QStringLiteral("arqbReportWriter.log"))));
}

void TestRubrion::exampleClientOpensTheWizard()
{
    // The client is a separate process; the offscreen platform lets it open its wizard without a
    // display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A collection that is not there: the client says why and ends.
    QProcess client;
    client.setProcessEnvironment(env);
    const QString missing = m_home.filePath(QStringLiteral("gone.db"));
    client.start(QStringLiteral(RUBRION_CLIENT_PATH), {missing});
    QVERIFY(client.waitForFinished(60000));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 1);
    // Only the last line is compared, since Qt may print warnings before it. Trimming comes first,
    // or the final newline would make the last section empty.
    QCOMPARE(QString::fromUtf8(client.readAllStandardError()).trimmed().section(QLatin1Char('\n'), -1),
             QStringLiteral("The Report Wizard did not start: The collection database was not found: ") + missing);
    // On the collection: the wizard opens and the client runs until it is closed.
    client.start(QStringLiteral(RUBRION_CLIENT_PATH), {m_fx->collectionPath()});
    QVERIFY(client.waitForStarted());
    // Running into the 3 s limit is the success here: the client must still be alive with its
    // wizard open.
    QVERIFY(!client.waitForFinished(3000));
    QCOMPARE(client.state(), QProcess::Running);
    QVERIFY(!client.readAllStandardError().contains("did not start"));
    // The client is ended by a signal, so only its end is checked and not its exit code.
    client.terminate();
    QVERIFY(client.waitForFinished(30000));
}

void TestRubrion::brokenCollectionIsLoggedBesideIt()
{
    // A collection that lacks one of the custom-field tables.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("arqb.db"));
    QVERIFY(QFile::copy(m_fx->collectionPath(), path));
    {
        // The block closes this connection before the library opens the file.
        arq::db::Connection c;
        QVERIFY(c.open(path));
        QVERIFY(c.execute(QStringLiteral("DROP TABLE auxNRACondition")));
    }
    rubrion_object* o = make();
    g_lib.setConnection(o, path.toUtf8().constData());
    QStringList dialogs;
    // Closing whatever appears keeps an unexpected message box from blocking the test. Its title
    // is recorded, and the list has to be empty after both failed starts.
    auto closeAny = [&](QWidget* d) {
        dialogs << d->windowTitle();
        d->close();
    };
    int code = 0;
    whileModal([&] { code = g_lib.start(o); }, closeAny);
    QCOMPARE(code, RUBRION_E_FAILED);
    // Kept as a copy, because the log line is compared with it further down.
    const QString error = QString::fromUtf8(g_lib.lastError());
    QVERIFY2(error.contains(QLatin1String("auxNRACondition")), qPrintable(error));
    QVERIFY(!wizardWindow());
    // The opener's line, under the library's procedure name, in the collection's folder.
    QFile log(folder.filePath(QStringLiteral("arqbReportWriter.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    // One logged line ending in CR LF splits into two parts, the line with its CR and an empty
    // rest. A second entry would make three.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.first().startsWith("Error, openAuxRecordsets; Err.Number = "), lines.first().constData());
    QVERIFY(lines.first().endsWith(" Err.Description = " + error.toUtf8() + '\r'));
    log.close();
    // A log that cannot be written: the start fails the same, and no message box is shown.
    QVERIFY(log.remove());
    // A folder under the log's name makes opening it for writing fail whatever the user's rights,
    // which file permissions would not do for root.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("arqbReportWriter.log")));
    whileModal([&] { code = g_lib.start(o); }, closeAny);
    QCOMPARE(code, RUBRION_E_FAILED);
    QCOMPARE(dialogs, QStringList());
    QVERIFY(!wizardWindow());
    g_lib.destroy(o);
    // The next start on a sound collection works again.
    o = make();
    // The same process has just had two failed starts, so this shows that they left nothing behind
    // that blocks a later one.
    g_lib.setConnection(o, m_fx->collectionPath().toUtf8().constData());
    QCOMPARE(g_lib.start(o), RUBRION_OK);
    QVERIFY(wizardWindow());
    g_lib.destroy(o);
}

// A collection another program left with a write-ahead log beside it (a
// writer killed after its commits) opens as any SQLite program opens it:
// the log applied, the file back on the rollback journal, nothing set aside.
void TestRubrion::logLeftBesideCollectionApplied()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("arqb.db"));
    QVERIFY(QFile::copy(m_fx->collectionPath(), path));
    QString error;
    QVERIFY2(arqtest::leaveUnfinishedWrite(path, arqtest::WriterJournal::WriteAhead, &error), qPrintable(error));
    // Confirms the starting state: without a filled log there would be nothing for start to apply,
    // and the checks below would prove little.
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);

    rubrion_object* o = make();
    g_lib.setConnection(o, path.toUtf8().constData());
    QCOMPARE(g_lib.start(o), RUBRION_OK);
    QVERIFY(wizardWindow());
    g_lib.destroy(o);
    // The wizard is closed before the files are looked at, and the missing log is checked before
    // the test opens the database itself.
    closeWindows();
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
    QCOMPARE(arqtest::keptCopies(path), QStringList());
    // The row committed in the log has to be in the database, and the row of the write that never
    // finished must not be.
    QCOMPARE(arqtest::writerRowsIn(path), QStringLiteral("committed 1, unfinished 0"));
    arq::db::Connection c;
    QVERIFY(c.open(path));
    // "delete" is SQLite's name for the rollback journal that is removed at the end of a
    // transaction.
    QCOMPARE(c.scalar(QStringLiteral("PRAGMA journal_mode")).value().toString(), QStringLiteral("delete"));
}

// The order matters: the data folder is redirected before the library or Qt can read it, the
// library is tried while no application exists, and only then is the application created. The
// temporary folder is declared first and so is removed last.
int main(int argc, char** argv)
{
    // The user's data folder of this run lies in a temporary folder.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    if (g_lib.load()) {
        rubrion_object* o = nullptr;
        if (g_lib.create(RUBRION_PROGID, RUBRION_INTERFACE_VERSION, &o) == RUBRION_OK) {
            // No connection string is set either, so the refusal expected in missingApplication
            // also shows that the application is checked ahead of the collection.
            g_noAppCode = g_lib.start(o);
            // Copied at once into a string of the test's own, since the object is destroyed next
            // and the text is compared much later.
            g_noAppText = g_lib.lastError();
            g_lib.destroy(o);
        }
    }
    QApplication app(argc, argv);
    TestRubrion t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_rubrion.moc"
