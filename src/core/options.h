#pragma once
// The main window's options, kept in Startup.ini, and the two entry routines
// through which the fields apply them.
#include <QString>

class QComboBox;

namespace arq {

struct MainWindowOptions {
    bool gblnAutoDropDown = false;    // a combo opens its list on focus entry
    bool gblnTabOnReturn = false;     // Enter moves to the next field
    bool gblnShowCandRNote = false;   // lblCandRNote visible
    bool gblnAutoFitPicture = false;  // a shown picture is fitted to the canvas
    QString gstrLastItemViewed;       // seqKey of the item to select at load
};

// One instance for the run; all off and empty when the program starts.
MainWindowOptions& mainOptions();
void resetMainOptions();

// Called from a combo box's focus entry: opens its list when Automatic Drop
// Down is on. Always returns false.
bool autoDropDown(QComboBox* combo);

// Called from a field's key press with the key code (Qt::Key): when Tab On
// Return is on and the key is Enter or Return, clears the key code, moves the
// focus to the next control in tab order and returns true. Otherwise changes
// nothing and returns false.
bool tabOnReturn(int& keyCode);

} // namespace arq
