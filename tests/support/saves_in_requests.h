#pragma once
// Every save a button, menu command or key asks for while a window of the
// program is shown runs as a request of the owner's (RequestRunner): one
// that does not would be refused at once under another program's hold
// instead of waiting for it. In every test program a save outside the
// owner's requests fails the running test, whether or not another program
// holds the file, naming its statement.
#include <QString>

namespace arqtest {

// While alive, saves outside the owner's requests are let through
// (counted, not failed): for a test of what the program does with one.
class SavesOutsideRequestsLetThrough {
public:
    SavesOutsideRequestsLetThrough();
    ~SavesOutsideRequestsLetThrough();
    SavesOutsideRequestsLetThrough(const SavesOutsideRequestsLetThrough&) = delete;
    SavesOutsideRequestsLetThrough& operator=(const SavesOutsideRequestsLetThrough&) = delete;
    int count() const;
};

}
