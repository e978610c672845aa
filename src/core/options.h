#pragma once
// The main window's options, kept in Startup.ini, and the two entry routines
// through which the fields apply them. The main window holds its options
// (ItemShell::options()), which its pages read.
#include <QString>

class QComboBox;

namespace arq {

// All off and empty when the main window is built.
struct MainWindowOptions {
    bool autoDropDown = false;    // a combo opens its list on focus entry
    bool tabOnReturn = false;     // Enter moves to the next field
    bool showCandRNote = false;   // lblCandRNote visible
    bool autoFitPicture = false;  // a shown picture is fitted to the canvas
    QString lastItemViewed;       // seqKey of the item to select at load
};

// Called from a combo box's focus entry: opens its list when Automatic Drop
// Down is on. Always returns false.
bool autoDropDown(const MainWindowOptions& options, QComboBox* combo);

// Called from a field's key press with the key code (Qt::Key): when Tab On
// Return is on and the key is Enter or Return, clears the key code, moves the
// focus to the next control in tab order and returns true. Otherwise changes
// nothing and returns false.
bool tabOnReturn(const MainWindowOptions& options, int& keyCode);

} // namespace arq
