#pragma once
// Files of the data folder that another account owns: a run of the program
// under another account (root through sudo, say) leaves its files owned by
// that account, which the user's own account can neither change nor take
// back.
#include <QString>

namespace arq {

// The name of the account that owns the file at path when that is not the
// account the program runs under ("user id N" when the account has no
// name); empty when the program's own account owns it or it cannot be told.
QString otherAccountOwning(const QString& path);

// The way out for a file of the data folder the user's account may not
// write or read: "Give your user account read and write access to it and
// start Arquebel again." for a file of the user's own, and for a file of
// another account, that only that account or root can give it back, with
// the command that does it.
QString accessRemedy(const QString& path);

} // namespace arq
