#pragma once
// Writing a file that holds the owner's data (an export, a report page, a
// report definition): readable by its owner alone (0600), written whole or
// not at all, and every failure told with its cause and the file.
#include <QByteArrayView>
#include <QString>
#include <memory>

class QFileDevice;
class QIODevice;

namespace arq {

class OwnerFile {
public:
    explicit OwnerFile(const QString& path);
    ~OwnerFile();
    OwnerFile(const OwnerFile&) = delete;
    OwnerFile& operator=(const OwnerFile&) = delete;

    // A regular file is written to a temporary file beside it (0600), which
    // replaces it at commit(); a device or pipe is written directly. Writes
    // go straight to the file, so a full disk is met at the write it refuses.
    // A write the file system takes only in part is offered the rest again,
    // so that it is refused with its cause; the device then answers -1.
    bool open();
    QIODevice& device();
    // The written file takes the place of the old one; false when it cannot,
    // and always after a write that was refused in whole or in part.
    bool commit();
    // Whether a write was refused (the disk full, say); error() tells why.
    bool writeFailed() const;
    // Drops what was written; an existing file stays as it was.
    void cancel();

    // Why the last step failed: the system's cause and the path, as in
    // "No space left on device (/home/ann/export.txt)".
    QString error() const;
    // The system's cause alone ("No space left on device").
    QString cause() const;

private:
    QString m_path;
    std::unique_ptr<QFileDevice> m_file;
    bool m_direct = false;
    bool m_refused = false;   // a write was not taken whole
    QString m_error;
};

// Writes every byte to the device: where it takes only part of them (a full
// file system takes what fits), the rest is offered again, so that the
// device refuses it with the system's cause ("No space left on device",
// "Disk quota exceeded"), which its errorString() then tells. A file is
// opened unbuffered for this, so that the bytes reach it here. False when
// not every byte was written.
bool writeWhole(QIODevice& device, QByteArrayView bytes);

} // namespace arq
