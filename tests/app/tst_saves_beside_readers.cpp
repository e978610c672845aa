// Saves beside readers of the collection, on the real main window over a
// collection of 300,000 items: another program's read (a real process,
// SQLite alone, as a database browser or a script) holds a save, which waits
// for it with the wait cursor while the program's events run, and past the
// bound is refused with the value kept; the program's own readers (the
// Statistics grid, the preview grid, the item selector's list, the report
// wizard in the program and through librubrion.so in the same process)
// never hold a save.
#include "core/current_item.h"
#include "platform/refused_value.h"
#include "app/run_session.h"
#include "main_window/description_fields.h"
#include "main_window/editing_harness.h"
#include "main_window/tab_switch.h"
#include "platform/db/db_error.h"
#include "platform/session.h"
#include "report_wizard/frmGridArray.h"
#include "report_wizard/frmWizard.h"
#include "report_wizard/report_windows.h"
#include "reports/statistics_page.h"
#include "support/fixtures.h"
#include "wizard_server/rubrion.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <sqlite3.h>
#include <thread>

using editingtest::EditingHarness;
using editingtest::enter;
using editingtest::leave;
using editingtest::typeInto;

namespace {

constexpr int kItems = 300000;
const char* const kField = "txtSerialNumber";

// Another program reading the collection: SQLite alone, a read transaction
// with its statement stepped and left unfinished (a browser showing a
// table). Tells "holding" once it holds the read, then ends after holdMs,
// or (holdMs < 0) once a line comes on its standard input.
int holdRead(const char* path, int holdMs)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 3;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, "SELECT seqKey FROM Firearm", -1, &st, nullptr) != SQLITE_OK
        || sqlite3_step(st) != SQLITE_ROW)
        return 4;
    std::printf("holding\n");
    std::fflush(stdout);
    if (holdMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    } else {
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 5;
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return sqlite3_close(db) == SQLITE_OK ? 0 : 6;
}

// The reader above, started as a process of its own on the collection.
struct OutsideReader {
    QProcess process;
    bool start(const QString& collection, int holdMs)
    {
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--hold-read"), collection, QString::number(holdMs)});
        return process.waitForStarted(10000) && process.waitForReadyRead(10000)
               && process.readLine().trimmed() == "holding";
    }
    bool end()
    {
        if (process.state() != QProcess::NotRunning) {
            process.write("end\n");
            process.waitForFinished(10000);
        }
        return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }
};

// What the program's events saw while a save ran: a timer of the test fires
// only when the save lets events run, which it does while it waits.
struct WaitWatch {
    QElapsedTimer clock;
    QTimer timer;
    int fired = 0;
    qint64 firstWaitCursorMs = -1;   // since the save began; -1: never seen
    WaitWatch()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            ++fired;
            const QCursor* c = QGuiApplication::overrideCursor();
            if (firstWaitCursorMs < 0 && c && c->shape() == Qt::WaitCursor)
                firstWaitCursorMs = clock.elapsed();
        });
    }
    // Leaves the field (its write runs), watching.
    void leaveWatched(frmCollection* w)
    {
        timer.start();
        clock.start();
        leave(w);
        timer.stop();
    }
};

// librubrion.so, loaded once as a client program loads it.
struct Library {
    void* handle = nullptr;
    bool load()
    {
        handle = handle ? handle : dlopen(RUBRION_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        return handle != nullptr;
    }
    template <class Function>
    Function symbol(const char* name) const
    {
        return reinterpret_cast<Function>(dlsym(handle, name));
    }
};

QWidget* shownTopLevel(const char* name, const QWidgetList& besides = {})
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible() && !besides.contains(w))
            return w;
    return nullptr;
}

// Scrolls a grid to its last rows and half way back, as the owner looks
// through it: each window of rows is read as it is shown.
void scrollThrough(QTableView* grid)
{
    grid->scrollToBottom();
    QApplication::processEvents();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
    QApplication::processEvents();
}

// A wizard window (the program's or the library's) stepped to a report of
// every item's Manufacturer and Model, its preview grid shown and scrolled;
// the preview grid, or nullptr.
QTableView* previewEveryItem(QWidget* wizard, const QWidgetList& besides)
{
    auto button = [wizard](const char* name) { return wizard->findChild<QPushButton*>(QString::fromLatin1(name)); };
    QPushButton* next = button("cmdNav_3");
    auto* available = wizard->findChild<QListWidget*>(QStringLiteral("listAvailable"));
    if (!next || !available)
        return nullptr;
    next->click();   // New report
    next->click();   // the fields
    available->clearSelection();
    for (const char* field : {" Manufacturer", " Model"}) {
        const auto found = available->findItems(QString::fromLatin1(field), Qt::MatchExactly);
        if (found.isEmpty())
            return nullptr;
        found.first()->setSelected(true);
    }
    button("cmdSelect")->click();
    next->click();   // column order
    next->click();   // criteria
    next->click();   // the last step
    button("cmdPreview")->click();
    QWidget* preview = shownTopLevel("frmGridArray", besides);
    auto* grid = preview ? preview->findChild<QTableView*>(QStringLiteral("DataGrid1")) : nullptr;
    if (grid)
        scrollThrough(grid);
    return grid;
}

} // namespace

class TestSavesBesideReaders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void saveWaitsForAnOutsideReader_data();
    void saveWaitsForAnOutsideReader();
    void ownReadersNeverHoldASave_data();
    void ownReadersNeverHoldASave();

private:
    // Types into the Serial No. field of the item shown.
    void type(const QString& text) { typeInto(m_h->w()->findChild<QWidget*>(QString::fromLatin1(kField)), text); }
    QString stored() const
    {
        return m_h->value(QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = ?"), {m_h->fx->data.colt})
            .toString();
    }
    QString remembered() const
    {
        return m_h->w()->tabDescription->remembered().*(arq::descriptionField(QString::fromLatin1(kField))->rememberedText);
    }
    bool activateMainWindow() const
    {
        QApplication::setActiveWindow(m_h->w());
        return QTest::qWaitForWindowActive(m_h->w());
    }

    std::unique_ptr<EditingHarness> m_h;
    Library m_library;
    int m_saves = 0;
    QElapsedTimer m_clock;
};

void TestSavesBesideReaders::initTestCase()
{
    m_clock.start();
    m_h = std::make_unique<EditingHarness>();
    QVERIFY(m_h->fx->ok());
    QVERIFY(m_h->fx->openConnections());
    // Rows made by SQLite itself from a counter, so the collection builds in seconds.
    arq::db::Connection& conn = *m_h->fx->databases().adoMainConn;
    QVERIFY2(conn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo, curValue) "
                                         "SELECT 'Maker ' || (i % 300), 'Model ' || (i % 1000), 'Rifle', '.22', "
                                         "'SN-' || i, i % 5000 FROM n")
                              .arg(kItems)),
             qPrintable(conn.lastError().description));
    QVERIFY(m_h->openShown());
    QVERIFY(m_h->selectItem(m_h->fx->data.colt));
    qInfo("collection of %d items shown after %lld ms", kItems, m_clock.elapsed());
}

void TestSavesBesideReaders::cleanupTestCase()
{
    m_h.reset();
    qInfo("the whole test took %lld ms", m_clock.elapsed());
}

void TestSavesBesideReaders::init()
{
    if (m_h) {
        QVERIFY(activateMainWindow());
        m_h->prompts.clear();
    }
}

void TestSavesBesideReaders::saveWaitsForAnOutsideReader_data()
{
    QTest::addColumn<int>("holdMs");    // how long the reader holds; -1: past the bound, until told
    QTest::addColumn<bool>("saved");    // the save stored once the reader ended, within the bound
    QTest::newRow("reader ends within the bound") << 2000 << true;
    QTest::newRow("reader holds past the bound") << -1 << false;
}

// The save waits for the reader, the wait cursor over the program at once
// and its events running; a reader that ends within the bound lets the save
// through untold; past the bound the user is told it was not saved, the
// typed text stays and the remembered value is not renewed, and once the
// reader ends the next save stores it.
void TestSavesBesideReaders::saveWaitsForAnOutsideReader()
{
    QFETCH(int, holdMs);
    QFETCH(bool, saved);
    const QString before = stored();
    const QString typed = QStringLiteral("SN-read-") + QString::number(holdMs);
    OutsideReader reader;
    QVERIFY(reader.start(m_h->fx->collectionPath(), holdMs));

    type(typed);
    WaitWatch watch;
    // An event that runs during the wait reads on the save's connection, and
    // a write it starts there is refused at once rather than joined to the
    // save that waits.
    QString duringWait;
    QObject::connect(&watch.timer, &QTimer::timeout, [&] {
        if (!duringWait.isEmpty() || watch.firstWaitCursorMs < 0)
            return;
        arq::db::Connection& conn = m_h->conn();
        const bool read = !conn.scalar(QStringLiteral("SELECT count(*) FROM Firearm")).failed();
        const bool wrote = conn.execute(QStringLiteral("UPDATE Firearm SET Comments = 'event' WHERE seqKey = ?"),
                                        {m_h->fx->data.colt});
        duringWait = QStringLiteral("read %1, wrote %2: %3").arg(read).arg(wrote).arg(conn.lastError().number);
    });
    watch.leaveWatched(m_h->w());
    QCOMPARE(duringWait, QStringLiteral("read 1, wrote 0: %1").arg(arq::db::ErrInUse));
    QCOMPARE(m_h->value(QStringLiteral("SELECT count(*) FROM Firearm WHERE Comments = 'event'")).toLongLong(), 0);

    QVERIFY2(watch.firstWaitCursorMs >= 0 && watch.firstWaitCursorMs < 250 * arqtest::kTimeScale,
             qPrintable(QString::number(watch.firstWaitCursorMs)));
    QVERIFY2(watch.fired > 10, qPrintable(QString::number(watch.fired)));   // the events ran throughout
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    if (saved) {
        QCOMPARE(m_h->prompts.texts(), QStringList());
        QCOMPARE(stored(), typed);
        QCOMPARE(remembered(), typed);
        QVERIFY(reader.end());
        return;
    }
    QCOMPARE(m_h->prompts.texts(),
             QStringList{QStringLiteral("Item \"") + arq::shortenedCaption(m_h->w()->currentItem().caption().trimmed())
                         + QStringLiteral("\":\nSerial No. was not saved.\nThe collection is in use by another program.\n"
                                          "It stays shown; leaving it or Exit saves it.")});
    QCOMPARE(m_h->prompts.last().title, QStringLiteral("ARQB Save Error"));
    QCOMPARE(stored(), before);
    QCOMPARE(arqtest::descriptionControl<QLineEdit>(m_h->w(), kField)->text(), typed);
    QCOMPARE(remembered(), before);

    // The reader ends: leaving the field again stores the text, untold.
    QVERIFY(reader.end());
    m_h->prompts.clear();
    enter(m_h->w()->findChild<QWidget*>(QString::fromLatin1(kField)));
    WaitWatch again;
    again.leaveWatched(m_h->w());
    QCOMPARE(again.firstWaitCursorMs, qint64(-1));
    QCOMPARE(m_h->prompts.texts(), QStringList());
    QCOMPARE(stored(), typed);
    QCOMPARE(remembered(), typed);
}

void TestSavesBesideReaders::ownReadersNeverHoldASave_data()
{
    QTest::addColumn<QString>("reader");
    for (const char* r : {"Statistics grid", "preview grid", "item selector's list", "wizard in the program",
                          "wizard through the library"})
        QTest::newRow(r) << QString::fromLatin1(r);
}

// Each of the program's readers open over every item, read as the owner
// looks through it: a save then stores at once, untold, without waiting.
void TestSavesBesideReaders::ownReadersNeverHoldASave()
{
    QFETCH(QString, reader);
    frmCollection* w = m_h->w();
    const QWidgetList before = QApplication::topLevelWidgets();
    std::unique_ptr<arq::wizard::WizardHolder> programWizard;
    rubrion_object* libraryWizard = nullptr;

    if (reader == u"Statistics grid") {
        w->SSTab1->setCurrentIndex(arq::TabStatistics);
        QTableView* grid = w->tabStatistics->DataGridStatistics;
        QTRY_VERIFY(grid->model() && grid->model()->rowCount() > 0);
        scrollThrough(grid);
        w->SSTab1->setCurrentIndex(arq::TabDescription);
    } else if (reader == u"preview grid") {
        arq::frmGridArray::HandOff handOff;
        handOff.sql = QStringLiteral("SELECT * FROM Firearm");
        arq::frmGridArray* preview = w->previewGrid().showRows(m_h->conn(), handOff);
        QVERIFY(preview);
        scrollThrough(preview->findChild<QTableView*>(QStringLiteral("DataGrid1")));
    } else if (reader == u"item selector's list") {
        qint64 position = -1;
        QVERIFY(w->loadComboItemSelect(position).value());
        QVERIFY(m_h->selectItem(m_h->fx->data.colt));
    } else if (reader == u"wizard in the program") {
        programWizard = std::make_unique<arq::wizard::WizardHolder>(w->previewGrid());
        arq::wizard::launchWizard(w->session(), *programWizard, w, w->auxRecordsets());
        QVERIFY(programWizard->window);
        QVERIFY(previewEveryItem(programWizard->window, before));
    } else {
        QVERIFY(m_library.load());
        const auto create = m_library.symbol<rubrion_create_fn>(RUBRION_CREATE_SYMBOL);
        const auto setConnection = m_library.symbol<rubrion_set_text_fn>(RUBRION_SET_CONNECTION_STRING_SYMBOL);
        const auto start = m_library.symbol<rubrion_start_fn>(RUBRION_START_SYMBOL);
        QVERIFY(create && setConnection && start);
        QCOMPARE(create(RUBRION_PROGID, RUBRION_INTERFACE_VERSION, &libraryWizard), RUBRION_OK);
        QCOMPARE(setConnection(libraryWizard, QFile::encodeName(m_h->fx->collectionPath()).constData()), RUBRION_OK);
        QCOMPARE(start(libraryWizard), RUBRION_OK);
        QWidget* wizard = shownTopLevel("frmWizard", before);
        QVERIFY(wizard);
        QVERIFY(previewEveryItem(wizard, before));
    }
    QVERIFY(activateMainWindow());
    m_h->prompts.clear();

    const QString typed = QStringLiteral("SN-own-%1").arg(++m_saves);
    type(typed);
    WaitWatch watch;
    watch.leaveWatched(w);
    QCOMPARE(watch.firstWaitCursorMs, qint64(-1));   // no wait
    QCOMPARE(m_h->prompts.texts(), QStringList());
    QCOMPARE(stored(), typed);
    QCOMPARE(remembered(), typed);

    // The windows this case opened close again.
    if (libraryWizard)
        m_library.symbol<rubrion_destroy_fn>(RUBRION_DESTROY_SYMBOL)(libraryWizard);
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && !before.contains(t))
            t->close();
    QApplication::processEvents();
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--hold-read") == 0)
        return holdRead(argv[2], std::atoi(argv[3]));
    QApplication app(argc, argv);
    TestSavesBesideReaders test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_saves_beside_readers.moc"
