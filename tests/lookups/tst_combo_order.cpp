// The order of sorted combo boxes and the look-ups in them: the sort with its
// folded keys gives the order of the comparison without letter case; an
// entry inserted or removed in place keeps that order; the look-up of a text
// gives the first entry equal to it, also after the entries changed.
#include "lookups/combo_lists.h"
#include "lookups/rules/item_caption.h"

#include <QApplication>
#include <QComboBox>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

namespace {

QStringList entriesOf(const QComboBox& c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemText(i);
    return out;
}

QStringList mixedTexts(int n, quint32 seed)
{
    const QStringList parts = {"colt", "Colt", "COLT", "a", "A", "ab", " ", "Ölbrenner", "oel", "éclair", "Eclair",
                               "straße", "STRASSE", "9", "10", "(Bar Code = 1)", "z", "Z", "_", "~", "ǅ", "ǆ"};
    QRandomGenerator gen(seed);
    QStringList out;
    for (int i = 0; i < n; ++i) {
        QString s;
        for (int k = gen.bounded(1, 4); k > 0; --k)
            s += parts[gen.bounded(int(parts.size()))];
        out << s;
    }
    return out;
}

} // namespace

class TestComboOrder : public QObject {
    Q_OBJECT
private slots:
    void sortOrdersAsTheComparison();
    void entriesInsertedAndRemovedInPlace();
    void lookupGivesFirstEqualEntry();
    void firstCaptionContainingAsContains();
};

void TestComboOrder::sortOrdersAsTheComparison()
{
    for (quint32 seed : {1u, 2u, 3u}) {
        const QStringList texts = mixedTexts(2000, seed);
        QStringList expected = texts;
        std::stable_sort(expected.begin(), expected.end(), arq::lessWithoutLetterCase);
        QStringList sorted = texts;
        arq::sortWithoutLetterCase(sorted);
        QCOMPARE(sorted, expected);
    }
}

void TestComboOrder::entriesInsertedAndRemovedInPlace()
{
    QComboBox combo;
    const QStringList texts = mixedTexts(300, 7);
    QStringList first = texts.mid(0, 150);
    arq::replaceComboEntries(&combo, first, true);
    QStringList expected = first;
    for (const QString& t : texts.mid(150)) {
        arq::insertSortedEntry(&combo, t);
        expected.append(t);
    }
    std::stable_sort(expected.begin(), expected.end(), arq::lessWithoutLetterCase);
    // Equal entries (without letter case) may stand in another order: compare
    // each entry's place among the entries not equal to it.
    const QStringList shown = entriesOf(combo);
    QCOMPARE(shown.size(), expected.size());
    for (int i = 1; i < shown.size(); ++i)
        QVERIFY2(!arq::lessWithoutLetterCase(shown[i], shown[i - 1]), qPrintable(shown[i]));
    QStringList a = shown, b = expected;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    QCOMPARE(a, b);

    // Found exactly (letter case counting), then removed.
    for (const QString& t : texts.mid(0, 40)) {
        const int at = arq::findSortedEntry(&combo, t);
        QVERIFY(at >= 0);
        QCOMPARE(combo.itemText(at), t);
        QCOMPARE(at, int(entriesOf(combo).indexOf(t)));
        QVERIFY(arq::removeSortedEntry(&combo, t));
    }
    QCOMPARE(combo.count(), 260);
    QCOMPARE(arq::findSortedEntry(&combo, QStringLiteral("no such entry")), -1);
    QVERIFY(!arq::removeSortedEntry(&combo, QStringLiteral("no such entry")));
    // The current entry stays the current entry through an insert before it.
    combo.setCurrentIndex(100);
    const QString current = combo.currentText();
    arq::insertSortedEntry(&combo, QString());
    QCOMPARE(combo.itemText(0), QString());
    QCOMPARE(combo.currentText(), current);
}

void TestComboOrder::lookupGivesFirstEqualEntry()
{
    QComboBox combo;
    combo.setEditable(true);
    arq::replaceComboEntries(&combo, {"b", "a", "B", "a", "c"}, false);
    QCOMPARE(arq::findComboEntry(&combo, QStringLiteral("a")), 1);
    QCOMPARE(arq::findComboEntry(&combo, QStringLiteral("B")), 2);
    QCOMPARE(arq::findComboEntry(&combo, QStringLiteral("A")), -1);
    arq::setComboText(&combo, QStringLiteral("c"));
    QCOMPARE(combo.currentIndex(), 4);
    // Changed entries are looked up as they now stand.
    arq::replaceComboEntries(&combo, {"c", "d"}, false);
    QCOMPARE(arq::findComboEntry(&combo, QStringLiteral("c")), 0);
    QCOMPARE(arq::findComboEntry(&combo, QStringLiteral("a")), -1);
    combo.model()->insertRow(0);
    combo.model()->setData(combo.model()->index(0, 0), QStringLiteral("d"));
    QCOMPARE(arq::findComboEntry(&combo, QStringLiteral("d")), 0);
    QCOMPARE(arq::findComboEntry(&combo, QStringLiteral("c")), 1);
    combo.model()->removeRow(1);
    QCOMPARE(arq::findComboEntry(&combo, QStringLiteral("c")), -1);
    arq::setComboText(&combo, QStringLiteral("typed"));
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(arq::comboText(&combo), QStringLiteral("typed"));

    // A combo box filled otherwise is looked up all the same.
    QComboBox plain;
    plain.addItems({"x", "y", "x"});
    QCOMPARE(arq::findComboEntry(&plain, QStringLiteral("x")), 0);
    QCOMPARE(arq::findComboEntry(&plain, QStringLiteral("y")), 1);
}

// The search for the first caption holding a text finds what a walk with
// QString::contains finds, for texts at the start, inside, at the end, in
// none, repeated first characters and the empty text.
void TestComboOrder::firstCaptionContainingAsContains()
{
    const QStringList captions = mixedTexts(3000, 11)
        + QStringList{"New Ite", "NNew Item", "xNew Item", "New Item  (Bar Code = 5)", "colt New Item"};
    const QStringList texts = {"New Item", "New Item  (Bar Code = 5)", "colt", "COLT", "Colt Colt", "a", "ǅ",
                               "(Bar Code = 1)", "1)", "straßeStraße", "NN", "missing", ""};
    for (const QString& text : texts) {
        qsizetype walked = -1;
        for (qsizetype i = 0; i < captions.size() && walked < 0; ++i)
            if (captions[i].contains(text))
                walked = i;
        QCOMPARE(arq::firstCaptionContaining(captions, text), walked);
        QCOMPARE(arq::firstCaptionContaining(captions.mid(walked + 1), text),
                 walked < 0 ? qsizetype(-1) : [&] {
                     for (qsizetype i = walked + 1; i < captions.size(); ++i)
                         if (captions[i].contains(text))
                             return i - walked - 1;
                     return qsizetype(-1);
                 }());
    }
    QCOMPARE(arq::firstCaptionContaining({}, QString()), qsizetype(-1));
    // Only the first count captions are searched.
    const qsizetype last = captions.size() - 1;   // "colt New Item"
    QCOMPARE(arq::firstCaptionContaining(captions, "colt New Item"), last);
    QCOMPARE(arq::firstCaptionContaining(captions, "colt New Item", last), qsizetype(-1));
    QCOMPARE(arq::firstCaptionContaining(captions, "colt New Item", last + 1), last);
    QCOMPARE(arq::firstCaptionContaining(captions, "colt New Item", last + 5), last);
    QCOMPARE(arq::firstCaptionContaining(captions, QString(), 0), qsizetype(-1));
}

QTEST_MAIN(TestComboOrder)
#include "tst_combo_order.moc"
