// The main window's Reports menu as the running program builds it: one
// report wizard entry, first in the menu, that opens the wizard.
#include "mainwin_harness.h"
#include "support/shell_controls.h"

#include "report_wizard/frmWizard.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using namespace mainwintest;

class TstReportsMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void oneWizardEntryOpensTheWizard();

private:
    QTemporaryDir m_settings;
};

void TstReportsMenu::initTestCase()
{
    // The wizard's per-user switches go to a temporary folder.
    qputenv("XDG_CONFIG_HOME", m_settings.path().toUtf8());
}

void TstReportsMenu::oneWizardEntryOpensTheWizard()
{
    Harness h;
    QVERIFY(h.open());
    QMenu* menu = arqtest::shellControl<QMenu>(h.w(), "mnuReports");
    QVERIFY(menu);
    QList<QAction*> wizardEntries;
    for (QAction* a : menu->findChildren<QAction*>())
        if (a->objectName() == QLatin1String("mnuRubrion") || a->text().remove(QLatin1Char('&')) == QLatin1String("Rubrion"))
            wizardEntries << a;
    QCOMPARE(wizardEntries.size(), 1);
    QAction* entry = wizardEntries.first();
    QCOMPARE(entry->objectName(), QStringLiteral("mnuRubrion"));
    QCOMPARE(entry->text(), QStringLiteral("&Rubrion"));
    QCOMPARE(menu->actions().first(), entry);
    // The menu as the user opens it: the entry is enabled and starts the wizard.
    emit menu->aboutToShow();
    QVERIFY(entry->isEnabled());
    // The wizard the main window keeps is a window of its own.
    auto shownWizard = [&] { return h.w()->findChild<arq::wizard::frmWizard*>(QStringLiteral("frmWizard")); };
    QVERIFY(!shownWizard() || !shownWizard()->isVisible());
    entry->trigger();
    arq::wizard::frmWizard* wizard = shownWizard();
    QVERIFY(wizard);
    QVERIFY(QTest::qWaitForWindowExposed(wizard));
    wizard->close();
    QApplication::processEvents();
}

QTEST_MAIN(TstReportsMenu)
#include "tst_reports_menu.moc"
