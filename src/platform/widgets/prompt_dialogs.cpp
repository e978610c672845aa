// The Qt form of the prompt seam (the program's dialogs) and the scripted
// form the tests install.
#include "platform/prompt.h"
#include "platform/prompts_about.h"
#include "platform/widgets/message_box.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QHash>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <deque>

namespace arq {

namespace {

// The window a PromptsAbout names, when it is shown.
QWidget* namedWindow()
{
    // A named widget stands for its top-level window. A hidden window counts as none, so
    // dialogParent() falls back to the active window and bringBack() does nothing.
    auto* named = qobject_cast<QWidget*>(promptsAboutWindow());
    return named && named->window()->isVisible() ? named->window() : nullptr;
}

// The window a prompt is shown on: the one named, else the active window.
QWidget* dialogParent()
{
    if (QWidget* named = namedWindow())
        return named;
    // Null when none of the program's windows is active; the dialog then has no parent.
    return QApplication::activeWindow();
}

// The window each prompt of a scripted seam was shown on, in its order.
QHash<const ScriptedPrompts*, QList<QPointer<QObject>>>& scriptedParents()
{
    static QHash<const ScriptedPrompts*, QList<QPointer<QObject>>> parents;
    return parents;
}

// After a prompt about a named window: that window on top, with the focus
// where it was in it.
void bringBack(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    window->raise();
    window->activateWindow();
    // focusWidget() tells which control last had the focus inside this window, even while another
    // window was the active one.
    if (QWidget* focus = window->focusWidget())
        focus->setFocus(Qt::ActiveWindowFocusReason);
}

// Brings the window back on top as the prompt ends.
class BroughtBack {
public:
    explicit BroughtBack(QWidget* window) : m_window(window) {}
    ~BroughtBack() { bringBack(m_window); }
    BroughtBack(const BroughtBack&) = delete;
    BroughtBack& operator=(const BroughtBack&) = delete;

private:
    // Turns null if the window is destroyed while the prompt runs; bringBack() accepts that and
    // does nothing.
    QPointer<QWidget> m_window;
};

// Runs a dialog made on the heap as a child of the window it is about (see
// dialogParent), reads its answer and deletes it; the window named is then
// brought back on top. That window may be closed and destroyed while the
// dialog runs (the application quitting, the session ending): the dialog then
// goes with it and the prompt is answered with `gone`. (A dialog on the stack
// would be destroyed a second time when the function returns.)
template <typename Dialog, typename Read, typename Result>
Result runGuarded(Dialog* dialog, Read read, Result gone)
{
    const QPointer<Dialog> guard(dialog);
    // Looks the window up before the dialog runs and is destroyed on return, after the dialog has
    // been deleted, so the window is raised with nothing left above it from this prompt.
    const BroughtBack named(namedWindow());
    const int code = dialog->exec();
    if (!guard)
        return gone;
    // Taken out by value while the dialog still exists, since the next step deletes it.
    Result answer = read(*dialog, code);
    delete dialog;
    return answer;
}

QString runFileDialog(const QString& title, const QString& dir, const QString& filter, QFileDialog::AcceptMode accept,
                      QFileDialog::FileMode mode, QFileDialog::Options options = {})
{
    auto* dialog = new QFileDialog(dialogParent(), title, dir, filter);
    dialog->setAcceptMode(accept);
    dialog->setFileMode(mode);
    dialog->setOptions(options);
    // A cancelled dialog, one gone with its window and an empty selection all give an empty path;
    // value(0) returns an empty string on an empty list.
    return runGuarded(
        dialog,
        [](QFileDialog& d, int code) { return code == QDialog::Accepted ? d.selectedFiles().value(0) : QString(); },
        QString());
}

Answer answerOf(int button)
{
    // Buttons without a case of their own are answered as Cancel.
    switch (button) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Ignore: return Answer::Ignore;
    default: return Answer::Cancel;
    }
}

} // namespace

QtPrompts& qtPrompts()
{
    // One object made at first use and kept while the program runs, so the pointer
    // installQtPrompts() hands on stays valid.
    static QtPrompts seam;
    return seam;
}

void installQtPrompts()
{
    setDefaultPrompts(&qtPrompts());
}

// ---------------------------------------------------------------- QtPrompts

Answer QtPrompts::message(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    QMessageBox* box = makeMessageBox(text, buttons, icon, title, dialogParent());
    // When the box reports no clicked button, its result code is not translated: the answer is the
    // one Escape stands for with this set of buttons. A box gone with its window answers the same.
    return runGuarded(
        box,
        [buttons](QMessageBox& b, int result) { return b.clickedButton() ? answerOf(result) : escapeAnswer(buttons); },
        escapeAnswer(buttons));
}

std::optional<QString> QtPrompts::input(const QString& text, const QString& title, const QString& defaultValue)
{
    auto* dialog = new QInputDialog(dialogParent());
    dialog->setWindowTitle(promptCaption(title));
    dialog->setLabelText(text);
    dialog->setTextValue(defaultValue);
    dialog->setTextEchoMode(QLineEdit::Normal);
    return runGuarded(
        dialog,
        [](QInputDialog& d, int code) {
            // An accepted empty text is an answer of its own, distinct from nullopt, which means
            // the dialog was cancelled or went with its window.
            return code == QDialog::Accepted ? std::optional<QString>(d.textValue()) : std::nullopt;
        },
        std::optional<QString>());
}

QString QtPrompts::openFile(const QString& title, const QString& dir, const QString& filter)
{
    return runFileDialog(title, dir, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
}

QString QtPrompts::saveFile(const QString& title, const QString& dir, const QString& filter)
{
    return runFileDialog(title, dir, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile);
}

QString QtPrompts::saveFileAskingNothing(const QString& title, const QString& dir, const QString& filter)
{
    // The dialog returns an existing file's path without a question, so whether to replace that
    // file is left to the caller.
    return runFileDialog(title, dir, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile,
                         QFileDialog::DontConfirmOverwrite);
}

QString QtPrompts::folder(const QString& title, const QString& dir)
{
    return runFileDialog(title, dir, QString(), QFileDialog::AcceptOpen, QFileDialog::Directory,
                         QFileDialog::ShowDirsOnly);
}

std::optional<QColor> QtPrompts::colour(const QColor& initial, const QString& title)
{
    auto* dialog = new QColorDialog(initial, dialogParent());
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    return runGuarded(
        dialog,
        [](QColorDialog& d, int code) {
            // The colour is invalid when none was chosen, so both the code and the colour have to
            // be good before a value is returned.
            const QColor c = d.selectedColor();
            return code == QDialog::Accepted && c.isValid() ? std::optional<QColor>(c) : std::nullopt;
        },
        std::optional<QColor>());
}

std::optional<QFont> QtPrompts::font(const QFont& initial, const QString& title)
{
    auto* dialog = new QFontDialog(initial, dialogParent());
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    return runGuarded(
        dialog,
        [](QFontDialog& d, int code) {
            return code == QDialog::Accepted ? std::optional<QFont>(d.selectedFont()) : std::nullopt;
        },
        std::optional<QFont>());
}

bool QtPrompts::printer(QPrinter* printer, const QString& title)
{
    auto* dialog = new QPrintDialog(printer, dialogParent());
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    // The choices go into the caller's QPrinter, which therefore has to outlive the dialog; only
    // whether it was accepted comes back.
    return runGuarded(dialog, [](QPrintDialog&, int code) { return code == QDialog::Accepted; }, false);
}

int QtPrompts::exec(QDialog* dialog)
{
    // Unlike the other prompts this neither guards nor deletes the dialog: it stays with the
    // caller, and execOwnDialog() and OwnDialog hold their own QPointer to it.
    return dialog->exec();
}

// ---------------------------------------------------------- ScriptedPrompts

struct ScriptedPrompts::Impl {
    std::deque<Answer> answers;
    std::deque<std::optional<QString>> inputs;
    // Shared by openFile(), saveFile(), saveFileAskingNothing() and folder(), so paths must be
    // queued in the order these prompts come up, whichever of them asks.
    std::deque<QString> files;
    std::deque<std::optional<QColor>> colours;
    std::deque<bool> printers;
    std::deque<std::function<int(QDialog*)>> dialogs;

    // Gives nullopt for an empty queue, so that each prompt picks its own default with value_or().
    // For inputs and colours the queued item is itself an optional: a scripted cancel comes back
    // as a filled optional that holds nullopt.
    template <typename T>
    static std::optional<T> take(std::deque<T>& queue)
    {
        if (queue.empty())
            return std::nullopt;
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

// Takes the place of the seam installed at this moment and remembers it, so that seams nested in
// scopes give way in reverse order.
ScriptedPrompts::ScriptedPrompts()
    : d(new Impl)
    , m_previous(installedPrompts())
{
    setPrompts(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    // Restores the earlier seam only while this one is still installed; a seam set since then
    // stays in place.
    if (installedPrompts() == this)
        setPrompts(m_previous);
    // The map is keyed by address: an entry left behind would be taken over by a later seam made
    // at the same address.
    scriptedParents().remove(this);
    delete d;
}

// Each kind of prompt uses up its own queue from the front, so order matters within a kind but not
// between kinds.
void ScriptedPrompts::queueAnswer(Answer a) { d->answers.push_back(a); }
void ScriptedPrompts::queueInput(std::optional<QString> text) { d->inputs.push_back(std::move(text)); }
void ScriptedPrompts::queueFile(const QString& path) { d->files.push_back(path); }
void ScriptedPrompts::queueColour(std::optional<QColor> c) { d->colours.push_back(c); }
void ScriptedPrompts::queuePrinter(bool accept) { d->printers.push_back(accept); }
void ScriptedPrompts::queueDialog(std::function<int(QDialog*)> handler) { d->dialogs.push_back(std::move(handler)); }

QStringList ScriptedPrompts::texts() const
{
    QStringList result;
    for (const PromptRecord& r : m_shown)
        result << r.text;
    return result;
}

PromptRecord ScriptedPrompts::last() const
{
    // An empty record when no prompt has been shown, as last() on an empty list is not allowed.
    return m_shown.isEmpty() ? PromptRecord{} : m_shown.last();
}

void ScriptedPrompts::clear()
{
    // Records and windows are dropped together, as they are matched by position. Answers still
    // queued go too, but the seam stays installed.
    m_shown.clear();
    scriptedParents().remove(this);
    *d = Impl{};
}

int ScriptedPrompts::pending() const
{
    // Counts what is queued and not yet taken: two answers and one file queued, then one message
    // shown, leaves 2.
    return int(d->answers.size() + d->inputs.size() + d->files.size() + d->colours.size()
               + d->printers.size() + d->dialogs.size());
}

QList<QPointer<QObject>> shownOn(const ScriptedPrompts& prompts)
{
    // A seam that has shown nothing gives an empty list, and value() adds no entry for it.
    return scriptedParents().value(&prompts);
}

namespace {

// Records a prompt of the scripted seam with the window it is shown on;
// answered at once, the window it is about comes back on top.
void recordShown(const ScriptedPrompts* seam, QList<PromptRecord>& shown, const PromptRecord& r)
{
    // Both lists grow by one for each prompt, so the same index names a prompt and its window; a
    // prompt without a window adds a null pointer to keep them in step.
    shown.append(r);
    scriptedParents()[seam].append(QPointer<QObject>(dialogParent()));
    bringBack(namedWindow());
}

} // namespace

Answer ScriptedPrompts::message(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    PromptRecord r;
    r.kind = QStringLiteral("message");
    r.title = promptCaption(title);
    r.text = text;
    r.buttons = buttons;
    r.icon = icon;
    recordShown(this, m_shown, r);
    // With no answer queued the message is answered as if escaped, so an unscripted prompt does
    // not block.
    return Impl::take(d->answers).value_or(escapeAnswer(buttons));
}

std::optional<QString> ScriptedPrompts::input(const QString& text, const QString& title, const QString& defaultValue)
{
    PromptRecord r;
    r.kind = QStringLiteral("input");
    r.title = promptCaption(title);
    r.text = text;
    r.buttons = Buttons::OkCancel;
    r.defaultValue = defaultValue;
    recordShown(this, m_shown, r);
    // With nothing queued the prompt counts as cancelled; the default text is recorded but never
    // given as the answer.
    return Impl::take(d->inputs).value_or(std::nullopt);
}

namespace {
// Fills the record for prompts other than message and input. The title is kept as passed, without
// promptCaption(), and dir lands in defaultValue, where colour() puts a colour name, font() a font
// description and exec() the dialog's object name.
PromptRecord promptRecord(const char* kind, const QString& title, const QString& dir, const QString& filter)
{
    PromptRecord r;
    r.kind = QString::fromLatin1(kind);
    r.title = title;
    r.buttons = Buttons::OkCancel;
    r.defaultValue = dir;
    r.filter = filter;
    return r;
}
} // namespace

QString ScriptedPrompts::openFile(const QString& title, const QString& dir, const QString& filter)
{
    recordShown(this, m_shown, promptRecord("openFile", title, dir, filter));
    // An empty path, the same as a cancelled dialog, when no file is queued.
    return Impl::take(d->files).value_or(QString());
}

QString ScriptedPrompts::saveFile(const QString& title, const QString& dir, const QString& filter)
{
    recordShown(this, m_shown, promptRecord("saveFile", title, dir, filter));
    return Impl::take(d->files).value_or(QString());
}

QString ScriptedPrompts::saveFileAskingNothing(const QString& title, const QString& dir, const QString& filter)
{
    // Recorded under the same kind as saveFile(); only asksToReplace tells the two apart.
    PromptRecord r = promptRecord("saveFile", title, dir, filter);
    r.asksToReplace = false;
    recordShown(this, m_shown, r);
    return Impl::take(d->files).value_or(QString());
}

QString ScriptedPrompts::folder(const QString& title, const QString& dir)
{
    recordShown(this, m_shown, promptRecord("folder", title, dir, {}));
    return Impl::take(d->files).value_or(QString());
}

std::optional<QColor> ScriptedPrompts::colour(const QColor& initial, const QString& title)
{
    // name() writes the colour as #rrggbb, so pure red is recorded as #ff0000 and its alpha is
    // left out.
    PromptRecord r = promptRecord("colour", title, initial.name(), {});
    recordShown(this, m_shown, r);
    return Impl::take(d->colours).value_or(std::nullopt);
}

std::optional<QFont> ScriptedPrompts::font(const QFont& initial, const QString& title)
{
    // Fonts have no queue: the prompt is recorded and the answer is fixed.
    PromptRecord r = promptRecord("font", title, initial.toString(), {});
    recordShown(this, m_shown, r);
    return std::nullopt;   // cancelled
}

bool ScriptedPrompts::printer(QPrinter*, const QString& title)
{
    recordShown(this, m_shown, promptRecord("printer", title, {}, {}));
    // The QPrinter is left untouched even when the scripted answer accepts; with nothing queued
    // the prompt is refused.
    return Impl::take(d->printers).value_or(false);
}

int ScriptedPrompts::exec(QDialog* dialog)
{
    // The program's own dialog is shown on the window it was made on.
    PromptRecord r = promptRecord("dialog", dialog->windowTitle(), dialog->objectName(), {});
    // Recorded before the handler runs, so prompts the handler raises come after this dialog in
    // the list.
    m_shown.append(r);
    scriptedParents()[this].append(
        QPointer<QObject>(dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr));
    // Taken off the queue before it is called: a second dialog opened from inside the handler gets
    // the next handler, not this one again. With none queued the dialog is rejected without being
    // shown.
    const auto handler = Impl::take(d->dialogs);
    const int result = handler ? (*handler)(dialog) : int(QDialog::Rejected);
    // Keeps the dialog's result() equal to the code returned; unlike done(), setResult() emits no
    // signal.
    dialog->setResult(result);
    return result;
}

} // namespace arq
