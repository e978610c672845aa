// The prompt seam itself: which form answers, and the shorthands. The Qt
// dialogs are in platform/widgets/prompt_dialogs.cpp.
#include "platform/prompt.h"
#include "platform/prompts_about.h"
#include "platform/db/lock_wait.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QList>
#include <QPointer>

#include <cstdio>

namespace arq {

namespace {

PromptSeam* g_seam = nullptr;          // installed over the default
PromptSeam* g_defaultSeam = nullptr;   // the window layer's dialogs

// Before a window layer offers its dialogs (a run without windows): every
// message is written to standard error and answered as its Escape key; every
// other prompt is cancelled.
class UnattendedPrompts : public PromptSeam {
public:
    Answer message(const QString& text, Buttons buttons, Icon, const QString& title) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(promptCaption(title)), qPrintable(text));
        return escapeAnswer(buttons);
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString folder(const QString&, const QString&) override { return {}; }
    std::optional<QColor> colour(const QColor&, const QString&) override { return std::nullopt; }
    std::optional<QFont> font(const QFont&, const QString&) override { return std::nullopt; }
    bool printer(QPrinter*, const QString&) override { return false; }
    int exec(QDialog*) override { return 0; }
};

PromptSeam& inForce();

// The override cursors (the busy cursor of a wait) lifted while a prompt
// is up, innermost prompt last: each list bottom first.
QList<QList<QCursor>*> g_lifted;

// The windows the PromptsAbout alive name, innermost last.
QList<QPointer<QObject>> g_about;

bool hasCursors()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Lifts every override cursor for the life of a prompt, so that its box
// shows with the normal cursor, and sets again after it those whose owners
// still wait (restoreBusyCursor takes out the others).
class CursorsLifted {
public:
    CursorsLifted()
    {
        // The owner's input held by a wait reaches where it was aimed
        // before the box takes the focus.
        db::deliverHeldInput();
        if (!hasCursors())
            return;
        while (const QCursor* cursor = QGuiApplication::overrideCursor()) {
            m_cursors.prepend(*cursor);
            QGuiApplication::restoreOverrideCursor();
        }
        g_lifted.append(&m_cursors);
    }
    ~CursorsLifted()
    {
        g_lifted.removeAll(&m_cursors);
        if (!hasCursors())
            return;
        for (const QCursor& cursor : m_cursors)
            QGuiApplication::setOverrideCursor(cursor);
    }
    CursorsLifted(const CursorsLifted&) = delete;
    CursorsLifted& operator=(const CursorsLifted&) = delete;

private:
    QList<QCursor> m_cursors;
};

// The seam prompts() hands out: the seam in force, each prompt shown with
// the override cursors lifted.
class LiftingPrompts : public PromptSeam {
public:
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override
    {
        const CursorsLifted lifted;
        return inForce().message(text, buttons, icon, title);
    }
    std::optional<QString> input(const QString& text, const QString& title, const QString& defaultValue) override
    {
        const CursorsLifted lifted;
        return inForce().input(text, title, defaultValue);
    }
    QString openFile(const QString& title, const QString& dir, const QString& filter) override
    {
        const CursorsLifted lifted;
        return inForce().openFile(title, dir, filter);
    }
    QString saveFile(const QString& title, const QString& dir, const QString& filter) override
    {
        const CursorsLifted lifted;
        return inForce().saveFile(title, dir, filter);
    }
    QString saveFileAskingNothing(const QString& title, const QString& dir, const QString& filter) override
    {
        const CursorsLifted lifted;
        return inForce().saveFileAskingNothing(title, dir, filter);
    }
    QString folder(const QString& title, const QString& dir) override
    {
        const CursorsLifted lifted;
        return inForce().folder(title, dir);
    }
    std::optional<QColor> colour(const QColor& initial, const QString& title) override
    {
        const CursorsLifted lifted;
        return inForce().colour(initial, title);
    }
    std::optional<QFont> font(const QFont& initial, const QString& title) override
    {
        const CursorsLifted lifted;
        return inForce().font(initial, title);
    }
    bool printer(QPrinter* printer, const QString& title) override
    {
        const CursorsLifted lifted;
        return inForce().printer(printer, title);
    }
    int exec(QDialog* dialog) override
    {
        const CursorsLifted lifted;
        return inForce().exec(dialog);
    }
};

PromptSeam& inForce()
{
    if (g_seam)
        return *g_seam;
    if (g_defaultSeam)
        return *g_defaultSeam;
    static UnattendedPrompts unattended;
    return unattended;
}

} // namespace

PromptsAbout::PromptsAbout(QObject* window)
{
    g_about.append(QPointer<QObject>(window));
}

PromptsAbout::~PromptsAbout()
{
    g_about.removeLast();
}

QObject* promptsAboutWindow()
{
    for (qsizetype i = g_about.size() - 1; i >= 0; --i)
        if (g_about.at(i))
            return g_about.at(i);
    return nullptr;
}

void showNotice(const RuleNotice& notice, QObject* about)
{
    const PromptsAbout on(about);
    showNotice(notice);
}

void restoreBusyCursor()
{
    if (!hasCursors())
        return;
    if (QGuiApplication::overrideCursor() || g_lifted.isEmpty()) {
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    for (qsizetype i = g_lifted.size() - 1; i >= 0; --i)
        if (!g_lifted.at(i)->isEmpty()) {
            g_lifted.at(i)->removeLast();
            return;
        }
}

QString applicationTitle()
{
    return QStringLiteral("Arquebel Software");
}

QString promptCaption(const QString& title)
{
    return title.isEmpty() ? applicationTitle() : title;
}

Answer escapeAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    default: return Answer::Cancel;
    }
}

PromptSeam& prompts()
{
    static LiftingPrompts lifting;
    return lifting;
}

void setPrompts(PromptSeam* seam)
{
    g_seam = seam;
}

PromptSeam* installedPrompts()
{
    return g_seam;
}

void setDefaultPrompts(PromptSeam* seam)
{
    g_defaultSeam = seam;
}

Answer msgBox(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    return prompts().message(text, buttons, icon, title);
}

} // namespace arq
