// The item shown is one: after a caption field (Serial No., Type,
// Manufacturer, Model) of it was typed and a move made off it (Go To, the
// selector by Up, Down or a click, Statistics' item, Add, Duplicate), with
// no other program, after a store refused while another program read the
// collection, or after one refused under another program's BEGIN
// EXCLUSIVE, the selector names exactly the item whose fields are shown,
// the typed value is stored on the item it was typed for, and the next
// value typed is stored on the item shown.
#include "core/current_item.h"
#include "lookups/rules/item_caption.h"
#include "lookups/rules/item_caption_list.h"
#include "main_window/description_page.h"
#include "main_window/tab_switch.h"
#include "main_window/tst_pictures_harness.h"
#include "reports/statistics_page.h"
#include "support/description_controls.h"
#include "support/outside_sqlite.h"
#include "support/shell_controls.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using picturestest::PicturesHarness;

namespace {

QComboBox* selector(frmCollection* w) { return arqtest::shellControl<QComboBox>(w, "comboItemSelect"); }

// The line the owner types the field in.
QLineEdit* lineOf(frmCollection* w, const QString& control)
{
    if (auto* combo = w->tabDescription->findChild<QComboBox*>(control))
        return combo->lineEdit();
    return arqtest::descriptionControl<QLineEdit>(w, qPrintable(control));
}

void typeIn(QLineEdit* line, const QString& text)
{
    line->window()->activateWindow();
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, text);
}

// The owner leaves the field for another of the page (its store runs).
void leave(frmCollection* w)
{
    arqtest::descriptionControl<QLineEdit>(w, "txtHeadSpace")->setFocus();
    QApplication::processEvents();
}

// The selector's item: the key of its current entry, or 0.
qint64 selectorKey(frmCollection* w)
{
    const int entry = selector(w)->currentIndex();
    return entry < 0 ? 0 : arq::keyOfItemCaption(selector(w)->itemText(entry)).value_or(0);
}

} // namespace

class TestItemShown : public QObject {
    Q_OBJECT
private slots:
    void selectorNamesTheItemShown_data();
    void selectorNamesTheItemShown();
    void moveDuringTheFieldsSave_data();
    void moveDuringTheFieldsSave();

private:
    void makeMove(PicturesHarness& h, const QString& move);
};

void TestItemShown::makeMove(PicturesHarness& h, const QString& move)
{
    frmCollection* w = h.w();
    const qint64 other = h.fx->data.winchester;
    if (move == QLatin1String("Go To")) {
        emit w->tabDescription->goToRequested(QString::number(other));
    } else if (move == QLatin1String("selector click")) {
        const int entry = w->itemSelectEntryOfKey(other);
        selector(w)->setCurrentIndex(entry);
        emit selector(w)->activated(entry);
    } else if (move == QLatin1String("selector Up") || move == QLatin1String("selector Down")) {
        selector(w)->setFocus();
        QApplication::processEvents();
        QTest::keyClick(selector(w), move.endsWith(QLatin1String("Up")) ? Qt::Key_Up : Qt::Key_Down);
    } else if (move == QLatin1String("Statistics item")) {
        emit w->tabStatistics->itemChosen(other, arq::TabDescription);
    } else if (move == QLatin1String("Add")) {
        arqtest::shellControl<QPushButton>(w, "cmdNew")->click();
    } else if (move == QLatin1String("Duplicate")) {
        arqtest::shellControl<QPushButton>(w, "cmdDuplicate")->click();
    }
    QApplication::processEvents();
}

void TestItemShown::selectorNamesTheItemShown_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("other");   // "", "reader" or "exclusive"
    const struct {
        const char* name;
        const char* control;
        const char* column;
        const char* typed;
    } fields[] = {{"Serial No.", "txtSerialNumber", "SerialNo", "K13STALE"},
                  {"Type", "ComboType", "Type", "Rifle"},
                  {"Manufacturer", "ComboManufacturer", "Manufacturer", "Walther"},
                  {"Model", "ComboModel", "Model", "PPK"}};
    const char* moves[] = {"Go To", "selector Up", "selector Down", "selector click", "Statistics item", "Add",
                           "Duplicate"};
    // Each store refused waits 5 s for the other program: the rows under
    // BEGIN EXCLUSIVE run apart (ARQ_ITEM_SHOWN_OTHER=exclusive), as a test
    // of their own.
    const bool exclusive = qEnvironmentVariable("ARQ_ITEM_SHOWN_OTHER") == QLatin1String("exclusive");
    const struct {
        const char* name;
        const char* other;
    } others[] = {{"no other program", ""}, {"refused under a reader", "reader"},
                  {"refused under BEGIN EXCLUSIVE", "exclusive"}};
    for (const auto& o : others)
        if ((QLatin1String(o.other) == QLatin1String("exclusive")) == exclusive)
            for (const auto& f : fields)
                for (const char* m : moves)
                    QTest::addRow("%s, %s, %s", f.name, m, o.name) << f.control << f.column << f.typed << m << o.other;
}

void TestItemShown::selectorNamesTheItemShown()
{
    QFETCH(QString, control);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, move);
    QFETCH(QString, other);
    PicturesHarness h;
    // The item typed for stands between two others in the selector's
    // order, so that Up and Down each reach another item.
    const qint64 typedFor = h.fx->data.smithWesson;
    QVERIFY(h.openOn(typedFor));
    frmCollection* w = h.w();
    w->SSTab1->setCurrentIndex(arq::TabDescription);
    QCOMPARE(w->currentItem().key().value_or(0), typedFor);
    const auto storedOn = [&](qint64 key) {
        return h.scalar(QStringLiteral("SELECT ifnull(%1, '') FROM Firearm WHERE seqKey = %2").arg(column).arg(key)).value().toString();
    };

    typeIn(lineOf(w, control), typed);
    if (!other.isEmpty()) {
        // Left while another program holds the collection: refused, told, kept.
        {
            arqtest::OutsideHold hold(h.fx->collectionPath(), other == QLatin1String("reader") ? "reader" : "writer", 30);
            QVERIFY(hold.holding());
            h.prompts.clear();
            leave(w);
            QVERIFY(!h.prompts.texts().isEmpty());
            for (const QString& told : h.prompts.texts())
                QVERIFY2(told.contains(QStringLiteral(" was not saved.\n")), qPrintable(told));
            QVERIFY(hold.end());
        }
        QCOMPARE(lineOf(w, control)->text(), typed);
        QVERIFY(storedOn(typedFor) != typed);
    }
    h.prompts.clear();
    makeMove(h, move);
    QCOMPARE(h.prompts.texts(), QStringList());

    // The value is stored on the item it was typed for.
    QCOMPARE(storedOn(typedFor), typed);
    // The item moved to is shown, and the selector names it.
    const qint64 shown = w->currentItem().key().value_or(0);
    QVERIFY(shown > 0);
    QVERIFY2(shown != typedFor, qPrintable(QString::number(shown)));
    QCOMPARE(selectorKey(w), shown);
    QVERIFY2(selector(w)->currentText().endsWith(QStringLiteral("(Bar Code = %1)").arg(shown)),
             qPrintable(selector(w)->currentText()));
    QCOMPARE(w->currentItem().caption().trimmed(), selector(w)->currentText().trimmed());
    QCOMPARE(arqtest::descriptionControl<QLineEdit>(w, "txtSerialNumber")->text(),
             h.scalar(QStringLiteral("SELECT ifnull(SerialNo, '') FROM Firearm WHERE seqKey = %1").arg(shown)).value().toString());

    // The next value typed is stored on the item shown, and nowhere else.
    typeIn(arqtest::descriptionControl<QLineEdit>(w, "txtCustomTag"), QStringLiteral("TAG-NEXT-9"));
    leave(w);
    QCOMPARE(h.prompts.texts(), QStringList());
    QCOMPARE(h.scalar(QStringLiteral("SELECT ifnull(CustomTag, '') FROM Firearm WHERE seqKey = %1").arg(shown)).value().toString(),
             QStringLiteral("TAG-NEXT-9"));
    QCOMPARE(h.scalar(QStringLiteral("SELECT COUNT(*) FROM Firearm WHERE CustomTag = 'TAG-NEXT-9'")).value().toLongLong(),
             qint64(1));
    QCOMPARE(selectorKey(w), shown);
    QCOMPARE(w->currentItem().key().value_or(0), shown);
}

void TestItemShown::moveDuringTheFieldsSave_data()
{
    QTest::addColumn<int>("holdSeconds");   // how long another program holds BEGIN EXCLUSIVE
    QTest::newRow("the save done within its wait") << 2;
    QTest::newRow("the save refused at the end of its wait") << 30;
}

// Serial No. typed and left while another program holds BEGIN EXCLUSIVE,
// and the selector clicked while the field's own save waits: the move waits
// for that save. Stored, the move is made and nothing is told; refused, the
// field tells it once, and the item stays shown with the value, the
// selector naming it. Never "not saved" while the save runs.
void TestItemShown::moveDuringTheFieldsSave()
{
    QFETCH(int, holdSeconds);
    PicturesHarness h;
    const qint64 typedFor = h.fx->data.smithWesson;
    const qint64 other = h.fx->data.winchester;
    QVERIFY(h.openOn(typedFor));
    frmCollection* w = h.w();
    w->SSTab1->setCurrentIndex(arq::TabDescription);
    auto* serial = arqtest::descriptionControl<QLineEdit>(w, "txtSerialNumber");
    typeIn(serial, QStringLiteral("HOLD13-SN2"));

    auto hold = std::make_unique<arqtest::OutsideHold>(h.fx->collectionPath(), QStringLiteral("writer"), holdSeconds);
    QVERIFY(hold->holding());
    h.prompts.clear();
    bool clicked = false;
    QTimer::singleShot(300, w, [&] {
        const int entry = w->itemSelectEntryOfKey(other);
        selector(w)->setCurrentIndex(entry);
        emit selector(w)->activated(entry);
        clicked = true;
    });
    leave(w);   // the field's save waits for the other program
    QVERIFY(clicked);
    QTRY_VERIFY(w->requestState() == frmCollection::RequestState::Idle);
    QTest::qWait(100);
    // The stored value is read once the other program has let go: under its
    // hold the read is refused.
    if (holdSeconds >= 5)
        QVERIFY(hold->end());
    const QString stored =
        h.scalar(QStringLiteral("SELECT ifnull(SerialNo, '') FROM Firearm WHERE seqKey = %1").arg(typedFor)).value().toString();
    if (holdSeconds < 5) {
        QCOMPARE(h.prompts.texts(), QStringList());
        QCOMPARE(stored, QStringLiteral("HOLD13-SN2"));
        QCOMPARE(w->currentItem().key().value_or(0), other);
    } else {
        QCOMPARE(h.prompts.texts().size(), 1);
        const QString told = h.prompts.texts().first();
        QVERIFY2(told.contains(QStringLiteral("Serial No. was not saved.\n")) && !told.contains(QStringLiteral("under way")),
                 qPrintable(told));
        QVERIFY(stored != QStringLiteral("HOLD13-SN2"));
        QCOMPARE(w->currentItem().key().value_or(0), typedFor);
        QCOMPARE(serial->text(), QStringLiteral("HOLD13-SN2"));
    }
    const qint64 shown = w->currentItem().key().value_or(0);
    QCOMPARE(selectorKey(w), shown);
    QVERIFY(selector(w)->currentText().endsWith(QStringLiteral("(Bar Code = %1)").arg(shown)));
}

QTEST_MAIN(TestItemShown)
#include "tst_item_shown.moc"
