#pragma once
// Writing a file that holds the owner's data (an export, a report page, a
// report definition): readable by its owner alone (0600), written whole or
// not at all, and every failure told with its cause and the file.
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
    bool open();
    QIODevice& device();
    // The written file takes the place of the old one; false when it cannot.
    bool commit();
    // Whether a write was refused (the disk full, say); error() tells why.
    bool writeFailed() const;
    // Drops what was written; an existing file stays as it was.
    void cancel();

    // Why the last step failed: the system's cause and the path, as in
    // "No space left on device (/home/ann/export.txt)".
    QString error() const;

private:
    QString describe() const;

    QString m_path;
    std::unique_ptr<QFileDevice> m_file;
    bool m_direct = false;
    QString m_error;
};

} // namespace arq
