/*
 * Shows the current item's pictures as a grid of labels filled in the background. The constructor
 * lays out hidden cells and calls fillThumbnails, which reads the rows on the window's thread and
 * queues one decoding for each stored path. A finished decoding goes back through the
 * application's event queue to fitThumbnail, which sizes and shows its cell. A double click passes
 * through eventFilter to selectThumbnail, which turns the cell number into a picture key through
 * intThumbKeys. Decodings can outlive the window, so they share the m_closed flag with it.
 */
#include "main_window/frmPicThumbs.h"

#include "main_window/ado_data_control.h"
#include "core/current_item.h"
#include "core/rules/field_writes.h"
#include "main_window/frmCollection.h"
#include "main_window/pictures_page.h"
#include "main_window/pictures_tab_geometry.h"
#include "main_window/pictures_tab_image.h"
#include "platform/widgets/twips.h"
#include "platform/session.h"
#include "platform/db/recordset.h"
#include "platform/widgets/own_dialog.h"
#include "platform/prompts_about.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace {
// Cell places in twips: seven a row, six rows.
constexpr int kCellLeft = 240, kCellTop = 480, kCellStepX = 1200, kCellStepY = 1080;
// Smaller than the steps, which leaves 110 twips between cells. The last row ends at 480 + 5 *
// 1080 + 970 = 6850, above the Close button at 7080.
constexpr int kCellWidth = 1090, kCellHeight = 970;

// A few threads decode the thumbnails, leaving the rest of the machine to the window.
QThreadPool& thumbnailDecoders()
{
    static QThreadPool pool;
    static const bool sized = [] {
        // Half the ideal count, held between 1 and 4: 6 gives 3, 12 gives 4, and 1 gives 0, which
        // is raised to 1.
        pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}
} // namespace

frmPicThumbs::frmPicThumbs(frmCollection& owner) : QDialog(&owner), m_owner(owner)
{
    setObjectName(QStringLiteral("frmPicThumbs"));
    setWindowTitle(QStringLiteral(" Arquebel - Thumbnails"));
    setFixedSize(arq::twipsToPxX(8805, this), arq::twipsToPxY(7680, this));

    Label1 = new QLabel(QStringLiteral("Double click on a picture to select it."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(arq::twipsToPxX(240, this), arq::twipsToPxY(120, this), arq::twipsToPxX(5290, this),
                        arq::twipsToPxY(250, this));

    for (int i = 0; i < kCells; ++i) {
        auto* cell = new QLabel(this);
        cell->setObjectName(QStringLiteral("picThumbs_%1").arg(i));
        // Cell 9 is column 2 of row 1, so it goes to 240 + 2400 = 2640 across and 480 + 1080 =
        // 1560 down.
        cell->move(arq::twipsToPxX(kCellLeft + kCellStepX * (i % kColumns), this),
                   arq::twipsToPxY(kCellTop + kCellStepY * (i / kColumns), this));
        cell->resize(arq::twipsToPxX(kCellWidth, this), arq::twipsToPxY(kCellHeight, this));
        // A cell stays hidden until its picture arrives, so an empty one cannot be double-clicked.
        cell->hide();
        cell->installEventFilter(this);
        picThumbs << cell;
    }

    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(arq::twipsToPxX(7560, this), arq::twipsToPxY(7080, this), arq::twipsToPxX(970, this),
                          arq::twipsToPxY(370, this));
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last because it takes the cell size from picThumbs and may write to Label1.
    fillThumbnails();
}

frmPicThumbs::~frmPicThumbs()
{
    // Queued decodings hold their own reference to the flag, so they can still read it after the
    // window is gone.
    m_closed->store(true);
    if (adoThumbsRS)
        adoThumbsRS->close();
}

void frmPicThumbs::showThumbnails(frmCollection& owner)
{
    arq::execOwnDialog(new frmPicThumbs(owner));
}

void frmPicThumbs::fillThumbnails()
{
    const qint64 itemKey = m_owner.currentItem().keyOrZero();

    adoThumbsRS = std::make_unique<arq::db::Recordset>();
    arq::db::Connection* conn = m_owner.connection();
    if (!conn || !conn->isOpen())
        return;
    if (adoThumbsRS->open(*conn, QStringLiteral("Select * from Picture Where ItemSeqKey = ?"), {itemKey}).failed()) {
        // Pictures not read (another program's hold, say) are no item
        // without pictures: said in the window and told once it shows.
        Label1->setText(QStringLiteral("The pictures could not be read."));
        const arq::db::DbError cause = adoThumbsRS->lastError();
        // The constructor is still running here, so the notice waits for the event loop. With this
        // as context, it is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this, cause] {
            arq::showNotice(arq::notReadNotice(QStringLiteral("The pictures of this item"), cause,
                                               QStringLiteral("Nothing was changed. Choose Thumbnails again to read "
                                                              "them.")),
                            this);
        });
        return;
    }
    if (adoThumbsRS->recordCount() < 1)
        return;

    const qint64 n = qMin<qint64>(adoThumbsRS->recordCount(), kCells);
    // Entries start at 0, and a row without a path keeps its 0. With 50 pictures n is 42 and the
    // list has 43 entries.
    intThumbKeys = QList<qint64>(n + 1, 0);
    // Read here because the decoding threads must not touch widgets.
    const QSize cellSize = picThumbs.first()->size();
    adoThumbsRS->moveFirst();
    for (int i = 0; i < n && !adoThumbsRS->eof(); ++i, adoThumbsRS->moveNext()) {
        const QString path = adoThumbsRS->text(QStringLiteral("ItemPicture"));
        // The loop still advances both i and the row, so cell numbers keep matching row positions
        // and a gap stays in the grid.
        if (path.isEmpty())
            continue;
        intThumbKeys[i] = adoThumbsRS->value(QStringLiteral("seqKey")).toLongLong();
        // Decoded in the background straight at the cell's size; the cell
        // is filled when its picture is ready.
        ++m_pending;
        // The decoding thread only carries this pointer along; it is tested and followed in the
        // queued call on the application's thread.
        QPointer<frmPicThumbs> window(this);
        const std::shared_ptr<std::atomic_bool> closed = m_closed;
        thumbnailDecoders().start([window, closed, path, cellSize, i] {
            if (closed->load())
                return;
            arq::PictureLoad loaded = arq::loadPicture(path, cellSize);
            if (closed->load())
                return;
            QImage image = loaded.ok() ? std::move(loaded.image) : QImage();
            // Pixmaps and labels belong to the application's thread. The call is posted to qApp
            // rather than to the window, which may be gone by then.
            QMetaObject::invokeMethod(
                qApp, [window, closed, image = std::move(image), i] {
                    // Tested again because the window can close while this call waits in the
                    // queue.
                    if (closed->load() || !window)
                        return;
                    --window->m_pending;
                    window->fitThumbnail(i, image.isNull() ? arq::placeholderPicture() : image);
                },
                Qt::QueuedConnection);
        });
    }
}

void frmPicThumbs::fitThumbnail(int i, const QImage& image)
{
    QLabel* cell = picThumbs[i];
    // Taken from the constants, not from the cell, whose size the next lines change.
    const QSize bounds(arq::twipsToPxX(kCellWidth, this), arq::twipsToPxY(kCellHeight, this));
    const QSize fitted = arq::fitSize(image.size(), bounds);
    cell->resize(fitted);
    cell->setPixmap(QPixmap::fromImage(
        image.size() == fitted ? image : image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    cell->show();
}

void frmPicThumbs::selectThumbnail(int i)
{
    // The list is empty when the read failed or found no rows; the window then closes without
    // selecting anything.
    if (i >= 0 && i < intThumbKeys.size())
        m_owner.tabPictures->selectPicture(intThumbKeys[i]);
    accept();
}

bool frmPicThumbs::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Anything that is not a cell gives -1 and falls through to the base class.
        const int i = int(picThumbs.indexOf(static_cast<QLabel*>(watched)));
        if (i >= 0) {
            selectThumbnail(i);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
