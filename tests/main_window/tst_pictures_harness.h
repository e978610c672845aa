#pragma once
// The main window on a populated collection with its Pictures tab, for the
// tests of the tab and of the thumbnails window.
#include "support/pictures_controls.h"
#include "lookups/rules/item_caption.h"
#include "main_window/ado_data_control.h"
#include "main_window/pictures_page.h"
#include "mainwin_harness.h"
#include "platform/db/recordset.h"
#include "main_window/pictures_page.h"
#include "support/shell_controls.h"

#include <QComboBox>
#include <QImage>
#include <QTabWidget>
#include <QtTest>

namespace picturestest {

// Selects the selector's entry of the item with the key (the item load runs).
inline bool selectItem(frmCollection* f, qint64 key)
{
    for (int i = 0; i < arqtest::shellControl<QComboBox>(f, "comboItemSelect")->count(); ++i) {
        if (arq::keyOfItemCaption(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->itemText(i)) == key) {
            f->setItemSelectListIndex(i);
            return true;
        }
    }
    return false;
}

// Writes a picture file of the size (a solid colour) and returns its path.
inline QString writeImage(const QString& path, const QSize& size, const char* format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image.save(path, format) ? path : QString();
}

struct PicturesHarness : mainwintest::Harness {
    // Opens the window on the Pictures tab, shown so the layout sizes the canvases.
    bool openOn(qint64 item, const QString& level = QStringLiteral("3"))
    {
        if (!open(level))
            return false;
        w()->resize(1100, 760);
        w()->show();
        w()->SSTab1->setCurrentIndex(0);
        if (!QTest::qWaitForWindowExposed(w()))
            return false;
        return selectItem(w(), item);
    }
    arq::PicturesPage* tab() const { return w()->tabPictures; }
    arq::db::Recordset* rows() const { return arqtest::picturesData(w())->recordset(); }
    qint64 currentPictureKey() const
    {
        arq::db::Recordset* rs = rows();
        return rs && !rs->eof() && !rs->bof() ? rs->value(QStringLiteral("seqKey")).toLongLong() : 0;
    }
    qint64 pictureCount(qint64 item) const
    {
        return scalar(QStringLiteral("select count(*) from Picture where ItemSeqKey = %1").arg(item)).value().toLongLong();
    }
    // Adds picture rows for an item straight into the database; returns their keys.
    QList<qint64> insertPictures(qint64 item, const QStringList& paths) const
    {
        QList<qint64> keys;
        arq::db::Connection c;
        if (!c.open(fx->collectionPath()))
            return keys;
        for (const QString& p : paths) {
            c.execute(QStringLiteral("insert into Picture (ItemSeqKey, ItemPicture, DateCaptured) values (?, ?, "
                                     "'2021-03-04 10:11:12')"),
                      {item, p.isNull() ? QVariant() : QVariant(p)});
            keys << c.lastInsertId();
        }
        return keys;
    }
};

} // namespace picturestest
