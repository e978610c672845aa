#pragma once
// The window a prompt is about. A prompt belongs to the window that a
// PromptsAbout names while it lives (the innermost one still there), else to
// the active window: the Qt form shows the dialog as that window's child
// and, once a prompt about a named window is answered, brings that window
// back on top with the focus where it was. So a window's notice about
// itself, shown while another window is active (a read told as the window
// opens, an item load started from another window), sits on it all the same.
#include "platform/rule_notice.h"

#include <QList>
#include <QPointer>

class QObject;

namespace arq {

class ScriptedPrompts;

class PromptsAbout {
public:
    explicit PromptsAbout(QObject* window);
    ~PromptsAbout();
    PromptsAbout(const PromptsAbout&) = delete;
    PromptsAbout& operator=(const PromptsAbout&) = delete;
};

// The window the innermost PromptsAbout still there names, or nullptr.
QObject* promptsAboutWindow();

// Shows the notice as a box with an OK button on the window it is about.
void showNotice(const RuleNotice& notice, QObject* about);

// The window each prompt a scripted seam recorded was shown on, in the
// order of its shown() (nullptr: none, or gone since); tests read it back.
QList<QPointer<QObject>> shownOn(const ScriptedPrompts& prompts);

} // namespace arq
