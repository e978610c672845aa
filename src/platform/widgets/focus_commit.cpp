#include "focus_commit.h"

#include "platform/db/lock_wait.h"
#include "platform/pending_holder.h"
#include "platform/request_runner.h"
#include "platform/session.h"
#include "platform/widgets/nullable_date_picker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace arq {

namespace {

// While a field's store waits for another program's hold on the
// collection, the field's window says so in a line over its foot, naming
// the field; the line goes as the store returns.
class StoreWaitShown {
public:
    StoreWaitShown(QWidget* field, std::function<QString()> what) : m_field(field), m_what(std::move(what))
    {
        // The wait lets the program's events other than the owner's run:
        // the timer looks a few times a second.
        m_ticks.setInterval(100);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { look(); });
        m_ticks.start();
    }
    ~StoreWaitShown() { delete m_line.data(); }
    StoreWaitShown(const StoreWaitShown&) = delete;
    StoreWaitShown& operator=(const StoreWaitShown&) = delete;

private:
    void look()
    {
        const bool waiting = db::waitingForAnotherProgram();
        if (m_line) {
            m_line->setVisible(waiting);
            return;
        }
        if (!waiting || !m_field)
            return;
        QWidget* window = m_field->window();
        m_line = new QLabel(storeWaitText(m_what()), window);
        m_line->setObjectName(QStringLiteral("lblStoreWaiting"));
        m_line->setFrameShape(QFrame::StyledPanel);
        m_line->setAutoFillBackground(true);
        m_line->setMargin(4);
        const QSize size = m_line->sizeHint().boundedTo(QSize(window->width() - 16, window->height()));
        m_line->setGeometry(8, window->height() - size.height() - 8, size.width(), size.height());
        m_line->raise();
        m_line->show();
    }

    QPointer<QWidget> m_field;
    std::function<QString()> m_what;
    QTimer m_ticks;
    QPointer<QLabel> m_line;
};

} // namespace

QString storeWaitText(const QString& what)
{
    return QStringLiteral("Saving %1: waiting for another program to finish with the collection\u2026").arg(what);
}

FocusCommit::FocusCommit(QWidget* field, std::function<StoreResult()> commit)
    : QObject(field)
    , m_field(field)
    , m_commit(std::move(commit))
{
    for (QWidget* w = field ? field->parentWidget() : nullptr; w && !m_holder; w = w->parentWidget())
        m_holder = dynamic_cast<PendingHolder*>(w);
    if (!m_holder)
        qWarning("The field %s lies under no holder of values.", qPrintable(field ? field->objectName() : QString()));
    watch(field);
    followChanges();
}

bool FocusCommit::isPending() const
{
    if (!m_field || !m_field->isEnabledTo(m_field->window()))
        return false;
    if (m_showsStored)
        return !m_showsStored();
    return m_pending;
}

void FocusCommit::followChanges()
{
    // A field without a comparison takes a change of its value while it
    // holds the focus as the owner's: typed, chosen or clicked. A window
    // filling its fields changes them without the focus in them, or with
    // their signals blocked.
    auto changed = [this] {
        if (!m_committing && !m_showsStored && holdsFocus())
            m_pending = true;
    };
    QWidget* f = m_field;
    if (auto* line = qobject_cast<QLineEdit*>(f))
        connect(line, &QLineEdit::textChanged, this, changed);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(f))
        connect(text, &QPlainTextEdit::textChanged, this, changed);
    else if (auto* combo = qobject_cast<QComboBox*>(f)) {
        connect(combo, &QComboBox::editTextChanged, this, changed);
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
    } else if (auto* button = qobject_cast<QAbstractButton*>(f))
        connect(button, &QAbstractButton::toggled, this, changed);
    else if (auto* picker = qobject_cast<NullableDatePicker*>(f))
        connect(picker, &NullableDatePicker::valueChanged, this, changed);
}

bool FocusCommit::holdsFocus() const
{
    const QWidget* focused = m_field ? m_field->window()->focusWidget() : nullptr;
    return ownsWidget(focused);
}

RefusedValue FocusCommit::described() const
{
    if (m_describe)
        return m_describe();
    RefusedValue r;
    // The label that names the field, else the window's title.
    if (m_field) {
        for (const QLabel* label : m_field->window()->findChildren<QLabel*>())
            if (label->buddy() && ownsWidget(label->buddy()) && !label->text().isEmpty()) {
                r.what = label->text().remove(QLatin1Char('&')).remove(QLatin1Char('*')).trimmed();
                if (r.what.endsWith(QLatin1Char(':')))
                    r.what.chop(1);
                break;
            }
        if (r.what.isEmpty())
            r.what = QStringLiteral("A field of %1").arg(m_field->window()->windowTitle().trimmed());
    }
    return r;
}

FocusCommit* FocusCommit::of(QWidget* field)
{
    // A FocusCommit is a child of its field: the nearest one up from the
    // widget is the field's.
    for (QWidget* w = field; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto* c = w->findChild<FocusCommit*>(QString(), Qt::FindDirectChildrenOnly); c && c->ownsWidget(field))
            return c;
    return nullptr;
}

void FocusCommit::watch(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children()) {
        if (child->isWidgetType())
            watch(child);
    }
}

bool FocusCommit::ownsWidget(const QWidget* widget) const
{
    return widget && m_field && (widget == m_field || m_field->isAncestorOf(widget));
}

StoreResult FocusCommit::store()
{
    if (m_committing) {
        // The store running has not come back: the value is not stored.
        RefusedValue refused = m_lastRefusal ? *m_lastRefusal : described();
        refused.cause = StoreResult::underWay(QString(), QVariant())->cause;
        return refused;
    }
    m_committing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_committing};
    // A store runs: a request asked meanwhile waits its turn.
    std::optional<RequestRunner::Running> running;
    if (RequestRunner* requests = runner())
        running.emplace(*requests, RequestKind::Store);
    const StoreWaitShown waitShown(m_field, [this] { return described().what; });
    StoreResult result = m_commit ? m_commit() : StoreResult();
    m_pending = !result.stored();
    m_lastRefusal = result.refusal();
    return result;
}

RequestRunner* FocusCommit::runner() const
{
    const Session* session = m_holder ? m_holder->holderSession() : nullptr;
    return session ? &session->requests() : nullptr;
}

void FocusCommit::storeAndTell()
{
    if (m_committing)
        return;   // the store running tells its own result
    RequestRunner* requests = runner();
    if (!requests) {
        runStoreAndTell();
        return;
    }
    // Asked while others run or wait, its turn comes after them, and they
    // may store the value (the end, a move) or take it back: it is stored
    // then only when still pending.
    const bool waitsItsTurn = requests->busy();
    requests->runOrQueue(RequestKind::Store, this, [this, waitsItsTurn] {
        if (!waitsItsTurn || (!m_committing && isPending()))
            runStoreAndTell();
    });
}

void FocusCommit::runStoreAndTell()
{
    const StoreResult result = store();
    if (result.stored())
        return;
    // The refusal is told while the store counts as running (the request
    // runs until it is told), so that the focus its message box takes
    // starts no second store.
    const QPointer<FocusCommit> self(this);
    m_committing = true;
    {
        // The keys and clicks that came while the store waited (its wait
        // lets no input of the owner's through) reach the place they were
        // aimed at before the message takes the focus; a click into another
        // field leaves this one without a second store.
        deliverWaitingInput();
        if (self) {
            if (RequestRunner* requests = runner(); requests && result.refusal())
                requests->noteTold({*result.refusal()});
            tellRefusedValue(result);
        }
    }
    if (self)
        m_committing = false;
}

void FocusCommit::deliverWaitingInput()
{
    db::deliverHeldInput();
}

bool FocusCommit::pendingUnder(const QWidget* root)
{
    if (!root)
        return false;
    const QList<FocusCommit*> fields = root->findChildren<FocusCommit*>();
    for (const FocusCommit* c : fields)
        if (c->m_field && c->isPending())
            return true;
    return false;
}

PendingValues FocusCommit::storePendingUnder(QWidget* root)
{
    PendingValues pending;
    if (!root)
        return pending;
    const QList<FocusCommit*> fields = root->findChildren<FocusCommit*>();
    for (FocusCommit* c : fields)
        if (c->m_field && c->isPending())
            pending.add(c->store());
    return pending;
}

bool FocusCommit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        // Child widgets made later (a combo's line edit) are watched too.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watch(child);
    } else if (event->type() == QEvent::KeyPress && m_field && watched->isWidgetType()
               && static_cast<QWidget*>(watched)->window() == m_field->window()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && isPending() && m_restore
            && !m_committing) {
            // The stored value shown again: nothing is pending.
            m_committing = true;
            m_restore();
            m_committing = false;
            takeBack();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && m_field) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // QApplication names the widget that takes the focus before it tells
        // the one that loses it; a popup, a message box or another window
        // leaves no focus widget in this window.
        const QWidget* next = QApplication::focusWidget();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && next
            && !ownsWidget(next) && next->window() == m_field->window()) {
            // A field left as it was stored (visited, or typed back to its
            // stored value) stores and tells nothing.
            if (isPending())
                storeAndTell();
            else
                takeBack();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace arq
