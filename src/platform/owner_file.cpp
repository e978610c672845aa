#include "platform/owner_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace arq {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Hands the file system what it has not taken yet until every byte is
// written: a full disk takes part of a write without a word and refuses
// only the next one, with its cause. -1 when a write was refused.
template <class Write>
qint64 writeInFull(const char* data, qint64 length, Write write)
{
    qint64 done = 0;
    while (done < length) {
        const qint64 taken = write(data + done, length - done);
        if (taken <= 0)
            return -1;
        done += taken;
    }
    return done;
}

// A file whose every write is taken whole or told as refused; after one
// refusal it takes nothing more, so that a truncated file is never mistaken
// for a whole one.
template <class File>
class WholeWrites final : public File {
public:
    WholeWrites(const QString& path, bool& refused) : File(path), m_refused(refused) {}

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        if (m_refused)
            return -1;
        const qint64 written
            = writeInFull(data, length, [this](const char* d, qint64 n) { return File::writeData(d, n); });
        if (written < 0)
            m_refused = true;
        return written;
    }

private:
    bool& m_refused;
};

} // namespace

OwnerFile::OwnerFile(const QString& path)
    : m_path(path)
{
    const QFileInfo info(path);
    // A device or a pipe cannot be replaced by a file: it is written as it stands.
    m_direct = info.exists() && !info.isFile() && !info.isDir();
    if (m_direct)
        m_file = std::make_unique<WholeWrites<QFile>>(path, m_refused);
    else
        m_file = std::make_unique<WholeWrites<QSaveFile>>(path, m_refused);
}

OwnerFile::~OwnerFile()
{
    if (!m_direct && m_file->isOpen())
        static_cast<QSaveFile*>(m_file.get())->cancelWriting();
}

bool OwnerFile::open()
{
    m_error.clear();
    m_refused = false;
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_error = m_file->errorString();
        return false;
    }
    if (!m_direct && !m_file->setPermissions(kOwnerOnly)) {
        m_error = m_file->errorString();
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
    return m_refused || m_file->error() != QFileDevice::NoError;
}

bool OwnerFile::commit()
{
    // A write the file refused is told by its own cause, which closing forgets.
    const bool refused = writeFailed();
    if (refused)
        m_error = m_file->errorString();
    if (m_direct) {
        m_file->close();
        return !refused;
    }
    if (refused) {
        cancel();
        return false;
    }
    if (!static_cast<QSaveFile*>(m_file.get())->commit()) {
        m_error = m_file->errorString();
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
    return cause() + QStringLiteral(" (") + m_path + u')';
}

QString OwnerFile::cause() const
{
    return m_error.isEmpty() ? m_file->errorString() : m_error;
}

bool writeWhole(QIODevice& device, QByteArrayView bytes)
{
    return writeInFull(bytes.data(), bytes.size(), [&device](const char* d, qint64 n) { return device.write(d, n); })
        == bytes.size();
}

} // namespace arq
