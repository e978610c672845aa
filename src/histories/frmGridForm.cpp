/*
 * Edits one item's data sheet as plain text below a grid of templates that can itself be edited.
 * openGrids() fills the grid and the text box, loadTemplate() copies the current template into the
 * box, and saveChanges() writes the text with the template key and closes the window. m_templateID
 * travels beside the text from reading or loading to saving, and m_added marks a grid row being
 * added. The actions that write go through requestSave(); both print methods open a view and must
 * then check that the window still exists.
 */
#include "histories/frmGridForm.h"

#include "platform/widgets/grid_format.h"
#include "histories/rules/history_links.h"
#include "platform/db/connection.h"
#include "platform/widgets/recordset_model.h"
#include "platform/prompt.h"

#include <QDateTime>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace arq {

frmGridForm::frmGridForm(const Session& session, db::Connection& conn, QWidget* parent)
    : SingleHistoryWindow(session, conn, QStringLiteral("frmGridForm"), parent)
{
    setWindowTitle(QStringLiteral(" Arquebel - Grid Form"));
    cmdPrintAll = button("cmdPrintAll", "Print All");
    cmdPrintThisItem = button("cmdPrintThisItem", "Print This Item");
    cmdAddRowDG1 = button("cmdAddRowDG1", "Add Row");
    cmdCancelAddRowDG1 = button("cmdCancelAddRowDG1", "Cancel Add");
    // Hidden until addRow() starts a row; later its visibility goes along with m_added.
    cmdCancelAddRowDG1->setVisible(false);
    cmdLoadTemplate = button("cmdLoadTemplate", "Load Selected Template From Above");
    cmdUpdate = button("cmdUpdate", "Save Changes");
    cmdCancel = button("cmdCancel", "Cancel Changes");
    Label1 = label("Label1", QStringLiteral("To delete, highlight row and press delete key on keyboard."));
    Label3 = label("Label3", QStringLiteral("Data Sheet Values For This Item"));
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    txtDataSheet = new QPlainTextEdit(this);
    txtDataSheet->setObjectName(QStringLiteral("txtDataSheet"));
    txtDataSheet->setPlaceholderText(
        QStringLiteral("Click \"Load Selected Template\" button to load initial data sheet."));
    // Long lines run on to the right instead of wrapping, so columns lined up in a sheet stay
    // lined up in a fixed-width font.
    txtDataSheet->setLineWrapMode(QPlainTextEdit::NoWrap);
    DataGrid1 = &addGrid(QStringLiteral("DataGrid1"));
    DataGrid1->editable = true;
    // Sends the view's events through eventFilter() first, which is how the delete key removes a
    // row.
    DataGrid1->view->installEventFilter(this);

    auto* top = new QGridLayout;
    top->addWidget(lblTitle, 0, 0, 1, 4);
    top->addWidget(cmdPrintAll, 0, 4);
    top->addWidget(cmdPrintThisItem, 1, 4);
    top->addWidget(cmdAddRowDG1, 2, 0);
    top->addWidget(cmdCancelAddRowDG1, 2, 1);
    top->addWidget(lblSortMsg, 2, 2);
    top->addWidget(Label1, 2, 3);
    top->setColumnStretch(3, 1);
    auto* sheet = new QHBoxLayout;
    sheet->addWidget(Label3);
    sheet->addStretch(1);
    sheet->addWidget(cmdLoadTemplate);
    sheet->addWidget(cmdUpdate);
    sheet->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DataGrid1->caption);
    layout->addWidget(DataGrid1->view, 3120);
    layout->addLayout(sheet);
    layout->addWidget(txtDataSheet, 3015);
    resize(twipsToPixels(13695, this), twipsToPixels(8130, this));

    // Connected directly, since loading a template changes just the text box and m_templateID; the
    // slots below that write to the database are wrapped in requestSave().
    connect(cmdLoadTemplate, &QPushButton::clicked, this, &frmGridForm::loadTemplate);
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { requestSave([this] { saveChanges(); }); });
    // Closes the window without calling saveChanges(); there is no step that puts the old text
    // back into the box.
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdAddRowDG1, &QPushButton::clicked, this, [this] { requestSave([this] { addRow(); }); });
    connect(cmdCancelAddRowDG1, &QPushButton::clicked, this, [this] { requestSave([this] { cancelAddRow(); }); });
    connect(cmdPrintAll, &QPushButton::clicked, this, &frmGridForm::printAll);
    connect(cmdPrintThisItem, &QPushButton::clicked, this, &frmGridForm::printThisItem);
}

frmGridForm* frmGridForm::launch(const Session& session, db::Connection& conn, qint64 itemID, const QString& itemCaption,
                                 const WindowPlace& saved, std::function<void(const WindowPlace&)> store,
                                 AllItemsOpener allItems)
{
    // The two functions arrive by value and are moved on, so they must not be used here after this
    // call.
    return SingleHistoryWindow::launch(session, conn, QStringLiteral("DataSheet"), itemID, itemCaption, saved,
                               std::move(store), std::move(allItems));
}

void frmGridForm::applyKind()
{
    // Drops the note of a row being added together with its Cancel Add button, so that neither
    // outlives the row it belonged to.
    m_added.reset();
    cmdCancelAddRowDG1->setVisible(false);
    DataGrid1->caption->setText(m_kind.catalogue.caption);
    sizeRowsToFont(DataGrid1->view, {kHistoryRowLines, 800});
}

void frmGridForm::openGrids()
{
    bindGrid(*DataGrid1, m_kind.catalogue.sql);
    // The item's data sheet as stored; reading writes nothing. Not read, it
    // takes no typing until the window reads it again.
    txtDataSheet->setEnabled(false);
    // The box is already disabled at this point, so both early returns leave it closed to typing
    // and leave m_templateID unchanged.
    if (readsLeftToRetry())
        return;
    const db::ReadResult<ItemDataSheet> sheet = readItemDataSheet(connection(), m_itemID);
    if (sheet.failed()) {
        readFailed(sheet.error());
        return;
    }
    // An item without a stored sheet is not a failure: it gets an empty, usable box and an invalid
    // template key, which stays so until a template is loaded.
    txtDataSheet->setPlainText(sheet.found() ? sheet.value().text : QString());
    txtDataSheet->setEnabled(true);
    m_templateID = sheet.found() ? sheet.value().dataSheetID : QVariant();
}

void frmGridForm::applyAccessLevel()
{
    HistoryFrame::applyAccessLevel();
    const bool writes = writesAllowed();
    cmdAddRowDG1->setEnabled(writes);
    cmdCancelAddRowDG1->setEnabled(writes);
    cmdUpdate->setEnabled(writes);
    // Read-only is kept apart from enabled: openGrids() enables the box once the sheet has been
    // read, while the access level decides whether it takes typing. A reader without write access
    // can therefore still select and copy the text.
    txtDataSheet->setReadOnly(!writes);
}

void frmGridForm::onActivate()
{
    // A cell being typed in keeps the current cell where it is.
    if (DataGrid1->rs->isOpen() && DataGrid1->rs->rawRowCount() > 0 && !m_added && !DataGrid1->typing())
        DataGrid1->view->setCurrentIndex(DataGrid1->model->index(0, 1));
}

void frmGridForm::loadTemplate()
{
    // Without a current row, or with a null template, the box keeps its text. A template that is
    // empty but not null does replace the text, with nothing.
    if (!DataGrid1->hasCurrentRow())
        return;
    const QVariant text = DataGrid1->currentValue(QStringLiteral("DataSheetTemplate"));
    if (!text.isValid() || text.isNull())
        return;
    // Replaces the whole text, unsaved typing included, and resets the box's undo history, so the
    // earlier text cannot be brought back by undo.
    txtDataSheet->setPlainText(text.toString());
    // Remembered with the text and written later by saveChanges(); until then the item's stored
    // sheet is untouched.
    m_templateID = DataGrid1->currentValue(QStringLiteral("dataSheetID"));
}

bool frmGridForm::saveChanges()
{
    if (readOnly())
        return false;
    db::DbError error;
    // Saves the text as it stands in the box, so edits made after loading a template go in under
    // that template's key.
    if (!saveItemDataSheet(connection(), m_itemID, m_templateID, txtDataSheet->toPlainText(), &error)) {
        // The window stays open with the text as typed, so nothing is lost.
        msgBox(db::writeFailureText(QStringLiteral("The data sheet was not saved."), error,
                                    QStringLiteral("The data sheet is kept as it was; the window still shows your text.")),
               Buttons::Ok, Icon::Critical);
        return false;
    }
    // Reached after a successful save; closing earlier would lose the typed text when the write
    // fails.
    close();
    return true;
}

void frmGridForm::addRow()
{
    if (readOnly())
        return;
    // Shown before the row is started and hidden again below if startAddedRow() gives nothing
    // back, so the button does not stay without a row to cancel.
    cmdCancelAddRowDG1->setVisible(true);
    m_added = startAddedRow(*this, *DataGrid1, *newRowDefaults(QStringLiteral("DataSheet"), m_itemID, {}));
    if (!m_added)
        cmdCancelAddRowDG1->setVisible(false);
}

void frmGridForm::cancelAddRow()
{
    if (readOnly())
        return;
    // cancelAddedRow() needs the value in m_added, so the reset has to come after it. With no row
    // under way the call is skipped and just the button is hidden.
    if (m_added)
        cancelAddedRow(*this, *DataGrid1, *m_added);
    m_added.reset();
    cmdCancelAddRowDG1->setVisible(false);
}

void frmGridForm::printAll()
{
    AllItemsRequest r;
    // Takes the catalogue's query, so the view covers the templates and not this item's own sheet.
    r.sql = m_kind.catalogue.sql;
    r.rows = gridRowsOf(DataGrid1->view);
    r.gridCaption = m_kind.allItemsGridCaption;
    r.title = m_kind.allItemsTitle;
    // The QPointer turns null if the window is destroyed during openAllItems(); touching a member
    // such as DataGrid1 after that would use freed memory.
    const QPointer<frmGridForm> self(this);
    openAllItems(r);
    if (!self)
        return;   // the window went away while the view was open
    requeryGrid(*DataGrid1);
    activate();
}

void frmGridForm::printThisItem()
{
    // The item's own query with its parameters, where printAll() uses the catalogue; the row
    // settings still come from DataGrid1.
    const BoundQuery q = itemRowsQuery(m_kind.itemRows, m_itemID);
    AllItemsRequest r;
    r.sql = q.sql;
    r.params = q.params;
    r.rows = gridRowsOf(DataGrid1->view);
    r.title = QStringLiteral("Data Sheet for: ") + m_itemCaption;
    r.windowCaption = QStringLiteral("Arquebel - Data Sheet");
    // The same guard as in printAll(): the grid is reread and the window activated just when it
    // still exists.
    const QPointer<frmGridForm> self(this);
    openAllItems(r);
    if (!self)
        return;   // the window went away while the view was open
    requeryGrid(*DataGrid1);
    activate();
}

bool frmGridForm::eventFilter(QObject* watched, QEvent* event)
{
    if (isDeleteKey(*DataGrid1, watched, event)) {
        requestSave([this] { deleteCurrentRow(*this, *DataGrid1); });
        // Returning true keeps the key from the view; events that are not the delete key for this
        // grid go on to the base class.
        return true;
    }
    return HistoryFrame::eventFilter(watched, event);
}

} // namespace arq
