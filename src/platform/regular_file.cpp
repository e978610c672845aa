#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arq {

namespace {

RegularFileCheck refused(RegularFileCheck::Refusal refusal, const QString& reason = {})
{
    RegularFileCheck r;
    r.refusal = refusal;
    r.reason = reason;
    return r;
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// What a path that is no regular file names, in plain words.
QString notAFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a file");
    return QStringLiteral("it is not a file");
}

RegularFileCheck missing(const QString& path, int error)
{
    // ENOTDIR: a part of the folder's path is a file.
    if (error == ENOTDIR || !QFileInfo(path).absoluteDir().exists())
        return refused(RegularFileCheck::FolderMissing);
    return refused(RegularFileCheck::NotFound);
}

} // namespace

RegularFileCheck openRegularFile(const QString& path, QFile* file)
{
    if (path.isEmpty())
        return refused(RegularFileCheck::NotFound);
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return missing(path, error);
        return refused(RegularFileCheck::CannotOpen, systemReason(error));
    }
    if (!S_ISREG(st.st_mode))
        return refused(RegularFileCheck::NotAFile, notAFile(st.st_mode));

    // The path may name something else by the time it is opened: the opening
    // does not wait (a named pipe put in its place would hold it until a
    // writer came), and what was opened is asked again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return missing(path, error);
        return refused(RegularFileCheck::CannotOpen, systemReason(error));
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const RegularFileCheck r = refused(RegularFileCheck::NotAFile, notAFile(st.st_mode));
        ::close(fd);
        return r;
    }
    if (!file) {
        ::close(fd);
        return {};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refused(RegularFileCheck::CannotOpen, file->errorString());
    }
    return {};
}

} // namespace arq
