// The export and import window driven as the user does, opened from the
// utilities window, and the main window brought up to date after an import.
#include "app/startup.h"
#include "app/run_session.h"
#include "core/current_item.h"
#include "core/frmUtilities.h"
#include "export_import/exp_imp_launcher.h"
#include "export_import/frmExpImp.h"
#include "platform/request_runner.h"
#include "main_window/description_page.h"
#include "main_window/frmCollection.h"
#include "platform/session.h"
#include "platform/prompt.h"
#include "support/file_bytes.h"
#include "support/outside_sqlite.h"
#include "support/fixtures.h"
#include "support/program_window.h"
#include "support/description_controls.h"
#include "support/shell_controls.h"
#include "support/party_controls.h"
#include "transactions/party_page.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

using namespace arq;

namespace {

using arqtest::readAll;
using arqtest::writeFile;

// Picks the message boxes out of everything the prompts recorded, in the order they were shown, so
// file dialogs and opened windows do not get in the way. Callers mostly take last() of the result,
// which needs at least one message to have been shown by then.
QStringList messages(const ScriptedPrompts& prompts)
{
    QStringList texts;
    for (const PromptRecord& r : prompts.shown())
        if (r.kind == QLatin1String("message"))
            texts << r.text;
    return texts;
}

// The setting of one test. The members are initialised in the order they are declared, so the
// fixture must stay above ok, which asks it; if the fixture failed, its connections are not tried
// and ok is false. A test checks ok before it touches a connection.
struct Bench {
    arqtest::CollectionFixture fx;
    bool ok = fx.ok() && fx.openConnections();
    ScriptedPrompts prompts;
    // Level 3 lets the user import. openedFromUtilities lowers it to 1, at which the Import option
    // opens no window.
    Bench() { fx.session().setAccessLevel(QStringLiteral("3")); }
};

// The user's import through the main window's Utilities menu: Import chosen
// in the utilities window, then in the Import window the data kind and the
// file (without headings) given and Import pressed, and the window closed.
void importThroughUtilities(frmCollection* f, Bench& b, const QString& kind, const QString& path)
{
    // Both handlers are queued before the menu action fires, in the order the windows appear: the
    // utilities window takes this one, and the click made inside it opens the Import window, which
    // takes the next. A window of another type is closed at once, so the import does not happen
    // and the caller's check of the messages fails.
    b.prompts.queueDialog([](QDialog* d) {
        auto* u = qobject_cast<frmUtilities*>(d);
        if (!u)
            return int(QDialog::Rejected);
        // The click goes 8 pixels from the left edge at half height, onto the button's mark. A
        // radio button reacts to clicks on its mark and label, so the middle of a wide one with a
        // short label could miss.
        QTest::mouseClick(u->OptSelUtility[frmUtilities::OptImport], Qt::LeftButton, {},
                          QPoint(8, u->OptSelUtility[frmUtilities::OptImport]->height() / 2));
        return int(QDialog::Rejected);
    });
    b.prompts.queueDialog([kind, path](QDialog* d) {
        auto* w = qobject_cast<frmExpImp*>(d);
        if (!w)
            return int(QDialog::Rejected);
        w->cmbData->setCurrentText(kind);
        // The callers' files begin with data. With headings checked, their first line would be
        // taken for one and left out.
        w->chkHeadings->setChecked(false);
        w->txtFileName->setText(path);
        // The import runs within this click, so its messages are recorded before the handler
        // returns and the window closes.
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    // trigger() runs the connected slots before it returns, so both windows have come and gone by
    // the next line and callers can check the lists straight away.
    arqtest::shellControl<QAction>(f, "mnuDBUtilities")->trigger();
}

} // namespace

// Each test builds its own Bench, hence its own collection and prompt record, and no state is kept
// in the class. The tests that load the main window unload it at their end, because that window is
// reached through the program and not owned by the test.
class tst_ExpImpWindow : public QObject {
    Q_OBJECT
private slots:
    // The two modes as the utilities window opens them.
    void modes()
    {
        Bench b;
        QVERIFY(b.ok);
        frmExpImp ex(*b.fx.databases().adoMainConn, frmExpImp::Mode::Export, b.fx.path());
        // isVisible() is true only for a widget whose window is shown, so the checks of hidden and
        // visible controls below need this call first.
        ex.show();
        QCOMPARE(ex.windowTitle(), QStringLiteral("Export Data"));
        QCOMPARE(ex.lblAction->text(), QStringLiteral("Data To Export:"));
        QCOMPARE(ex.LblFile->text(), QStringLiteral("Export Data To:"));
        QCOMPARE(ex.Command1->text(), QStringLiteral("Export"));
        QCOMPARE(ex.lblHeader->text(), QStringLiteral("Check to Export Headings"));
        QCOMPARE(ex.cmbData->count(), 15);
        QCOMPARE(ex.cmbData->currentText(), QStringLiteral("Appraiser"));
        // An export offers three formats and starts with XML. The separator belongs to delimited
        // text alone, so its box and label stay hidden until that format is chosen.
        QVERIFY(ex.optXML->isVisible() && ex.optCSV2->isVisible() && ex.optXML->isChecked());
        QVERIFY(!ex.cmbSeparator->isVisible() && !ex.Label1->isVisible());
        QTest::mouseClick(ex.opttxt, Qt::LeftButton, {}, QPoint(8, ex.opttxt->height() / 2));
        QVERIFY(ex.cmbSeparator->isVisible() && ex.Label1->isVisible());
        QCOMPARE(ex.cmbSeparator->currentText(), QStringLiteral(";"));
        // Going back from delimited text to CSV must hide the separator again, not just leave it
        // hidden at the start. It also sets the ending of the file name proposed below.
        QTest::mouseClick(ex.optCSV2, Qt::LeftButton, {}, QPoint(8, ex.optCSV2->height() / 2));
        QVERIFY(!ex.cmbSeparator->isVisible());

        // A cancelled file dialog leaves the proposed name.
        QTest::mouseClick(ex.txtFileName, Qt::LeftButton);
        QCOMPARE(b.prompts.last().kind, QStringLiteral("saveFile"));
        // The proposed name is built from the kind and the format: Appraiser and CSV give
        // exportAppraiser.csv. The dialog is offered the full path in the export folder, while the
        // field shows the bare name.
        QCOMPARE(b.prompts.last().defaultValue, b.fx.file(QStringLiteral("exportAppraiser.csv")));
        QCOMPARE(ex.txtFileName->text(), QStringLiteral("exportAppraiser.csv"));

        frmExpImp im(*b.fx.databases().adoMainConn, frmExpImp::Mode::Import, b.fx.path());
        im.show();
        QCOMPARE(im.windowTitle(), QStringLiteral("Import Data"));
        QCOMPARE(im.Label2->text(), QStringLiteral("Select type of Data to Import, Field Separator, and File to Import Data "
                                                   "From then click Import button to begin process."));
        QCOMPARE(im.lblHeader->text(), QStringLiteral("Check if Import File Has Headings"));
        // An import reads delimited text and nothing else, so the other two formats are hidden,
        // text is checked and the separator stays on show.
        QVERIFY(!im.optXML->isVisible() && !im.optCSV2->isVisible());
        QVERIFY(im.opttxt->isChecked() && im.cmbSeparator->isVisible());
        QCOMPARE(im.txtFileName->placeholderText(), QStringLiteral("Click to select file"));
        QVERIFY(im.txtFileName->text().isEmpty());
        // Pressed while the file field is still empty, the button ends in a message asking for a
        // name. The grey hint in the field is a placeholder and does not count as text.
        QTest::mouseClick(im.Command1, Qt::LeftButton);
        QCOMPARE(messages(b.prompts).last(), QStringLiteral("Please enter a file name to import from."));
    }

    // An export through the window: the file, the end message, an empty list.
    void exportRun()
    {
        Bench b;
        QVERIFY(b.ok);
        frmExpImp w(*b.fx.databases().adoMainConn, frmExpImp::Mode::Export, b.fx.path());
        w.show();
        w.cmbData->setCurrentText(QStringLiteral("City"));
        QTest::mouseClick(w.opttxt, Qt::LeftButton, {}, QPoint(8, w.opttxt->height() / 2));
        w.cmbSeparator->setCurrentText(QStringLiteral("|"));
        w.chkHeadings->setChecked(true);
        // The answer is queued before the click that opens the dialog. It has no ending on
        // purpose: the window adds the one of the chosen format, so cities becomes cities.txt.
        b.prompts.queueFile(b.fx.file(QStringLiteral("cities")));
        QTest::mouseClick(w.txtFileName, Qt::LeftButton);
        QCOMPARE(w.txtFileName->text(), b.fx.file(QStringLiteral("cities.txt")));
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        QCOMPARE(messages(b.prompts).last(),
                 QStringLiteral("Export Successful!  Select another file to Export or click Cancel to exit Export utility."));
        // City has a single column, so the chosen separator does not appear in the file. The first
        // line is the heading asked for above, and the last row ends in CR LF like the others.
        QCOMPARE(readAll(b.fx.file(QStringLiteral("cities.txt"))), QByteArray("City\r\nDayton\r\nSpringfield\r\n"));
        QVERIFY(w.isVisible());

        // With the table emptied the export has no rows. It must say so and leave no file behind,
        // which is why the file's absence is checked after the message.
        QVERIFY(b.fx.databases().adoMainConn->execute(QStringLiteral("DELETE FROM Zip")));
        w.cmbData->setCurrentText(QStringLiteral("Zip"));
        // A bare name stands for a file in the folder given to the constructor, so the check below
        // looks in the fixture's folder.
        w.txtFileName->setText(QStringLiteral("zips.txt"));
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        QCOMPARE(messages(b.prompts).last(), QStringLiteral("No Zip records to Export"));
        QVERIFY(!QFile::exists(b.fx.file(QStringLiteral("zips.txt"))));

        // The message repeats this name although it is no known kind, which shows that the box
        // accepts text from outside its list. The export itself therefore has to turn unknown
        // kinds away.
        w.cmbData->setCurrentText(QStringLiteral("Widgets"));
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        QCOMPARE(messages(b.prompts).last(), QStringLiteral("Widgets Export not implemented yet."));
    }

    void exportUnderAHoldSaysWhy_data()
    {
        // One lookup list and the items, since a hold has to be reported in the same words
        // whichever kind is exported.
        QTest::addColumn<QString>("kind");
        QTest::newRow("a list") << "City";
        QTest::newRow("the items") << "Firearms";
    }

    // An export while another program holds the collection (BEGIN
    // EXCLUSIVE) is told in the program's words: the hold, then that the
    // export was abandoned; no error number, nothing "occurred", no file.
    void exportUnderAHoldSaysWhy()
    {
        QFETCH(QString, kind);
        Bench b;
        QVERIFY(b.ok);
        frmExpImp w(*b.fx.databases().adoMainConn, frmExpImp::Mode::Export, b.fx.path());
        w.show();
        w.cmbData->setCurrentText(kind);
        QCOMPARE(w.cmbData->currentText(), kind);
        QTest::mouseClick(w.optCSV2, Qt::LeftButton, {}, QPoint(8, w.optCSV2->height() / 2));
        // A full path this time, so the same string serves to look for the file afterwards.
        const QString path = b.fx.file(QStringLiteral("held.csv"));
        w.txtFileName->setText(path);
        // The hold is taken once the window is built and filled in, so it is the export itself
        // that runs into it and not the setting up.
        arqtest::OutsideHold hold(b.fx.collectionPath(), QStringLiteral("writer"), 30);
        // Without this check an outside program that failed to get its lock would let the export
        // succeed, and the test would fail further down for a misleading reason.
        QVERIFY(hold.holding());
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        QVERIFY(hold.end());
        // The whole list is compared, not its last entry: the hold and the abandoned export must
        // come in one message, with no second box before or after it.
        QCOMPARE(messages(b.prompts),
                 QStringList{QStringLiteral("The collection is in use by another program.  Try again when that "
                                            "program has finished with it.  Export aborted.")});
        QVERIFY(!QFile::exists(path));
        QVERIFY(w.isVisible());
    }

    // An import through the window: its message with the counts, the signal
    // after a completed import only, and the question of the item kinds.
    void importRun()
    {
        Bench b;
        QVERIFY(b.ok);
        // The window runs inside the utilities' request, as the Utilities
        // menu opens it.
        const arq::RequestRunner::Running utility(arq::runSession().requests(), arq::RequestKind::Utility);
        frmExpImp w(*b.fx.databases().adoMainConn, frmExpImp::Mode::Import, b.fx.path());
        // The spy is attached before the first click, as signals sent earlier would not be
        // counted.
        QSignalSpy imported(&w, &frmExpImp::imported);
        w.show();
        w.cmbData->setCurrentText(QStringLiteral("Type"));
        // One of the two types is new and one is in the collection already, so the message has to
        // give both counts, each in the singular.
        writeFile(b.fx.file(QStringLiteral("types.txt")), "Pistol;Handgun\r\nrifle;Long gun\r\n");
        w.txtFileName->setText(QStringLiteral("types.txt"));   // taken from the export folder
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        QCOMPARE(messages(b.prompts).last(), QStringLiteral("Import Successful!  1 row added, 1 duplicate skipped.  Select "
                                                            "another file to Import or click Cancel to exit Import utility."));
        // The signal carries the kind imported, by which a listener can tell what to read again.
        QCOMPARE(imported.size(), 1);
        QCOMPARE(imported.first().first().toString(), QStringLiteral("Type"));

        // The same file name is used again with new content. The first line is good and the second
        // lacks its separator, so Musket would stay behind if rows were kept as they were read.
        writeFile(b.fx.file(QStringLiteral("types.txt")), "Musket;Old\r\nCarbine\r\n");
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        QVERIFY(messages(b.prompts).last().startsWith(QStringLiteral("Import Error at line 2 [].")));
        // Still one signal, the earlier one: an import that fails announces nothing, as it changed
        // nothing.
        QCOMPARE(imported.size(), 1);
        QCOMPARE(b.fx.databases().adoMainConn->scalar(QStringLiteral("SELECT COUNT(*) FROM Type WHERE Type = 'Musket'")).value().toInt(), 0);

        w.cmbData->setCurrentText(QStringLiteral("Firearms"));
        // The answer must wait in the queue before the click, because the question is asked while
        // the click is being handled.
        b.prompts.queueAnswer(Answer::No);
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        // The end message follows the question, so the question is the last prompt but one.
        QCOMPARE(b.prompts.shown().at(b.prompts.shown().size() - 2).text,
                 QStringLiteral("This action may result in duplicate firearm entries.  Do you want to continue?"));
        QCOMPARE(b.prompts.shown().at(b.prompts.shown().size() - 2).buttons, Buttons::YesNo);
        // No imports nothing, yet ends as an import does: the item selector
        // is refilled and the end message shown.
        QCOMPARE(messages(b.prompts).last(),
                 QStringLiteral("Import Successful!  Select another file to Import or click Cancel to exit Import utility."));
        // The file still holds the broken list of types, which is no item file. A success message
        // and a second signal therefore also show that it was not read after the No.
        QCOMPARE(imported.size(), 2);
        QCOMPARE(imported.last().first().toString(), QStringLiteral("Firearms"));

        QTest::mouseClick(w.Command2, Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }

    // The utilities window's export and import options open the window in
    // its mode; a read-only user may export but not import.
    void openedFromUtilities()
    {
        Bench b;
        QVERIFY(b.ok);
        CollectionReopener connectionsOnly;
        frmUtilities u(arq::runSession(), connectionsOnly);
        // The utilities window does not open the other window itself: it sends its parent, the
        // mode and the folder, and whoever is connected opens it. The test plays that part here,
        // and the Mode follows from importMode.
        connect(&u, &frmUtilities::exportImportRequested, &u, [](QWidget* parent, bool importMode, const QString& folder) {
            showExpImpModal(arq::runSession(), parent, importMode, folder, {});
        });
        u.show();
        for (int option : {int(frmUtilities::OptExport), int(frmUtilities::OptImport)}) {
            QString title;
            // The handler writes to title by reference. That works because the window is modal:
            // the handler has run before the click returns, while title is still in scope.
            b.prompts.queueDialog([&title](QDialog* d) {
                title = d->windowTitle();
                return int(QDialog::Rejected);
            });
            QTest::mouseClick(u.OptSelUtility[option], Qt::LeftButton, {}, QPoint(8, u.OptSelUtility[option]->height() / 2));
            QCOMPARE(title, option == frmUtilities::OptExport ? QStringLiteral("Export Data") : QStringLiteral("Import Data"));
        }
        b.fx.session().setAccessLevel(QStringLiteral("1"));
        // The record still ends with the dialog of the loop above, so it is emptied or the check
        // below would see that old entry.
        b.prompts.clear();
        QTest::mouseClick(u.OptSelUtility[frmUtilities::OptImport], Qt::LeftButton, {},
                          QPoint(8, u.OptSelUtility[frmUtilities::OptImport]->height() / 2));
        // Passes if nothing was shown at all, or if the last prompt was something other than a
        // window, such as a message refusing the import. The empty case is tested first because
        // last() needs an entry.
        QVERIFY(b.prompts.shown().isEmpty() || b.prompts.last().kind != QLatin1String("dialog"));
    }

    // After an import the main window's item selector and lists show the new
    // rows, and the current item stays selected.
    void mainWindowRefreshed()
    {
        Bench b;
        QVERIFY(b.ok);
        frmCollection* f = arqtest::programMainWindow();
        QVERIFY(f->load());
        // The selected text and the number of entries are kept for the end of the test, where the
        // import must add one entry and leave this text selected.
        const QString current = arqtest::shellControl<QComboBox>(f, "comboItemSelect")->currentText();
        const int before = arqtest::shellControl<QComboBox>(f, "comboItemSelect")->count();

        // An export reads its own query: the main window stays on its item,
        // its fields as they were.
        QVERIFY(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->count() > 2);
        // An item other than the one selected at loading is shown, so an export that moved the
        // window back to its starting item would be noticed. The check above ensures that index 2
        // exists.
        arqtest::shellControl<QComboBox>(f, "comboItemSelect")->setCurrentIndex(2);
        const std::optional<qint64> shownKey = f->currentItem().key();
        const QString shownMaker = arqtest::descriptionControl<QComboBox>(f, "ComboManufacturer")->currentText();
        QVERIFY(shownKey);
        {
            // The export shares the main window's own connection, the case in which it could
            // disturb the shown item. The block ends the window's life before the checks that
            // follow.
            frmExpImp ex(*f->connection(), frmExpImp::Mode::Export, b.fx.path());
            ex.cmbData->setCurrentText(QStringLiteral("Firearms"));
            ex.txtFileName->setText(QStringLiteral("items.xml"));
            QTest::mouseClick(ex.Command1, Qt::LeftButton);
            QVERIFY(messages(b.prompts).last().startsWith(QStringLiteral("Export Successful!")));
        }
        QCOMPARE(f->currentItem().key(), shownKey);
        QCOMPARE(arqtest::descriptionControl<QComboBox>(f, "ComboManufacturer")->currentText(), shownMaker);
        // A matching key is not enough: the row behind it must still be readable and not run past
        // its end.
        QVERIFY(!f->currentItem().row().eof());
        // Back to the first selection, found by its text, because the last checks compare with
        // current.
        arqtest::shellControl<QComboBox>(f, "comboItemSelect")->setCurrentIndex(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->findText(current));
        frmExpImp w(*f->connection(), frmExpImp::Mode::Import, b.fx.path());
        // The import window knows nothing of the main window; this connection joins them. The
        // reload runs inside the click on Import, so the selector can be checked right after it.
        connect(&w, &frmExpImp::imported, &w, [f] { f->reloadListsAfterImport(); });
        w.cmbData->setCurrentText(QStringLiteral("BoundBookFirearm"));
        // Eight fields, the last left empty by the closing separator: an acquisition on 3/1/2024
        // and no disposition. In a selector sorted by name this maker goes near the top, so a
        // selection kept by position would slip to a neighbouring item.
        writeFile(b.fx.file(QStringLiteral("bb.txt")), "Aardvark Arms;;Z1;AA-1;Pistol;9mm;3/1/2024;\r\n");
        w.txtFileName->setText(b.fx.file(QStringLiteral("bb.txt")));
        // A bound-book import of items also asks about possible duplicates, so a Yes has to be
        // ready.
        b.prompts.queueAnswer(Answer::Yes);
        QTest::mouseClick(w.Command1, Qt::LeftButton);
        QVERIFY2(messages(b.prompts).last().startsWith(QStringLiteral("Import Successful!  1 row added")),
                 qPrintable(messages(b.prompts).last()));
        QCOMPARE(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->count(), before + 1);
        QCOMPARE(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->currentText(), current);
        QVERIFY(arqtest::shellControl<QComboBox>(f, "comboItemSelect")->findText(QStringLiteral("Aardvark Arms"), Qt::MatchStartsWith) >= 0);
        arq::unloadMainWindow();
    }

    // An import of persons through the Utilities menu: the Receipt and
    // Disposition Name and Business lists offer them at once.
    void importedPersonsReachThePartyLists()
    {
        Bench b;
        QVERIFY(b.ok);
        frmCollection* f = arqtest::programMainWindow();
        QVERIFY(f->load());
        f->show();
        // Each line has the 17 fields of the Person layout. Quimby is field 2, the last name, and
        // Zephyr Arms LLC is field 6, the business, so one line feeds the name lists and the other
        // the business lists.
        writeFile(b.fx.file(QStringLiteral("persons.txt")),
                  ";Quimby;Zelda;;;;1 Elm St;;Dayton;OH;45402;USA;;;;;True\r\n"
                  ";;;;;Zephyr Arms LLC;5 Market St;;Dayton;OH;45402;USA;9-87-654-02-2B-54322;;;;True\r\n");
        importThroughUtilities(f, b, QStringLiteral("Person"), b.fx.file(QStringLiteral("persons.txt")));
        QVERIFY2(messages(b.prompts).join(QLatin1Char('|')).contains(QStringLiteral("Import Successful!")),
                 qPrintable(messages(b.prompts).join(QLatin1Char('|'))));
        // The entry begins with the last name and may go on with other parts, hence the search by
        // its start. The business lists below are searched for the whole text.
        for (QComboBox* names : {arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecName"),
                                 arqtest::partyControl<QComboBox>(f->tabDisposition, "ComboDispName")})
            QVERIFY2(names->findText(QStringLiteral("Quimby"), Qt::MatchStartsWith) >= 0, qPrintable(names->objectName()));
        for (QComboBox* business : {arqtest::partyControl<QComboBox>(f->tabReceipt, "ComboRecBusName"),
                                    arqtest::partyControl<QComboBox>(f->tabDisposition, "ComboDispBusName")})
            QVERIFY2(business->findText(QStringLiteral("Zephyr Arms LLC")) >= 0, qPrintable(business->objectName()));
        arq::unloadMainWindow();
    }

    // A list imported through the Utilities menu while the Description page
    // is on show: its combo box offers the new entry at once, and the shown
    // item keeps its own. The page on show fills its box as soon as it is
    // told the list changed, so the list must have been read again by then
    // (a hidden page, as under List Edits, fills only when next shown).
    void importedListReachesTheDescriptionPageOnShow_data()
    {
        // Each row gives the kind chosen in the Import window, the file's one line, the object
        // name of the combo box and the entry expected there. For lists with a description the
        // entry is the code before the separator: the maker's line offers Zanzibar Quarry.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("entry");
        QTest::newRow("maker") << "Manufacturer" << QByteArray("Zanzibar Quarry;Zanzibar Quarry Arms Co.\r\n")
                               << "ComboManufacturer" << "Zanzibar Quarry";
        QTest::newRow("importer") << "Importer" << QByteArray("Yukon Imports;Yukon Imports Ltd.\r\n")
                                  << "ComboImporter" << "Yukon Imports";
        QTest::newRow("model") << "Model" << QByteArray("Xebec 12;Xebec twelve\r\n") << "ComboModel" << "Xebec 12";
        QTest::newRow("calibre") << "Caliber Or Gauge" << QByteArray(".577 Wyvern;.577 Wyvern Express\r\n")
                                 << "ComboCalOrGauge" << ".577 Wyvern";
        // The appraisers have one column, so this line has no separator.
        QTest::newRow("appraiser") << "Appraiser" << QByteArray("Vesna Umber\r\n") << "comboAppraisedBy"
                                   << "Vesna Umber";
    }

    void importedListReachesTheDescriptionPageOnShow()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, line);
        QFETCH(QString, combo);
        QFETCH(QString, entry);
        Bench b;
        QVERIFY(b.ok);
        frmCollection* f = arqtest::programMainWindow();
        QVERIFY(f->load());
        f->show();
        f->SSTab1->setCurrentIndex(1);   // the Description tab
        // The page must really be on show, otherwise it would fill its box when next shown and the
        // test would pass over the case it is meant for.
        QVERIFY(f->tabDescription->isVisible());
        auto* box = arqtest::descriptionControl<QComboBox>(f, qPrintable(combo));
        // The entry must be missing beforehand, or finding it later would prove nothing about the
        // import.
        QCOMPARE(box->findText(entry), -1);
        const QString shown = box->currentText();
        writeFile(b.fx.file(QStringLiteral("list.txt")), line);
        importThroughUtilities(f, b, kind, b.fx.file(QStringLiteral("list.txt")));
        QVERIFY2(messages(b.prompts).join(QLatin1Char('|')).contains(QStringLiteral("Import Successful!  1 row added")),
                 qPrintable(messages(b.prompts).join(QLatin1Char('|'))));
        QVERIFY(f->tabDescription->isVisible());
        QVERIFY2(box->findText(entry) >= 0, qPrintable(entry + QStringLiteral(" is not offered by ") + combo));
        // Filling a combo box again can change its selection, so the item's own value is compared
        // with the text noted before the import.
        QCOMPARE(box->currentText(), shown);
        arq::unloadMainWindow();
    }
};

// In a program that uses the widgets module this macro makes a QApplication, which the windows
// need. The moc file is included below because the class with Q_OBJECT is declared in this source
// file.
QTEST_MAIN(tst_ExpImpWindow)
#include "tst_exp_imp_window.moc"
