/*
 * Shows the start-up instructions with a check box that is kept in the numInstalls column of the
 * System table. One window at a time is tracked in s_window, and showModeless and showModal both
 * go through it. The constructor opens the session's shared adoSystemRS recordset and leaves it
 * open. A click sets the value on its row, and closing or destroying the window saves that edit
 * and closes the recordset. One window must therefore be finished with the recordset before the
 * next one opens it.
 */
#include "main_window/frmBasicInstr.h"
#include "platform/session.h"

#include "main_window/help/help_viewer.h"
#include "main_window/help/links.h"
#include "platform/db/recordset.h"
#include "platform/prompt.h"
#include "platform/request_runner.h"
#include "platform/widgets/dialog_layout.h"
#include "platform/widgets/own_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The window that current() returns, or null. As a QPointer it turns null by itself once the
// window is deleted.
QPointer<frmBasicInstr> s_window;

// A twip is 1/1440 inch, so 9300 twips are 620 pixels at 96 dpi.
constexpr int kDesignWidthTwips = 9300;

// One paragraph of the instructions. The text is read as Latin-1, so characters outside that set
// would show wrongly. A heading is set in bold 9.75 point and other lines keep the dialog's font.
struct Line {
    bool heading;
    const char* text;
};
const Line kInstructions[] = {
    {true, "A.  Add or Remove Firearm or other item."},
    {false, "1.  Click the Add Item button to add a new firearm or other accessory. "},
    {false, "2.  Click the Duplicate Current Item button to add a duplicate of the currently selected item."},
    {false, "3.  Click the Delete Item button to delete the current item.  You can not delete the last item from "
            "the database.  To delete the sample item (included in the install) add one of your own first then "
            "delete the sample item."},
    {true, "B.  Add or Modify Firearm data."},
    {false, "1.  Click the Pictures tab to add or remove pictures of the currently selected item."},
    {false, "2.  Click the Description, Receipts and Disposition tabs to add or modify basic data for the "
            "currently selected item."},
    {false, "a.  Once a receipt or disposition has been added, you can select an existing person or business by "
            "clicking the appropriate drop down list."},
    {false, "b.  If the person (or business) is not already entered in the database, click the New Person button "
            "to add them.  Carefully follow the instructions to prevent incomplete or duplicate entries."},
    {false, "c. Once a person or business is selected, you can then add or change data associated with them by "
            "changing values in the displayed fields ( License Number, Street1, Street2, etc. )"},
    {true, "C.  Review Help and Support Web Site to learn about advanced functionality ( List Edits, Statistics, "
           "Utilities, Security, etc. )"},
};
} // namespace

// The size is fixed only after the last widget has been added, because the height comes from the
// contents. The switch is loaded last, when the check box exists; its toggled signal is already
// connected by then, and m_loading keeps that first setChecked from counting as a click.
frmBasicInstr::frmBasicInstr(arq::Session& session, QWidget* parent)
    : QDialog(parent, arq::fixedDialogFlags()), m_session(session)
{
    setObjectName(QStringLiteral("frmBasicInstr"));
    setWindowTitle(QStringLiteral(" Arquebel- Basic Instructions"));
    auto* v = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    picIcon = arq::makeProgramIcon(this);
    lblWelcome = new QLabel(QStringLiteral("Basic Instructions"), this);
    lblWelcome->setObjectName(QStringLiteral("lblWelcome"));
    QFont title(QStringLiteral("Arial Narrow"));
    title.setPointSizeF(20.25);
    lblWelcome->setFont(title);
    lblWelcome->setAlignment(Qt::AlignCenter);
    top->addWidget(picIcon);
    top->addWidget(lblWelcome, 1);
    v->addLayout(top);
    lblURL0 = new arq::LinkLabel(0, QStringLiteral("Support Web Site"), QStringLiteral("support"), this);
    v->addWidget(lblURL0, 0, Qt::AlignHCenter);

    for (const Line& line : kInstructions) {
        auto* l = new QLabel(QLatin1String(line.text), this);
        l->setWordWrap(true);
        if (line.heading) {
            QFont f = l->font();
            f.setPointSizeF(9.75);
            f.setBold(true);
            l->setFont(f);
        }
        v->addWidget(l);
    }

    chkDisplayAtStartup = new QCheckBox(QStringLiteral("Display at startup."), this);
    chkDisplayAtStartup->setObjectName(QStringLiteral("chkDisplayAtStartup"));
    v->addWidget(chkDisplayAtStartup);
    lblSeeAnyTime =
        new QLabel(QStringLiteral("Click the Help -> Basic Instructions menu item to see these at any time."), this);
    lblSeeAnyTime->setObjectName(QStringLiteral("lblSeeAnyTime"));
    v->addWidget(lblSeeAnyTime);
    cmdCancel = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setDefault(true);
    v->addWidget(cmdCancel, 0, Qt::AlignRight);
    // As wide as designed at every font size, as high as its lines need
    // at that width; on a screen too small for them they scroll.
    arq::fixSizeToContents(this, kDesignWidthTwips, 0);

    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::accept);
    connect(chkDisplayAtStartup, &QCheckBox::toggled, this, &frmBasicInstr::chkDisplayAtStartup_Click);
    loadSwitch();
}

// Covers a window that is deleted without having been closed; after a close, writeSwitch returns
// at once. The comparison matters when showModal has replaced a modeless window: the old one is
// deleted later, when s_window already names the new one and must keep doing so.
frmBasicInstr::~frmBasicInstr()
{
    writeSwitch();
    if (s_window == this)
        s_window = nullptr;
}

frmBasicInstr* frmBasicInstr::current() { return s_window; }

// Session and parent are used only when a window has to be built; one that is already open is just
// brought to the front. WA_DeleteOnClose deletes it after closing, so a later call builds a new
// window that reads the switch again.
frmBasicInstr* frmBasicInstr::showModeless(arq::Session& session, QWidget* parent)
{
    if (!s_window) {
        s_window = new frmBasicInstr(session, parent);
        s_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    s_window->show();
    s_window->raise();
    s_window->activateWindow();
    return s_window;
}

void frmBasicInstr::showModal(arq::Session& session, QWidget* parent)
{
    // Closing comes before the new window is built, because both use the same recordset. The old
    // window saves and closes it here, and its m_written flag keeps its later destructor from
    // closing the recordset the new window has opened.
    if (s_window) {
        s_window->close();
    }
    s_window = new frmBasicInstr(session, parent);
    arq::execOwnDialog(s_window);
}

// Opens the System row and shows its switch; changes made here are not the user's.
void frmBasicInstr::loadSwitch()
{
    arq::Databases& databases = m_session.databases();
    m_loading = true;
    if (!databases.adoSystemRS)
        databases.adoSystemRS = std::make_unique<arq::db::Recordset>();
    arq::db::Recordset& rs = *databases.adoSystemRS;
    // The recordset belongs to the session and may still be open from earlier use, so it is closed
    // before the query runs again.
    if (rs.isOpen())
        rs.close();
    arq::db::Connection* conn = m_session.connection();
    if (conn && conn->isOpen() && !rs.open(*conn, QStringLiteral("Select * from System")).failed() && rs.recordCount() > 0)
        rs.moveFirst();
    // Checked only for a row whose numInstalls is 0: a value of 1 or 3 shows the box unchecked,
    // and so does a failed query, an empty table or a missing connection. The recordset stays open
    // for the click handler.
    const bool shown = rs.isOpen() && !rs.eof() && rs.value(QStringLiteral("numInstalls")).toLongLong() == 0;
    chkDisplayAtStartup->setChecked(shown);
    m_loading = false;
}

// Sets the value on the open row only; the save waits for writeSwitch. With no open row the box
// still changes, but nothing is kept.
void frmBasicInstr::chkDisplayAtStartup_Click(bool checked)
{
    if (m_loading)
        return;
    arq::db::Recordset* rs = m_session.databases().adoSystemRS.get();
    if (!checked)
        arq::msgBox(QStringLiteral("Basic Instructions will not be displayed at startup.  Click the Help -> Basic "
                                   "Instructions menu item to see these at any time."));
    if (rs && rs->isOpen() && !rs->eof() && !rs->bof())
        rs->setValue(QStringLiteral("numInstalls"), checked ? 0 : 1);
}

// Writes the switch and closes the System row. When the main window's
// closing has already closed the row, the change is dropped with it.
void frmBasicInstr::writeSwitch()
{
    // Closing can come through here several times, from closeEvent, done and the destructor. The
    // flag is set before the save, so a call made while the message box below is open does nothing
    // either.
    if (m_written)
        return;
    m_written = true;
    arq::db::Recordset* rs = m_session.databases().adoSystemRS.get();
    if (!rs || !rs->isOpen())
        return;
    // The switch's save, as the window closes, is a request of the owner's
    // (a part of the one running, if one runs).
    const arq::RequestRunner::Running request(m_session.requests(), arq::RequestKind::Close);
    // With no edit pending, nothing is saved and the recordset is just closed. After a failed save
    // the error is copied before cancelUpdate drops the edit, so the message tells why the save
    // failed.
    if (rs->editMode() != arq::db::EditMode::None && !rs->update()) {
        const arq::db::DbError err = rs->lastError();
        rs->cancelUpdate();
        arq::msgBox(arq::db::writeFailureText(
                        QStringLiteral("The start-up setting of the Basic Instructions could not be saved."), err,
                        QStringLiteral("The setting is kept as it was.")),
                    arq::Buttons::Ok, arq::Icon::Warning, QStringLiteral("ARQB Save Error"));
    }
    rs->close();
}

// accept() and reject() both end here, so OK and Esc save the switch before the dialog hides.
void frmBasicInstr::done(int r)
{
    writeSwitch();
    QDialog::done(r);
}

void frmBasicInstr::closeEvent(QCloseEvent* e)
{
    // QDialog::closeEvent rejects a visible dialog, which leads to done(); the second writeSwitch
    // then finds m_written set.
    writeSwitch();
    QDialog::closeEvent(e);
}
