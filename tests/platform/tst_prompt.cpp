/*
 * Asks for prompts of every kind through the seam in force and checks what comes back, what is
 * recorded and which window the prompt belongs to. Most tests put a ScriptedPrompts in force for
 * their own scope: answers are queued first, each prompt takes the next one, and an empty queue
 * gives the answer of a user who backs out. The others run the real Qt dialogs, which block the
 * caller, so a timer or a closer that plays the user must be ready before the prompt is asked. The
 * helper ask turns the answer of each kind into text, so that one table can cover them all.
 */
#include "platform/prompt.h"
#include "platform/prompts_about.h"
#include "platform/db/db_error.h"
#include "support/close_while_modal.h"
#include "support/cursor_prompts.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace arq;

// The test tables hold their values by meta-type, and defaultAnswer_data has columns of both these
// types.
Q_DECLARE_METATYPE(arq::Buttons)
Q_DECLARE_METATYPE(arq::Answer)

class TstPrompt : public QObject {
    Q_OBJECT
private slots:
    void recordsExactly();
    void answersInOrder();
    void defaultAnswer_data();
    void defaultAnswer();
    void otherPrompts();
    void dialogs();
    void restoresPreviousSeam();
    void boxShowsWithTheNormalCursor_data();
    void boxShowsWithTheNormalCursor();
    void failureTextHasNoBareNumberLine_data();
    void failureTextHasNoBareNumberLine();
    void qtFileDialogsAnswer_data();
    void qtFileDialogsAnswer();
    void promptOfAClosedWindowIsCancelled_data();
    void promptOfAClosedWindowIsCancelled();
    void noticeSitsOnTheWindowItIsAbout_data();
    void noticeSitsOnTheWindowItIsAbout();
};

namespace {

// Asks the seam in force for one prompt of the kind; the answer as text.
QString ask(const QString& kind, const QString& path)
{
    // The prefix keeps a text that was given, even an empty one or the word none, apart from a
    // cancelled prompt.
    auto text = [](const std::optional<QString>& v) { return v ? QStringLiteral("text ") + *v : QStringLiteral("none"); };
    if (kind == QLatin1String("message")) {
        // Only Yes and No are expected of these buttons; another answer, such as Cancel, comes
        // back as "other" and fails the comparison.
        switch (msgBox(QStringLiteral("Delete this item?"), Buttons::YesNo, Icon::Question)) {
        case Answer::Yes: return QStringLiteral("Yes");
        case Answer::No: return QStringLiteral("No");
        default: return QStringLiteral("other");
        }
    }
    if (kind == QLatin1String("input"))
        return text(prompts().input(QStringLiteral("Owner name"), {}, QStringLiteral("old")));
    // The file and folder kinds hand back the path as it is, so cancelled is the empty string here
    // and not "none".
    if (kind == QLatin1String("openFile"))
        return prompts().openFile(QStringLiteral("Open"), path, QStringLiteral("Any (*)"));
    if (kind == QLatin1String("saveFile"))
        return prompts().saveFile(QStringLiteral("Save"), path, QStringLiteral("Any (*)"));
    if (kind == QLatin1String("saveFileAskingNothing"))
        return prompts().saveFileAskingNothing(QStringLiteral("Save"), path, QStringLiteral("Any (*)"));
    if (kind == QLatin1String("folder"))
        return prompts().folder(QStringLiteral("Folder"), path);
    if (kind == QLatin1String("colour")) {
        const auto c = prompts().colour(Qt::red, QStringLiteral("Color"));
        return c ? c->name() : QStringLiteral("none");
    }
    if (kind == QLatin1String("font")) {
        const auto f = prompts().font(QFont(), QStringLiteral("Font"));
        return f ? f->family() : QStringLiteral("none");
    }
    if (kind == QLatin1String("printer")) {
        QPrinter printer;
        return prompts().printer(&printer, QStringLiteral("Print")) ? QStringLiteral("printer") : QStringLiteral("none");
    }
    // A kind misspelt in a table ends here, and the text matches no expected answer.
    return QStringLiteral("unknown kind");
}

// A window of its own, shown and active, that goes when closed.
QWidget* activeWindow()
{
    auto* w = new QWidget;
    // Closing deletes the widget, so it has to come from new, and a caller that outlives it should
    // hold it in a QPointer.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->resize(400, 300);
    w->show();
    w->activateWindow();
    return w;
}

} // namespace

void TstPrompt::recordsExactly()
{
    ScriptedPrompts p;
    msgBox(QStringLiteral("Permission Denied."));
    msgBox(QStringLiteral("Delete this item?"), Buttons::YesNo, Icon::Question, QStringLiteral("ARQB Notice"));
    QCOMPARE(p.shown().size(), 2);
    // The first box was asked with a text alone, so this record shows the defaults: the
    // application's title, an Ok button and no icon. The title is spelt out once here, so that a
    // change of it is noticed.
    const PromptRecord first = p.shown().at(0);
    QCOMPARE(first.kind, QStringLiteral("message"));
    QCOMPARE(first.title, QStringLiteral("Arquebel Software"));
    QCOMPARE(first.text, QStringLiteral("Permission Denied."));
    QCOMPARE(first.buttons, Buttons::Ok);
    QCOMPARE(first.icon, Icon::None);
    const PromptRecord second = p.last();
    QCOMPARE(second.title, QStringLiteral("ARQB Notice"));
    QCOMPARE(second.buttons, Buttons::YesNo);
    QCOMPARE(second.icon, Icon::Question);
    QCOMPARE(p.texts(), QStringList({QStringLiteral("Permission Denied."), QStringLiteral("Delete this item?")}));
    // A direct call of the seam without a caption carries the title too.
    prompts().message(QStringLiteral("x"), Buttons::Ok, Icon::Warning, {});
    QCOMPARE(p.last().title, applicationTitle());
}

void TstPrompt::answersInOrder()
{
    // Three different answers tell the order apart: were the last one queued taken first, the
    // first box would get Cancel instead of Yes. Each box uses up one answer, from 3 pending to 0.
    ScriptedPrompts p;
    p.queueAnswer(Answer::Yes);
    p.queueAnswer(Answer::No);
    p.queueAnswer(Answer::Cancel);
    QCOMPARE(p.pending(), 3);
    QCOMPARE(msgBox(QStringLiteral("1"), Buttons::YesNoCancel), Answer::Yes);
    QCOMPARE(msgBox(QStringLiteral("2"), Buttons::YesNoCancel), Answer::No);
    QCOMPARE(msgBox(QStringLiteral("3"), Buttons::YesNoCancel), Answer::Cancel);
    QCOMPARE(p.pending(), 0);
}

// The answer when nothing is queued: Cancel where the buttons offer it, otherwise No for YesNo,
// Abort for AbortRetryIgnore and Ok where there is nothing else.
void TstPrompt::defaultAnswer_data()
{
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<Answer>("expected");
    QTest::newRow("Ok") << Buttons::Ok << Answer::Ok;
    QTest::newRow("OkCancel") << Buttons::OkCancel << Answer::Cancel;
    QTest::newRow("YesNo") << Buttons::YesNo << Answer::No;
    QTest::newRow("YesNoCancel") << Buttons::YesNoCancel << Answer::Cancel;
    QTest::newRow("RetryCancel") << Buttons::RetryCancel << Answer::Cancel;
    QTest::newRow("AbortRetryIgnore") << Buttons::AbortRetryIgnore << Answer::Abort;
}

void TstPrompt::defaultAnswer()
{
    QFETCH(Buttons, buttons);
    QFETCH(Answer, expected);
    ScriptedPrompts p;
    QCOMPARE(msgBox(QStringLiteral("unexpected"), buttons), expected);
    // A prompt nobody queued an answer for is still recorded, so a test can find it by its text.
    QCOMPARE(p.texts(), QStringList{QStringLiteral("unexpected")});
}

void TstPrompt::otherPrompts()
{
    ScriptedPrompts p;
    // Inputs and files are queued apart: the name goes to the input prompt and the path to the
    // file prompt. Both are used up by then, so the second input below is cancelled.
    p.queueInput(QStringLiteral("Smith"));
    p.queueFile(QStringLiteral("/tmp/a.arq"));
    QCOMPARE(prompts().input(QStringLiteral("Owner name"), {}, QStringLiteral("old")), QStringLiteral("Smith"));
    QCOMPARE(p.last().kind, QStringLiteral("input"));
    QCOMPARE(p.last().title, applicationTitle());
    QCOMPARE(p.last().defaultValue, QStringLiteral("old"));
    QCOMPARE(prompts().openFile(QStringLiteral("Open"), QStringLiteral("/tmp"), QStringLiteral("*.arq")),
             QStringLiteral("/tmp/a.arq"));
    QCOMPARE(p.last().filter, QStringLiteral("*.arq"));
    // Nothing queued: Cancel of each kind, still recorded.
    QCOMPARE(prompts().input(QStringLiteral("again"), QStringLiteral("T"), {}), std::nullopt);
    // Cancelled looks different by kind: an empty string for paths, no value for input, colour and
    // font, and false for the printer.
    QCOMPARE(prompts().saveFile(QStringLiteral("Save"), {}, {}), QString());
    QCOMPARE(prompts().folder(QStringLiteral("Folder"), {}), QString());
    QCOMPARE(prompts().colour(Qt::red, {}), std::nullopt);
    QCOMPARE(prompts().font(QFont(), {}), std::nullopt);
    QCOMPARE(prompts().printer(nullptr, {}), false);
    QStringList kinds;
    for (const PromptRecord& r : p.shown())
        kinds << r.kind;
    // The records stand in the order of the calls, the two answered prompts and the six cancelled
    // ones alike.
    QCOMPARE(kinds, QStringList({"input", "openFile", "input", "saveFile", "folder", "colour", "font", "printer"}));
}

void TstPrompt::dialogs()
{
    ScriptedPrompts p;
    QDialog dialog;
    // A dialog has no text to record, so its object name is what identifies it, kept in the
    // record's defaultValue.
    dialog.setObjectName(QStringLiteral("frmChangeName"));
    auto* edit = new QLineEdit(&dialog);
    // The queued function plays the user: it runs inside exec, fills in the field, and its return
    // value becomes the result of exec.
    p.queueDialog([edit](QDialog*) {
        edit->setText(QStringLiteral("New Owner"));
        return int(QDialog::Accepted);
    });
    QCOMPARE(prompts().exec(&dialog), int(QDialog::Accepted));
    QCOMPARE(edit->text(), QStringLiteral("New Owner"));
    QCOMPARE(p.last().kind, QStringLiteral("dialog"));
    QCOMPARE(p.last().defaultValue, QStringLiteral("frmChangeName"));
    // The one queued function is used up, so this exec is rejected. The dialog's own result must
    // say so too, for code that reads it after exec.
    QCOMPARE(prompts().exec(&dialog), int(QDialog::Rejected));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(p.shown().size(), 2);
}

void TstPrompt::restoresPreviousSeam()
{
    ScriptedPrompts outer;
    {
        // Takes over from outer for this block; its destructor has to put outer back, not leave
        // the seam empty.
        ScriptedPrompts inner;
        msgBox(QStringLiteral("inner"));
        // The cast gives both sides of the comparison the same pointer type.
        QCOMPARE(installedPrompts(), static_cast<PromptSeam*>(&inner));
    }
    QCOMPARE(installedPrompts(), static_cast<PromptSeam*>(&outer));
    msgBox(QStringLiteral("outer"));
    // Only its own message is there: the one told while inner was in force did not reach outer.
    QCOMPARE(outer.texts(), QStringList{QStringLiteral("outer")});
}

// Every prompt shows with the normal cursor: the override cursors of the
// waits under way are lifted while it is up and set again after it, in
// their order, unless their owner ended meanwhile.
void TstPrompt::boxShowsWithTheNormalCursor_data()
{
    QTest::addColumn<QStringList>("held");      // the override cursors, innermost last
    QTest::addColumn<bool>("endsDuringBox");    // the innermost owner ends while the box is up
    QTest::addColumn<QStringList>("after");     // the cursors after the box, innermost first
    QTest::newRow("a wait") << QStringList{QStringLiteral("wait")} << false << QStringList{QStringLiteral("wait")};
    // The two lists run in opposite directions: wait is set first and busy on top of it, and
    // taking them off again finds busy, then wait.
    QTest::newRow("a busy cursor over a wait") << QStringList{QStringLiteral("wait"), QStringLiteral("busy")} << false
                                               << QStringList{QStringLiteral("busy"), QStringLiteral("wait")};
    QTest::newRow("the wait ends during the box") << QStringList{QStringLiteral("wait")} << true << QStringList();
    QTest::newRow("the busy cursor ends during the box")
        << QStringList{QStringLiteral("wait"), QStringLiteral("busy")} << true << QStringList{QStringLiteral("wait")};
}

void TstPrompt::boxShowsWithTheNormalCursor()
{
    QFETCH(QStringList, held);
    QFETCH(bool, endsDuringBox);
    QFETCH(QStringList, after);
    // A cursor left over from an earlier test would turn up in the list found below.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // Ends the innermost wait after the base class has noted the cursor but before message
    // returns, so while the box still counts as up. The cursor that was lifted for the box must
    // then not be set again.
    struct EndsItsWait : arqtest::CursorWatchingPrompts {
        bool ends = false;
        Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override
        {
            const Answer answer = CursorWatchingPrompts::message(text, buttons, icon, title);
            if (ends)
                restoreBusyCursor();
            return answer;
        }
    } p;
    p.ends = endsDuringBox;
    for (const QString& cursor : held)
        QGuiApplication::setOverrideCursor(cursor == QLatin1String("wait") ? Qt::WaitCursor : Qt::BusyCursor);
    msgBox(QStringLiteral("The backup could not be made."));
    QStringList found;
    // Taking the cursors off one by one reads them from the innermost out. It also empties the
    // stack before the comparisons, which leave the test when they fail, so the next row starts
    // with the normal cursor.
    while (QGuiApplication::overrideCursor()) {
        found << arqtest::CursorWatchingPrompts::cursorNow();
        QGuiApplication::restoreOverrideCursor();
    }
    // One entry means that the box was shown exactly once.
    QCOMPARE(p.cursors, QStringList{QStringLiteral("normal")});
    QCOMPARE(found, after);
}

// The message of a refused save: what was not done, the cause in the
// program's words, what stays, each on a line; never an error number
// first, whatever the error carries.
void TstPrompt::failureTextHasNoBareNumberLine_data()
{
    QTest::addColumn<qlonglong>("number");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("folder");   // the full disk's folder; empty: another cause
    QTest::addColumn<QString>("text");
    const QString inUse = db::kInUseByAnotherProgram;
    QTest::newRow("another program's hold") << qlonglong(db::ErrInUse) << inUse << QString()
                                            << QStringLiteral("The picture was not removed.\n") + inUse
                                                   + QStringLiteral("\nThe picture is kept.");
    // Without a description the number is all there is to tell, and it stands in brackets at the
    // end of a sentence.
    QTest::newRow("a cause without words") << qlonglong(75) << QString() << QString()
                                           << QStringLiteral("The picture was not removed.\nThe collection refused it "
                                                             "(error 75).\nThe picture is kept.");
    // The folder decides this case: the description "disk I/O error" is not shown, and the text
    // names the folder and tells the user to free some space.
    QTest::newRow("the disk full")
        << qlonglong(db::ErrSqlite) << QStringLiteral("disk I/O error") << QStringLiteral("/data")
        << QStringLiteral("The picture was not removed.\nThe disk that holds the collection's folder, /data, is full.  "
                          "The picture is kept.  Free some space on that disk, then try again.");
}

void TstPrompt::failureTextHasNoBareNumberLine()
{
    QFETCH(qlonglong, number);
    QFETCH(QString, description);
    QFETCH(QString, folder);
    QFETCH(QString, text);
    const db::DbError error(number, description, folder);
    // The whole text is compared, line breaks included.
    QCOMPARE(db::writeFailureText(QStringLiteral("The picture was not removed."), error,
                                  QStringLiteral("The picture is kept.")),
             text);
}

void TstPrompt::qtFileDialogsAnswer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("chosen");   // the name the user gives, in the test's folder
    QTest::addColumn<QString>("answer");   // what the seam returns, in the test's folder
    QTest::newRow("openFile") << "openFile" << "there.arq" << "there.arq";
    // A name that does not exist yet, so no question about replacing a file comes up.
    QTest::newRow("saveFile") << "saveFile" << "new.arq" << "new.arq";
    // Must return the existing file without a question. The timer in the test acts on file dialogs
    // only and would leave such a question unanswered.
    QTest::newRow("saveFileAskingNothing, a file that exists")
        << "saveFileAskingNothing" << "there.arq" << "there.arq";
    QTest::newRow("folder") << "folder" << "sub" << "sub";
}

// The Qt form answers with the file the user names in the real dialog.
void TstPrompt::qtFileDialogsAnswer()
{
    QFETCH(QString, kind);
    QFETCH(QString, chosen);
    QFETCH(QString, answer);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QFile there(dir.filePath(QStringLiteral("there.arq")));
    QVERIFY(there.open(QIODevice::WriteOnly));
    there.close();
    const arqtest::RealDialogs dialogs;
    QTimer timer;
    timer.setInterval(20);
    // The prompt runs its own event loop, so the user's part has to come from a timer that fires
    // within it. It keeps looking until a visible file dialog is the modal one.
    connect(&timer, &QTimer::timeout, &timer, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); d && d->isVisible()) {
            // Typed into the name box, in the dialog's folder.
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(chosen);
            // QFileDialog makes accept protected; through the base class it can be called, and
            // being virtual it still runs the file dialog's own version.
            static_cast<QDialog*>(d)->accept();
        }
    });
    timer.start();
    QCOMPARE(ask(kind, dir.path() + QLatin1Char('/')), dir.filePath(answer));
}

void TstPrompt::promptOfAClosedWindowIsCancelled_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer");
    // The box asks Yes or No and has no Cancel, so its Escape key means No.
    QTest::newRow("message") << "message" << "No";
    QTest::newRow("input") << "input" << "none";
    QTest::newRow("openFile") << "openFile" << "";
    QTest::newRow("saveFile") << "saveFile" << "";
    QTest::newRow("saveFileAskingNothing") << "saveFileAskingNothing" << "";
    QTest::newRow("folder") << "folder" << "";
    QTest::newRow("colour") << "colour" << "none";
    QTest::newRow("font") << "font" << "none";
    QTest::newRow("printer") << "printer" << "none";
}

// The window that a real dialog belongs to is closed and destroyed while
// the dialog is open: the dialog goes with it, and the prompt is answered as
// cancelled (a message as its Escape key).
void TstPrompt::promptOfAClosedWindowIsCancelled()
{
    QFETCH(QString, kind);
    QFETCH(QString, answer);
    QTemporaryDir dir;
    const arqtest::RealDialogs dialogs;
    // Turns null when the window is destroyed, which is checked at the end.
    const QPointer<QWidget> window = activeWindow();
    // ask names no window, so the dialog belongs to the active one. Were this window not active
    // yet, closing it would not take the dialog along.
    QVERIFY(QTest::qWaitForWindowActive(window));
    arqtest::CloseWhileModal closer(window, [&](QWidget* modal) {
        // With a file chosen in the dialog, the empty answer cannot come from an empty choice.
        if (auto* d = qobject_cast<QFileDialog*>(modal))
            d->selectFile(dir.filePath(QStringLiteral("chosen.arq")));
        return true;
    });
    QCOMPARE(ask(kind, dir.path()), answer);
    QVERIFY(closer.dialogWentWithWindow());
    QVERIFY(!window);
    // The file chosen in the dialog was not created.
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TstPrompt::noticeSitsOnTheWindowItIsAbout_data()
{
    QTest::addColumn<bool>("real");   // the Qt dialogs, or the scripted seam
    QTest::newRow("the Qt message box") << true;
    QTest::newRow("the scripted seam") << false;
}

// A notice about a window told while another window is active is that
// window's child, and the window is active after OK; without a window
// named, or with the one named gone, a prompt is the active window's.
void TstPrompt::noticeSitsOnTheWindowItIsAbout()
{
    QFETCH(bool, real);
    QWidget about;
    about.setObjectName(QStringLiteral("about"));
    // Two fields, so that the one named in the notice and the one with the focus differ: the
    // notice names field, while other has the focus and must keep it.
    auto field = new QLineEdit(&about);
    auto other = new QLineEdit(&about);
    about.show();
    QApplication::setActiveWindow(&about);
    QVERIFY(QTest::qWaitForWindowActive(&about));
    other->setFocus();
    // Shown second and made active, so that a notice which simply took the active window would
    // land here and fail the first check.
    QWidget active;
    active.setObjectName(QStringLiteral("active"));
    active.show();
    QApplication::setActiveWindow(&active);
    QVERIFY(QTest::qWaitForWindowActive(&active));

    // Only one of the two is created, and it has to stay in force for all three prompts, so both
    // are held outside the branch.
    std::unique_ptr<arqtest::RealDialogs> dialogs;
    std::unique_ptr<ScriptedPrompts> scripted;
    QList<QObject*> parents;
    QTimer timer;
    if (real) {
        dialogs = std::make_unique<arqtest::RealDialogs>();
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, &timer, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                // The parent is noted before the click, as the click ends the box.
                parents << box->parentWidget();
                box->button(QMessageBox::Ok)->click();
            }
        });
        timer.start();
    } else {
        scripted = std::make_unique<ScriptedPrompts>();
    }
    // For the real boxes the timer has already filled parents; for the scripted seam they are
    // copied from its records now. Each call adds to the list, so both the list and the records
    // are cleared before the next prompt.
    const auto shownOnWindows = [&] {
        if (!real)
            for (const QPointer<QObject>& w : shownOn(*scripted))
                parents << w.data();
        return parents;
    };

    // The notice is given a field, but the parent expected below is the window the field is in.
    showNotice(RuleNotice{QStringLiteral("The rows of this list could not be read."), Icon::Warning, {}}, field);
    // The window system reports activation through the event loop, so this waits for it instead of
    // checking once.
    QTRY_COMPARE(QApplication::activeWindow(), &about);
    QCOMPARE(about.focusWidget(), other);
    QCOMPARE(shownOnWindows(), QList<QObject*>{&about});

    // No window named: the active window's.
    parents.clear();
    // Old records would be copied into parents again beside the new one.
    if (scripted)
        scripted->clear();
    active.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&active));
    msgBox(QStringLiteral("Nothing was changed."));
    QCOMPARE(shownOnWindows(), QList<QObject*>{&active});

    // The window named is gone: the active window's.
    parents.clear();
    if (scripted)
        scripted->clear();
    auto gone = std::make_unique<QWidget>();
    gone->show();
    // Stays in force to the end of the test, while its window is destroyed on the next line. The
    // prompt below is therefore asked with a named window that no longer exists.
    const PromptsAbout on(gone.get());
    gone.reset();
    // Showing the other window may have taken the activation away.
    active.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&active));
    msgBox(QStringLiteral("Nothing was changed."));
    QCOMPARE(shownOnWindows(), QList<QObject*>{&active});
}

// The tests create widgets, so they need a full QApplication.
QTEST_MAIN(TstPrompt)
#include "tst_prompt.moc"
