#pragma once
// Password storage of the user accounts: a salted one-way hash in libsodium's
// crypto_pwhash_str form. A stored value not in that form is a plain password
// left from an older security database.
#include <QString>

namespace arq {

// The hash form of a password (empty when hashing failed, e.g. out of memory).
QString hashPassword(const QString& password);
// True when the stored value is in the hash form.
bool isPasswordHash(const QString& stored);
// True when the typed text matches the stored value: against the hash, or,
// for a plain stored value, as exactly the same text.
bool passwordMatches(const QString& typed, const QString& stored);

} // namespace arq
