#pragma once
// The main window on a populated collection, shown and active, for the
// tests of the Description field writers, the item records and the tab
// switch: selecting items, typing into fields and leaving them.
#include "app/run_session.h"
#include "core/current_item.h"
#include "lookups/rules/item_caption.h"
#include "mainwin_harness.h"
#include "platform/db/recordset.h"
#include "main_window/description_page.h"
#include "support/description_controls.h"
#include "support/shell_controls.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QtTest>

namespace editingtest {

struct EditingHarness : mainwintest::Harness {
    // Loads and shows the window; true when it is active.
    bool openShown(const QString& level = QStringLiteral("3"))
    {
        if (!open(level))
            return false;
        w()->SSTab1->setCurrentIndex(1);   // the Description tab
        w()->show();
        QApplication::setActiveWindow(w());
        const bool active = QTest::qWaitForWindowActive(w());
        prompts.clear();
        return active;
    }
    arq::db::Connection& conn() const { return *fx->session().connection(); }
    QVariant value(const QString& sql, const QVariantList& params = {}) const { return conn().scalar(sql, params).value(); }
    qint64 count(const QString& sql, const QVariantList& params = {}) const
    {
        return value(sql, params).toLongLong();
    }
    qint64 changes() const { return value(QStringLiteral("SELECT total_changes()")).toLongLong(); }
    // Selects the selector's entry of the item with the key (the item load runs).
    bool selectItem(qint64 key) const
    {
        for (int i = 0; i < arqtest::shellControl<QComboBox>(w(), "comboItemSelect")->count(); ++i)
            if (arq::keyOfItemCaption(arqtest::shellControl<QComboBox>(w(), "comboItemSelect")->itemText(i)) == key) {
                w()->setItemSelectListIndex(i);
                return true;
            }
        return false;
    }
    qint64 currentKey() const { return w()->currentItem().keyOrZero(); }
};

// Gives the field the focus as the user's Tab would.
inline void enter(QWidget* field)
{
    field->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// Moves the focus to another control of the window (the go-to box), which
// makes the field that had it write.
inline void leave(frmCollection* w)
{
    arqtest::descriptionControl<QLineEdit>(w, "txtGoTo")->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// Replaces the text of a text box, combo or multi-line box by typing.
inline void typeInto(QWidget* field, const QString& text)
{
    enter(field);
    QWidget* target = field;
    if (auto* c = qobject_cast<QComboBox*>(field))
        target = c->lineEdit();
    if (auto* l = qobject_cast<QLineEdit*>(target))
        l->selectAll();
    if (auto* p = qobject_cast<QPlainTextEdit*>(target))
        p->selectAll();
    QTest::keyClick(target, Qt::Key_Delete);
    if (!text.isEmpty())
        QTest::keyClicks(target, text);
}

} // namespace editingtest
