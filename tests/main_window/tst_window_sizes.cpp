// Every window the program opens lies within the available area of its
// screen: the main window on each of its pages, the windows its menus and
// buttons open, the history windows, the custom-field windows, the report
// wizard and its dialogs, the export and import window and the windows of
// the start-up. CTest runs it on the default screen and on a 1,024 x 768 one
// at 168 dpi, where every font in points is 175 % of its size at 96 dpi and
// every design in twips as much larger (ARQ_WINDOW_SIZES_DPI names it).
#include "mainwin_harness.h"
#include "support/program_windows.h"

#include "report_wizard/frmGridArray.h"
#include "report_wizard/report_windows.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScreen>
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

QString placeOf(const QWidget* window)
{
    const QRect f = window->frameGeometry();
    return QStringLiteral("%1: %2 x %3 at %4,%5").arg(window->objectName()).arg(f.width()).arg(f.height()).arg(f.x()).arg(f.y());
}

} // namespace

class TestWindowSizes : public QObject {
    Q_OBJECT

private slots:
    void screenIsTheOneAsked();
    void windowWithinTheScreen_data();
    void windowWithinTheScreen();

private:
    arq::PreviewGridKeeper m_previewGrid;
    arq::wizard::WizardHolder m_wizard{m_previewGrid};
};

// The run on the small screen (ARQ_WINDOW_SIZES_DPI) has it.
void TestWindowSizes::screenIsTheOneAsked()
{
    if (!qEnvironmentVariableIsSet("ARQ_WINDOW_SIZES_DPI"))
        return;
    QWidget probe;
    QCOMPARE(probe.logicalDpiY(), qEnvironmentVariableIntValue("ARQ_WINDOW_SIZES_DPI"));
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
}

void TestWindowSizes::windowWithinTheScreen_data()
{
    arqtest::addProgramWindowRows();
}

// The window's frame lies within the screen's available area; the main
// window, at the first start, opens so, and its pages scroll where they
// need more room, with no more than one scroll bar each way.
void TestWindowSizes::windowWithinTheScreen()
{
    QFETCH(QString, how);
    QFETCH(QString, control);
    QFETCH(int, tab);
    QFETCH(QString, window);
    Harness h;
    QVERIFY(h.open());
    frmCollection* w = h.w();
    // The main window's row: the first start, no place kept yet.
    QVERIFY(how != u"main" || !QFile::exists(h.startupIni()));
    QStringList outside;
    const QStringList names = arqtest::openRowWindows(
        w, *h.fx, h.prompts, m_wizard, how, control, tab, [&outside](QWidget* shown) {
            const QRect room = shown->screen()->availableGeometry();
            if (!room.contains(shown->frameGeometry()))
                outside << placeOf(shown) + QStringLiteral(", screen %1 x %2").arg(room.width()).arg(room.height());
        });
    if (how == u"main") {
        for (int i = 0; i < w->SSTab1->count(); ++i) {
            w->SSTab1->setCurrentIndex(i);
            settle();
            int vertical = 0, horizontal = 0;
            for (QWidget* a = w->SSTab1->currentWidget(); a && a != w; a = a->parentWidget())
                if (auto* s = qobject_cast<QAbstractScrollArea*>(a)) {
                    vertical += s->verticalScrollBar()->isVisible();
                    horizontal += s->horizontalScrollBar()->isVisible();
                }
            QVERIFY2(vertical <= 1 && horizontal <= 1, qPrintable(w->SSTab1->tabText(i)));
        }
    }
    // The window the row is about opened (its name, or a part of it).
    QVERIFY2(!names.filter(window).isEmpty(), qPrintable(names.join(u',')));
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
}

QTEST_MAIN(TestWindowSizes)
#include "tst_window_sizes.moc"
