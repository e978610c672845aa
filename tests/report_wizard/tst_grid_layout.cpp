// How a printed grid is cut into column bands and row pages, how a cell's
// text is broken into lines, wrapped and fitted, the margins typed in the print panel and the header-click
// sort order: the rules alone, on the printed examples.
#include "report_wizard/rules/grid_layout.h"

#include <QtTest>

using namespace arq;

// Checks the arithmetic of grid printing and a few text rules without a printer, font or window.
// Columns are cut into bands and rows into pages, both as ranges that count from 1 and include
// their last item; GridPageLayout then combines the two into numbered pages. Text measuring is
// passed in as a function, so the tests can give each UTF-16 unit a width of 100 and work out the
// results by hand. Most rules are fed from data tables, the others from worked examples in the
// test itself.
class TestGridLayout : public QObject {
    Q_OBJECT
private slots:
    void bands_data();
    void bands();
    void narrowsColumnWiderThanThePage();
    void rowPagesOnTheExample();
    void pageNumbersRunBandByBand();
    void noRowsGivesOnePage();
    void rowsBeyondSixteenBits();
    void rowsOfDifferentHeights();
    void cellLines_data();
    void cellLines();
    void fitsCellText_data();
    void fitsCellText();
    void wrapsCellText_data();
    void wrapsCellText();
    void marginsClamp_data();
    void marginsClamp();
    void sortToggle();
};

// A column joins the current band while the sum still fits. In the first row 5000 + 5000 = 10000
// fits in 12000, but a third 5000 makes 15000 and opens band two; in the second row the extra 2000
// joins it there, at 7000.
void TestGridLayout::bands_data()
{
    QTest::addColumn<QVector<int>>("widths");
    QTest::addColumn<int>("printable");
    QTest::addColumn<QVector<qint64>>("bandEnds");   // last column of each band
    QTest::newRow("three of 5000 on 12000") << QVector<int>{5000, 5000, 5000} << 12000 << QVector<qint64>{2, 3};
    QTest::newRow("a fourth of 2000 joins the second band")
        << QVector<int>{5000, 5000, 5000, 2000} << 12000 << QVector<qint64>{2, 4};
    // The limit is inclusive: 6000 + 6000 equals 12000 and stays together, and even a width of 1
    // then starts a new band.
    QTest::newRow("a band may fill the width exactly") << QVector<int>{6000, 6000, 1} << 12000 << QVector<qint64>{2, 3};
    // Two columns of 7000 need 14000, so each of the 40 gets a band of its own and the band ends
    // run from 1 to 40.
    QTest::newRow("many narrow bands (no limit of 16)") << QVector<int>(40, 7000) << 12000
                                                        << [] { QVector<qint64> v; for (int i = 1; i <= 40; ++i) v << i; return v; }();
}

void TestGridLayout::bands()
{
    QFETCH(QVector<int>, widths);
    QFETCH(int, printable);
    QFETCH(QVector<qint64>, bandEnds);
    const QVector<BlockRange> b = columnBands(widths, printable);
    QCOMPARE(b.size(), bandEnds.size());
    // Each band has to start right after the end of the one before, so the loop catches gaps and
    // overlaps as well as wrong ends.
    qint64 first = 1;
    for (int i = 0; i < b.size(); ++i) {
        QCOMPARE(b[i].first, first);
        QCOMPARE(b[i].last, bandEnds[i]);
        first = bandEnds[i] + 1;
    }
}

// columnBands changes the caller's widths: a column wider than the page is cut to one less than
// the printable width, 15000 to 11999. Nothing fits beside it after that, since 2000 + 11999 and
// 11999 + 3000 both exceed 12000.
void TestGridLayout::narrowsColumnWiderThanThePage()
{
    QVector<int> widths{2000, 15000, 3000};
    const QVector<BlockRange> b = columnBands(widths, 12000);
    QCOMPARE(widths[1], 11999);
    QCOMPARE(b, (QVector<BlockRange>{{1, 1}, {2, 2}, {3, 3}}));
}

void TestGridLayout::rowPagesOnTheExample()
{
    int rowHeight = 300;
    // Header 180, rows 300, printable 1000: two rows a page (180 + 600 <= 1000 < 180 + 900).
    QCOMPARE(rowPages(10, rowHeight, 180, true, 1000),
             (QVector<BlockRange>{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}));
    // Without the header a page holds one row more.
    QCOMPARE(rowPages(10, rowHeight, 180, false, 1000), (QVector<BlockRange>{{1, 3}, {4, 6}, {7, 9}, {10, 10}}));
    // A row taller than the page is narrowed and prints one a page.
    int tall = 5000;
    // The row height is passed by reference and corrected for the caller, here from 5000 to 1000 -
    // 1 = 999. Code that draws the rows has to use the changed value.
    QCOMPARE(rowPages(2, tall, 180, false, 1000).size(), 2);
    QCOMPARE(tall, 999);
}

// Pages run through all rows of one band before the next band begins. Two bands of five row pages
// give 10 pages, and the first page of band two is 5 + 1 = 6.
void TestGridLayout::pageNumbersRunBandByBand()
{
    GridPageLayout layout;
    QVector<int> widths{5000, 5000, 5000};
    int rowHeight = 300;
    layout.bands = columnBands(widths, 12000);
    layout.rowPages = rowPages(10, rowHeight, 180, true, 1000);
    QCOMPARE(layout.pageCount(), 10);
    // The second band's first page is page 6 of 10.
    QCOMPARE(layout.pageNumber(2, 1), 6);
    // A block lists first and last column, then first and last row. Page 6 is column 3 with rows 1
    // to 2; page 5, the last of band one, is columns 1 to 2 with rows 9 to 10.
    QCOMPARE(layout.block(6), (PageBlock{3, 3, 1, 2}));
    QCOMPARE(layout.block(5), (PageBlock{1, 2, 9, 10}));
    QCOMPARE(pageFooterText(6, 10), QStringLiteral("Page 6 of 10"));
}

// A grid without rows still gets one page. Its range 1 to 0 ends before it starts, so a loop from
// first to last draws no row.
void TestGridLayout::noRowsGivesOnePage()
{
    int rowHeight = 300;
    QCOMPARE(rowPages(0, rowHeight, 180, true, 1000), (QVector<BlockRange>{{1, 0}}));
}

// 100000 is more than a 16-bit number can hold, so a narrow row counter would overflow before the
// last page.
void TestGridLayout::rowsBeyondSixteenBits()
{
    int rowHeight = 240;
    const QVector<BlockRange> pages = rowPages(100000, rowHeight, 180, true, 13680);
    QCOMPARE(pages.last().last, 100000);
    // The header leaves 13680 - 180 = 13500, and 13500 / 240 = 56.25, so 56 whole rows fit.
    QCOMPARE(pages.first(), (BlockRange{1, 56}));
}

void TestGridLayout::rowsOfDifferentHeights()
{
    // Rows of one height are cut as rowPages cuts them.
    int rowHeight = 300;
    // The height function receives the row number, which starts at 1; the varied one below
    // subtracts 1 to index its list.
    const auto same = [](qint64) { return 300; };
    QCOMPARE(rowPagesOfHeights(10, same, 180, true, 1000), rowPages(10, rowHeight, 180, true, 1000));
    QCOMPARE(rowPagesOfHeights(0, same, 180, true, 1000), (QVector<BlockRange>{{1, 0}}));
    // Row 3 is twice as tall (600): under the header and rows 1 and 2
    // (780) it does not fit, so it opens the second page, and row 4 does not
    // fit under it (180 + 600 + 300); a row as tall as the page prints alone.
    const QVector<int> heights{300, 300, 600, 300, 300, 999};
    QVector<qint64> asked;
    const auto varied = [&](qint64 r) {
        asked << r;
        return heights.at(int(r - 1));
    };
    QCOMPARE(rowPagesOfHeights(6, varied, 180, true, 1000),
             (QVector<BlockRange>{{1, 2}, {3, 3}, {4, 5}, {6, 6}}));
    // Heights are asked for once a row and in order, even for a row that does not fit and opens
    // the next page. The check must come before the next call, which adds to the same list.
    QCOMPARE(asked, (QVector<qint64>{1, 2, 3, 4, 5, 6}));
    // Without the header rows 3 and 4 share a page (600 + 300).
    QCOMPARE(rowPagesOfHeights(6, varied, 180, false, 1000),
             (QVector<BlockRange>{{1, 2}, {3, 4}, {5, 5}, {6, 6}}));
}

// CR LF counts as one break, while LF, CR and the two Unicode separators each count as one by
// themselves. That is why LF CR, the reverse order, leaves an empty line between its two breaks.
void TestGridLayout::cellLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one line") << "Colt" << QStringList{"Colt"};
    // Empty text still gives one line, so a caller can rely on having a first line.
    QTest::newRow("empty") << "" << QStringList{""};
    QTest::newRow("LF") << "Distance: 100 yd\nElevation: 0\nWindage: 1 L"
                        << QStringList{"Distance: 100 yd", "Elevation: 0", "Windage: 1 L"};
    QTest::newRow("CR LF") << "Velocity: 2,710 fps\r\nSD: 9.4" << QStringList{"Velocity: 2,710 fps", "SD: 9.4"};
    QTest::newRow("CR") << "Group: 0.8 in\rShots: 5" << QStringList{"Group: 0.8 in", "Shots: 5"};
    QTest::newRow("line separator") << QStringLiteral("a\u2028b\u2029c") << QStringList{"a", "b", "c"};
    QTest::newRow("an empty line kept") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    // All breaks at the end are dropped, not just one, although an empty line between two texts is
    // kept.
    QTest::newRow("breaks at the end") << "a\r\n\r\n" << QStringList{"a"};
}

void TestGridLayout::cellLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(cellTextLines(text), lines);
}

void TestGridLayout::fitsCellText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");
    // Every character 100 twips wide.
    QTest::newRow("fits") << "Colt" << 400 << "Colt";
    // Four characters take 400 of the 450 and a fifth would need 500. The text is cut without an
    // ellipsis.
    QTest::newRow("cut at the last character that fits") << "Winchester" << 450 << "Winc";
    QTest::newRow("not even the first character") << "Winchester" << 99 << "";
    QTest::newRow("empty") << "" << 0 << "";
}

void TestGridLayout::fitsCellText()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, shown);
    QCOMPARE(fitCellText(text, width, [](const QString& t) { return int(t.size()) * 100; }), shown);
}

void TestGridLayout::wrapsCellText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");
    // Every character 100 twips wide: a line of 20 characters in 2000.
    QTest::newRow("fits") << "Sight settings" << 2000 << QStringList{"Sight settings"};
    QTest::newRow("exactly the width") << "Sight settings per r" << 2000 << QStringList{"Sight settings per r"};
    // "Group: measured" is 15 characters and " centre" would make 22, over the limit of 20, so the
    // line breaks at the space between them.
    QTest::newRow("at spaces")
        << "Group: measured centre to centre with calipers, cold bore first" << 2000
        << QStringList{"Group: measured", "centre to centre", "with calipers, cold", "bore first"};
    // All three spaces at a break disappear, so the next line does not start indented.
    QTest::newRow("the spaces at a break dropped") << "Sight   settings   per range" << 1000
                                                   << QStringList{"Sight", "settings", "per range"};
    QTest::newRow("spaces inside a line kept") << "a  b  c  d e" << 1000 << QStringList{"a  b  c  d", "e"};
    QTest::newRow("leading spaces kept where the first word fits") << "  indented text" << 1000
                                                                    << QStringList{"  indented", "text"};
    // The long word starts on a new line and is cut every 10 characters. Its remainder "fabrik" is
    // then treated like an ordinary word: with " Bern" it would be 11 characters, so Bern moves
    // down.
    QTest::newRow("a word wider than the column") << "Mfr: Schmidt-Rubin-Waffenfabrik Bern" << 1000
                                                   << QStringList{"Mfr:", "Schmidt-Ru", "bin-Waffen", "fabrik", "Bern"};
    QTest::newRow("its own lines each wrapped") << "Windage: 1 click left\nElevation: 2 up" << 1000
                                                << QStringList{"Windage: 1", "click left", "Elevation:", "2 up"};
    QTest::newRow("an empty line kept") << "a\r\n\r\nb" << 1000 << QStringList{"a", "", "b"};
    // At least one character goes on each line even when none fits; otherwise the wrapping could
    // never move forward.
    QTest::newRow("narrower than a character") << "abc de" << 50 << QStringList{"a", "b", "c", "d", "e"};
    // Zero means no wrapping at all, unlike the small width of 50 above; the text's own line
    // breaks still count.
    QTest::newRow("no width breaks nothing") << "abc de\nf" << 0 << QStringList{"abc de", "f"};
    // A character outside the basic plane is two UTF-16 units: 200 twips here.
    QTest::newRow("a surrogate pair kept whole")
        << QStringLiteral("a\U0001F52B\U0001F52Bb") << 200
        << QStringList{"a", QStringLiteral("\U0001F52B"), QStringLiteral("\U0001F52B"), "b"};
}

void TestGridLayout::wrapsCellText()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    // The measure counts UTF-16 units, so the surrogate pair row would show a pair split in half
    // as two separate lines.
    QCOMPARE(wrapCellText(text, width, [](const QString& t) { return int(t.size()) * 100; }), lines);
}

// Margins are held between 0 and 3. A value outside is replaced by the limit with two decimals,
// while one inside keeps its typed form, so "3" does not become "3.00". Text that is no number
// passes through unchanged.
void TestGridLayout::marginsClamp_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("number");
    QTest::newRow("-1") << "-1" << "0.00" << true;
    QTest::newRow("4") << "4" << "3.00" << true;
    QTest::newRow("3") << "3" << "3" << true;
    QTest::newRow("0") << "0" << "0" << true;
    QTest::newRow("1.5") << "1.5" << "1.5" << true;
    QTest::newRow("not a number") << "one" << "one" << false;
    QTest::newRow("empty") << "" << "" << false;
}

void TestGridLayout::marginsClamp()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, number);
    QCOMPARE(clampedMarginText(typed), kept);
    // This looks at the typed text and not the clamped one: -1 and 4 are out of range but still
    // count as numbers.
    QCOMPARE(marginFromText(typed).has_value(), number);
}

// Only the exact text "Name ASC" turns to descending. An empty order, a descending one or another
// column's order all lead to ascending.
void TestGridLayout::sortToggle()
{
    QCOMPARE(nextSortOrder(QString(), "Name"), QStringLiteral("Name ASC"));
    QCOMPARE(nextSortOrder("Name ASC", "Name"), QStringLiteral("Name DESC"));
    QCOMPARE(nextSortOrder("Name DESC", "Name"), QStringLiteral("Name ASC"));
    QCOMPARE(nextSortOrder("Name DESC", "Location"), QStringLiteral("Location ASC"));
    // The comparison is of the whole text, letter case included.
    QCOMPARE(nextSortOrder("name ASC", "Name"), QStringLiteral("Name ASC"));
}

// No application object is created: the rules tested here need neither widgets nor an event loop.
QTEST_APPLESS_MAIN(TestGridLayout)
#include "tst_grid_layout.moc"
