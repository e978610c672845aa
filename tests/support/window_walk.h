#pragma once
// The windows a command opens, each handed to a check while it is shown: a
// modal one as it runs (answered through the scripted prompts, then
// rejected), the others once the command returned (then they close).
#include "platform/prompt.h"

#include <QString>

#include <functional>

class QWidget;

namespace arqtest {

class WindowWalk {
public:
    using Check = std::function<void(QWidget* window, const QString& how)>;
    WindowWalk(arq::ScriptedPrompts& prompts, Check check) : m_prompts(prompts), m_check(std::move(check)) {}

    // Runs the command and checks each window it opened, told how.
    void run(const QString& how, const std::function<void()>& command) const;

private:
    arq::ScriptedPrompts& m_prompts;
    Check m_check;
};

} // namespace arqtest
