// Keys typed while a request waits for another program's write lock, by
// the real keyboard through the X server and the window manager: the
// waiting window takes no focus, and once the wait is over the keys stand
// in the field typed in, before the refusal is told; the hold ending in
// the wait, they are stored with the rest before the window goes.
#include "custom_fields/custom_field_windows.h"
#include "main_window/tab_switch.h"
#include "main_window/tst_pictures_harness.h"
#include "support/description_controls.h"
#include "support/outside_sqlite.h"
#include "support/shell_controls.h"
#include "support/x_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using picturestest::PicturesHarness;

// Runs two kinds of request, Exit and a custom window's close, each once with a hold that outlasts
// the wait and once with one that ends in it. The shared body types HELD into a field, takes the
// outside write lock, schedules the keys 42 on the X server and only then asks the request, so
// that the keys arrive while the request waits. Rows that keep the hold check the field, the focus
// and the moment of the refusal; rows that release it read HELD42 back from the database.
class TstInputDuringWaits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void keysReachTheFieldTypedIn_data();
    void keysReachTheFieldTypedIn();
};

void TstInputDuringWaits::initTestCase()
{
    QVERIFY2(arqtest::windowManagerRunning(), "no window manager on this X server");
}

void TstInputDuringWaits::keysReachTheFieldTypedIn_data()
{
    QTest::addColumn<QString>("request");   // what waits
    QTest::addColumn<bool>("released");     // the hold ends 3 s in: the request is done
    QTest::addColumn<QString>("stored");    // released: where the value with the keys is
    // The %1 stays open here and is filled with the item's key when the body reads the value back.
    const QString serial = QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = %1");
    const QString custom
        = QStringLiteral("SELECT columnData FROM auxFirearm WHERE seqKey = %1 AND columnKey = 'Column1'");
    QTest::newRow("Exit's wait") << "Exit" << false << serial;
    QTest::newRow("Exit's wait, the hold ending in it") << "Exit" << true << serial;
    QTest::newRow("a custom window's close") << "custom close" << false << custom;
    QTest::newRow("a custom window's close, the hold ending in it") << "custom close" << true << custom;
}

void TstInputDuringWaits::keysReachTheFieldTypedIn()
{
    QFETCH(QString, request);
    QFETCH(bool, released);
    QFETCH(QString, stored);
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    frmCollection* w = h.w();
    QVERIFY(arqtest::waitForFrame(w));
    QLineEdit* field = nullptr;
    std::function<void()> ask;
    if (request == QLatin1String("Exit")) {
        w->SSTab1->setCurrentIndex(arq::TabDescription);
        field = arqtest::descriptionControl<QLineEdit>(w, "txtSerialNumber");
        ask = [w] { arqtest::chooseExit(w); };
    } else {
        w->SSTab1->setCurrentIndex(arq::TabDescription);
        arqtest::descriptionControl<QPushButton>(w, "cmdCustomFirearm")->click();
        QApplication::processEvents();
        frmCustomFields* custom = frmCustomFields::loadedWindow(arq::CustomFieldKind::Firearm);
        QVERIFY(custom);
        QVERIFY(arqtest::waitForFrame(custom));
        field = qobject_cast<QLineEdit*>(custom->txtCustom[0]);
        // The loop, not the click, decides when the request is over: a released row waits until
        // the session is no longer busy, a held row also until a prompt has been told. The 15 s
        // bound lets a request that never ends reach the checks below.
        ask = [&h, custom, released] {
            custom->cmdClose->click();
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 15000
                   && ((!released && h.prompts.texts().isEmpty()) || h.fx->session().requests().busy()))
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        };
    }
    QVERIFY(field);
    QWidget* typedIn = field->window();
    typedIn->activateWindow();
    // Keys sent through the X server go to the focused window, so the focus must have settled
    // before the hold starts.
    QTRY_COMPARE(arqtest::focusedWindow(), typedIn);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("HELD"));
    QCOMPARE(field->text(), QStringLiteral("HELD"));

    arqtest::OutsideHold other(h.fx->collectionPath(), QStringLiteral("writer"), 30);
    QVERIFY(other.holding());
    // Prompts told while the windows were opened are dropped, so the later checks see only those
    // of this wait.
    h.prompts.clear();
    // Stays -1 if the field never reads HELD42, is 0 if the keys arrived before any prompt, and is
    // 1 or more if the refusal came first. Only the first arrival counts.
    int toldBeforeTyped = -1;
    connect(field, &QLineEdit::textChanged, field, [&](const QString& text) {
        if (text == QLatin1String("HELD42") && toldBeforeTyped < 0)
            toldBeforeTyped = int(h.prompts.texts().size());
    });
    arqtest::XInput input;
    // The pause puts the keys at about 1.5 s, after the request has begun to wait and before the
    // release at 3 s.
    input.pause(1500).type(QStringLiteral("42"));
    input.start();
    if (released)
        QTimer::singleShot(3000, field, [&] { QVERIFY(other.end()); });
    // A released row closes the window and may delete the field with it, so that branch tests this
    // guarded pointer.
    const QPointer<QLineEdit> shown(field);
    ask();
    QVERIFY(input.waitDone());
    QApplication::processEvents();
    if (released) {
        QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'|')));
        QVERIFY2(!shown || !shown->isVisible(), "the window stayed");
        QCOMPARE(h.scalar(stored.arg(h.fx->data.colt)).value().toString(), QStringLiteral("HELD42"));
        return;
    }
    QCOMPARE(field->text(), QStringLiteral("HELD42"));
    QCOMPARE(toldBeforeTyped, 0);
    QVERIFY2(!h.prompts.texts().isEmpty(), "no refusal told");
    QCOMPARE(arqtest::focusedWindow(), typedIn);
}

QTEST_MAIN(TstInputDuringWaits)
#include "tst_input_during_waits.moc"
