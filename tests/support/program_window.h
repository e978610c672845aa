#pragma once
// The main window as the program builds it: the one its composition keeps,
// handed the run's session and the program's reopener before anything loads it.
class frmCollection;

namespace arq {
class ScriptedPrompts;
}

namespace arqtest {

frmCollection* programMainWindow();

// Queues the splash's answer for a start of the program: its OK pressed.
void queueSplashOk(arq::ScriptedPrompts& prompts);

} // namespace arqtest
