// The person lists of the party tabs: display names, the name and
// business-name combo boxes, the person caches and row numbers.
#include "app/run_session.h"
#include "transactions/person_fixture.h"
#include "transactions/person_lists.h"
#include "transactions/rules/person_match.h"
#include "platform/prompt.h"
#include <QComboBox>
#include <QtTest>

using namespace arqtest;

namespace {

// Copies the texts in list order, so one comparison covers the order and number of entries as well
// as their wording.
QStringList entries(const QComboBox& c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemText(i);
    return out;
}

// The two combo boxes of one tab, built without a form. A test that needs two tabs makes two of
// these, so neither can influence the lists of the other.
struct Tab {
    QComboBox name;
    QComboBox busName;
    Tab()
    {
        // setEditText has an effect only on an editable combo box, and the tests about shown texts
        // rely on it.
        name.setEditable(true);
        busName.setEditable(true);
    }
};

} // namespace

// Each test fills its own PersonDb, so no keys or positions carry over. Row numbers count from 1
// in the opened Person recordset, and the same number indexes the person cache. With the fixture's
// nine persons, acme is row 1, adams row 3 and zeller row 9.
class TestPersonLists : public QObject {
    Q_OBJECT
private slots:
    void displayName_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("expected");
        // The text joins last, prefix, first, middle initial and suffix with a comma and a blank.
        // Missing parts stay as empty places, so four separators are always expected: Smith
        // without prefix and suffix still ends in a comma and a blank.
        QTest::newRow("Null prefix and suffix") << "smith" << "Smith, , John, Q, ";
        // The stored last name ends in two blanks. They stay in front of the comma, which keeps
        // this text different from that of the other John Smith.
        QTest::newRow("values as stored") << "smith2" << "smith  , , John, Q, ";
        QTest::newRow("prefix") << "brown" << "Brown, Mrs., Alice, , ";
        QTest::newRow("suffix") << "zeller" << "Zeller, , Bob, , Jr.";
        QTest::newRow("all Nulls but the first and last") << "jones" << "Jones, , Mary, , ";
        // Without any personal name only the four separators remain; the business name does not
        // appear in this text.
        QTest::newRow("business only") << "acme" << ", , , , ";
        QTest::newRow("blank names") << "blank" << "  , ,  , , ";
    }

    void displayName()
    {
        QFETCH(QString, person);
        QFETCH(QString, expected);
        PersonDb db;
        const People p = addPeople(db);
        db.openPersons();
        // The data rows are built before any database exists, so they name a person by a word.
        // This table turns the word into the key that was given out on insertion.
        const QHash<QString, qint64> keys = p.byName();
        arq::ScriptedPrompts prompts;
        QCOMPARE(arq::personDisplayName(&db.persons(), QVariant(keys.value(person))), expected);
        // The look-up also moves the recordset: afterwards it stands on the person asked for.
        QCOMPARE(db.persons().value("seqKey").toLongLong(), keys.value(person));
        QVERIFY(prompts.shown().isEmpty());
    }

    void displayNameOfAMissingPerson_data()
    {
        QTest::addColumn<QVariant>("key");
        QTest::newRow("no row with the key") << QVariant(qint64(999));
        // An invalid QVariant stands for a key that was never set. It has to end the same way as a
        // key that no row has.
        QTest::newRow("no key") << QVariant();
    }

    void displayNameOfAMissingPerson()
    {
        QFETCH(QVariant, key);
        PersonDb db;
        addPeople(db);
        db.openPersons();
        arq::ScriptedPrompts prompts;
        // QString() compares equal to any empty string, so this accepts a null string as well as
        // an empty one.
        QCOMPARE(arq::personDisplayName(&db.persons(), key), QString());
        // A failed QCOMPARE leaves the test function, so last() below is reached only when there
        // is a prompt to look at.
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.last().title, arq::applicationTitle());
        QVERIFY(!prompts.last().text.isEmpty());
    }

    void displayNameOfA64BitKey()
    {
        PersonDb db;
        // 6000000000 is above 4294967296, the number of values 32 bits can hold. A key narrowed to
        // 32 bits on the way would become 1705032704 and find nobody.
        const qint64 key = db.add({"Far", "Away", "", "", "", "", "", ""}, 6000000000LL);
        db.openPersons();
        QCOMPARE(arq::personDisplayName(&db.persons(), QVariant(key)), QString("Far, , Away, , "));
    }

    void listsOfEachTab()
    {
        PersonDb db;
        addPeople(db);
        db.openPersons();
        Tab rec, disp;
        arq::PersonCache recCache, dispCache;
        // The flag after the name box selects the order: false keeps the recordset's order, true
        // sorts the entries by their text. Both calls use the same recordset, so the second also
        // shows that an earlier fill does not disturb a later one.
        arq::fillPersonLists(db.persons(), {&rec.name, false, &rec.busName, {}, {}}, recCache);
        // Nine persons give seven names, as acme and the blank-name row get no entry. The two
        // orders differ at the Smiths: ignoring case, the texts first differ after "smith", where
        // a blank sorts before a comma, so "smith  ," precedes "Smith,".
        arq::fillPersonLists(db.persons(), {&disp.name, true, &disp.busName, {}, {}}, dispCache);

        // Receipt: the order of the Person recordset (last, first, business name).
        QCOMPARE(entries(rec.name), (QStringList{"Adams, , Zed, , ", "Brown, Mrs., Alice, , ", "Jones, , Mary, , ",
                                                 "Smith, , John, Q, ", "smith  , , John, Q, ",
                                                 "Van  Dyke, , Pete, , ", "Zeller, , Bob, , Jr."}));
        // Disposition: the same entries alphabetically by their text, letter case ignored.
        QCOMPARE(entries(disp.name), (QStringList{"Adams, , Zed, , ", "Brown, Mrs., Alice, , ", "Jones, , Mary, , ",
                                                  "smith  , , John, Q, ", "Smith, , John, Q, ",
                                                  "Van  Dyke, , Pete, , ", "Zeller, , Bob, , Jr."}));
        // The two texts differ only in letter case and a closing blank, yet both are listed:
        // entries are kept as stored and not merged.
        QCOMPARE(entries(rec.busName), (QStringList{"Acme Arms", "ACME ARMS "}));
        QCOMPARE(entries(disp.busName), entries(rec.busName));
    }

    void cacheRowsFollowThePersonRecordset()
    {
        PersonDb db;
        const People p = addPeople(db);
        db.openPersons();
        Tab rec;
        arq::PersonCache cache;
        arq::fillPersonLists(db.persons(), {&rec.name, false, &rec.busName, {}, {}}, cache);

        QCOMPARE(cache.size(), 10);   // row 0 and one row per person
        QCOMPARE(cache[0], arq::PersonCacheRow{});
        // The blank-name row has no entry but keeps its cache row.
        QCOMPARE(cache[db.rowOfKey(p.blank)][arq::CacheLastName], QString("  "));
        // Slot 0 of a cache row stays empty. Slots 1 to 8 hold last name, first name, business
        // name, street, licence, prefix, middle initial and suffix, and a Null column is held as
        // an empty string.
        QCOMPARE(cache[db.rowOfKey(p.acme)],
                 (arq::PersonCacheRow{"", "", "", "Acme Arms", "1 Main St", "", "", "", ""}));
        QCOMPARE(cache[db.rowOfKey(p.zeller)],
                 (arq::PersonCacheRow{"", "Zeller", "Bob", "", "4 Pine", "5-55-555-01", "", "", "Jr."}));
        // A cache row holds what findPerson needs to find its person again.
        for (qint64 i = 1; i < cache.size(); ++i) {
            const arq::PersonCacheRow& r = cache[i];
            // findPerson takes a licence match before a name match. Zeller has the same licence as
            // Brown, who is listed earlier, so this row's values lead to Brown's row.
            if (i == db.rowOfKey(p.zeller))
                continue;   // shares its licence with a person listed earlier
            const arq::db::ReadResult<qint64> found =
                arq::findPerson(db.persons(), r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
            QVERIFY(found.found());
            QCOMPARE(found.value(), i);
        }
    }

    void fillingKeepsTheShownTextsAndFindsTheShownPerson()
    {
        PersonDb db;
        const People p = addPeople(db);
        db.openPersons();
        Tab rec;
        // The texts are set before the lists are filled, as when a tab already shows a person and
        // its lists are built again.
        rec.name.setEditText("Smith, , John, Q, ");
        rec.busName.setEditText("Gone Trading Co");
        arq::PersonCache cache;
        const qint64 row = arq::fillPersonLists(db.persons(), {&rec.name, false, &rec.busName, "22 Elm St", ""},
                                                cache);
        QCOMPARE(rec.name.currentText(), QString("Smith, , John, Q, "));
        QCOMPARE(rec.busName.currentText(), QString("Gone Trading Co"));
        // The name and street fit smith2, but the business name shown counts too, so the whole
        // does not match.
        QCOMPARE(row, qint64(-1));   // the business name shown is nobody's

        rec.busName.setEditText("");
        const qint64 row2 = arq::fillPersonLists(db.persons(), {&rec.name, false, &rec.busName, "22 Elm St", ""},
                                                 cache);
        // Two John Q Smiths fit the name; the street decides, as 22 Elm St belongs to smith2 and
        // 10 Oak Rd to the other. The match ignores the closing blanks of the stored last name.
        QCOMPARE(row2, db.rowOfKey(p.smith2));
        QCOMPARE(cache[row2][arq::CacheStreet1], QString("22 Elm St"));

        // A business found by its licence, whatever its street.
        rec.name.setEditText("");
        rec.busName.setEditText("ACME ARMS ");
        QCOMPARE(arq::fillPersonLists(db.persons(), {&rec.name, false, &rec.busName, "", "7-77"}, cache),
                 db.rowOfKey(p.adams));
    }

    void fillingEmitsNoChoice()
    {
        PersonDb db;
        addPeople(db);
        db.openPersons();
        Tab rec;
        // The underscore is needed because Qt defines the plain word as a macro.
        int signals_ = 0;
        // The slots are connected before the fill. A signal sent while the entries are added would
        // look like a choice made by the user.
        connect(&rec.name, &QComboBox::currentIndexChanged, this, [&] { ++signals_; });
        connect(&rec.name, &QComboBox::activated, this, [&] { ++signals_; });
        arq::PersonCache cache;
        arq::fillPersonLists(db.persons(), {&rec.name, false, &rec.busName, {}, {}}, cache);
        QCOMPARE(signals_, 0);
    }

    void emptyPersonTable()
    {
        PersonDb db;
        db.openPersons();
        Tab rec;
        // The cache starts with two rows to show that a fill replaces old content: only row 0 is
        // left when there are no persons.
        arq::PersonCache cache{arq::PersonCacheRow{}, arq::PersonCacheRow{}};
        QCOMPARE(arq::fillPersonLists(db.persons(), {&rec.name, false, &rec.busName, {}, {}}, cache), qint64(-1));
        QCOMPARE(cache.size(), 1);
        QCOMPARE(rec.name.count(), 0);
        QCOMPARE(rec.busName.count(), 0);
    }

    void listsAndRowFindersWriteNothing()
    {
        PersonDb db;
        const People p = addPeople(db);
        db.openPersons();
        const QString before = db.dump();
        Tab rec;
        arq::PersonCache cache;
        arq::fillPersonLists(db.persons(), {&rec.name, true, &rec.busName, {}, {}}, cache);
        // findPartyRow trims the text it is given in place, hence a variable and not a literal.
        // The closing blank of the last separator goes too, and the shortened text must still find
        // Jones.
        QString shown = "  Jones, , Mary, ,  ";
        const arq::db::ReadResult<qint64> row = arq::findPartyRow(db.persons(), shown, "", "", "");
        QCOMPARE(shown, QString("Jones, , Mary, ,"));
        QVERIFY(row.found());
        QCOMPARE(row.value(), db.rowOfKey(p.jones));
        QCOMPARE(db.dump(), before);
    }
};

// The combo boxes are widgets and need a QApplication, which QTEST_MAIN creates when Qt Widgets is
// in use. The moc file is included after it because the class is defined in this source file and
// not in a header.
QTEST_MAIN(TestPersonLists)
#include "tst_person_lists.moc"
