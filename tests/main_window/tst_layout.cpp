// The main window's layout: what follows the window when it grows, and what
// keeps its size once the window is 7230 twips or less in either dimension.
#include "support/pictures_controls.h"
#include "mainwin_harness.h"
#include "lookups/list_edits_page.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "reports/statistics_page.h"
#include "support/shell_controls.h"

#include "platform/widgets/twips.h"
#include "support/description_controls.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace mainwintest;

namespace {

struct Snapshot {
    QRect tab, combo, canvas, note, dateLabel, customPicture, conditionComments, comments, accessories,
        customFirearm, statistics, tableEdits;
};

QRect inWindow(QWidget* w, QWidget* top)
{
    return QRect(w->mapTo(top, QPoint(0, 0)), w->size());
}

Snapshot take(frmCollection* w)
{
    Snapshot s;
    auto page = [w](int i) {
        w->SSTab1->setCurrentIndex(i);
        QApplication::processEvents();
    };
    s.tab = inWindow(w->SSTab1, w);
    s.combo = inWindow(arqtest::shellControl<QComboBox>(w, "comboItemSelect"), w);
    page(0);
    s.canvas = inWindow(arqtest::picturesControl<QFrame>(w, "picCanvas"), w);
    s.note = inWindow(arqtest::picturesControl<QLineEdit>(w, "txtPictureNote"), w);
    s.dateLabel = inWindow(arqtest::picturesControl<QLabel>(w, "Label2"), w);
    s.customPicture = inWindow(arqtest::picturesControl<QPushButton>(w, "cmdCustomPicture"), w);
    page(1);
    // The tab switch shows the comment boxes on the Description page.
    for (QWidget* c : {static_cast<QWidget*>(arqtest::descriptionControl<QPlainTextEdit>(w, "txtConditionComments")), static_cast<QWidget*>(arqtest::descriptionControl<QPlainTextEdit>(w, "txtComments"))})
        c->show();
    QApplication::processEvents();
    s.conditionComments = inWindow(arqtest::descriptionControl<QPlainTextEdit>(w, "txtConditionComments"), w);
    s.comments = inWindow(arqtest::descriptionControl<QPlainTextEdit>(w, "txtComments"), w);
    s.accessories = inWindow(arqtest::descriptionControl<QPushButton>(w, "cmdAccessories"), w);
    s.customFirearm = inWindow(arqtest::descriptionControl<QPushButton>(w, "cmdCustomFirearm"), w);
    page(4);
    s.tableEdits = inWindow(w->tabListEdits->DataGridTableEdits, w);
    page(5);
    s.statistics = inWindow(w->tabStatistics->DataGridStatistics, w);
    return s;
}

void resizeOuter(frmCollection* w, int widthTwips, int heightTwips)
{
    const QSize extra = w->frameGeometry().size() - w->size();
    w->resize(arq::twipsToPxX(widthTwips, w) - extra.width(), arq::twipsToPxY(heightTwips, w) - extra.height());
    QApplication::processEvents();
}

} // namespace

class TstLayout : public QObject {
    Q_OBJECT
private slots:
    void designedSizeShowsEveryPageWhole();
    void growingMovesAndStretches();
    void gateKeepsLastFullLayout_data();
    void gateKeepsLastFullLayout();
    void barCodeKeepsDescriptionColumnsInPlace();
};

void TstLayout::designedSizeShowsEveryPageWhole()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Nothing is cut off at the designed size: the contents fit the window.
    auto* scroll = qobject_cast<QScrollArea*>(w->centralWidget());
    QVERIFY(scroll);
    const QSize content = scroll->widget()->minimumSizeHint();
    const QSize viewport = scroll->viewport()->size();
    QVERIFY2(content.width() <= viewport.width() && content.height() <= viewport.height(),
             qPrintable(QStringLiteral("contents need %1x%2, window gives %3x%4")
                            .arg(content.width()).arg(content.height()).arg(viewport.width()).arg(viewport.height())));
    for (int i = 0; i < w->SSTab1->count(); ++i) {
        w->SSTab1->setCurrentIndex(i);
        QApplication::processEvents();
        QWidget* page = w->SSTab1->widget(i);
        const QSize need = page->minimumSizeHint();
        QVERIFY2(need.width() <= page->width() && need.height() <= page->height(),
                 qPrintable(QStringLiteral("%1 needs %2x%3, has %4x%5")
                                .arg(page->objectName())
                                .arg(need.width())
                                .arg(need.height())
                                .arg(page->width())
                                .arg(page->height())));
    }
}

void TstLayout::growingMovesAndStretches()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    resizeOuter(w, 15000, 11000);
    QCOMPARE(w->layoutWidthTwips(), arq::pxToTwipsX(w->frameGeometry().width(), w) - 240);
    QCOMPARE(w->layoutHeightTwips(), arq::pxToTwipsY(w->frameGeometry().height(), w) - 330);
    const Snapshot a = take(w);
    const int dw = arq::twipsToPxX(1500, w);
    const int dh = arq::twipsToPxY(900, w);
    w->resize(w->width() + dw, w->height() + dh);
    QApplication::processEvents();
    const Snapshot b = take(w);

    // Wider: right edges and the right-hand button columns follow; left edges stay.
    const struct { QRect Snapshot::*r; const char* name; } followers[] = {
        {&Snapshot::tab, "SSTab1"}, {&Snapshot::combo, "comboItemSelect"}, {&Snapshot::canvas, "picCanvas"},
        {&Snapshot::conditionComments, "txtConditionComments"}, {&Snapshot::comments, "txtComments"},
        {&Snapshot::statistics, "DataGridStatistics"}, {&Snapshot::tableEdits, "DataGridTableEdits"}};
    for (const auto& f : followers) {
        QVERIFY2((b.*f.r).left() == (a.*f.r).left(), f.name);
        QVERIFY2((b.*f.r).width() == (a.*f.r).width() + dw,
                 qPrintable(QStringLiteral("%1: %2 -> %3").arg(QLatin1String(f.name)).arg((a.*f.r).width()).arg((b.*f.r).width())));
    }
    QCOMPARE(b.note.width(), a.note.width() + dw);
    for (auto r : {&Snapshot::customPicture, &Snapshot::accessories, &Snapshot::customFirearm})
        QCOMPARE((b.*r).left(), (a.*r).left() + dw);
    // The history column stays inside the pages' right edge, the custom-field
    // button one column further left.
    QVERIFY(b.accessories.right() < b.tab.right());
    QVERIFY(b.customFirearm.right() < b.accessories.left());
    QCOMPARE(b.combo.right(), b.tab.right());

    // Taller: the lower edges and the picture's note row follow; the
    // condition comments keep their height, the selector its place.
    for (auto r : {&Snapshot::tab, &Snapshot::canvas, &Snapshot::comments, &Snapshot::statistics,
                   &Snapshot::tableEdits})
        QCOMPARE((b.*r).height(), (a.*r).height() + dh);
    QCOMPARE(b.dateLabel.top(), a.dateLabel.top() + dh);
    QCOMPARE(b.note.top(), a.note.top() + dh);
    QCOMPARE(b.conditionComments.top(), a.conditionComments.top());
    QCOMPARE(b.conditionComments.height(), a.conditionComments.height());
    QCOMPARE(b.combo.top(), a.combo.top());
}

void TstLayout::gateKeepsLastFullLayout_data()
{
    QTest::addColumn<int>("widthTwips");
    QTest::addColumn<int>("heightTwips");
    QTest::addColumn<bool>("full");
    QTest::newRow("narrow") << 7230 << 11000 << false;
    QTest::newRow("low") << 15000 << 7230 << false;
    QTest::newRow("just above") << 7500 << 7500 << true;
}

void TstLayout::gateKeepsLastFullLayout()
{
    QFETCH(int, widthTwips);
    QFETCH(int, heightTwips);
    QFETCH(bool, full);
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    resizeOuter(w, 15000, 11000);
    const QRect before = inWindow(w->SSTab1, w);
    resizeOuter(w, widthTwips, heightTwips);
    const QRect after = inWindow(w->SSTab1, w);
    if (full) {
        QVERIFY(after.width() < before.width());
        QVERIFY(after.height() < before.height());
    } else {
        QCOMPARE(after.size(), before.size());
    }
}

void TstLayout::barCodeKeepsDescriptionColumnsInPlace()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->SSTab1->setCurrentIndex(1);
    QApplication::processEvents();
    QVERIFY(arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count() > 1);
    const QList<QWidget*> fields = {arqtest::descriptionControl<QComboBox>(w, "ComboManufacturer"), arqtest::descriptionControl<QComboBox>(w, "ComboMetalFinish"), arqtest::descriptionControl<QComboBox>(w, "comboAppraisedBy"),
                                    arqtest::descriptionControl<QComboBox>(w, "ComboStorageLocation"), arqtest::descriptionControl<QLineEdit>(w, "txtGoTo"), arqtest::descriptionControl<QLabel>(w, "picBarCode")};
    auto places = [&] {
        QList<QRect> r;
        for (QWidget* f : fields)
            r << inWindow(f, w);
        return r;
    };
    const QList<QRect> shown = places();
    // Every item draws its own symbol; none of them moves or resizes a field.
    for (int i = arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count() - 1; i >= 0; --i) {
        w->setItemSelectListIndex(i);
        QApplication::processEvents();
        QVERIFY(!arqtest::descriptionControl<QLabel>(w, "picBarCode")->pixmap().isNull());
        QCOMPARE(places(), shown);
    }
}

QTEST_MAIN(TstLayout)
#include "tst_layout.moc"
