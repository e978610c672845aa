#pragma once
// Services of other subsystems that the main window's opening and closing
// run. Each subsystem sets its entries when it installs its handlers
// (see install_handlers.cpp); an entry left empty is skipped.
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
    // Releases objCHeadings and then objCFHeadings (objFFL is released just before).
    std::function<void()> releaseSingleInstances;

    // The List Edits tab (its table selector and grid): the grid's LostFocus,
    // which saves the changed lists and sets their reload flags, and the
    // table selector's Click, which binds the grid to the chosen list.
    std::function<void()> listEditsGridLostFocus;
    std::function<void()> selectTableClick;
    // The Statistics tab: the default statistics SELECT (strCustomStatsSQL of
    // objCFHeadings) and fillStatistics, which binds the grid to
    // adoStatisticsRS and fills the totals, or repairs the custom-field
    // statistics table when adoStatisticsRS could not be opened.
    std::function<QString()> customStatsSQL;
    std::function<void()> fillStatistics;
    // The repair of the Statistics tab: renames the custom statistics table's
    // columns to the item custom headings, rebuilds the statistics SELECT and
    // reopens adoStatisticsRS on it; false when it failed.
    std::function<bool()> synchCustomStatsTable;
    // The statistics report over the rows, in a modeless landscape preview.
    std::function<void(db::Recordset& rows)> showStatisticsReport;
};

MainWindowServices& mainWindowServices();

} // namespace arq
