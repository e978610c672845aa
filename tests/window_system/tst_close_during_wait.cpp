// The window manager's close of the main window while a save waits for
// another program's read of the collection, on a real window system: the
// close comes through the X server and Qt's xcb plugin, which hold it back
// with the owner's other input while the save waits and would lose it once
// a modal box blocks the window. The save's refusal is told in its box,
// answered; the program then ends, as the close asked.
#include "main_window/tab_switch.h"
#include "main_window/tst_pictures_harness.h"
#include "platform/db/db_error.h"
#include "platform/prompt.h"
#include "support/close_while_modal.h"
#include "support/description_controls.h"
#include "support/outside_sqlite.h"
#include "support/shell_controls.h"
#include "support/x_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using picturestest::PicturesHarness;

class TstCloseDuringWait : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowManagersCloseDuringTheWait_data();
    void windowManagersCloseDuringTheWait();
};

void TstCloseDuringWait::initTestCase()
{
    QVERIFY2(arqtest::windowManagerRunning(), "no window manager on this X server");
}

void TstCloseDuringWait::windowManagersCloseDuringTheWait_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString inUse = arq::db::kInUseByAnotherProgram;
    QTest::newRow("Go To with a Serial No. typed")
        << "Go To" << "ARQB Save Error"
        << QStringLiteral("Item \"Colt Singl\u2026t SAA1001 (Bar Code = 1)\":\nSerial No. was not saved.\nThe "
                          "collection is in use by another program.\nIt stays shown; leaving it or Exit saves it.");
    QTest::newRow("Delete Picture") << "Delete Picture" << "ARQB Delete Error"
                                    << QStringLiteral("The picture was not removed.\n") + inUse
                                           + QStringLiteral("\nThe picture is kept.");
}

void TstCloseDuringWait::windowManagersCloseDuringTheWait()
{
    QFETCH(QString, request);
    QFETCH(QString, title);
    QFETCH(QString, text);
    PicturesHarness h;
    const arqtest::RealDialogs dialogs;
    const qint64 key = h.fx->data.colt;
    const QString image = picturestest::writeImage(h.fx->file(QStringLiteral("shown.png")), QSize(40, 30));
    h.insertPictures(key, {image});
    const qint64 pictures = h.scalar(QStringLiteral("SELECT count(*) FROM Picture")).value().toLongLong();
    QVERIFY(h.openOn(key));
    arq::setPrompts(nullptr);   // the real boxes from here on
    const QPointer<frmCollection> w(h.w());
    QVERIFY(arqtest::waitForFrame(w));
    QVERIFY(QTest::qWaitForWindowActive(w));

    // The control the owner clicks, which asks the save that waits.
    QWidget* clicked = nullptr;
    if (request == QLatin1String("Go To")) {
        w->SSTab1->setCurrentIndex(arq::TabDescription);
        auto* serial = arqtest::descriptionControl<QLineEdit>(w, "txtSerialNumber");
        serial->setFocus();
        serial->selectAll();
        QTest::keyClicks(serial, QStringLiteral("SN-CLOSED"));
        clicked = arqtest::descriptionControl<QLineEdit>(w, "txtGoTo");
    } else {
        clicked = arqtest::shellControl<QPushButton>(w, "CommandDeletePicture");
    }
    QVERIFY(clicked->isVisible() && clicked->isEnabled());

    arqtest::OutsideHold other(h.fx->collectionPath(), QStringLiteral("reader"), 60);
    QVERIFY(other.holding());

    // The box that follows the wait, read and answered once it stands; the
    // other program lets go as it is answered, so that the end the close
    // asked then stores what is left and the program ends.
    QString shownTitle, shownText;
    bool standingAtAnswer = false, letGo = false;
    int stood = 0;
    QTimer look;
    look.setInterval(50);
    connect(&look, &QTimer::timeout, &look, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || ++stood < 8)
            return;
        shownTitle = box->windowTitle();
        shownText = box->text();
        standingAtAnswer = w && w->isVisible();
        letGo = other.end();
        box->done(QMessageBox::Ok);
    });
    look.start();

    arqtest::XInput input;
    input.click(clicked->mapToGlobal(clicked->rect().center()));
    if (request == QLatin1String("Go To"))
        input.type(QStringLiteral("2")).key(QStringLiteral("Return"));
    input.pause(1500).closeWindow(w);
    input.start();
    QVERIFY(input.waitDone(15000));
    QTRY_VERIFY_WITH_TIMEOUT(!w || !w->isVisible(), 15000);
    look.stop();
    QCOMPARE(shownTitle, title);
    QCOMPARE(shownText, text);
    QVERIFY(standingAtAnswer);
    QVERIFY(letGo);
    QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM Picture")).value().toLongLong(), pictures);
}

QTEST_MAIN(TstCloseDuringWait)
#include "tst_close_during_wait.moc"
