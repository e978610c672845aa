#include "platform/owner_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace arq {

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

OwnerFile::OwnerFile(const QString& path)
    : m_path(path)
{
    const QFileInfo info(path);
    // A device or a pipe cannot be replaced by a file: it is written as it stands.
    m_direct = info.exists() && !info.isFile() && !info.isDir();
    if (m_direct)
        m_file = std::make_unique<QFile>(path);
    else
        m_file = std::make_unique<QSaveFile>(path);
}

OwnerFile::~OwnerFile()
{
    if (!m_direct && m_file->isOpen())
        static_cast<QSaveFile*>(m_file.get())->cancelWriting();
}

bool OwnerFile::open()
{
    m_error.clear();
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_error = describe();
        return false;
    }
    if (!m_direct && !m_file->setPermissions(kOwnerOnly)) {
        m_error = describe();
        cancel();
        return false;
    }
    return true;
}

QIODevice& OwnerFile::device()
{
    return *m_file;
}

bool OwnerFile::writeFailed() const
{
    return m_file->error() != QFileDevice::NoError;
}

bool OwnerFile::commit()
{
    // A write the file refused is told by its own cause, which closing forgets.
    const bool refused = writeFailed();
    if (refused)
        m_error = describe();
    if (m_direct) {
        m_file->close();
        return !refused;
    }
    if (refused) {
        cancel();
        return false;
    }
    if (!static_cast<QSaveFile*>(m_file.get())->commit()) {
        m_error = describe();
        return false;
    }
    return true;
}

void OwnerFile::cancel()
{
    if (m_direct)
        m_file->close();
    else
        static_cast<QSaveFile*>(m_file.get())->cancelWriting();
}

QString OwnerFile::error() const
{
    return m_error.isEmpty() ? describe() : m_error;
}

QString OwnerFile::describe() const
{
    return m_file->errorString() + QStringLiteral(" (") + m_path + u')';
}

} // namespace arq
