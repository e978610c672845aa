// The whole program in its own process, as main() runs it: clear, compact
// and restore bring the main window back on the new collection, and a later
// File Exit ends the process with status 0.
#include "core/rules/database_copies.h"
#include "app/frmSplash.h"
#include "core/frmUtilities.h"
#include "app/startup.h"
#include "main_window/frmCollection.h"
#include "platform/data_folder.h"
#include "platform/prompt.h"
#include "support/fixtures.h"
#include "support/program_window.h"
#include "support/shell_controls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace {

const char* kChildVariable = "ARQ_PROGRAM_EXIT_CHILD";

int itemsShown()
{
    frmCollection* w = arq::loadedMainWindow();
    return w ? arqtest::shellControl<QComboBox>(w, "comboItemSelect")->count() : -1;
}

// The child: starts the program on a populated collection, runs one utility
// from the File and Database menu, reports what the main window shows, then
// chooses File Exit. Its exit status is main()'s.
int runChild(int argc, char** argv, const QString& action)
{
    QApplication a(argc, argv);
    arqtest::CollectionFixture fx;
    if (!fx.ok())
        return 90;
    const QString backup = fx.file(QStringLiteral("ARQBBU.db"));
    if (!arq::backupDatabase(fx.collectionPath(), backup))
        return 91;
    {
        arq::db::Connection c;
        if (!c.open(fx.collectionPath()) || !c.execute(QStringLiteral("DELETE FROM Firearm WHERE seqKey = ?"),
                                                      {fx.data.colt}))
            return 92;
    }
    arq::ScriptedPrompts prompts;
    arqtest::queueSplashOk(prompts);
    const arq::StartupOutcome outcome = arq::startProgram();
    if (!outcome.mainWindowShown())
        return 93;
    const int before = itemsShown();

    int option = frmUtilities::OptCompact;
    if (action == QLatin1String("clear")) {
        option = frmUtilities::OptClear;
        prompts.queueAnswer(arq::Answer::Yes);
    } else if (action == QLatin1String("restore")) {
        option = frmUtilities::OptRestore;
        prompts.queueFile(backup);
        prompts.queueAnswer(arq::Answer::Yes);
    }
    prompts.queueDialog([option](QDialog* d) {
        auto* w = qobject_cast<frmUtilities*>(d);
        w->show();
        w->OptSelUtility[option]->click();
        return w->result();
    });
    QTimer::singleShot(0, [] { arqtest::shellControl<QAction>(arq::loadedMainWindow(), "mnuDBUtilities")->trigger(); });
    // Once the main window is back, report and leave by File Exit.
    QTimer* watch = new QTimer(&a);
    QObject::connect(watch, &QTimer::timeout, [watch, before] {
        if (!(arq::loadedMainWindow() != nullptr) || !arq::loadedMainWindow()->isVisible() || frmSplash::isLoaded())
            return;
        static int ticks = 0;
        if (++ticks < 5)
            return;
        watch->stop();
        std::printf("before=%d after=%d\n", before, itemsShown());
        std::fflush(stdout);
        arqtest::shellControl<QAction>(arq::loadedMainWindow(), "mnuExit")->trigger();
    });
    watch->start(50);
    const int status = a.exec();
    arq::endProgram();
    return status;
}

} // namespace

class TestProgramExit : public QObject {
    Q_OBJECT
private slots:
    void utilityThenExit_data();
    void utilityThenExit();
};

void TestProgramExit::utilityThenExit_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("change");   // items in the selector after, against before; -1000: none left
    QTest::newRow("compact") << "compact" << 0;
    QTest::newRow("clear") << "clear" << -1000;
    QTest::newRow("restore") << "restore" << 1;   // the backup still holds the item deleted since
}

void TestProgramExit::utilityThenExit()
{
    QFETCH(QString, action);
    QFETCH(int, change);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), action);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(err.right(4000)));
    QVERIFY2(child.exitCode() == 0, qPrintable(QStringLiteral("status %1\n").arg(child.exitCode()) + err.right(4000)));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("before=(\\d+) after=(\\d+)")).match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out + err.right(2000)));
    const int before = m.captured(1).toInt();
    const int after = m.captured(2).toInt();
    QVERIFY(before > 0);
    QCOMPARE(after, change == -1000 ? 0 : before + change);
}

int main(int argc, char** argv)
{
    const QByteArray action = qgetenv(kChildVariable);
    if (!action.isEmpty())
        return runChild(argc, argv, QString::fromLatin1(action));
    QApplication app(argc, argv);
    TestProgramExit t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_program_exit.moc"
