// A save a button asks for (Delete Picture, Add Picture's row, a history
// row's removal, List Edits' row removal) while another program (a real
// process) reads the collection waits, then is refused in one box: what was
// not done, the cause, what stays, never an error number first. The close
// box clicked during that wait is the owner's end: it is kept, and decided
// once the box is answered, though the box is a real modal one that blocks
// the main window when the close would otherwise reach it.
#include "histories/frmMaintGridArray.h"
#include "lookups/list_edits_page.h"
#include "main_window/tab_switch.h"
#include "main_window/tst_pictures_harness.h"
#include "platform/db/db_error.h"
#include "platform/db/lock_wait.h"
#include "platform/prompt.h"
#include "platform/session.h"
#include "platform/widgets/recordset_model.h"
#include "support/outside_sqlite.h"
#include "support/shell_controls.h"
#include "support/window_system_input.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using picturestest::PicturesHarness;

namespace {

// The program's real message boxes, each recorded and answered once it has
// stood a moment; every other prompt is answered from the harness's queue.
class RealBoxes : public arq::PromptSeam {
public:
    RealBoxes(arq::ScriptedPrompts& others, QWidget* mainWindow)
        : m_others(others), m_main(mainWindow), m_was(arq::installedPrompts())
    {
        arq::setPrompts(this);
    }
    ~RealBoxes() override { arq::setPrompts(m_was); }

    struct Box {
        QString title;
        QString text;
        bool mainWindowShownAtAnswer = false;
    };
    QList<Box> boxes;

    arq::Answer message(const QString& text, arq::Buttons buttons, arq::Icon icon, const QString& title) override
    {
        const qsizetype at = boxes.size();
        boxes << Box{arq::promptCaption(title), text, false};
        QTimer answer;
        answer.setInterval(50);
        int stood = 0;
        QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || ++stood < 6)
                return;
            boxes[at].mainWindowShownAtAnswer = m_main && m_main->isVisible();
            box->done(QDialog::Accepted);
        });
        answer.start();
        return arq::qtPrompts().message(text, buttons, icon, title);
    }
    std::optional<QString> input(const QString& t, const QString& ti, const QString& d) override
    {
        return m_others.input(t, ti, d);
    }
    QString openFile(const QString& t, const QString& d, const QString& f) override { return m_others.openFile(t, d, f); }
    QString saveFile(const QString& t, const QString& d, const QString& f) override { return m_others.saveFile(t, d, f); }
    QString folder(const QString& t, const QString& d) override { return m_others.folder(t, d); }
    std::optional<QColor> colour(const QColor& i, const QString& t) override { return m_others.colour(i, t); }
    std::optional<QFont> font(const QFont& i, const QString& t) override { return m_others.font(i, t); }
    bool printer(QPrinter* p, const QString& t) override { return m_others.printer(p, t); }
    int exec(QDialog* d) override { return m_others.exec(d); }

private:
    arq::ScriptedPrompts& m_others;
    QPointer<QWidget> m_main;
    arq::PromptSeam* m_was;
};

} // namespace

class TestCloseDuringSave : public QObject {
    Q_OBJECT
private slots:
    void closeBoxDuringTheSavesWait_data();
    void closeBoxDuringTheSavesWait();
};

void TestCloseDuringSave::closeBoxDuringTheSavesWait_data()
{
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");   // a count that the refused save leaves as it was
    const QString inUse = arq::db::kInUseByAnotherProgram;
    QTest::newRow("Delete Picture") << "Delete Picture" << "ARQB Delete Error"
                                    << QStringLiteral("The picture was not removed.\n") + inUse
                                           + QStringLiteral("\nThe picture is kept.")
                                    << "SELECT count(*) FROM Picture";
    QTest::newRow("Add Picture's row") << "Add Picture" << "ARQB Load Picture Error"
                                       << QStringLiteral("The picture was not added.\n") + inUse
                                              + QStringLiteral("\nThe item's pictures are kept as they were.")
                                       << "SELECT count(*) FROM Picture";
    QTest::newRow("a history row's removal") << "Remove Below" << "ARQB Notice"
                                             << QStringLiteral("The link was not removed.\n") + inUse
                                                    + QStringLiteral("\nThe rows stay as they were stored.")
                                             << "SELECT count(*) FROM fieldItem";
    // A row of a list is told as every change of a list the collection
    // refused.
    QTest::newRow("List Edits' row removal")
        << "List Edits" << "ARQB Save Error"
        << QStringLiteral("The change to the City list was not saved.\nThe collection is in use by another program.\n"
                          "The row stays as it was stored.")
        << "SELECT count(*) FROM City";
}

void TestCloseDuringSave::closeBoxDuringTheSavesWait()
{
    QFETCH(QString, save);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    PicturesHarness h;
    const qint64 key = h.fx->data.colt;
    const QString image = picturestest::writeImage(h.fx->file(QStringLiteral("shown.png")), QSize(40, 30));
    QVERIFY(!image.isEmpty());
    h.insertPictures(key, {image});
    QVERIFY(h.openOn(key));
    const QPointer<frmCollection> w(h.w());
    QVERIFY(QTest::qWaitForWindowActive(w));
    const qint64 before = h.scalar(kept).value().toLongLong();

    // What the save is asked on, and the button (or key) that asks it.
    std::function<void()> ask;
    if (save == QLatin1String("Delete Picture") || save == QLatin1String("Add Picture")) {
        auto* button = arqtest::shellControl<QPushButton>(
            w, save == QLatin1String("Delete Picture") ? "CommandDeletePicture" : "cmdLoad");
        QVERIFY(button && button->isEnabled());
        h.prompts.queueFile(image);
        ask = [button] { QTest::mouseClick(button, Qt::LeftButton); };
    } else if (save == QLatin1String("Remove Below")) {
        auto* trips = arq::frmMaintGridArray::launch(h.fx->session(), *h.fx->session().connection(),
                                                     QStringLiteral("FieldTrip"), key, QStringLiteral("Colt"));
        QVERIFY(trips && trips->DataGrid2->rs->recordCount() == 1);
        trips->DataGrid2->view->setCurrentIndex(trips->DataGrid2->model->index(0, 1));
        ask = [trips] { QTest::mouseClick(trips->cmdRemove, Qt::LeftButton); };
    } else {
        w->SSTab1->setCurrentIndex(arq::TabListEdits);
        QComboBox* lists = w->tabListEdits->cmbSelectTable;
        const int entry = lists->findText(QStringLiteral("City"), Qt::MatchExactly | Qt::MatchCaseSensitive);
        lists->setCurrentIndex(entry);
        emit lists->activated(entry);
        QTableView* grid = w->tabListEdits->DataGridTableEdits;
        QVERIFY(grid->model()->rowCount() > 1);
        grid->setFocus();
        grid->selectRow(0);
        ask = [grid] { QTest::keyClick(grid, Qt::Key_Delete); };
    }

    RealBoxes boxes(h.prompts, w);

    arqtest::OutsideHold other(h.fx->collectionPath(), QStringLiteral("reader"), 8);
    QVERIFY(other.holding());
    // The close box, 1.5 s into the save's wait, as the window system
    // hands it: queued until the program runs the owner's input.
    QTimer::singleShot(1500, w, [w] {
        QVERIFY(arq::db::waitingForAnotherProgram());
        arqtest::queueCloseBox(w);
    });
    ask();

    // The save's refusal, told once in its words, answered while the main
    // window still stands; then the end the close box asked.
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes.isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!w || !w->isVisible(), 5000);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes.first().title, title);
    QCOMPARE(boxes.boxes.first().text, text);
    QVERIFY(boxes.boxes.first().mainWindowShownAtAnswer);
    QVERIFY(other.end());
    QCOMPARE(h.scalar(kept).value().toLongLong(), before);
}

QTEST_MAIN(TestCloseDuringSave)
#include "tst_close_during_save.moc"
