#include "custom_fields/custom_field_windows.h"
#include "custom_fields/rules/aux_recordsets.h"
#include "core/write_access.h"
#include "core/rules/field_writes.h"

#include "custom_fields/rules/custom_values.h"
#include "custom_fields/rules/statistics_headings.h"
#include "core/rules/access_levels.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema_registry.h"
#include "platform/prompt.h"
#include "platform/refused_value.h"
#include "platform/request_runner.h"
#include "platform/session.h"
#include "platform/update_log.h"
#include "platform/widgets/focus_commit.h"
#include "platform/widgets/owner_close.h"
#include "platform/widgets/read_retry.h"
#include "platform/widgets/wait_cursor.h"
#include "platform/widgets/value_start.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using arq::CustomFieldKind;

namespace {

constexpr int kValueLength = 50;
constexpr int kKindCount = 6;

QPointer<frmCustomFields>& fieldsSlot(CustomFieldKind kind)
{
    static QPointer<frmCustomFields> windows[kKindCount];
    return windows[int(kind)];
}

QPointer<frmCustomHeadings>& headingsSlot(CustomFieldKind kind)
{
    static QPointer<frmCustomHeadings> windows[kKindCount];
    return windows[int(kind)];
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The connection a window opened on stays in use while it is the session's
// open connection; closing the database ends it (and may release it).
arq::db::Connection* liveConnection(const arq::Session& session, arq::db::Connection* conn)
{
    return conn && conn == session.connection() && conn->isOpen() ? conn : nullptr;
}

// The owner's close of a custom window stores its boxes as every move
// asks (one wait, one message); false when one was refused, which keeps the
// window shown with it.
arq::OwnerClose* closedOnceStored(QWidget* window, arq::PendingHolder* holder, const arq::Session& session,
                                  arq::db::Connection* const& conn)
{
    return new arq::OwnerClose(window, session.requests(), [holder, &session, &conn] {
        return !liveConnection(session, conn) || session.storeBeforeLeaving({holder}, QStringLiteral("window"));
    });
}

// A label with a buddy takes "&" for the mark of its shortcut letter: a
// heading is put on it with each "&" doubled, so that it shows as stored.
QString asLabelText(const QString& heading)
{
    return QString(heading).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The text such a label shows: its marks of a shortcut letter taken out,
// "&&" shown as "&".
QString shownLabelText(const QLabel* label)
{
    const QString text = label->text();
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// What a custom window says while its values could not be read, above its boxes.
QLabel* notReadLabel(QWidget* window, const QString& text)
{
    return arq::notReadLine(window, text, false);
}

// Tells, once the window shows, that what it opened with could not be read.
void tellValuesNotRead(QWidget* window, const QString& what, const arq::db::DbError& cause)
{
    arq::tellNotRead(window, arq::notReadNotice(what, cause,
                                                QStringLiteral("Nothing was changed. They take no typing until they "
                                                               "are read; the window reads them again by itself.")));
}

// Gives the box the focus once the message of its refusal is answered.
void giveFocusBack(QLineEdit* box)
{
    QTimer::singleShot(0, box, [box] { box->setFocus(); });
}

// A multi-line value box: the Enter key puts a line break into the value,
// and the break counts toward the length.
class LimitedTextBox : public QPlainTextEdit {
public:
    LimitedTextBox(QWidget* parent, int limit) : QPlainTextEdit(parent), m_limit(limit)
    {
        setTabChangesFocus(true);
        connect(this, &QPlainTextEdit::textChanged, this, [this] {
            const QString text = toPlainText();
            if (text.size() <= m_limit)
                return;
            setPlainText(text.left(m_limit));
            moveCursor(QTextCursor::End);
        });
    }

private:
    int m_limit;
};

} // namespace

CustomKindTexts customKindTexts(CustomFieldKind kind)
{
    const QString name = arq::customFieldKindName(kind);
    CustomKindTexts t;
    t.fieldsWindow = QStringLiteral("frmCustom") + name + QStringLiteral("Fields");
    t.fieldsCaption = QStringLiteral(" Arquebel - Custom ") + name + QStringLiteral(" Fields");
    t.headingsWindow = QStringLiteral("frmCustom") + name + QStringLiteral("Headings");
    t.headingsCaption = QStringLiteral(" Arquebel - Custom ") + name + QStringLiteral(" Headings");
    t.kindWord = name.toLower();
    const QString selected = kind == CustomFieldKind::Firearm ? QStringLiteral("item") : name.toLower();
    t.fieldsLabel1 = QStringLiteral("Use this form to add your own custom data for the selected ") + selected + u'.';
    t.fieldsLabel2 = kind == CustomFieldKind::Firearm
        ? QStringLiteral("Note, only these custom fields can be used in reports.")
        : QStringLiteral("Note, these fields can not be used in reports.");
    t.headingsLabel2 = QStringLiteral("Headings for Custom ")
        + (kind == CustomFieldKind::Firearm ? QStringLiteral("Firearms") : name) + QStringLiteral(" Fields. ");
    return t;
}

// ---------------------------------------------------------------- values

frmCustomFields::frmCustomFields(CustomFieldKind kind, qint64 ownerKey, const QString& description,
                                 arq::Session& session, arq::CustomHeadingsKeeper& headings,
                                 std::shared_ptr<arq::AuxRecordsets> recordsets, QWidget* parent)
    : QDialog(parent)
    , arq::PendingHolder(arq::HolderPlace::Beside, session)
    , m_kind(kind)
    , m_ownerKey(ownerKey)
    , m_session(session)
    , m_headings(headings)
    , m_recordsets(std::move(recordsets))
    , m_conn(session.connection())
{
    const CustomKindTexts texts = customKindTexts(kind);
    setObjectName(texts.fieldsWindow);
    setWindowTitle(texts.fieldsCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    Label2 = makeLabel(this, QStringLiteral("Label2"), texts.fieldsLabel2);
    lblItem = makeLabel(this, QStringLiteral("lblItem"), description);
    lblItem->setFrameShape(QFrame::Box);
    lblItem->setBackgroundRole(QPalette::Midlight);
    lblItem->setAutoFillBackground(true);
    QFont bold = lblItem->font();
    bold.setBold(true);
    bold.setUnderline(true);
    lblItem->setFont(bold);
    Label1 = makeLabel(this, QStringLiteral("Label1"), texts.fieldsLabel1);
    cmdColumnHeadings = makeButton(this, QStringLiteral("cmdColumnHeadings"), QStringLiteral("Change Field Headings"));
    cmdClose = makeButton(this, QStringLiteral("cmdClose"), QStringLiteral("Close"));

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    for (int i = 0; i < arq::kCustomFieldCount; ++i) {
        lblHeading[i] = makeLabel(this, QStringLiteral("lblHeading_%1").arg(i), QStringLiteral("lblHeading"));
        if (i >= 6) {
            auto* box = new LimitedTextBox(this, kValueLength);
            box->setFixedHeight(box->fontMetrics().lineSpacing() * 2 + 12);
            txtCustom[i] = box;
        } else {
            auto* box = new QLineEdit(this);
            box->setMaxLength(kValueLength);
            txtCustom[i] = box;
        }
        txtCustom[i]->setObjectName(QStringLiteral("txtCustom%1").arg(i + 1));
        txtCustom[i]->setMinimumWidth(270);
        lblHeading[i]->setBuddy(txtCustom[i]);
        const int column = i < 4 ? 0 : 1;
        const int row = (i % 4) * 2;
        grid->addWidget(lblHeading[i], row, column);
        grid->addWidget(txtCustom[i], row + 1, column);
        auto* store = new arq::FocusCommit(txtCustom[i], [this, i] { return storeBox(i); });
        store->takesBackWith([this, i] { setBoxText(i, m_stored[i]); });
        store->comparedBy([this, i] { return boxText(i) == m_stored[i]; });
        store->describedBy([this, i] { return refusedBox(i, {}); });
        // Typed and not stored yet: the end stores it wherever the focus is.
        if (auto* line = qobject_cast<QLineEdit*>(txtCustom[i]))
            connect(line, &QLineEdit::textEdited, this, [this, i] { arq::FocusCommit::of(txtCustom[i])->setPending(); });
        else
            connect(static_cast<QPlainTextEdit*>(txtCustom[i]), &QPlainTextEdit::textChanged, this, [this, i] {
                if (boxText(i) != m_stored[i])
                    arq::FocusCommit::of(txtCustom[i])->setPending();
            });
    }

    auto* intro = new QHBoxLayout;
    intro->addWidget(Label1, 1);
    intro->addWidget(cmdColumnHeadings);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdClose);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(Label2);
    outer->addWidget(lblItem, 0, Qt::AlignLeft);
    outer->addLayout(intro);
    outer->addWidget(line);
    lblNotRead = notReadLabel(this, QStringLiteral("These values could not be read. They take no typing until they "
                                                   "are read."));
    outer->addWidget(lblNotRead);
    outer->addLayout(grid);
    outer->addLayout(bottom);

    m_close = closedOnceStored(this, this, m_session, m_conn);
    connect(cmdClose, &QPushButton::clicked, m_close, &arq::OwnerClose::request);
    connect(cmdColumnHeadings, &QPushButton::clicked, this, [this] {
            if (liveConnection(m_session, m_conn))
                frmCustomHeadings::showWindow(m_kind, m_session, m_headings, m_recordsets);
        });
    // The rows read on the old connection are let go with it.
    connect(&session, &arq::Session::collectionReopened, this, [this] {
        m_conn = nullptr;
        m_values.reset();
    });
    // The boxes typed in and not stored are stored before the collection
    // closes, as pending fields of the window (its PendingHolder).

    // Values that could not be read (another program's hold, say) are told
    // once and read again from the event loop; until then no box shows an
    // empty value as stored or takes typing.
    m_retry = new arq::ReadRetry(this, [this] { return liveConnection(m_session, m_conn); },
                                 [this] { return readAll(); });
    if (!readAll()) {
        tellValuesNotRead(this, QStringLiteral("The custom fields of \"%1\"").arg(arq::shortenedCaption(description.trimmed())),
                    m_valuesError);
        m_retry->start();
    }
}

frmCustomFields::~frmCustomFields() = default;

frmCustomFields* frmCustomFields::showWindow(CustomFieldKind kind, qint64 ownerKey, const QString& description,
                                             arq::Session& session, arq::CustomHeadingsKeeper& headings,
                                             std::shared_ptr<arq::AuxRecordsets> recordsets)
{
    QPointer<frmCustomFields>& slot = fieldsSlot(kind);
    if (!slot)
        slot = new frmCustomFields(kind, ownerKey, description, session, headings, std::move(recordsets));
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

frmCustomFields* frmCustomFields::loadedWindow(CustomFieldKind kind)
{
    return fieldsSlot(kind);
}

bool frmCustomFields::readAll()
{
    m_valuesRead = reloadHeadings() && loadValues();
    applyLocks();
    return m_valuesRead;
}

void frmCustomFields::applyLocks()
{
    const bool readOnly = arq::userIsReadOnly(m_session);
    cmdColumnHeadings->setEnabled(!readOnly);
    // Without a record there is nothing to store the values under.
    for (QWidget* box : txtCustom)
        box->setEnabled(!readOnly && m_ownerKey > 0 && m_valuesRead);
    lblNotRead->setVisible(!m_valuesRead);
}

arq::db::Recordset* frmCustomFields::values()
{
    arq::db::Connection* conn = liveConnection(m_session, m_conn);
    if (!conn) {
        m_values.reset();
        return nullptr;
    }
    if (!m_values) {
        auto rs = std::make_unique<arq::db::Recordset>();
        if (rs->open(*conn, QStringLiteral("SELECT * FROM %1 WHERE seqKey = ?")
                                 .arg(arq::db::quoteIdent(arq::auxValueTable(m_kind))),
                      {m_ownerKey}).failed()) {
            // Logged once, not at each try again.
            if (!m_valuesError.isError())
                writeUpdateLog(errorLine(QStringLiteral("frmCustomFields"), rs->lastError().number,
                                         rs->lastError().description));
            m_valuesError = rs->lastError();
            return nullptr;
        }
        m_valuesError.clear();
        m_values = std::move(rs);
    }
    return m_values.get();
}

bool frmCustomFields::reloadHeadings()
{
    arq::db::Connection* conn = liveConnection(m_session, m_conn);
    if (!conn)
        return true;   // nothing more is read or stored on a connection gone
    arq::AuxHeadings headings;
    if (!arq::classCHeadings::readHeadings(*conn, m_kind, &headings, &m_valuesError)) {
        // Headings not read name no box: the labels stay empty until read.
        for (QLabel* label : lblHeading)
            label->clear();
        return false;
    }
    // A box the kind has no heading for keeps its label's first caption.
    for (int i = 0; i < arq::kCustomFieldCount; ++i)
        lblHeading[i]->setText(headings[i] ? asLabelText(*headings[i]) : QStringLiteral("lblHeading"));
    return true;
}

bool frmCustomFields::loadValues()
{
    if (m_ownerKey <= 0 || !liveConnection(m_session, m_conn))
        return true;
    arq::db::Recordset* rs = values();
    if (!rs)
        return false;
    arq::AuxFieldValues values;
    arq::loadAuxFields(m_ownerKey, *rs, &values);
    for (int i = 0; i < arq::kCustomFieldCount; ++i) {
        m_stored[i] = values[i].value_or(QString());
        setBoxText(i, m_stored[i]);
    }
    return true;
}

QString frmCustomFields::boxText(int i) const
{
    if (auto* line = qobject_cast<QLineEdit*>(txtCustom[i]))
        return line->text();
    return static_cast<QPlainTextEdit*>(txtCustom[i])->toPlainText();
}

void frmCustomFields::setBoxText(int i, const QString& text)
{
    if (text != m_stored[i])
        arq::FocusCommit::of(txtCustom[i])->setPending();
    if (auto* line = qobject_cast<QLineEdit*>(txtCustom[i]))
        arq::showValue(line, text);
    else
        static_cast<QPlainTextEdit*>(txtCustom[i])->setPlainText(text);
}

arq::StoreResult frmCustomFields::storeBox(int i)
{
    const QString text = boxText(i);
    if (text == m_stored[i] || !txtCustom[i]->isEnabled())
        return {};
    arq::db::DbError error;
    arq::db::Recordset* rs = values();
    bool stored = false;
    // The values not read (another program holds the collection, say)
    // refuse the store with the read's cause.
    if (!rs)
        error = m_valuesError.isError()
            ? m_valuesError
            : arq::db::DbError(arq::db::ErrNotOpen,
                               QStringLiteral("The custom fields of the collection could not be opened."));
    else
        stored = arq::auxUpdate(arq::customColumnKey(i), m_ownerKey, *rs, text, &error) != arq::AuxStoreResult::Failed;
    if (!stored)
        return refusedBox(i, error);
    m_stored[i] = text;
    // The statistics keep a copy of each item value.
    if (m_kind == CustomFieldKind::Firearm
        && !m_headings.headings().updatecustom(m_ownerKey, arq::customColumnKey(i), text, &error)) {
        arq::tellOrLogAtEnd({arq::db::writeFailureText(
                                 QStringLiteral("The custom field was saved, but its copy for the statistics could not "
                                                "be."),
                                 error, QStringLiteral("The statistics keep the value they had.")),
                             arq::Icon::Critical, QStringLiteral("ARQB Notice")});
    }
    return {};
}

arq::RefusedValue frmCustomFields::refusedBox(int i, const arq::db::DbError& cause) const
{
    const QString shown = shownLabelText(lblHeading[i]).trimmed();
    return arq::RefusedValue{shown.isEmpty() ? QStringLiteral("The custom field")
                                             : QStringLiteral("The custom field %1").arg(shown),
                             lblItem->text().trimmed(), boxText(i), cause};
}

bool frmCustomFields::commitAll(bool retryRefused)
{
    if (!liveConnection(m_session, m_conn))
        return true;
    // A refusal's message takes the window's activation away; the stores
    // do not run again meanwhile.
    if (m_storingAll)
        return false;
    m_storingAll = true;
    bool all = true;
    for (int i = 0; i < arq::kCustomFieldCount; ++i) {
        arq::FocusCommit* store = arq::FocusCommit::of(txtCustom[i]);
        if (retryRefused || !store->lastStoreRefused())
            store->storeAndTell();
        all = all && !store->isPending();
    }
    m_storingAll = false;
    return all;
}

void frmCustomFields::closeEvent(QCloseEvent* event)
{
    // The owner's close (the close box too) is refused here and stores the
    // boxes first; the window closes once they are stored. A close of the
    // program's own stores every box typed in as well, asked as every move
    // asks; a box whose value could not be stored keeps the window open with
    // the typed text.
    if (!m_close->goesOn(event))
        return;
    if (!m_close->storedForClose() && liveConnection(m_session, m_conn)
        && !m_session.storeBeforeLeaving({this}, QStringLiteral("window"))) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmCustomFields::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_close->request();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmCustomFields::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Leaving the window for another (the main window, say, which may be
    // closed next) commits the edit in progress too; a box already refused
    // waits, shown and pending, for its own leaving, the close or the end,
    // rather than being refused and told again at every click elsewhere.
    // While a store is under way (the main window's store of the open
    // windows' values, whose waiting window takes the activation), that
    // store stores and tells them.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()
        && !(holderSession() && holderSession()->requests().running()))
        commitAll(false);
}

// ---------------------------------------------------------------- headings

frmCustomHeadings::frmCustomHeadings(CustomFieldKind kind, arq::Session& session,
                                     arq::CustomHeadingsKeeper& headings,
                                     std::shared_ptr<arq::AuxRecordsets> recordsets, QWidget* parent)
    : QDialog(parent)
    , arq::PendingHolder(arq::HolderPlace::Beside, session)
    , m_kind(kind)
    , m_session(session)
    , m_headings(headings)
    , m_recordsets(std::move(recordsets))
    , m_conn(session.connection())
{
    const CustomKindTexts texts = customKindTexts(kind);
    setObjectName(texts.headingsWindow);
    setWindowTitle(texts.headingsCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    Label2 = makeLabel(this, QStringLiteral("Label2"), texts.headingsLabel2);
    Label1 = makeLabel(this, QStringLiteral("Label1"),
                       QStringLiteral("Use this form to change the headings for ") + texts.kindWord
                           + QStringLiteral(" custom fields.  These headings will apply to all ") + texts.kindWord
                           + QStringLiteral(" custom field headings."));
    Label1->setWordWrap(true);
    cmdClose = makeButton(this, QStringLiteral("cmdClose"), QStringLiteral("Close"));
    // A click on Close leaves the focus where it is: the heading being typed
    // is stored (or refused, once) by the closing alone, not first by the
    // focus moving to the button and then again by the closing.
    cmdClose->setFocusPolicy(Qt::TabFocus);

    auto* grid = new QGridLayout;
    for (int i = 0; i < arq::kCustomFieldCount; ++i) {
        lblHeading[i] = makeLabel(this, QStringLiteral("lblHeading_%1").arg(i),
                                  QStringLiteral("Custom Field %1 Heading").arg(i + 1));
        txtCustomHeading[i] = new QLineEdit(this);
        txtCustomHeading[i]->setObjectName(QStringLiteral("txtCustomHeading_%1").arg(i));
        arq::limitToColumn(txtCustomHeading[i], arq::collectionColumn(arq::auxHeadingTable(kind),
                                                                           QStringLiteral("columnHeading")));
        txtCustomHeading[i]->setMinimumWidth(250);
        lblHeading[i]->setBuddy(txtCustomHeading[i]);
        grid->addWidget(lblHeading[i], i, 0);
        grid->addWidget(txtCustomHeading[i], i, 1);
        new arq::FocusCommit(txtCustomHeading[i], [this, i] {
            arq::StoreResult refused = storeHeading(i);
            // The message box takes the focus; the box gets it back afterwards.
            if (refused)
                giveFocusBack(txtCustomHeading[i]);
            return refused;
        });
        arq::FocusCommit::of(txtCustomHeading[i])->takesBackWith([this, i] {
            arq::showValue(txtCustomHeading[i], m_stored[i].value_or(QString()));
        });
        arq::FocusCommit::of(txtCustomHeading[i])->comparedBy([this, i] {
            return txtCustomHeading[i]->text() == m_stored[i].value_or(QString());
        });
        connect(txtCustomHeading[i], &QLineEdit::textEdited, this,
                [this, i] { arq::FocusCommit::of(txtCustomHeading[i])->setPending(); });
    }
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdClose);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(Label2);
    outer->addWidget(Label1);
    lblNotRead = notReadLabel(this, QStringLiteral("These headings could not be read. They take no typing until "
                                                   "they are read."));
    outer->addWidget(lblNotRead);
    outer->addLayout(grid);
    outer->addLayout(bottom);
    m_close = closedOnceStored(this, this, m_session, m_conn);
    connect(cmdClose, &QPushButton::clicked, m_close, &arq::OwnerClose::request);
    connect(&session, &arq::Session::collectionReopened, this, [this] { m_conn = nullptr; });
    // The headings typed and not stored are stored before the collection
    // closes, as pending fields of the window.

    // Headings that could not be read are told once and read again from
    // the event loop; until then no box shows an empty heading as stored
    // or takes typing.
    m_retry = new arq::ReadRetry(this, [this] { return liveConnection(m_session, m_conn); }, [this] {
        arq::db::DbError ignored;
        return readHeadings(&ignored);
    });
    arq::db::DbError cause;
    if (!readHeadings(&cause)) {
        tellValuesNotRead(this, QStringLiteral("The custom %1 headings").arg(texts.kindWord), cause);
        m_retry->start();
    }
}

bool frmCustomHeadings::readHeadings(arq::db::DbError* error)
{
    if (m_conn) {
        arq::AuxHeadings stored;
        m_headingsRead = arq::classCHeadings::readHeadings(*m_conn, m_kind, &stored, error);
        if (m_headingsRead)
            m_stored = stored;
    } else {
        m_headingsRead = true;
    }
    for (int i = 0; i < arq::kCustomFieldCount; ++i) {
        txtCustomHeading[i]->setEnabled(m_headingsRead);
        if (m_headingsRead)
            arq::showValue(txtCustomHeading[i], m_stored[i].value_or(QString()));
    }
    lblNotRead->setVisible(!m_headingsRead);
    return m_headingsRead;
}

frmCustomHeadings* frmCustomHeadings::showWindow(CustomFieldKind kind, arq::Session& session,
                                                 arq::CustomHeadingsKeeper& headings,
                                                 std::shared_ptr<arq::AuxRecordsets> recordsets)
{
    QPointer<frmCustomHeadings>& slot = headingsSlot(kind);
    if (!slot)
        slot = new frmCustomHeadings(kind, session, headings, std::move(recordsets));
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

frmCustomHeadings* frmCustomHeadings::loadedWindow(CustomFieldKind kind)
{
    return headingsSlot(kind);
}

arq::StoreResult frmCustomHeadings::storeHeading(int i)
{
    const QString text = txtCustomHeading[i]->text();
    if (text == m_stored[i].value_or(QString()))
        return {};
    QString message = QStringLiteral("The heading could not be stored.  The collection is closed.");
    arq::db::DbError cause{arq::db::ErrNotOpen, message};
    bool stored = false;
    if (arq::db::Connection* conn = liveConnection(m_session, m_conn)) {
        // An item heading also renames its statistics column.
        std::optional<arq::WaitCursor> wait;
        if (m_kind == CustomFieldKind::Firearm)
            wait.emplace();
        cause = {};
        stored = arq::classCHeadings::auxUpdateHeadings(m_recordsets.get(), *conn, m_kind, arq::customColumnKey(i), text,
                                                        &message, m_headings.renamer(m_recordsets.get()), &cause);
    }
    if (!stored) {
        if (cause.description.isEmpty())
            cause.description = message;
        // Named as the owner sees it, the label with the window's kind:
        // "Custom Field 1 Heading (Picture)".
        return arq::RefusedValue{QStringLiteral("%1 (%2)").arg(lblHeading[i]->text(), customFieldKindName(m_kind)),
                                 QString(), text, cause};
    }
    m_stored[i] = text;
    if (frmCustomFields* fields = frmCustomFields::loadedWindow(m_kind))
        fields->reloadHeadings();
    return {};
}

void frmCustomHeadings::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_close->request();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmCustomHeadings::closeEvent(QCloseEvent* event)
{
    // As the values window's close.
    if (!m_close->goesOn(event))
        return;
    if (!m_close->storedForClose() && liveConnection(m_session, m_conn)
        && !m_session.storeBeforeLeaving({this}, QStringLiteral("window"))) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool frmCustomFields::hasPending() const { return arq::FocusCommit::pendingUnder(this); }

arq::PendingValues frmCustomFields::storePending() { return arq::FocusCommit::storePendingUnder(this); }

bool frmCustomHeadings::hasPending() const { return arq::FocusCommit::pendingUnder(this); }

arq::PendingValues frmCustomHeadings::storePending() { return arq::FocusCommit::storePendingUnder(this); }
