// Every window the program opens has its whole frame (title bar and
// borders, where the window manager put them) within the work area of the
// screen, so that the owner can take it by its title bar: the windows of the
// window-size table (support/program_windows.h), on a real X server with
// openbox. CTest runs it also on 1,024 x 768 and 1,024 x 600 screens at
// 100 %, 125 % and 175 % (window_system/screens.cmake).
#include "main_window/mainwin_harness.h"
#include "support/program_windows.h"
#include "support/x_input.h"

#include "report_wizard/frmGridArray.h"
#include "report_wizard/report_windows.h"

#include <QtTest>

namespace {

// The frame where the window manager leaves it: read until it stays put
// (the program places a window again once it is framed).
QRect settledFrame(QWidget* window)
{
    QRect frame = arqtest::frameOnScreen(window);
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(100);
        const QRect now = arqtest::frameOnScreen(window);
        if (now == frame)
            break;
        frame = now;
    }
    return frame;
}

} // namespace

class TstWindowFrames : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void frameWithinTheScreen_data();
    void frameWithinTheScreen();

private:
    arq::PreviewGridKeeper m_previewGrid;
    arq::wizard::WizardHolder m_wizard{m_previewGrid};
};

void TstWindowFrames::initTestCase()
{
    QVERIFY2(arqtest::windowManagerRunning(), "no window manager on this X server");
}

void TstWindowFrames::frameWithinTheScreen_data()
{
    arqtest::addProgramWindowRows();
}

void TstWindowFrames::frameWithinTheScreen()
{
    QFETCH(QString, how);
    QFETCH(QString, control);
    QFETCH(int, tab);
    QFETCH(QString, window);
    mainwintest::Harness h;
    QVERIFY(h.open());
    const QRect room = arqtest::workArea();
    QStringList outside;
    const QStringList names = arqtest::openRowWindows(
        h.w(), *h.fx, h.prompts, m_wizard, how, control, tab, [&outside, room](QWidget* shown) {
            const QString name = shown->objectName();
            if (!arqtest::waitForFrame(shown)) {
                outside << name + QStringLiteral(": never framed");
                return;
            }
            const QRect f = settledFrame(shown);
            if (!room.contains(f))
                outside << QStringLiteral("%1: frame %2 x %3 at %4,%5 on %6 x %7")
                               .arg(name)
                               .arg(f.width())
                               .arg(f.height())
                               .arg(f.x())
                               .arg(f.y())
                               .arg(room.width())
                               .arg(room.height());
        });
    QVERIFY2(!names.filter(window).isEmpty(), qPrintable(names.join(u',')));
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
}

QTEST_MAIN(TstWindowFrames)
#include "tst_window_frames.moc"
