#pragma once
// A collection on the program's one connection and the wizard started on
// it, with the per-user settings in a temporary folder.
#include "platform/session.h"
#include "platform/prompt.h"
#include "report_wizard/frmWizard.h"
#include "report_wizard/report_windows.h"
#include "report_wizard/rules/wizard_context.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace wiztest {

// Call before the first QSettings is made.
inline void isolateSettings(QTemporaryDir& dir)
{
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
}

inline QString extraFields()
{
    return QStringLiteral(
        "Firearm.MetalFinish As MetalFinish, Firearm.Nationality As Nationality, Firearm.StockOrGripType As "
        "StockOrGripType, Firearm.StorageLocation As StorageLocation, Firearm.CustomTag As CustomTag, "
        "Firearm.Accessory As Accessory, Firearm.DateManufactured As DateManufactured, Firearm.HeadSpace As "
        "HeadSpace, Firearm.InsuredValue As InsuredValue, ");
}

// Selects the named items of a list (and nothing else).
inline void selectItems(QListWidget* list, const QStringList& names)
{
    list->clearSelection();
    for (const QString& n : names) {
        const auto found = list->findItems(n, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(n));
        found.first()->setSelected(true);
        list->setCurrentItem(found.first(), QItemSelectionModel::Select);
    }
}

inline QStringList items(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Closes every top-level window the wizard left open.
inline void closeWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace wiztest
