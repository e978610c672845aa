#pragma once
// Opening a file the owner named (a picture of an item, say) for reading
// without ever waiting on it: a path that names a folder, a named pipe, a
// device or a socket is refused from what the file system says of it, before
// anything opens it, so that no read can block the program or run without end.
#include <QString>

class QFile;

namespace arq {

struct RegularFileCheck {
    enum Refusal {
        None,          // a regular file this user may read
        NotFound,      // its folder exists, the file does not
        FolderMissing, // the folder named in the path does not exist
        NotAFile,      // a folder, a named pipe, a device or a socket
        CannotOpen     // it exists but cannot be opened (permissions, say)
    };
    Refusal refusal = None;
    QString reason;   // in plain words, for NotAFile and CannotOpen: "it is a folder, not a file"
    bool ok() const { return refusal == None; }
};

// Checks that path names a regular file (a link is followed) that can be
// opened for reading. With file, that file is left open on it for reading;
// without, it is closed again. Nothing is read.
RegularFileCheck openRegularFile(const QString& path, QFile* file = nullptr);

} // namespace arq
