// Every page and window with values the owner types joins the session's
// list of holders as it is made and leaves it when destroyed; each field
// and grid lies under a holder the list names, so that every move and the
// end ask it. A field is pending only when it shows other than its stored
// value as it formats it: visiting every field under another program's
// read (real Tab presses, clicks in and out) tells nothing and stores
// nothing, and Exit ends at once. Escape after a refusal shows the stored
// value again in every date field and in a party box, and Exit then
// stores nothing.
#include "core/current_item.h"
#include "custom_fields/custom_field_windows.h"
#include "lookups/list_edits_page.h"
#include "main_window/description_page.h"
#include "main_window/tab_switch.h"
#include "main_window/tst_pictures_harness.h"
#include "platform/pending_holder.h"
#include "platform/session.h"
#include "platform/widgets/focus_commit.h"
#include "platform/widgets/nullable_date_picker.h"
#include "support/description_controls.h"
#include "support/file_bytes.h"
#include "support/outside_sqlite.h"
#include "support/party_controls.h"
#include "transactions/party_page.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

using picturestest::PicturesHarness;

namespace {

bool activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Controls of the main window that hold no value of a record: the item
// selector, the go-to box, the zoom multiplier and the Statistics page's
// choices. They choose what is shown; nothing of them is stored.
bool choosesWhatIsShown(const QWidget* w)
{
    static const QStringList names{QStringLiteral("comboItemSelect"), QStringLiteral("txtGoTo"),
                                   QStringLiteral("txtZoomMultiplier")};
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (names.contains(p->objectName()) || p->objectName() == QLatin1String("tabStatistics"))
            return true;
    return false;
}

// A part of another control (a combo box's line edit or list, a date
// edit's text, a picker's calendar) counts as that control.
bool partOfAnother(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
            || qobject_cast<const QCalendarWidget*>(p) || qobject_cast<const arq::NullableDatePicker*>(p))
            return true;
    return false;
}

// A control the owner types a value into, chooses one in or edits a grid in.
bool takesValues(QWidget* w)
{
    if (partOfAnother(w) && !qobject_cast<arq::NullableDatePicker*>(w))
        return false;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return !e->isReadOnly();
    if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        return !t->isReadOnly();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return !t->isReadOnly();
    if (auto* v = qobject_cast<QAbstractItemView*>(w))
        return v->editTriggers() != QAbstractItemView::NoEditTriggers;
    return qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QCheckBox*>(w)
        || qobject_cast<arq::NullableDatePicker*>(w);
}

// The holder the widget lies under, when the session lists it.
arq::PendingHolder* listedHolderOf(const QWidget* w, const QList<arq::PendingHolder*>& listed)
{
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (auto* holder = dynamic_cast<arq::PendingHolder*>(const_cast<QWidget*>(p)); holder && listed.contains(holder))
            return holder;
    return nullptr;
}

// The program's windows on screen (menus and popups aside).
QWidgetList programWindows()
{
    QWidgetList windows;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !qobject_cast<QMenu*>(top) && top->windowType() != Qt::Popup)
            windows << top;
    return windows;
}

QPushButton* buttonCaptioned(QWidget* page, const QString& caption)
{
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == caption && b->isVisible() && b->isEnabled())
            return b;
    return nullptr;
}

// The collection's bytes (and its journal's), to tell that nothing was written.
QByteArray collectionState(const QString& path)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")})
        hash.addData(arqtest::readAll(path + suffix));
    return hash.result();
}

// Values the fields format: an amount with cents, a head space, a tag, a
// date of manufacture whose day the field does not show.
void plantFormattedValues(PicturesHarness& h)
{
    arq::db::Connection c;
    QVERIFY(c.open(h.fx->collectionPath()));
    QVERIFY(c.execute(QStringLiteral("UPDATE Firearm SET curValue = 1200.99, InsuredValue = 1500.5, HeadSpace = "
                                     "'0.005', CustomTag = 'T-17', DateManufactured = '1873-05-15' WHERE seqKey = ?"),
                      {h.fx->data.colt}));
}

// Opens the custom windows of the item shown from its Description page,
// and its headings window.
void openCustomWindows(frmCollection* w)
{
    w->SSTab1->setCurrentIndex(arq::TabDescription);
    arqtest::descriptionControl<QPushButton>(w, "cmdCustomFirearm")->click();
    QApplication::processEvents();
    if (frmCustomFields* fields = frmCustomFields::loadedWindow(arq::CustomFieldKind::Firearm)) {
        fields->cmdColumnHeadings->click();
        QApplication::processEvents();
    }
}

// The widgets the owner reaches in a window by Tab, from first, as many as
// the window has fields (at most limit presses).
void tabThrough(QWidget* first, int presses)
{
    QVERIFY(activate(first->window()));
    first->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    for (int i = 0; i < presses; ++i) {
        QWidget* at = QApplication::focusWidget();
        QVERIFY(at);
        QTest::keyClick(at, Qt::Key_Tab);
        QApplication::processEvents();
    }
}

// Clicks into each field and out again (into the next), as the owner does
// with the mouse: in a text, in a date's text; a box and a list are only
// reached by Tab (a click changes a box, opens a list).
void clickThrough(const QList<QWidget*>& fields)
{
    QList<QWidget*> targets;
    for (QWidget* f : fields) {
        if (!f->isVisible() || !f->isEnabled())
            continue;
        if (auto* picker = qobject_cast<arq::NullableDatePicker*>(f)) {
            if (picker->dateEdit()->isEnabled())
                targets << picker->dateEdit();
        } else if (auto* combo = qobject_cast<QComboBox*>(f)) {
            if (combo->lineEdit())
                targets << combo->lineEdit();
        } else if (qobject_cast<QLineEdit*>(f) || qobject_cast<QPlainTextEdit*>(f)) {
            targets << (qobject_cast<QPlainTextEdit*>(f) ? static_cast<QPlainTextEdit*>(f)->viewport() : f);
        }
    }
    // The click reaches the widget under the mouse, as the window system's
    // does (a date's text, not the date edit around it).
    auto click = [](QWidget* t) {
        QPoint at(qMin(8, t->width() / 2), t->height() / 2);
        if (QWidget* under = t->childAt(at)) {
            at = under->mapFrom(t, at);
            t = under;
        }
        QTest::mouseClick(t, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    };
    for (QWidget* t : targets) {
        QVERIFY(activate(t->window()));
        click(t);
    }
    if (!targets.isEmpty())
        click(targets.first());
}

QList<QWidget*> fieldsOf(QWidget* root)
{
    QList<QWidget*> fields;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (takesValues(w) && !choosesWhatIsShown(w))
            fields << w;
    return fields;
}

} // namespace

class TestValueHolders : public QObject {
    Q_OBJECT
private slots:
    void everyFieldUnderAListedHolder();
    void holdersLeaveWhenDestroyed();
    void visitedFieldsStoreNothing_data();
    void visitedFieldsStoreNothing();
    void escapeTakesBack_data();
    void escapeTakesBack();
};

// Every kind of window and page made once: the main window's pages, the
// custom-field and custom-heading windows of the four kinds, List Edits
// and every history window. Each control that takes a value and each grid
// that can be edited lies under a holder the session lists, and each field
// found its listed holder when it was made. The list names the holders in
// the order the end's message names their values.
void TestValueHolders::everyFieldUnderAListedHolder()
{
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.winchester));   // a receipt, a disposition, a picture
    frmCollection* w = h.w();
    const arq::Session& session = w->session();

    // The custom windows of the four kinds, each with its headings window.
    openCustomWindows(w);
    w->SSTab1->setCurrentIndex(arq::TabPictures);
    QPushButton* picture = arqtest::picturesControl<QPushButton>(w, "cmdCustomPicture");
    QVERIFY(picture->isEnabled());
    picture->click();
    for (auto [tab, page] : {std::pair{arq::TabReceipt, static_cast<QWidget*>(w->tabReceipt)},
                             std::pair{arq::TabDisposition, static_cast<QWidget*>(w->tabDisposition)}}) {
        w->SSTab1->setCurrentIndex(tab);
        QApplication::processEvents();
        QPushButton* custom = buttonCaptioned(page, QStringLiteral("Custom Fields"));
        QVERIFY(custom);
        custom->click();
    }
    QApplication::processEvents();
    for (arq::CustomFieldKind kind : {arq::CustomFieldKind::Firearm, arq::CustomFieldKind::Picture,
                                      arq::CustomFieldKind::Receipt, arq::CustomFieldKind::Disposition}) {
        frmCustomFields* fields = frmCustomFields::loadedWindow(kind);
        QVERIFY(fields);
        fields->cmdColumnHeadings->click();
        QApplication::processEvents();
        QVERIFY(frmCustomHeadings::loadedWindow(kind));
    }
    // Every history window: each button opens its window or points the
    // window of its class at its kind; each is looked at as it shows.
    QStringList looked;
    QStringList failures;
    auto lookAtWindows = [&] {
        const QList<arq::PendingHolder*> listed = session.pendingHolders();
        for (QWidget* top : programWindows()) {
            for (QWidget* field : fieldsOf(top))
                if (!listedHolderOf(field, listed))
                    failures << QStringLiteral("%1 in %2 (%3)")
                                    .arg(field->objectName(), top->objectName(),
                                         QString::fromLatin1(field->metaObject()->className()));
            for (arq::FocusCommit* store : top->findChildren<arq::FocusCommit*>())
                if (!store->holder() || !listed.contains(store->holder()))
                    failures << QStringLiteral("the store of %1 in %2 found no listed holder")
                                    .arg(store->field() ? store->field()->objectName() : QString(), top->objectName());
            if (!looked.contains(top->objectName()))
                looked << top->objectName();
        }
    };
    lookAtWindows();
    w->SSTab1->setCurrentIndex(arq::TabDescription);
    QVERIFY(activate(w));
    for (const char* name : {"cmdAccessories", "cmdFieldItem", "cmdAmmoHistory", "cmdLoadDataHistory",
                             "cmdMaintenanceHistory", "cmdGunsmithHistory", "cmdDataSheetItem"}) {
        arqtest::descriptionControl<QPushButton>(w, name)->click();
        QApplication::processEvents();
        lookAtWindows();
    }
    // List Edits with a list chosen: its grid takes values.
    w->SSTab1->setCurrentIndex(arq::TabListEdits);
    QApplication::processEvents();
    auto* lists = w->findChild<QComboBox*>(QStringLiteral("cmbSelectTable"));
    QVERIFY(lists);
    lists->setCurrentIndex(lists->findText(QStringLiteral("City")));
    QApplication::processEvents();
    lookAtWindows();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    for (const char* window : {"frmCustomFirearmFields", "frmCustomPictureFields", "frmCustomReceiptFields",
                               "frmCustomDispositionFields", "frmCustomFirearmHeadings", "frmMaintGridArray",
                               "frmMaintGridArray3", "frmGridArrayAdd", "frmGridForm"})
        QVERIFY2(looked.contains(QLatin1String(window)), qPrintable(looked.join(u' ')));

    // The list: the pages with fields, the windows beside the main window,
    // then Pictures, List Edits and the history windows.
    const QList<arq::PendingHolder*> listed = session.pendingHolders();
    QCOMPARE(listed.mid(0, 3),
             (QList<arq::PendingHolder*>{w->tabDescription, w->tabReceipt, w->tabDisposition}));
    QList<arq::HolderPlace> places;
    for (const arq::PendingHolder* holder : listed)
        places << holder->holderPlace();
    QVERIFY(std::is_sorted(places.begin(), places.end()));
    QCOMPARE(places.count(arq::HolderPlace::Beside), 8);
    QVERIFY(listed.contains(w->tabPictures) && listed.contains(w->tabListEdits));
    QVERIFY(places.count(arq::HolderPlace::History) >= 4);
}

// A window that goes leaves the list; one made again joins it.
void TestValueHolders::holdersLeaveWhenDestroyed()
{
    PicturesHarness h;
    QVERIFY(h.openOn(h.fx->data.colt));
    frmCollection* w = h.w();
    const qsizetype before = w->session().pendingHolders().size();
    openCustomWindows(w);
    QCOMPARE(w->session().pendingHolders().size(), before + 2);
    QPointer<frmCustomHeadings> headings = frmCustomHeadings::loadedWindow(arq::CustomFieldKind::Firearm);
    QVERIFY(headings);
    headings->close();
    QTRY_VERIFY(!headings);
    QCOMPARE(w->session().pendingHolders().size(), before + 1);
    QVERIFY(!w->session().pendingHolders().contains(nullptr));
}

void TestValueHolders::visitedFieldsStoreNothing_data()
{
    QTest::addColumn<QString>("where");
    for (const char* where : {"Description", "Receipt", "Disposition", "Pictures", "custom fields",
                              "custom headings"})
        QTest::newRow(where) << where;
}

// Under another program's read, every field of the page or window is
// reached by Tab and clicked into and out of, nothing typed: no notice, no
// value pending, Exit ends at once with no box, and once the read is over
// the collection is as it was.
void TestValueHolders::visitedFieldsStoreNothing()
{
    QFETCH(QString, where);
    PicturesHarness h;
    plantFormattedValues(h);
    const qint64 item = where == QLatin1String("Disposition") ? h.fx->data.smithWesson : h.fx->data.colt;
    QVERIFY(h.openOn(item));
    frmCollection* w = h.w();
    QWidget* root = nullptr;
    if (where == QLatin1String("Description")) {
        w->SSTab1->setCurrentIndex(arq::TabDescription);
        root = w->tabDescription;
        QCOMPARE(arqtest::descriptionControl<QLineEdit>(w, "txtAppraisedValue")->text(), QStringLiteral("1200.99"));
    } else if (where == QLatin1String("Receipt")) {
        w->SSTab1->setCurrentIndex(arq::TabReceipt);
        root = w->tabReceipt;
    } else if (where == QLatin1String("Disposition")) {
        w->SSTab1->setCurrentIndex(arq::TabDisposition);
        root = w->tabDisposition;
    } else if (where == QLatin1String("Pictures")) {
        w->SSTab1->setCurrentIndex(arq::TabPictures);
        root = w->tabPictures;
    } else {
        openCustomWindows(w);
        if (where == QLatin1String("custom fields"))
            root = frmCustomFields::loadedWindow(arq::CustomFieldKind::Firearm);
        else
            root = frmCustomHeadings::loadedWindow(arq::CustomFieldKind::Firearm);
    }
    QVERIFY(root);
    QApplication::processEvents();
    const QList<QWidget*> fields = fieldsOf(root);
    QVERIFY(fields.size() >= 2);
    QWidget* first = nullptr;
    for (QWidget* f : fields)
        if (f->isVisible() && f->isEnabled() && f->focusPolicy() != Qt::NoFocus) {
            first = f;
            break;
        }
    QVERIFY(first);
    const QByteArray stateBefore = collectionState(h.fx->collectionPath());

    arqtest::OutsideReader reader(h.fx->collectionPath(), 120);
    QVERIFY(reader.waitUntilReading());
    h.prompts.clear();
    tabThrough(first, int(fields.size()) + 4);
    clickThrough(fields);
    QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'|')));
    QStringList pending;
    for (arq::PendingHolder* holder : w->session().pendingHolders())
        if (holder->hasPending())
            pending << dynamic_cast<QWidget*>(holder)->objectName();
    QVERIFY2(pending.isEmpty(), qPrintable(pending.join(u' ')));

    // Exit asks every holder: nothing to store, nothing waited for.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(w->storeOpenValues(true));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'|')));
    QVERIFY(reader.end());
    QApplication::processEvents();
    QVERIFY(w->storeOpenValues(true));
    QVERIFY(h.prompts.texts().isEmpty());
    QCOMPARE(collectionState(h.fx->collectionPath()), stateBefore);
}

void TestValueHolders::escapeTakesBack_data()
{
    QTest::addColumn<QString>("field");    // objectName
    QTest::addColumn<QString>("page");     // "Description", "Receipt", "Disposition", "Pictures"
    QTest::addColumn<QString>("stored");   // SQL of the stored value on the item's key
    const QString receiptParty =
        QStringLiteral("SELECT PersonSeqKey FROM Receipt WHERE ItemSeqKey = ?");
    QTest::newRow("Date Manufact") << "dtManufactured" << "Description"
                                   << "SELECT DateManufactured FROM Firearm WHERE seqKey = ?";
    QTest::newRow("Appraisal Date") << "dtAppraised" << "Description"
                                    << "SELECT dateCurValue FROM Firearm WHERE seqKey = ?";
    QTest::newRow("receipt date") << "DTPickerRecDate" << "Receipt"
                                  << "SELECT \"Date\" FROM Receipt WHERE ItemSeqKey = ?";
    QTest::newRow("disposition date") << "DTPickerDispDate" << "Disposition"
                                      << "SELECT \"Date\" FROM Disposition WHERE ItemSeqKey = ?";
    QTest::newRow("D. O. B.") << "DTPickerDispDOB" << "Disposition"
                              << "SELECT nonLicenseDOB FROM Person WHERE seqKey = "
                                 "(SELECT PersonSeqKey FROM Disposition WHERE ItemSeqKey = ?)";
    QTest::newRow("Date Captured") << "DTPickerDateCaptured" << "Pictures"
                                   << "SELECT DateCaptured FROM Picture WHERE ItemSeqKey = ? ORDER BY seqKey LIMIT 1";
    // A party clicked in the open list, or chosen by Down and Enter.
    QTest::newRow("receipt party, clicked") << "ComboRecName" << "Receipt" << receiptParty;
    QTest::newRow("disposition party, keys") << "ComboDispName" << "Disposition"
                                             << "SELECT PersonSeqKey FROM Disposition WHERE ItemSeqKey = ?";
}

// A value changed under another program's read, refused (leaving the
// field, or the end for the Pictures date, which stores at a move), then
// Escape in the field: the stored value shown again (a party's name with
// the address beside it), nothing pending, and Exit after the read stores
// nothing.
void TestValueHolders::escapeTakesBack()
{
    QFETCH(QString, field);
    QFETCH(QString, page);
    QFETCH(QString, stored);
    PicturesHarness h;
    plantFormattedValues(h);
    {
        // The winchester's disposition with a date of birth and a date.
        arq::db::Connection c;
        QVERIFY(c.open(h.fx->collectionPath()));
        QVERIFY(c.execute(QStringLiteral("UPDATE Disposition SET \"Date\" = '2018-02-03' WHERE ItemSeqKey = ?"),
                          {h.fx->data.winchester}));
    }
    const qint64 item = page == QLatin1String("Description") || page == QLatin1String("Pictures")
        ? h.fx->data.colt
        : h.fx->data.winchester;
    QVERIFY(h.openOn(item));
    frmCollection* w = h.w();
    const QMap<QString, int> tabs{{QStringLiteral("Description"), arq::TabDescription},
                                  {QStringLiteral("Receipt"), arq::TabReceipt},
                                  {QStringLiteral("Disposition"), arq::TabDisposition},
                                  {QStringLiteral("Pictures"), arq::TabPictures}};
    w->SSTab1->setCurrentIndex(tabs.value(page));
    QApplication::processEvents();
    QWidget* box = w->findChild<QWidget*>(field);
    QVERIFY(box);
    QVERIFY(box->isVisible() && box->isEnabled());
    const QString query = QString(stored).replace(u'?', QString::number(item));
    const QVariant before = h.scalar(query).value();
    auto* picker = qobject_cast<arq::NullableDatePicker*>(box);
    auto* names = qobject_cast<QComboBox*>(box);
    QLineEdit* street = names ? w->findChild<QLineEdit*>(field == QLatin1String("ComboRecName")
                                                            ? QStringLiteral("txtRecStreet1")
                                                            : QStringLiteral("txtDispStreet1"))
                              : nullptr;
    auto shown = [&] {
        if (picker)
            return picker->isNull() ? QStringLiteral("none") : picker->dateEdit()->text();
        return names->currentText().trimmed() + QStringLiteral(" / ") + (street ? street->text() : QString());
    };
    const QString shownBefore = shown();

    arqtest::OutsideReader reader(h.fx->collectionPath(), 120);
    QVERIFY(reader.waitUntilReading());
    h.prompts.clear();
    QVERIFY(activate(w));
    if (picker) {
        // A date without one gets its box ticked; a date is moved on by a
        // day (or a month) with the Up key, as the owner does.
        if (picker->isNull()) {
            picker->checkBox()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(picker->checkBox(), Qt::Key_Space);
        }
        picker->dateEdit()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QTest::keyClick(picker->dateEdit(), Qt::Key_Up);
    } else if (QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("clicked"))) {
        names->setFocus(Qt::TabFocusReason);
        const int next = names->currentIndex() + 1 < names->count() ? names->currentIndex() + 1 : 0;
        names->setCurrentIndex(next);
        emit names->activated(next);   // a click on the entry in the open list
    } else {
        names->setFocus(Qt::TabFocusReason);
        QTest::keyClick(names, Qt::Key_Down);
        QTest::keyClick(names, Qt::Key_Return);
    }
    QApplication::processEvents();
    QVERIFY2(shown() != shownBefore, qPrintable(shown()));
    const QString changed = shown();
    if (picker && page != QLatin1String("Pictures")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Refused: by the field as it was left (or chosen), else by the end.
    if (h.prompts.texts().isEmpty())
        QVERIFY(!w->storeOpenValues(true));
    QCOMPARE(h.prompts.texts().size(), 1);
    QCOMPARE(shown(), changed);

    // Escape in the field: the stored value again, nothing pending.
    QVERIFY(activate(w));
    QWidget* at = picker ? static_cast<QWidget*>(picker->dateEdit()) : names;
    at->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    QCOMPARE(shown(), shownBefore);
    for (arq::PendingHolder* holder : w->session().pendingHolders())
        QVERIFY2(!holder->hasPending(), qPrintable(dynamic_cast<QWidget*>(holder)->objectName()));

    QVERIFY(reader.end());
    h.prompts.clear();
    QVERIFY(w->storeOpenValues(true));
    QVERIFY2(h.prompts.texts().isEmpty(), qPrintable(h.prompts.texts().join(u'|')));
    QCOMPARE(h.scalar(query).value(), before);
    QCOMPARE(shown(), shownBefore);
}

QTEST_MAIN(TestValueHolders)
#include "tst_value_holders.moc"
