#include "platform/pending_holder.h"
#include "platform/widgets/focus_commit.h"
#include "platform/widgets/nullable_date_picker.h"
#include "platform/widgets/value_start.h"
#include "platform/widgets/wait_cursor.h"
#include "support/message_lines.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QVBoxLayout>
#include "platform/session.h"
#include <QtTest>

using arq::FocusCommit;
using arq::NullableDatePicker;

namespace {
// A window that holds the values typed in its fields, as every window
// with fields does.
class HoldingWindow : public QWidget, public arq::PendingHolder {
public:
    HoldingWindow() : arq::PendingHolder(arq::HolderPlace::Beside, session()) {}
    // The run's session the window joins (a window tried alone).
    static arq::Session& session()
    {
        static auto* run = new arq::Session;
        return *run;
    }
    bool hasPending() const override { return FocusCommit::pendingUnder(this); }
    arq::PendingValues storePending() override { return FocusCommit::storePendingUnder(this); }
};

// A window with two text fields, a combo box and a date picker; the first
// field commits through a FocusCommit that counts its runs.
struct Form {
    HoldingWindow window;
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* second = new QLineEdit(&window);
    QComboBox* combo = new QComboBox(&window);
    NullableDatePicker* picker = new NullableDatePicker(&window);
    FocusCommit* commit = nullptr;
    FocusCommit* pickerCommit = nullptr;
    int commits = 0;
    int pickerCommits = 0;

    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(combo);
        layout->addWidget(picker);
        combo->addItems({QStringLiteral("Colt"), QStringLiteral("Ruger")});
        commit = new FocusCommit(first, [this] { ++commits; return arq::StoreResult(); });
        pickerCommit = new FocusCommit(picker, [this] { ++pickerCommits; return arq::StoreResult(); });
        window.show();
        window.activateWindow();
    }
    bool ready() { return QTest::qWaitForWindowActive(&window); }
};

// Shows another top-level window over the form, closes it and returns.
bool visitAndReturn(QWidget* other, QWidget* form)
{
    other->show();
    other->activateWindow();
    if (!QTest::qWaitForWindowActive(other))
        return false;
    other->close();
    form->activateWindow();
    return QTest::qWaitForWindowActive(form);
}

void focus(QWidget* w)
{
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// The owner types in the field that holds the focus.
void type(QWidget* w, const QString& text)
{
    QTest::keyClicks(w, text);
    QApplication::processEvents();
}
} // namespace

class TstWidgets : public QObject {
    Q_OBJECT
private slots:
    void datePickerNull();
    void datePickerUserEdits();
    void commitOnMoveWithinWindow();
    void noCommitForPopupBoxOrWindow();
    void noReentry();
    void pendingUntilStored();
    void waitCursor();
    void valueShownFromItsStart_data();
    void valueShownFromItsStart();
    void messageLinesFollowFontScale();
};

void TstWidgets::datePickerNull()
{
    NullableDatePicker picker;
    QVERIFY(picker.isNull());
    QCOMPARE(picker.value(), std::nullopt);
    QVERIFY(!picker.checkBox()->isChecked());
    QCOMPARE(picker.dateEdit()->date(), QDate::currentDate());
    QVERIFY(!picker.dateEdit()->isEnabled());
    QVERIFY(picker.dateEdit()->calendarPopup());

    QSignalSpy edited(&picker, &NullableDatePicker::edited);
    QSignalSpy changed(&picker, &NullableDatePicker::valueChanged);
    const QDateTime date(QDate(1999, 12, 31), QTime(15, 30));
    picker.setValue(date);
    QVERIFY(picker.checkBox()->isChecked());
    QVERIFY(picker.dateEdit()->isEnabled());
    QCOMPARE(picker.value()->date(), QDate(1999, 12, 31));
    picker.setValue(std::nullopt);
    QVERIFY(!picker.checkBox()->isChecked());
    QCOMPARE(picker.dateEdit()->date(), QDate::currentDate());
    QCOMPARE(edited.count(), 0);   // showing a value is no edit
    QCOMPARE(changed.count(), 2);
}

void TstWidgets::datePickerUserEdits()
{
    NullableDatePicker picker;
    picker.show();
    QSignalSpy edited(&picker, &NullableDatePicker::edited);
    QTest::mouseClick(picker.checkBox(), Qt::LeftButton, {}, picker.checkBox()->rect().center());
    QCOMPARE(edited.count(), 1);
    QCOMPARE(picker.value()->date(), QDate::currentDate());
    picker.dateEdit()->setDate(QDate(2001, 2, 3));   // as the calendar sets it
    QCOMPARE(edited.count(), 2);
    QCOMPARE(picker.value()->date(), QDate(2001, 2, 3));
    QTest::mouseClick(picker.checkBox(), Qt::LeftButton, {}, picker.checkBox()->rect().center());
    QCOMPARE(edited.count(), 3);
    QVERIFY(picker.isNull());
}

void TstWidgets::commitOnMoveWithinWindow()
{
    Form f;
    QVERIFY(f.ready());
    // Visited and left with nothing typed: nothing is stored.
    focus(f.first);
    focus(f.second);
    QCOMPARE(f.commits, 0);
    focus(f.first);
    type(f.first, QStringLiteral("SN-7"));
    focus(f.second);
    QCOMPARE(f.commits, 1);
    focus(f.combo);   // the field was not left again
    QCOMPARE(f.commits, 1);

    // An editable combo box hands its focus events to its line edit: still one commit.
    int comboCommits = 0;
    f.combo->setEditable(true);
    new FocusCommit(f.combo, [&comboCommits] { ++comboCommits; return arq::StoreResult(); });
    focus(f.combo);
    type(f.combo->lineEdit(), QStringLiteral("Rug"));
    focus(f.second);
    QCOMPARE(comboCommits, 1);

    // Moving between the picker's own box and date edit is no leaving.
    f.picker->setValue(QDateTime(QDate(2020, 1, 1), QTime()));
    focus(f.picker->checkBox());
    focus(f.picker->dateEdit());
    QTest::keyClick(f.picker->dateEdit(), Qt::Key_Up);
    QCOMPARE(f.pickerCommits, 0);
    focus(f.first);
    QCOMPARE(f.pickerCommits, 1);

    QVERIFY(f.commit->store().stored());   // asked before the window closes
    QCOMPARE(f.commits, 2);
}

void TstWidgets::noCommitForPopupBoxOrWindow()
{
    Form f;
    QVERIFY(f.ready());
    focus(f.first);
    type(f.first, QStringLiteral("SN-7"));

    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("ARQB Notice"), QStringLiteral("Saved."));
    QVERIFY(visitAndReturn(&box, &f.window));
    QWidget other;
    QVERIFY(visitAndReturn(&other, &f.window));
    QCOMPARE(f.commits, 0);
    QCOMPARE(QApplication::focusWidget(), f.first);

    // A combo box's list taking the focus from the combo itself.
    auto* comboCommit = new FocusCommit(f.combo, [&f] { ++f.commits; return arq::StoreResult(); });
    Q_UNUSED(comboCommit);
    focus(f.combo);
    f.combo->showPopup();
    QApplication::processEvents();
    f.combo->hidePopup();
    QApplication::processEvents();
    // Leaving the first field for the combo committed it once; the popup did not.
    QCOMPARE(f.commits, 1);
}

void TstWidgets::noReentry()
{
    Form f;
    QVERIFY(f.ready());
    std::optional<arq::StoreResult> inner;
    int runs = 0;
    FocusCommit* commit = nullptr;
    commit = new FocusCommit(f.second, [&] {
        ++runs;
        inner = commit->store();   // a nested write of the same field
        focus(f.second);           // the writer moves the focus back and away
        focus(f.first);
        return arq::StoreResult();
    });
    focus(f.second);
    type(f.second, QStringLiteral("SN-7"));
    focus(f.first);
    QCOMPARE(runs, 1);
    // The nested store ran nothing and does not count as stored.
    QVERIFY(inner && !inner->stored());
    QCOMPARE((*inner)->cause.number, arq::kErrStoreUnderWay);
    QVERIFY(!commit->isCommitting());
}

// A field whose store was refused stays pending wherever the focus goes,
// and the end asks it again; a field that stored, whose value the owner
// took back, or that only holds the focus, is not asked.
void TstWidgets::pendingUntilStored()
{
    Form f;
    QVERIFY(f.ready());
    bool refuse = true;
    int secondStores = 0;
    auto* second = new FocusCommit(f.second, [&] {
        ++secondStores;
        if (refuse)
            return arq::StoreResult(arq::RefusedValue{QStringLiteral("Serial No."), QStringLiteral("Colt (Bar Code = 3)"),
                                                      QStringLiteral("SN-7"), {arq::db::ErrInUse, QStringLiteral("held")}});
        return arq::StoreResult();
    });
    QVERIFY(second->store());   // refused
    QVERIFY(second->isPending());
    focus(f.first);
    const int firstBefore = f.commits;

    QVERIFY(FocusCommit::pendingUnder(&f.window));
    const arq::PendingValues pending = FocusCommit::storePendingUnder(&f.window);
    // The refused field, asked though the focus is elsewhere; the field
    // holding the focus with nothing typed in it and the picker are not.
    QCOMPARE(secondStores, 2);
    QCOMPARE(f.commits, firstBefore);
    QCOMPARE(f.pickerCommits, 0);
    QCOMPARE(pending.refused().size(), 1);
    QCOMPARE(pending.refused().first().typed.toString(), QStringLiteral("SN-7"));

    refuse = false;
    const arq::PendingValues later = FocusCommit::storePendingUnder(&f.window);
    QVERIFY(later.refused().isEmpty());
    QVERIFY(!second->isPending());
    QVERIFY(FocusCommit::storePendingUnder(&f.window).refused().isEmpty());
    QCOMPARE(secondStores, 3);   // stored: not asked again

    second->setPending();
    second->takeBack();
    QVERIFY(FocusCommit::storePendingUnder(&f.window).refused().isEmpty());
    QCOMPARE(secondStores, 3);
}

void TstWidgets::waitCursor()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        arq::WaitCursor wait;
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        wait.restore();
        QVERIFY(!QGuiApplication::overrideCursor());
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

// A value the program puts into a text box or an editable combo box shows
// from its start; the tooltip holds it while it is cut, follows the box's
// width, and a box the user is at work in keeps its cursor.
void TstWidgets::valueShownFromItsStart_data()
{
    QTest::addColumn<bool>("combo");
    QTest::addColumn<bool>("listed");   // the value is an entry of the combo's list
    QTest::newRow("text box") << false << false;
    QTest::newRow("combo box, value of its list") << true << true;
    QTest::newRow("combo box, value not listed") << true << false;
}

void TstWidgets::valueShownFromItsStart()
{
    QFETCH(bool, combo);
    QFETCH(bool, listed);
    const QString value = QStringLiteral("Lt. Col., Maximiliane-Alexandra Quintessa Rothenberg-Featherstonehaugh, III");
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* list = new QComboBox(&window);
    list->setEditable(true);
    list->addItems({QStringLiteral("Colt"), value});
    auto* text = new QLineEdit(&window);
    QLineEdit* box = combo ? list->lineEdit() : text;
    QWidget* control = combo ? static_cast<QWidget*>(list) : text;
    other->setGeometry(0, 0, 100, 24);
    list->setGeometry(0, 30, 160, 24);
    text->setGeometry(0, 60, 160, 24);
    window.resize(2200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto show = [&](const QString& v) {
        if (combo)
            arq::showValue(list, v, listed ? list->findText(v) : -1);
        else
            arq::showValue(text, v);
    };

    show(value);
    QCOMPARE(box->text(), value);
    QCOMPARE(list->currentIndex(), combo && listed ? 1 : (combo ? -1 : 0));
    QCOMPARE(box->cursorPosition(), 0);
    QVERIFY(!arq::showsWhole(box));
    QCOMPARE(box->toolTip(), value);
    // Wide enough, the value shows whole and the tooltip goes; narrow again,
    // it comes back.
    control->resize(2100, 24);
    QVERIFY(arq::showsWhole(box));
    QCOMPARE(box->toolTip(), QString());
    control->resize(160, 24);
    QCOMPARE(box->toolTip(), value);
    // A short value fits and has no tooltip.
    show(QStringLiteral("Colt"));
    QCOMPARE(box->text(), QStringLiteral("Colt"));
    QCOMPARE(box->toolTip(), QString());
    // The user at work in the box keeps the cursor where it is.
    show(value);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->end(false);
    show(value);
    QCOMPARE(box->cursorPosition(), int(value.size()));
    // Another value shown in it starts at its start.
    show(QStringLiteral("Featherstonehaugh Antique Arms & Militaria Company, LLC"));
    QCOMPARE(box->cursorPosition(), 0);
}

void TstWidgets::messageLinesFollowFontScale()
{
    // The count of a message's lines follows the fonts' size, or a check of
    // the lines at larger fonts measures nothing: a message of a few
    // sentences, as a refusal at the start names a file and its folder, takes
    // more lines at 150 % than at 100 %, beside an icon or none.
    const QString text = QStringLiteral(
        "Arquebel cannot start: the lock file arquebel.lock in /home/margaret.fitzgerald-oneill/.local/share/"
        "Arquebel belongs to the account root.  If Arquebel is not running under that account, remove the file "
        "as root.");
    for (const arq::Icon icon : {arq::Icon::None, arq::Icon::Critical}) {
        const int normal = arqtest::messageLinesOnScreen(text, icon, 1.0);
        const int larger = arqtest::messageLinesOnScreen(text, icon, 1.5);
        QVERIFY2(normal >= 2, qPrintable(QString::number(normal)));
        QVERIFY2(larger > normal, qPrintable(QStringLiteral("%1 lines at 100 %, %2 at 150 %").arg(normal).arg(larger)));
    }
}

QTEST_MAIN(TstWidgets)
#include "tst_widgets.moc"
