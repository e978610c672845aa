// A value the owner typed belongs to its window until it is stored. While
// another program (a real process) reads the collection, a value left in a
// field is refused and told once; it stays shown and pending wherever the
// focus goes, and the main window's close asks for it again: refused again,
// the close stops and names it with its item; the reader gone, it is stored.
// Every window hands its refusal back to the close (the Pictures note, the
// Disposition's D. O. B., a custom field box) rather than telling it and
// letting the end go on. The values pending at the close share one wait for
// the reader and one message naming them all.
#include "core/frmUtilityProgress.h"
#include "custom_fields/custom_field_windows.h"
#include "core/current_item.h"
#include "core/rules/field_writes.h"
#include "export_import/frmExpImp.h"
#include "histories/frmGridArrayAdd.h"
#include "histories/frmGridForm.h"
#include "histories/frmMaintGridArray.h"
#include "histories/frmMaintGridArray3.h"
#include "histories/frmMaintGridArrayPrint.h"
#include "lookups/list_edits_page.h"
#include "lookups/rules/item_caption.h"
#include "main_window/description_page.h"
#include "main_window/tab_switch.h"
#include "main_window/tst_pictures_harness.h"
#include "platform/pending_holder.h"
#include "platform/refused_value.h"
#include "platform/request_runner.h"
#include "platform/session.h"
#include "platform/db/lock_wait.h"
#include "main_window/store_values_wait.h"
#include "platform/widgets/message_box.h"
#include "platform/widgets/focus_commit.h"
#include "platform/widgets/nullable_date_picker.h"
#include "support/description_controls.h"
#include "support/message_lines.h"
#include "support/outside_sqlite.h"
#include "support/party_controls.h"
#include "support/shell_controls.h"
#include "support/sqlite_disk_fault.h"
#include "support/window_system_input.h"
#include "transactions/party_page.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include "platform/widgets/recordset_model.h"
#include <QtTest>

#include <QScopeGuard>

#include <optional>
#include <sqlite3.h>

using picturestest::PicturesHarness;

namespace {

// The item caption as the messages name it.
QString itemOf(frmCollection* w)
{
    return w->currentItem().caption().trimmed();
}

// The item as a message names it: its caption, shortened in its middle
// when long, its bar code whole.
QString shortItem(const QString& caption)
{
    return arq::shortenedCaption(caption);
}

// The one message of a value refused because another program held the
// collection, as the field tells it when it is left.
QString refusedWhenLeft(const QString& what, const QString& item)
{
    return QStringLiteral("Item \"") + shortItem(item) + QStringLiteral("\":\n") + what
        + QStringLiteral(" was not saved.\nThe collection is in use by another program.\nIt stays shown; leaving it "
                         "or Exit saves it.");
}

const QString kHeld = QStringLiteral(": held by another program.");

// A value as the close's message names it: "SN-7" in Serial No.
QString valueIn(const QString& typed, QString what)
{
    if (what.startsWith(QLatin1String("The ")))
        what[0] = u't';
    return u'"' + typed + QStringLiteral("\" in ") + what;
}

// The close's message naming the values another program's hold kept: the
// lines under their items ("Item \"...\":", or values).
QString refusedAtExit(const QStringList& lines, int values)
{
    QString text = values == 1 ? QStringLiteral("This value was not saved; Arquebel stays open with it:\n")
                               : QStringLiteral("These values were not saved; Arquebel stays open with them:\n");
    for (const QString& line : lines)
        text += line + (line.startsWith(QLatin1String("Item \"")) ? QString() : kHeld) + u'\n';
    return text + QStringLiteral("Choose Exit again when that program has finished, or press Escape in ")
        + (values == 1 ? QStringLiteral("it") : QStringLiteral("a value")) + QStringLiteral(" to take it back.");
}

// An item as the close's message heads its values.
QString itemLine(const QString& caption)
{
    return QStringLiteral("Item \"") + shortItem(caption) + QStringLiteral("\":");
}

bool activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

frmCustomFields* openCustomFields(frmCollection* w)
{
    w->SSTab1->setCurrentIndex(arq::TabDescription);
    arqtest::descriptionControl<QPushButton>(w, "cmdCustomFirearm")->click();
    QApplication::processEvents();
    return frmCustomFields::loadedWindow(arq::CustomFieldKind::Firearm);
}

// The field the row types in, opened as the owner reaches it.
QWidget* fieldOf(PicturesHarness& h, const QString& field)
{
    frmCollection* w = h.w();
    if (field == QLatin1String("Serial No.")) {
        w->SSTab1->setCurrentIndex(arq::TabDescription);
        return arqtest::descriptionControl<QLineEdit>(w, "txtSerialNumber");
    }
    if (field == QLatin1String("Purchase Price")) {
        w->SSTab1->setCurrentIndex(arq::TabReceipt);
        return arqtest::partyControl<QLineEdit>(w->tabReceipt, "txtPurchPrice");
    }
    if (field == QLatin1String("Street1")) {
        w->SSTab1->setCurrentIndex(arq::TabReceipt);
        return arqtest::partyControl<QLineEdit>(w->tabReceipt, "txtRecStreet1");
    }
    if (field == QLatin1String("The party of the receipt")) {
        w->SSTab1->setCurrentIndex(arq::TabReceipt);
        return arqtest::partyControl<QComboBox>(w->tabReceipt, "ComboRecName");
    }
    if (field == QLatin1String("D. O. B.")) {
        w->SSTab1->setCurrentIndex(arq::TabDisposition);
        return arqtest::partyControl<arq::NullableDatePicker>(w->tabDisposition, "DTPickerDispDOB");
    }
    if (field == QLatin1String("The custom field")) {
        frmCustomFields* f = openCustomFields(w);
        return f ? f->txtCustom[0] : nullptr;
    }
    if (field == QLatin1String("The picture note and date")) {
        w->SSTab1->setCurrentIndex(0);
        return arqtest::picturesControl<QLineEdit>(w, "txtPictureNote");
    }
    return nullptr;
}

// Types the value as the owner does, the focus in the field; a party is
// clicked in the name list (its entry chosen). Returns what the field shows.
QString typeIn(QWidget* field, const QString& typed)
{
    if (!activate(field->window()))
        return QStringLiteral("not active");
    if (auto* names = qobject_cast<QComboBox*>(field)) {
        names->setFocus();
        const int next = names->currentIndex() + 1 < names->count() ? names->currentIndex() + 1 : 0;
        names->setCurrentIndex(next);
        emit names->activated(next);   // a click on the entry in the open list
        return names->currentText();
    }
    if (auto* picker = qobject_cast<arq::NullableDatePicker*>(field)) {
        if (!picker->isVisible() || !picker->isEnabled())
            return QStringLiteral("not shown");
        picker->dateEdit()->setFocus();
        picker->setValue(QDateTime(QDate::fromString(typed, Qt::ISODate), QTime(0, 0)));
        return picker->dateEdit()->date().toString(Qt::ISODate);
    }
    field->setFocus();
    auto* box = qobject_cast<QLineEdit*>(field);
    box->selectAll();
    QTest::keyClicks(box, typed);
    return box->text();
}

QString shownIn(QWidget* field)
{
    if (auto* names = qobject_cast<QComboBox*>(field))
        return names->currentText();
    if (auto* picker = qobject_cast<arq::NullableDatePicker*>(field))
        return picker->dateEdit()->date().toString(Qt::ISODate);
    return static_cast<QLineEdit*>(field)->text();
}

// Leaves the field for the next one of its window, as Tab does.
void leave(QWidget* field)
{
    QWidget* next = field->nextInFocusChain();
    while (next && (next == field || field->isAncestorOf(next) || !next->isEnabled() || !next->isVisible()
                    || next->focusPolicy() == Qt::NoFocus))
        next = next->nextInFocusChain();
    if (next)
        next->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// A window beside the main window that keeps a value once armed: asked
// for it, it runs what the test gives it (and stores nothing). It joins
// the session's holders as such a window does.
class SecondHold : public QWidget, public arq::PendingHolder {
public:
    SecondHold(const arq::Session& session, std::function<void()> onAsked)
        : arq::PendingHolder(arq::HolderPlace::Beside, session), m_onAsked(std::move(onAsked))
    {
    }
    bool armed = false;
    bool hasPending() const override { return armed; }
    arq::PendingValues storePending() override
    {
        m_onAsked();
        return {};
    }

private:
    std::function<void()> m_onAsked;
};

} // namespace

class TestPendingValues : public QObject {
    Q_OBJECT
private slots:
    void keptUntilStored_data();
    void keptUntilStored();
    void oneWaitOneMessage();
    void inputDuringTheWaitIsKept();
    void inputDuringEveryWaitIsKept_data();
    void inputDuringEveryWaitIsKept();
    void gridCellKeptThroughAClickDuringTheWait_data();
    void gridCellKeptThroughAClickDuringTheWait();
    void toldOncePerRequest_data();
    void toldOncePerRequest();
    void oneBoundForHoldsInARow_data();
    void oneBoundForHoldsInARow();
    void waitEndedByARuleCountsInTheBound_data();
    void waitEndedByARuleCountsInTheBound();
    void endStopsForEveryRefusal_data();
    void endStopsForEveryRefusal();
    void tenValuesOneBoxThatFits();
    void importRefreshWaitsForTheValue_data();
    void importRefreshWaitsForTheValue();
    void noticeKeepsToFourLines_data();
    void noticeKeepsToFourLines();
    void partyChoiceKeepsItsPerson_data();
    void partyChoiceKeepsItsPerson();
};

void TestPendingValues::keptUntilStored_data()
{
    QTest::addColumn<QString>("field");   // as the messages name it
    QTest::addColumn<QString>("item");    // the item shown: "colt" or "smithWesson"
    QTest::addColumn<QString>("typed");   // "": the party's next entry
    QTest::addColumn<bool>("leftFirst");  // left (refused and told) before the close
    QTest::addColumn<QString>("stored");  // SQL on the item's key
    QTest::addColumn<QString>("hold");    // the other program: "reader", or "writer" (BEGIN EXCLUSIVE)
    const QString street1 = QStringLiteral("SELECT Street1 FROM Person WHERE seqKey = "
                                           "(SELECT PersonSeqKey FROM Receipt WHERE ItemSeqKey = ?)");
    const QString dob = QStringLiteral("SELECT nonLicenseDOB FROM Person WHERE seqKey = "
                                       "(SELECT PersonSeqKey FROM Disposition WHERE ItemSeqKey = ?)");
    for (const QString& hold : {QStringLiteral("reader"), QStringLiteral("writer")}) {
        auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s, %s", name, qPrintable(hold)); };
        // Left while another program holds the collection: refused, told once, kept.
        row("Serial No., left") << "Serial No." << "colt" << "SN-HELD-7" << true
                                << "SELECT SerialNo FROM Firearm WHERE seqKey = ?" << hold;
        // The person's row is read before its store: a read that fails is
        // a refusal, never "no such person".
        row("Street1, left") << "Street1" << "colt" << "12 Held Rd" << true << street1 << hold;
        row("D. O. B., left") << "D. O. B." << "smithWesson" << "1981-07-08" << true << dob << hold;
        row("party clicked") << "The party of the receipt" << "colt" << "" << true
                             << "SELECT PersonSeqKey FROM Receipt WHERE ItemSeqKey = ?" << hold;
        if (hold == QLatin1String("writer"))
            continue;
        row("Purchase Price, left") << "Purchase Price" << "colt" << "1900" << true
                                    << "SELECT purchPrice FROM Receipt WHERE ItemSeqKey = ?" << hold;
        row("custom box, left") << "The custom field" << "colt" << "Engraved" << true
                                << "SELECT columnData FROM auxFirearm WHERE seqKey = ? AND columnKey = 'Column1'"
                                << hold;
        // Still in its field at the close: the window hands its refusal back.
        row("D. O. B.") << "D. O. B." << "smithWesson" << "1981-07-08" << false << dob << hold;
        row("picture note") << "The picture note and date" << "colt" << "Engraved side" << false
                            << "SELECT PictureNote FROM Picture WHERE ItemSeqKey = ? ORDER BY seqKey LIMIT 1" << hold;
    }
}

void TestPendingValues::keptUntilStored()
{
    QFETCH(QString, field);
    QFETCH(QString, item);
    QFETCH(QString, typed);
    QFETCH(bool, leftFirst);
    QFETCH(QString, stored);
    QFETCH(QString, hold);
    PicturesHarness h;
    const qint64 key = item == QLatin1String("colt") ? h.fx->data.colt : h.fx->data.smithWesson;
    QVERIFY(h.openOn(key));
    QWidget* box = fieldOf(h, field);
    QVERIFY(box);
    const QString caption = itemOf(h.w());
    const QString before = h.scalar(QString(stored).replace(u'?', QString::number(key))).value().toString();

    // Another program holds the collection: a save (and, under a writer's
    // lock, a read) waits for it, then is refused.
    arqtest::OutsideHold other(h.fx->collectionPath(), hold, 120);
    QVERIFY(other.holding());
    h.prompts.clear();
    const QString shown = typeIn(box, typed);
    if (!typed.isEmpty())
        QCOMPARE(shown, typed);
    const QString what = field == QLatin1String("The custom field")
        ? QStringLiteral("The custom field ")
            + frmCustomFields::loadedWindow(arq::CustomFieldKind::Firearm)->lblHeading[0]->text()
        : field;
    if (leftFirst) {
        if (!qobject_cast<QComboBox*>(box))
            leave(box);
        QCOMPARE(h.prompts.texts(), QStringList{refusedWhenLeft(what, caption)});
        h.prompts.clear();
        // Another window, then this one again: the value stays shown.
        QWidget other;
        QVERIFY(activate(&other));
        other.close();
        QVERIFY(activate(box->window()));
        QCOMPARE(shownIn(box), shown);
        QVERIFY(h.prompts.texts().isEmpty());
    }

    // The close asks again: refused again, it stops and names the value
    // and its item, which stays shown.
    QVERIFY2(!h.w()->storeOpenValues(true), qPrintable(h.prompts.texts().join(u'|')));
    QCOMPARE(h.prompts.texts(), QStringList{refusedAtExit({itemLine(caption), valueIn(shown, what)}, 1)});
    QCOMPARE(shownIn(box), shown);

    // The other program gone, the row is as it was, and the next close
    // stores the value, telling nothing.
    QVERIFY(other.end());
    QCOMPARE(h.scalar(QString(stored).replace(u'?', QString::number(key))).value().toString(), before);
    h.prompts.clear();
    const bool ended = h.w()->storeOpenValues(true);
    QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'\n')));
    QVERIFY(ended);
    const QString now = h.scalar(QString(stored).replace(u'?', QString::number(key))).value().toString();
    if (typed.isEmpty())
        QVERIFY2(now != before && !now.isEmpty(), qPrintable(now));
    else
        QVERIFY2(now.startsWith(typed), qPrintable(now));
}

// Three values typed in three windows, each still in its field (the
// picture note, a custom field heading, the Serial No.), under a long
// outside read: the close waits once, within the save's own bound, and one
// message names all three.
void TestPendingValues::oneWaitOneMessage()
{
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    const QString caption = itemOf(h.w());
    QWidget* note = fieldOf(h, QStringLiteral("The picture note and date"));
    QCOMPARE(typeIn(note, QStringLiteral("Engraved side")), QStringLiteral("Engraved side"));
    frmCustomFields* custom = openCustomFields(h.w());
    QVERIFY(custom);
    custom->cmdColumnHeadings->click();
    QApplication::processEvents();
    frmCustomHeadings* headings = frmCustomHeadings::loadedWindow(arq::CustomFieldKind::Firearm);
    QVERIFY(headings);
    QCOMPARE(typeIn(headings->txtCustomHeading[0], QStringLiteral("Barrel Length")), QStringLiteral("Barrel Length"));
    QWidget* serial = fieldOf(h, QStringLiteral("Serial No."));
    QCOMPARE(typeIn(serial, QStringLiteral("SN-HELD-7")), QStringLiteral("SN-HELD-7"));

    arqtest::OutsideReader reader(h.fx->collectionPath(), 40);
    QVERIFY(reader.waitUntilReading());
    h.prompts.clear();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!h.w()->storeOpenValues(true));
    const qint64 took = clock.elapsed();
    QVERIFY2(took < 6500, qPrintable(QString::number(took)));
    QCOMPARE(h.prompts.texts(),
             QStringList{refusedAtExit({valueIn(QStringLiteral("Barrel Length"),
                                                QStringLiteral("Custom Field 1 Heading (Firearm)")),
                                        itemLine(caption), valueIn(QStringLiteral("SN-HELD-7"), QStringLiteral("Serial No.")),
                                        valueIn(QStringLiteral("Engraved side"),
                                                QStringLiteral("The picture note and date"))},
                                       3)});
    QCOMPARE(shownIn(serial), QStringLiteral("SN-HELD-7"));
    QCOMPARE(headings->txtCustomHeading[0]->text(), QStringLiteral("Barrel Length"));
    QCOMPARE(shownIn(note), QStringLiteral("Engraved side"));
    QVERIFY(reader.end());
}

// Serial No. typed and left under another program's BEGIN EXCLUSIVE: its
// save waits 5 s, and the window says so meanwhile. A click into Appraised
// Value and "2223.61" typed during the wait come as the window system hands
// them over: once the wait ends they stand in Appraised Value, before Serial
// No.'s one notice, and the next leaving stores them once the other program
// is done.
void TestPendingValues::inputDuringTheWaitIsKept()
{
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    frmCollection* w = h.w();
    const QString caption = itemOf(w);
    QWidget* serial = fieldOf(h, QStringLiteral("Serial No."));
    QCOMPARE(typeIn(serial, QStringLiteral("SN-HELD-7")), QStringLiteral("SN-HELD-7"));
    auto* appraised = arqtest::descriptionControl<QLineEdit>(w, "txtAppraisedValue");
    const QString appraisedBefore = appraised->text();
    const QString stored = QStringLiteral("SELECT ifnull(curValue, '') FROM Firearm WHERE seqKey = %1").arg(h.fx->data.colt);
    const QString storedBefore = h.scalar(stored).value().toString();

    arqtest::OutsideHold other(h.fx->collectionPath(), QStringLiteral("writer"), 30);
    QVERIFY(other.holding());
    h.prompts.clear();
    QString waitLine;
    int toldBeforeTyped = -1;
    QObject::connect(appraised, &QLineEdit::textChanged, appraised, [&](const QString& text) {
        if (text == QLatin1String("2223.61"))
            toldBeforeTyped = int(h.prompts.texts().size());
    });
    QTimer::singleShot(600, w, [&] {
        for (const QLabel* line : w->findChildren<QLabel*>(QStringLiteral("lblStoreWaiting")))
            if (line->isVisible())
                waitLine = line->text();
        arqtest::queueClick(appraised);
        arqtest::queueKey(appraised, Qt::Key_End);
        for (qsizetype i = 0; i < appraisedBefore.size(); ++i)
            arqtest::queueKey(appraised, Qt::Key_Backspace);
        arqtest::queueText(appraised, QStringLiteral("2223.61"));
    });
    QElapsedTimer clock;
    clock.start();
    leave(serial);   // its save waits for the other program
    QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed())));
    QApplication::processEvents();

    QCOMPARE(waitLine, QStringLiteral("Saving Serial No.: waiting for another program to finish with the collection\u2026"));
    for (const QLabel* line : w->findChildren<QLabel*>(QStringLiteral("lblStoreWaiting")))
        QVERIFY(!line->isVisible());
    QCOMPARE(appraised->text(), QStringLiteral("2223.61"));
    QCOMPARE(toldBeforeTyped, 0);
    QCOMPARE(QApplication::focusWidget(), appraised);
    QCOMPARE(h.prompts.texts(), QStringList{refusedWhenLeft(QStringLiteral("Serial No."), caption)});
    QCOMPARE(shownIn(serial), QStringLiteral("SN-HELD-7"));

    // The other program done, leaving Appraised Value stores what was typed.
    QVERIFY(other.end());
    QCOMPARE(h.scalar(stored).value().toString(), storedBefore);
    h.prompts.clear();
    leave(appraised);
    QCOMPARE(h.prompts.texts(), QStringList());
    QCOMPARE(h.scalar(stored).value().toDouble(), 2223.61);
}

void TestPendingValues::inputDuringEveryWaitIsKept_data()
{
    QTest::addColumn<QString>("request");   // what waits for the other program
    QTest::addColumn<bool>("released");     // the hold ends 3 s into the wait: the request is done
    QTest::addColumn<QString>("stored");    // released: the value with the keys, as stored
    const struct {
        const char* name;
        const char* request;
        const char* stored;
    } rows[] = {
        {"Exit's wait", "Exit", "SELECT SerialNo FROM Firearm WHERE seqKey = %1"},
        {"a move to another item", "move", "SELECT SerialNo FROM Firearm WHERE seqKey = %1"},
        {"a custom window's close", "custom close",
         "SELECT columnData FROM auxFirearm WHERE seqKey = %1 AND columnKey = 'Column1'"},
        {"a history window's close", "history close",
         "SELECT group_concat(Location, '|') FROM fieldTrip WHERE Location LIKE 'South Range%'"},
        {"New Person's OK", "New Person", "SELECT group_concat(LicenseNo, '|') FROM Person WHERE Street1 = '1 Road'"},
    };
    for (const auto& r : rows) {
        QTest::addRow("%s", r.name) << r.request << false << QString();
        QTest::addRow("%s, the hold ending in it", r.name) << r.request << true << r.stored;
    }
}

// A request waits for another program's write lock (the close's one wait,
// New Person's OK). Keys typed 1.5 s into the wait (after a click into
// another field, in New Person) come as the window system hands them over.
// Refused: once the wait is over they stand where they were aimed, before
// the refusal is told, and the window typed in keeps the focus. The hold
// ending in the wait: they are stored with the rest before the window goes.
void TestPendingValues::inputDuringEveryWaitIsKept()
{
    QFETCH(QString, request);
    QFETCH(bool, released);
    QFETCH(QString, stored);
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    const QPointer<frmCollection> w = h.w();
    arqtest::OutsideHold other(h.fx->collectionPath(), QStringLiteral("writer"), 30);

    QPointer<QLineEdit> target;   // where the keys are aimed
    QString before;               // what it shows before them
    const QString keys = QStringLiteral("42");
    bool click = false;
    std::function<void()> ask;
    int toldBeforeTyped = -1;
    QString shownAfter;
    bool focusKept = false;
    const auto look = [&] {
        shownAfter = target ? target->text() : QStringLiteral("(gone)");
        focusKept = target && QApplication::focusWidget() == target.data();
    };
    const auto messagesShown = [&] {
        int n = 0;
        for (const arq::PromptRecord& r : h.prompts.shown())
            n += r.kind == QLatin1String("message") ? 1 : 0;
        return n;
    };
    const auto watch = [&] {
        QObject::connect(target, &QLineEdit::textChanged, target, [&](const QString& text) {
            if (text == before + keys && toldBeforeTyped < 0)
                toldBeforeTyped = messagesShown();
        });
    };
    const auto queueInput = [&] {
        QTimer::singleShot(1500, target, [&] {
            if (click)
                arqtest::queueClick(target);
            arqtest::queueKey(target, Qt::Key_End);
            arqtest::queueText(target, keys);
        });
    };
    const auto untilDecided = [&] {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000 && ((!released && messagesShown() == 0) || h.fx->session().requests().busy()))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    };

    if (request == QLatin1String("Exit") || request == QLatin1String("move")) {
        target = qobject_cast<QLineEdit*>(fieldOf(h, QStringLiteral("Serial No.")));
        QCOMPARE(typeIn(target, QStringLiteral("SN-HELD-7")), QStringLiteral("SN-HELD-7"));
        if (request == QLatin1String("Exit"))
            ask = [&] { arqtest::chooseExit(w); };
        else
            ask = [&] {
                QVERIFY(picturestest::selectItem(w, h.fx->data.smithWesson));
                untilDecided();
            };
    } else if (request == QLatin1String("custom close")) {
        target = qobject_cast<QLineEdit*>(fieldOf(h, QStringLiteral("The custom field")));
        QVERIFY(target);
        QCOMPARE(typeIn(target, QStringLiteral("Engraved")), QStringLiteral("Engraved"));
        auto* custom = frmCustomFields::loadedWindow(arq::CustomFieldKind::Firearm);
        ask = [&, custom] {
            custom->cmdClose->click();
            untilDecided();
        };
    } else if (request == QLatin1String("history close")) {
        w->SSTab1->setCurrentIndex(arq::TabDescription);
        arqtest::descriptionControl<QPushButton>(w, "cmdFieldItem")->click();
        QApplication::processEvents();
        QTableView* trips = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmMaintGridArray") && top->isVisible())
                trips = top->findChild<QTableView*>(QStringLiteral("DataGrid1"));
        QVERIFY(trips);
        QVERIFY(activate(trips->window()));
        auto* model = qobject_cast<arq::db::RecordsetModel*>(trips->model());
        QVERIFY(model);
        const QModelIndex cell = model->index(0, model->recordset()->fieldIndex(QStringLiteral("Location")));
        trips->setFocus();
        trips->setCurrentIndex(cell);
        trips->edit(cell);
        target = qobject_cast<QLineEdit*>(trips->indexWidget(cell));
        QVERIFY(target);
        target->selectAll();
        QTest::keyClicks(target, QStringLiteral("South Range"));
        auto* close = trips->window()->findChild<QPushButton*>(QStringLiteral("cmdClose"));
        QVERIFY(close);
        ask = [&, close] {
            close->click();
            untilDecided();
        };
    } else {
        w->SSTab1->setCurrentIndex(arq::TabReceipt);
        click = true;
        const auto typeAndPressOk = [&](QDialog* d) {
            activate(d);
            for (const auto& [box, text] :
                 {std::pair{"txtFirstName", "Ann"}, std::pair{"txtLastName", "Lee"}, std::pair{"txtStreet1", "1 Road"}})
                d->findChild<QLineEdit*>(QString::fromLatin1(box))->setText(QString::fromLatin1(text));
            d->findChild<QLineEdit*>(QStringLiteral("txtFirstName"))->setFocus();
            target = d->findChild<QLineEdit*>(QStringLiteral("txtLicNo"));
            watch();
            queueInput();
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
            look();
            return d->result();
        };
        ask = [&, typeAndPressOk] {
            h.prompts.queueDialog(typeAndPressOk);
            w->tabReceipt->newPerson();
        };
    }
    QVERIFY(other.holding());
    h.prompts.clear();
    if (target) {
        before = target->text();
        watch();
        queueInput();
    }
    QElapsedTimer clock;
    clock.start();
    if (released)
        QTimer::singleShot(3000, target, [&] { QVERIFY(other.end()); });
    ask();
    if (released) {
        QVERIFY2(clock.elapsed() >= 2800, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(messagesShown() == 0, qPrintable(h.prompts.texts().join(u'|')));
        if (request == QLatin1String("move")) {
            // The keys stayed with the item they were typed for.
            QCOMPARE(w->currentItem().keyOrZero(), h.fx->data.smithWesson);
            QCOMPARE(target->text(), h.scalar(stored.arg(h.fx->data.smithWesson)).value().toString());
        } else
            QVERIFY2(!target || !target->isVisible(), "the window stayed");
        QCOMPARE(h.scalar(stored.arg(h.fx->data.colt)).value().toString(), before + keys);
        return;
    }
    QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed())));
    if (request != QLatin1String("New Person"))
        look();
    QCOMPARE(shownAfter, before + keys);
    QCOMPARE(toldBeforeTyped, 0);
    QVERIFY2(messagesShown() >= 1, qPrintable(h.prompts.texts().join(u'|')));
    QVERIFY(focusKept);
}

void TestPendingValues::gridCellKeptThroughAClickDuringTheWait_data()
{
    QTest::addColumn<QString>("window");   // the history window's class, or "ListEdits"
    QTest::addColumn<QString>("kind");     // its kind, or the list
    QTest::addColumn<QString>("item");     // "colt", "winchester", "" (none)
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("typedIn");  // the field of the cell typed in and left open
    QTest::addColumn<QString>("clicked");  // the field of the cell clicked during the wait, same row
    QTest::addColumn<QString>("table");    // where both are stored
    const struct {
        const char* name;
        const char* window;
        const char* kind;
        const char* item;
        const char* grid;
        const char* typedIn;
        const char* clicked;
        const char* table;
    } rows[] = {
        {"field trips", "frmMaintGridArray", "FieldTrip", "colt", "DataGrid1", "Notes", "Location", "fieldTrip"},
        {"maintenance", "frmMaintGridArray", "Maintenance", "colt", "DataGrid1", "OperationDescription", "Name",
         "operation"},
        {"ammunition", "frmMaintGridArray3", "Ammo", "colt", "DataGrid1", "Description", "Name", "ammunition"},
        {"load data", "frmMaintGridArray3", "LoadData", "winchester", "DataGrid1", "Reloader", "Name", "load"},
        {"gunsmithing", "frmMaintGridArrayPrint", "Gunsmithing", "winchester", "DataGrid1", "Notes", "Gunsmith",
         "gunsmithHistory"},
        {"wish list", "frmMaintGridArrayPrint", "WishList", "", "DataGrid1", "Type", "Model", "WishList"},
        {"data sheets", "frmGridForm", "DataSheet", "colt", "DataGrid1", "Description", "Name", "dataSheet"},
        {"accessories", "frmGridArrayAdd", "Accessories", "winchester", "DataGrid2", "Comments", "Model", "Firearm"},
        {"List Edits", "ListEdits", "MetalFinish", "", "DataGridTableEdits", "Notes", "Finish", "MetalFinish"},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << r.window << r.kind << r.item << r.grid << r.typedIn << r.clicked << r.table;
}

// A grid cell typed in and left open while another program reads the
// collection; the close box (the history window's, or the main window's
// for List Edits), and 1.5 s into its wait a click on another cell of the
// grid and keys typed, as the window system hands them over. The value
// belongs to its cell: the one box says so in exact words, the cell still
// shows it, and once the other program is done the next close stores it;
// the keys typed after the click are in the cell clicked, stored with it.
void TestPendingValues::gridCellKeptThroughAClickDuringTheWait()
{
    QFETCH(QString, window);
    QFETCH(QString, kind);
    QFETCH(QString, item);
    QFETCH(QString, grid);
    QFETCH(QString, typedIn);
    QFETCH(QString, clicked);
    QFETCH(QString, table);
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    frmCollection* w = h.w();
    const qint64 key = item == QLatin1String("colt")         ? h.fx->data.colt
                       : item == QLatin1String("winchester") ? h.fx->data.winchester
                                                             : 0;
    const QString caption = item.isEmpty() ? QString() : item == QLatin1String("colt") ? QStringLiteral("Colt 1")
                                                                                       : QStringLiteral("Winchester 2");
    const bool listEdits = window == QLatin1String("ListEdits");
    const auto closeWindows = qScopeGuard([] {
        delete arq::frmMaintGridArray::existing();
        delete arq::frmMaintGridArray3::existing();
        delete arq::frmMaintGridArrayPrint::existing();
        delete arq::frmGridForm::existing();
        delete arq::frmGridArrayAdd::existing();
    });
    QPointer<QWidget> shown;
    if (listEdits) {
        w->SSTab1->setCurrentIndex(arq::TabListEdits);
        QComboBox* lists = w->tabListEdits->cmbSelectTable;
        lists->setCurrentIndex(lists->findText(kind));
        emit lists->activated(lists->currentIndex());
        QApplication::processEvents();
        shown = w;
    } else if (window == QLatin1String("frmMaintGridArray")) {
        shown = arq::frmMaintGridArray::launch(w->session(), *w->connection(), kind, key, caption);
    } else if (window == QLatin1String("frmMaintGridArray3")) {
        shown = arq::frmMaintGridArray3::launch(w->session(), *w->connection(), kind, key, caption);
    } else if (window == QLatin1String("frmMaintGridArrayPrint")) {
        shown = arq::frmMaintGridArrayPrint::launch(w->session(), *w->connection(), kind, key, caption);
    } else if (window == QLatin1String("frmGridForm")) {
        shown = arq::frmGridForm::launch(w->session(), *w->connection(), key, caption);
    } else {
        shown = arq::frmGridArrayAdd::launch(w->session(), *w->connection(), key, caption);
    }
    QVERIFY(shown);
    auto* view = shown->findChild<QTableView*>(grid);
    QVERIFY(view);
    auto* model = qobject_cast<arq::db::RecordsetModel*>(view->model());
    QVERIFY(model && model->recordset() && model->recordset()->recordCount() > 0);
    const QModelIndex typedCell = model->index(0, model->recordset()->fieldIndex(typedIn));
    const QModelIndex clickedCell = model->index(0, model->recordset()->fieldIndex(clicked));
    QVERIFY(typedCell.isValid() && clickedCell.isValid());
    QVERIFY(activate(shown));
    const QString typed = QStringLiteral("Kept note");
    const QString keys = QStringLiteral("Keys after");
    view->setFocus();
    view->scrollTo(clickedCell);
    view->setCurrentIndex(typedCell);
    view->edit(typedCell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(typedCell));
    QVERIFY(editor);
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    QVERIFY2(view->viewport()->rect().contains(view->visualRect(clickedCell).center()), "the cell to click is out of view");
    const auto storedCount = [&](const QString& field, const QString& value) {
        return h.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = '%3'").arg(table, field, value))
            .value()
            .toLongLong();
    };
    // What a cell shows: its editor's text, or its value.
    const auto shownInCell = [&](const QModelIndex& cell) {
        if (const auto* open = qobject_cast<const QLineEdit*>(view->indexWidget(cell)))
            return open->text();
        return cell.data(Qt::DisplayRole).toString();
    };
    // The box, as the close tells the value another program's hold kept.
    QString what = model->headerData(typedCell.column(), Qt::Horizontal).toString();
    QString told;
    if (listEdits) {
        told = refusedAtExit({valueIn(typed, QStringLiteral("The change to the MetalFinish list"))}, 1);
    } else {
        what += QStringLiteral(" in ") + shown->windowTitle().remove(QStringLiteral("Arquebel - "));
        told = QStringLiteral("This value was not saved; the window stays shown with it:\n")
            + (caption.isEmpty() ? QString() : itemLine(caption) + u'\n') + valueIn(typed, what) + kHeld
            + QStringLiteral("\nTry again when that program has finished, or press Escape in it to take it back.");
    }

    arqtest::OutsideReader other(h.fx->collectionPath(), 30);
    QVERIFY(other.waitUntilReading());
    h.prompts.clear();
    QTimer::singleShot(1500, shown, [&] {
        // The click activates the window, as a window manager does.
        shown->activateWindow();
        arqtest::queueClick(view->viewport(), view->visualRect(clickedCell).center());
        arqtest::queueText(view, keys);
    });
    arqtest::queueCloseBox(shown);
    arq::RequestRunner& runner = w->session().requests();
    QTRY_VERIFY_WITH_TIMEOUT(!h.prompts.shown().isEmpty() && !runner.busy(), 20000);
    QTest::qWait(200);
    QVERIFY2(h.prompts.texts() == QStringList{told}, qPrintable(h.prompts.texts().join(QStringLiteral("\n--\n"))));
    QVERIFY2(shown && shown->isVisible(), "the window went with the value");
    QCOMPARE(shownInCell(typedCell), typed);
    QCOMPARE(shownInCell(clickedCell), keys);
    QCOMPARE(storedCount(typedIn, typed), 0);

    // The other program done, the close asked again stores both, telling nothing.
    QVERIFY(other.end());
    h.prompts.clear();
    if (listEdits) {
        QVERIFY(w->storeOpenValues(true));
    } else {
        arqtest::queueCloseBox(shown);
        QTRY_VERIFY_WITH_TIMEOUT(!shown, 10000);
    }
    QCOMPARE(h.prompts.texts(), QStringList());
    QCOMPARE(storedCount(typedIn, typed), 1);
    QCOMPARE(storedCount(clicked, keys), 1);
}

void TestPendingValues::toldOncePerRequest_data()
{
    QTest::addColumn<QString>("field");      // the control typed in
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("request");    // what the owner does under the other program's hold
    QTest::addColumn<QString>("hold");       // "reader" or "writer" (BEGIN EXCLUSIVE)
    QTest::addColumn<int>("holdSeconds");
    QTest::addColumn<QString>("toldStart");  // how the one message told begins
    QTest::addColumn<bool>("closes");        // the end asked meanwhile closes the window
    const QString whenLeft = QStringLiteral("Item \"");
    const QString moveBox = QStringLiteral("This value was not saved; the item stays shown with it:\n");
    // The box matches the text typed to an entry of its list as the focus
    // leaves it: one store, one message.
    QTest::newRow("Type left under a read")
        << "ComboType" << "Rifle" << "leave" << "reader" << 30 << whenLeft << false;
    QTest::newRow("Manufacturer left under a read")
        << "ComboManufacturer" << "Walther" << "leave" << "reader" << 30 << whenLeft << false;
    QTest::newRow("Model left under a read")
        << "ComboModel" << "PPK" << "leave" << "reader" << 30 << whenLeft << false;
    // The close box during the field's own wait is the end, run once the
    // field has told its refusal; the other program done within the end's
    // wait, the value is stored and the window closes.
    QTest::newRow("close box during Serial No.'s wait")
        << "txtSerialNumber" << "SN-HELD-7" << "close box while left" << "writer" << 7 << whenLeft << true;
    // The close box twice during the field's wait is one end: one wait of
    // its own after the field's, its box not naming the value again.
    QTest::newRow("close box twice during Serial No.'s wait")
        << "txtSerialNumber" << "SN-HELD-7" << "close box twice while left" << "reader" << 30 << whenLeft << false;
    // Exit during the field's second save: the field tells it; the end's
    // box does not name it again, and the window stays.
    QTest::newRow("Exit during Notes' second save")
        << "txtComments" << "Engraved stock" << "Exit while left again" << "writer" << 30 << whenLeft << false;
    // The close box during a refused move: the move's box tells it, and the
    // end runs after it; the other program done within its wait, it closes.
    QTest::newRow("close box during a refused move")
        << "txtSerialNumber" << "SN-HELD-7" << "close box while moving" << "reader" << 7 << moveBox << true;
}

// Each value refused is told once for what the owner asked: one message,
// whether the store was asked twice by one leaving, or the end was asked
// while a field's own store or a move waited; an end asked so is never
// forgotten.
void TestPendingValues::toldOncePerRequest()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, request);
    QFETCH(QString, hold);
    QFETCH(int, holdSeconds);
    QFETCH(QString, toldStart);
    QFETCH(bool, closes);
    PicturesHarness h;
    const qint64 key = h.fx->data.smithWesson;
    QVERIFY(h.openOn(key));
    const QPointer<frmCollection> w(h.w());
    w->SSTab1->setCurrentIndex(arq::TabDescription);
    QWidget* control = w->tabDescription->findChild<QWidget*>(field);
    QVERIFY(control);
    QVERIFY(activate(w));
    QWidget* typedIn = control;
    if (auto* combo = qobject_cast<QComboBox*>(control))
        typedIn = combo->lineEdit();
    typedIn->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(typedIn))
        line->selectAll();
    else
        QTest::keyClick(typedIn, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(typedIn, typed);
    const auto leaveIt = [&] { leave(control); };

    std::optional<arqtest::OutsideHold> other;
    other.emplace(h.fx->collectionPath(), hold, holdSeconds);
    QVERIFY(other->holding());
    QElapsedTimer clock;
    clock.start();
    if (request == QLatin1String("Exit while left again")) {
        // Left once: refused and told. The focus back in it, another tab
        // chosen: its second save waits, and Exit is chosen meanwhile.
        leaveIt();
        QCOMPARE(h.prompts.texts().size(), 1);
        typedIn->setFocus();
        QApplication::processEvents();
        QTimer::singleShot(600, w, [&] { arqtest::shellControl<QAction>(w, "mnuExit")->trigger(); });
        h.prompts.clear();
        clock.restart();
        w->SSTab1->setCurrentIndex(0);
    } else if (request.startsWith(QLatin1String("close box")) && request.endsWith(QLatin1String("while left"))) {
        QTimer::singleShot(600, w, [&] { arqtest::queueCloseBox(w); });
        if (request.contains(QLatin1String("twice")))
            QTimer::singleShot(1200, w, [&] { arqtest::queueCloseBox(w); });
        h.prompts.clear();
        leaveIt();
    } else if (request == QLatin1String("close box while moving")) {
        h.prompts.clear();
        QTimer::singleShot(600, w, [&] { arqtest::queueCloseBox(w); });
        QComboBox* selector = arqtest::shellControl<QComboBox>(w, "comboItemSelect");
        const int entry = w->itemSelectEntryOfKey(h.fx->data.winchester);
        selector->setCurrentIndex(entry);
        emit selector->activated(entry);
    } else {
        h.prompts.clear();
        leaveIt();
    }
    // Whatever was asked is decided, and nothing waits its turn: the
    // field's wait and the one of the end asked meanwhile, no more.
    arq::RequestRunner& runner = w->session().requests();
    QTRY_VERIFY_WITH_TIMEOUT(!w || !w->isVisible()
                                 || (w->requestState() == frmCollection::RequestState::Idle && !runner.busy()),
                             20000);
    if (w && w->isVisible())
        QVERIFY2(clock.elapsed() < 12500, qPrintable(QStringLiteral("busy for %1 ms").arg(clock.elapsed())));
    QTest::qWait(300);
    QVERIFY2(h.prompts.texts().size() == 1, qPrintable(h.prompts.texts().join(QStringLiteral("\n--\n"))));
    QVERIFY2(h.prompts.texts().first().startsWith(toldStart), qPrintable(h.prompts.texts().first()));
    QCOMPARE(!w || !w->isVisible(), closes);
    if (closes)
        QCOMPARE(h.scalar(QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = %1").arg(key)).value().toString(), typed);
    if (request == QLatin1String("leave"))
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    other.reset();
}

void TestPendingValues::oneBoundForHoldsInARow_data()
{
    QTest::addColumn<bool>("ruleRefuses");
    QTest::addColumn<QString>("firstHold");   // "reader", or "writer" (BEGIN EXCLUSIVE)
    for (const QString& first : {QStringLiteral("reader"), QStringLiteral("writer")}) {
        QTest::addRow("Serial No. stored as the first hold ends, %s", qPrintable(first)) << false << first;
        QTest::addRow("Serial No. refused by the collection's rule as the first hold ends, %s", qPrintable(first))
            << true << first;
    }
}

// Two holds of other programs in a row at File > Exit: Serial No. waits for
// the first hold (3 s; a reader, or BEGIN EXCLUSIVE) and is stored as it ends (or refused then by a rule
// of the collection: its wait ended for another cause); a second reader
// begins as the close asks the windows opened over it for their values, and
// the Field Trips cell being typed in waits for it. The close's one bound
// (5 s) counts both waits: the box naming the cell comes within about 6.5 s
// of Exit, not 5 s after the first hold ended. The close's waiting window
// stays up for its whole length while another window of the program shows.
void TestPendingValues::oneBoundForHoldsInARow()
{
    QFETCH(bool, ruleRefuses);
    QFETCH(QString, firstHold);
    PicturesHarness h;
    const QString path = h.fx->collectionPath();
    std::unique_ptr<arqtest::OutsideReader> second;
    // A window open beside the main window is asked before the history
    // windows: the second hold begins as it is, before the Field Trips
    // window is asked for its cell.
    QVERIFY(h.openOn(h.fx->data.colt));
    SecondHold startsSecond(h.w()->session(), [&] {
        if (second)
            return;
        second = std::make_unique<arqtest::OutsideReader>(path, 40);
        QVERIFY(second->waitUntilReading());
    });
    h.w()->SSTab1->setCurrentIndex(arq::TabDescription);
    arqtest::descriptionControl<QPushButton>(h.w(), "cmdFieldItem")->click();
    QApplication::processEvents();
    QTableView* trips = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmMaintGridArray") && top->isVisible())
            trips = top->findChild<QTableView*>(QStringLiteral("DataGrid1"));
    QVERIFY(trips);
    QVERIFY(activate(trips->window()));
    auto* model = qobject_cast<arq::db::RecordsetModel*>(trips->model());
    QVERIFY(model);
    int newLine = -1;
    for (int r = 0; r < model->rowCount() && newLine < 0; ++r)
        if (model->isNewRowLine(r))
            newLine = r;
    QVERIFY(newLine >= 0);
    const QModelIndex cell = model->index(newLine, model->recordset()->fieldIndex(QStringLiteral("Location")));
    trips->setFocus();
    trips->setCurrentIndex(cell);
    trips->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(trips->indexWidget(cell));
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("South Range"));
    QWidget* serial = fieldOf(h, QStringLiteral("Serial No."));
    QCOMPARE(typeIn(serial, QStringLiteral("SN-HELD-7")), QStringLiteral("SN-HELD-7"));
    QCOMPARE(editor->text(), QStringLiteral("South Range"));   // kept in its open cell
    const QString serialBefore =
        h.scalar(QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = %1").arg(h.fx->data.colt)).value().toString();
    if (ruleRefuses)
        QCOMPARE(arqtest::outsideOnce(path, QStringLiteral("CREATE TRIGGER refuse_serial BEFORE UPDATE ON Firearm WHEN "
                                                           "NEW.SerialNo = 'SN-HELD-7' BEGIN SELECT RAISE(ABORT, "
                                                           "'Refused by the owner''s rule.'); END")),
                 QStringLiteral("ok"));

    arqtest::OutsideHold first(path, firstHold, 3);
    QVERIFY(first.holding());
    h.prompts.clear();
    QElapsedTimer clock;
    qint64 shownAt = -1;
    int hiddenWhileWaiting = 0;
    QWidget other;   // another window of the program shows during the wait
    QTimer ticks;
    ticks.setInterval(20);
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
        const frmUtilityProgress* waiting = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<frmUtilityProgress*>(w))
                waiting = p;
        if (shownAt < 0 && waiting && waiting->isVisible())
            shownAt = clock.elapsed();
        if (shownAt >= 0 && !(waiting && waiting->isVisible()))
            ++hiddenWhileWaiting;
        if (shownAt >= 0 && clock.elapsed() - shownAt > 1000 && !other.isVisible())
            other.show();
    });
    ticks.start();
    clock.start();
    startsSecond.armed = true;
    QVERIFY(arqtest::chooseExit(h.w()));
    const qint64 took = clock.elapsed();
    ticks.stop();

    QVERIFY(second);
    QVERIFY2(took >= 4500 && took < 6500, qPrintable(QStringLiteral("the box at %1 ms").arg(took)));
    QVERIFY2(shownAt >= 0 && shownAt < 500, qPrintable(QString::number(shownAt)));
    QCOMPARE(hiddenWhileWaiting, 0);
    QCOMPARE(h.prompts.texts().size(), 1);
    const QString told = h.prompts.texts().first();
    QVERIFY2(told.startsWith(ruleRefuses ? QStringLiteral("These values were not saved; Arquebel stays open with them:\n")
                                         : QStringLiteral("This value was not saved; Arquebel stays open with it:\n"))
                 && told.contains(QStringLiteral("\n\"South Range\" in Location in Field Trips"))
                 && told.contains(QStringLiteral("\"SN-HELD-7\" in Serial No.: refused by the owner's rule.")) == ruleRefuses
                 && told.endsWith(ruleRefuses ? QStringLiteral("Correct each value, or press Escape in it to take it "
                                                               "back; then choose Exit again.")
                                              : QStringLiteral("Choose Exit again when that program has finished, or "
                                                               "press Escape in it to take it back.")),
             qPrintable(told));
    QVERIFY(h.w()->isVisible());
    QCOMPARE(editor->text(), QStringLiteral("South Range"));
    QCOMPARE(h.scalar(QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = %1").arg(h.fx->data.colt)).value().toString(),
             ruleRefuses ? serialBefore : QStringLiteral("SN-HELD-7"));
    QVERIFY(second->end());
}

// A save that waited for another program's BEGIN EXCLUSIVE and was then
// refused by a rule of the collection ended its wait without the lock; the
// next save waits for a second program's read. Both waits count against
// the one bound of the request (5 s): the second gives up about 2 s after
// it began, not 5 s, whether the end's wait or an OK's watches them.
void TestPendingValues::waitEndedByARuleCountsInTheBound_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("the end's wait") << "end";
    QTest::newRow("an OK's wait") << "ok";
}

void TestPendingValues::waitEndedByARuleCountsInTheBound()
{
    QFETCH(QString, request);
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    const QString path = h.fx->collectionPath();
    QCOMPARE(arqtest::outsideOnce(path, QStringLiteral("CREATE TRIGGER refuse_serial BEFORE UPDATE ON Firearm WHEN "
                                                       "NEW.SerialNo = 'SN-RULE' BEGIN SELECT RAISE(ABORT, "
                                                       "'Refused by the owner''s rule.'); END")),
             QStringLiteral("ok"));
    arq::db::Connection* conn = h.w()->session().connection();
    QVERIFY(conn);
    const QString update = QStringLiteral("UPDATE Firearm SET SerialNo = ? WHERE seqKey = ?");

    arqtest::OutsideHold first(path, QStringLiteral("writer"), 3);
    QVERIFY(first.holding());
    std::unique_ptr<arqtest::OutsideReader> second;
    QElapsedTimer clock;
    qint64 firstEnded = -1;
    {
        std::unique_ptr<arq::StoreValuesWait> endWait;
        std::unique_ptr<arq::db::OneRequestWait> okWait;
        if (request == QLatin1String("end"))
            endWait = std::make_unique<arq::StoreValuesWait>(h.w()->session());
        else
            okWait = std::make_unique<arq::db::OneRequestWait>(*conn);
        clock.start();
        // Waits for the writer, then the rule refuses it: no lock had.
        QVERIFY(!conn->execute(update, {QStringLiteral("SN-RULE"), h.fx->data.colt}));
        firstEnded = clock.elapsed();
        QVERIFY2(conn->lastError().number != arq::db::ErrInUse, qPrintable(conn->lastError().description));
        second = std::make_unique<arqtest::OutsideReader>(path, 40);
        QVERIFY(second->waitUntilReading());
        QVERIFY(!conn->execute(update, {QStringLiteral("SN-2"), h.fx->data.colt}));
        QCOMPARE(conn->lastError().number, arq::db::ErrInUse);
    }
    const qint64 took = clock.elapsed();
    QVERIFY2(firstEnded >= 2500 && firstEnded < 4000, qPrintable(QString::number(firstEnded)));
    QVERIFY2(took >= 4500 && took < 6500, qPrintable(QStringLiteral("given up at %1 ms").arg(took)));
    QVERIFY(second->end());
    QCOMPARE(h.scalar(QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = %1").arg(h.fx->data.colt))
                 .value().toString() == QLatin1String("SN-RULE"), false);
}

// A value the collection itself refuses (a rule another program added to
// it, as a value its column cannot hold is refused) or a full disk refuses
// stops the owner's end as a hold does: the end's box names it with its
// cause and how to go on; Escape in the field shows the stored value again
// and takes the typed one back, and the next Exit ends, the collection as
// it was.
void TestPendingValues::endStopsForEveryRefusal_data()
{
    QTest::addColumn<QString>("field");   // as the messages name it
    QTest::addColumn<QString>("table");   // where the refusing rule stands; "": the disk is full
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("leftFirst");  // left (refused and told) before the close
    QTest::addColumn<QString>("stored");  // SQL on the item's key
    const QString serialNo = QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = ?");
    const QString note = QStringLiteral("SELECT PictureNote FROM Picture WHERE ItemSeqKey = ? ORDER BY seqKey LIMIT 1");
    QTest::newRow("Serial No.") << "Serial No." << "Firearm" << "SerialNo" << true << serialNo;
    QTest::newRow("Purchase Price") << "Purchase Price" << "Receipt" << "purchPrice" << true
                                    << "SELECT purchPrice FROM Receipt WHERE ItemSeqKey = ?";
    QTest::newRow("custom box") << "The custom field" << "auxFirearm" << "columnData" << true
                                << "SELECT columnData FROM auxFirearm WHERE seqKey = ? AND columnKey = 'Column1'";
    QTest::newRow("picture note") << "The picture note and date" << "Picture" << "PictureNote" << false << note;
    QTest::newRow("Serial No., full disk") << "Serial No." << "" << "" << true << serialNo;
    QTest::newRow("picture note, full disk") << "The picture note and date" << "" << "" << false << note;
}

void TestPendingValues::endStopsForEveryRefusal()
{
    QFETCH(QString, field);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, leftFirst);
    QFETCH(QString, stored);
    const bool diskFull = table.isEmpty();
    std::optional<arqtest::SqliteDiskFault> fault;   // made before the collection opens
    if (diskFull) {
        fault.emplace();
        QVERIFY(fault->ok());
    }
    PicturesHarness h;
    const qint64 key = h.fx->data.colt;
    QVERIFY(h.openOn(key));
    QWidget* box = fieldOf(h, field);
    QVERIFY(box);
    const QString query = QString(stored).replace(u'?', QString::number(key));
    const QString before = h.scalar(query).value().toString();
    const QString typed = QStringLiteral("4242");
    for (const char* when : {"INSERT", "UPDATE"})
        if (!diskFull)
            QCOMPARE(arqtest::outsideOnce(h.fx->collectionPath(),
                                          QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON %2 WHEN NEW.%3 = "
                                                         "'4242' OR NEW.%3 = 4242 BEGIN SELECT RAISE(ABORT, 'Refused "
                                                         "by the owner''s rule. Not stored.'); END")
                                              .arg(QLatin1String(when), table, column)),
                     QStringLiteral("ok"));
    h.prompts.clear();
    QCOMPARE(typeIn(box, typed), typed);
    if (diskFull)
        fault->arm(SQLITE_FULL);
    const QString cause = diskFull ? QStringLiteral("The disk holding ")
            + arq::shortenedInMiddle(QDir::toNativeSeparators(QFileInfo(h.fx->collectionPath()).absolutePath()), 26)
            + QStringLiteral(" is full.")
                                   : QStringLiteral("Refused by the owner's rule. Not stored. (SQLite error 19)");
    const QString kept = diskFull ? QStringLiteral("It stays shown: free space, then leave it again.")
                                  : QStringLiteral("It stays shown: correct it or press Escape.");
    if (leftFirst) {
        leave(box);
        QCOMPARE(h.prompts.texts().size(), 1);
        QVERIFY2(h.prompts.texts().first().endsWith(QStringLiteral(" was not saved.\n") + cause + u'\n' + kept),
                 qPrintable(h.prompts.texts().first()));
        h.prompts.clear();
    }

    // The end stops, naming the value, its item and its cause.
    QVERIFY(!h.w()->storeOpenValues(true));
    QCOMPARE(h.prompts.texts().size(), 1);
    const QString text = h.prompts.texts().first();
    QVERIFY2(text.startsWith(QStringLiteral("This value was not saved; Arquebel stays open with it:\nItem \"") + shortItem(h.w()->currentItem().caption().trimmed()) + QStringLiteral("\":\n\"4242\" in ")), qPrintable(text));
    QVERIFY2(text.contains(diskFull ? QStringLiteral(": the disk is full.\n")
                                    : QStringLiteral(": refused by the owner's rule."))
                 && text.endsWith(QStringLiteral("\n")
                                  + (diskFull ? QStringLiteral("Free space on the full disk, or press Escape in it "
                                                               "to take it back; then choose Exit again.")
                                              : QStringLiteral("Correct it, or press Escape in it to take it back; "
                                                               "then choose Exit again."))),
             qPrintable(text));
    QCOMPARE(shownIn(box), typed);

    // Escape in the field shows the stored value again; the next Exit ends.
    QVERIFY(activate(box->window()));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Escape);
    QCOMPARE(shownIn(box), before);
    if (diskFull)
        fault->disarm();
    h.prompts.clear();
    QVERIFY(h.w()->storeOpenValues(true));
    QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'\n')));
    QCOMPARE(h.scalar(query).value().toString(), before);
}

// An import's refresh stores the value typed for the item shown first:
// another program reading the collection as the import ends refuses it.
// The box says so in true words, the value stays shown and pending, and
// the selector and lists wait; once the value is saved on its own item (its
// field left again after the read) or taken back (Escape), the imported
// item is listed, the item shown still selected.
void TestPendingValues::importRefreshWaitsForTheValue_data()
{
    QTest::addColumn<bool>("takenBack");   // Escape in the field, else left again
    QTest::newRow("saved") << false;
    QTest::newRow("taken back") << true;
}

void TestPendingValues::importRefreshWaitsForTheValue()
{
    QFETCH(bool, takenBack);
    PicturesHarness h;
    const qint64 key = h.fx->data.colt;
    QVERIFY(h.openOn(key));
    frmCollection* w = h.w();
    auto* selector = arqtest::shellControl<QComboBox>(w, "comboItemSelect");
    const QString shownEntry = selector->currentText();
    const int entries = selector->count();
    const QString caption = itemOf(w);
    const QString before = h.scalar(QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = %1").arg(key)).value().toString();
    QWidget* serial = fieldOf(h, QStringLiteral("Serial No."));
    QCOMPARE(typeIn(serial, QStringLiteral("SN-HELD-7")), QStringLiteral("SN-HELD-7"));

    // The import is saved; as it ends another program begins to read.
    const QString file = h.fx->file(QStringLiteral("bb.txt"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Aardvark Arms;;Z1;AA-1;Pistol;9mm;3/1/2024;\r\n");
    }
    std::unique_ptr<arqtest::OutsideReader> reader;
    frmExpImp import(*w->connection(), frmExpImp::Mode::Import, h.fx->path());
    QObject::connect(&import, &frmExpImp::imported, w, [&] {
        reader = std::make_unique<arqtest::OutsideReader>(h.fx->collectionPath(), 40);
        QVERIFY(reader->waitUntilReading());
        w->reloadListsAfterImport();
    });
    import.cmbData->setCurrentText(QStringLiteral("BoundBookFirearm"));
    import.txtFileName->setText(file);
    h.prompts.clear();
    h.prompts.queueAnswer(arq::Answer::Yes);
    {
        // Clicked inside the utilities' request, as the Utilities menu
        // opens the window.
        const arq::RequestRunner::Running utility(h.fx->session().requests(), arq::RequestKind::Utility);
        QTest::mouseClick(import.Command1, Qt::LeftButton);
    }
    QVERIFY(reader);
    QCOMPARE(h.scalar(QStringLiteral("SELECT count(*) FROM Firearm WHERE Manufacturer = 'Aardvark Arms'")).value().toInt(), 1);
    const QString refused =
        QStringLiteral("The imported rows are saved; this value was not, and the item stays shown:\n")
        + itemLine(caption) + u'\n' + valueIn(QStringLiteral("SN-HELD-7"), QStringLiteral("Serial No.")) + kHeld
        + QStringLiteral("\nLeave its field again when that program is done, or press Escape in it: the lists then "
                         "show them.");
    QVERIFY2(h.prompts.texts().contains(refused), qPrintable(h.prompts.texts().join(u'|')));
    QCOMPARE(shownIn(serial), QStringLiteral("SN-HELD-7"));
    QCOMPARE(w->currentItem().key(), std::optional<qint64>(key));
    QTest::qWait(500);   // the refresh waits while the value is pending
    QCOMPARE(selector->count(), entries);
    QCOMPARE(selector->currentText(), shownEntry);

    // The read over, the value saved on its own item (or taken back): the
    // imported item is listed, the item shown still selected, nothing told.
    QVERIFY(reader->end());
    h.prompts.clear();
    QVERIFY(activate(w));
    serial->setFocus();
    if (takenBack)
        QTest::keyClick(serial, Qt::Key_Escape);
    else
        leave(serial);
    QTRY_COMPARE(selector->count(), entries + 1);
    QVERIFY(selector->findText(QStringLiteral("Aardvark Arms"), Qt::MatchStartsWith) >= 0);
    QCOMPARE(arq::keyOfItemCaption(selector->currentText()), std::optional<qint64>(key));
    QCOMPARE(w->currentItem().key(), std::optional<qint64>(key));
    QCOMPARE(h.scalar(QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = %1").arg(key)).value().toString(),
             takenBack ? before : QStringLiteral("SN-HELD-7"));
    QCOMPARE(shownIn(serial), takenBack ? before : QStringLiteral("SN-HELD-7"));
    QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'|')));
}

// Ten values pending under a long outside read, the focus of the main
// window in a field nothing was typed in and a custom box being typed in
// its own window: the close waits once, then one box names eight values
// with their cause and "and 2 more", and nothing else is told (not the
// untouched field, not the custom box by its own window as the close's
// waiting window takes the activation). At a 175 % font the box, OK
// button included, fits a 1,024-pixel-high screen.
void TestPendingValues::tenValuesOneBoxThatFits()
{
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    frmCollection* w = h.w();
    w->SSTab1->setCurrentIndex(arq::TabDescription);
    // Typed earlier and refused: pending, wherever the focus is now.
    auto pendingText = [](QWidget* field, const QString& text) {
        if (auto* line = qobject_cast<QLineEdit*>(field))
            line->setText(text);
        else
            static_cast<QPlainTextEdit*>(field)->setPlainText(text);
        arq::FocusCommit::of(field)->setPending();
    };
    int n = 0;
    for (const char* name : {"txtSerialNumber", "txtCustomTag", "txtHeadSpace", "txtInsuredValue"})
        pendingText(arqtest::descriptionControl<QLineEdit>(w, name), QString::number(++n));
    for (const char* name : {"txtComments", "txtConditionComments"})
        pendingText(arqtest::descriptionControl<QPlainTextEdit>(w, name), QStringLiteral("V%1").arg(++n));
    pendingText(arqtest::partyControl<QLineEdit>(w->tabReceipt, "txtPurchPrice"), QStringLiteral("1907"));
    ++n;
    w->SSTab1->setCurrentIndex(arq::TabDescription);
    QLineEdit* untouched = arqtest::descriptionControl<QLineEdit>(w, "txtAppraisedValue");
    const QString appraised = untouched->text();
    QVERIFY(activate(w));
    untouched->setFocus();
    QApplication::processEvents();
    frmCustomFields* custom = openCustomFields(w);
    QVERIFY(custom);
    for (int i = 0; i < 2; ++i)
        pendingText(custom->txtCustom[i], QStringLiteral("V%1").arg(++n));
    QCOMPARE(typeIn(custom->txtCustom[2], QStringLiteral("V10")), QStringLiteral("V10"));
    QVERIFY(custom->isActiveWindow());

    arqtest::OutsideReader reader(h.fx->collectionPath(), 40);
    QVERIFY(reader.waitUntilReading());
    h.prompts.clear();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!w->storeOpenValues(true));
    const qint64 took = clock.elapsed();
    QVERIFY2(took < 6500, qPrintable(QString::number(took)));
    QCOMPARE(h.prompts.texts().size(), 1);
    const QString text = h.prompts.texts().first();
    QVERIFY2(text.startsWith(QStringLiteral("These values were not saved; Arquebel stays open with them:\n")),
             qPrintable(text));
    QVERIFY2(text.count(kHeld + u'\n') == 8, qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\nand 2 more.\nChoose Exit again")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Appraised Value")), qPrintable(text));
    QCOMPARE(untouched->text(), appraised);
    QCOMPARE(custom->txtCustom[2]->property("text").toString(), QStringLiteral("V10"));
    QVERIFY(reader.end());

    // The box at 175 %: its OK button on a 1,280 x 1,024 screen.
    const std::unique_ptr<QMessageBox> box(
        arq::makeMessageBox(text, arq::Buttons::Ok, arq::Icon::Warning, QStringLiteral("ARQB Save Error"), nullptr));
    QFont font = box->font();
    font.setPointSizeF(font.pointSizeF() * 1.75);
    box->setFont(font);
    box->show();
    QApplication::processEvents();
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    QVERIFY(ok);
    const int bottom = ok->mapTo(box.get(), QPoint(0, ok->height())).y();
    QVERIFY2(box->height() <= 1024 - 40 && bottom <= box->height() && box->width() <= 1280,
             qPrintable(QStringLiteral("%1 x %2, OK ends at %3").arg(box->width()).arg(box->height()).arg(bottom)));
}

// Every refusal's notice, whatever its cause, keeps to four lines at the
// standard font, a long item caption shortened in its middle so that its
// first line does not wrap.
void TestPendingValues::noticeKeepsToFourLines_data()
{
    QTest::addColumn<long long>("number");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("fullDiskFolder");
    QTest::newRow("held") << static_cast<long long>(arq::db::ErrInUse) << arq::db::kInUseByAnotherProgram << QString();
    QTest::newRow("too long") << static_cast<long long>(arq::db::ErrTooLong)
                              << "The field 'SerialNo' is too small to accept the amount of data you attempted to "
                                 "add.  Try inserting or pasting less data."
                              << QString();
    QTest::newRow("disk full") << 13LL << "database or disk is full"
                               << "/home/owner/Documents/Arquebel Collections/Main collection data folder";
    QTest::newRow("under way") << arq::kErrStoreUnderWay << "Its save was still under way." << QString();
}

void TestPendingValues::noticeKeepsToFourLines()
{
    QFETCH(long long, number);
    QFETCH(QString, description);
    QFETCH(QString, fullDiskFolder);
    const QString caption = QStringLiteral("Smith & Wesson Model 29 Classic Engraved Presentation Revolver .44 "
                                           "Magnum SW-29-ENGRAVED-000123456  (Bar Code = 123456)");
    const arq::RefusedValue refused{QStringLiteral("Condition Comments"), caption, QStringLiteral("x"),
                                    {number, description, fullDiskFolder}};
    const QString text = arq::refusedValueNotice(refused).text;
    QVERIFY2(text.contains(QStringLiteral("(Bar Code = 123456)")) && text.contains(QChar(0x2026)), qPrintable(text));
    const QString first = text.section(u'\n', 0, 0);
    QCOMPARE(arqtest::messageLinesOnScreen(first, arq::Icon::Warning), 1);
    const int lines = arqtest::messageLinesOnScreen(text, arq::Icon::Warning);
    QVERIFY2(lines <= 4, qPrintable(QStringLiteral("%1 lines:\n%2").arg(lines).arg(text)));
}

void TestPendingValues::partyChoiceKeepsItsPerson_data()
{
    QTest::addColumn<QString>("hold");   // the other program: "reader", or "writer" (BEGIN EXCLUSIVE)
    QTest::newRow("reader") << "reader";
    QTest::newRow("writer") << "writer";
}

// Serial No., Street1 of the receipt's party and another party chosen, all
// refused while another program holds the collection. Once it has let go,
// the close stores each on its own row, asking nothing: the Serial No.
// (whose store loads the item again), Street1 on the person it was typed
// for, and the receipt names the person chosen, not a look-up of the name
// the box showed after that load (the old party's, with a namesake to ask
// among).
void TestPendingValues::partyChoiceKeepsItsPerson()
{
    QFETCH(QString, hold);
    PicturesHarness h;
    const auto& d = h.fx->data;
    {
        arq::db::Connection c;
        QVERIFY(c.open(h.fx->collectionPath()));
        QVERIFY(c.execute(QStringLiteral("INSERT INTO Person (seqKey, firstName, mi, lastName, Street1) "
                                         "VALUES (5, 'John', 'A', 'Smith', '3 Namesake Ln')")));
    }
    QVERIFY(h.openOn(d.colt));
    const QString caption = itemOf(h.w());
    const QString item = QStringLiteral(" (item \"") + caption + QStringLiteral("\")");

    arqtest::OutsideHold other(h.fx->collectionPath(), hold, 120);
    QVERIFY(other.holding());
    h.prompts.clear();
    QWidget* serial = fieldOf(h, QStringLiteral("Serial No."));
    QCOMPARE(typeIn(serial, QStringLiteral("SN-HELD-9")), QStringLiteral("SN-HELD-9"));
    leave(serial);
    QWidget* street = fieldOf(h, QStringLiteral("Street1"));
    QCOMPARE(typeIn(street, QStringLiteral("12 Held Rd")), QStringLiteral("12 Held Rd"));
    leave(street);
    auto* names = qobject_cast<QComboBox*>(fieldOf(h, QStringLiteral("The party of the receipt")));
    QVERIFY(names && activate(names->window()));
    names->setFocus();
    const int mary = names->findText(QStringLiteral("Jones"), Qt::MatchContains);
    QVERIFY(mary >= 0);
    names->setCurrentIndex(mary);
    emit names->activated(mary);   // a click on Mary Jones in the open list
    const QString chosen = names->currentText();
    QCOMPARE(h.prompts.texts(), (QStringList{refusedWhenLeft(QStringLiteral("Serial No."), caption),
                                             refusedWhenLeft(QStringLiteral("Street1"), caption),
                                             refusedWhenLeft(QStringLiteral("The party of the receipt"), caption)}));
    QCOMPARE(names->currentText(), chosen);
    QCOMPARE(shownIn(street), QStringLiteral("12 Held Rd"));

    // The other program gone, the Serial No. is stored first (its store
    // loads the item again, the stored party shown in the name box), then
    // the close stores the rest.
    QVERIFY(other.end());
    h.prompts.clear();
    QVERIFY(arq::FocusCommit::of(serial)->store().stored());
    QVERIFY(h.w()->storeOpenValues(true));
    QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'\n')));
    const QString colt = QString::number(d.colt);
    QCOMPARE(h.scalar("SELECT SerialNo FROM Firearm WHERE seqKey = " + colt).value().toString(), QStringLiteral("SN-HELD-9"));
    QCOMPARE(h.scalar("SELECT PersonSeqKey FROM Receipt WHERE ItemSeqKey = " + colt).value().toLongLong(), d.maryJones);
    QCOMPARE(h.scalar("SELECT Street1 FROM Person WHERE seqKey = " + QString::number(d.johnSmith1)).value().toString(),
             QStringLiteral("12 Held Rd"));
    QCOMPARE(h.scalar("SELECT Street1 FROM Person WHERE seqKey = " + QString::number(d.maryJones)).value().toString(),
             QStringLiteral("7 Elm St"));
    QCOMPARE(names->currentText().trimmed(), chosen.trimmed());
}

QTEST_MAIN(TestPendingValues)
#include "tst_pending_values.moc"
