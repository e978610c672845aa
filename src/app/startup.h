#pragma once
// The program's start-up: from the update log to the main window.
#include "core/rules/utility_progress.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

class frmCollection;

namespace arq {

// How a start-up ended.
struct StartupOutcome {
    enum class End {
        MainWindow,          // the main window is open
        LoginFailed,         // the program ends
        AlreadyRunning,      // this copy ends
        ConnectionFailure,   // the support window stays open alone
        UpgradeFailed,       // the program ends
        DatabaseError,       // the support window stays open alone
        DataFilesFailed,     // the data folder or its files could not be made; the program ends
        EndedBySystem        // the system asked the program to end (logout, shutdown, Ctrl+C)
    };
    End end = End::MainWindow;

    bool mainWindowShown() const { return end == End::MainWindow; }
    bool supportShown() const { return end == End::ConnectionFailure || end == End::DatabaseError; }
    // Whether the program ends at once, without a window left open.
    bool programEnds() const { return !mainWindowShown() && !supportShown(); }
    // The process's exit code when it ends at once.
    int exitCode() const { return end == End::MainWindow || end == End::EndedBySystem ? 0 : 1; }
};

// The start tab: the index of the first caption equal to the stored text
// (exactly, letter case and blanks included), else 0 (Pictures).
int startTabIndex(const QStringList& captions, const QString& defaultTab);

// How start-up shows the support window without waiting after a failure
// (empty: the support window itself).
using SupportWindowLauncher = std::function<void()>;

// The program's main window: built on the run's session (with the program's
// reopener, which takes it down and brings it back around clear, compact and
// restore) at the first call, and kept here until it unloads.
frmCollection& mainWindow();
// The main window while one is loaded (nullptr when none is).
frmCollection* loadedMainWindow();
// Unloads the main window (its closing stores the settings and closes the
// database) and deletes it; nothing happens when none is loaded.
void unloadMainWindow();

// The start-up sequence. Runs once, before any window event. A data file
// another program holds is waited for, with the waiting window and its
// Cancel, up to otherProgramWait in all (tests shorten it); held past it,
// or cancelled, the start ends saying the file is in use.
StartupOutcome Main(const SupportWindowLauncher& showSupport = {},
                    std::chrono::milliseconds otherProgramWait = kOtherProgramWaitBound);
// Loads the main window, opens it on the tab of System.defaultTab, shows it
// and unloads the splash.
void showMainForm();

// The whole start of the program as main() runs it: the data folder, the data
// files of a first start, then Main.
StartupOutcome startProgram(const SupportWindowLauncher& showSupport = {},
                            std::chrono::milliseconds otherProgramWait = kOtherProgramWaitBound);
// The end of the program, after its event loop has returned: closes what is
// still open (the main window, recordsets, connections) and gives up the
// running copy's lock, before the application object goes.
void endProgram();

} // namespace arq
