#pragma once
// Files of the data folder that another account owns: a run of the program
// under another account (root through sudo, say) leaves its files owned by
// that account, which the user's own account can neither change nor take
// back.
#include <QString>

#include <sys/types.h>

namespace arq {

// The name of the account that owns the file at path when that is not the
// account the program runs under ("user id N" when the account has no
// name); empty when the program's own account owns it or it cannot be told.
QString otherAccountOwning(const QString& path);

// The command that, run as root, gives the file at path back to the user's
// account (makes it its owner): sudo chown <account> "<path>".
QString ownerChangeCommand(const QString& path);

// Why what stands at a path, as lstat tells it (mode and owner, a link
// never followed), is no regular file of the account the program runs
// under, in words that end a sentence: "it is a symbolic link", "it is a
// folder", "it is not a regular file", "it belongs to <account>". Empty
// when it is one.
QString notOwnRegularFile(mode_t mode, uid_t owner);

} // namespace arq
