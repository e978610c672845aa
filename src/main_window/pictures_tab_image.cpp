#include "main_window/pictures_tab_image.h"

#include "main_window/pictures_tab_geometry.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPainter>

namespace arq {

namespace {
// Pictures above this many pixels are decoded at a reduced size (about 160 MB at 32 bits a pixel).
constexpr qint64 kMaxDecodedPixels = 40'000'000;
// The reader's own ceiling on one decoded image, in megabytes. Its default (128 MB) refuses an
// ordinary camera picture of some 34 megapixels, and formats that cannot decode at a reduced
// size are read whole before they are scaled.
constexpr int kReaderAllocationLimitMB = 2048;

PictureLoad failure(long long number, const QString& description)
{
    PictureLoad r;
    r.number = number;
    r.description = description;
    return r;
}

// Opens the picture file (with file) or checks that it could be opened; a
// failure carries the number and description of its kind.
PictureLoad openPictureFile(const QString& path, QFile* file)
{
    const QString shown = QDir::fromNativeSeparators(path);
    const RegularFileCheck check = openRegularFile(path, file);
    switch (check.refusal) {
    case RegularFileCheck::None:
        return {};
    case RegularFileCheck::NotFound:
        return failure(PicFileNotFound, QStringLiteral("File not found: ") + shown);
    case RegularFileCheck::FolderMissing:
        return failure(PicPathNotFound, QStringLiteral("Path not found: ") + shown);
    case RegularFileCheck::NotAFile:
    case RegularFileCheck::CannotOpen:
        break;
    }
    return failure(PicDeviceNotReady,
                   QStringLiteral("The file cannot be read: ") + shown + QStringLiteral(" (") + check.reason + QLatin1Char(')'));
}
} // namespace

QString PictureLoad::message() const
{
    const qsizetype colon = description.indexOf(QLatin1String(": "));
    const QString number = QStringLiteral(" (error %1)").arg(this->number);
    return colon < 0 ? description + number : description.left(colon) + number + description.mid(colon);
}

PictureLoad checkPictureFile(const QString& path) { return openPictureFile(path, nullptr); }

PictureLoad loadPicture(const QString& path, const QSize& fitTo)
{
    QFile file;
    if (PictureLoad opened = openPictureFile(path, &file); !opened.ok())
        return opened;
    const QString shown = QDir::fromNativeSeparators(path);

    QImageReader reader(&file);
    reader.setAllocationLimit(kReaderAllocationLimitMB);
    if (!reader.canRead())
        return failure(PicInvalidPicture, QStringLiteral("Invalid picture: ") + shown);
    const QSize own = reader.size();
    if (own.isValid() && !own.isEmpty()) {
        const QSize target = fitTo.isEmpty() ? decodeSize(own, kMaxDecodedPixels) : fitSize(own, fitTo);
        if (target != own)
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return failure(PicInvalidPicture, QStringLiteral("Invalid picture: ") + shown);
    PictureLoad r;
    r.ownSize = own.isValid() && !own.isEmpty() ? own : image.size();
    r.image = std::move(image);
    return r;
}

QImage placeholderPicture()
{
    QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(236, 236, 236));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 120, 120), 2));
    p.drawRect(QRectF(8, 14, 48, 36));
    // A mountain and a sun: the usual sign of a picture.
    p.setBrush(QColor(170, 170, 170));
    p.setPen(Qt::NoPen);
    const QPointF hills[] = {{10, 48}, {26, 28}, {36, 40}, {42, 34}, {54, 48}};
    p.drawPolygon(hills, 5);
    p.drawEllipse(QPointF(44, 23), 4, 4);
    // Struck through: there is no picture to show.
    p.setPen(QPen(QColor(180, 40, 40), 3));
    p.drawLine(QPointF(8, 56), QPointF(56, 8));
    return img;
}

PictureBox* PictureBox::of(QLabel* label)
{
    if (auto* box = label->findChild<PictureBox*>(QString(), Qt::FindDirectChildrenOnly))
        return box;
    return new PictureBox(label);
}

PictureBox::PictureBox(QLabel* label) : QObject(label), m_label(label)
{
    label->installEventFilter(this);
}

void PictureBox::setPicture(const QImage& image, const QSize& ownSize)
{
    m_image = image;
    m_ownSize = ownSize.isValid() ? ownSize : image.size();
    m_drawSize = m_ownSize;
    m_label->update();
}

void PictureBox::setDrawSize(const QSize& size)
{
    m_drawSize = size;
    m_label->update();
}

void PictureBox::clear()
{
    m_image = QImage();
    m_ownSize = QSize();
    m_drawSize = QSize();
    m_label->update();
}

bool PictureBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_label && event->type() == QEvent::Paint) {
        if (!m_image.isNull() && !m_drawSize.isEmpty()) {
            QPainter p(m_label);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(QPoint(0, 0), m_drawSize), m_image);
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace arq
