// The prompt seam itself: which form answers, and the shorthands. The Qt
// dialogs are in platform/widgets/prompt_dialogs.cpp.
#include "platform/prompt.h"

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

} // namespace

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
    if (g_seam)
        return *g_seam;
    if (g_defaultSeam)
        return *g_defaultSeam;
    static UnattendedPrompts unattended;
    return unattended;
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
