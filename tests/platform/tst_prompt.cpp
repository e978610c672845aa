#include "platform/prompt.h"

#include <QDialog>
#include <QLineEdit>
#include <QtTest>

using namespace arq;

Q_DECLARE_METATYPE(arq::Buttons)
Q_DECLARE_METATYPE(arq::Answer)

class TstPrompt : public QObject {
    Q_OBJECT
private slots:
    void recordsExactly();
    void answersInOrder();
    void defaultAnswer_data();
    void defaultAnswer();
    void otherPrompts();
    void dialogs();
    void restoresPreviousSeam();
};

void TstPrompt::recordsExactly()
{
    ScriptedPrompts p;
    msgBox(QStringLiteral("Permission Denied."));
    msgBox(QStringLiteral("Delete this item?"), Buttons::YesNo, Icon::Question, QStringLiteral("ARQB Notice"));
    QCOMPARE(p.shown().size(), 2);
    const PromptRecord first = p.shown().at(0);
    QCOMPARE(first.kind, QStringLiteral("message"));
    QCOMPARE(first.title, QStringLiteral("Arquebel Software"));
    QCOMPARE(first.text, QStringLiteral("Permission Denied."));
    QCOMPARE(first.buttons, Buttons::Ok);
    QCOMPARE(first.icon, Icon::None);
    const PromptRecord second = p.last();
    QCOMPARE(second.title, QStringLiteral("ARQB Notice"));
    QCOMPARE(second.buttons, Buttons::YesNo);
    QCOMPARE(second.icon, Icon::Question);
    QCOMPARE(p.texts(), QStringList({QStringLiteral("Permission Denied."), QStringLiteral("Delete this item?")}));
    // A direct call of the seam without a caption carries the title too.
    prompts().message(QStringLiteral("x"), Buttons::Ok, Icon::Warning, {});
    QCOMPARE(p.last().title, applicationTitle());
}

void TstPrompt::answersInOrder()
{
    ScriptedPrompts p;
    p.queueAnswer(Answer::Yes);
    p.queueAnswer(Answer::No);
    p.queueAnswer(Answer::Cancel);
    QCOMPARE(p.pending(), 3);
    QCOMPARE(msgBox(QStringLiteral("1"), Buttons::YesNoCancel), Answer::Yes);
    QCOMPARE(msgBox(QStringLiteral("2"), Buttons::YesNoCancel), Answer::No);
    QCOMPARE(msgBox(QStringLiteral("3"), Buttons::YesNoCancel), Answer::Cancel);
    QCOMPARE(p.pending(), 0);
}

void TstPrompt::defaultAnswer_data()
{
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<Answer>("expected");
    QTest::newRow("Ok") << Buttons::Ok << Answer::Ok;
    QTest::newRow("OkCancel") << Buttons::OkCancel << Answer::Cancel;
    QTest::newRow("YesNo") << Buttons::YesNo << Answer::No;
    QTest::newRow("YesNoCancel") << Buttons::YesNoCancel << Answer::Cancel;
    QTest::newRow("RetryCancel") << Buttons::RetryCancel << Answer::Cancel;
    QTest::newRow("AbortRetryIgnore") << Buttons::AbortRetryIgnore << Answer::Abort;
}

void TstPrompt::defaultAnswer()
{
    QFETCH(Buttons, buttons);
    QFETCH(Answer, expected);
    ScriptedPrompts p;
    QCOMPARE(msgBox(QStringLiteral("unexpected"), buttons), expected);
    QCOMPARE(p.texts(), QStringList{QStringLiteral("unexpected")});
}

void TstPrompt::otherPrompts()
{
    ScriptedPrompts p;
    p.queueInput(QStringLiteral("Smith"));
    p.queueFile(QStringLiteral("/tmp/a.arq"));
    QCOMPARE(prompts().input(QStringLiteral("Owner name"), {}, QStringLiteral("old")), QStringLiteral("Smith"));
    QCOMPARE(p.last().kind, QStringLiteral("input"));
    QCOMPARE(p.last().title, applicationTitle());
    QCOMPARE(p.last().defaultValue, QStringLiteral("old"));
    QCOMPARE(prompts().openFile(QStringLiteral("Open"), QStringLiteral("/tmp"), QStringLiteral("*.arq")),
             QStringLiteral("/tmp/a.arq"));
    QCOMPARE(p.last().filter, QStringLiteral("*.arq"));
    // Nothing queued: Cancel of each kind, still recorded.
    QCOMPARE(prompts().input(QStringLiteral("again"), QStringLiteral("T"), {}), std::nullopt);
    QCOMPARE(prompts().saveFile(QStringLiteral("Save"), {}, {}), QString());
    QCOMPARE(prompts().folder(QStringLiteral("Folder"), {}), QString());
    QCOMPARE(prompts().colour(Qt::red, {}), std::nullopt);
    QCOMPARE(prompts().font(QFont(), {}), std::nullopt);
    QCOMPARE(prompts().printer(nullptr, {}), false);
    QStringList kinds;
    for (const PromptRecord& r : p.shown())
        kinds << r.kind;
    QCOMPARE(kinds, QStringList({"input", "openFile", "input", "saveFile", "folder", "colour", "font", "printer"}));
}

void TstPrompt::dialogs()
{
    ScriptedPrompts p;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frmChangeName"));
    auto* edit = new QLineEdit(&dialog);
    p.queueDialog([edit](QDialog*) {
        edit->setText(QStringLiteral("New Owner"));
        return int(QDialog::Accepted);
    });
    QCOMPARE(prompts().exec(&dialog), int(QDialog::Accepted));
    QCOMPARE(edit->text(), QStringLiteral("New Owner"));
    QCOMPARE(p.last().kind, QStringLiteral("dialog"));
    QCOMPARE(p.last().defaultValue, QStringLiteral("frmChangeName"));
    QCOMPARE(prompts().exec(&dialog), int(QDialog::Rejected));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(p.shown().size(), 2);
}

void TstPrompt::restoresPreviousSeam()
{
    ScriptedPrompts outer;
    {
        ScriptedPrompts inner;
        msgBox(QStringLiteral("inner"));
        QCOMPARE(&prompts(), static_cast<PromptSeam*>(&inner));
    }
    QCOMPARE(&prompts(), static_cast<PromptSeam*>(&outer));
    msgBox(QStringLiteral("outer"));
    QCOMPARE(outer.texts(), QStringList{QStringLiteral("outer")});
}

QTEST_MAIN(TstPrompt)
#include "tst_prompt.moc"
