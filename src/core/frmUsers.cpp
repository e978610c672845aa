/*
 * Lets the accounts of the security database be browsed, added, changed and deleted, one at a
 * time. The accounts are read into a list, m_rows, and m_pos is the position shown, or -1 for
 * none; moving changes m_pos and refills the fields without touching the database. Add and Edit
 * switch from browse mode to edit mode, which only Update or Cancel leave within the window. Saves
 * and deletes go through m_accounts first, and the list follows only when they succeed. While no
 * read has succeeded, a retry object repeats the attempt and changes are disabled.
 */
#include "core/frmUsers.h"
#include "core/write_access.h"

#include "core/rules/access_levels.h"
#include "core/rules/connections.h"
#include "platform/db/lock_wait.h"
#include "platform/widgets/read_retry.h"
#include "platform/widgets/wait_cursor.h"
#include "platform/prompt.h"
#include "platform/request_runner.h"
#include "platform/session.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace arq;

namespace {
// Shown when Edit or Delete is asked for while no account is current.
const QString kNoCurrentRecord = QStringLiteral(
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Keeps a focused button from becoming the dialog's default, so Enter in a field does not
    // press one of them.
    b->setAutoDefault(false);
    return b;
}
} // namespace

frmUsers::frmUsers(const Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_accounts(m_conn)
{
    setObjectName(QStringLiteral("frmUsers"));
    setWindowTitle(QStringLiteral(" Arquebel - Users"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The controls must exist before the accounts are read, because readAccounts fills the fields
    // and sets the buttons.
    buildLayout();

    // Load: the window's own connection to the security database. Accounts
    // that could not be read (another program's hold, say) are told once the
    // window shows, on it; the window says so above the fields, takes no
    // Add, Edit or Delete, and reads them again by itself.
    m_retry = new ReadRetry(this, [this] { return openConnection(); }, [this] { return readAccounts(); });
    // m_retry is made before this point because a successful read stops it through showReadState.
    // An opening that fails leaves its cause in m_readError for the notice below.
    if (!m_conn.open(securityDbPath()))
        m_readError = usersDatabaseError(m_conn.lastError());
    else
        readAccounts();
    lblEnabled->setText(m_session.securityEnabled() ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
    setBrowseMode(true);
    enableFields(false);
    // After a failed read the list is empty and the position becomes -1, which blanks the fields.
    moveTo(m_rows.isEmpty() ? -1 : 0);
    showReadState();
    if (!m_accountsRead) {
        tellNotRead(this, RuleNotice{m_readError.description, Icon::None, QString()});
        m_retry->start();
    }

    // The window sees the keys before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

frmUsers::~frmUsers()
{
    releaseWaitCursor();
    m_conn.close();
}

void frmUsers::showModal(const Session& session, QWidget* parent)
{
    // If the parent is destroyed while the dialog runs, it takes the dialog with it. The QPointer
    // is then null and the delete does nothing; a plain pointer would be deleted twice.
    QPointer<frmUsers> w = new frmUsers(session, parent);
    prompts().exec(w);
    delete w.data();
}

void frmUsers::buildLayout()
{
    auto* top = new QVBoxLayout(this);

    auto* securityRow = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Security is currently "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblEnabled = new QLabel(this);
    lblEnabled->setObjectName(QStringLiteral("lblEnabled"));
    QFont f = lblEnabled->font();
    f.setBold(true);
    f.setItalic(true);
    lblEnabled->setFont(f);
    securityRow->addWidget(Label1);
    securityRow->addWidget(lblEnabled);
    securityRow->addStretch();
    top->addLayout(securityRow);
    lblNotRead = notReadLine(this,
                             QStringLiteral("The accounts could not be read. They take no changes until they are "
                                            "read; the window reads them again by itself."),
                             false);
    top->addWidget(lblNotRead);

    auto* grid = new QGridLayout;
    const QString captions[3] = {QStringLiteral("User ID:"), QStringLiteral("Password:"), QStringLiteral("Access Level:")};
    for (int i = 0; i < 3; ++i) {
        lblLabels[i] = new QLabel(captions[i], this);
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
        lblLabels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(lblLabels[i], i, 0);
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
    }
    txtFields[1]->setEchoMode(QLineEdit::Password);
    // The hidden box holds the access level as text and is what gets saved; the combo is its
    // visible face. The two are kept in step by cmbAccessLevel_Click and levelBox_Change.
    txtFields[2]->hide();
    cmbAccessLevel = new QComboBox(this);
    cmbAccessLevel->setObjectName(QStringLiteral("cmbAccessLevel"));
    // The order matters: the code converts between list position and level by adding or
    // subtracting 1, so Read Only at index 0 is level 1 and Administrator at index 2 is level 3. A
    // new entry must keep that relation.
    cmbAccessLevel->addItem(QStringLiteral("Read Only"), 1);
    cmbAccessLevel->addItem(QStringLiteral("Read/Write"), 2);
    cmbAccessLevel->addItem(QStringLiteral("Administrator"), 3);
    cmbAccessLevel->setCurrentIndex(-1);
    grid->addWidget(txtFields[0], 0, 1);
    grid->addWidget(txtFields[1], 1, 1);
    grid->addWidget(cmbAccessLevel, 2, 1);
    top->addLayout(grid);

    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    auto* buttons = new QHBoxLayout(picButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    cmdAdd = makeButton(picButtons, "cmdAdd", QStringLiteral("&Add"));
    cmdUpdate = makeButton(picButtons, "cmdUpdate", QStringLiteral("&Update"));
    cmdEdit = makeButton(picButtons, "cmdEdit", QStringLiteral("&Edit"));
    cmdCancel = makeButton(picButtons, "cmdCancel", QStringLiteral("&Cancel"));
    cmdDelete = makeButton(picButtons, "cmdDelete", QStringLiteral("&Delete"));
    cmdRefresh = makeButton(picButtons, "cmdRefresh", QStringLiteral("&Refresh"));
    cmdClose = makeButton(picButtons, "cmdClose", QStringLiteral("&Close"));
    for (QPushButton* b : {cmdAdd, cmdUpdate, cmdEdit, cmdCancel, cmdDelete, cmdRefresh, cmdClose})
        buttons->addWidget(b);
    top->addWidget(picButtons);

    picStatBox = new QWidget(this);
    picStatBox->setObjectName(QStringLiteral("picStatBox"));
    auto* status = new QHBoxLayout(picStatBox);
    status->setContentsMargins(0, 0, 0, 0);
    cmdFirst = makeButton(picStatBox, "cmdFirst", QString());
    cmdFirst->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    cmdPrevious = makeButton(picStatBox, "cmdPrevious", QString());
    cmdPrevious->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    lblStatus = new QLabel(picStatBox);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFrameShape(QFrame::Box);
    lblStatus->setAutoFillBackground(true);
    QPalette pal = lblStatus->palette();
    pal.setColor(QPalette::Window, Qt::white);
    lblStatus->setPalette(pal);
    cmdNext = makeButton(picStatBox, "cmdNext", QString());
    cmdNext->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    cmdLast = makeButton(picStatBox, "cmdLast", QString());
    cmdLast->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    status->addWidget(cmdFirst);
    status->addWidget(cmdPrevious);
    status->addWidget(lblStatus, 1);
    status->addWidget(cmdNext);
    status->addWidget(cmdLast);
    top->addWidget(picStatBox);

    connect(cmdAdd, &QPushButton::clicked, this, &frmUsers::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmUsers::cmdEdit_Click);
    // Update and Delete save: each runs as a request of the owner's, after
    // the one running, and waits there for another program's hold.
    connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        m_session.requests().runOrQueue(RequestKind::Save, this, [this] { cmdUpdate_Click(); });
    });
    connect(cmdCancel, &QPushButton::clicked, this, &frmUsers::cmdCancel_Click);
    connect(cmdDelete, &QPushButton::clicked, this, [this] {
        m_session.requests().runOrQueue(RequestKind::Save, this, [this] { cmdDelete_Click(); });
    });
    connect(cmdRefresh, &QPushButton::clicked, this, &frmUsers::cmdRefresh_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdFirst, &QPushButton::clicked, this, &frmUsers::cmdFirst_Click);
    connect(cmdPrevious, &QPushButton::clicked, this, &frmUsers::cmdPrevious_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmUsers::cmdNext_Click);
    connect(cmdLast, &QPushButton::clicked, this, &frmUsers::cmdLast_Click);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // levelBox_Change can set the combo without being called back through it.
    connect(cmbAccessLevel, qOverload<int>(&QComboBox::activated), this, &frmUsers::cmbAccessLevel_Click);
    connect(txtFields[2], &QLineEdit::textChanged, this, &frmUsers::levelBox_Change);
}

void frmUsers::showError(const QString& description)
{
    msgBox(description);
}

void frmUsers::loadAccounts()
{
    // A read that fails keeps the accounts shown as they were, and says why.
    if (!readAccounts())
        showError(m_readError.description);
}

// On failure only m_readError changes: the list, the position and m_accountsRead stay. After a
// success the first account is shown, or none if the list is empty. The retry object, the
// constructor and Refresh all read through here.
bool frmUsers::readAccounts()
{
    db::ReadResult<QVector<UserAccount>> read = m_accounts.load();
    if (read.failed()) {
        m_readError = read.error();
        return false;
    }
    m_rows = std::move(read).takeValue();
    // Set once and not cleared again, so a later failed refresh leaves the buttons enabled over
    // the accounts already shown.
    m_accountsRead = true;
    moveTo(m_rows.isEmpty() ? -1 : 0);
    showReadState();
    return true;
}

// The retry object calls this before each reading. A connection that is already open is returned
// as it is; null tells the caller that there is nothing to read from yet.
db::Connection* frmUsers::openConnection()
{
    if (!m_conn.isOpen()) {
        // Covers only this opening: the guard ends with the block, and later work on the
        // connection is not affected by it.
        db::NoLockWait noWait(m_conn);
        if (!m_conn.open(securityDbPath()))
            m_readError = usersDatabaseError(m_conn.lastError());
    }
    return m_conn.isOpen() ? &m_conn : nullptr;
}

// Must follow every change of m_accountsRead, since the notice line, the three buttons and the
// retry all depend on it.
void frmUsers::showReadState()
{
    lblNotRead->setVisible(!m_accountsRead);
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdDelete})
        b->setEnabled(m_accountsRead);
    if (m_accountsRead)
        m_retry->stop();
}

// Returns a copy, so the caller's account stays valid when the list changes afterwards. Position
// -1 and a position past the end both give nullopt.
std::optional<UserAccount> frmUsers::currentAccount() const
{
    if (m_pos < 0 || m_pos >= m_rows.size())
        return std::nullopt;
    return m_rows.at(m_pos);
}

void frmUsers::showRecord()
{
    const auto account = currentAccount();
    // Positions count from 0 and the label from 1: position 0 shows as Record: 1.
    lblStatus->setText(account ? QStringLiteral("Record: ") + QString::number(m_pos + 1) : QString());
    txtFields[0]->setText(account ? account->userID : QString());
    txtFields[1]->clear();   // a stored password is never shown
    // Changing this text also sets the combo, through levelBox_Change. That handler ignores an
    // empty text, so without an account the combo has to be emptied separately below.
    txtFields[2]->setText(account ? account->accessLevel : QString());
    if (!account)
        cmbAccessLevel->setCurrentIndex(-1);
}

// Takes the position unchecked. A position outside the list shows blank fields, because
// currentAccount then finds nothing.
void frmUsers::moveTo(qsizetype pos)
{
    m_pos = pos;
    showRecord();
}

// Exactly one of the two button sets is visible. The move buttons stay visible but are disabled
// during a change, so that m_pos keeps pointing at the account being edited.
void frmUsers::setBrowseMode(bool blnBrowse)
{
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdDelete, cmdClose, cmdRefresh})
        b->setVisible(blnBrowse);
    cmdUpdate->setVisible(!blnBrowse);
    cmdCancel->setVisible(!blnBrowse);
    for (QPushButton* b : {cmdFirst, cmdPrevious, cmdNext, cmdLast})
        b->setEnabled(blnBrowse);
}

void frmUsers::enableFields(bool on)
{
    txtFields[0]->setEnabled(on);
    txtFields[1]->setEnabled(on);
    cmbAccessLevel->setEnabled(on);
}

void frmUsers::cmbAccessLevel_Click(int index)
{
    // The flag stops levelBox_Change from setting the combo again while the text is written from
    // it. Index 1, Read/Write, gives the text 2; a combo without a choice, index -1, gives 0.
    blnLevelFromList = true;
    txtFields[2]->setText(QString::number(index + 1));
    blnLevelFromList = false;
}

void frmUsers::levelBox_Change(const QString& text)
{
    // An empty text leaves the combo alone, which is why a new record starts with the choice last
    // shown.
    if (text.isEmpty() || blnLevelFromList)
        return;
    // A text of 2 selects index 1. A level outside the list, such as 7, or a text that is no
    // number, which toInt turns into 0, leaves the combo without a choice.
    const int level = text.trimmed().toInt();
    cmbAccessLevel->setCurrentIndex(level >= 1 && level <= cmbAccessLevel->count() ? level - 1 : -1);
}

void frmUsers::cmdAdd_Click()
{
    if (!m_conn.isOpen()) {
        showError(usersDatabaseError(m_conn.lastError()).description);
        return;
    }
    // Remembers the account shown by its row key, so that Cancel can return to it. With no account
    // shown, the earlier value stays.
    if (const auto account = currentAccount())
        varReturnBookmark = account->rowId;
    // The new blank record: the level box empties, the combo keeps its choice.
    txtFields[0]->clear();
    txtFields[1]->clear();
    txtFields[2]->clear();
    lblStatus->setText(QStringLiteral("Add record"));
    // The list gets no blank entry for the new record: m_pos still points at the account shown
    // before, and only this flag tells Update to append.
    blnAdding = true;
    setBrowseMode(false);
    enableFields(true);
    txtFields[0]->setFocus();
}

void frmUsers::cmdEdit_Click()
{
    // Editing needs an account to write back to, since Update replaces the entry at m_pos.
    if (!currentAccount()) {
        showError(kNoCurrentRecord);
        return;
    }
    lblStatus->setText(QStringLiteral("Edit record"));
    blnEditing = true;
    setBrowseMode(false);
    enableFields(true);
    txtFields[0]->setFocus();
}

// Saves the new or edited account, then brings the list in line with it without reading the
// database again. The mode flags decide whether the account is appended or replaces the current
// one.
void frmUsers::cmdUpdate_Click()
{
    if (!requireWriteAccess(m_session))
        return;   // nothing is stored; the window stays in edit mode
    // Add emptied the hidden level box while the combo kept its choice, so the level is taken from
    // the combo once more. Without this, an untouched combo would save an empty level.
    cmbAccessLevel_Click(cmbAccessLevel->currentIndex());
    UserAccount account;
    // An edit starts from the listed account so that its row key and whatever the fields do not
    // cover are kept. An added account starts from a default one.
    if (blnEditing) {
        if (const auto current = currentAccount())
            account = *current;
    }
    account.userID = txtFields[0]->text();
    account.accessLevel = txtFields[2]->text();

    // The password is passed beside the account as typed. The box was emptied when the record was
    // shown, so it holds only what was entered since.
    const AccountResult result = m_accounts.save(account, txtFields[1]->text(), m_session.securityEnabled());
    if (!result.ok) {
        // Nothing was stored: the window stays in edit mode with what was typed.
        msgBox(result.message, Buttons::Ok, Icon::None, result.refused ? QStringLiteral("ARQB Notice") : QString());
        return;
    }
    if (blnAdding) {
        // The new account goes to the end of the list, wherever a fresh read would place it, and
        // becomes the current one.
        m_rows.append(account);
        m_pos = m_rows.size() - 1;
    } else {
        // m_pos is still the account that Edit started from: the move buttons are disabled,
        // handleKey ignores its keys and the retry has stopped, so nothing has moved it.
        m_rows[m_pos] = account;
    }
    blnAdding = false;
    blnEditing = false;
    setBrowseMode(true);
    enableFields(false);
    // Runs after the list was changed, so it shows the saved values; it also empties the password
    // box and replaces the edit caption.
    showRecord();
}

// Drops what was typed by refilling the fields from the list, which was not changed during the
// edit.
void frmUsers::cmdCancel_Click()
{
    setBrowseMode(true);
    blnAdding = false;
    blnEditing = false;
    qsizetype pos = m_rows.isEmpty() ? -1 : 0;
    if (varReturnBookmark) {
        // The account is looked up by row key, not by position. With no remembered key, or one no
        // longer in the list, the first account is shown, or none if the list is empty.
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i).rowId == *varReturnBookmark)
                pos = i;
        }
    }
    moveTo(pos);
    enableFields(false);
}

void frmUsers::cmdDelete_Click()
{
    if (!requireWriteAccess(m_session))
        return;
    // Delete may have waited in the request queue, so the account is taken now and not at the
    // click.
    const auto account = currentAccount();
    if (!account) {
        showError(kNoCurrentRecord);
        return;
    }
    const AccountResult result = m_accounts.remove(account->rowId, m_session.securityEnabled());
    if (!result.ok) {
        msgBox(result.message, Buttons::Ok, Icon::None, result.refused ? QStringLiteral("ARQB Notice") : QString());
        return;
    }
    // The list entry goes only after the database row is gone, so a refused delete leaves the
    // window as it was.
    m_rows.removeAt(m_pos);
    // The account that moved up into the gap is shown. Deleting position 2 of 3 leaves two
    // entries, so position 1 is shown; deleting the only one gives -1, no account.
    moveTo(m_pos < m_rows.size() ? m_pos : m_rows.size() - 1);
}

void frmUsers::cmdRefresh_Click()
{
    if (!m_conn.isOpen()) {
        showError(usersDatabaseError(m_conn.lastError()).description);
        return;
    }
    loadAccounts();
    // Refresh ends on the first account even when the read failed and the old list was kept.
    moveTo(m_rows.isEmpty() ? -1 : 0);
}

void frmUsers::cmdFirst_Click()
{
    moveTo(m_rows.isEmpty() ? -1 : 0);
}

void frmUsers::cmdLast_Click()
{
    // For an empty list this gives -1, the position for no account.
    moveTo(m_rows.size() - 1);
}

// On the last account it beeps and shows the same one again; with an empty list it does nothing.
void frmUsers::cmdNext_Click()
{
    if (m_pos + 1 < m_rows.size()) {
        moveTo(m_pos + 1);
    } else if (!m_rows.isEmpty()) {
        QApplication::beep();
        moveTo(m_rows.size() - 1);
    }
}

// On the first account it beeps and stays there; with an empty list it does nothing.
void frmUsers::cmdPrevious_Click()
{
    if (m_pos > 0) {
        moveTo(m_pos - 1);
    } else if (!m_rows.isEmpty()) {
        QApplication::beep();
        moveTo(0);
    }
}

// Returns true when the key was used up. While an account is being changed it takes no key, so
// that Home, End and the arrows work inside the text boxes.
bool frmUsers::handleKey(QKeyEvent* e)
{
    if (blnAdding || blnEditing)
        return false;
    // Compares for equality, so Ctrl together with Shift does not count as Ctrl, and the arrow
    // then moves by one account.
    const bool ctrl = e->modifiers() == Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_Home: cmdFirst_Click(); return true;
    case Qt::Key_End: cmdLast_Click(); return true;
    case Qt::Key_Up:
    case Qt::Key_PageUp: ctrl ? cmdFirst_Click() : cmdPrevious_Click(); return true;
    case Qt::Key_Down:
    case Qt::Key_PageDown: ctrl ? cmdLast_Click() : cmdNext_Click(); return true;
    default: return false;
    }
}

// Installed on the child widgets, so a browsing key moves through the accounts before the focused
// control can act on it, for example before an arrow moves the focus between buttons. Returning
// true ends the key there; other keys go on to the control.
bool frmUsers::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Gets the keys that the controls left unused or that came to the dialog directly. The second test
// for Esc is reached only during a change, when handleKey declines it, and keeps QDialog from
// closing the window over unsaved input.
void frmUsers::keyPressEvent(QKeyEvent* e)
{
    if (handleKey(e))
        return;
    if (e->key() == Qt::Key_Escape)
        return;   // Esc does nothing while an account is being changed
    QDialog::keyPressEvent(e);
}
