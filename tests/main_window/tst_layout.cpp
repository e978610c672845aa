// The main window's layout: what follows the window when it grows, and what
// each page shows after any sequence of sizes, on the screen the run has
// (CTest runs it also on a 120-dpi one).
#include "support/pictures_controls.h"
#include "mainwin_harness.h"
#include "lookups/list_edits_page.h"
#include "main_window/description_page.h"
#include "main_window/pictures_page.h"
#include "reports/statistics_page.h"
#include "support/shell_controls.h"
#include "transactions/party_page.h"

#include "platform/db/connection.h"
#include "platform/widgets/twips.h"
#include "platform/widgets/value_start.h"
#include "support/description_controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTabBar>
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

// The pages in the order of their tabs.
QList<QWidget*> pages(frmCollection* w)
{
    return {w->tabPictures, w->tabDescription, w->tabReceipt, w->tabDisposition, w->tabListEdits, w->tabStatistics};
}

// The least size a layout may give a control: the minimum size set on it, or
// else its minimum size hint (its size hint where its policy does not let it
// shrink, nothing where its policy ignores the hints), at most its maximum.
QSize leastSize(const QWidget* c)
{
    auto least = [](QSizePolicy::Policy policy, int hint, int minHint, int max, int set) {
        if (set > 0)
            return set;
        if (policy == QSizePolicy::Ignored)
            return 0;
        return qMin(max, (policy & QSizePolicy::ShrinkFlag) ? minHint : qMax(hint, minHint));
    };
    const QSizePolicy p = c->sizePolicy();
    return {least(p.horizontalPolicy(), c->sizeHint().width(), c->minimumSizeHint().width(), c->maximumWidth(), c->minimumWidth()),
            least(p.verticalPolicy(), c->sizeHint().height(), c->minimumSizeHint().height(), c->maximumHeight(), c->minimumHeight())};
}

bool holds(const QLayout* layout, const QWidget* c)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == c || (item->layout() && holds(item->layout(), c)))
            return true;
    }
    return false;
}

// The part of a page its window shows (in the page's coordinates): the page
// less what its scroll areas and the window's edge hide.
QRect shownPart(QWidget* page)
{
    QRect r = page->rect();
    for (QWidget* a = page->parentWidget(); a; a = a->isWindow() ? nullptr : a->parentWidget())
        r &= QRect(page->mapFrom(a, QPoint(0, 0)), a->size());
    return r;
}

bool scrollBarShown(QWidget* page, Qt::Orientation o)
{
    for (QWidget* a = page->parentWidget(); a; a = a->isWindow() ? nullptr : a->parentWidget()) {
        if (auto* s = qobject_cast<QAbstractScrollArea*>(a))
            if ((o == Qt::Horizontal ? s->horizontalScrollBar() : s->verticalScrollBar())->isVisible())
                return true;
    }
    return false;
}

// A control in a box whose size is fixed in either direction (the picture
// rows' data control, the zoom's up-down) has the size its design gives it,
// whatever the window's.
bool sizedByDesign(const QWidget* c, const QWidget* page)
{
    for (const QWidget* a = c->parentWidget(); a && a != page; a = a->parentWidget())
        if (a->minimumWidth() == a->maximumWidth() || a->minimumHeight() == a->maximumHeight())
            return true;
    return false;
}

// A part of a text box's, a list's or a grid's own (its scroll bars).
bool partOfControl(const QWidget* c, const QWidget* page)
{
    for (const QWidget* a = c->parentWidget(); a && a != page; a = a->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(a))
            return true;
    return false;
}

// The least height the page takes at its present width: a page with wrapped
// texts needs at its width the least height its layout gives them there.
int leastHeight(QWidget* page)
{
    int least = leastSize(page).height();
    if (const QLayout* layout = page->layout(); layout && layout->hasHeightForWidth())
        least = qMax(least, layout->totalMinimumHeightForWidth(page->width()));
    return least;
}

// What is wrong with the page on show: a page not as large as the room the
// window shows it in (or its own least size where that is more), a page
// larger than the window shows with no scroll bar to the rest, a control its
// layout squeezed below its least size or that lies beyond the page's edge.
QStringList pageProblems(QWidget* page, const QString& where)
{
    QStringList problems;
    const QRect shown = shownPart(page);
    const QSize need(leastSize(page).width(), leastHeight(page));
    const struct { Qt::Orientation o; int has, shows, needs; const char* what; } sides[] = {
        {Qt::Horizontal, page->width(), shown.width(), need.width(), "wide"},
        {Qt::Vertical, page->height(), shown.height(), need.height(), "high"}};
    for (const auto& s : sides) {
        if (s.has != qMax(s.shows, s.needs))
            problems << QStringLiteral("%1: the page is %2 px %3, the window shows %4 px of it and it needs %5 px")
                            .arg(where).arg(s.has).arg(QLatin1String(s.what)).arg(s.shows).arg(s.needs);
        if (s.has > s.shows && !scrollBarShown(page, s.o))
            problems << QStringLiteral("%1: %2 of %3 px %4 shown, with no scroll bar to the rest")
                            .arg(where).arg(s.shows).arg(s.has).arg(QLatin1String(s.what));
    }
    for (QWidget* c : page->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(page) || partOfControl(c, page) || !c->parentWidget()->layout() || !holds(c->parentWidget()->layout(), c))
            continue;
        QString name = c->objectName().isEmpty() ? QLatin1String(c->metaObject()->className()) : c->objectName();
        if (c->parentWidget() != page)
            name += QStringLiteral(" in ") + c->parentWidget()->objectName();
        const QSize least = leastSize(c);
        if (!sizedByDesign(c, page) && (c->width() < least.width() || c->height() < least.height()))
            problems << QStringLiteral("%1: %2 is %3x%4 px, needs %5x%6 px")
                            .arg(where, name).arg(c->width()).arg(c->height()).arg(least.width()).arg(least.height());
        const QRect place(c->mapTo(page, QPoint(0, 0)), c->size());
        if (!page->rect().contains(place))
            problems << QStringLiteral("%1: %2 at %3,%4 %5x%6 px lies beyond the page's edge (%7x%8 px)")
                            .arg(where, name).arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())
                            .arg(page->width()).arg(page->height());
    }
    return problems;
}

// The scroll area a page sits in.
QScrollArea* pageScroll(QWidget* page)
{
    for (QWidget* a = page->parentWidget(); a; a = a->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(a))
            return scroll;
    return nullptr;
}

// The application's font at scale times its size while it lives (the
// user's larger fonts), for the windows built meanwhile.
class AppFontScale {
public:
    explicit AppFontScale(qreal scale) : m_before(QApplication::font())
    {
        QFont larger = m_before;
        if (m_before.pointSizeF() > 0)
            larger.setPointSizeF(m_before.pointSizeF() * scale);
        else
            larger.setPixelSize(qRound(m_before.pixelSize() * scale));
        QApplication::setFont(larger);
    }
    ~AppFontScale() { QApplication::setFont(m_before); }
    AppFontScale(const AppFontScale&) = delete;
    AppFontScale& operator=(const AppFontScale&) = delete;

private:
    const QFont m_before;
};

// Money totals of seven digits and more before the decimal point, with
// cents: every price and value of the collection a thousand times what it
// was, and a little.
bool makeTotalsLong(Harness& h)
{
    if (!h.fx->ok() || !h.fx->openConnections())
        return false;
    arq::db::Connection& conn = *h.fx->session().connection();
    return conn.execute(QStringLiteral("UPDATE Receipt SET purchPrice = ifnull(purchPrice, 0) * 1000 + 724.95"))
           && conn.execute(QStringLiteral("UPDATE Disposition SET salePrice = ifnull(salePrice, 0) * 1000 + 651.49"))
           && conn.execute(QStringLiteral("UPDATE Firearm SET curValue = ifnull(curValue, 0) * 1000 + 301.49"));
}

// Money totals of eight digits before the decimal point, spread over the
// items as a dealer's collection has them: the held items cost 48,765,432.10
// and are worth 12,345,678.99, the disposed one cost 47,654,321.00 and sold
// for 12,345,678.99, so the nets are eight-digit losses.
bool makeTotalsEightDigits(Harness& h)
{
    if (!h.fx->ok() || !h.fx->openConnections())
        return false;
    arq::db::Connection& conn = *h.fx->session().connection();
    const QString disposed = QStringLiteral("(SELECT ItemSeqKey FROM Disposition WHERE \"Date\" IS NOT NULL)");
    const QString spread = QStringLiteral("UPDATE %1 SET %2 = round(%3 / (SELECT count(*) FROM %1 WHERE %4 %5 IN %6), 2) "
                                          "WHERE %4 %5 IN %6");
    return conn.execute(spread.arg(QStringLiteral("Receipt"), QStringLiteral("purchPrice"), QStringLiteral("48765432.10"),
                                   QStringLiteral("ItemSeqKey"), QStringLiteral("NOT"), disposed))
           && conn.execute(spread.arg(QStringLiteral("Receipt"), QStringLiteral("purchPrice"), QStringLiteral("47654321.00"),
                                      QStringLiteral("ItemSeqKey"), QString(), disposed))
           && conn.execute(spread.arg(QStringLiteral("Disposition"), QStringLiteral("salePrice"), QStringLiteral("12345678.99"),
                                      QStringLiteral("ItemSeqKey"), QString(), disposed))
           && conn.execute(spread.arg(QStringLiteral("Firearm"), QStringLiteral("curValue"), QStringLiteral("12345678.99"),
                                      QStringLiteral("SeqKey"), QStringLiteral("NOT"), disposed));
}

// Loads the main window on the collection with the totals amounts gives it
// and shows it at size; false when it does not open or does not take that
// size.
bool openShownAt(Harness& h, QSize size, bool (*amounts)(Harness&))
{
    if (!amounts(h) || !h.open())
        return false;
    frmCollection* w = h.w();
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return false;
    w->resize(size);
    QApplication::processEvents();
    return w->size() == size;
}

// Each box of the Statistics totals whose value does not show whole.
QStringList totalsCut(arq::StatisticsPage* page, const QString& where)
{
    QStringList cut;
    for (QLineEdit* box : {page->txtItemCount, page->txtTotalCost, page->txtTotCumValue, page->txtTotCumNetValue,
                           page->txtTotalValue, page->txtNetValue, page->txtTotalProceeds, page->txtNetProceeds}) {
        if (box->text().isEmpty())
            cut << QStringLiteral("%1: %2 is empty").arg(where, box->objectName());
        else if (!arq::showsWhole(box))
            cut << QStringLiteral("%1: %2 \"%3\" is %4 px wide, its value needs %5 px")
                       .arg(where, box->objectName(), box->text())
                       .arg(box->width())
                       .arg(arq::widthShowingWhole(box));
    }
    return cut;
}

// Whether the whole of the control is in sight: no scroll area, no edge of
// a parent and no edge of the window hides any part of it.
bool wholeInSight(QWidget* c)
{
    const QRect own = c->rect();
    for (QWidget* a = c->parentWidget(); a; a = a->isWindow() ? nullptr : a->parentWidget())
        if (!QRect(QPoint(0, 0), a->size()).contains(QRect(c->mapTo(a, QPoint(0, 0)), own.size())))
            return false;
    return true;
}

QString placeText(QWidget* c)
{
    const QRect r(c->mapTo(c->window(), QPoint(0, 0)), c->size());
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A scroll bar of the page's own in the orientation o.
QStringList pageBar(QWidget* page, Qt::Orientation o, const QString& where)
{
    QStringList problems;
    if (scrollBarShown(page, o))
            problems << QStringLiteral("%1: the page shows a %2 scroll bar of its own (it is %3x%4 px, shown %5x%6 px)")
                            .arg(where, QLatin1String(o == Qt::Vertical ? "vertical" : "horizontal"))
                            .arg(page->width()).arg(page->height())
                            .arg(shownPart(page).width()).arg(shownPart(page).height());
    return problems;
}

// What keeps the page's grid from being seen as the page's one vertically
// scrolled part: a vertical bar of the page's beside the grid's, the grid or
// one of its bars out of sight, room for fewer than three rows.
QStringList gridProblems(QWidget* page, QTableView* grid, const QString& where)
{
    QStringList problems = pageBar(page, Qt::Vertical, where);
    for (QWidget* c : {static_cast<QWidget*>(grid), static_cast<QWidget*>(grid->horizontalScrollBar()),
                       static_cast<QWidget*>(grid->verticalScrollBar())})
        if (c->isVisibleTo(page) && !wholeInSight(c))
            problems << QStringLiteral("%1: %2 of %3 at %4 is not whole in sight")
                            .arg(where, QLatin1String(c == grid ? "the grid" : "a scroll bar"), grid->objectName(), placeText(c));
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    if (grid->viewport()->height() < 3 * rowHeight)
        problems << QStringLiteral("%1: %2 has %3 px for its rows of %4 px")
                        .arg(where, grid->objectName()).arg(grid->viewport()->height()).arg(rowHeight);
    int rowsShown = 0;
    for (int r = 0; grid->model() && r < grid->model()->rowCount(); ++r)
        if (grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(r, 0))))
            ++rowsShown;
    if (grid->model() && rowsShown < qMin(3, grid->model()->rowCount()))
        problems << QStringLiteral("%1: %2 shows %3 of its %4 rows whole")
                        .arg(where, grid->objectName()).arg(rowsShown).arg(grid->model()->rowCount());
    return problems;
}

} // namespace

class TstLayout : public QObject {
    Q_OBJECT
private slots:
    void designedSizeShowsEveryPageWhole();
    void growingMovesAndStretches();
    void tabControlFollowsTheWindow_data();
    void tabControlFollowsTheWindow();
    void barCodeKeepsDescriptionColumnsInPlace();
    void sizeSequences_data();
    void sizeSequences();
    void pagesScrollOnlyBelowTheirMinimum_data();
    void pagesScrollOnlyBelowTheirMinimum();
    void pagesLieOnTheTabPane();
    void gridPagesShowOneScrollBar_data();
    void gridPagesShowOneScrollBar();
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
        QWidget* page = pages(w)[i];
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
    // condition comments keep their height, the selector its place. The
    // Statistics grid may also rise, where the wider page wraps the text
    // above it onto fewer lines.
    for (auto r : {&Snapshot::tab, &Snapshot::canvas, &Snapshot::comments, &Snapshot::tableEdits})
        QCOMPARE((b.*r).height(), (a.*r).height() + dh);
    QCOMPARE(b.statistics.bottom(), a.statistics.bottom() + dh);
    QVERIFY(b.statistics.top() <= a.statistics.top());
    QCOMPARE(b.dateLabel.top(), a.dateLabel.top() + dh);
    QCOMPARE(b.note.top(), a.note.top() + dh);
    QCOMPARE(b.conditionComments.top(), a.conditionComments.top());
    QCOMPARE(b.conditionComments.height(), a.conditionComments.height());
    QCOMPARE(b.combo.top(), a.combo.top());
}

void TstLayout::tabControlFollowsTheWindow_data()
{
    QTest::addColumn<int>("widthTwips");
    QTest::addColumn<int>("heightTwips");
    QTest::newRow("narrow") << 7230 << 11000;
    QTest::newRow("low") << 15000 << 7230;
    QTest::newRow("just above") << 7500 << 7500;
}

// From a large window in one step to one of 7230 twips or less in either
// direction, or just above: the tab control takes the new size, in each
// direction that changed, and keeps it in the one that did not.
void TstLayout::tabControlFollowsTheWindow()
{
    QFETCH(int, widthTwips);
    QFETCH(int, heightTwips);
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // In a direction that did not change, the tab control follows only the
    // window's scroll bar (shown where the selector row needs more room).
    QWidget* viewport = qobject_cast<QScrollArea*>(w->centralWidget())->viewport();
    resizeOuter(w, 15000, 11000);
    const QRect before = inWindow(w->SSTab1, w);
    const QSize roomBefore = viewport->size();
    resizeOuter(w, widthTwips, heightTwips);
    const QRect after = inWindow(w->SSTab1, w);
    const QSize roomAfter = viewport->size();
    if (widthTwips < 15000)
        QVERIFY(after.width() < before.width());
    else
        QCOMPARE(after.width() - before.width(), roomAfter.width() - roomBefore.width());
    if (heightTwips < 11000)
        QVERIFY(after.height() < before.height());
    else
        QCOMPARE(after.height() - before.height(), roomAfter.height() - roomBefore.height());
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


void TstLayout::sizeSequences_data()
{
    // Sizes in pixels of the screen: the window maximised, restored to a
    // smaller size, tiled by a window manager, set from code; some between
    // the window's start size and 7230 twips, where the pages' layouts once
    // stopped following the window.
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::newRow("start, small") << QList<QSize>{{640, 400}};
    QTest::newRow("start, maximised, small") << QList<QSize>{{1900, 1000}, {640, 400}};
    QTest::newRow("maximised, smaller, small, maximised")
        << QList<QSize>{{1900, 1000}, {800, 600}, {640, 400}, {1900, 1000}};
    QTest::newRow("between, small") << QList<QSize>{{610, 610}, {640, 400}};
    QTest::newRow("between, maximised, between") << QList<QSize>{{610, 610}, {1900, 1000}, {700, 500}};
    QTest::newRow("small, between, start") << QList<QSize>{{640, 400}, {610, 610}, {900, 640}};
    QTest::newRow("low and wide, narrow and high") << QList<QSize>{{1900, 400}, {640, 1000}, {1900, 1000}, {640, 1000}};
}

// After every size of a sequence, each page, as the user brings it up, takes
// the room the window gives it or, where that is less than it needs, the
// least it needs and a scroll bar; none of its controls is squeezed or cut.
void TstLayout::sizeSequences()
{
    QFETCH(QList<QSize>, sizes);
    if (qEnvironmentVariableIsSet("ARQ_SCREEN_DPI"))
        QCOMPARE(QWidget().logicalDpiX(), qEnvironmentVariableIntValue("ARQ_SCREEN_DPI"));
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QStringList problems;
    for (const QSize& size : sizes) {
        w->resize(size);
        QApplication::processEvents();
        QCOMPARE(w->size(), size);
        for (int i = 0; i < w->SSTab1->count(); ++i) {
            w->SSTab1->setCurrentIndex(i);
            for (int k = 0; k < 3; ++k)
                QApplication::processEvents();
            problems << pageProblems(pages(w)[i], QStringLiteral("%1 x %2, %3").arg(size.width()).arg(size.height()).arg(w->SSTab1->tabText(i)));
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TstLayout::pagesScrollOnlyBelowTheirMinimum_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("fontScale");
    for (const QSize size : {QSize(640, 400), QSize(800, 500)}) {
        const QString name = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
        QTest::newRow(qPrintable(name)) << size << 1.0;
        QTest::newRow(qPrintable(name + QStringLiteral(", 120 % fonts"))) << size << 1.2;
    }
}

// In a small window, with the user's fonts or larger ones, a page scrolls
// only where the view is lower than the page's own least height; above it
// the page takes the view's height and its grid what is left, so the grid's
// own scroll bars are in sight and no second vertical bar stands beside
// them. The Statistics totals show their values whole.
void TstLayout::pagesScrollOnlyBelowTheirMinimum()
{
    QFETCH(QSize, size);
    QFETCH(qreal, fontScale);
    const AppFontScale fonts(fontScale);
    Harness h;
    QVERIFY(openShownAt(h, size, makeTotalsLong));
    frmCollection* w = h.w();
    QStringList problems;
    for (int i = 0; i < w->SSTab1->count(); ++i) {
        w->SSTab1->setCurrentIndex(i);
        for (int k = 0; k < 3; ++k)
            QApplication::processEvents();
        QWidget* page = pages(w)[i];
        const QString where = w->SSTab1->tabText(i);
        QScrollArea* scroll = pageScroll(page);
        QVERIFY(scroll);
        const QWidget* view = scroll->viewport();
        const int least = leastHeight(page);
        const bool scrolls = scroll->verticalScrollBar()->isVisible();
        if (scrolls != (view->height() < least))
            problems << QStringLiteral("%1: the view is %2 px high, the page needs %3 px and is %4 px high; "
                                       "its scroll area %5 a vertical scroll bar")
                            .arg(where).arg(view->height()).arg(least).arg(page->height())
                            .arg(QLatin1String(scrolls ? "shows" : "shows no"));
        if (scrolls)
            continue;
        if (page->height() != view->height())
            problems << QStringLiteral("%1: the page is %2 px high in a view of %3 px")
                            .arg(where).arg(page->height()).arg(view->height());
        for (QTableView* grid : page->findChildren<QTableView*>()) {
            const QRect place(grid->mapTo(view, QPoint(0, 0)), grid->size());
            if (grid->isVisibleTo(page) && (place.top() < 0 || place.bottom() > view->rect().bottom()))
                problems << QStringLiteral("%1: %2 lies at %3 to %4 px in a view of %5 px")
                                .arg(where, grid->objectName()).arg(place.top()).arg(place.bottom()).arg(view->height());
        }
    }
    problems << totalsCut(w->tabStatistics, QStringLiteral("Statistics"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// Each page lies on the tab control's pane: where no control of the page
// stands (its margins, under the selected tab), the pane shows as the tab
// control draws it without its pages.
void TstLayout::pagesLieOnTheTabPane()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTabWidget* tabs = w->SSTab1;
    QStringList problems;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        for (int k = 0; k < 3; ++k)
            QApplication::processEvents();
        QWidget* page = pages(w)[i];
        QImage shown(tabs->size(), QImage::Format_ARGB32);
        tabs->render(&shown);
        QImage pane(tabs->size(), QImage::Format_ARGB32);
        tabs->render(&pane, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        const QRect part = shownPart(page).adjusted(3, 3, -3, -3);
        const int underTab = page->mapFrom(tabs, tabs->tabBar()->mapTo(tabs, tabs->tabBar()->tabRect(i).center())).x();
        int checked = 0;
        for (const QPoint p : {part.topLeft(), QPoint(underTab, part.top()), part.topRight(), part.bottomLeft(), part.bottomRight()}) {
            if (page->childAt(p))
                continue;
            ++checked;
            const QPoint at = page->mapTo(tabs, p);
            if (shown.pixel(at) != pane.pixel(at))
                problems << QStringLiteral("%1: at %2,%3 the page shows %4, the pane is %5")
                                .arg(tabs->tabText(i)).arg(p.x()).arg(p.y())
                                .arg(shown.pixelColor(at).name(), pane.pixelColor(at).name());
        }
        if (checked == 0)
            problems << tabs->tabText(i) + QStringLiteral(": no point of the page free of controls was found");
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TstLayout::gridPagesShowOneScrollBar_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("fontScale");
    const struct { int tab; QSize size; qreal fontScale; } cases[] = {
        {5, {640, 400}, 1.0}, {5, {640, 400}, 1.2}, {5, {800, 500}, 1.0}, {5, {800, 500}, 1.2},
        {5, {900, 640}, 1.0}, {4, {640, 400}, 1.2}};
    for (const auto& c : cases)
        QTest::addRow("%s, %d x %d, %d %% fonts", c.tab == 5 ? "Statistics" : "List Edits", c.size.width(),
                      c.size.height(), qRound(c.fontScale * 100))
            << c.tab << c.size << c.fontScale;
}

// The pages with a grid, in the smallest window and with larger fonts, on a
// collection whose money totals run to eight digits: the page fits its view
// (so the grid's vertical bar is the only one), the grid and its bars are in
// sight with room for three rows, and every total shows whole and in sight.
// The List Edits page is on show with no list chosen, its hints wrapped.
void TstLayout::gridPagesShowOneScrollBar()
{
    QFETCH(int, tab);
    QFETCH(QSize, size);
    QFETCH(qreal, fontScale);
    const AppFontScale fonts(fontScale);
    Harness h;
    QVERIFY(openShownAt(h, size, makeTotalsEightDigits));
    frmCollection* w = h.w();
    w->SSTab1->setCurrentIndex(tab);
    for (int k = 0; k < 3; ++k)
        QApplication::processEvents();
    const QString where = QStringLiteral("%1 at %2 x %3").arg(w->SSTab1->tabText(tab)).arg(size.width()).arg(size.height());
    if (const QString folder = qEnvironmentVariable("ARQ_LAYOUT_GRABS"); !folder.isEmpty())
        w->grab().save(QStringLiteral("%1/%2.png").arg(folder, QString::fromLatin1(QTest::currentDataTag())));
    QWidget* page = pages(w)[tab];
    // Sideways the page always fits its view, and no total is cut.
    QStringList sideways = pageBar(page, Qt::Horizontal, where);
    // Upright it fits with its grid's three rows where the view has room
    // for the rows above the grid as they wrap at its width.
    QStringList upright;
    if (tab == 5) {
        arq::StatisticsPage* stats = w->tabStatistics;
        sideways << totalsCut(stats, where);
        upright << gridProblems(page, stats->DataGridStatistics, where);
        for (QLineEdit* box : {stats->txtItemCount, stats->txtTotalCost, stats->txtTotCumValue, stats->txtTotCumNetValue,
                               stats->txtTotalValue, stats->txtNetValue, stats->txtTotalProceeds, stats->txtNetProceeds}) {
            if (!wholeInSight(box))
                upright << QStringLiteral("%1: %2 at %3 is not whole in sight").arg(where, box->objectName(), placeText(box));
            const QString digits = box->text().section(QLatin1Char('.'), 0, 0).remove(QRegularExpression(QStringLiteral("\\D")));
            if (box != stats->txtItemCount && digits.size() != 8)
                sideways << QStringLiteral("%1: %2 shows \"%3\", not eight digits").arg(where, box->objectName(), box->text());
        }
    } else {
        QVERIFY(w->tabListEdits->cmbSelectTable->currentText().isEmpty());
        upright << gridProblems(page, w->tabListEdits->DataGridTableEdits, where);
    }
    QVERIFY2(sideways.isEmpty(), qPrintable(sideways.join(QLatin1Char('\n'))));
    // With fonts a quarter larger than 96 dpi's and more, the Statistics
    // page's buttons, hint and eight-digit totals need more height than a
    // 640 x 400 window leaves above three rows of the grid.
    const qreal scale = fontScale * w->logicalDpiY() / 96.0;
    if (tab == 5 && size.width() < 800 && scale >= 1.25)
        QEXPECT_FAIL("", "no room for three grid rows under the Statistics totals", Continue);
    QVERIFY2(upright.isEmpty(), qPrintable(upright.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TstLayout)
#include "tst_layout.moc"
