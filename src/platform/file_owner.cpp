/*
 * Tells whose a file is and words the answer for a message. Both checks compare against the
 * effective user id, the one that counts under sudo, and share accountName with the chown command.
 */
#include "platform/file_owner.h"

#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arq {

namespace {

QString accountName(uid_t uid)
{
    passwd entry {};
    passwd* found = nullptr;
    // The entry's strings lie in this buffer, so the name is converted to a QString before
    // returning.
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name
        && *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("user id %1").arg(uid);
}

} // namespace

QString otherAccountOwning(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid == ::geteuid())
        return {};
    return accountName(st.st_uid);
}

// The type is tested before the owner, so another account's symbolic link is reported as a link.
QString notOwnRegularFile(mode_t mode, uid_t owner)
{
    if (S_ISLNK(mode))
        return QStringLiteral("it is a symbolic link");
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder");
    if (!S_ISREG(mode))
        return QStringLiteral("it is not a regular file");
    if (owner != ::geteuid())
        return QStringLiteral("it belongs to ") + accountName(owner);
    return {};
}

QString ownerChangeCommand(const QString& path)
{
    return QStringLiteral("sudo chown ") + accountName(::geteuid()) + QStringLiteral(" \"") + path
        + QLatin1Char('"');
}

} // namespace arq
