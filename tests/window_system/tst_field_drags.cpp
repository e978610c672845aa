// A word of a Description text box dragged with the real mouse onto a field
// of each kind, through the X server and Qt's drag loop: it lands (or is
// refused, on a date), the source keeps or loses it as the drop says, the
// target counts as changed, and the drag is over: the next click and keys
// reach another field at once.
#include "main_window/mainwin_harness.h"
#include "main_window/tab_switch.h"
#include "platform/widgets/focus_commit.h"
#include "platform/widgets/nullable_date_picker.h"
#include "platform/widgets/text_drags.h"
#include "support/description_controls.h"
#include "support/hang_guard.h"
#include "support/x_input.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QtTest>

namespace {

// The box that shows a field's text: the field, an editable list's line,
// a date picker's date.
QWidget* textPartOf(QWidget* field)
{
    if (auto* c = qobject_cast<QComboBox*>(field))
        return c->lineEdit();
    if (auto* d = qobject_cast<arq::NullableDatePicker*>(field))
        return d->dateEdit();
    return field;
}

QString textOf(QWidget* field)
{
    QWidget* box = textPartOf(field);
    if (auto* t = qobject_cast<QPlainTextEdit*>(box))
        return t->toPlainText();
    if (auto* d = qobject_cast<QDateEdit*>(box))
        return d->text();
    if (auto* l = qobject_cast<QLineEdit*>(box))
        return l->text();
    return {};
}

// after is before with word put in at one place.
bool withWordPutIn(const QString& after, const QString& before, const QString& word)
{
    for (qsizetype at = after.indexOf(word); at >= 0; at = after.indexOf(word, at + 1))
        if (QString(after).remove(at, word.size()) == before)
            return true;
    return false;
}

} // namespace

class TstFieldDrags : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void wordDraggedOntoAField_data();
    void wordDraggedOntoAField();
};

void TstFieldDrags::initTestCase()
{
    QVERIFY2(arqtest::windowManagerRunning(), "no window manager on this X server");
    arq::watchTextDrags();   // as the program's start does
}

void TstFieldDrags::wordDraggedOntoAField_data()
{
    QTest::addColumn<QString>("source");   // a text box
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("copy");        // Ctrl held: the source keeps the word
    QTest::addColumn<bool>("lands");       // the target takes a drop of text
    QTest::addRow("Notes onto Custom Tag No. (line)") << "txtComments" << "txtCustomTag" << false << true;
    QTest::addRow("Notes onto Insured Value (money)") << "txtComments" << "txtInsuredValue" << false << true;
    QTest::addRow("Notes onto Type (editable list)") << "txtComments" << "ComboType" << false << true;
    QTest::addRow("Notes onto Appraisal Date (date)") << "txtComments" << "dtAppraised" << false << false;
    QTest::addRow("Notes onto Serial No., Ctrl: copied") << "txtComments" << "txtSerialNumber" << true << true;
    QTest::addRow("Condition Comments onto Notes (text box)") << "txtConditionComments" << "txtComments" << false
                                                              << true;
}

void TstFieldDrags::wordDraggedOntoAField()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, copy);
    QFETCH(bool, lands);
    mainwintest::Harness h;
    {
        arq::db::Connection c;
        QVERIFY(c.open(h.fx->collectionPath()));
        QVERIFY(c.execute(QStringLiteral("UPDATE Firearm SET Comments = 'Papers 50 in the safe', "
                                         "CondComments = 'Bluing 50 percent'")));
    }
    QVERIFY(h.open());
    frmCollection* w = h.w();
    w->SSTab1->setCurrentIndex(arq::TabDescription);
    w->show();
    QVERIFY(arqtest::waitForFrame(w));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));

    auto* from = w->tabDescription->findChild<QPlainTextEdit*>(source);
    auto* onto = w->tabDescription->findChild<QWidget*>(target);
    QVERIFY(from && onto);
    const QString sourceText = from->toPlainText();
    const QString targetText = textOf(onto);
    from->setFocus(Qt::MouseFocusReason);
    const QTextCursor word = from->document()->find(QStringLiteral("50"));
    QVERIFY(!word.isNull());
    from->setTextCursor(word);
    // From within the selected word to the end of the target's text: the
    // pointer leaves the source box as the drag begins.
    QTextCursor inWord = word;
    inWord.setPosition(word.selectionStart() + 1);
    const QPoint start = from->viewport()->mapToGlobal(from->cursorRect(inWord).center());
    QWidget* box = textPartOf(onto);
    const QPoint end = box->mapToGlobal(QPoint(box->width() - 6, box->height() / 2));
    QVERIFY2((end - start).manhattanLength() > 120, "the drag is too short to leave the source box");
    auto* goTo = arqtest::descriptionControl<QLineEdit>(w, "txtGoTo");

    arqtest::XInput input;
    input.drag(start, end, copy ? QStringList{QStringLiteral("Control_L")} : QStringList())
        .pause(300)
        .click(goTo->mapToGlobal(goTo->rect().center()))
        .pause(200)
        .type(QStringLiteral("12"));
    {
        const arqtest::HangGuard guard(QStringLiteral("the drag onto ") + target + QStringLiteral(" and a key after"),
                                       std::chrono::seconds(20));
        QVERIFY(input.run(15000));
        QTRY_COMPARE(goTo->text(), QStringLiteral("12"));
    }
    QCOMPARE(goTo->hasFocus(), true);
    const QString sourceAfter = lands && !copy ? QString(sourceText).remove(QStringLiteral("50")) : sourceText;
    QCOMPARE(from->toPlainText(), sourceAfter);
    if (lands)
        QVERIFY2(withWordPutIn(textOf(onto), targetText, QStringLiteral("50")), qPrintable(textOf(onto)));
    else
        QCOMPARE(textOf(onto), targetText);
    const arq::FocusCommit* store = arq::FocusCommit::of(onto);
    QVERIFY(store);
    QCOMPARE(store->isPending(), lands);
}

QTEST_MAIN(TstFieldDrags)
#include "tst_field_drags.moc"
