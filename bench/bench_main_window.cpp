// The main window on a large collection of N items (receipts for 90 %,
// dispositions for 20 %, a picture row for every tenth item, 5,000 to 20,000
// persons). Measures each item action: the start to the first item shown
// (instance() and load()), an item switch through the selector, the go-to by
// bar code, Add, Duplicate and Delete, 1,500 Duplicates in a row through the
// Duplicate button (each copy kept while the run lasts, so that the
// collection grows as a user's would; all of them deleted again
// afterwards through the go-to and the Delete button, outside the timing),
// a Manufacturer write, List Edits on a 100,000-row list, the thumbnails
// window on 60 twelve-megapixel photos, and the peak memory (ru_maxrss) per
// item. The window's connections are given the journal the program's own
// open sets (useDurableJournal), whose mode and synchronous setting are
// printed with the figures.
//
// Beside them, back to back, the anchors: the bare Qt start-up program
// (anchor_qt_startup: the file opened, the captions read, sorted and put in
// an editable combo box) and a one-row insert and delete with their commits
// in bare SQLite. The start and the first write action are also measured in
// a process of their own (this program run again with --process), back to
// back with the bare Qt program in each round: the program's whole start as
// it runs for a user, from the process's start (the QApplication) to the
// first item shown, with security on and the login answered in the login
// window (a user with a password hashed as the program hashes it), then the
// first Add and the first Delete, with the peak memory of that process, and
// its File Exit with nothing being typed. The password check is also
// measured on its own.
//
//   QT_QPA_PLATFORM=offscreen bench_main_window [items] [runs]
//   QT_QPA_PLATFORM=offscreen bench_main_window --rounds <kept folder> [rounds]
// The second form runs only the rounds of the fresh process and the bare Qt
// program on a data folder kept by ARQ_BENCH_KEEP.
#include "lookups/lookup_lists.h"
#include "app/frmSplash.h"
#include "app/run_session.h"
#include "app/startup.h"
#include "core/frmLogin.h"
#include "core/rules/connections.h"
#include "core/rules/instance_lock.h"
#include "core/rules/passwords.h"
#include "lookups/list_edits_page.h"
#include "lookups/rules/item_caption.h"
#include "main_window/editing_harness.h"
#include "main_window/frmPicThumbs.h"
#include "platform/db/connection.h"
#include "main_window/description_page.h"
#include "support/shell_controls.h"

#include "lookups/rules/item_caption_list.h"
#include "platform/data_folder.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include "platform/update_log.h"
#include "support/program_window.h"
#include "support/fixtures.h"
#include "support/description_controls.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>

using arq::db::Connection;

namespace {

constexpr int kManufacturers = 300;
// The account the fresh process logs in with (security is on in the built
// collection).
const QString kBenchUser = QStringLiteral("Bench User");
const QString kBenchPassword = QStringLiteral("b3nch pass word");
constexpr int kModels = 1000;

// A small deterministic generator, so every run builds the same collection.
struct Lcg {
    quint64 state = 88172645463325252ULL;
    quint64 next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    }
    int below(int n) { return int(next() % quint64(n)); }
};

// Makers' names in mixed letter case, so the selector's sort has to ignore it.
QString manufacturer(int i)
{
    static const char* const stems[] = {"colt", "Winchester", "SMITH", "remington", "Ruger", "browning",
                                        "Beretta", "mauser", "Sako", "walther"};
    return QStringLiteral("%1 %2").arg(QLatin1String(stems[i % 10])).arg(i, 3, 10, QLatin1Char('0'));
}

struct Bulk {
    QSqlQuery q;
    bool ok = true;
    QString error;
    Bulk(Connection& c, const QString& sql) : q(c.database()) { ok = q.prepare(sql); error = q.lastError().text(); }
    void run(const QVariantList& values)
    {
        if (!ok)
            return;
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec()) {
            ok = false;
            error = q.lastError().text();
        }
    }
};

bool buildCollection(const QString& path, int items, const QStringList& pictures, QString* error)
{
    Connection conn;
    if (!conn.open(path)) {
        *error = conn.lastError().description;
        return false;
    }
    arq::db::Transaction tx(conn);
    Lcg rnd;
    QList<Bulk*> all;
    Bulk maker(conn, QStringLiteral("INSERT INTO Manufacturer (MFGCode, Description) VALUES (?, ?)"));
    Bulk model(conn, QStringLiteral("INSERT INTO Model (Model, Description) VALUES (?, ?)"));
    Bulk person(conn, QStringLiteral("INSERT INTO Person (seqKey, firstName, lastName, Street1, City, State, Zip, "
                                     "Country, LicenseNo, Known) VALUES (?, ?, ?, ?, ?, 'OH', ?, 'USA', ?, ?)"));
    Bulk item(conn, QStringLiteral("INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo, Importer, "
                                   "ConditionCode, CandR, curValue, dateCurValue, AppraisedBy, Accessory, "
                                   "Nationality, MetalFinish, InsuredValue, Comments) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    Bulk receipt(conn, QStringLiteral("INSERT INTO Receipt (ItemSeqKey, PersonSeqKey, \"Date\", purchPrice) "
                                      "VALUES (?, ?, ?, ?)"));
    Bulk disposition(conn, QStringLiteral("INSERT INTO Disposition (ItemSeqKey, PersonSeqKey, \"Date\", salePrice) "
                                          "VALUES (?, ?, ?, ?)"));
    Bulk picture(conn, QStringLiteral("INSERT INTO Picture (ItemSeqKey, ItemPicture, DateCaptured, PictureNote) "
                                      "VALUES (?, ?, ?, ?)"));
    all = {&maker, &model, &person, &item, &receipt, &disposition, &picture};

    for (int i = 0; i < kManufacturers; ++i)
        maker.run({manufacturer(i), manufacturer(i) + QStringLiteral(" firearms")});
    for (int i = 0; i < kModels; ++i)
        model.run({QStringLiteral("Model %1").arg(i), QStringLiteral("Pattern %1").arg(i)});

    const int persons = std::clamp(items / 15, 5000, 20000);
    const qint64 firstPerson = 100;
    for (int i = 0; i < persons; ++i)
        person.run({firstPerson + i, QStringLiteral("First%1").arg(i % 997), QStringLiteral("Last%1").arg(i),
                    QStringLiteral("%1 Main St").arg(i), QStringLiteral("Springfield"), QStringLiteral("45402"),
                    i % 4 == 0 ? QVariant(QStringLiteral("1-23-456-01-2A-%1").arg(i, 5, 10, QLatin1Char('0')))
                               : QVariant(QString()),
                    i % 4 == 0 ? -1 : 0});

    static const char* const types[] = {"Revolver", "Rifle", "Shotgun", "Pistol", "Scope"};
    static const char* const calibers[] = {".45 Colt", ".30-30", ".38 Special", "12 Gauge", "9mm", ".22 LR"};
    static const char* const grades[] = {"Excellent", "Very Good", "Good", "Fair", "Poor"};
    const qint64 firstItem = conn.scalar(QStringLiteral("SELECT ifnull(max(seqKey), 0) + 1 FROM Firearm")).value().toLongLong();
    for (int i = 0; i < items; ++i) {
        const qint64 key = firstItem + i;
        const QString date
            = QDate(1990, 1, 1).addDays(rnd.below(12000)).toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
        item.run({manufacturer(rnd.below(kManufacturers)), QStringLiteral("Model %1").arg(rnd.below(kModels)),
                  QLatin1String(types[rnd.below(5)]), QLatin1String(calibers[rnd.below(6)]),
                  QStringLiteral("SN-%1").arg(i, 7, 10, QLatin1Char('0')),
                  i % 7 == 0 ? QVariant(QStringLiteral("Century")) : QVariant(),
                  QLatin1String(grades[rnd.below(5)]), i % 3 == 0 ? 1 : 0, double(rnd.below(500000)) / 100.0,
                  date, i % 5 == 0 ? QVariant(QStringLiteral("Bob Appraiser")) : QVariant(), i % 11 == 0 ? 1 : 0,
                  QStringLiteral("United States"), QStringLiteral("Blued"), double(rnd.below(600000)) / 100.0,
                  QStringLiteral("Item %1 of the benchmark collection.").arg(key)});
        if (i % 10 != 9)
            receipt.run({key, firstPerson + rnd.below(persons), date, double(rnd.below(300000)) / 100.0});
        if (i % 5 == 0)
            disposition.run({key, firstPerson + rnd.below(persons),
                             QDate(2020, 1, 1).addDays(rnd.below(1500)).toString(Qt::ISODate)
                                 + QStringLiteral(" 00:00:00"),
                             double(rnd.below(400000)) / 100.0});
        if (i % 10 == 0)
            picture.run({key, pictures.value(i % std::max<qsizetype>(1, pictures.size())), date,
                         QStringLiteral("Picture of item %1").arg(key)});
    }
    for (Bulk* b : all)
        if (!b->ok) {
            *error = b->error;
            return false;
        }
    return tx.commit();
}

// The processor time of this thread, which a busy machine disturbs far less
// than the elapsed time.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The processor time of the whole process (every thread) since it started.
qint64 processCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The load average of the last minute, as uptime shows it.
double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

// Elapsed and processor time of one measured step.
class Stopwatch {
public:
    void start()
    {
        m_cpu = threadCpuNs();
        m_wall.start();
    }
    qint64 wallNs() const { return m_wall.nsecsElapsed(); }
    qint64 cpuNs() const { return threadCpuNs() - m_cpu; }

private:
    QElapsedTimer m_wall;
    qint64 m_cpu = 0;
};

double medianOf(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Figures {
    QList<double> wall, cpu;
    void add(const Stopwatch& w)
    {
        wall << double(w.wallNs()) / 1e6;
        cpu << double(w.cpuNs()) / 1e6;
    }
};

bool report(const char* what, const Figures& f, double aimMs)
{
    const double median = medianOf(f.wall);
    const bool met = median <= aimMs;
    std::printf("%-30s elapsed min %7.1f median %7.1f max %7.1f ms | cpu min %7.1f median %7.1f ms  (%lld runs, aim "
                "%.0f ms: %s)\n",
                what, *std::min_element(f.wall.begin(), f.wall.end()), median,
                *std::max_element(f.wall.begin(), f.wall.end()),
                *std::min_element(f.cpu.begin(), f.cpu.end()), medianOf(f.cpu),
                static_cast<long long>(f.wall.size()), aimMs, met ? "met" : "MISSED");
    return met;
}

int fail(const QString& why)
{
    std::fprintf(stderr, "bench_main_window: %s\n", qPrintable(why));
    return 1;
}

// The peak resident size of the process so far, in megabytes (VmHWM, which
// unlike ru_maxrss starts anew in a process this one starts).
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// A camera-sized JPEG (4000 by 3000) with fine detail, so that decoding it
// costs what a photo costs.
bool writePhoto(const QString& path)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator gen(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | ((x * 255 / 4000) << 16) | ((y * 255 / 3000) << 8) | (gen.generate() & 0x3f);
    }
    return image.save(path, "JPG", 90);
}

// The bare Qt start-up program on the collection: its elapsed time, or a
// negative value when it could not run.
double runQtAnchor(const QString& collection, double* peakMegabytes, double* baseMegabytes, double* cpuMs = nullptr)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/anchor_qt_startup"), {collection});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return -1;
    const QStringList parts = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (parts.size() < 4 || parts[0] != QLatin1String("anchor"))
        return -1;
    *peakMegabytes = parts[2].toDouble();
    *baseMegabytes = parts[3].toDouble();
    if (cpuMs)
        *cpuMs = parts.value(5, QStringLiteral("-1")).toDouble();
    return parts[1].toDouble();
}

// One row inserted and deleted again in bare SQLite, each in autocommit
// (its own commit), on the collection file as it is set up.
bool runSqliteAnchor(const QString& collection, Figures& inserting, Figures& deleting);

// What a process of its own measures: start to first item, first Add,
// first Delete (ms) and its peak memory (MB) before and after the start; the
// start's processor time is the whole process's, from its start.
struct ProcessFigures {
    double start = -1, add = -1, remove = -1, baseMegabytes = 0, peakMegabytes = 0;
    double startCpu = -1, addCpu = -1, removeCpu = -1;   // processor time of the same steps
    double login = -1, loginCpu = -1;                     // the login window's OK (the password check)
    double end = -1, endCpu = -1;                         // File Exit with nothing being typed
};
ProcessFigures runProcess(const QString& folder)
{
    ProcessFigures f;
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--process"), folder});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s", p.readAllStandardError().constData());
        return f;
    }
    const QStringList lines = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    const QStringList parts = lines.first().split(QLatin1Char(' '));
    if (parts.size() < 11 || parts[0] != QLatin1String("process"))
        return f;
    f.start = parts[1].toDouble();
    f.add = parts[2].toDouble();
    f.remove = parts[3].toDouble();
    f.baseMegabytes = parts[4].toDouble();
    f.peakMegabytes = parts[5].toDouble();
    f.startCpu = parts[6].toDouble();
    f.addCpu = parts[7].toDouble();
    f.removeCpu = parts[8].toDouble();
    f.login = parts[9].toDouble();
    f.loginCpu = parts[10].toDouble();
    const QStringList end = lines.last().split(QLatin1Char(' '));
    if (end.size() == 3 && end[0] == QLatin1String("end")) {
        f.end = end[1].toDouble();
        f.endCpu = end[2].toDouble();
    }
    return f;
}

// Turns security on in the data folder's security database and gives it the
// bench's account, its password hashed as the program hashes it; the
// collection's owner has turned off the Basic Instructions at start.
bool setUpLogin(const QString& folder, QString* error)
{
    {
        Connection collection;
        if (!collection.open(QDir(folder).filePath(QStringLiteral("arqb.db")))
            || !collection.execute(QStringLiteral("UPDATE System SET numInstalls = 1"))) {
            *error = collection.lastError().description;
            return false;
        }
        collection.close();
    }
    const QString stored = arq::hashPassword(kBenchPassword);
    Connection c;
    if (stored.isEmpty() || !c.open(QDir(folder).filePath(QStringLiteral("security.db")))) {
        *error = stored.isEmpty() ? QStringLiteral("the password cannot be hashed") : c.lastError().description;
        return false;
    }
    if (!c.execute(QStringLiteral("UPDATE System SET Enabled = 1"))
        || !c.execute(QStringLiteral("DELETE FROM Users WHERE userID = ?"), {kBenchUser})
        || !c.execute(QStringLiteral("INSERT INTO Users (userID, password, accessLevel) VALUES (?, ?, '3')"),
                      {kBenchUser, stored})) {
        *error = c.lastError().description;
        return false;
    }
    c.close();
    return true;
}

// The password check on its own, as the login window makes it: the stored
// hash of the bench's account verified against the typed password.
void reportPasswordCheck(const QString& folder, int runs)
{
    Connection c;
    if (!c.open(QDir(folder).filePath(QStringLiteral("security.db"))))
        return;
    const QString stored
        = c.scalar(QStringLiteral("SELECT password FROM Users WHERE userID = ?"), {kBenchUser}).value().toString();
    c.close();
    Figures checking;
    Stopwatch timer;
    for (int r = 0; r < std::max(3, runs); ++r) {
        timer.start();
        const bool ok = arq::passwordMatches(kBenchPassword, stored);
        checking.add(timer);
        if (!ok)
            return;
    }
    std::printf("password check (%s): elapsed median %.1f ms, cpu median %.1f ms (%lld runs)\n",
                qPrintable(stored.section(QLatin1Char('$'), 1, 3)), medianOf(checking.wall), medianOf(checking.cpu),
                static_cast<long long>(checking.wall.size()));
}

// What the prompts showed besides the dialogs run: "title|text" of each box,
// and the objectNames of the dialogs.
QStringList boxesShown(const arq::ScriptedPrompts& prompts, bool dialogs)
{
    QStringList out;
    for (const arq::PromptRecord& r : prompts.shown())
        if ((r.kind == QLatin1String("dialog")) == dialogs)
            out << (dialogs ? r.defaultValue : r.title + QLatin1Char('|') + r.text);
    return out;
}

// --process: a fresh process runs the program's start as a user meets it
// (the data files checked, the splash, the login window answered with the
// bench's account, the upgrades' checks, the main window loaded and shown on
// its first item), adds an item and deletes it again, and prints its times
// and peak memory. The start is timed from the top of main(), before the
// QApplication, as the bare Qt program times itself.
int processMain(const QString& folder, const QElapsedTimer& sinceMain)
{
    arq::runSession().reset();
    arq::setDataFolder(folder);
    arq::ScriptedPrompts prompts;
    const double baseMegabytes = peakMegabytes();
    double login = -1, loginCpu = -1;
    for (int i = 0; i < 2; ++i)
        prompts.queueDialog([&](QDialog* d) -> int {
            if (auto* window = qobject_cast<frmLogin*>(d)) {
                window->txtUserName->setText(kBenchUser);
                window->txtPassword->setText(kBenchPassword);
                Stopwatch ok;
                ok.start();
                window->cmdOK->click();
                login = double(ok.wallNs()) / 1e6;
                loginCpu = double(ok.cpuNs()) / 1e6;
                return window->result();
            }
            if (auto* splash = qobject_cast<frmSplash*>(d)) {
                splash->cmdOK->click();
                return frmSplash::OkPressed;
            }
            return QDialog::Rejected;
        });
    const arq::StartupOutcome outcome = arq::startProgram();
    const double start = double(sinceMain.nsecsElapsed()) / 1e6;
    const double startCpu = double(processCpuNs()) / 1e6;
    const QStringList boxes = boxesShown(prompts, false);
    if (!outcome.mainWindowShown() || !(arq::loadedMainWindow() != nullptr) || !boxes.isEmpty())
        return fail(QStringLiteral("the process did not start: ") + boxes.join(QStringLiteral(" / ")));
    if (login < 0 || arq::runSession().userId() != kBenchUser
        || boxesShown(prompts, true) != QStringList{QStringLiteral("frmLogin"), QStringLiteral("frmSplash")})
        return fail(QStringLiteral("the process did not log in: ") + boxesShown(prompts, true).join(QLatin1Char(',')));
    frmCollection* w = arq::loadedMainWindow();
    const qint64 shown = w->currentItem().keyOrZero();
    if (shown == 0 || !w->isVisible())
        return fail(QStringLiteral("the process shows no item"));
    Stopwatch timer;
    timer.start();
    arqtest::shellControl<QPushButton>(w, "cmdNew")->click();
    const double add = double(timer.wallNs()) / 1e6;
    const double addCpu = double(timer.cpuNs()) / 1e6;
    if (w->currentItem().keyOrZero() == shown)
        return fail(QStringLiteral("the process did not show its new item"));
    prompts.queueAnswer(arq::Answer::Yes);
    timer.start();
    arqtest::shellControl<QPushButton>(w, "CommandDeleteRecord")->click();
    const double remove = double(timer.wallNs()) / 1e6;
    const double removeCpu = double(timer.cpuNs()) / 1e6;
    std::printf("process %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", start, add, remove, baseMegabytes,
                peakMegabytes(), startCpu, addCpu, removeCpu, login, loginCpu);
    std::fflush(stdout);
    // The run ends as File Exit ends it, with nothing being typed: the main
    // window stores what its windows hold, closes the collection and the
    // lock is let go, so the next round's start finds the files as a clean
    // end left them (after an unclean end it would check every page).
    timer.start();
    arq::endProgram();
    std::printf("end %.1f %.1f\n", double(timer.wallNs()) / 1e6, double(timer.cpuNs()) / 1e6);
    std::fflush(stdout);
    std::_Exit(0);
}

// Rounds of the fresh process, each back to back with the bare Qt program,
// with the load average at each round. Returns whether every round met the
// goal: at most half the bare program's time and at most 1.2 s.
struct ProcessRounds {
    QList<double> start, startCpu, add, addCpu, remove, removeCpu, perItem, login, loginCpu, end, endCpu;
    QList<double> anchor, anchorCpu;
    bool ok = true, met = true;
};
ProcessRounds runProcessRounds(const QString& folder, int rounds, int items)
{
    ProcessRounds out;
    const QString collection = QDir(folder).filePath(QStringLiteral("arqb.db"));
    // The first start of a collection made outside the program runs its
    // one-time steps (the search of every stored date); the rounds measure
    // the starts after it, as a user meets them.
    if (runProcess(folder).start < 0) {
        out.ok = false;
        return out;
    }
    for (int r = 0; r < rounds; ++r) {
        const double load = loadAverage();
        const ProcessFigures pf = runProcess(folder);
        if (pf.start < 0 || QFile::exists(QDir(folder).filePath(QStringLiteral("arquebel.lock")))) {
            out.ok = false;
            return out;
        }
        double anchorPeak = 0, anchorBase = 0, anchorCpu = -1;
        const double anchor = runQtAnchor(collection, &anchorPeak, &anchorBase, &anchorCpu);
        if (anchor < 0) {
            out.ok = false;
            return out;
        }
        out.start << pf.start;
        out.startCpu << pf.startCpu;
        out.add << pf.add;
        out.addCpu << pf.addCpu;
        out.remove << pf.remove;
        out.removeCpu << pf.removeCpu;
        out.login << pf.login;
        out.loginCpu << pf.loginCpu;
        out.end << pf.end;
        out.endCpu << pf.endCpu;
        out.anchor << anchor;
        out.anchorCpu << anchorCpu;
        out.perItem << (pf.peakMegabytes - pf.baseMegabytes) * 1024.0 / double(std::max(1, items));
        const double ratio = pf.start / anchor;
        const bool met = ratio <= 0.5 && pf.start <= 1200;
        out.met = out.met && met;
        std::printf("round %d (load %.2f): start %.1f ms (cpu %.1f, login OK %.1f ms cpu %.1f) | bare Qt %.1f ms "
                    "(cpu %.1f) | ratio %.2f, cpu ratio %.2f (%s) | first Add %.1f ms (cpu %.1f), first Delete "
                    "%.1f ms (cpu %.1f), File Exit %.1f ms (cpu %.1f), peak %.1f MB (%.1f MB before the start)\n",
                    r + 1, load, pf.start, pf.startCpu, pf.login, pf.loginCpu, anchor, anchorCpu, ratio,
                    pf.startCpu / anchorCpu, met ? "met" : "MISSED", pf.add, pf.addCpu, pf.remove, pf.removeCpu,
                    pf.end, pf.endCpu, pf.peakMegabytes, pf.baseMegabytes);
        std::fflush(stdout);
    }
    return out;
}

// --rounds: the fresh-process rounds alone, on a kept data folder.
int roundsMain(const QString& folder, int rounds)
{
    QString error;
    if (!setUpLogin(folder, &error))
        return fail(QStringLiteral("setting up the login: ") + error);
    Connection c;
    if (!c.open(QDir(folder).filePath(QStringLiteral("arqb.db"))))
        return fail(QStringLiteral("cannot open the kept collection"));
    const int items = c.scalar(QStringLiteral("SELECT count(*) FROM Firearm")).value().toInt();
    c.close();
    reportPasswordCheck(folder, rounds);
    const ProcessRounds pr = runProcessRounds(folder, rounds, items);
    if (!pr.ok)
        return fail(QStringLiteral("the process of its own or the bare Qt program did not run"));
    std::printf("process of its own: start median %.1f ms (cpu %.1f) | bare Qt median %.1f ms (cpu %.1f) | every "
                "round at most 0.50 and 1200 ms: %s\n",
                medianOf(pr.start), medianOf(pr.startCpu), medianOf(pr.anchor), medianOf(pr.anchorCpu),
                pr.met ? "met" : "MISSED");
    return pr.met ? 0 : 2;
}

bool runSqliteAnchor(const QString& collection, Figures& inserting, Figures& deleting)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(collection.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    Stopwatch timer;
    bool ok = true;
    timer.start();
    ok = sqlite3_exec(db, "INSERT INTO Firearm (Manufacturer) VALUES ('New Item')", nullptr, nullptr, nullptr)
         == SQLITE_OK;
    inserting.add(timer);
    const std::string remove = "DELETE FROM Firearm WHERE seqKey = " + std::to_string(sqlite3_last_insert_rowid(db));
    timer.start();
    ok = sqlite3_exec(db, remove.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    deleting.add(timer);
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (argc > 2 && QByteArray(argv[1]) == "--process") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return processMain(QString::fromLocal8Bit(argv[2]), sinceMain);
    }
    if (argc > 2 && QByteArray(argv[1]) == "--rounds") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return roundsMain(QString::fromLocal8Bit(argv[2]), argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 5);
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100000;
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;

    editingtest::EditingHarness h;
    if (!h.fx->ok())
        return fail(h.fx->error());
    Stopwatch timer;
    timer.start();
    QString error;
    if (!buildCollection(h.fx->collectionPath(), items, h.fx->data.picturePaths, &error))
        return fail(QStringLiteral("building the collection: ") + error);
    std::printf("collection of %d items built in %.1f s\n", items + int(h.fx->data.items.size()),
                double(timer.wallNs()) / 1e9);
    const double baseMegabytes = peakMegabytes();
    // ARQ_BENCH_KEEP=<folder>: a copy of the built data folder stays there, so
    // that "--process <folder>" can be run again on its own (under a profiler).
    const QString keep = qEnvironmentVariable("ARQ_BENCH_KEEP");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        for (const QString& name : {QStringLiteral("arqb.db"), QStringLiteral("security.db")}) {
            QFile::remove(QDir(keep).filePath(name));
            if (!QFile::copy(QDir(h.fx->path()).filePath(name), QDir(keep).filePath(name)))
                return fail(QStringLiteral("cannot keep a copy of ") + name + QStringLiteral(" in ") + keep);
        }
    }

    // (1) Start to the first item: a new window and its load, on open connections.
    Figures opening, firstAdding, firstDeleting, qtAnchor;
    double anchorMegabytes = 0, anchorBaseMegabytes = 0;
    for (int r = 0; r < runs; ++r) {
        if ((arq::loadedMainWindow() != nullptr))
            arq::unloadMainWindow();   // closes the database
        if (!h.fx->openConnections())
            return fail(QStringLiteral("cannot open the connections"));
        // The journal the program's own open sets on both files.
        arq::useDurableJournal(*h.fx->databases().adoSecurityConn);
        arq::useDurableJournal(*h.fx->databases().adoMainConn);
        h.fx->session().setAccessLevel(QStringLiteral("3"));
        timer.start();
        frmCollection* f = arqtest::programMainWindow();
        const bool loaded = f->load();
        opening.add(timer);
        if (!loaded)
            return fail(QStringLiteral("the window did not load: ") + f->lastLoadError());
        // The first write actions after the start: an Add, and its Delete.
        const qint64 shown = h.currentKey();
        timer.start();
        arqtest::shellControl<QPushButton>(f, "cmdNew")->click();
        firstAdding.add(timer);
        if (h.currentKey() == shown)
            return fail(QStringLiteral("the first Add did not show its item"));
        h.prompts.queueAnswer(arq::Answer::Yes);
        timer.start();
        arqtest::shellControl<QPushButton>(f, "CommandDeleteRecord")->click();
        firstDeleting.add(timer);
        // The bare Qt start-up program, back to back with this start.
        const double anchor = runQtAnchor(h.fx->collectionPath(), &anchorMegabytes, &anchorBaseMegabytes);
        if (anchor < 0)
            return fail(QStringLiteral("the bare Qt start-up program did not run"));
        qtAnchor.wall << anchor;
        qtAnchor.cpu << anchor;
    }
    const double openedMegabytes = peakMegabytes();
    std::printf("the window's connection: journal_mode=%s synchronous=%d\n",
                qPrintable(h.value(QStringLiteral("PRAGMA journal_mode")).toString()),
                h.value(QStringLiteral("PRAGMA synchronous")).toInt());
    frmCollection* w = h.w();
    if (arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count() != items + h.fx->data.items.size())
        return fail(QStringLiteral("the selector lists %1 entries").arg(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count()));

    w->SSTab1->setCurrentIndex(1);
    w->show();
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w))
        return fail(QStringLiteral("the window is not active"));
    h.prompts.clear();

    // (2) An item switch through the selector.
    Figures switching;
    Lcg rnd;
    const int entries = arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count();
    for (int r = 0; r < runs * 4; ++r) {
        const int index = rnd.below(entries);
        const auto key = arq::keyOfItemCaption(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->itemText(index));
        timer.start();
        w->setItemSelectListIndex(index);
        switching.add(timer);
        if (!key || h.currentKey() != *key)
            return fail(QStringLiteral("the switch to entry %1 did not load its item").arg(index));
    }

    // (2b) What every item switch adds: the open windows asked for values
    // typed and not stored, with none pending.
    Figures askingPending;
    for (int r = 0; r < runs * 4; ++r) {
        timer.start();
        const bool nothingStopped = w->storeBeforeLeavingItem();
        askingPending.add(timer);
        if (!nothingStopped)
            return fail(QStringLiteral("a value was pending before the switch"));
    }

    // (3) The go-to by bar code.
    Figures goingTo;
    for (int r = 0; r < runs * 4; ++r) {
        const int index = rnd.below(entries);
        const auto key = arq::keyOfItemCaption(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->itemText(index));
        arqtest::descriptionControl<QLineEdit>(w, "txtGoTo")->setText(QString::number(key.value_or(0)));
        timer.start();
        arqtest::descriptionControl<QPushButton>(w, "cmdBarCodeScan")->click();
        goingTo.add(timer);
        if (!key || h.currentKey() != *key || arqtest::shellControl<QComboBox>(w, "comboItemSelect")->currentIndex() != index)
            return fail(QStringLiteral("the go-to %1 did not show its item").arg(key.value_or(0)));
    }

    // (4) Add, Duplicate and Delete; each new item is deleted again.
    Figures adding, duplicating, deleting;
    auto deleteShown = [&](qint64 key) -> bool {
        h.prompts.queueAnswer(arq::Answer::Yes);
        timer.start();
        arqtest::shellControl<QPushButton>(w, "CommandDeleteRecord")->click();
        deleting.add(timer);
        return h.count(QStringLiteral("SELECT count(*) FROM Firearm WHERE seqKey = ?"), {key}) == 0
               && arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count() == entries;
    };
    for (int r = 0; r < runs; ++r) {
        w->setItemSelectListIndex(rnd.below(entries));
        const qint64 before = h.currentKey();
        timer.start();
        arqtest::shellControl<QPushButton>(w, "cmdNew")->click();
        adding.add(timer);
        const qint64 added = h.currentKey();
        if (added == before || arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count() != entries + 1
            || !arqtest::shellControl<QComboBox>(w, "comboItemSelect")->currentText().startsWith(QStringLiteral("New Item")))
            return fail(QStringLiteral("the new item is not shown"));
        if (!deleteShown(added))
            return fail(QStringLiteral("the new item was not deleted"));

        w->setItemSelectListIndex(rnd.below(entries));
        const qint64 original = h.currentKey();
        timer.start();
        arqtest::shellControl<QPushButton>(w, "cmdDuplicate")->click();
        duplicating.add(timer);
        const qint64 copy = h.currentKey();
        if (copy == original || arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count() != entries + 1)
            return fail(QStringLiteral("the copy is not shown"));
        if (!deleteShown(copy))
            return fail(QStringLiteral("the copy was not deleted"));
    }

    if (h.prompts.texts().size() != 2 * runs)
        return fail(QStringLiteral("unexpected prompts: ") + h.prompts.texts().join(QStringLiteral(" | ")));
    h.prompts.clear();

    // (4b) Duplicates in a row, each copy of the one shown before it; the
    // copies stay until the run ends, then are deleted untimed.
    constexpr int kDuplicatesInARow = 1500;
    Figures duplicatingInARow;
    QList<qint64> copies;
    const qint64 storedItems = h.count(QStringLiteral("SELECT count(*) FROM Firearm"));
    w->setItemSelectListIndex(rnd.below(entries));
    for (int r = 0; r < kDuplicatesInARow; ++r) {
        const qint64 original = h.currentKey();
        timer.start();
        arqtest::shellControl<QPushButton>(w, "cmdDuplicate")->click();
        duplicatingInARow.add(timer);
        const qint64 copy = h.currentKey();
        if (copy == original || arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count() != entries + r + 1)
            return fail(QStringLiteral("copy %1 of the run is not shown").arg(r + 1));
        copies << copy;
    }
    if (!h.prompts.texts().isEmpty())
        return fail(QStringLiteral("unexpected prompts: ") + h.prompts.texts().join(QStringLiteral(" | ")));
    for (const qint64 copy : std::as_const(copies)) {
        arqtest::descriptionControl<QLineEdit>(w, "txtGoTo")->setText(QString::number(copy));
        arqtest::descriptionControl<QPushButton>(w, "cmdBarCodeScan")->click();
        if (h.currentKey() != copy)
            return fail(QStringLiteral("the go-to %1 did not show the copy").arg(copy));
        h.prompts.queueAnswer(arq::Answer::Yes);
        arqtest::shellControl<QPushButton>(w, "CommandDeleteRecord")->click();
    }
    if (h.count(QStringLiteral("SELECT count(*) FROM Firearm")) != storedItems
        || arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count() != entries)
        return fail(QStringLiteral("the copies of the run were not all deleted"));
    if (h.prompts.texts().size() != kDuplicatesInARow)
        return fail(QStringLiteral("unexpected prompts: ") + h.prompts.texts().join(QStringLiteral(" | ")));
    h.prompts.clear();

    // (5) A Manufacturer write: a new maker typed, the field left.
    Figures writing;
    for (int r = 0; r < runs; ++r) {
        const qint64 key = h.currentKey();
        const QString maker = QStringLiteral("Bench Maker %1").arg(r);
        editingtest::typeInto(arqtest::descriptionControl<QComboBox>(w, "ComboManufacturer"), maker);
        timer.start();
        editingtest::leave(w);
        writing.add(timer);
        if (h.value(QStringLiteral("SELECT Manufacturer FROM Firearm WHERE seqKey = ?"), {key}).toString() != maker)
            return fail(QStringLiteral("the Manufacturer was not stored"));
        if (h.currentKey() != key || arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count() != entries)
            return fail(QStringLiteral("the selector was not rebuilt on the item"));
    }
    if (!h.prompts.texts().isEmpty())
        return fail(QStringLiteral("unexpected prompts: ") + h.prompts.texts().join(QStringLiteral(" | ")));
    const double usedMegabytes = peakMegabytes();

    // (6) List Edits on a list of 100,000 rows (the Model list, topped up).
    constexpr int kListRows = 100000;
    {
        arq::db::Transaction tx(h.conn());
        Bulk model(h.conn(), QStringLiteral("INSERT INTO Model (Model, Description) VALUES (?, ?)"));
        const qint64 have = h.count(QStringLiteral("SELECT count(*) FROM Model"));
        for (qint64 i = have; i < kListRows; ++i)
            model.run({QStringLiteral("List model %1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Listed")});
        if (!model.ok || !tx.commit())
            return fail(QStringLiteral("topping up the Model list: ") + model.error);
        if (const arq::db::ReadDone read = w->lookupLists().recordset(arq::LookupList::Model)->requery(); read.failed())
            return fail(QStringLiteral("reading the Model list: ") + read.error().description);
    }
    w->SSTab1->setCurrentIndex(4);
    QApplication::processEvents();
    Figures listing;
    for (int r = 0; r < runs; ++r) {
        w->tabListEdits->cmbSelectTable->setCurrentIndex(w->tabListEdits->cmbSelectTable->findText(QStringLiteral("Appraiser")));
        w->tabListEdits->selectTableClick();
        QApplication::processEvents();
        timer.start();
        w->tabListEdits->cmbSelectTable->setCurrentIndex(w->tabListEdits->cmbSelectTable->findText(QStringLiteral("Model")));
        w->tabListEdits->selectTableClick();
        w->tabListEdits->DataGridTableEdits->repaint();
        listing.add(timer);
        if (w->tabListEdits->listCaption() != QStringLiteral("Model") || !w->tabListEdits->shownRecordset()
            || w->tabListEdits->shownRecordset()->recordCount() < kListRows)
            return fail(QStringLiteral("List Edits does not show the Model list"));
    }
    w->SSTab1->setCurrentIndex(1);
    QApplication::processEvents();

    // (7) The thumbnails window on 60 twelve-megapixel photos of one item.
    constexpr int kPhotos = 60;
    QTemporaryDir photoDir;
    const QString photo = photoDir.filePath(QStringLiteral("photo.jpg"));
    if (!writePhoto(photo))
        return fail(QStringLiteral("cannot write the photo"));
    {
        const qint64 key = h.currentKey();
        arq::db::Transaction tx(h.conn());
        Bulk picture(h.conn(), QStringLiteral("INSERT INTO Picture (ItemSeqKey, ItemPicture, DateCaptured, "
                                              "PictureNote) VALUES (?, ?, '2020-01-01', 'Photo')"));
        for (int i = 0; i < kPhotos; ++i) {
            const QString copy = photoDir.filePath(QStringLiteral("photo%1.jpg").arg(i));
            QFile::copy(photo, copy);
            picture.run({key, QDir::toNativeSeparators(copy)});
        }
        if (!picture.ok || !tx.commit())
            return fail(QStringLiteral("adding the photos: ") + picture.error);
    }
    Figures thumbsShown, thumbsFilled;
    for (int r = 0; r < runs; ++r) {
        Stopwatch filled;
        timer.start();
        filled.start();
        frmPicThumbs window(*w);
        window.show();
        QApplication::processEvents();
        thumbsShown.add(timer);
        auto allFilled = [&window] {
            for (QLabel* cell : window.picThumbs)
                if (cell->pixmap().isNull())
                    return false;
            return true;
        };
        QElapsedTimer limit;
        limit.start();
        while (!allFilled() && limit.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        thumbsFilled.add(filled);
        if (!allFilled())
            return fail(QStringLiteral("the thumbnails were not all drawn"));
    }

    const double peak = peakMegabytes();
    std::printf("peak memory: %.1f MB after building, %.1f MB after opening, %.1f MB after the item actions, "
                "%.1f MB at the end; %.2f KB per item above the built collection\n",
                baseMegabytes, openedMegabytes, usedMegabytes, peak,
                (usedMegabytes - baseMegabytes) * 1024.0 / double(std::max(1, items)));

    // The anchors and the process of its own, after the actions above.
    Figures sqliteInserting, sqliteDeleting;
    for (int r = 0; r < runs; ++r)
        if (!runSqliteAnchor(h.fx->collectionPath(), sqliteInserting, sqliteDeleting))
            return fail(QStringLiteral("the bare SQLite insert did not run"));
    // Security on from here (the window above writes back its own switch
    // when it closes).
    if (!setUpLogin(h.fx->path(), &error))
        return fail(QStringLiteral("setting up the login: ") + error);
    reportPasswordCheck(h.fx->path(), runs);
    const ProcessRounds pr = runProcessRounds(h.fx->path(), runs, items);
    if (!pr.ok)
        return fail(QStringLiteral("the process of its own or the bare Qt program did not run"));
    const double ratio = medianOf(opening.wall) / medianOf(qtAnchor.wall);
    std::printf("bare Qt start-up program: median %.1f ms, peak %.1f MB (%.2f KB per item); our start in this "
                "process / it = %.2f\n",
                medianOf(qtAnchor.wall), anchorMegabytes,
                (anchorMegabytes - anchorBaseMegabytes) * 1024.0 / double(std::max(1, items)), ratio);
    std::printf("process of its own: start median %.1f ms (cpu %.1f), login OK median %.1f ms (cpu %.1f), first Add "
                "median %.1f ms (cpu %.1f), first Delete median %.1f ms (cpu %.1f), File Exit median %.1f ms (cpu %.1f), "
                "%.2f KB per item (aim 0.50: %s); "
                "bare Qt median %.1f ms (cpu %.1f); every round at most 0.50 of it and 1200 ms: %s\n",
                medianOf(pr.start), medianOf(pr.startCpu), medianOf(pr.login), medianOf(pr.loginCpu),
                medianOf(pr.add), medianOf(pr.addCpu), medianOf(pr.remove), medianOf(pr.removeCpu),
                medianOf(pr.end), medianOf(pr.endCpu), medianOf(pr.perItem), medianOf(pr.perItem) <= 0.5 ? "met" : "MISSED", medianOf(pr.anchor),
                medianOf(pr.anchorCpu), pr.met ? "met" : "MISSED");
    report("bare SQLite insert + commit", sqliteInserting, 30);
    report("bare SQLite delete + commit", sqliteDeleting, 30);

    bool met = ratio <= 0.5 && pr.met && medianOf(pr.perItem) <= 0.5;
    met = report("start to first item", opening, 1200) && met;
    met = report("first Add after the start", firstAdding, 30) && met;
    met = report("first Delete after the start", firstDeleting, 30) && met;
    met = report("selector switch", switching, 10) && met;
    report("values asked before a switch", askingPending, 1);
    met = report("go-to by bar code", goingTo, 10) && met;
    met = report("Add item", adding, 20) && met;
    met = report("Duplicate item", duplicating, 20) && met;
    met = report("Delete item", deleting, 20) && met;
    met = report("1,500 Duplicates in a row", duplicatingInARow, 20) && met;
    // The slowest with its processor time (little of it: a wait, on the disk
    // or a busy machine), and how many went over the aim.
    const auto slowestAt = std::max_element(duplicatingInARow.wall.begin(), duplicatingInARow.wall.end());
    const double slowest = *slowestAt;
    std::printf("%-30s slowest of %lld %.1f ms (cpu %.1f; number %lld; %lld over 100 ms; aim 100 ms: %s)\n",
                "1,500 Duplicates in a row", static_cast<long long>(duplicatingInARow.wall.size()), slowest,
                duplicatingInARow.cpu.at(slowestAt - duplicatingInARow.wall.begin()),
                static_cast<long long>(slowestAt - duplicatingInARow.wall.begin() + 1),
                static_cast<long long>(std::count_if(duplicatingInARow.wall.begin(), duplicatingInARow.wall.end(),
                                                     [](double ms) { return ms > 100; })),
                slowest <= 100 ? "met" : "MISSED");
    met = slowest <= 100 && met;
    met = report("Manufacturer write + selector", writing, 30) && met;
    met = report("List Edits, 100,000 rows", listing, 100) && met;
    met = report("thumbnails window shown", thumbsShown, 100) && met;
    report("thumbnails all drawn", thumbsFilled, 1000);
    return met ? 0 : 2;
}
