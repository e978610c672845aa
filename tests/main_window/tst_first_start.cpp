// What the owner sees first: the main window at the first start (no place
// kept) shows the Description page whole where its screen has the room, and
// Basic Instructions shows every line whole, or scrolls to it. CTest runs it
// on the default screen, on a 1,280 x 1,024 one at 96 and at 168 dpi (fonts
// at 175 %) and on a 1,024 x 600 one (ARQ_FIRST_START_SCREEN names it:
// "width x height @ dpi").
#include "mainwin_harness.h"
#include "support/text_fit.h"

#include "main_window/frmBasicInstr.h"
#include "main_window/description_page.h"
#include "platform/widgets/on_screen.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QLabel>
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
    const QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(QStringLiteral("%1x%2@%3").arg(screen->geometry().width()).arg(screen->geometry().height())
                 .arg(QWidget().logicalDpiY()),
             asked);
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
    const QSize most = arq::roomForWindow(w);
    const QString told = QStringLiteral("window %1 on %2, page room %3, page needs %4")
                             .arg(sizeOf(w->frameGeometry().size()), sizeOf(room.size()),
                                  sizeOf(scroll->viewport()->size()), sizeOf(scroll->widget()->minimumSizeHint()));
    const bool bounded = w->width() >= most.width() || w->height() >= most.height();
    QVERIFY2(bounded || (!scroll->verticalScrollBar()->isVisible() && !scroll->horizontalScrollBar()->isVisible()),
             qPrintable(told));
    // 1,280 x 1,024 at 96 dpi has the room.
    if (qEnvironmentVariable("ARQ_FIRST_START_SCREEN") == u"1280x1024@96")
        QVERIFY2(!bounded, qPrintable(told));
    QVERIFY2(room.contains(w->frameGeometry()), qPrintable(told));
}

// Basic Instructions, the first window the owner sees: every line whole,
// none squeezed, the window within the screen's available area; where the
// screen is too small for it, its lines scroll into view.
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
    const QRect room = b->screen()->availableGeometry();
    QVERIFY2(room.contains(b->frameGeometry()),
             qPrintable(sizeOf(b->frameGeometry().size()) + QStringLiteral(" on ") + sizeOf(room.size())));
    b->close();
    settle();
}

QTEST_MAIN(TestFirstStart)
#include "tst_first_start.moc"
