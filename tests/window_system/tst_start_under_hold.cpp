// The start while another program holds the collection (BEGIN EXCLUSIVE),
// on a real window system: the waiting window shows with its Cancel, a
// real click on Cancel ends the wait, and the box answered by the real
// keyboard says the collection is in use, never that it is damaged; the
// file stays as it was.
#include "app/startup.h"
#include "core/core_test_helpers.h"
#include "core/frmUtilityProgress.h"
#include "platform/data_folder.h"
#include "support/close_while_modal.h"
#include "support/file_faults.h"
#include "support/fixtures.h"
#include "support/outside_sqlite.h"
#include "support/x_input.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

class TstStartUnderHold : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cancelledByHand();
};

void TstStartUnderHold::initTestCase()
{
    QVERIFY2(arqtest::windowManagerRunning(), "no window manager on this X server");
}

void TstStartUnderHold::cancelledByHand()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    const QString path = fx.collectionPath();
    arqtest::OutsideHolder holder(path, 30000, arqtest::OutsideHolder::Work::Nothing);
    QVERIFY(holder.holding());
    const QMap<QString, QByteArray> held = arqtest::filesAsTheyAre(path);
    coretest::RunGuard guard;
    const arqtest::RealDialogs dialogs;

    // Once the waiting window is framed: a click on its Cancel, then Return
    // on the box that follows.
    std::unique_ptr<arqtest::XInput> input;
    QString shown;
    QTimer look;
    look.setInterval(20);
    connect(&look, &QTimer::timeout, &look, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box)
            shown = box->text();
        if (input)
            return;
        // A box with no wait before it is answered too.
        if (box) {
            input = std::make_unique<arqtest::XInput>();
            input->pause(300).key(QStringLiteral("Return"));
            input->start();
            return;
        }
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* waiting = qobject_cast<frmUtilityProgress*>(top);
            if (!waiting || !waiting->isVisible() || !waiting->lblWaiting->isVisible()
                || !arqtest::frameExtents(waiting))
                continue;
            input = std::make_unique<arqtest::XInput>();
            input->click(waiting->cmdCancel->mapToGlobal(waiting->cmdCancel->rect().center()))
                .pause(1500)
                .key(QStringLiteral("Return"));
            input->start();
        }
    });
    look.start();
    QElapsedTimer clock;
    clock.start();
    const arq::StartupOutcome outcome = arq::startProgram();
    const qint64 took = clock.elapsed();
    look.stop();
    QVERIFY(input);
    QVERIFY(input->waitDone());
    QCOMPARE(int(outcome.end), int(arq::StartupOutcome::End::DataFilesFailed));
    QVERIFY2(took < 15000, qPrintable(QString::number(took)));   // the cancel, not the minute's bound
    QCOMPARE(shown, QStringLiteral("The collection database ") + path
                        + QStringLiteral(" is in use by another program.  Start Arquebel again when that program "
                                         "has finished with it."));
    QCOMPARE(arqtest::filesAsTheyAre(path), held);
    QVERIFY(holder.end());
}

QTEST_MAIN(TstStartUnderHold)
#include "tst_start_under_hold.moc"
