#pragma once
// Reading the user's picture files (only reading: nothing is ever written,
// moved or deleted), the placeholder shown in place of a picture that cannot
// be read, and the painter of a picture box.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class QLabel;

namespace arq {

// Error numbers of a picture load, with the meanings they have here.
enum PictureError : long long {
    PicFileNotFound = 53,    // the folder exists, the file does not
    PicDeviceNotReady = 71,  // the file exists but cannot be opened or read
    PicPathNotFound = 76,    // the folder does not exist
    PicInvalidPicture = 481  // the file is no picture this program can read
};

struct PictureLoad {
    QImage image;           // the decoded picture (possibly decoded smaller than ownSize)
    QSize ownSize;          // the picture's own size in pixels
    long long number = 0;   // 0 on success, else a PictureError
    QString description;
    bool ok() const { return number == 0; }
    // The failure as a message says it, its number inside the sentence:
    // "File not found (error 53): /home/ann/colt.jpg".
    QString message() const;
};

// Whether the picture file at path can be read, without reading it: it
// exists, is a regular file (a folder, a named pipe or a device is refused
// at once) and opens for reading. A failure as loadPicture gives it.
PictureLoad checkPictureFile(const QString& path);

// Reads the picture file at path. With a non-empty fitTo, the picture is
// decoded straight at the size that fits those bounds (thumbnails). Very
// large pictures are decoded at a reduced size; ownSize stays the file's.
PictureLoad loadPicture(const QString& path, const QSize& fitTo = {});

// The placeholder picture of the program (drawn, 64 by 64 pixels).
QImage placeholderPicture();

// Paints a picture into a label: the image scaled to drawSize at (0, 0).
// The label keeps what was drawn until it is given another picture.
class PictureBox : public QObject {
    Q_OBJECT
public:
    // The painter of the label, created on first use (owned by the label).
    static PictureBox* of(QLabel* label);

    void setPicture(const QImage& image, const QSize& ownSize);
    void setDrawSize(const QSize& size);
    void clear();
    const QImage& image() const { return m_image; }
    QSize ownSize() const { return m_ownSize; }
    QSize drawSize() const { return m_drawSize; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PictureBox(QLabel* label);
    QLabel* m_label;
    QImage m_image;
    QSize m_ownSize;
    QSize m_drawSize;
};

} // namespace arq
