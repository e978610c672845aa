/*
 * Reads, syncs and probes a file through a descriptor the process already holds, or through one
 * opened here when it holds none. The descriptor is found by matching device and inode over the
 * entries of /proc/self/fd. The constructor settles which of the two it is, and the destructor
 * closes only the second kind. The other methods work on that one descriptor and report failure
 * when there is none.
 */
#include "platform/db/held_file.h"

#include <QFile>
#include <QList>

#include <climits>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arq::db {

namespace {

// The descriptors this process holds on the file at path (at most `most`).
QList<int> descriptorsOf(const QString& path, int most)
{
    QList<int> found;
    // The path is only asked with stat, never opened, so the search itself adds no descriptor on
    // the file.
    struct stat target {};
    if (::stat(QFile::encodeName(path).constData(), &target) != 0)
        return found;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return found;
    // The listing's own descriptor shows up in the listing and goes at closedir, so it is skipped,
    // as are "." and "..", which are no numbers.
    const int own = ::dirfd(fds);
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        struct stat st {};
        if (::fstat(int(fd), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) {
            found << int(fd);
            if (found.size() >= most)
                break;
        }
    }
    ::closedir(fds);
    return found;
}

} // namespace

int heldDescriptorOf(const QString& path)
{
    const QList<int> fds = descriptorsOf(path, 1);
    return fds.isEmpty() ? -1 : fds.first();
}

int descriptorsOnFile(const QString& path)
{
    return int(descriptorsOf(path, INT_MAX).size());
}

HeldFile::HeldFile(const QString& path)
{
    m_fd = heldDescriptorOf(path);
    if (m_fd >= 0)
        return;
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_own = true;
}

HeldFile::~HeldFile()
{
    if (m_own && m_fd >= 0)
        ::close(m_fd);
}

qint64 HeldFile::size() const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return qint64(st.st_size);
}

qint64 HeldFile::readAt(qint64 offset, char* bytes, qint64 length) const
{
    if (m_fd < 0)
        return -1;
    qint64 done = 0;
    while (done < length) {
        // One pread may give fewer bytes than asked, so each turn asks for the rest: 100 wanted
        // and 60 had leaves 40 at offset + 60.
        const ssize_t n = ::pread(m_fd, bytes + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

QByteArray HeldFile::readAt(qint64 offset, qint64 length) const
{
    QByteArray bytes(length, Qt::Uninitialized);
    const qint64 read = readAt(offset, bytes.data(), length);
    // An error and a read at the file's end both give an empty array here; only the other overload
    // tells them apart.
    bytes.resize(read < 0 ? 0 : read);
    return bytes;
}

bool HeldFile::sync() const
{
    return m_fd >= 0 && ::fsync(m_fd) == 0;
}

bool HeldFile::lockedByAnotherProcess(off_t start, off_t length) const
{
    if (m_fd < 0)
        return false;
    struct flock lock {};
    // Asking for a write lock makes any read or write lock of another process a conflict. F_GETLK
    // takes no lock: it sets l_type to F_UNLCK when nothing conflicts. False is also the answer
    // when the question fails.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return ::fcntl(m_fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

} // namespace arq::db
