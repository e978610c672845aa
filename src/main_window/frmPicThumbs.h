#pragma once
// The thumbnails window: the current item's pictures side by side in a grid
// of 42 cells; a double click on one selects it on the Pictures tab and
// closes the window. It reads the Picture rows itself and changes nothing.
// The window shows at once; the pictures are decoded in the background, a
// few at a time, and each fills its cell as it comes.
#include <QDialog>
#include <QList>
#include <QVector>
#include <atomic>
#include <memory>

class frmCollection;
class QLabel;
class QPushButton;

namespace arq::db {
class Recordset;
}

class frmPicThumbs : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCells = 42;
    static constexpr int kColumns = 7;

    explicit frmPicThumbs(frmCollection& owner);
    ~frmPicThumbs() override;

    // Shows the window modally for the current item (the Thumbnails button).
    static void showThumbnails(frmCollection& owner);

    // Selects the picture of cell i on the Pictures tab and closes the window.
    void selectThumbnail(int i);

    QLabel* Label1 = nullptr;
    QVector<QLabel*> picThumbs;      // the 42 cells
    QPushButton* cmdClose = nullptr;
    // The key of the picture in each filled cell (0 where none is stored).
    QList<qint64> intThumbKeys;
    // The number of pictures still being decoded.
    int thumbnailsPending() const { return m_pending; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillThumbnails();
    void fitThumbnail(int i, const QImage& image);

    frmCollection& m_owner;
    std::unique_ptr<arq::db::Recordset> adoThumbsRS;
    int m_pending = 0;
    // Set when the window goes, so that decodings not yet started are skipped.
    std::shared_ptr<std::atomic_bool> m_closed = std::make_shared<std::atomic_bool>(false);
};
