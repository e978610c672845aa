#pragma once
// What the main window's opening, closing and tab switch run of its pages
// and subsystems. Only src/main_window uses it: the main window's wiring
// sets the entries (install_handlers.cpp, help_menu.cpp, pictures_tab.cpp,
// custom_fields_buttons.cpp, reports_menu.cpp); tests may
// set their own to watch the calls. An entry left empty is skipped.
#include <QString>
#include <functional>

namespace arq::db {
class Recordset;
}

namespace arq {

struct MainWindowServices {
    // Person lists of the Receipt and Disposition tabs (run after loadComboModel).
    std::function<void()> loadComboRecName;
    std::function<void()> loadComboDispName;
    // Placeholder picture on the Pictures tab ("No Pictures").
    std::function<void()> showNoPicture;
    // After the item load points AdoPictures at the item: the Remove Picture
    // button by the rows found and the access level, "No Pictures" when none.
    std::function<void()> checkPictureRows;
    // The Basic Instructions, shown modally while the window loads.
    std::function<void()> showBasicInstructionsModal;
    // Releases the objects that live as long as the main window (run as the
    // window unloads): the custom headings object.
    std::function<void()> releaseSingleInstances;

};

MainWindowServices& mainWindowServices();

} // namespace arq
