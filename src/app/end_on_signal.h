#pragma once
// The program's end when the system asks for it (logout, shutdown, its
// terminal closed, Ctrl+C): the same end as File Exit, reached from the
// event loop. A prompt or dialog open at that moment is answered as its
// Escape key, a query the user could stop is stopped, and the start-up goes
// no further than the step it is in. A value still being typed that is
// refused as the windows store it on the way out is written to the update
// log, not shown in a box no one may answer (platform/refused_value.h).
namespace arq {

// Takes SIGTERM, SIGHUP and SIGINT for the rest of the run; main() runs it
// once the application object is made.
void endOnSignals();
// Whether such a signal came.
bool endingOnSignal();
// The program's event loop, as QApplication::exec, unless a signal came
// before it was entered: then 0 at once.
int runEventLoop();

} // namespace arq
