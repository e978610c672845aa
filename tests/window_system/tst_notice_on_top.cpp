// A notice about a window told while another is active, answered by the
// real keyboard: the window it is about is on top and has the keyboard
// after OK, as the window manager sees it.
#include "platform/prompt.h"
#include "platform/prompts_about.h"
#include "platform/rule_notice.h"
#include "support/close_while_modal.h"
#include "support/x_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

using namespace arq;

class TstNoticeOnTop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowAboutOnTopAfterOk();
};

void TstNoticeOnTop::initTestCase()
{
    QVERIFY2(arqtest::windowManagerRunning(), "no window manager on this X server");
}

void TstNoticeOnTop::windowAboutOnTopAfterOk()
{
    const arqtest::RealDialogs dialogs;
    QWidget about;
    about.setWindowTitle(QStringLiteral("About"));
    auto* field = new QLineEdit(&about);
    auto* other = new QLineEdit(&about);
    other->move(0, 40);
    about.resize(300, 120);
    about.move(40, 40);
    about.show();
    QVERIFY(arqtest::waitForFrame(&about));
    other->activateWindow();
    other->setFocus();
    QWidget active;
    active.setWindowTitle(QStringLiteral("Active"));
    active.resize(300, 120);
    active.move(200, 100);
    active.show();
    QVERIFY(arqtest::waitForFrame(&active));
    active.activateWindow();
    QTRY_COMPARE(arqtest::focusedWindow(), &active);

    // Return on the box, then keys: the keys must reach the field that had
    // the focus in the window the notice was about.
    arqtest::XInput input;
    input.pause(800).key(QStringLiteral("Return")).pause(400).type(QStringLiteral("kept"));
    input.start();
    QString shown;
    QTimer look;
    look.setInterval(20);
    connect(&look, &QTimer::timeout, &look, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            shown = box->text();
    });
    look.start();
    showNotice(RuleNotice{QStringLiteral("The rows of this list could not be read."), Icon::Warning, {}}, field);
    QVERIFY(input.waitDone());
    look.stop();
    QCOMPARE(shown, QStringLiteral("The rows of this list could not be read."));
    QTRY_COMPARE(arqtest::focusedWindow(), &about);
    QTRY_VERIFY(arqtest::stackingIndex(&about) > arqtest::stackingIndex(&active));
    QTRY_COMPARE(other->text(), QStringLiteral("kept"));
    QCOMPARE(field->text(), QString());
}

QTEST_MAIN(TstNoticeOnTop)
#include "tst_notice_on_top.moc"
