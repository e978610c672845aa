// A value the owner typed belongs to its window until it is stored. While
// another program (a real process) reads the collection, a value left in a
// field is refused and told once; it stays shown and pending wherever the
// focus goes, and the main window's close asks for it again: refused again,
// the close stops and names it with its item; the reader gone, it is stored.
// Every window hands its refusal back to the close (the Pictures note, the
// Disposition's D. O. B., a custom field box) rather than telling it and
// letting the end go on. The values pending at the close share one wait for
// the reader and one message naming them all.
#include "custom_fields/custom_field_windows.h"
#include "core/current_item.h"
#include "core/rules/field_writes.h"
#include "main_window/description_page.h"
#include "main_window/tab_switch.h"
#include "main_window/tst_pictures_harness.h"
#include "platform/refused_value.h"
#include "platform/widgets/focus_commit.h"
#include "platform/widgets/nullable_date_picker.h"
#include "support/description_controls.h"
#include "support/outside_sqlite.h"
#include "support/party_controls.h"
#include "transactions/party_page.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using picturestest::PicturesHarness;

namespace {

// The item caption as the messages name it.
QString itemOf(frmCollection* w)
{
    return w->currentItem().caption().trimmed();
}

// The one message of a value refused because another program held the
// collection, as the field tells it when it is left.
QString refusedWhenLeft(const QString& what, const QString& item)
{
    return what + QStringLiteral(" (item \"") + item
        + QStringLiteral("\") was not saved.\nThe collection is in use by another program.\nYour entry is still shown: "
                         "it is saved when you press Enter or leave it again, or at Exit.");
}

// A value as the close's message names it: "SN-7" in Serial No. (item ...).
QString valueIn(const QString& typed, QString place)
{
    if (place.startsWith(QLatin1String("The ")))
        place[0] = u't';
    return u'"' + typed + QStringLiteral("\" in ") + place;
}

// The close's message naming the values another program's hold kept.
QString refusedAtExit(const QStringList& places)
{
    const QString lead = places.size() == 1
        ? places.first() + QStringLiteral(" was not saved.\n")
        : QStringLiteral("These values were not saved:\n") + places.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return lead + QStringLiteral("The collection is in use by another program.  Arquebel stays open: try Exit again "
                                 "when that program has finished with it.");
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

} // namespace

class TestPendingValues : public QObject {
    Q_OBJECT
private slots:
    void keptUntilStored_data();
    void keptUntilStored();
    void oneWaitOneMessage();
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
    for (const QString hold : {QStringLiteral("reader"), QStringLiteral("writer")}) {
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
    const QString before = h.scalar(QString(stored).replace(u'?', QString::number(key))).toString();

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
    QCOMPARE(h.prompts.texts(),
             QStringList{refusedAtExit({valueIn(shown, what + QStringLiteral(" (item \"") + caption + u'"' + u')')})});
    QCOMPARE(shownIn(box), shown);

    // The other program gone, the row is as it was, and the next close
    // stores the value, telling nothing.
    QVERIFY(other.end());
    QCOMPARE(h.scalar(QString(stored).replace(u'?', QString::number(key))).toString(), before);
    h.prompts.clear();
    const bool ended = h.w()->storeOpenValues(true);
    QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'\n')));
    QVERIFY(ended);
    const QString now = h.scalar(QString(stored).replace(u'?', QString::number(key))).toString();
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
    const QString item = QStringLiteral(" (item \"") + caption + QStringLiteral("\")");
    QCOMPARE(h.prompts.texts(),
             QStringList{refusedAtExit({valueIn(QStringLiteral("SN-HELD-7"), QStringLiteral("Serial No.") + item),
                                        valueIn(QStringLiteral("Barrel Length"), QStringLiteral("Custom Field 1 Heading")),
                                        valueIn(QStringLiteral("Engraved side"),
                                                QStringLiteral("The picture note and date") + item)})});
    QCOMPARE(shownIn(serial), QStringLiteral("SN-HELD-7"));
    QCOMPARE(headings->txtCustomHeading[0]->text(), QStringLiteral("Barrel Length"));
    QCOMPARE(shownIn(note), QStringLiteral("Engraved side"));
    QVERIFY(reader.end());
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
    QCOMPARE(h.scalar("SELECT SerialNo FROM Firearm WHERE seqKey = " + colt).toString(), QStringLiteral("SN-HELD-9"));
    QCOMPARE(h.scalar("SELECT PersonSeqKey FROM Receipt WHERE ItemSeqKey = " + colt).toLongLong(), d.maryJones);
    QCOMPARE(h.scalar("SELECT Street1 FROM Person WHERE seqKey = " + QString::number(d.johnSmith1)).toString(),
             QStringLiteral("12 Held Rd"));
    QCOMPARE(h.scalar("SELECT Street1 FROM Person WHERE seqKey = " + QString::number(d.maryJones)).toString(),
             QStringLiteral("7 Elm St"));
    QCOMPARE(names->currentText().trimmed(), chosen.trimmed());
}

QTEST_MAIN(TestPendingValues)
#include "tst_pending_values.moc"
