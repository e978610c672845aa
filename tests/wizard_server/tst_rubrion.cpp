// librubrion.so as a client program uses it: loaded with dlopen, driven only
// through its C interface.
#include "support/fixtures.h"
#include "wizard_server/rubrion.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <dlfcn.h>
#include <string>
#include <thread>

namespace {

struct Rubrion {
    void* handle = nullptr;
    rubrion_create_fn create = nullptr;
    rubrion_destroy_fn destroy = nullptr;
    rubrion_set_text_fn setConnection = nullptr;
    rubrion_get_text_fn connection = nullptr;
    rubrion_set_text_fn setSql = nullptr;
    rubrion_get_text_fn sql = nullptr;
    rubrion_start_fn start = nullptr;
    rubrion_last_error_fn lastError = nullptr;

    bool load()
    {
        handle = dlopen(RUBRION_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return false;
        auto sym = [this](const char* name) { return dlsym(handle, name); };
        create = reinterpret_cast<rubrion_create_fn>(sym(RUBRION_CREATE_SYMBOL));
        destroy = reinterpret_cast<rubrion_destroy_fn>(sym(RUBRION_DESTROY_SYMBOL));
        setConnection = reinterpret_cast<rubrion_set_text_fn>(sym(RUBRION_SET_CONNECTION_STRING_SYMBOL));
        connection = reinterpret_cast<rubrion_get_text_fn>(sym(RUBRION_GET_CONNECTION_STRING_SYMBOL));
        setSql = reinterpret_cast<rubrion_set_text_fn>(sym(RUBRION_SET_SQL_STRING_SYMBOL));
        sql = reinterpret_cast<rubrion_get_text_fn>(sym(RUBRION_GET_SQL_STRING_SYMBOL));
        start = reinterpret_cast<rubrion_start_fn>(sym(RUBRION_START_SYMBOL));
        lastError = reinterpret_cast<rubrion_last_error_fn>(sym(RUBRION_LAST_ERROR_SYMBOL));
        return create && destroy && setConnection && connection && setSql && sql && start && lastError;
    }
};

Rubrion g_lib;
// What start said when the process had no application yet.
int g_noAppCode = 0;
std::string g_noAppText;

QWidget* wizardWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmWizard") && w->isVisible())
            return w;
    return nullptr;
}

void closeWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    QApplication::processEvents();
}

} // namespace

class TestRubrion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { closeWindows(); }
    void onlyTheCInterfaceIsVisible();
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

private:
    QTemporaryDir m_home;
    std::unique_ptr<arqtest::CollectionFixture> m_fx;
    rubrion_object* make();
};

void TestRubrion::initTestCase()
{
    QVERIFY(g_lib.handle);
    QVERIFY(g_lib.create);
    m_fx = std::make_unique<arqtest::CollectionFixture>();
    QVERIFY2(m_fx->ok(), qPrintable(m_fx->error()));
}

rubrion_object* TestRubrion::make()
{
    rubrion_object* o = nullptr;
    if (g_lib.create(RUBRION_PROGID, RUBRION_INTERFACE_VERSION, &o) != RUBRION_OK)
        return nullptr;
    return o;
}

void TestRubrion::onlyTheCInterfaceIsVisible()
{
    QVERIFY(dlsym(g_lib.handle, "rubrion_create"));
    // The wizard's own functions and the data layer stay inside.
    QVERIFY(!dlsym(g_lib.handle, "_ZN3arq6server4MainERK7QStringPS1_"));
    QVERIFY(!dlsym(g_lib.handle, "_ZN3arq3appEv"));
    QVERIFY(!dlsym(g_lib.handle, "_ZN3arq6wizard13wizardContextEv"));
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
    rubrion_object* o = reinterpret_cast<rubrion_object*>(0x1);
    QCOMPARE(g_lib.create(progid.constData(), version, &o), code);
    QVERIFY(!o);
    QCOMPARE(QString::fromUtf8(g_lib.lastError()), error);
    QCOMPARE(g_lib.create(nullptr, 1, &o), RUBRION_E_CLASSNOTREG);
    QCOMPARE(g_lib.create(RUBRION_PROGID, 1, nullptr), RUBRION_E_INVALIDARG);
    QCOMPARE(g_lib.start(nullptr), RUBRION_E_INVALIDARG);
    QVERIFY(!g_lib.connection(nullptr));
}

void TestRubrion::propertiesKeepWhatIsSet()
{
    rubrion_object* o = make();
    QVERIFY(o);
    QCOMPARE(QByteArray(g_lib.connection(o)), QByteArray());
    QCOMPARE(QByteArray(g_lib.sql(o)), QByteArray());
    const QByteArray conn = QStringLiteral("Data Source=/tmp/Sammlung für Müller.db").toUtf8();
    const QByteArray sql = "Select * From Firearm Where Model = 'M1911'";
    QCOMPARE(g_lib.setConnection(o, conn.constData()), RUBRION_OK);
    QCOMPARE(g_lib.setSql(o, sql.constData()), RUBRION_OK);
    QCOMPARE(QByteArray(g_lib.connection(o)), conn);
    QCOMPARE(QByteArray(g_lib.sql(o)), sql);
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

    arq::db::Connection c;
    QVERIFY(c.open(m_fx->collectionPath()));
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from Firearm")).toInt(), m_fx->data.items.size());
}

void TestRubrion::startAgainKeepsOneWindow()
{
    rubrion_object* o = make();
    g_lib.setConnection(o, m_fx->collectionPath().toUtf8().constData());   // a bare path
    QCOMPARE(g_lib.start(o), RUBRION_OK);
    QWidget* first = wizardWindow();
    QVERIFY(first);
    QCOMPARE(g_lib.start(o), RUBRION_OK);
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        shown += w->objectName() == QLatin1String("frmWizard") && w->isVisible();
    QCOMPARE(shown, 1);
    QCOMPARE(wizardWindow(), first);
    g_lib.destroy(o);
}

void TestRubrion::defaultCollectionIsTheDataFolders()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Arquebel");
    const QString db = folder + QStringLiteral("/arqb.db");
    if (QFile::exists(db))
        QSKIP("a collection already lies in the user's data folder");
    QVERIFY(QDir().mkpath(folder));
    rubrion_object* o = make();
    QCOMPARE(g_lib.start(o), RUBRION_E_NOCOLLECTION);
    QCOMPARE(QString::fromUtf8(g_lib.lastError()),
             QStringLiteral("The collection database was not found: ") + db);
    QVERIFY(QFile::copy(m_fx->collectionPath(), db));
    QCOMPARE(g_lib.start(o), RUBRION_OK);
    QVERIFY(wizardWindow());
    closeWindows();
    QVERIFY(QFile::remove(db));
    g_lib.destroy(o);
}

void TestRubrion::missingCollection_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    const QString missing = m_home.filePath(QStringLiteral("none/arqb.db"));
    QTest::newRow("no file") << missing << RUBRION_E_NOCOLLECTION
                             << "The collection database was not found: " + missing;
    QTest::newRow("no file in Data Source") << "Data Source=" + missing << RUBRION_E_NOCOLLECTION
                                            << "The collection database was not found: " + missing;
    QTest::newRow("no Data Source") << "Provider=x;Persist=False" << RUBRION_E_NOCOLLECTION
                                    << "The connection string names no database: Provider=x;Persist=False";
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
    auto* next = w->findChild<QPushButton*>(QStringLiteral("cmdNav_3"));
    auto* available = w->findChild<QListWidget*>(QStringLiteral("listAvailable"));
    QVERIFY(next && available);
    next->click();   // New report
    next->click();   // the fields
    // The catalogue has no extra item columns: 57 fields in the program, 48 here.
    QCOMPARE(available->count(), 48);
    QCOMPARE(available->item(0)->text(), QStringLiteral(" BarCodeValue"));
    for (const char* extra : {" MetalFinish", " Nationality", " InsuredValue", " HeadSpace", " CustomTag"})
        QVERIFY2(available->findItems(QString::fromLatin1(extra), Qt::MatchExactly).isEmpty(), extra);
    QVERIFY(!available->findItems(QStringLiteral(" Model"), Qt::MatchExactly).isEmpty());
    // The custom-field opener's failures are logged in the collection's folder
    // under the server's procedure name; none happened here.
    QVERIFY(!QFile::exists(QFileInfo(m_fx->collectionPath()).dir().filePath(QStringLiteral("arqbReportWriter.log"))));
}

int main(int argc, char** argv)
{
    // The user's data folder of this run lies in a temporary folder.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    if (g_lib.load()) {
        rubrion_object* o = nullptr;
        if (g_lib.create(RUBRION_PROGID, RUBRION_INTERFACE_VERSION, &o) == RUBRION_OK) {
            g_noAppCode = g_lib.start(o);
            g_noAppText = g_lib.lastError();
            g_lib.destroy(o);
        }
    }
    QApplication app(argc, argv);
    TestRubrion t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_rubrion.moc"
