// The program in its own process, ended while a grid cell or a box is still
// being typed in (no Enter): by File Exit, or by the system (SIGTERM,
// SIGHUP, SIGINT). The cell is stored before the collection closes, a value
// typed in the line that adds a row as one new row, with nothing told. When
// the grid refuses its value, File Exit tells it as the grid tells it; at a
// signal no one may be there to answer a box, so it is written to the update
// log and the end goes on at once. The program ends with status 0, the lock
// let go and the collection whole. Every window with an editable grid is
// played (the history windows opened from the main window's buttons and the
// List Edits page), and the custom-field windows' boxes.
//
// A value typed in while another program (a real process) reads the
// collection, in a Description, Receipt or Disposition field, the Receipt's
// party chosen in its list and not yet confirmed, a custom-field heading, a
// List Edits cell, a history window's cell, or a Serial No. left for the
// help window: File Exit or the main window's close box cannot save it, so
// the program stays open with the value in its field or cell and says so
// once, holding no lock afterwards and saving nothing behind the owner's
// back; Exit again once that program is done saves it and ends. The
// system's end (SIGTERM) still ends the program, the value in the update
// log with the field or window and the item.
#include "app/end_on_signal.h"
#include "app/startup.h"
#include "core/core_test_helpers.h"
#include "core/current_item.h"
#include "core/frmUtilities.h"
#include "core/frmUtilityProgress.h"
#include "core/rules/file_checks.h"
#include "core/rules/instance_lock.h"
#include "lookups/list_edits_page.h"
#include "main_window/description_page.h"
#include "main_window/frmCollection.h"
#include "main_window/tab_switch.h"
#include "transactions/party_page.h"
#include "platform/data_folder.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/prompt.h"
#include "platform/refused_value.h"
#include "platform/request_runner.h"
#include "platform/session.h"
#include "platform/widgets/owner_close.h"
#include "platform/widgets/recordset_model.h"
#include "main_window/help/help_viewer.h"
#include "support/fixtures.h"
#include "support/outside_sqlite.h"
#include "support/program_window.h"
#include "support/shell_controls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

const char* kCaseVariable = "ARQ_EXIT_CELL_CASE";
const char* kFolderVariable = "ARQ_EXIT_CELL_FOLDER";
const char* kHeldVariable = "ARQ_EXIT_HELD";

void tell(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// What the child plays: the window, the item shown when it opens, the grid
// row (by its key) and column, the text typed, and how the program ends.
struct CellCase {
    QString window;   // "FieldTrip", "Ammo", "WishList", "DataSheet", "Accessories", "ListEdits",
                      // "CustomFields", "CustomHeadings" (the items'), "ReceiptHeadings", the tabs
                      // "Description", "Receipt", "Disposition", "ReceiptParty" (the name list),
                      // "HelpSerial" (the Description tab, then the help window opened)
    qint64 item = 0;  // the item selected in the main window first; 0 keeps the one shown
    QString keyColumn;
    qint64 key = 0;   // 0: the grid's line that adds a row
    QString column;
    QString typed;
    QString ending;   // "exit", "SIGTERM", "SIGHUP", "SIGINT"

    QString encode() const
    {
        return QStringList{window, QString::number(item), keyColumn, QString::number(key), column, typed, ending}
            .join(QLatin1Char('|'));
    }
    static CellCase decode(const QString& text)
    {
        const QStringList p = text.split(QLatin1Char('|'));
        return {p.value(0), p.value(1).toLongLong(), p.value(2), p.value(3).toLongLong(), p.value(4), p.value(5),
                p.value(6)};
    }
};

// The top-level window of that name on screen, or nullptr.
QWidget* shownWindow(const QString& name)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == name && top->isVisible())
            return top;
    return nullptr;
}

// Opens the case's window as the owner does, from the main window, and
// returns the grid the cell is typed in, or the custom-field window's box
// (the headings' window opened from it by its button; nullptr when it did
// not open).
QWidget* openTarget(frmCollection* w, const CellCase& c)
{
    const struct {
        const char* window;
        QWidget* page;
        int tab;
    } tabs[] = {{"Description", w->tabDescription, arq::TabDescription},
                {"HelpSerial", w->tabDescription, arq::TabDescription},
                {"Receipt", w->tabReceipt, arq::TabReceipt},
                {"ReceiptParty", w->tabReceipt, arq::TabReceipt},
                {"Disposition", w->tabDisposition, arq::TabDisposition}};
    for (const auto& t : tabs) {
        if (c.window != QLatin1String(t.window))
            continue;
        w->SSTab1->setCurrentIndex(t.tab);
        if (auto* combo = t.page->findChild<QComboBox*>(c.column))
            return combo;
        return t.page->findChild<QLineEdit*>(c.column);
    }
    if (c.window == QLatin1String("ListEdits")) {
        w->SSTab1->setCurrentWidget(w->tabListEdits);
        QComboBox* lists = w->tabListEdits->cmbSelectTable;
        lists->setCurrentIndex(lists->findText(QStringLiteral("MetalFinish")));
        emit lists->activated(lists->currentIndex());
        return w->tabListEdits->DataGridTableEdits;
    }
    // The history windows: the button that opens each (on the Description
    // tab, the Wish List above the tabs), the window and its editable grid.
    const struct {
        const char* window;
        const char* button;
        const char* windowName;
        const char* grid;
    } histories[] = {
        {"FieldTrip", "cmdFieldItem", "frmMaintGridArray", "DataGrid1"},
        {"Ammo", "cmdAmmoHistory", "frmMaintGridArray3", "DataGrid1"},
        {"DataSheet", "cmdDataSheetItem", "frmGridForm", "DataGrid1"},
        {"Accessories", "cmdAccessories", "frmGridArrayAdd", "DataGrid2"},
        {"WishList", "cmdWishlist", "frmMaintGridArrayPrint", "DataGrid1"},
        {"CustomFields", "cmdCustomFirearm", "frmCustomFirearmFields", nullptr},
        {"CustomHeadings", "cmdCustomFirearm", "frmCustomFirearmFields", nullptr},
        {"ReceiptHeadings", "cmdCustomReceipt", "frmCustomReceiptFields", nullptr},
    };
    w->SSTab1->setCurrentWidget(w->tabDescription);
    for (const auto& h : histories) {
        if (c.window != QLatin1String(h.window))
            continue;
        auto* button = w->findChild<QPushButton*>(QLatin1String(h.button));
        if (!button)
            return nullptr;
        button->click();
        QWidget* window = shownWindow(QLatin1String(h.windowName));
        if (window && c.window.endsWith(QLatin1String("Headings"))) {
            auto* headings = window->findChild<QPushButton*>(QStringLiteral("cmdColumnHeadings"));
            if (!headings)
                return nullptr;
            headings->click();
            window = shownWindow(QString::fromLatin1(h.windowName).replace(QLatin1String("Fields"),
                                                                           QLatin1String("Headings")));
        }
        if (!window)
            return nullptr;
        return h.grid ? static_cast<QWidget*>(window->findChild<QTableView*>(QLatin1String(h.grid)))
                      : window->findChild<QLineEdit*>(c.column);
    }
    return nullptr;
}

// Makes the target's window the active one, with the focus in the target.
bool focusIn(QWidget* target)
{
    QWidget* window = target->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    target->setFocus();
    return true;
}

// Types the case's text over what the box holds.
bool typeInto(QLineEdit* box, const CellCase& c)
{
    box->selectAll();
    QTest::keyClicks(box, c.typed);
    return box->text() == c.typed;
}

// Starts typing the case's text into its grid cell, without Enter; false
// when the grid has no such cell or no editor opened.
bool startTypingInCell(QTableView* grid, const CellCase& c)
{
    auto* model = qobject_cast<arq::db::RecordsetModel*>(grid->model());
    arq::db::Recordset* rs = model ? model->recordset() : nullptr;
    if (!rs)
        return false;
    const int keyField = rs->fieldIndex(c.keyColumn);
    const int field = rs->fieldIndex(c.column);
    if (keyField < 0 || field < 0)
        return false;
    int row = -1;
    for (int r = 0; r < model->rowCount() && row < 0; ++r)
        if (c.key == 0 ? model->isNewRowLine(r) : rs->valueAt(r, keyField).toLongLong() == c.key)
            row = r;
    if (row < 0 || !focusIn(grid))
        return false;
    const QModelIndex cell = model->index(row, field);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
    return editor && typeInto(editor, c);
}

// Types the case's text, or, in a party's name list, moves down to the next
// name without confirming it. The Serial No. typed, the help window is
// opened (Help > Contents) and made the active window.
bool startTyping(QWidget* target, const CellCase& c)
{
    if (auto* grid = qobject_cast<QTableView*>(target))
        return startTypingInCell(grid, c);
    if (auto* names = qobject_cast<QComboBox*>(target)) {
        const QString before = names->currentText();
        if (!focusIn(names))
            return false;
        QTest::keyClick(names, Qt::Key_Down);
        return names->currentText() != before;
    }
    auto* box = qobject_cast<QLineEdit*>(target);
    if (!box || !focusIn(box) || !typeInto(box, c))
        return false;
    if (c.window != QLatin1String("HelpSerial"))
        return true;
    arqtest::shellControl<QAction>(arq::loadedMainWindow(), "mnuContents")->trigger();
    QWidget* help = arq::frmHelp::current();
    return help && QTest::qWaitForWindowActive(help) && QApplication::activeWindow() == help;
}

// Three values in three windows, each still in its field (no Enter, no
// leaving): a Field Trips cell, the first custom field heading, and the
// Serial No. in the main window, the one active at the end.
bool typeThree(frmCollection* w, const CellCase& c)
{
    const struct {
        const char* window;
        const char* keyColumn;
        const char* column;
        QString typed;
    } three[] = {{"FieldTrip", "fieldTripID", "Location", QStringLiteral("South Range")},
                 {"CustomHeadings", "", "txtCustomHeading_0", QStringLiteral("Barrel Length")},
                 {"Description", "", "txtSerialNumber", c.typed}};
    for (const auto& t : three) {
        CellCase one = c;
        one.window = QLatin1String(t.window);
        one.keyColumn = QLatin1String(t.keyColumn);
        one.column = QLatin1String(t.column);
        one.typed = t.typed;
        QWidget* target = openTarget(w, one);
        if (!target || !startTyping(target, one))
            return false;
    }
    return true;
}

// The prompts of the child: each message shown once the typing began is
// told at once ("message: " and the text, its line breaks as "\n"), marked
// when the collection was already closed as it was shown.
class ChildPrompts : public arq::ScriptedPrompts {
public:
    bool typing = false;
    // Each message is shown in a real box for a moment, taking the focus
    // as the program's own boxes do.
    bool shownInBox = false;
    arq::Answer message(const QString& text, arq::Buttons buttons, arq::Icon icon, const QString& title) override
    {
        if (shownInBox) {
            QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, QApplication::activeWindow());
            QTimer::singleShot(300, &box, &QDialog::accept);
            box.exec();
        }
        if (typing) {
            const arq::db::Connection* conn = arq::runSession().connection();
            tell(QStringLiteral("message: ") + QString(text).replace(QLatin1Char('\n'), QStringLiteral("\\n"))
                 + (conn && conn->isOpen() ? QString() : QStringLiteral(" [the collection was closed]")));
        }
        return ScriptedPrompts::message(text, buttons, icon, title);
    }
};

// The child: the program as main() runs it, on the data folder the test
// made. Once the main window shows, it opens the case's window, types into
// the cell and then chooses File Exit, or says "ready" for the signal; it
// says "ended" when main() would return.
int runChild(int argc, char** argv, const CellCase& c, const QString& folder)
{
    QApplication a(argc, argv);
    arq::setDataFolder(folder);
    arq::endOnSignals();
    ChildPrompts prompts;
    arqtest::queueSplashOk(prompts);
    const arq::StartupOutcome outcome = arq::startProgram();
    if (!outcome.mainWindowShown())
        return 93;
    QTimer::singleShot(0, [&prompts, c] {
        frmCollection* w = arq::loadedMainWindow();
        if (c.item && !w->selectItemOfKey(c.item)) {
            tell(QStringLiteral("no item"));
            return;
        }
        QWidget* target = openTarget(w, c);
        prompts.typing = true;
        if (!target || !startTyping(target, c)) {
            tell(QStringLiteral("no cell"));
            return;
        }
        if (c.ending == QLatin1String("exit")) {
            // A value refused stops the end: the system's end then goes on.
            if (arqtest::chooseExit(w))
                ::raise(SIGTERM);
        } else {
            tell(QStringLiteral("ready"));
        }
    });
    const int status = arq::runEventLoop();
    arq::endProgram();
    tell(QStringLiteral("ended"));
    return status;
}

const QString kHeldSerial = QStringLiteral("SN-HELD-7");

// What the target shows: the box's text, or the text of the grid's open
// cell editor ("no editor" when none is open).
QString shownIn(QWidget* target)
{
    if (auto* names = qobject_cast<QComboBox*>(target))
        return names->currentText();
    if (auto* grid = qobject_cast<QTableView*>(target)) {
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        return editor ? editor->text() : QStringLiteral("no editor");
    }
    return static_cast<QLineEdit*>(target)->text();
}

// The child of a collection held by another program: types the case's
// text into its box or grid cell (the item it names selected first) and
// says "typed", the key of the item shown and what the box shows; then, at
// each line "exit" on its standard input, chooses File Exit, at each line
// "close" closes the main window as the window system does when its close
// box is clicked, at a line "compact", "clear" or "restore" chooses that
// utility in the utilities window (answering Yes to what it asks), and, while the main window stays, says "stays" and what the box
// or cell shows (a history window's cell once the owner has looked at its
// window).
int runHeldChild(int argc, char** argv, const CellCase& c, const QString& folder)
{
    QApplication a(argc, argv);
    arq::setDataFolder(folder);
    arq::endOnSignals();
    ChildPrompts prompts;
    arqtest::queueSplashOk(prompts);
    if (!arq::startProgram().mainWindowShown())
        return 93;
    prompts.shownInBox = true;
    QPointer<QWidget> target;
    QTimer::singleShot(0, [&] {
        frmCollection* w = arq::loadedMainWindow();
        if (c.item && !w->selectItemOfKey(c.item)) {
            tell(QStringLiteral("no item"));
            return;
        }
        if (c.window == QLatin1String("Nothing")) {
            // Nothing typed: the requests alone.
            prompts.typing = true;
            tell(QStringLiteral("typed %1 nothing").arg(w->currentItem().keyOrZero()));
            return;
        }
        if (c.window == QLatin1String("Three")) {
            if (!typeThree(w, c)) {
                tell(QStringLiteral("no field"));
                return;
            }
            prompts.typing = true;
            tell(QStringLiteral("typed %1 three").arg(w->currentItem().keyOrZero()));
            return;
        }
        target = openTarget(w, c);
        // What is told from the Exit on (Help > Contents says how to reach
        // the help first).
        if (!target || !startTyping(target, c)) {
            tell(QStringLiteral("no field"));
            return;
        }
        prompts.typing = true;
        tell(QStringLiteral("typed %1 %2").arg(w->currentItem().keyOrZero()).arg(shownIn(target)));
    });
    // Says "waiting" once the close's waiting window waits for another
    // program after a request.
    QTimer waiting;
    waiting.setInterval(20);
    QObject::connect(&waiting, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<frmUtilityProgress*>(top); p && p->isVisible() && p->lblWaiting->isVisible()) {
                waiting.stop();
                tell(QStringLiteral("waiting"));
            }
    });
    // The request decided (nothing under way any more) with the main
    // window still shown: "stays" and what the box or cell shows.
    QTimer decided;
    decided.setInterval(20);
    int idleTicks = 0;
    QObject::connect(&decided, &QTimer::timeout, [&] {
        const QPointer<frmCollection> w = arq::loadedMainWindow();
        if (!w || !w->isVisible()) {
            decided.stop();
            return;
        }
        // Decided for a fifth of a second: no request runs or waits, the
        // value's own window's close (its store and its box) included.
        const QWidget* valueWindow = target ? target->window() : nullptr;
        const auto* ownClose = valueWindow ? valueWindow->findChild<arq::OwnerClose*>() : nullptr;
        if (w->requestState() != frmCollection::RequestState::Idle || w->session().requests().busy()
            || (ownClose && ownClose->underWay())) {
            idleTicks = 0;
            return;
        }
        if (++idleTicks < 10)
            return;
        decided.stop();
        // The owner looks at the window holding the value (a history
        // window), then goes back to the main window.
        if (QWidget* own = target ? target->window() : nullptr; own && own != w.data()) {
            own->activateWindow();
            const bool looked = QTest::qWaitForWindowActive(own);
            w->activateWindow();
            if (!looked || !QTest::qWaitForWindowActive(w))
                tell(QStringLiteral("not activated"));
        }
        tell(QStringLiteral("stays ") + (target ? shownIn(target) : QStringLiteral("three")));
    });
    // The close the window system sends for the close box: a close event to
    // the main window's platform window, not asked by the program (which
    // makes it a spontaneous one for the widget).
    const auto closeBox = [] {
        if (frmCollection* w = arq::loadedMainWindow()) {
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            QCoreApplication::sendEvent(w->windowHandle(), &close);
        }
    };
    const auto exitChosen = [] {
        if (frmCollection* w = arq::loadedMainWindow())
            arqtest::shellControl<QAction>(w, "mnuExit")->trigger();
    };
    // The window holding the value (a custom or history window): its own
    // close box, as the window system sends it, and Escape pressed in it
    // (on the window, not in the box typed in).
    const auto ownWindow = [&target]() -> QWidget* {
        QWidget* own = target ? target->window() : nullptr;
        return own != arq::loadedMainWindow() ? own : nullptr;
    };
    const auto ownCloseBox = [&ownWindow] {
        if (QWidget* own = ownWindow()) {
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            QCoreApplication::sendEvent(own->windowHandle(), &close);
        }
    };
    const auto ownEscape = [&ownWindow] {
        if (QWidget* own = ownWindow())
            QTest::keyClick(own, Qt::Key_Escape);
    };
    // Whether a window is on screen: shown, and its platform window too.
    const auto onScreen = [](QWidget* window) {
        return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isVisible();
    };
    // Lines on its standard input: "exit", "close", "compact", "clear",
    // "restore", "backup", "move" (Go To the item with bar code 2), the
    // value's own window closed by its Close button ("closewin") or its
    // close box ("closebox"); a second word asks again, 1.5 s into the first
    // request's wait, by "close" (the main window's close box), "exit",
    // "closebox" or "escape" (the value's own window's), "second" said then,
    // or "second hidden" when a window went off the screen with it.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[32];
        if (!std::fgets(line, sizeof line, stdin))
            return;
        const QList<QByteArray> words = QByteArray(line).trimmed().split(' ');
        const QPointer<frmCollection> w = arq::loadedMainWindow();
        if (!w)
            return;
        waiting.start();
        if (const QByteArray again = words.value(1); !again.isEmpty()) {
            QTimer::singleShot(1500, w, [=, &ownWindow] {
                QWidget* own = ownWindow();
                if (again == "close")
                    closeBox();
                else if (again == "closebox")
                    ownCloseBox();
                else if (again == "escape")
                    ownEscape();
                else
                    exitChosen();
                const bool hidden = !onScreen(w) || (own && !onScreen(own));
                tell(QStringLiteral("second") + (hidden ? QStringLiteral(" hidden") : QString()));
            });
        }
        const QByteArray first = words.value(0);
        if (first == "compact" || first == "clear" || first == "restore" || first == "backup") {
            const int option = first == "compact" ? frmUtilities::OptCompact
                : first == "clear"                ? frmUtilities::OptClear
                : first == "backup"               ? frmUtilities::OptBackup
                                                  : frmUtilities::OptRestore;
            prompts.queueDialog([option](QDialog* d) {
                auto* utilities = qobject_cast<frmUtilities*>(d);
                if (utilities)
                    utilities->OptSelUtility[option]->click();
                return utilities ? utilities->result() : 0;
            });
            // Restore's file: a backup named, never read (the values stop
            // it first).
            if (option == frmUtilities::OptRestore)
                prompts.queueFile(arq::dataPath(QStringLiteral("ARQBBU.db")));
            // Backup's: a new file.
            if (option == frmUtilities::OptBackup)
                prompts.queueFile(arq::dataPath(QStringLiteral("ARQBBU2.db")));
            // With a second request the utility runs: its "Are you sure"
            // (Clear's, Restore's) answered Yes.
            if (!words.value(1).isEmpty() && (option == frmUtilities::OptClear || option == frmUtilities::OptRestore))
                prompts.queueAnswer(arq::Answer::Yes);
            arqtest::shellControl<QAction>(w, "mnuDBUtilities")->trigger();
        } else if (first == "close") {
            closeBox();
        } else if (first == "closewin") {
            if (QWidget* own = ownWindow())
                if (auto* button = own->findChild<QPushButton*>(QStringLiteral("cmdClose")))
                    button->click();
        } else if (first == "closebox") {
            ownCloseBox();
        } else if (first == "move") {
            emit w->tabDescription->goToRequested(QStringLiteral("2"));
        } else {
            exitChosen();
        }
        idleTicks = 0;
        decided.start();
    });
    const QPointer<frmCollection> firstWindow = arq::loadedMainWindow();
    const int status = arq::runEventLoop();
    // A main window other than the first: the program showed it again.
    if (!firstWindow && arq::loadedMainWindow())
        tell(QStringLiteral("reopened"));
    arq::endProgram();
    tell(QStringLiteral("ended"));
    return status;
}

// Starts this test program as the child, with the three signals as a
// program started from the desktop has them.
void startChild(QProcess& child, const CellCase& c, const QString& folder, bool held = false)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(held ? kHeldVariable : kCaseVariable), c.encode());
    env.insert(QString::fromLatin1(kFolderVariable), folder);
    child.setProcessEnvironment(env);
    child.setChildProcessModifier([] {
        for (const int s : {SIGTERM, SIGHUP, SIGINT})
            ::signal(s, SIG_DFL);
    });
    child.start(QCoreApplication::applicationFilePath(), {});
}

// Reads the child's output until the line comes (true) or the child ends
// or the time is up (false); what was read is kept in seen.
bool waitForLine(QProcess& child, const QByteArray& line, int ms, QByteArray& seen)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        seen += child.readAllStandardOutput();
        if (seen.split('\n').contains(line))
            return true;
        if (child.state() == QProcess::NotRunning)
            return false;
        child.waitForReadyRead(100);
    }
    return false;
}

int signalNamed(const QString& name)
{
    if (name == QLatin1String("SIGTERM"))
        return SIGTERM;
    if (name == QLatin1String("SIGHUP"))
        return SIGHUP;
    return SIGINT;
}

// File Exit's box naming the date the grid refused, as the child tells it:
// the end stops for it.
const QString kRefusedDate =
    QStringLiteral("This value was not saved; Arquebel stays open with it:\\nItem \"")
    + arq::shortenedCaption(QStringLiteral("Colt Single Action Army Revolver .45 Colt SAA1001  (Bar Code = 1)"))
    + QStringLiteral("\":\\n\"13/45/2021\" in FieldTripDate in Field Trips for Selected Firearm: the value you "
                     "entered isn't valid for the field 'fieldTrip.FieldTripDate'.\\nCorrect it, or press Escape in "
                     "it to take it back; then choose Exit again.");
// The same refusal at a signal (after that box, at File Exit), as the
// update log keeps it, with the window and the item.
const QString kRefusedDateLogged = QStringLiteral(
    "Arquebel closes: the value typed, \"13/45/2021\", was not stored (FieldTripDate in Field Trips for Selected "
    "Firearm, item \"Colt Single Action Army Revolver .45 Colt SAA1001  (Bar Code = 1)\"). The value you "
    "entered isn't valid for the field 'fieldTrip.FieldTripDate'.");

// The lines of the update log that tell a typed value or a change not
// stored as the program closed.
QStringList refusalsLogged(const QString& folder)
{
    QFile log(folder + QStringLiteral("/arqbUpdate.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {QStringLiteral("no update log")};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n")))
        if (line.startsWith(QStringLiteral("Arquebel closes: the value typed"))
            || line.startsWith(QStringLiteral("Arquebel closes: a change was not stored")))
            lines << line;
    return lines;
}

// Reads the case's grid row key (keyOf) and the item to select (item) from
// the collection; false when a row key was asked for and none found.
bool findKeys(const QString& path, const QString& keyOf, const QString& item, CellCase& c)
{
    arq::db::Connection conn;
    if (!conn.open(path))
        return false;
    if (!keyOf.isEmpty())
        c.key = conn.scalar(keyOf).value().toLongLong();
    if (!item.isEmpty())
        c.item = conn.scalar(item).value().toLongLong();
    return keyOf.isEmpty() || c.key > 0;
}

} // namespace

class TestExitOpenCell : public QObject {
    Q_OBJECT
private slots:
    void cellStoredOrToldAtTheEnd_data();
    void cellStoredOrToldAtTheEnd();
    void valueHeldByAnotherProgram_data();
    void valueHeldByAnotherProgram();
    void threeValuesOneWait_data();
    void threeValuesOneWait();
    void secondRequestDuringTheWait_data();
    void secondRequestDuringTheWait();
    void closeBoxDuringAUtilitysWait_data();
    void closeBoxDuringAUtilitysWait();
};

void TestExitOpenCell::cellStoredOrToldAtTheEnd_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("keyOf");     // SQL: the key of the row typed in (the item's, in a custom field)
    QTest::addColumn<QString>("keyColumn"); // the grid's column holding it
    QTest::addColumn<QString>("item");      // SQL: the item to select first; "" keeps the one shown
    QTest::addColumn<QString>("column");    // the grid's column typed in, or the custom-field box
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");    // SQL on the key: the value afterwards
    QTest::addColumn<QString>("expected");  // how it begins
    QTest::addColumn<QString>("told");      // the message shown, "" for none
    QTest::addColumn<QString>("logged");    // the update log's line of a value not stored, "" for none
    QTest::addColumn<QString>("ending");

    const QString trip = QStringLiteral("SELECT fieldTripID FROM fieldTrip WHERE Location = 'North Range'");
    const QString tripLocation = QStringLiteral("SELECT Location FROM fieldTrip WHERE fieldTripID = ?");
    const QString tripDate = QStringLiteral("SELECT FieldTripDate FROM fieldTrip WHERE fieldTripID = ?");
    for (const char* ending : {"exit", "SIGTERM", "SIGHUP", "SIGINT"}) {
        const QString e = QLatin1String(ending);
        const bool signal = e != QLatin1String("exit");
        QTest::addRow("field trips, Location, %s", ending)
            << "FieldTrip" << trip << "fieldTripID" << "" << "Location" << "South Range" << tripLocation
            << "South Range" << "" << "" << e;
        // File Exit stops, naming the refusal (the child then ends by a
        // signal); at a signal the update log keeps it.
        QTest::addRow("field trips, date refused, %s", ending)
            << "FieldTrip" << trip << "fieldTripID" << "" << "FieldTripDate" << "13/45/2021" << tripDate
            << "2020-06-01" << (signal ? QString() : kRefusedDate) << kRefusedDateLogged << e;
        // A value typed in the line that adds a row makes one row, and
        // nothing is told.
        QTest::addRow("field trips, new row, %s", ending)
            << "FieldTrip" << "" << "fieldTripID" << "" << "Location" << "East Range"
            << "SELECT COUNT(*) || ' row' FROM fieldTrip WHERE Location = 'East Range'" << "1 row" << "" << ""
            << e;
        QTest::addRow("ammunition, new row, %s", ending)
            << "Ammo" << "" << "ammoID" << "" << "Name" << ".44 Magnum 240gr"
            << "SELECT COUNT(*) || ' row' FROM ammunition WHERE Name = '.44 Magnum 240gr'" << "1 row" << "" << ""
            << e;
        // The Custom Field Headings window, opened from the custom fields.
        QTest::addRow("custom headings, heading 1, %s", ending)
            << "CustomHeadings" << "" << "" << "" << "txtCustomHeading_0" << "Barrel Length"
            << "SELECT columnHeading FROM auxFirearmHeadings WHERE columnKey = 'Column1' ORDER BY rowid LIMIT 1"
            << "Barrel Length" << "" << "" << e;
    }
    for (const char* ending : {"exit", "SIGTERM"})
        QTest::addRow("field trips, date, %s", ending)
            << "FieldTrip" << trip << "fieldTripID" << "" << "FieldTripDate" << "7/4/2021" << tripDate
            << "2021-07-04" << "" << "" << QString::fromLatin1(ending);
    for (const char* ending : {"exit", "SIGINT"})
        QTest::addRow("List Edits, new row, %s", ending)
            << "ListEdits" << "" << "seqKey" << "" << "Finish" << "Cerakote"
            << "SELECT COUNT(*) || ' row' FROM MetalFinish WHERE Finish = 'Cerakote'" << "1 row" << "" << ""
            << QString::fromLatin1(ending);
    // The headings of a kind without statistics columns.
    for (const char* ending : {"exit", "SIGHUP"})
        QTest::addRow("receipt headings, heading 2, %s", ending)
            << "ReceiptHeadings" << "" << "" << "" << "txtCustomHeading_1" << "Dealer Invoice"
            << "SELECT columnHeading FROM auxReceiptHeadings WHERE columnKey = 'Column2' ORDER BY rowid LIMIT 1"
            << "Dealer Invoice" << "" << "" << QString::fromLatin1(ending);

    // The other windows with an editable grid, and the custom-field window.
    const struct {
        const char* name;
        const char* window;
        const char* keyOf;
        const char* keyColumn;
        const char* item;
        const char* column;
        const char* typed;
        const char* stored;
        const char* ending;
    } others[] = {
        {"ammunition, Name", "Ammo", "SELECT ammoID FROM ammunition WHERE Name = '.45 Colt 250gr'", "ammoID", "",
         "Name", ".45 Colt 255gr", "SELECT Name FROM ammunition WHERE ammoID = ?", "exit"},
        {"ammunition, Name", "Ammo", "SELECT ammoID FROM ammunition WHERE Name = '.45 Colt 250gr'", "ammoID", "",
         "Name", ".45 Colt 255gr", "SELECT Name FROM ammunition WHERE ammoID = ?", "SIGHUP"},
        {"wish list, Model", "WishList", "SELECT seqKey FROM WishList WHERE Model = 'Python'", "seqKey", "", "Model",
         "Anaconda", "SELECT Model FROM WishList WHERE seqKey = ?", "exit"},
        {"wish list, Model", "WishList", "SELECT seqKey FROM WishList WHERE Model = 'Python'", "seqKey", "", "Model",
         "Anaconda", "SELECT Model FROM WishList WHERE seqKey = ?", "SIGTERM"},
        {"data sheets, Name", "DataSheet", "SELECT dataSheetID FROM dataSheet WHERE Name = 'Range card'",
         "dataSheetID", "", "Name", "Bench card", "SELECT Name FROM dataSheet WHERE dataSheetID = ?", "exit"},
        {"data sheets, Name", "DataSheet", "SELECT dataSheetID FROM dataSheet WHERE Name = 'Range card'",
         "dataSheetID", "", "Name", "Bench card", "SELECT Name FROM dataSheet WHERE dataSheetID = ?", "SIGINT"},
        {"accessories, Model", "Accessories", "SELECT seqKey2 FROM Accesories", "seqKey",
         "SELECT seqKey1 FROM Accesories", "Model", "Scout scope", "SELECT Model FROM Firearm WHERE seqKey = ?",
         "exit"},
        {"accessories, Model", "Accessories", "SELECT seqKey2 FROM Accesories", "seqKey",
         "SELECT seqKey1 FROM Accesories", "Model", "Scout scope", "SELECT Model FROM Firearm WHERE seqKey = ?",
         "SIGTERM"},
        {"List Edits, Finish", "ListEdits", "SELECT seqKey FROM MetalFinish WHERE Finish = 'Blued'", "seqKey", "",
         "Finish", "Parkerized", "SELECT Finish FROM MetalFinish WHERE seqKey = ?", "exit"},
        {"List Edits, Finish", "ListEdits", "SELECT seqKey FROM MetalFinish WHERE Finish = 'Blued'", "seqKey", "",
         "Finish", "Parkerized", "SELECT Finish FROM MetalFinish WHERE seqKey = ?", "SIGHUP"},
        {"custom fields, box 1", "CustomFields", "SELECT seqKey FROM Firearm WHERE Manufacturer = 'Colt'", "",
         "SELECT seqKey FROM Firearm WHERE Manufacturer = 'Colt'", "txtCustom1", "Engraved",
         "SELECT columnData FROM auxFirearm WHERE seqKey = ? AND columnKey = 'Column1'", "exit"},
        {"custom fields, box 1", "CustomFields", "SELECT seqKey FROM Firearm WHERE Manufacturer = 'Colt'", "",
         "SELECT seqKey FROM Firearm WHERE Manufacturer = 'Colt'", "txtCustom1", "Engraved",
         "SELECT columnData FROM auxFirearm WHERE seqKey = ? AND columnKey = 'Column1'", "SIGTERM"},
    };
    for (const auto& o : others)
        QTest::addRow("%s, %s", o.name, o.ending)
            << o.window << o.keyOf << o.keyColumn << o.item << o.column << o.typed << o.stored << o.typed << ""
            << "" << o.ending;
}

void TestExitOpenCell::cellStoredOrToldAtTheEnd()
{
    QFETCH(QString, window);
    QFETCH(QString, keyOf);
    QFETCH(QString, keyColumn);
    QFETCH(QString, item);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QFETCH(QString, told);
    QFETCH(QString, logged);
    QFETCH(QString, ending);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    CellCase c{window, 0, keyColumn, 0, column, typed, ending};
    QVERIFY(findKeys(fx.collectionPath(), keyOf, item, c));
    fx.closeConnections();

    QProcess child;
    startChild(child, c, fx.path());
    QVERIFY(child.waitForStarted());
    QByteArray out;
    if (ending != QLatin1String("exit")) {
        QVERIFY2(waitForLine(child, "ready", 60000, out),
                 qPrintable(QString::fromUtf8(out + child.readAllStandardError())));
        QVERIFY(QFile::exists(arq::instanceLockPath()));   // the run holds its lock
        QCOMPARE(::kill(pid_t(child.processId()), signalNamed(ending)), 0);
    }
    const bool ended = waitForLine(child, "ended", 60000, out);
    QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(60000));
    out += child.readAllStandardOutput();
    const QString err = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("crashed\n") + err.right(4000)));
    QVERIFY2(ended, qPrintable(QString::fromUtf8(out) + err.right(4000)));
    QCOMPARE(child.exitCode(), 0);

    // What the owner was told after typing began: nothing, or the grid's
    // refusal, while the collection was still open.
    QStringList messages;
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("message: "))
            messages << QString::fromUtf8(line.mid(9));
    QCOMPARE(messages.join(QLatin1Char('\n')), told);
    QCOMPARE(refusalsLogged(fx.path()).join(QLatin1Char('\n')), logged);

    // The lock let go, the collection closed whole, holding the typed value
    // (or, refused, the one it had).
    QVERIFY(!QFile::exists(arq::instanceLockPath()));
    QVERIFY(!arq::lastRunEndedUncleanly());
    QVERIFY(arq::checkIntegrity(fx.collectionPath()));
    arq::db::Connection conn;
    QVERIFY(conn.open(fx.collectionPath()));
    const QString value = conn.scalar(stored, stored.contains(u'?') ? QVariantList{c.key} : QVariantList{}).value().toString();
    QVERIFY2(value.startsWith(expected), qPrintable(value));
}

void TestExitOpenCell::valueHeldByAnotherProgram_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("item");      // the item selected first ("": the one shown)
    QTest::addColumn<QString>("keyOf");     // the grid row's key ("": a box)
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");     // "": what the party's list shows after Down
    QTest::addColumn<QString>("stored");    // ? is the row's key, or the item's
    QTest::addColumn<QString>("what");      // the value as the message names it
    QTest::addColumn<bool>("ofItem");       // the update log names the item
    QTest::addColumn<QString>("ending");    // "exit" (File Exit), "close" (the close box), "compact", "clear",
                                            // "restore" (the utility, then File Exit), "SIGTERM"
    const QString serial = QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = ?");
    const QString colt = QStringLiteral("SELECT seqKey FROM Firearm WHERE Manufacturer = 'Colt'");
    const QString sold = QStringLiteral("SELECT seqKey FROM Firearm WHERE Manufacturer = 'Smith & Wesson'");
    const struct {
        const char* name;
        QString window, item, keyOf, keyColumn, column, typed, stored, what;
        bool ofItem;
        QStringList endings;
    } values[] = {
        {"Description, Serial No.", "Description", "", "", "", "txtSerialNumber", kHeldSerial, serial, "Serial No.",
         true, {"exit", "close", "compact", "clear", "restore", "SIGTERM"}},
        {"Serial No., the help window active", "HelpSerial", "", "", "", "txtSerialNumber", kHeldSerial, serial,
         "Serial No.", true, {"exit", "close", "SIGTERM"}},
        {"Receipt, Street1", "Receipt", colt, "", "", "txtRecStreet1", "12 High St",
         "SELECT Street1 FROM Person WHERE seqKey = (SELECT PersonSeqKey FROM Receipt WHERE ItemSeqKey = ?)",
         "Street1", true, {"exit"}},
        {"Receipt, Purchase Price", "Receipt", colt, "", "", "txtPurchPrice", "1900",
         "SELECT purchPrice FROM Receipt WHERE ItemSeqKey = ?", "Purchase Price", true, {"exit"}},
        {"Receipt, party chosen with Down", "ReceiptParty", colt, "", "", "ComboRecName", "",
         "SELECT PersonSeqKey FROM Receipt WHERE ItemSeqKey = ?", "The party of the receipt", true,
         {"exit", "close", "SIGTERM"}},
        {"Disposition, Sales Price", "Disposition", sold, "", "", "txtSalesPrice", "515",
         "SELECT salePrice FROM Disposition WHERE ItemSeqKey = ?", "Sales Price", true, {"exit", "SIGTERM"}},
        {"custom heading 1", "CustomHeadings", "", "", "", "txtCustomHeading_0", "Barrel Length",
         "SELECT columnHeading FROM auxFirearmHeadings WHERE columnKey = 'Column1' ORDER BY rowid LIMIT 1",
         "Custom Field 1 Heading (Firearm)", false, {"exit", "SIGTERM"}},
        {"List Edits, Finish", "ListEdits", "", "SELECT seqKey FROM MetalFinish WHERE Finish = 'Blued'", "seqKey",
         "Finish", "Parkerized", "SELECT Finish FROM MetalFinish WHERE seqKey = ?",
         "The change to the MetalFinish list", false, {"exit", "close", "compact", "SIGTERM"}},
        {"field trips, Location", "FieldTrip", "",
         "SELECT fieldTripID FROM fieldTrip WHERE Location = 'North Range'", "fieldTripID", "Location",
         "South Range", "SELECT Location FROM fieldTrip WHERE fieldTripID = ?",
         "Location in Field Trips for Selected Firearm", true, {"exit", "SIGTERM"}},
        {"wish list, Model", "WishList", "", "SELECT seqKey FROM WishList WHERE Model = 'Python'", "seqKey",
         "Model", "Anaconda", "SELECT Model FROM WishList WHERE seqKey = ?", "Model in Wish List", false,
         {"exit"}},
    };
    for (const auto& v : values)
        for (const QString& ending : v.endings)
            QTest::addRow("%s, %s", v.name, qPrintable(ending))
                << v.window << v.item << v.keyOf << v.keyColumn << v.column << v.typed << v.stored << v.what
                << v.ofItem << ending;
}

void TestExitOpenCell::valueHeldByAnotherProgram()
{
    QFETCH(QString, window);
    QFETCH(QString, item);
    QFETCH(QString, keyOf);
    QFETCH(QString, keyColumn);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, what);
    QFETCH(bool, ofItem);
    QFETCH(QString, ending);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    CellCase c{window, 0, keyColumn, 0, column, typed, ending};
    QVERIFY(findKeys(fx.collectionPath(), keyOf, item, c));
    fx.closeConnections();
    QProcess child;
    startChild(child, c, fx.path(), true);
    QVERIFY(child.waitForStarted());
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains("typed ") && child.state() == QProcess::Running && clock.elapsed() < 60000) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
    }
    QVERIFY2(out.contains("typed "), qPrintable(QString::fromUtf8(out + child.readAllStandardError())));
    // "typed <item key> <what the box shows>"
    const QString typedLine = QString::fromUtf8(out.mid(out.indexOf("typed ") + 6).split('\n').value(0));
    const qint64 itemKey = typedLine.section(QLatin1Char(' '), 0, 0).toLongLong();
    QVERIFY(itemKey > 0);
    if (typed.isEmpty())
        typed = typedLine.section(QLatin1Char(' '), 1);   // the name the party's list moved to
    QCOMPARE(typedLine.section(QLatin1Char(' '), 1), typed);
    const QVariantList key = stored.contains(u'?') ? QVariantList{c.key ? c.key : itemKey} : QVariantList{};
    const QString before = coretest::scalarOn(fx.collectionPath(), stored, key).toString();

    // Another program reads the collection for up to 10 s: a save waits 5 s
    // for it, then is refused.
    arqtest::OutsideReader reader(fx.collectionPath(), 10);
    QVERIFY(reader.waitUntilReading());
    const QByteArray end = ending == QLatin1String("close") ? "close\n" : "exit\n";
    const bool utility = ending == QLatin1String("compact") || ending == QLatin1String("clear")
        || ending == QLatin1String("restore");
    if (ending != QLatin1String("SIGTERM")) {
        child.write(utility ? ending.toUtf8() + '\n' : end);
        QVERIFY2(waitForLine(child, "stays " + typed.toUtf8(), 30000, out), out.constData());
        QVERIFY(reader.running());   // no second wait for it
        // The refused save holds no lock once told: another program reads at
        // once, and, the reader done, writes at once; nothing of the value is
        // saved until the owner's next Exit.
        QCOMPARE(arqtest::outsideOnce(fx.collectionPath(), QStringLiteral("SELECT count(*) FROM Firearm")),
                 QStringLiteral("ok"));
        QVERIFY(reader.end());
        QCOMPARE(arqtest::outsideOnce(fx.collectionPath(),
                                      QStringLiteral("CREATE TABLE IF NOT EXISTS outsideWrites (n); "
                                                     "INSERT INTO outsideWrites VALUES (1);")),
                 QStringLiteral("ok"));
        child.waitForReadyRead(1500);
        QCOMPARE(coretest::scalarOn(fx.collectionPath(), stored, key).toString(), before);
        child.write(end);
    } else {
        QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
    }
    const bool ended = waitForLine(child, "ended", 60000, out);
    QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(60000));
    reader.end();
    out += child.readAllStandardOutput();
    const QString err = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(ended && child.exitStatus() == QProcess::NormalExit, qPrintable(QString::fromUtf8(out) + err.right(4000)));
    QCOMPARE(child.exitCode(), 0);

    QStringList messages;
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("message: "))
            messages << QString::fromUtf8(line.mid(9));
    QVERIFY(!arq::lastRunEndedUncleanly());
    QVERIFY(arq::checkIntegrity(fx.collectionPath()));
    const QString now = coretest::scalarOn(fx.collectionPath(), stored, key).toString();
    if (ending != QLatin1String("SIGTERM")) {
        // The utility stops before any window closes or it asks anything
        // (Clear's and Restore's "Are you sure"), told in its own words.
        const QString heading = utility ? QStringLiteral("This value was not saved; nothing was done, and it stays shown:\\n")
                                        : QStringLiteral("This value was not saved; Arquebel stays open with it:\\n");
        const QString stays = utility
            ? QStringLiteral("Try the utility again when that program has finished, or press Escape in it to take it "
                             "back.")
            : QStringLiteral("Choose Exit again when that program has finished, or press Escape in it to take it "
                             "back.");
        // The value named under its item, once.
        QString inWhat = what;
        if (inWhat.startsWith(QLatin1String("The ")))
            inWhat[0] = QLatin1Char('t');
        const QString value = QStringLiteral("\"") + typed + QStringLiteral("\" in ") + inWhat
            + QStringLiteral(": held by another program.\\n") + stays;
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(heading)
                     && messages.first().endsWith(value)
                     && (!ofItem || messages.first().contains(QStringLiteral("(Bar Code = %1)\":").arg(itemKey))),
                 qPrintable(messages.first()));
        QCOMPARE(refusalsLogged(fx.path()), QStringList());
        // The party is stored by its key: another than before.
        if (window == QLatin1String("ReceiptParty"))
            QVERIFY2(now != before && !now.isEmpty(), qPrintable(now));
        else
            QVERIFY2(now == typed, qPrintable(now + QLatin1Char('\n') + QString::fromUtf8(out)));
    } else {
        QCOMPARE(messages.join(QLatin1Char('\n')), QString());
        // "... was not stored (serial no., item "Colt ... (Bar Code = 1)"). Serial No. was not saved. ..."
        QString where = what;
        if (where.startsWith(QLatin1String("The ")))
            where[0] = QLatin1Char('t');
        const QStringList logged = refusalsLogged(fx.path());
        QCOMPARE(logged.size(), 1);
        const QString lead = QStringLiteral("Arquebel closes: the value typed, \"%1\", was not stored (%2").arg(typed, where);
        QVERIFY2(logged.first().startsWith(lead + (ofItem ? QStringLiteral(", item \"") : QStringLiteral(").")))
                     && logged.first().endsWith(QStringLiteral("The collection is in use by another program."))
                     && (!ofItem || logged.first().contains(QStringLiteral("(Bar Code = %1)\").").arg(itemKey))),
                 qPrintable(logged.first()));
        QCOMPARE(now, before);
    }
}

void TestExitOpenCell::threeValuesOneWait_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("File Exit") << "exit";
    QTest::newRow("SIGTERM") << "SIGTERM";
}

// Three values pending in three windows while another program reads the
// collection for long: File Exit waits once, within the save's own bound,
// and one message names all three; the system's end waits no longer and
// logs each.
void TestExitOpenCell::threeValuesOneWait()
{
    QFETCH(QString, ending);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    CellCase c{QStringLiteral("Three"), 0, QString(), 0, QString(), kHeldSerial, ending};
    QVERIFY(findKeys(fx.collectionPath(), QStringLiteral("SELECT fieldTripID FROM fieldTrip WHERE Location = 'North Range'"),
                     QString(), c));
    fx.closeConnections();
    QProcess child;
    startChild(child, c, fx.path(), true);
    QVERIFY(child.waitForStarted());
    QByteArray out;
    QVERIFY2(waitForLine(child, "typed 1 three", 60000, out), qPrintable(QString::fromUtf8(out + child.readAllStandardError())));

    arqtest::OutsideReader reader(fx.collectionPath(), 40);
    QVERIFY(reader.waitUntilReading());
    QElapsedTimer clock;
    clock.start();
    if (ending == QLatin1String("exit")) {
        child.write("exit\n");
        QVERIFY2(waitForLine(child, "stays three", 30000, out), out.constData());
        QVERIFY2(clock.elapsed() < 6500, qPrintable(QString::number(clock.elapsed())));
        QStringList messages;
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("message: "))
                messages << QString::fromUtf8(line.mid(9));
        const QString item = arq::shortenedCaption(
            QStringLiteral("Colt Single Action Army Revolver .45 Colt SAA1001  (Bar Code = 1)"));
        // The value of no item first, then the item's: the windows' own
        // fields, then the cells the windows store.
        QCOMPARE(messages, QStringList{QStringLiteral("These values were not saved; Arquebel stays open with them:\\n"
                                                      "\"Barrel Length\" in Custom Field 1 "
                                                      "Heading (Firearm): held by another program.\\nItem \"")
                                       + item
                                       + QStringLiteral("\":\\n\"SN-HELD-7\" in Serial No.: held by another program.\\n"
                                                        "\"South Range\" in Location in Field Trips for Selected "
                                                        "Firearm: held by another program.\\nChoose Exit again when "
                                                        "that program has finished, or press Escape in a value to take "
                                                        "it back.")});
        QVERIFY(reader.end());
        child.write("exit\n");
    } else {
        QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
    }
    const bool ended = waitForLine(child, "ended", 60000, out);
    if (ending != QLatin1String("exit"))
        QVERIFY2(clock.elapsed() < 7000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(60000));
    reader.end();
    QVERIFY2(ended && child.exitStatus() == QProcess::NormalExit, out.constData());
    QCOMPARE(child.exitCode(), 0);
    const QStringList logged = refusalsLogged(fx.path());
    if (ending == QLatin1String("exit")) {
        QCOMPARE(logged, QStringList());
        QCOMPARE(coretest::scalarOn(fx.collectionPath(), QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = 1")).toString(),
                 kHeldSerial);
        QCOMPARE(coretest::scalarOn(fx.collectionPath(), QStringLiteral("SELECT Location FROM fieldTrip WHERE fieldTripID = ?"),
                                    {c.key}).toString(),
                 QStringLiteral("South Range"));
    } else {
        QCOMPARE(logged.size(), 3);
        QVERIFY2(logged.at(0).startsWith(QStringLiteral("Arquebel closes: the value typed, \"%1\", was not stored (Serial No., item").arg(kHeldSerial)),
                 qPrintable(logged.join(u'\n')));
    }
}

void TestExitOpenCell::secondRequestDuringTheWait_data()
{
    QTest::addColumn<QString>("window");     // the window the value is typed in (CellCase)
    QTest::addColumn<QString>("keyOf");      // SQL: the key of the grid row typed in ("": a box)
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");     // SQL on the item's key: the value afterwards
    QTest::addColumn<QString>("requests");   // the child's line: the request, and the one 1.5 s into its wait
    QTest::addColumn<QString>("signal");     // "SIGTERM", "SIGHUP" once the requests were made; "" none
    QTest::addColumn<QStringList>("told");   // how each box told begins, in order

    const QString serial = QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = ?");
    const QString staysOpen = QStringLiteral("This value was not saved; Arquebel stays open with it:\\n");
    const QString windowStays = QStringLiteral("This value was not saved; the window stays shown with it:\\n");
    const QString itemStays = QStringLiteral("This value was not saved; the item stays shown with it:");
    // The main window: the close box or Exit again during Exit's wait is
    // the same end, the close box during a move's wait an end after it,
    // which does not name again the value the move's box told.
    const struct {
        const char* name;
        const char* requests;
        QStringList told;
    } ends[] = {{"the close box during Exit's wait", "exit close", {staysOpen}},
                {"Exit twice", "exit exit", {staysOpen}},
                {"the close box during a move's wait", "move close", {itemStays}}};
    for (const auto& r : ends) {
        QTest::addRow("%s", r.name) << "Description" << "" << "" << "txtSerialNumber" << kHeldSerial << serial
                                    << r.requests << "" << r.told;
        QTest::addRow("%s, SIGTERM", r.name) << "Description" << "" << "" << "txtSerialNumber" << kHeldSerial
                                             << serial << r.requests << "SIGTERM" << QStringList();
    }
    QTest::newRow("SIGTERM during Exit's wait") << "Description" << "" << "" << "txtSerialNumber" << kHeldSerial
                                                << serial << "exit" << "SIGTERM" << QStringList();
    QTest::newRow("SIGHUP during Exit's wait") << "Description" << "" << "" << "txtSerialNumber" << kHeldSerial
                                               << serial << "exit" << "SIGHUP" << QStringList();

    // The windows that keep values beside the main window, closed by their
    // Close button or close box: a second close (the close box, Escape) is
    // the same close, Exit an end after it; the window stays shown with the
    // value, each refusal told once (the window's, then the end's).
    const struct {
        const char* name;
        const char* window;
        const char* keyOf;
        const char* keyColumn;
        const char* column;
        const char* typed;
        const char* stored;
        bool everySecond;   // every second request below, else the first two and Exit
        bool hasClose = true;   // a Close button (the data sheets' window has its close box alone)
    } windows[] = {
        {"custom fields", "CustomFields", "", "", "txtCustom1", "Engraved",
         "SELECT columnData FROM auxFirearm WHERE seqKey = ? AND columnKey = 'Column1'", true},
        {"custom headings", "CustomHeadings", "", "", "txtCustomHeading_0", "Barrel Length",
         "SELECT columnHeading FROM auxFirearmHeadings WHERE columnKey = 'Column1' AND ? > 0 ORDER BY rowid "
         "LIMIT 1", true},
        {"field trips", "FieldTrip", "SELECT fieldTripID FROM fieldTrip WHERE Location = 'North Range'",
         "fieldTripID", "Location", "South Range",
         "SELECT Location FROM fieldTrip WHERE Location IN ('North Range', 'South Range') AND ? > 0", true},
        {"ammunition", "Ammo", "SELECT ammoID FROM ammunition WHERE Name = '.45 Colt 250gr'", "ammoID", "Name",
         ".45 Colt 255gr", "SELECT Name FROM ammunition WHERE Name LIKE '.45 Colt 25_gr' AND ? > 0", false},
        {"wish list", "WishList", "SELECT seqKey FROM WishList WHERE Model = 'Python'", "seqKey", "Model",
         "Anaconda", "SELECT Model FROM WishList WHERE Model IN ('Python', 'Anaconda') AND ? > 0", false},
        {"data sheets", "DataSheet", "SELECT dataSheetID FROM dataSheet WHERE Name = 'Range card'", "dataSheetID",
         "Name", "Bench card", "SELECT Name FROM dataSheet WHERE Name IN ('Range card', 'Bench card') AND ? > 0",
         true, false},
    };
    // An end asked during the window's close (Exit, the main window's close
    // box) does not name again the value the close told.
    const struct {
        const char* name;
        const char* requests;
        bool signal;
    } seconds[] = {{"Close, then the close box", "closewin closebox", false},
                   {"the close box twice", "closebox closebox", false},
                   {"Close, then Exit", "closewin exit", false},
                   {"Close, then Escape", "closewin escape", false},
                   {"the close box, then the main window's", "closebox close", false},
                   {"Close, then SIGTERM", "closewin", true},
                   {"the close box, then SIGHUP", "closebox", true}};
    for (const auto& w : windows)
        for (const auto& r : seconds) {
            if (!w.everySecond && &r - seconds > 2)
                break;
            if (!w.hasClose && QByteArray(r.requests).startsWith("closewin"))
                continue;
            QTest::addRow("%s: %s", w.name, r.name)
                << w.window << w.keyOf << w.keyColumn << w.column << w.typed << w.stored << r.requests
                << QString::fromLatin1(!r.signal ? "" : QByteArray(r.name).endsWith("SIGHUP") ? "SIGHUP" : "SIGTERM")
                << (r.signal ? QStringList() : QStringList{windowStays});
        }
    // List Edits, a page of the main window: its cell as the end stores it.
    const QString finish = QStringLiteral("SELECT Finish FROM MetalFinish WHERE Finish IN ('Blued', 'Parkerized') AND ? > 0");
    const QString blued = QStringLiteral("SELECT seqKey FROM MetalFinish WHERE Finish = 'Blued'");
    QTest::newRow("List Edits: the close box during Exit's wait")
        << "ListEdits" << blued << "seqKey" << "Finish" << "Parkerized" << finish << "exit close" << ""
        << QStringList{staysOpen};
    QTest::newRow("List Edits: SIGTERM during Exit's wait")
        << "ListEdits" << blued << "seqKey" << "Finish" << "Parkerized" << finish << "exit close" << "SIGTERM"
        << QStringList();
}

// A value typed while another program reads the collection, then a second
// request while the first one waits for that program. The window holding
// the value stays shown with it, each refusal told once (a window's own
// close's, a move's, then the end's); after the hold Exit stores the value
// and ends. SIGTERM or SIGHUP during the wait ends the program at once, with no box,
// the value in the update log.
void TestExitOpenCell::secondRequestDuringTheWait()
{
    QFETCH(QString, window);
    QFETCH(QString, keyOf);
    QFETCH(QString, keyColumn);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, requests);
    QFETCH(QString, signal);
    QFETCH(QStringList, told);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    CellCase c{window, 0, keyColumn, 0, column, typed, QStringLiteral("exit")};
    QVERIFY(findKeys(fx.collectionPath(), keyOf, QStringLiteral("SELECT seqKey FROM Firearm WHERE Manufacturer = 'Colt'"), c));
    fx.closeConnections();
    QProcess child;
    startChild(child, c, fx.path(), true);
    QVERIFY(child.waitForStarted());
    QByteArray out;
    QVERIFY2(waitForLine(child, "typed " + QByteArray::number(c.item) + ' ' + typed.toUtf8(), 60000, out),
             qPrintable(QString::fromUtf8(out + child.readAllStandardError())));
    const QString before = coretest::scalarOn(fx.collectionPath(), stored, {c.item}).toString();
    QVERIFY(before != typed);

    arqtest::OutsideReader reader(fx.collectionPath(), 40);
    QVERIFY(reader.waitUntilReading());
    child.write(requests.toUtf8() + '\n');
    const bool second = requests.contains(u' ');
    QElapsedTimer clock;
    if (!signal.isEmpty()) {
        QVERIFY2(waitForLine(child, second ? "second" : "waiting", 30000, out), out.constData());
        clock.start();
        QCOMPARE(::kill(pid_t(child.processId()), signalNamed(signal)), 0);
    } else {
        QVERIFY2(waitForLine(child, "stays " + typed.toUtf8(), 40000, out), out.constData());
        // Nothing went off the screen with its value.
        QVERIFY2(out.contains("second\n"), out.constData());
        QVERIFY(reader.running());
        QCOMPARE(coretest::scalarOn(fx.collectionPath(), stored, {c.item}).toString(), before);
        QVERIFY(reader.end());
        child.write("exit\n");
    }
    const bool ended = waitForLine(child, "ended", 60000, out);
    const qint64 took = clock.isValid() ? clock.elapsed() : 0;
    QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(60000));
    reader.end();
    out += child.readAllStandardOutput();
    QVERIFY2(ended && child.exitStatus() == QProcess::NormalExit,
             qPrintable(QString::fromUtf8(out) + QString::fromUtf8(child.readAllStandardError()).right(4000)));
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(!out.contains("second hidden"), out.constData());
    QStringList messages;
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("message: "))
            messages << QString::fromUtf8(line.mid(9));
    QVERIFY(!arq::lastRunEndedUncleanly());
    QVERIFY(arq::checkIntegrity(fx.collectionPath()));
    const QString now = coretest::scalarOn(fx.collectionPath(), stored, {c.item}).toString();
    const QStringList logged = refusalsLogged(fx.path());
    if (!signal.isEmpty()) {
        QVERIFY2(took < 1000, qPrintable(QStringLiteral("ended %1 ms after the signal").arg(took)));
        QCOMPARE(messages, QStringList());
        QVERIFY(!logged.isEmpty());
        for (const QString& line : logged)
            QVERIFY2(line.startsWith(QStringLiteral("Arquebel closes: the value typed, \"%1\", was not stored (").arg(typed)),
                     qPrintable(line));
        QCOMPARE(now, before);
        return;
    }
    // One box per refusal, in order; the end's says how to go on.
    QCOMPARE(messages.size(), told.size());
    for (int i = 0; i < told.size(); ++i)
        QVERIFY2(messages.at(i).startsWith(told.at(i)), qPrintable(messages.join(u'\n')));
    if (told.last().contains(QLatin1String("Arquebel stays open")))
        QVERIFY2(messages.last().endsWith(QStringLiteral("Choose Exit again when that program has finished, or press "
                                                         "Escape in it to take it back.")),
                 qPrintable(messages.last()));
    QCOMPARE(logged, QStringList());
    QCOMPARE(now, typed);
}

void TestExitOpenCell::closeBoxDuringAUtilitysWait_data()
{
    QTest::addColumn<QString>("utility");
    QTest::addColumn<QString>("hold");   // the other program: "reader" (saves wait), "writer" (reads wait too)
    QTest::newRow("Backup") << "backup" << "writer";
    QTest::newRow("Restore") << "restore" << "reader";
    QTest::newRow("Compact") << "compact" << "reader";
    QTest::newRow("Clear") << "clear" << "reader";
}

// Each utility waiting for another program's hold on the collection, and
// the main window's close box 1.5 s into the wait: the main window stays
// shown while the utility waits; the utility goes on to its end once the
// other program lets go, and then the program ends, without showing its
// main window again.
void TestExitOpenCell::closeBoxDuringAUtilitysWait()
{
    QFETCH(QString, utility);
    QFETCH(QString, hold);
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    fx.closeConnections();
    if (utility == QLatin1String("restore"))
        QVERIFY(QFile::copy(fx.collectionPath(), fx.path() + QStringLiteral("/ARQBBU.db")));
    CellCase c{QStringLiteral("Nothing"), 0, QString(), 0, QString(), QString(), QStringLiteral("exit")};
    QProcess child;
    startChild(child, c, fx.path(), true);
    QVERIFY(child.waitForStarted());
    QByteArray out;
    QVERIFY2(waitForLine(child, "typed 1 nothing", 60000, out),
             qPrintable(QString::fromUtf8(out + child.readAllStandardError())));

    arqtest::OutsideHold other(fx.collectionPath(), hold, 60);
    QVERIFY(other.holding());
    child.write(utility.toUtf8() + " close\n");
    QVERIFY2(waitForLine(child, "second", 30000, out), out.constData());
    QVERIFY2(!out.contains("ended"), out.constData());
    QVERIFY(other.end());
    const bool ended = waitForLine(child, "ended", 60000, out);
    QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(60000));
    out += child.readAllStandardOutput();
    QVERIFY2(ended && child.exitStatus() == QProcess::NormalExit,
             qPrintable(QString::fromUtf8(out) + QString::fromUtf8(child.readAllStandardError()).right(4000)));
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(!out.contains("second hidden") && !out.contains("reopened"), out.constData());
    // Nothing told but the utility's own question.
    for (const QByteArray& line : out.split('\n'))
        QVERIFY2(!line.startsWith("message: ") || line.contains("Are you sure"), line.constData());
    QVERIFY(!QFile::exists(arq::instanceLockPath()));
    QVERIFY(!arq::lastRunEndedUncleanly());
    QVERIFY(arq::checkIntegrity(fx.collectionPath()));
    // The utility finished: the backup written, the collection cleared or
    // restored (its question answered).
    if (utility == QLatin1String("clear") || utility == QLatin1String("restore"))
        QVERIFY2(out.contains("Are you sure"), out.constData());
    if (utility == QLatin1String("backup"))
        QVERIFY(arq::checkIntegrity(fx.path() + QStringLiteral("/ARQBBU2.db")));
    if (utility == QLatin1String("clear"))
        QCOMPARE(coretest::scalarOn(fx.collectionPath(), QStringLiteral("SELECT count(*) FROM Firearm")).toLongLong(),
                 qint64(0));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kHeldVariable))
        return runHeldChild(argc, argv, CellCase::decode(QString::fromLocal8Bit(qgetenv(kHeldVariable))),
                            QString::fromLocal8Bit(qgetenv(kFolderVariable)));
    const QString encoded = QString::fromLocal8Bit(qgetenv(kCaseVariable));
    if (!encoded.isEmpty())
        return runChild(argc, argv, CellCase::decode(encoded), QString::fromLocal8Bit(qgetenv(kFolderVariable)));
    QApplication app(argc, argv);
    TestExitOpenCell t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_exit_open_cell.moc"
