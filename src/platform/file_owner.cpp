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

QString accessRemedy(const QString& path)
{
    const QString owner = otherAccountOwning(path);
    if (owner.isEmpty())
        return QStringLiteral("Give your user account read and write access to it and start Arquebel again.");
    return QStringLiteral("It belongs to the account ") + owner
        + QStringLiteral(", and your account cannot change that: as root, make your account its owner (for "
                         "example: sudo chown ")
        + accountName(::geteuid()) + QStringLiteral(" \"") + path
        + QStringLiteral("\") and start Arquebel again.");
}

} // namespace arq
