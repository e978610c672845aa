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

QString ownerChangeCommand(const QString& path)
{
    return QStringLiteral("sudo chown ") + accountName(::geteuid()) + QStringLiteral(" \"") + path
        + QLatin1Char('"');
}

} // namespace arq
