#pragma once
// The one seam through which every user prompt passes: message boxes,
// questions, input boxes, file/folder/colour/font/printer dialogs and the
// program's own modal dialogs. The program offers the Qt dialogs
// (installQtPrompts); tests install a ScriptedPrompts that answers from a
// queue and records every prompt shown. The seam itself needs no widgets, so
// widget-free code reports through it too.
//
// A window's handler that prompts may see the window closed and destroyed
// while the prompt is open (the application quitting, the session ending).
// The Qt form shows each dialog as a child of the active window and answers
// a prompt whose dialog went with its window as cancelled (a message as its
// Escape key). The handler must then not touch its window: it holds a
// QPointer to it across the prompt and returns at once when it is gone,
// writing nothing. A dialog handed to exec() that such a window may take with
// it is made on the heap and held through a QPointer too.
#include <QString>
#include <QStringList>
#include <QColor>
#include <QFont>
#include <QList>
#include <optional>
#include <functional>

class QDialog;
class QPrinter;
class QWidget;

namespace arq {

enum class Icon { None, Information, Warning, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// The application title shown by a box without a caption of its own.
QString applicationTitle();   // "Arquebel Software"
// The caption a box shows: the title, or applicationTitle() when empty.
QString promptCaption(const QString& title);

// What a prompt showed; tests read these back.
struct PromptRecord {
    QString kind;        // "message", "input", "openFile", "saveFile", "folder", "colour", "font", "printer", "dialog"
    QString title;
    QString text;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    QString defaultValue;   // input default / initial dir / dialog objectName
    QString filter;         // file filter
    bool asksToReplace = true;   // a save dialog that asks before it names a file that exists
};

class PromptSeam {
public:
    virtual ~PromptSeam() = default;
    virtual Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) = 0;
    // Input box: nullopt on Cancel.
    virtual std::optional<QString> input(const QString& text, const QString& title, const QString& defaultValue) = 0;
    // File dialogs: empty string on Cancel.
    virtual QString openFile(const QString& title, const QString& dir, const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& dir, const QString& filter) = 0;
    // A save dialog that asks nothing about a file that exists: the caller
    // asks its own question. Recorded like saveFile.
    virtual QString saveFileAskingNothing(const QString& title, const QString& dir, const QString& filter)
    {
        return saveFile(title, dir, filter);
    }
    virtual QString folder(const QString& title, const QString& dir) = 0;
    virtual std::optional<QColor> colour(const QColor& initial, const QString& title) = 0;
    virtual std::optional<QFont> font(const QFont& initial, const QString& title) = 0;
    // Printer dialog: true when the user accepts (the printer is set up).
    virtual bool printer(QPrinter* printer, const QString& title) = 0;
    // Runs one of the program's own modal dialogs; returns its result code.
    // Tests answer with a function that fills the dialog's controls.
    virtual int exec(QDialog* dialog) = 0;
};

// The seam in force: the one installed, else the default (the Qt form once
// installQtPrompts ran; before that, every prompt is answered as its Escape
// key and messages go to standard error). Every prompt asked through it
// shows with the normal cursor: the override cursors (a wait's busy
// cursor) are lifted while it is up and set again after it. The owner's
// input a wait for another program held back is delivered first
// (db::deliverInputHeldByWaits).
PromptSeam& prompts();
// Takes out the innermost override cursor, as
// QGuiApplication::restoreOverrideCursor does, also while a prompt has it
// lifted (then it is not set again after the prompt): every owner of an
// override cursor ends it through this.
void restoreBusyCursor();
// Installs a seam (not owned); nullptr restores the default.
void setPrompts(PromptSeam* seam);
// The seam installed by setPrompts, or nullptr.
PromptSeam* installedPrompts();
// Sets the default seam (not owned).
void setDefaultPrompts(PromptSeam* seam);
// The answer of a box that the user closes without choosing (Escape).
Answer escapeAnswer(Buttons buttons);

// Shorthands. A title left empty shows applicationTitle().
Answer msgBox(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None, const QString& title = {});

// The production form (in the widget layer).
class QtPrompts : public PromptSeam {
public:
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& text, const QString& title, const QString& defaultValue) override;
    QString openFile(const QString& title, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& title, const QString& dir, const QString& filter) override;
    QString saveFileAskingNothing(const QString& title, const QString& dir, const QString& filter) override;
    QString folder(const QString& title, const QString& dir) override;
    std::optional<QColor> colour(const QColor& initial, const QString& title) override;
    std::optional<QFont> font(const QFont& initial, const QString& title) override;
    bool printer(QPrinter* printer, const QString& title) override;
    int exec(QDialog* dialog) override;
};
QtPrompts& qtPrompts();
// Makes the Qt dialogs the default seam; the program runs it at start.
void installQtPrompts();

// The test form: answers are queued in order; every prompt is recorded.
// A prompt with no queued answer gets the default (Ok / Cancel / empty) and
// is still recorded, so a test sees unexpected boxes.
class ScriptedPrompts : public PromptSeam {
public:
    ScriptedPrompts();            // installs itself
    ~ScriptedPrompts() override;  // restores the previous seam

    void queueAnswer(Answer a);
    void queueInput(std::optional<QString> text);
    void queueFile(const QString& path);       // for openFile/saveFile/folder
    void queueColour(std::optional<QColor> c);
    void queuePrinter(bool accept);
    void queueDialog(std::function<int(QDialog*)> handler);
    // The index of the button a choice is answered with; a choice with none
    // queued is answered with its default button, as Enter answers it.

    const QList<PromptRecord>& shown() const { return m_shown; }
    QStringList texts() const;                 // the text of every prompt shown
    PromptRecord last() const;
    void clear();
    int pending() const;                       // answers not yet consumed

    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& text, const QString& title, const QString& defaultValue) override;
    QString openFile(const QString& title, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& title, const QString& dir, const QString& filter) override;
    QString saveFileAskingNothing(const QString& title, const QString& dir, const QString& filter) override;
    QString folder(const QString& title, const QString& dir) override;
    std::optional<QColor> colour(const QColor& initial, const QString& title) override;
    std::optional<QFont> font(const QFont& initial, const QString& title) override;
    bool printer(QPrinter* printer, const QString& title) override;
    int exec(QDialog* dialog) override;

private:
    struct Impl;
    Impl* d;
    QList<PromptRecord> m_shown;
    PromptSeam* m_previous = nullptr;
};

} // namespace arq
