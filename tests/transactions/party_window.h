#pragma once
// The main window on the fixture collection, for the tests of the party
// handlers of the Receipt and Disposition tabs.
#include "app/run_session.h"
#include "lookups/main_window_harness.h"
#include "transactions/party_page.h"
#include "transactions/person_lists.h"
#include "lookups/lookup_lists.h"
#include "platform/db/recordset.h"
#include "support/shell_controls.h"
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QStringList>
#include <QtTest>

namespace partytest {

using lookupstest::MainWindowHarness;

inline bool openWindow(MainWindowHarness& h, const QString& level = QStringLiteral("3"))
{
    return h.open(level);
}

// Makes the item with this key the current item, as the selector does.
inline bool selectItem(MainWindowHarness& h, qint64 key)
{
    const QString tail = QStringLiteral("(Bar Code = %1)").arg(key);
    QComboBox* selector = arqtest::shellControl<QComboBox>(h.w(), "comboItemSelect");
    for (int i = 0; i < selector->count(); ++i)
        if (selector->itemText(i).endsWith(tail)) {
            h.w()->setItemSelectListIndex(i);
            return true;
        }
    return false;
}

// Shows the window and makes it the active one, so that focus moves count.
inline bool activate(MainWindowHarness& h)
{
    h.w()->show();
    QApplication::setActiveWindow(h.w());
    h.w()->activateWindow();
    return QTest::qWaitForWindowActive(h.w());
}

// The person lists of both tabs after rows were added behind the window's back.
inline void reloadPersonLists(MainWindowHarness& h)
{
    QVERIFY(!h.w()->lookupLists().recordset(arq::LookupList::Person)->requery().failed());
    h.w()->tabReceipt->loadPersonLists();
    h.w()->tabDisposition->loadPersonLists();
}

inline QVariant personValue(MainWindowHarness& h, qint64 key, const QString& column)
{
    return h.conn().scalar(QStringLiteral("SELECT \"%1\" FROM Person WHERE seqKey = ?").arg(column), {key}).value();
}

inline QVariant partyOf(MainWindowHarness& h, const QString& table, qint64 item)
{
    return h.conn().scalar(QStringLiteral("SELECT PersonSeqKey FROM \"%1\" WHERE ItemSeqKey = ?").arg(table), {item}).value();
}

inline QStringList entries(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace partytest
