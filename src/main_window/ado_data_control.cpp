/*
 * Steps through the rows of a recordset with four arrow buttons around a shortened caption. A
 * record source is stored first and opened by refresh, which builds a new recordset and puts it in
 * place of the old one. The arrows and find go through moveBy, which checks for rows, asks the
 * leave callback, and brackets the cursor change with willMove and moveComplete. Listeners can
 * therefore still read the old row in the first signal and the new one in the second.
 */
#include "main_window/ado_data_control.h"

#include "platform/session.h"
#include "platform/db/recordset.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace arq {

AdoDataControl::AdoDataControl(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto makeButton = [this, lay](Qt::ArrowType arrow, const QString& name, bool toEnd) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setArrowType(arrow);
        if (toEnd)
            b->setText(arrow == Qt::LeftArrow ? QStringLiteral("|<") : QStringLiteral(">|"));
        b->setToolButtonStyle(toEnd ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        // Without focus on click, the field being edited keeps the keyboard focus when an arrow is
        // pressed.
        b->setFocusPolicy(Qt::NoFocus);
        lay->addWidget(b);
        return b;
    };
    m_first = makeButton(Qt::LeftArrow, QStringLiteral("cmdFirst"), true);
    m_prev = makeButton(Qt::LeftArrow, QStringLiteral("cmdPrevious"), false);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblCaption"));
    // The label is resized by the layout, so its own events are watched to fit the text again.
    m_caption->installEventFilter(this);
    m_caption->setFrameShape(QFrame::StyledPanel);
    m_caption->setAlignment(Qt::AlignCenter);
    // The caption takes the room the row leaves it and shortens its path in
    // the middle to fit (showCaption); only its lead ("Error Loading:") and
    // an ellipsis set the page's minimum width.
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lay->addWidget(m_caption, 1);
    m_next = makeButton(Qt::RightArrow, QStringLiteral("cmdNext"), false);
    m_last = makeButton(Qt::RightArrow, QStringLiteral("cmdLast"), true);

    // Each arrow asks for its move: run in its turn by the requester.
    const auto ask = [this](void (AdoDataControl::*move)()) {
        return [this, move] {
            // Looked up at the click, not at construction, so a requester set later still takes
            // effect.
            if (!m_requestMove) {
                (this->*move)();
                return;
            }
            // The requester may run the move later, when the control may already be destroyed; the
            // guarded pointer then turns it into nothing.
            const QPointer<AdoDataControl> self(this);
            m_requestMove([self, move] {
                if (self)
                    (self.data()->*move)();
            });
        };
    };
    connect(m_first, &QToolButton::clicked, this, ask(&AdoDataControl::moveFirst));
    connect(m_prev, &QToolButton::clicked, this, ask(&AdoDataControl::movePrevious));
    connect(m_next, &QToolButton::clicked, this, ask(&AdoDataControl::moveNext));
    connect(m_last, &QToolButton::clicked, this, ask(&AdoDataControl::moveLast));
}

// Defined here because the unique_ptr needs the complete Recordset type, which the header only
// declares.
AdoDataControl::~AdoDataControl() = default;

void AdoDataControl::setCaption(const QString& lead, const QString& tail)
{
    m_lead = lead;
    m_tail = tail;
    m_caption->setToolTip(caption());
    showCaption();
}

QString AdoDataControl::caption() const { return m_lead + m_tail; }

void AdoDataControl::showCaption()
{
    const QFontMetrics metrics = m_caption->fontMetrics();
    const int room = m_caption->contentsRect().width() - 2 * m_caption->margin();
    const int leadWidth = metrics.horizontalAdvance(m_lead);
    const int frame = m_caption->width() - m_caption->contentsRect().width();
    // The minimum depends on the lead, margin and frame, not on the current width, so setting it
    // during a resize settles instead of growing.
    m_caption->setMinimumWidth(
        (m_tail.isEmpty() ? metrics.horizontalAdvance(QStringLiteral("\u2026")) : leadWidth
                                                                                 + metrics.horizontalAdvance(QStringLiteral("\u2026")))
        + 2 * m_caption->margin() + frame);
    if (m_tail.isEmpty()) {
        m_caption->setText(metrics.elidedText(m_lead, Qt::ElideMiddle, room));
        return;
    }
    // The lead stays whole; the tail gets what room is left, at least its
    // ellipsis.
    m_caption->setText(m_lead + metrics.elidedText(m_tail, Qt::ElideMiddle, qMax(0, room - leadWidth)));
}

bool AdoDataControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_caption && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        showCaption();
    return QWidget::eventFilter(watched, event);
}

void AdoDataControl::setRecordSource(const QString& sql, const QVariantList& params)
{
    m_source = sql;
    m_params = params;
}

bool AdoDataControl::refresh()
{
    // Sent while the old recordset is still in place, so listeners can read the row being left;
    // the first refresh has none and skips it.
    if (m_rs && m_rs->isOpen())
        emit willMove();
    m_lastError.clear();
    db::Connection* conn = m_conn;
    auto rs = std::make_unique<db::Recordset>();
    bool ok = conn && conn->isOpen() && !rs->open(*conn, m_source, m_params).failed();
    if (!ok)
        m_lastError = conn && conn->isOpen() ? rs->lastError().description
                                             : QStringLiteral("The database is not open.");
    // Replaced even when opening failed, so old rows never linger; pointers taken earlier from
    // recordset() are invalid from here.
    m_rs = std::move(rs);
    if (ok && m_rs->recordCount() > 0)
        m_rs->moveFirst();
    emit moveComplete();
    return ok;
}

qint64 AdoDataControl::recordCount() const
{
    return m_rs && m_rs->isOpen() ? m_rs->recordCount() : 0;
}

void AdoDataControl::closeRecordset()
{
    // The object stays, so recordset() is still non-null but closed, and recordCount() gives 0.
    if (m_rs)
        m_rs->close();
}

template <class F> void AdoDataControl::moveBy(F f)
{
    if (!m_rs || !m_rs->isOpen() || m_rs->recordCount() <= 0)
        return;
    // Asked before willMove, so a refused move sends neither signal.
    if (m_mayLeave && !m_mayLeave())
        return;
    emit willMove();
    f(*m_rs);
    // Moving next from row 5 of 5 reaches the end, and moveLast returns to row 5; both signals are
    // sent all the same.
    if (m_rs->eof())
        m_rs->moveLast();
    if (m_rs->bof())
        m_rs->moveFirst();
    emit moveComplete();
}

void AdoDataControl::moveFirst() { moveBy([](db::Recordset& rs) { rs.moveFirst(); }); }
void AdoDataControl::movePrevious() { moveBy([](db::Recordset& rs) { rs.movePrevious(); }); }
void AdoDataControl::moveNext() { moveBy([](db::Recordset& rs) { rs.moveNext(); }); }
void AdoDataControl::moveLast() { moveBy([](db::Recordset& rs) { rs.moveLast(); }); }

bool AdoDataControl::find(const QString& field, const QVariant& value)
{
    // Stays false when moveBy returns early, with no rows or a refused leave.
    bool found = false;
    moveBy([&](db::Recordset& rs) {
        const db::Recordset::Bookmark before = rs.bookmark();
        rs.moveFirst();
        found = rs.find(field, QStringLiteral("="), value);
        // Restored inside the move, before moveBy tests for the end, so a failed search is not
        // taken to the last row.
        if (!found)
            rs.setBookmark(before);
    });
    return found;
}

} // namespace arq
