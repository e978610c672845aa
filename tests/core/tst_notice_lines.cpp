// Every notice of a value not saved or an item not read, as the owner reads
// it in the program's message box: at most four lines at the standard font,
// whatever was typed and wherever; and the end's box naming many values
// keeps its OK button on the screen at a 175 % font (a small screen: this
// test runs also on 1,024 x 768).
#include "core/rules/field_writes.h"
#include "platform/db/db_error.h"
#include "platform/refused_value.h"
#include "platform/widgets/message_box.h"
#include "support/message_lines.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// Long captions and values, as the owner's collection has them.
const QString kCaption = QStringLiteral("Smith & Wesson Model 29 Classic Engraved Presentation Revolver .44 Magnum "
                                        "SW-29-ENGRAVED-000123456  (Bar Code = 123456)");
const QString kOtherCaption = QStringLiteral("Winchester Model 1873 Deluxe Sporting Rifle .44-40 WCF 1873-DLX-0987  "
                                             "(Bar Code = 987654)");
const QString kTyped = QStringLiteral("Box, papers and the original factory letter");

arq::db::DbError cause(const QString& kind)
{
    if (kind == u"held")
        return {arq::db::ErrInUse, arq::db::kInUseByAnotherProgram};
    if (kind == u"too long")
        return {arq::db::ErrTooLong,
                QStringLiteral("The field 'SerialNo' is too small to accept the amount of data you attempted to add.  "
                               "Try inserting or pasting less data.")};
    if (kind == u"disk full")
        return {13, QStringLiteral("database or disk is full"),
                QStringLiteral("/home/owner/Documents/Arquebel Collections/Main collection data folder")};
    if (kind == u"rule")   // a rule of the collection, in its own words
        return {19, QStringLiteral("Refused by the owner's rule. Not stored. (SQLite error 19)")};
    // Such a rule in long words.
    return {19, QStringLiteral("The value does not meet the rule the owner set for this field: a serial number holds "
                               "letters, digits and dashes only, at most twenty of them, and never starts with a "
                               "dash.")};
}

// The field or window each kind of value names, as the program names it.
QString placeOf(const QString& kind)
{
    if (kind == u"field")
        return QStringLiteral("Condition Comments");
    if (kind == u"party")
        return QStringLiteral("The party of the disposition");
    if (kind == u"custom box")
        return QStringLiteral("The custom field Original Box and Papers Noted");
    return QStringLiteral("Location in Field Trips for Selected Firearm");   // a history window's cell
}

QString described(const QString& text, int lines)
{
    return QStringLiteral("%1 lines:\n%2").arg(lines).arg(text);
}

} // namespace

class TestNoticeLines : public QObject {
    Q_OBJECT
private slots:
    void noticeKeepsToFourLines_data();
    void noticeKeepsToFourLines();
    void manyValuesKeepTheButtonOnScreen_data();
    void manyValuesKeepTheButtonOnScreen();
};

void TestNoticeLines::noticeKeepsToFourLines_data()
{
    QTest::addColumn<QString>("text");
    for (const char* kind : {"field", "party", "custom box", "cell"}) {
        for (const char* why : {"held", "too long", "disk full", "rule"}) {
            const arq::RefusedValue refused{placeOf(QLatin1String(kind)), kCaption, kTyped,
                                            cause(QLatin1String(why))};
            QTest::addRow("%s, %s", kind, why) << arq::refusedValueNotice(refused).text;
            if (QLatin1String(why) == u"rule") {
                const arq::RefusedValue wordy{placeOf(QLatin1String(kind)), kCaption, kTyped,
                                              cause(QStringLiteral("long rule"))};
                QTest::addRow("%s, long rule", kind) << arq::refusedValueNotice(wordy).text;
            }
            // A move off the item, the end and a utility, stopped for that
            // one value.
            QTest::addRow("move, %s, %s", kind, why) << arq::moveRefusedNotice({refused}, QStringLiteral("item")).text;
            QTest::addRow("exit, %s, %s", kind, why) << arq::exitRefusedNotice({refused}).text;
            QTest::addRow("utility, %s, %s", kind, why) << arq::utilityRefusedNotice({refused}).text;
        }
    }
    // The move as the owner meets it: Serial No. refused under another
    // program's hold, or by a rule of the collection in its own words.
    for (const char* why : {"held", "owner's rule"}) {
        const arq::db::DbError refusedBy = QLatin1String(why) == u"held"
            ? cause(QStringLiteral("held"))
            : arq::db::DbError{19, QStringLiteral("Refused by the owner's rule. Not stored. (SQLite error 19)")};
        const arq::RefusedValue serial{QStringLiteral("Serial No."),
                                       QStringLiteral("Walther PPK Pistol .380 ACP K13STALE  (Bar Code = 2)"),
                                       QStringLiteral("HOLD13-SN2"), refusedBy};
        QTest::addRow("move, Serial No., %s", why) << arq::moveRefusedNotice({serial}, QStringLiteral("item")).text;
    }
    // A move's value with no item (a custom heading) and a picture's move.
    const arq::RefusedValue heading{QStringLiteral("Custom Field 1 Heading (Firearm)"), QString(), kTyped,
                                    cause(QStringLiteral("held"))};
    QTest::newRow("move, heading, held") << arq::moveRefusedNotice({heading}, QStringLiteral("item")).text;
    const arq::RefusedValue note{QStringLiteral("The picture note and date"), kCaption, kTyped,
                                 cause(QStringLiteral("held"))};
    QTest::newRow("move, picture note, held") << arq::moveRefusedNotice({note}, QStringLiteral("picture")).text;
    // The item or some of its pages not read.
    for (const char* why : {"held", "rule"}) {
        QTest::addRow("pages not read, %s", why)
            << arq::itemPagesNotReadNotice({QStringLiteral("Pictures"), QStringLiteral("Receipt"),
                                            QStringLiteral("Disposition")},
                                           kCaption, cause(QLatin1String(why)))
                   .text;
        QTest::addRow("page not read, %s", why)
            << arq::itemPagesNotReadNotice({QStringLiteral("Disposition")}, kCaption, cause(QLatin1String(why))).text;
        QTest::addRow("item not read, %s", why)
            << arq::itemNotReadNotice(kOtherCaption, 987654, cause(QLatin1String(why)), kCaption).text;
    }
}

void TestNoticeLines::noticeKeepsToFourLines()
{
    QFETCH(QString, text);
    const int lines = arqtest::messageLinesOnScreen(text, arq::Icon::Warning);
    QVERIFY2(lines <= 4, qPrintable(described(text, lines)));
    // At a larger font it may wrap, but never loses a word.
    QVERIFY(arqtest::messageLinesOnScreen(text, arq::Icon::Warning, 1.75) >= lines);
}

void TestNoticeLines::manyValuesKeepTheButtonOnScreen_data()
{
    QTest::addColumn<int>("values");
    QTest::addColumn<int>("items");
    QTest::newRow("15 values of 15 items") << 15 << 15;
    QTest::newRow("15 values of one item") << 15 << 1;
    QTest::newRow("8 values of 8 items") << 8 << 8;
    QTest::newRow("9 values of 9 items") << 9 << 9;
}

// The end's box naming many values, each of another item, at a 175 % font:
// the whole box and its OK button inside the screen, where the mouse
// reaches them; and a text far longer than any screen (a list in a scroll
// area then) the same, its last line (what to do) below the scroll area,
// on view with the buttons, and no line cut at the scroll area's edge,
// first or at the end.
void TestNoticeLines::manyValuesKeepTheButtonOnScreen()
{
    QFETCH(int, values);
    QFETCH(int, items);
    QList<arq::RefusedValue> refused;
    for (int i = 0; i < values; ++i)
        refused << arq::RefusedValue{placeOf(i % 2 ? QStringLiteral("cell") : QStringLiteral("custom box")),
                                     (i % 2 ? kCaption : kOtherCaption) + QString::number(i % items), kTyped,
                                     cause(i % 3 ? QStringLiteral("held") : QStringLiteral("rule"))};
    const QString text = arq::exitRefusedNotice(refused).text;
    QString longest = text;
    for (int i = 0; i < 5; ++i)
        longest += u'\n' + text;
    for (const QString& shown : {text, longest}) {
        const std::unique_ptr<QMessageBox> box(arq::makeMessageBox(shown, arq::Buttons::Ok, arq::Icon::Warning,
                                                                   QStringLiteral("ARQB Save Error"), nullptr));
        QFont font = box->font();
        font.setPointSizeF(font.pointSizeF() * 1.75);
        box->setFont(font);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QApplication::processEvents();
        const QRect screen = box->screen()->availableGeometry();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QVERIFY(ok && ok->isVisible());
        const QRect button(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        const QString where = QStringLiteral("screen %1 x %2, box %3 x %4 at %5,%6, OK at %7,%8")
                                  .arg(screen.width())
                                  .arg(screen.height())
                                  .arg(box->width())
                                  .arg(box->height())
                                  .arg(box->x())
                                  .arg(box->y())
                                  .arg(button.x())
                                  .arg(button.y());
        QVERIFY2(screen.contains(box->frameGeometry()) && screen.contains(button), qPrintable(where));
        // The text is all there: in the box, or in its scroll area and,
        // for its last line, below it.
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        const auto* scroll = box->findChild<QScrollArea*>(QStringLiteral("arq_msgbox_scroll"));
        if (shown == longest)
            QVERIFY2(scroll, qPrintable(where));
        if (!scroll) {
            QCOMPARE(label->text(), shown);
        } else {
            const auto* question = box->findChild<QLabel*>(QStringLiteral("arq_msgbox_question"));
            QVERIFY2(question && question->isVisible(), qPrintable(where));
            QCOMPARE(label->text() + u'\n' + question->text(), shown);
            // The question (what to do) on view with the buttons at once.
            const QRect asked(question->mapToGlobal(QPoint(0, 0)), question->size());
            QVERIFY2(screen.contains(asked) && box->frameGeometry().contains(asked), qPrintable(where));
            QVERIFY2(question->height() >= question->heightForWidth(question->width()), qPrintable(where));
            // No line cut at the scroll area's edge: on view first, and at
            // the end, where the last line shows whole.
            const QStringList cut = arqtest::linesCutInScrollArea(*scroll);
            QVERIFY2(cut.isEmpty(), qPrintable(where + u'\n' + cut.join(u'\n')));
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QApplication::processEvents();
            const QStringList cutAtEnd = arqtest::linesCutInScrollArea(*scroll);
            QVERIFY2(cutAtEnd.isEmpty(), qPrintable(where + QStringLiteral(" at the end\n") + cutAtEnd.join(u'\n')));
            const int lastBottom = label->mapTo(scroll->viewport(), QPoint(0, label->height())).y();
            QVERIFY2(lastBottom <= scroll->viewport()->height(), qPrintable(where));
        }
        // A click on OK answers it.
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(box->clickedButton(), ok);
    }
}

QTEST_MAIN(TestNoticeLines)
#include "tst_notice_lines.moc"
