#pragma once
// The contents of Startup.ini, read and written by line position. The file's
// first line tells its layout: one containing "Window" marks the old layout
// without tab and history-window lines.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace arq {

// What a reading found. An item left empty was not applied: its line was not
// reached, or its value does not apply (an empty caption, a number of 0 or
// less).
struct StartupIniRead {
    std::array<std::optional<QString>, 6> tabCaptions;
    std::optional<int> height, width, left, top, windowState;   // twips; state 1 minimised, 2 maximised
    std::array<std::optional<int>, 12> places;                   // L, T, H, W of the three history windows
    std::optional<bool> autoDropDown, tabOnReturn, showCandRNote, autoFitPicture;
    std::optional<QString> lastItemViewed;
};

// Reads the lines of the file (no line endings). With fileOpened false
// nothing is read. Reading stops at the first missing line or unreadable
// number; what was read before stays, and the option whose line was being
// read keeps the value it was set to before the read.
StartupIniRead parseStartupIni(const QStringList& lines, bool fileOpened = true);

// A line's value: the text after its first "=", or the whole line without one.
QString startupIniValue(const QString& line);

// What the writer stores.
struct StartupIniValues {
    QStringList tabCaptions;           // six
    int height = 0, width = 0, left = 0, top = 0, windowState = 0;
    std::array<int, 12> places{};
    bool autoDropDown = false, tabOnReturn = false, showCandRNote = false, autoFitPicture = false;
    std::optional<QString> lastItemViewed;   // no line 29 when the current item cannot be read
};

// The 29 lines of the file (28 without a current item).
QStringList formatStartupIni(const StartupIniValues& v);

} // namespace arq
