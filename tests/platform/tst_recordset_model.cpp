// The grid model over a recordset: edits, the new-row line, deletes and
// refused writes reach (or do not reach) the database file.
#include "tst_recordset_fixture.h"
#include "platform/widgets/recordset_model.h"
#include "support/locale_guard.h"
#include "support/message_lines.h"
#include "platform/prompt.h"
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace arq::db;
using arqtest::RecordsetDb;

class TstRecordsetModel : public QObject {
    Q_OBJECT
private slots:
    // Grids show the user's short date; these tests read it in the US form.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void editWritesThrough();
    void newRowLineAdds();
    void removeRowsDeletes();
    void refusedEditReports();
    void followsRequeryAndSort();
    void delegateEditsTypedText();
    void outlivesItsRecordset();
    void rowsComeInBatches();
    void openEditorStoredAndClosed_data();
    void openEditorStoredAndClosed();
    void editorKeepsItsTextOnItsRow();
    void secondCellToldWhichCellWaits_data();
    void secondCellToldWhichCellWaits();
};

namespace {
int col(const Recordset& rs, const char* name) { return rs.fieldIndex(QString::fromLatin1(name)); }

// A grid model over the whole Person table of a fresh database.
struct PersonGrid {
    RecordsetDb db;
    Recordset rs;
    RecordsetModel model;
    explicit PersonGrid(const QStringList& names) : db(names)
    {
        QVERIFY(rs.openTable(db.conn, QStringLiteral("Person")));
        model.setRecordset(&rs);
    }
};
}

void TstRecordsetModel::editWritesThrough()
{
    PersonGrid g(QStringList{QStringLiteral("Adams"), QStringLiteral("Baker")});
    auto& [db, rs, model] = g;
    QCOMPARE(model.rowCount(), 2);
    const QModelIndex last = model.index(1, col(rs, "LastName"));
    QVERIFY(model.setData(last, QStringLiteral("Brown")));
    QCOMPARE(model.data(last).toString(), QStringLiteral("Brown"));
    QVERIFY(model.setData(model.index(1, col(rs, "Balance")), 1234.5));
    QCOMPARE(model.data(model.index(1, col(rs, "Balance"))).toString(), QStringLiteral("$1,234.50"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT LastName || ' ' || Balance FROM Person WHERE seqKey = 2")).value().toString(),
             QStringLiteral("Brown 1234.5"));
    model.setReadOnly(true);
    QVERIFY(!(model.flags(last) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(last, QStringLiteral("Cole")));
}

void TstRecordsetModel::newRowLineAdds()
{
    PersonGrid g(QStringList{QStringLiteral("Adams")});
    auto& [db, rs, model] = g;
    model.setAllowAddNew(true);
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(model.isNewRowLine(1));
    QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("*"));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QVERIFY(model.setData(model.index(1, col(rs, "LastName")), QStringLiteral("Cole")));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 3);
    QVERIFY(model.isNewRowLine(2));
    QCOMPARE(model.data(model.index(1, col(rs, "seqKey"))).toLongLong(), 2);
    QCOMPARE(model.data(model.index(1, col(rs, "LastName"))).toString(), QStringLiteral("Cole"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT LastName FROM Person WHERE seqKey = 2")).value().toString(), QStringLiteral("Cole"));
}

void TstRecordsetModel::removeRowsDeletes()
{
    PersonGrid g(QStringList{QStringLiteral("Adams"), QStringLiteral("Baker"), QStringLiteral("Cole")});
    auto& [db, rs, model] = g;
    QVERIFY(model.removeRows(0, 2));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, col(rs, "LastName"))).toString(), QStringLiteral("Cole"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(LastName) FROM Person")).value().toString(), QStringLiteral("Cole"));
}

void TstRecordsetModel::refusedEditReports()
{
    PersonGrid g(QStringList{QStringLiteral("Adams")});
    auto& [db, rs, model] = g;
    model.setAllowAddNew(true);
    QSignalSpy failed(&model, &RecordsetModel::writeFailed);
    const QModelIndex name = model.index(0, col(rs, "LastName"));
    QVERIFY(!model.setData(name, QStringLiteral("Far too long a name")));
    QCOMPARE(failed.count(), 1);
    const auto told = failed.at(0).at(0).value<arq::RefusedValue>();
    QCOMPARE(told.cause.number, qint64(ErrTooLong));
    QCOMPARE(told.typed.toString(), QStringLiteral("Far too long a name"));
    QCOMPARE(model.data(name).toString(), QStringLiteral("Adams"));
    QCOMPARE(rs.editMode(), EditMode::None);
    // The store itself hands its refusal back, told to no one.
    const arq::StoreResult refused = model.store(name, QStringLiteral("Far too long a name"));
    QVERIFY(refused);
    QCOMPARE(refused->cause.number, qint64(ErrTooLong));
    QCOMPARE(failed.count(), 1);
    QVERIFY(!model.store(name, QStringLiteral("Able")));
    QCOMPARE(model.data(name).toString(), QStringLiteral("Able"));
    // A new row that breaks a rule is not added.
    QVERIFY(!model.setData(model.index(1, col(rs, "FirstName")), QStringLiteral("Ann")));
    QCOMPARE(failed.count(), 2);
    QCOMPARE(failed.at(1).at(0).value<arq::RefusedValue>().cause.number, qint64(ErrRequired));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(LastName) FROM Person")).value().toString(), QStringLiteral("Able"));
}

void TstRecordsetModel::followsRequeryAndSort()
{
    PersonGrid g(QStringList{QStringLiteral("baker"), QStringLiteral("Adams")});
    auto& [db, rs, model] = g;
    model.setCaption(col(rs, "LastName"), QStringLiteral("Last Name"));
    model.setColumnHidden(col(rs, "seqKey"), true);
    QTableView view;
    model.applyTo(&view);
    QVERIFY(view.isColumnHidden(col(rs, "seqKey")));
    QCOMPARE(model.headerData(col(rs, "LastName"), Qt::Horizontal).toString(), QStringLiteral("Last Name"));
    QSignalSpy clicked(&model, &RecordsetModel::headerClicked);
    emit view.horizontalHeader()->sectionClicked(col(rs, "LastName"));
    QCOMPARE(clicked.count(), 1);
    model.sort(clicked.at(0).at(0).toInt(), Qt::AscendingOrder);
    QCOMPARE(model.data(model.index(0, col(rs, "LastName"))).toString(), QStringLiteral("Adams"));
    QVERIFY(db.conn.execute(QStringLiteral("INSERT INTO Person (LastName) VALUES ('Able')")));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QVERIFY(!rs.requery().failed());
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(0, col(rs, "LastName"))).toString(), QStringLiteral("Able"));
}

void TstRecordsetModel::delegateEditsTypedText()
{
    RecordsetDb db({QStringLiteral("Adams")});
    QVERIFY(db.conn.execute(QStringLiteral("UPDATE Person SET Born = '2001-07-04', Balance = 2.1235")));
    Recordset rs;
    QVERIFY(rs.openTable(db.conn, QStringLiteral("Person")));
    RecordsetModel model;
    model.setRecordset(&rs);
    RecordsetDelegate delegate;
    QWidget parent;
    const QModelIndex born = model.index(0, col(rs, "Born"));
    QCOMPARE(model.data(born).toString(), QStringLiteral("7/4/2001"));
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, {}, born));
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    QVERIFY(edit);
    delegate.setEditorData(edit, born);
    QCOMPARE(edit->text(), QStringLiteral("7/4/2001"));
    edit->setText(QStringLiteral("12/25/2010"));
    delegate.setModelData(edit, &model, born);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Born FROM Person")).value().toString(), QStringLiteral("2010-12-25 00:00:00"));
    {
        // Where the user's short date puts the day first, the grid shows and reads dates that way.
        const arqtest::DefaultLocaleGuard dayFirstLocale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
        QCOMPARE(model.data(born).toString(), QStringLiteral("25/12/2010"));
        std::unique_ptr<QWidget> dayFirst(delegate.createEditor(&parent, {}, born));
        qobject_cast<QLineEdit*>(dayFirst.get())->setText(QStringLiteral("03/04/2011"));
        delegate.setModelData(dayFirst.get(), &model, born);
        QCOMPARE(db.scalar(QStringLiteral("SELECT Born FROM Person")).value().toString(),
                 QStringLiteral("2011-04-03 00:00:00"));
    }
    // An editor left unchanged writes nothing: the stored 4 places stay.
    const QModelIndex balance = model.index(0, col(rs, "Balance"));
    std::unique_ptr<QWidget> money(delegate.createEditor(&parent, {}, balance));
    delegate.setEditorData(money.get(), balance);
    delegate.setModelData(money.get(), &model, balance);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Balance FROM Person")).value().toDouble(), 2.1235);
    qobject_cast<QLineEdit*>(money.get())->clear();   // empty text is Null
    delegate.setModelData(money.get(), &model, balance);
    QVERIFY(isNullValue(db.scalar(QStringLiteral("SELECT Balance FROM Person")).value()));
}

void TstRecordsetModel::outlivesItsRecordset()
{
    RecordsetDb db({QStringLiteral("Adams")});
    auto rs = std::make_unique<Recordset>();
    QVERIFY(rs->openTable(db.conn, QStringLiteral("Person")));
    RecordsetModel model;
    model.setRecordset(rs.get());
    QTableView view;
    model.applyTo(&view);
    rs.reset();   // as the shared recordsets are closed and released at exit
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.recordset());
    QVERIFY(!model.setData(model.index(0, 0), 1));
}

void TstRecordsetModel::rowsComeInBatches()
{
    PersonGrid g(QStringList{"A", "B", "C", "D", "E"});
    auto& [db, rs, model] = g;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.setAllowAddNew(true);
    model.setFetchBatch(2);
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(model.canFetchMore({}));
    QVERIFY(!model.isNewRowLine(2));
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 4);
    model.fetchMore({});   // the last row, and the line that adds
    QCOMPARE(model.rowCount(), 6);
    // Each batch announced as inserted rows, the line with the last.
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted[0][1].toInt(), 2);
    QCOMPARE(inserted[0][2].toInt(), 3);
    QCOMPARE(inserted[1][1].toInt(), 4);
    QCOMPARE(inserted[1][2].toInt(), 5);
    QVERIFY(!model.canFetchMore({}));
    QVERIFY(model.isNewRowLine(5));
    // A sort keeps the rows handed out; a new recordset starts over.
    rs.setSort(QStringLiteral("LastName DESC"));
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.data(model.index(0, col(rs, "LastName"))).toString(), QStringLiteral("E"));
    // Deleting and adding through the grid keep the count in step.
    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(model.rowCount(), 5);
    QVERIFY(model.setData(model.index(4, col(rs, "LastName")), QStringLiteral("F")));
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Person WHERE LastName IN ('E', 'F')")).value().toInt(), 1);
    model.setRecordset(&rs);
    QCOMPARE(model.rowCount(), 2);
}

void TstRecordsetModel::openEditorStoredAndClosed_data()
{
    QTest::addColumn<bool>("newLine");    // typed in the line that adds a row
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");  // the Person rows afterwards
    QTest::addColumn<bool>("refused");
    QTest::newRow("a row's cell") << false << "LastName" << "Brown" << "1 Brown" << false;
    QTest::newRow("the line that adds a row") << true << "LastName" << "Cole" << "1 Adams, 2 Cole" << false;
    QTest::newRow("a date refused") << false << "Born" << "13/45/2021" << "1 Adams" << true;
}

// The cell being typed in, stored as the collection closes: its value is
// written once, its editor closed wherever the write moved its line, so a
// second closing (or the editor losing the focus) writes nothing again. A
// refusal is handed back to the closing (the value typed and why), not
// signalled for the grid to tell, and the value stays in its open editor
// until stored or taken back (Escape).
void TstRecordsetModel::openEditorStoredAndClosed()
{
    QFETCH(bool, newLine);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, refused);
    PersonGrid g(QStringList{QStringLiteral("Adams")});
    auto& [db, rs, model] = g;
    model.setAllowAddNew(true);
    QTableView view;
    model.applyTo(&view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy failed(&model, &RecordsetModel::writeFailed);
    const QModelIndex cell = model.index(newLine ? 1 : 0, rs.fieldIndex(column));
    view.setCurrentIndex(cell);
    view.edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(cell));
    QVERIFY(editor);
    editor->setText(typed);
    const arq::StoreResult result = commitOpenCellEditor(&view);
    QCOMPARE(bool(result), refused);
    if (refused) {
        QCOMPARE(result->typed, QVariant(typed));
        QCOMPARE(view.indexWidget(cell), editor);
        QCOMPARE(editor->text(), typed);
        QVERIFY(commitOpenCellEditor(&view));   // refused again, still kept
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Escape);   // the owner takes it back
    }
    for (const QLineEdit* open : view.findChildren<QLineEdit*>())
        QVERIFY(!open->isVisible());
    QVERIFY(!commitOpenCellEditor(&view));
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(seqKey || ' ' || LastName, ', ') FROM Person")).value().toString(),
             stored);
    QCOMPARE(failed.count(), 0);
}

// A cell typed in and left open while the owner looks at another window
// and the current cell moves to another row, and the model's rows announced as changed (as
// a window's access level applied again announces them): the editor keeps
// the text typed, nothing is written, and the store writes it on the row
// it was opened on.
void TstRecordsetModel::editorKeepsItsTextOnItsRow()
{
    PersonGrid g(QStringList{QStringLiteral("Adams"), QStringLiteral("Baker")});
    auto& [db, rs, model] = g;
    RecordsetView view;
    model.applyTo(&view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex cell = model.index(0, rs.fieldIndex(QStringLiteral("LastName")));
    view.setCurrentIndex(cell);
    view.edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(cell));
    QVERIFY(editor);
    editor->setText(QStringLiteral("Brown"));
    QWidget other;   // the owner looks at another window
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    view.setCurrentIndex(model.index(1, rs.fieldIndex(QStringLiteral("LastName"))));
    model.setReadOnly(false);
    QCOMPARE(view.indexWidget(cell), editor);
    QCOMPARE(editor->text(), QStringLiteral("Brown"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(LastName) FROM Person")).value().toString(),
             QStringLiteral("Adams,Baker"));
    QVERIFY(!commitOpenCellEditor(&view));
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(LastName) FROM Person")).value().toString(),
             QStringLiteral("Brown,Baker"));
    QVERIFY(!hasOpenCellEditor(&view));
}

void TstRecordsetModel::secondCellToldWhichCellWaits_data()
{
    QTest::addColumn<QString>("how");   // how the owner starts on the other cell
    QTest::newRow("a key typed") << "key";
    QTest::newRow("F2") << "F2";
}

// A date refused in its cell waits in its open editor; the owner moves to a
// cell of another row and starts typing there (or presses F2): no
// second editor opens and the key goes nowhere silently no more. One
// notice, in at most four lines, names the waiting cell's column and
// value, and the focus is back in that cell, the value as typed.
void TstRecordsetModel::secondCellToldWhichCellWaits()
{
    QFETCH(QString, how);
    arq::ScriptedPrompts prompts;
    PersonGrid g(QStringList{QStringLiteral("Adams"), QStringLiteral("Baker")});
    auto& [db, rs, model] = g;
    RecordsetView view;
    model.applyTo(&view);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QSignalSpy failed(&model, &RecordsetModel::writeFailed);
    const QModelIndex cell = model.index(0, rs.fieldIndex(QStringLiteral("Born")));
    view.setCurrentIndex(cell);
    view.edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(cell));
    QVERIFY(editor);
    editor->setFocus();
    editor->setText(QStringLiteral("13/45/2021"));
    QTest::keyClick(editor, Qt::Key_Tab);   // refused: it stays open, told by the grid's window
    QCOMPARE(failed.count(), 1);
    QCOMPARE(view.indexWidget(cell), editor);
    const QModelIndex other = model.index(1, rs.fieldIndex(QStringLiteral("LastName")));
    view.setFocus();
    view.setCurrentIndex(other);
    if (how == QLatin1String("key")) {
        QTest::keyClicks(&view, QStringLiteral("C"));
    } else {
        QTest::keyClick(&view, Qt::Key_F2);
    }

    const QString notice = QStringLiteral("Born: \"13/45/2021\" is not saved yet.\nPress Enter in that cell to save "
                                          "it, or Escape to take it back; then go on in another cell.");
    QCOMPARE(prompts.texts(), QStringList{notice});
    QCOMPARE(QApplication::focusWidget(), editor);
    QCOMPARE(view.currentIndex(), cell);
    QCOMPARE(view.indexWidget(other), nullptr);
    QCOMPARE(view.indexWidget(cell), editor);
    QCOMPARE(editor->text(), QStringLiteral("13/45/2021"));
    QVERIFY(arqtest::messageLinesOnScreen(notice, arq::Icon::Information) <= 4);
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(LastName) FROM Person")).value().toString(),
             QStringLiteral("Adams,Baker"));
}

QTEST_MAIN(TstRecordsetModel)
#include "tst_recordset_model.moc"
