#pragma once
// The main window as the program builds it: the one instance, handed the
// run's session before anything loads it.
class frmCollection;

namespace arqtest {

frmCollection* programMainWindow();

} // namespace arqtest
