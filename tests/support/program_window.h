#pragma once
// The main window as the program builds it: the one its composition keeps,
// handed the run's session and the program's reopener before anything loads it.
class frmCollection;

namespace arqtest {

frmCollection* programMainWindow();

} // namespace arqtest
