// The compact list of the item selector: read from the items' key and
// caption columns alone, it lists the captions a read of every whole row
// gives, in the same order (namesakes, letter case, Null parts, text beyond
// ASCII), and keeps that order through inserts and removals.
#include "app/run_session.h"
#include "lookups/combo_lists.h"
#include "lookups/rules/item_caption.h"
#include "lookups/rules/item_caption_list.h"
#include "main_window/item_selector.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/databases.h"
#include "support/fixtures.h"

#include <QtTest>

using arq::ItemCaptionList;

namespace {

// The captions as a read of every whole row and the sort of a string list
// give them.
QStringList fullRead(arq::db::Connection& conn)
{
    arq::db::Recordset rs;
    if (rs.open(conn, QStringLiteral("Select * From Firearm Order by Manufacturer")).failed())
        return {};
    arq::ItemSelectorEntries entries = arq::buildItemSelectorEntries(rs);
    arq::sortWithoutLetterCase(entries.captions);
    return entries.captions;
}

QStringList captionsOf(const ItemCaptionList& list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.size(); ++i)
        out << list.caption(i);
    return out;
}

// Items that test the order: namesakes, letter case, Null and empty parts,
// blanks and punctuation, letters beyond ASCII.
const char* const kItems[][6] = {
    {"Colt", "Python", "Revolver", ".357", "A1", nullptr},
    {"colt", "Python", "Revolver", ".357", "A1", nullptr},
    {"COLT", "python", "Revolver", ".357", "a1", "Century"},
    {"Colt", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Colt", "", "Rifle", "", "", ""},
    {"Colt A", "B", nullptr, nullptr, nullptr, nullptr},
    {"Colt", "Z", nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Ölbrenner", "Mk I", nullptr, nullptr, nullptr, nullptr},
    {"ölbrenner", "mk i", nullptr, nullptr, nullptr, nullptr},
    {"Zastava", "M70", "Rifle", "7.62x39", "Z-1", nullptr},
    {"Émile", "Á", nullptr, nullptr, nullptr, nullptr},
    {"_under", "!bang", nullptr, nullptr, nullptr, nullptr},
    {"New Item", nullptr, nullptr, nullptr, nullptr, nullptr},
};

} // namespace

class TestItemCaptionList : public QObject {
    Q_OBJECT
private slots:
    void readEqualsTheFullRead();
    void keepsTheOrderThroughChanges();
    void findsAndSearches();
    void longListAgreesWithPlainOrderAndSearch();
    void listLongEnoughForRunsSortsAsOneSort();
    void lettersNeighboursSortAsPlainOrder();
    void emptyTable();
};

void TestItemCaptionList::readEqualsTheFullRead()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(fx.openConnections());
    arq::db::Connection& conn = *fx.databases().adoMainConn;
    for (const auto& item : kItems) {
        QVariantList values;
        for (const char* v : item)
            values << (v ? QVariant(QString::fromUtf8(v)) : QVariant());
        QVERIFY(conn.execute(QStringLiteral("INSERT INTO Firearm (Manufacturer, Model, Type, CalOrGauge, SerialNo, "
                                            "Importer) VALUES (?, ?, ?, ?, ?, ?)"),
                             values));
    }
    // Keys of several lengths: 9 and 10 sort as text, by their digits.
    QVERIFY(conn.execute(QStringLiteral("INSERT INTO Firearm (seqKey, Manufacturer) VALUES (5000000000, 'Colt')")));
    const qint64 before = conn.scalar(QStringLiteral("SELECT total_changes()")).value().toLongLong();

    ItemCaptionList list;
    QVERIFY(list.read(conn).found());
    const QStringList expected = fullRead(conn);
    QCOMPARE(expected.size(), qsizetype(fx.data.items.size() + std::size(kItems) + 1));
    QCOMPARE(captionsOf(list), expected);
    for (qsizetype i = 0; i < list.size(); ++i)
        QCOMPARE(list.key(i), arq::keyOfItemCaption(list.caption(i)).value_or(-1));
    QCOMPARE(list.maxKey(), qint64(5000000000));
    // Reading writes nothing.
    QCOMPARE(conn.scalar(QStringLiteral("SELECT total_changes()")).value().toLongLong(), before);

    // The same list made from the captions themselves, in any order.
    QStringList shuffled = expected;
    std::reverse(shuffled.begin(), shuffled.end());
    ItemCaptionList assigned;
    assigned.assign(shuffled);
    QCOMPARE(captionsOf(assigned), expected);
}

void TestItemCaptionList::keepsTheOrderThroughChanges()
{
    QStringList captions;
    for (int i = 0; i < 40; ++i)
        captions << QStringLiteral("%1 Model  Rifle   (Bar Code = %2)")
                        .arg(QLatin1String(i % 3 == 0 ? "colt" : i % 3 == 1 ? "Colt" : "Ölbrenner"))
                        .arg(i + 1);
    ItemCaptionList list;
    list.assign(captions);
    QStringList expected = captions;
    arq::sortWithoutLetterCase(expected);
    QCOMPARE(captionsOf(list), expected);

    const QStringList added = {QStringLiteral("New Item      (Bar Code = 41)"), QStringLiteral("aaa      (Bar Code = 42)"),
                               QStringLiteral("zzz      (Bar Code = 43)"), QStringLiteral("COLT Model  Rifle   (Bar Code = 44)"),
                               QStringLiteral("ölbrenner      (Bar Code = 45)")};
    for (const QString& c : added) {
        const qsizetype at = list.insert(c);
        expected << c;
        arq::sortWithoutLetterCase(expected);
        QCOMPARE(captionsOf(list), expected);
        QCOMPARE(list.caption(at), c);
        QCOMPARE(list.key(at), arq::keyOfItemCaption(c).value_or(-1));
    }
    // Removals, enough to make the list drop the text it no longer needs.
    while (list.size() > 3) {
        const QString victim = list.caption(list.size() / 2);
        list.removeAt(list.find(victim));
        expected.removeOne(victim);
        QCOMPARE(captionsOf(list), expected);
    }
}

void TestItemCaptionList::findsAndSearches()
{
    ItemCaptionList list;
    list.assign({QStringLiteral("Colt  (Bar Code = 1)"), QStringLiteral("colt  (Bar Code = 2)"),
                 QStringLiteral("New Item  (Bar Code = 3)"), QStringLiteral("Ölbrenner New Item  (Bar Code = 4)")});
    QCOMPARE(list.find(QStringLiteral("colt  (Bar Code = 2)")), qsizetype(1));
    QCOMPARE(list.find(QStringLiteral("COLT  (Bar Code = 2)")), qsizetype(-1));   // letter case counts
    QCOMPARE(list.find(QStringLiteral("Ölbrenner New Item  (Bar Code = 4)")), qsizetype(3));
    QCOMPARE(list.firstContaining(QStringLiteral("New Item")), qsizetype(2));
    QCOMPARE(list.firstContaining(QStringLiteral("New Item"), 2), qsizetype(-1));
    QCOMPARE(list.firstContaining(QStringLiteral("brenner New")), qsizetype(3));
    QCOMPARE(list.firstContaining(QStringLiteral("new item")), qsizetype(-1));
    QCOMPARE(list.firstContaining(QString()), qsizetype(0));
}

// A list long enough that sorting and searching take their quick paths:
// short captions and captions that begin one another (within and beyond
// eight bytes), letter case, text beyond ASCII; a searched text that runs
// across two neighbouring captions, one left only in a removed caption, and
// one that stands in every caption.
void TestItemCaptionList::longListAgreesWithPlainOrderAndSearch()
{
    const QStringList stems = {QStringLiteral("A"), QStringLiteral("a "), QStringLiteral("Colt"), QStringLiteral("COLT "),
                               QStringLiteral("Colt Python"), QStringLiteral("colt python 357"), QStringLiteral("Colt Pytho"),
                               QStringLiteral("Ölbrenner"), QStringLiteral("ölbrenner x"), QStringLiteral("Zz"),
                               QStringLiteral("Remington 870"), QStringLiteral("Remington 8700")};
    QStringList captions;
    for (int i = 0; i < 6000; ++i)
        captions << stems[i % stems.size()] + QStringLiteral(" (Bar Code = %1)").arg(6000 - i);
    captions << stems << QStringLiteral("Colt Py") << QStringLiteral("Colt Pyt") << QStringLiteral("Colt Pyth");
    ItemCaptionList list;
    list.assign(captions);
    QStringList expected = captions;
    arq::sortWithoutLetterCase(expected);
    QCOMPARE(captionsOf(list), expected);

    const QString removed = QStringLiteral("Gone Maker (Bar Code = 7000)");
    list.insert(removed);
    list.insert(QStringLiteral("Last (Bar Code = 7001)"));
    list.removeAt(list.find(removed));
    auto plain = [&](const QString& text, qsizetype count) {
        const qsizetype n = count < 0 ? list.size() : std::min(count, list.size());
        for (qsizetype i = 0; i < n; ++i)
            if (list.caption(i).contains(text))
                return i;
        return qsizetype(-1);
    };
    const QStringList searched = {QStringLiteral("Python 357"), QStringLiteral("python 357"), QStringLiteral("= 42)"),
                                  QStringLiteral(")Colt"), QStringLiteral("Gone Maker"), QStringLiteral("Bar Code"),
                                  QStringLiteral("brenner x (Bar"), QStringLiteral("Last")};
    for (const QString& text : searched)
        for (qsizetype count : {qsizetype(-1), qsizetype(5000), list.size() / 2})
            QCOMPARE(list.firstContaining(text, count), plain(text, count));
}

// A list long enough to be sorted in runs at once: captions equal but for
// letter case stand in different runs and keep the order they were given
// in, as one stable sort keeps them.
void TestItemCaptionList::listLongEnoughForRunsSortsAsOneSort()
{
    const QStringList stems = {QStringLiteral("colt python (Bar Code = 7)"), QStringLiteral("Colt Python (Bar Code = 7)"),
                               QStringLiteral("COLT PYTHON (Bar Code = 7)"), QStringLiteral("Ölbrenner (Bar Code = 9)"),
                               QStringLiteral("ölbrenner (Bar Code = 9)"), QStringLiteral("Remington 870 (Bar Code = %1)"),
                               QStringLiteral("A")};
    QStringList captions;
    for (int i = 0; i < 100000; ++i) {
        const QString stem = stems[(i * 7 + i / 1000) % stems.size()];
        captions << (stem.contains(QLatin1String("%1")) ? stem.arg(i % 5000) : stem);
    }
    ItemCaptionList list;
    list.assign(captions);
    QStringList expected = captions;
    arq::sortWithoutLetterCase(expected);
    QCOMPARE(captionsOf(list), expected);
}

// Captions made of the letters and the marks that stand next to them in
// ASCII ('@' before 'A', '[' after 'Z', '`' before 'a', '{' after 'z'), in
// long common beginnings and at every place of the text: the order is the
// plain order with letter case ignored, wherever the first difference lies.
void TestItemCaptionList::lettersNeighboursSortAsPlainOrder()
{
    const QString marks = QStringLiteral("@AZ[`az{_ 0");
    QStringList captions;
    quint32 seed = 12345;
    auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int i = 0; i < 20000; ++i) {
        QString caption = QStringLiteral("Common beginning ").left(int(next(18)));
        const int length = int(next(24));
        for (int c = 0; c < length; ++c)
            caption += marks.at(int(next(quint32(marks.size()))));
        captions << caption;
    }
    ItemCaptionList list;
    list.assign(captions);
    QStringList expected = captions;
    std::stable_sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(captionsOf(list), expected);
}

void TestItemCaptionList::emptyTable()
{
    arqtest::CollectionFixture fx;
    QVERIFY(fx.ok());
    QVERIFY(fx.openConnections());
    QVERIFY(fx.databases().adoMainConn->execute(QStringLiteral("DELETE FROM Firearm")));
    ItemCaptionList list;
    list.assign({QStringLiteral("x (Bar Code = 1)")});
    QVERIFY(list.read(*fx.databases().adoMainConn).found());
    QCOMPARE(list.size(), qsizetype(0));
    QCOMPARE(list.maxKey(), qint64(0));
}

QTEST_MAIN(TestItemCaptionList)
#include "tst_item_caption_list.moc"
