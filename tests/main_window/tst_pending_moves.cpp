// A value the owner typed belongs to the record it was typed for. Every
// move that would show another record in its place (Add, Duplicate, Go To,
// the selector, Delete, the next picture, another list, a history window
// pointed at another item) first stores the values pending, through the
// one store the close uses. While another program (a real process) reads
// the collection the store is refused: the move does not happen, one
// message names the value, and the record stays shown with it (the
// selector and the list box name it still). Once that program is done the
// same move stores the value on its own record, then moves; the value is
// never found on another record.
#include "core/current_item.h"
#include "custom_fields/custom_field_windows.h"
#include "histories/frmMaintGridArray.h"
#include "lookups/list_edits_page.h"
#include "main_window/description_page.h"
#include "main_window/tab_switch.h"
#include "main_window/tst_pictures_harness.h"
#include "platform/prompts_about.h"
#include "platform/refused_value.h"
#include "platform/session.h"
#include "platform/widgets/nullable_date_picker.h"
#include "platform/widgets/recordset_model.h"
#include "support/description_controls.h"
#include "support/outside_sqlite.h"
#include "support/party_controls.h"
#include "support/shell_controls.h"
#include "transactions/party_page.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopedPointer>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <optional>
#include <utility>

using arq::frmMaintGridArray;
using picturestest::PicturesHarness;

namespace {

// The message of a move refused: the value, where it was typed, and that
// the record shown (item, picture, list) stays.
// The move's message of one value another program's hold kept: the value
// under its item (the caption shortened), then that the record stays shown.
QString moveRefused(const QString& typed, QString place, const QString& shown)
{
    QString item;
    const QString ofItem = QStringLiteral(" (item \"");
    if (const qsizetype at = place.indexOf(ofItem); at >= 0) {
        item = place.mid(at + ofItem.size());
        item.chop(2);
        place.truncate(at);
    }
    if (place.startsWith(QLatin1String("The ")))
        place[0] = u't';
    return QStringLiteral("This value was not saved; the ") + shown + QStringLiteral(" stays shown with it:\n")
        + (item.isEmpty() ? QString() : QStringLiteral("Item \"%1\":\n").arg(arq::shortenedCaption(item)))
        + u'"' + typed + QStringLiteral("\" in ") + place
        + QStringLiteral(": held by another program.\nTry again when that program has finished, or press Escape in it "
                         "to take it back.");
}

QString itemPlace(const QString& what, const QString& caption)
{
    return what + QStringLiteral(" (item \"") + caption + QStringLiteral("\")");
}

QComboBox* selector(frmCollection* w) { return arqtest::shellControl<QComboBox>(w, "comboItemSelect"); }

// The owner picks the list in List Edits' list box.
void chooseList(frmCollection* w, const QString& entry)
{
    QComboBox* lists = w->tabListEdits->cmbSelectTable;
    const int i = lists->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    lists->setCurrentIndex(i);
    emit lists->activated(i);
}

// Opens the cell's editor as the owner starts typing in it.
QLineEdit* openCell(QTableView* grid, const QModelIndex& cell)
{
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    return qobject_cast<QLineEdit*>(grid->indexWidget(cell));
}

// Where the row types: the box, and what tells the value stored (SQL on
// the record's key) and what the store is named in the message.
struct Field {
    QPointer<QWidget> box;   // a line edit, or a grid's cell editor
    QString stored;          // SQL giving the value stored on the record typed for
    QString place;           // as the message names it
    QString storedAfter = {};   // what stored gives once the value is stored ("": the value typed)
};


// The line a field's text is typed in: the box itself, or a combo's.
QLineEdit* lineOf(QWidget* field)
{
    if (auto* combo = qobject_cast<QComboBox*>(field))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(field);
}

// Runs a command of the line's own context menu ("&Paste", "&Undo"), as a
// click on it does.
bool runMenuCommand(QLineEdit* line, const char* caption)
{
    const QScopedPointer<QMenu> menu(line->createStandardContextMenu());
    for (QAction* a : menu->actions())
        if (a->text().section(u'\t', 0, 0) == QLatin1String(caption) && a->isEnabled()) {
            a->trigger();
            QApplication::processEvents();
            return true;
        }
    return false;
}

// A word of the Notes box dragged with the mouse onto the target and
// dropped there: the target takes it where it is dropped (its end), and
// Notes loses it, as a move-drag does. Notes keeps the focus.
void dragWordOfNotes(QPlainTextEdit* notes, const QString& word, QWidget* target)
{
    notes->setFocus(Qt::MouseFocusReason);
    QTextCursor cursor = notes->document()->find(word);
    notes->setTextCursor(cursor);
    QMimeData mime;
    mime.setText(cursor.selectedText());
    const QPoint at(target->width() - 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    cursor.removeSelectedText();
    notes->setTextCursor(cursor);
    QApplication::processEvents();
}

// The item shown on the Description page, the window active, once the
// collection's rows were changed by sql.
bool openDescriptionOf(PicturesHarness& h, qint64 item, const QString& sql)
{
    {
        arq::db::Connection c;
        if (!c.open(h.fx->collectionPath()) || !c.execute(sql))
            return false;
    }
    if (!h.openOn(item))
        return false;
    h.w()->SSTab1->setCurrentIndex(arq::TabDescription);
    h.w()->activateWindow();
    return QTest::qWaitForWindowActive(h.w());
}

} // namespace

class TestPendingMoves : public QObject {
    Q_OBJECT
private slots:
    void moveWaitsForThePendingValue_data();
    void moveWaitsForThePendingValue();
    void failedReadKeepsTheItem_data();
    void failedReadKeepsTheItem();
    void unreadPagesTakeNoEntry_data();
    void unreadPagesTakeNoEntry();
    void changedHoweverItGotThere_data();
    void changedHoweverItGotThere();
    void amountRetypedIsNoChange_data();
    void amountRetypedIsNoChange();

private:
    Field typeInto(PicturesHarness& h, const QString& field, const QString& typed);
    void makeMove(PicturesHarness& h, const QString& how, bool asked = false);
    QPointer<frmMaintGridArray> m_history;
    QList<qint64> m_pictures;
};

Field TestPendingMoves::typeInto(PicturesHarness& h, const QString& field, const QString& typed)
{
    frmCollection* w = h.w();
    const qint64 colt = h.fx->data.colt;
    const QString caption = w->currentItem().caption().trimmed();
    Field f;
    auto typeInBox = [&typed](QLineEdit* box) {
        box->window()->activateWindow();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
    };
    if (field == QLatin1String("Serial No.")) {
        w->SSTab1->setCurrentIndex(arq::TabDescription);
        auto* box = arqtest::descriptionControl<QLineEdit>(w, "txtSerialNumber");
        typeInBox(box);
        f = {box, QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = %1").arg(colt),
             itemPlace(field, caption)};
    } else if (field == QLatin1String("Purchase Price")) {
        w->SSTab1->setCurrentIndex(arq::TabReceipt);
        auto* box = arqtest::partyControl<QLineEdit>(w->tabReceipt, "txtPurchPrice");
        typeInBox(box);
        f = {box, QStringLiteral("SELECT purchPrice FROM Receipt WHERE ItemSeqKey = %1").arg(colt),
             itemPlace(field, caption)};
    } else if (field == QLatin1String("picture note")) {
        w->SSTab1->setCurrentIndex(arq::TabPictures);
        auto* box = arqtest::picturesControl<QLineEdit>(w, "txtPictureNote");
        typeInBox(box);
        f = {box, QStringLiteral("SELECT PictureNote FROM Picture WHERE seqKey = %1").arg(m_pictures.first()),
             itemPlace(QStringLiteral("The picture note and date"), caption)};
    } else if (field == QLatin1String("custom box")) {
        w->SSTab1->setCurrentIndex(arq::TabDescription);
        arqtest::descriptionControl<QPushButton>(w, "cmdCustomFirearm")->click();
        QApplication::processEvents();
        frmCustomFields* custom = frmCustomFields::loadedWindow(arq::CustomFieldKind::Firearm);
        if (!custom)
            return f;
        auto* box = qobject_cast<QLineEdit*>(custom->txtCustom[0]);
        typeInBox(box);
        f = {box,
             QStringLiteral("SELECT columnData FROM auxFirearm WHERE seqKey = %1 AND columnKey = 'Column1'").arg(colt),
             itemPlace(QStringLiteral("The custom field ") + custom->lblHeading[0]->text(), caption)};
    } else if (field == QLatin1String("history cell")) {
        m_history = frmMaintGridArray::launch(w->session(), *w->connection(), QStringLiteral("FieldTrip"), colt,
                                              QStringLiteral("Colt 1"));
        QLineEdit* editor = openCell(m_history->DataGrid1->view,
            m_history->DataGrid1->model->index(0, m_history->DataGrid1->rs->fieldIndex(QStringLiteral("Location"))));
        if (!editor)
            return f;
        typeInBox(editor);
        f = {editor,
             QStringLiteral("SELECT Location FROM fieldTrip WHERE fieldTripID = %1")
                 .arg(m_history->DataGrid1->rs->valueAt(0, m_history->DataGrid1->rs->fieldIndex(QStringLiteral("fieldTripID")))
                          .toLongLong()),
             itemPlace(QStringLiteral("Location in Field Trips for Selected Firearm"), QStringLiteral("Colt 1"))};
    } else if (field == QLatin1String("List Edits cell")) {
        w->SSTab1->setCurrentIndex(arq::TabListEdits);
        chooseList(w, QStringLiteral("City"));
        const int column = w->tabListEdits->shownRecordset()->fieldIndex(QStringLiteral("City"));
        QLineEdit* editor =
            openCell(w->tabListEdits->DataGridTableEdits, w->tabListEdits->gridModel()->index(0, column));
        if (!editor)
            return f;
        typeInBox(editor);
        f = {editor, QStringLiteral("SELECT COUNT(*) FROM City WHERE City = '%1'").arg(typed),
             QStringLiteral("The change to the City list"), QStringLiteral("1")};
    }
    return f;
}

void TestPendingMoves::makeMove(PicturesHarness& h, const QString& how, bool asked)
{
    frmCollection* w = h.w();
    if (how == QLatin1String("Add")) {
        arqtest::shellControl<QPushButton>(w, "cmdNew")->click();
    } else if (how == QLatin1String("Duplicate")) {
        arqtest::shellControl<QPushButton>(w, "cmdDuplicate")->click();
    } else if (how == QLatin1String("Delete")) {
        if (asked)
            h.prompts.queueAnswer(arq::Answer::No);
        arqtest::shellControl<QPushButton>(w, "CommandDeleteRecord")->click();
    } else if (how == QLatin1String("Go To same")) {
        emit w->tabDescription->goToRequested(QString::number(h.fx->data.colt));
    } else if (how == QLatin1String("Go To")) {
        emit w->tabDescription->goToRequested(QString::number(h.fx->data.winchester));
    } else if (how == QLatin1String("selector")) {
        const int entry = w->itemSelectEntryOfKey(h.fx->data.smithWesson);
        selector(w)->setCurrentIndex(entry);
        emit selector(w)->activated(entry);   // a click on the entry in the open list
    } else if (how == QLatin1String("next picture")) {
        arqtest::picturesData(w)->nextButton()->click();
    } else if (how == QLatin1String("another list")) {
        chooseList(w, QStringLiteral("State"));
    } else if (how == QLatin1String("history to another item")) {
        frmMaintGridArray::launch(w->session(), *w->connection(), QStringLiteral("FieldTrip"), h.fx->data.winchester,
                                  QStringLiteral("Winchester 2"));
    }
    QApplication::processEvents();
}

void TestPendingMoves::moveWaitsForThePendingValue_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("shown");   // the record (or window) the message says stays shown
    QTest::newRow("Serial No., Add") << "Serial No." << "Add" << "item";
    QTest::newRow("Serial No., Duplicate") << "Serial No." << "Duplicate" << "item";
    QTest::newRow("Serial No., Go To the same item") << "Serial No." << "Go To same" << "item";
    QTest::newRow("Serial No., Delete") << "Serial No." << "Delete" << "item";
    QTest::newRow("Purchase Price, selector") << "Purchase Price" << "selector" << "item";
    QTest::newRow("Purchase Price, Go To") << "Purchase Price" << "Go To" << "item";
    QTest::newRow("picture note, next picture") << "picture note" << "next picture" << "picture";
    QTest::newRow("picture note, selector") << "picture note" << "selector" << "item";
    QTest::newRow("custom box, Add") << "custom box" << "Add" << "item";
    QTest::newRow("history cell, Go To") << "history cell" << "Go To" << "item";
    // The window's re-point asks as every move does.
    QTest::newRow("history cell, re-pointed") << "history cell" << "history to another item" << "window";
    QTest::newRow("List Edits cell, another list") << "List Edits cell" << "another list" << "list";
}

void TestPendingMoves::moveWaitsForThePendingValue()
{
    QFETCH(QString, field);
    QFETCH(QString, move);
    QFETCH(QString, shown);
    PicturesHarness h;
    const qint64 colt = h.fx->data.colt;
    // The Colt has two pictures, each a file that reads.
    QTemporaryDir files;
    const QString one = picturestest::writeImage(files.filePath(QStringLiteral("one.png")), QSize(40, 30));
    const QString two = picturestest::writeImage(files.filePath(QStringLiteral("two.png")), QSize(30, 40));
    {
        arq::db::Connection c;
        QVERIFY(c.open(h.fx->collectionPath()));
        QVERIFY(c.execute(QStringLiteral("DELETE FROM Picture WHERE ItemSeqKey = ?"), {colt}));
    }
    m_pictures = h.insertPictures(colt, {one, two});
    QVERIFY(h.openOn(colt));
    frmCollection* w = h.w();
    const qint64 items = h.scalar(QStringLiteral("SELECT COUNT(*) FROM Firearm")).value().toLongLong();
    const QString typed = field == QLatin1String("Purchase Price") ? QStringLiteral("1987") : QStringLiteral("Typed-7");
    const Field f = typeInto(h, field, typed);
    QVERIFY(f.box);
    const QString before = h.scalar(f.stored).value().toString();
    const qint64 pictureShown = h.currentPictureKey();

    // Another program reads: the store is refused, the move does not happen.
    arqtest::OutsideReader reader(h.fx->collectionPath(), 30);
    QVERIFY(reader.waitUntilReading());
    h.prompts.clear();
    makeMove(h, move);
    QCOMPARE(h.prompts.texts(), QStringList{moveRefused(typed, f.place, shown)});
    QVERIFY2(f.box && f.box->isVisible(), "the field typed in went");
    QCOMPARE(static_cast<QLineEdit*>(f.box.data())->text(), typed);
    QCOMPARE(h.scalar(f.stored).value().toString(), before);
    QCOMPARE(w->currentItem().key().value_or(0), colt);
    QCOMPARE(selector(w)->currentIndex(), w->itemSelectEntryOfKey(colt));
    QCOMPARE(h.scalar(QStringLiteral("SELECT COUNT(*) FROM Firearm")).value().toLongLong(), items);
    QCOMPARE(h.currentPictureKey(), pictureShown);
    if (m_history)
        QCOMPARE(m_history->itemID(), colt);
    if (field == QLatin1String("List Edits cell")) {
        QCOMPARE(w->tabListEdits->listCaption(), QStringLiteral("City"));
        QCOMPARE(w->tabListEdits->cmbSelectTable->currentText(), QStringLiteral("City"));
    }

    // The reader gone, the same move stores the value on its own record, then moves.
    QVERIFY(reader.end());
    h.prompts.clear();
    makeMove(h, move, true);
    // Delete asks once the value is stored; the answer No keeps the item.
    const QStringList asked = move == QLatin1String("Delete")
        ? QStringList{QStringLiteral("Preparing to delete the current item.  Do you want to continue?")}
        : QStringList();
    QCOMPARE(h.prompts.texts(), asked);
    QCOMPARE(h.scalar(f.stored).value().toString(), f.storedAfter.isEmpty() ? typed : f.storedAfter);
    if (move == QLatin1String("Add") || move == QLatin1String("Duplicate")) {
        QCOMPARE(h.scalar(QStringLiteral("SELECT COUNT(*) FROM Firearm")).value().toLongLong(), items + 1);
        QVERIFY(w->currentItem().key().value_or(0) != colt);
    } else if (move == QLatin1String("Delete") || move == QLatin1String("Go To same")) {
        QCOMPARE(w->currentItem().key().value_or(0), colt);
    } else if (move == QLatin1String("Go To") || move == QLatin1String("selector")) {
        const qint64 other = move == QLatin1String("Go To") ? h.fx->data.winchester : h.fx->data.smithWesson;
        QCOMPARE(w->currentItem().key().value_or(0), other);
        QCOMPARE(selector(w)->currentIndex(), w->itemSelectEntryOfKey(other));
    } else if (move == QLatin1String("next picture")) {
        QCOMPARE(h.currentPictureKey(), m_pictures.at(1));
        QCOMPARE(arqtest::picturesControl<QLineEdit>(w, "txtPictureNote")->text(), QString());
    } else if (move == QLatin1String("another list")) {
        QCOMPARE(w->tabListEdits->listCaption(), QStringLiteral("State"));
    } else if (move == QLatin1String("history to another item")) {
        QCOMPARE(m_history->itemID(), h.fx->data.winchester);
    }
    // The value is on its own record only.
    if (field == QLatin1String("Serial No.") && move != QLatin1String("Duplicate"))
        QCOMPARE(h.scalar(QStringLiteral("SELECT COUNT(*) FROM Firearm WHERE SerialNo = '%1'").arg(typed)).value().toLongLong(),
                 qint64(1));
    if (field == QLatin1String("picture note"))
        QCOMPARE(h.scalar(QStringLiteral("SELECT COUNT(*) FROM Picture WHERE PictureNote = '%1'").arg(typed)).value().toLongLong(),
                 qint64(1));
    if (field == QLatin1String("Purchase Price"))
        QCOMPARE(h.scalar(QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE purchPrice = 1987")).value().toLongLong(), qint64(1));
    if (m_history)
        m_history->close();
}

// A move to another item whose read fails (another program holds the
// collection's write lock) is no "not found": the owner is told that item
// could not be read, the item shown stays shown with its values, and the
// selector names it again. Once the hold ends the same move shows the item.
void TestPendingMoves::failedReadKeepsTheItem_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("told");   // how the notice names the item: by its caption, or by its bar code
    QTest::newRow("selector") << "selector" << "caption";
    QTest::newRow("Go To") << "Go To" << "bar code";
}

void TestPendingMoves::failedReadKeepsTheItem()
{
    QFETCH(QString, move);
    QFETCH(QString, told);
    PicturesHarness h;
    const qint64 colt = h.fx->data.colt;
    QVERIFY(h.openOn(colt));
    frmCollection* w = h.w();
    const qint64 other = move == QLatin1String("Go To") ? h.fx->data.winchester : h.fx->data.smithWesson;
    const QString named = told == QLatin1String("caption")
        ? u'"' + arq::shortenedCaption(selector(w)->itemText(w->itemSelectEntryOfKey(other)).trimmed()) + u'"'
        : QStringLiteral("with bar code %1").arg(other);
    auto* serial = arqtest::descriptionControl<QLineEdit>(w, "txtSerialNumber");
    QCOMPARE(serial->text(), QStringLiteral("SAA1001"));
    const QString coltCaption = selector(w)->currentText().trimmed();

    arqtest::OutsideHold hold(h.fx->collectionPath(), QStringLiteral("writer"), 120);
    QVERIFY(hold.holding());
    h.prompts.clear();
    makeMove(h, move);
    QCOMPARE(h.prompts.texts(),
             QStringList{QStringLiteral("The item %1 could not be read.\nThe collection is in use by another "
                                        "program.\n\"%2\" stays shown.")
                             .arg(named, arq::shortenedCaption(coltCaption))});
    QCOMPARE(w->currentItem().key().value_or(0), colt);
    QCOMPARE(w->currentItem().caption().trimmed(), coltCaption);
    QVERIFY(w->currentItem().onRow());
    QCOMPARE(w->currentItem().row().value(QStringLiteral("seqKey")).toLongLong(), colt);
    QCOMPARE(serial->text(), QStringLiteral("SAA1001"));
    QCOMPARE(selector(w)->currentIndex(), w->itemSelectEntryOfKey(colt));
    QCOMPARE(selector(w)->currentText().trimmed(), coltCaption);

    // The hold ended, the same move shows the other item, telling nothing.
    QVERIFY(hold.end());
    h.prompts.clear();
    makeMove(h, move);
    QCOMPARE(h.prompts.texts(), QStringList());
    QCOMPARE(w->currentItem().key().value_or(0), other);
    QCOMPARE(selector(w)->currentIndex(), w->itemSelectEntryOfKey(other));
    QCOMPARE(serial->text(), h.scalar(QStringLiteral("SELECT SerialNo FROM Firearm WHERE seqKey = %1").arg(other)).value().toString());
}

// The item's row reads but some of its pages' rows do not (here the
// collection lacks what they read): the item is shown, the owner is told
// once, in a notice on the main window, which pages could not be read, and
// those pages say so across their top and take no entry, the others do.
// Once the collection has what they read, each page reads it by itself when
// shown and takes entries again, as the next load does. A page the next
// item's load read while it was hidden is not read again by itself when it
// is shown: it keeps the item's values and entries.
void TestPendingMoves::unreadPagesTakeNoEntry_data()
{
    QTest::addColumn<QStringList>("away");    // what the collection lacks while the item loads
    QTest::addColumn<QString>("pages");       // the pages as the notice names them
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("readByALoad");    // read again by the next item's load, the page hidden
    QTest::newRow("Receipt") << QStringList{"qryReceipts"} << "Receipt page" << "no such table: qryReceipts (SQLite error 1)"
                             << false;
    QTest::newRow("Receipt and Disposition") << QStringList{"qryReceipts", "qryDispositions"}
                                             << "Receipt and Disposition pages" << "no such table: qryReceipts (SQLite error 1)"
                                             << false;
    QTest::newRow("Pictures") << QStringList{"Picture"} << "Pictures page" << "no such table: Picture (SQLite error 1)"
                              << false;
    QTest::newRow("Receipt, read by the next load")
        << QStringList{"qryReceipts"} << "Receipt page" << "no such table: qryReceipts (SQLite error 1)" << true;
}

void TestPendingMoves::unreadPagesTakeNoEntry()
{
    QFETCH(QStringList, away);
    QFETCH(QString, pages);
    QFETCH(QString, cause);
    QFETCH(bool, readByALoad);
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    frmCollection* w = h.w();
    const qint64 other = h.fx->data.smithWesson;
    const QString caption = selector(w)->itemText(w->itemSelectEntryOfKey(other)).trimmed();
    QWidget* const pictures = w->tabPictures;
    QWidget* const receipt = w->tabReceipt;
    QWidget* const disposition = w->tabDisposition;
    const QHash<QString, QWidget*> pageOf{
        {QStringLiteral("qryReceipts"), receipt}, {QStringLiteral("qryDispositions"), disposition},
        {QStringLiteral("Picture"), pictures}};
    // A table is renamed away and back; a view is dropped, then made again.
    QStringList madeAgain;
    {
        arq::db::Connection c;
        QVERIFY(c.open(h.fx->collectionPath()));
        for (const QString& name : away) {
            const QString type =
                c.scalar(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ?"), {name}).value().toString();
            madeAgain << (type == QLatin1String("view")
                              ? c.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {name}).value().toString()
                              : QStringLiteral("ALTER TABLE \"%1_away\" RENAME TO \"%1\"").arg(name));
            QVERIFY(c.execute(type == QLatin1String("view")
                                  ? QStringLiteral("DROP VIEW \"%1\"").arg(name)
                                  : QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%1_away\"").arg(name)));
        }
    }

    h.prompts.clear();
    makeMove(h, QStringLiteral("selector"));
    QCOMPARE(w->currentItem().key().value_or(0), other);
    const QString then = away.size() == 1
        ? QStringLiteral("It shows nothing and takes no entry; it reads again by itself.")
        : QStringLiteral("They show nothing and take no entry; they read again by themselves.");
    QCOMPARE(h.prompts.texts(), QStringList{QStringLiteral("The %1 of \"%2\" could not be read.\n%3\n%4")
                                                .arg(pages, arq::shortenedCaption(caption), cause, then)});
    QCOMPARE(arq::shownOn(h.prompts).value(0).data(), static_cast<QObject*>(w));
    QTRY_COMPARE(QApplication::activeWindow(), w);
    const auto notReadLine = [](QWidget* page) {
        const QLabel* line = page->findChild<QLabel*>(QStringLiteral("lblNotRead"), Qt::FindDirectChildrenOnly);
        return line && line->isVisibleTo(page) ? line->text() : QString();
    };
    const QHash<QWidget*, QString> lineOf{
        {pictures, QStringLiteral("The pictures could not be read. They take no entry until they are read; the page "
                                  "reads them again by itself.")},
        {receipt, QStringLiteral("This page could not be read. It takes no entry until it is read; the page reads it "
                                 "again by itself.")},
        {disposition, QStringLiteral("This page could not be read. It takes no entry until it is read; the page reads "
                                     "it again by itself.")}};
    for (QWidget* page : {pictures, receipt, disposition}) {
        QCOMPARE(page->isEnabled(), !away.contains(pageOf.key(page)));
        QCOMPARE(notReadLine(page), away.contains(pageOf.key(page)) ? lineOf.value(page) : QString());
    }
    if (away.contains(QStringLiteral("Picture"))) {
        QCOMPARE(arqtest::picturesData(w)->caption(), QStringLiteral("Pictures not read"));
        QVERIFY(!arqtest::picturesControl<QLineEdit>(w, "txtPictureNote")->isEnabled());
    }
    if (away.contains(QStringLiteral("qryReceipts")))
        QVERIFY(!arqtest::partyControl<QLineEdit>(w->tabReceipt, "txtPurchPrice")->isEnabled());

    {
        arq::db::Connection c;
        QVERIFY(c.open(h.fx->collectionPath()));
        for (const QString& sql : madeAgain)
            QVERIFY(c.execute(sql));
    }
    const QHash<QWidget*, int> tabOf{{pictures, arq::TabPictures}, {receipt, arq::TabReceipt},
                                     {disposition, arq::TabDisposition}};
    h.prompts.clear();
    if (readByALoad) {
        // Another item loaded while the page is hidden reads it; shown, the
        // page keeps that item's receipt and takes entries, past the time
        // its retry would have read it again.
        w->SSTab1->setCurrentIndex(arq::TabDescription);
        makeMove(h, QStringLiteral("Go To"));
        QCOMPARE(w->currentItem().key().value_or(0), h.fx->data.winchester);
        QVERIFY(receipt->isEnabled());
        w->SSTab1->setCurrentIndex(arq::TabReceipt);
        QApplication::processEvents();
        auto* price = arqtest::partyControl<QLineEdit>(w->tabReceipt, "txtPurchPrice");
        auto* name = arqtest::partyControl<QComboBox>(w->tabReceipt, "ComboRecBusName");
        const QString priceShown = price->text();
        const QString nameShown = name->currentText();
        QVERIFY2(!priceShown.isEmpty() && !nameShown.isEmpty(), qPrintable(priceShown + u'|' + nameShown));
        QTest::qWait(3000);
        QCOMPARE(price->text(), priceShown);
        QCOMPARE(name->currentText(), nameShown);
        QVERIFY(price->isEnabled());
        QCOMPARE(notReadLine(receipt), QString());
        QCOMPARE(h.prompts.texts(), QStringList());
        return;
    }
    for (const QString& name : away) {
        QWidget* page = pageOf.value(name);
        w->SSTab1->setCurrentIndex(tabOf.value(page));
        QTRY_VERIFY_WITH_TIMEOUT(page->isEnabled(), 5000);
        QCOMPARE(notReadLine(page), QString());
    }
    QCOMPARE(h.prompts.texts(), QStringList());
    makeMove(h, QStringLiteral("selector"));
    QCOMPARE(h.prompts.texts(), QStringList());
    for (QWidget* page : {pictures, receipt, disposition})
        QVERIFY(page->isEnabled());
}

// However a Description field came to show other than its value stored
// (typed, pasted by keys or from its context menu, a word of Notes dropped
// on it, an undo from its context menu), with or without the focus in it,
// it is changed: Go To another item or Exit stores it on its own item first
// (and Notes, which lost the dropped word), or, while another program reads
// the collection, refuses with one box and keeps everything shown. Once
// the reader is gone the same request stores and goes on.
void TestPendingMoves::changedHoweverItGotThere_data()
{
    QTest::addColumn<QString>("field");     // objectName of the field
    QTest::addColumn<QString>("caption");   // as the box names it
    QTest::addColumn<QString>("column");    // of Firearm
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("value");     // typed or pasted
    QTest::addColumn<QString>("request");   // "move" (Go To) or "end" (Exit)
    QTest::addColumn<bool>("reader");       // another program reads the collection
    struct Field {
        const char* name;
        const char* caption;
        const char* column;
        const char* value;
        QStringList ways;
    };
    const QStringList all{QStringLiteral("keys"), QStringLiteral("paste by keys"), QStringLiteral("paste from menu"),
                          QStringLiteral("drop"), QStringLiteral("undo")};
    const Field fields[] = {
        {"txtSerialNumber", "Serial No.", "SerialNo", "SN-FIELD-7", all},
        {"txtAppraisedValue", "Appraised Value", "curValue", "1234.50", all},
        {"ComboType", "Type", "Type", "Rifle", all},
        {"dtAppraised", "Appraisal Date", "dateCurValue", "2019-05-01", {QStringLiteral("keys")}},
    };
    int n = 0;
    for (const Field& f : fields)
        for (const QString& way : f.ways) {
            const char* readRequest = (n++ % 2) ? "end" : "move";
            for (const auto& [request, reader] : {std::pair<const char*, bool>{"move", false}, {"end", false},
                                                  {readRequest, true}})
                QTest::addRow("%s, %s, %s%s", f.caption, qPrintable(way), request, reader ? ", reader" : "")
                    << f.name << f.caption << f.column << way << f.value << request << reader;
        }
}

void TestPendingMoves::changedHoweverItGotThere()
{
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QFETCH(QString, column);
    QFETCH(QString, way);
    QFETCH(QString, value);
    QFETCH(QString, request);
    QFETCH(bool, reader);
    PicturesHarness h;
    const qint64 colt = h.fx->data.colt;
    const qint64 winchester = h.fx->data.winchester;
    QVERIFY(openDescriptionOf(h, colt, QStringLiteral("UPDATE Firearm SET Comments = 'Papers 50 in the safe'")));
    frmCollection* w = h.w();
    QWidget* box = w->tabDescription->findChild<QWidget*>(field);
    QVERIFY(box);
    auto* notes = arqtest::descriptionControl<QPlainTextEdit>(w, "txtComments");
    auto* goTo = arqtest::descriptionControl<QLineEdit>(w, "txtGoTo");
    const bool isDate = column == QLatin1String("dateCurValue");
    const bool isAmount = column == QLatin1String("curValue");
    const QString storedSql = (isDate ? QStringLiteral("SELECT substr(%1, 1, 10) FROM Firearm WHERE seqKey = ?")
                                      : QStringLiteral("SELECT %1 FROM Firearm WHERE seqKey = ?"))
                                  .arg(column);
    auto stored = [&](qint64 key) {
        return h.scalar(QString(storedSql).replace(u'?', QString::number(key))).value().toString();
    };
    auto shown = [&] {
        if (auto* picker = qobject_cast<arq::NullableDatePicker*>(box))
            return picker->dateEdit()->date().toString(Qt::ISODate);
        return lineOf(box)->text();
    };
    const QString original = shown();
    const QString otherItem = stored(winchester);
    QLineEdit* line = lineOf(box);

    // Undo takes back a value stored before: the field shows the value
    // stored before it again.
    if (way == QLatin1String("undo")) {
        line->setFocus(Qt::TabFocusReason);
        line->selectAll();
        QTest::keyClicks(line, value);
        goTo->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QCOMPARE(stored(colt), isAmount ? QStringLiteral("1234.5") : value);
    }
    std::optional<arqtest::OutsideReader> other;
    if (reader) {
        other.emplace(h.fx->collectionPath(), 60);
        QVERIFY(other->waitUntilReading());
    }
    h.prompts.clear();
    QString expected = value;   // the value stored in the end
    if (way == QLatin1String("keys")) {
        if (isDate) {
            auto* edit = static_cast<arq::NullableDatePicker*>(box)->dateEdit();
            edit->setFocus(Qt::TabFocusReason);
            edit->setCurrentSectionIndex(0);
            QTest::keyClick(edit, Qt::Key_Up);   // the month: 4/1/2019 becomes 5/1/2019
            // A date is stored as it changes: under the reader its own box told the refusal.
            h.prompts.clear();
        } else {
            line->setFocus(Qt::TabFocusReason);
            line->selectAll();
            QTest::keyClicks(line, value);
        }
    } else if (way == QLatin1String("paste by keys")) {
        QApplication::clipboard()->setText(value);
        line->setFocus(Qt::TabFocusReason);
        line->selectAll();
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    } else if (way == QLatin1String("paste from menu")) {
        // The focus stays in another field: the pasted box never has it.
        QApplication::clipboard()->setText(value);
        goTo->setFocus(Qt::TabFocusReason);
        line->selectAll();
        QVERIFY(runMenuCommand(line, "&Paste"));
    } else if (way == QLatin1String("drop")) {
        dragWordOfNotes(notes, QStringLiteral("50"), line);
        expected = original + QStringLiteral("50");
    } else if (way == QLatin1String("undo")) {
        QVERIFY(runMenuCommand(line, "&Undo"));
        expected = original;
    }
    const QString changed = shown();
    if (isDate)
        expected = changed;   // the next month, as the picker formats it
    if (way != QLatin1String("undo"))
        QVERIFY2(changed != original, qPrintable(changed));
    QCOMPARE(changed, expected);
    QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'|')));
    const QString notesAfterDrop = QStringLiteral("Papers  in the safe");
    if (way == QLatin1String("drop"))
        QCOMPARE(notes->toPlainText(), notesAfterDrop);

    auto makeRequest = [&] {
        if (request == QLatin1String("move")) {
            emit w->tabDescription->goToRequested(QString::number(winchester));
            QApplication::processEvents();
            return w->currentItem().key().value_or(0) == winchester;
        }
        return !arqtest::chooseExit(w);
    };
    if (reader) {
        // Refused: one box, the item stays shown with every value.
        QVERIFY(!makeRequest());
        QCOMPARE(h.prompts.texts().size(), 1);
        const QString told = h.prompts.texts().first();
        if (way == QLatin1String("drop"))
            QVERIFY2(told.contains(QStringLiteral("\"%1\" in %2").arg(changed, caption))
                         && told.contains(QStringLiteral("\"%1\" in Notes").arg(notesAfterDrop)),
                     qPrintable(told));
        else if (request == QLatin1String("move") && !isDate)
            QCOMPARE(told, moveRefused(changed, itemPlace(caption, w->currentItem().caption().trimmed()), QStringLiteral("item")));
        else
            QVERIFY2(told.contains(caption), qPrintable(told));
        QCOMPARE(w->currentItem().key().value_or(0), colt);
        QCOMPARE(shown(), changed);
        QVERIFY(other->end());
        h.prompts.clear();
    }
    QVERIFY(makeRequest());
    QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'|')));
    if (isAmount)
        QCOMPARE(stored(colt).toDouble(), expected.toDouble());
    else
        QCOMPARE(stored(colt), expected);
    QCOMPARE(stored(winchester), otherItem);
    if (way == QLatin1String("drop"))
        QCOMPARE(h.scalar(QStringLiteral("SELECT Comments FROM Firearm WHERE seqKey = %1").arg(colt)).value().toString(),
                 notesAfterDrop);
}

// An amount retyped in another form ("850.50" for 850.5) is no change:
// nothing is pending, and under another program's read Exit ends without
// a word, the amount as it was.
void TestPendingMoves::amountRetypedIsNoChange_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Appraised Value") << "txtAppraisedValue" << "curValue" << "850.50";
    QTest::newRow("Insured Value") << "txtInsuredValue" << "InsuredValue" << "850.500";
}

void TestPendingMoves::amountRetypedIsNoChange()
{
    QFETCH(QString, field);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    PicturesHarness h;
    const qint64 colt = h.fx->data.colt;
    QVERIFY(openDescriptionOf(h, colt, QStringLiteral("UPDATE Firearm SET %1 = 850.5").arg(column)));
    frmCollection* w = h.w();
    auto* box = w->tabDescription->findChild<QLineEdit*>(field);
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("850.5"));
    arqtest::OutsideReader reader(h.fx->collectionPath(), 60);
    QVERIFY(reader.waitUntilReading());
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    QTest::keyClicks(box, typed);
    h.prompts.clear();
    QVERIFY(!w->tabDescription->hasPending());
    QVERIFY(!arqtest::chooseExit(w));
    QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'|')));
    QCOMPARE(h.scalar(QStringLiteral("SELECT %1 FROM Firearm WHERE seqKey = %2").arg(column).arg(colt)).value().toDouble(),
             850.5);
}

QTEST_MAIN(TestPendingMoves)
#include "tst_pending_moves.moc"
