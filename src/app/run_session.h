#pragma once
// The run's one session, which the start-up fills and hands to the main
// window (and which the tests that play the program use as the program
// does).
#include "platform/session.h"

namespace arq {

// The run's session: one instance for the whole run, reached only here, in
// the program's composition; everything below is handed it. Built at its
// first use.
Session& runSession();

} // namespace arq
