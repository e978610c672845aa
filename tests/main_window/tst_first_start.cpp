// What the owner sees first: the main window at the first start (no place
// kept) shows the Description page whole where its screen has the room, and
// Basic Instructions shows every line whole, or scrolls to it. CTest runs it
// on the default screen, on a 1,280 x 1,024 one at 96 and at 168 dpi (fonts
// at 175 %) and on a 1,024 x 600 one, and on a real X server of 1,280 x
// 1,024 with the desktop's fonts at 96 and 168 dpi and of 1,024 x 600 at
// 120 dpi (ARQ_FIRST_START_SCREEN names it: "<width>x<height>@<dpi>").
#include "mainwin_harness.h"
#include "support/text_fit.h"

#include "main_window/frmBasicInstr.h"
#include "main_window/description_page.h"
#include "platform/widgets/on_screen.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

using namespace mainwintest;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QString sizeOf(const QSize& s) { return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()); }

} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT
private slots:
    void screenIsTheOneAsked();
    void descriptionPageWhole_data();
    void descriptionPageWhole();
    void basicInstructionsWhole();
};

void TestFirstStart::screenIsTheOneAsked()
{
    const QString asked = qEnvironmentVariable("ARQ_FIRST_START_SCREEN");
    if (asked.isEmpty())
        return;
    // On an X server Qt scales by the desktop's font dpi: its screen is
    // then the server's screen in device-independent pixels.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal scale = screen->devicePixelRatio();
    const QSize pixels = (QSizeF(screen->geometry().size()) * scale).toSize();
    const QString shown = QStringLiteral("%1x%2@%3").arg(pixels.width()).arg(pixels.height())
                              .arg(qRound(QWidget().logicalDpiY() * scale));
    const QRegularExpression size(QStringLiteral("^(\\d+)x(\\d+)@"));
    const QRegularExpressionMatch a = size.match(asked), s = size.match(shown);
    QVERIFY2(a.hasMatch() && s.hasMatch() && qAbs(a.captured(1).toInt() - s.captured(1).toInt()) <= 2
                 && qAbs(a.captured(2).toInt() - s.captured(2).toInt()) <= 2
                 && asked.section(u'@', 1) == shown.section(u'@', 1),
             qPrintable(shown + QStringLiteral(", asked ") + asked));
}

void TestFirstStart::descriptionPageWhole_data()
{
    QTest::addColumn<bool>("empty");
    QTest::newRow("an item") << false;
    QTest::newRow("no item yet") << true;
}

// The first start: the window opens at its design size or larger, as its
// screen's available area allows, so that the Description page needs no
// scroll bar (with the "no items yet" line too). Only a screen without the
// room leaves it one, the window then as large as the area lets it be.
void TestFirstStart::descriptionPageWhole()
{
    QFETCH(bool, empty);
    Harness h;
    QVERIFY(h.fx->ok());
    if (empty) {
        arq::db::Connection c;
        QVERIFY(c.open(h.fx->collectionPath()));
        QVERIFY(c.execute(QStringLiteral("DELETE FROM Firearm")));
    }
    QVERIFY(h.open());
    QVERIFY(!QFile::exists(h.startupIni()));
    frmCollection* w = h.w();
    w->SSTab1->setCurrentIndex(1);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    settle();
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblNoItems"))->isVisible(), empty);
    auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("scrolltabDescription"));
    QVERIFY(scroll && scroll->isVisible());
    const QRect room = w->screen()->availableGeometry();
    // At the screen's limit in a direction (a frame's few pixels spared).
    const QSize spare = room.size() - w->frameGeometry().size();
    const QString told = QStringLiteral("window %1 on %2, page room %3, page needs %4")
                             .arg(sizeOf(w->frameGeometry().size()), sizeOf(room.size()),
                                  sizeOf(scroll->viewport()->size()), sizeOf(scroll->widget()->minimumSizeHint()));
    const int frame = arq::frameAllowance(w).width() + arq::frameAllowance(w).height();
    const bool bounded = spare.width() <= frame || spare.height() <= frame;
    QVERIFY2(bounded || (!scroll->verticalScrollBar()->isVisible() && !scroll->horizontalScrollBar()->isVisible()),
             qPrintable(told));
    // 1,280 x 1,024 at 96 dpi has the room.
    if (qEnvironmentVariable("ARQ_FIRST_START_SCREEN") == u"1280x1024@96")
        QVERIFY2(!bounded, qPrintable(told));
}

// Basic Instructions, the first window the owner sees: every line whole,
// none squeezed, the window no larger than the screen's available area;
// where the screen is too small for it, its lines scroll into view.
void TestFirstStart::basicInstructionsWhole()
{
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->show();
    settle();
    frmBasicInstr* b = frmBasicInstr::showModeless(h.fx->session(), w);
    QVERIFY(QTest::qWaitForWindowExposed(b));
    settle();
    const QStringList problems = arqtest::textFitProblems(b) + arqtest::squeezedControls(b);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    // No larger than the screen's available area (where it lies there is
    // the placement's: tst_window_sizes).
    const QSize room = b->screen()->availableGeometry().size();
    QVERIFY2(room.expandedTo(b->frameGeometry().size()) == room,
             qPrintable(sizeOf(b->frameGeometry().size()) + QStringLiteral(" on ") + sizeOf(room)));
    b->close();
    settle();
}

QTEST_MAIN(TestFirstStart)
#include "tst_first_start.moc"
