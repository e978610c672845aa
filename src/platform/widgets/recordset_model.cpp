#include "platform/widgets/recordset_model.h"

#include "platform/db/lock_wait.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHelpEvent>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <QToolTip>
#include <QComboBox>
#include <algorithm>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTableView>

namespace arq::db {

RecordsetModel::RecordsetModel(QObject* parent) : QAbstractTableModel(parent)
{
    qRegisterMetaType<arq::db::DbError>();
    qRegisterMetaType<arq::RefusedValue>();
}

RecordsetModel::~RecordsetModel()
{
    if (Recordset* rs = recordset())
        rs->removeResetListener(m_listener);
}

void RecordsetModel::setRecordset(Recordset* rs)
{
    beginResetModel();
    if (Recordset* old = recordset())
        old->removeResetListener(m_listener);
    m_rs = rs;
    m_token = rs ? rs->lifeToken() : std::weak_ptr<const void>();
    m_listener = 0;
    if (m_rs)
        m_listener = m_rs->addResetListener([this](bool before) { onRecordsetReset(before); });
    takeRowCount(false);
    endResetModel();
}

void RecordsetModel::takeRowCount(bool keepFetched)
{
    m_total = recordset() ? int(recordset()->rawRowCount()) : 0;
    m_rows = m_batch > 0 ? std::min(m_total, std::max(m_batch, keepFetched ? m_rows : 0)) : m_total;
}

void RecordsetModel::setFetchBatch(int rows)
{
    beginResetModel();
    m_batch = std::max(0, rows);
    takeRowCount(false);
    endResetModel();
}

bool RecordsetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && recordset() && m_rows < m_total;
}

void RecordsetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const int n = std::min(m_batch > 0 ? m_batch : m_total, m_total - m_rows);
    // The line that adds a row comes with the last batch.
    const bool lineFollows = m_rows + n == m_total && m_allowAdd && !m_readOnly;
    beginInsertRows({}, m_rows, m_rows + n - (lineFollows ? 0 : 1));
    m_rows += n;
    endInsertRows();
}

void RecordsetModel::onRecordsetReset(bool before)
{
    if (m_ownChange)
        return;
    if (before) {
        beginResetModel();
    } else {
        takeRowCount(true);
        endResetModel();
    }
}

void RecordsetModel::refresh()
{
    onRecordsetReset(true);
    onRecordsetReset(false);
}

void RecordsetModel::setAllowAddNew(bool on)
{
    if (on == m_allowAdd)
        return;
    beginResetModel();
    m_allowAdd = on;
    endResetModel();
}

void RecordsetModel::setReadOnly(bool on)
{
    m_readOnly = on;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void RecordsetModel::setCaption(int column, const QString& caption)
{
    m_captions.insert(column, caption);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void RecordsetModel::setColumnHidden(int column, bool hidden)
{
    if (hidden)
        m_hidden.insert(column);
    else
        m_hidden.remove(column);
}

QList<int> RecordsetModel::hiddenColumns() const
{
    QList<int> out(m_hidden.cbegin(), m_hidden.cend());
    std::sort(out.begin(), out.end());
    return out;
}

bool RecordsetModel::isNewRowLine(int row) const
{
    return m_allowAdd && row == m_rows && m_rows == m_total;
}

void RecordsetModel::applyTo(QTableView* view)
{
    if (view->model() != this)
        view->setModel(this);
    view->setItemDelegate(new RecordsetDelegate(view));
    for (int c = 0; c < columnCount(); ++c)
        view->setColumnHidden(c, m_hidden.contains(c));
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, &RecordsetModel::headerClicked,
            Qt::UniqueConnection);
}

QString RecordsetModel::displayText(FieldType type, const QVariant& v)
{
    if (isNullValue(v))
        return QString();
    switch (type) {
    case FieldType::Date:
        if (v.typeId() == QMetaType::QDate)
            return shortDateText(v.toDate());
        if (v.typeId() == QMetaType::QDateTime)
            return shortDateText(v.toDateTime().date());
        return v.toString();
    case FieldType::YesNo:
        return v.toLongLong() != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    case FieldType::Currency: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            return v.toString();
        const QString s = QLocale(QLocale::English, QLocale::UnitedStates).toString(qAbs(d), 'f', 2);
        return d < 0 && s != u"0.00" ? QStringLiteral("($%1)").arg(s) : u'$' + s;
    }
    case FieldType::Single:
    case FieldType::Double:
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    default:
        return v.toString();
    }
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !recordset())
        return 0;
    return m_rows + (addLineShown() ? 1 : 0);
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !recordset() ? 0 : recordset()->fieldCount();
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!recordset() || !index.isValid() || index.row() >= m_rows)
        return QVariant();
    return cellData(recordset()->fieldInfo(index.column()).type, recordset()->rawValue(index.row(), index.column()),
                    role);
}

QVariant RecordsetModel::cellData(FieldType type, const QVariant& v, int role)
{
    switch (role) {
    case Qt::DisplayRole:
        return displayText(type, v);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        switch (type) {
        case FieldType::Text: case FieldType::Memo: case FieldType::Date: case FieldType::YesNo:
            return QVariant();
        default:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        }
    default:
        return QVariant();
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole || !recordset())
        return QAbstractTableModel::headerData(section, o, role);
    if (o == Qt::Horizontal)
        return m_captions.contains(section) ? m_captions.value(section) : recordset()->fieldInfo(section).name;
    if (isNewRowLine(section))
        return QStringLiteral("*");
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && recordset() && !m_readOnly && recordset()->isFieldUpdatable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!recordset() || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    if (StoreResult refused = store(index, value)) {
        emit writeFailed(*refused);
        return false;
    }
    return true;
}

StoreResult RecordsetModel::store(const QModelIndex& index, const QVariant& value)
{
    if (!recordset() || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return {};
    // A store runs: a request asked during its wait waits its turn.
    std::optional<RequestRunner::Running> running;
    if (m_requests)
        running.emplace(*m_requests, RequestKind::Store);
    const int row = index.row();
    const int col = index.column();
    // The refusal names the column as its heading shows it; the window adds
    // itself and the item.
    const QString heading = headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    const auto refusal = [&value, &heading](const DbError& e) { return RefusedValue{heading, QString(), value, e}; };
    if (isNewRowLine(row)) {
        m_ownChange = true;
        recordset()->addNew();
        recordset()->setValue(col, value);
        bool ok = !recordset()->lastError().isError() && recordset()->update();
        const DbError e = recordset()->lastError();
        if (!ok)
            recordset()->cancelUpdate();
        m_ownChange = false;
        if (!ok)
            return refusal(e);
        beginInsertRows({}, m_rows, m_rows);
        ++m_rows;
        ++m_total;
        endInsertRows();
        emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
        return {};
    }
    if (row >= m_rows)
        return {};
    m_ownChange = true;
    const bool ok = recordset()->setRawValue(row, col, value);
    m_ownChange = false;
    if (!ok)
        return refusal(recordset()->lastError());
    emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return {};
}

bool RecordsetModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (!recordset() || parent.isValid() || m_readOnly || row < 0 || count <= 0 || row + count > m_rows)
        return false;
    for (int i = 0; i < count; ++i) {
        m_ownChange = true;
        const bool ok = recordset()->deleteRow(row);
        m_ownChange = false;
        if (!ok) {
            emit writeFailed(RefusedValue{QString(), QString(), QVariant(), recordset()->lastError(), true});
            return false;
        }
        beginRemoveRows({}, row, row);
        --m_rows;
        --m_total;
        endRemoveRows();
    }
    return true;
}

void RecordsetModel::sort(int column, Qt::SortOrder order)
{
    if (!recordset() || column < 0 || column >= recordset()->fieldCount())
        return;
    const QString name = recordset()->fieldInfo(column).name;
    recordset()->setSort(u'[' + name + u']' + (order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString()));
}

// ---------------------------------------------------------------- delegate

namespace {

FieldType typeOf(const QModelIndex& index)
{
    const auto* m = qobject_cast<const RecordsetModel*>(index.model());
    return m && m->recordset() ? m->recordset()->fieldInfo(index.column()).type : FieldType::Text;
}

bool isRecordsetModel(const QModelIndex& index)
{
    return qobject_cast<const RecordsetModel*>(index.model()) != nullptr;
}

QString editText(FieldType type, const QVariant& v)
{
    if (isNullValue(v))
        return QString();
    if (type == FieldType::Date && v.typeId() == QMetaType::QDateTime && v.toDateTime().time() != QTime(0, 0))
        return shortDateText(v.toDateTime().date()) + v.toDateTime().toString(QStringLiteral(" h:mm:ss AP"));
    if (type == FieldType::Date)
        return RecordsetModel::displayText(type, v);
    if (type == FieldType::Currency || type == FieldType::Double || type == FieldType::Single)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

namespace {

// The value an editor showed when it was opened (or last given the stored
// value): its text, or a Yes/No box's choice.
const char* const kShownValue = "arqShownValue";
// Set on an editor whose value was refused as the owner left it (and told):
// it waits there for its next Enter or leaving.
const char* const kRefusedWhenLeft = "arqRefusedWhenLeft";

QVariant editorValue(const QWidget* editor)
{
    if (const auto* box = qobject_cast<const QComboBox*>(editor))
        return box->currentIndex();
    if (const auto* edit = qobject_cast<const QLineEdit*>(editor))
        return edit->text();
    return {};
}

// Whether the owner has changed what the editor shows since it was given
// the stored value.
bool holdsTyping(const QWidget* editor)
{
    const QVariant shown = editor->property(kShownValue);
    return shown.isValid() && shown != editorValue(editor);
}

// The value the editor holds for the cell, as the cell stores it; nothing
// when it holds what the cell stores (nothing is written then).
std::optional<QVariant> typedValue(const QWidget* editor, const QModelIndex& index)
{
    const FieldType type = typeOf(index);
    const QVariant old = index.data(Qt::EditRole);
    if (const auto* box = qobject_cast<const QComboBox*>(editor)) {
        const int v = box->currentIndex() == 0 ? -1 : 0;
        if (isNullValue(old) || (old.toLongLong() != 0) != (v != 0))
            return QVariant(v);
        return std::nullopt;
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(editor)) {
        const QString text = edit->text();
        if (text == editText(type, old))
            return std::nullopt;
        QVariant typed = text.isEmpty() ? QVariant() : QVariant(text);
        // A date typed in the form the grid shows it.
        if (type == FieldType::Date && !text.isEmpty())
            if (const QDate shown = readShortDate(text); shown.isValid())
                typed = shown;
        return typed;
    }
    return std::nullopt;
}

// Whether the focus is in the editor (a box's own parts included).
bool holdsFocus(const QWidget* editor)
{
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == editor)
            return true;
    return false;
}

} // namespace

QWidget* RecordsetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    if (!isRecordsetModel(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    // The editors draw no frame of their own, as a grid's cell editors do:
    // they fit rows as high as the grid's font.
    QWidget* editor = nullptr;
    if (typeOf(index) == FieldType::YesNo) {
        auto* box = new QComboBox(parent);
        box->setFrame(false);
        box->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
        editor = box;
    } else {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        const auto* m = qobject_cast<const RecordsetModel*>(index.model());
        const FieldInfo& fi = m->recordset()->fieldInfo(index.column());
        if (fi.type == FieldType::Text && fi.size > 0)
            edit->setMaxLength(fi.size);
        editor = edit;
    }
    // Its cell, followed as rows come and go above it.
    m_places.insert(editor, QPersistentModelIndex(index));
    connect(editor, &QObject::destroyed, this, [this, editor] { m_places.remove(editor); });
    return editor;
}

void RecordsetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (!isRecordsetModel(index) || !(qobject_cast<QComboBox*>(editor) || qobject_cast<QLineEdit*>(editor))) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // What the owner typed stays: the rows read again, or the cell's row
    // changed elsewhere, do not put the stored value over it.
    if (holdsTyping(editor))
        return;
    const QVariant v = index.data(Qt::EditRole);
    if (auto* box = qobject_cast<QComboBox*>(editor))
        box->setCurrentIndex(!isNullValue(v) && v.toLongLong() != 0 ? 0 : 1);
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(editText(typeOf(index), v));
    editor->setProperty(kShownValue, editorValue(editor));
}

void RecordsetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (!isRecordsetModel(index) || !(qobject_cast<QComboBox*>(editor) || qobject_cast<QLineEdit*>(editor))) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    if (const auto typed = typedValue(editor, index))
        model->setData(index, *typed, Qt::EditRole);
}

QModelIndex RecordsetDelegate::placeOf(const QWidget* editor) const
{
    return m_places.value(editor);
}

QList<QWidget*> RecordsetDelegate::openEditors(const QAbstractItemView* view) const
{
    QList<QWidget*> open;
    for (auto it = m_places.cbegin(); it != m_places.cend(); ++it) {
        auto* editor = const_cast<QWidget*>(it.key());
        if (view && it.value().isValid() && view->indexWidget(it.value()) == editor)
            open.append(editor);
    }
    return open;
}

StoreResult RecordsetDelegate::storeEditor(QWidget* editor) const
{
    const QModelIndex place = placeOf(editor);
    auto* model = qobject_cast<RecordsetModel*>(const_cast<QAbstractItemModel*>(place.model()));
    if (!model || !(model->flags(place) & Qt::ItemIsEditable))
        return {};
    const auto typed = typedValue(editor, place);
    if (!typed)
        return {};   // it holds the stored value: nothing to write
    return model->store(place, *typed);
}

bool RecordsetDelegate::leaveEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const QPersistentModelIndex place = placeOf(editor);
    auto* model = qobject_cast<RecordsetModel*>(const_cast<QAbstractItemModel*>(place.model()));
    StoreResult refused = storeEditor(editor);
    if (refused) {
        editor->setProperty(kRefusedWhenLeft, true);
        if (model)
            emit model->writeFailed(*refused);
        return false;
    }
    emit closeEditor(editor, hint);
    return true;
}

bool RecordsetDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (!editor || !m_places.contains(editor))
        return QStyledItemDelegate::eventFilter(object, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Tab:
            leaveEditor(editor, EditNextItem);
            return true;
        case Qt::Key_Backtab:
            leaveEditor(editor, EditPreviousItem);
            return true;
        case Qt::Key_Enter:
        case Qt::Key_Return: {
            // The editor takes the key first; the value is stored after it.
            const QPointer<QWidget> entered(editor);
            QMetaObject::invokeMethod(
                this,
                [this, entered] {
                    // Not when it was closed meanwhile (its window's end).
                    const auto* view = entered ? qobject_cast<const QAbstractItemView*>(
                                                     entered->parentWidget() ? entered->parentWidget()->parentWidget()
                                                                             : nullptr)
                                               : nullptr;
                    if (view && openEditors(view).contains(entered))
                        leaveEditor(entered, SubmitModelCache);
                },
                Qt::QueuedConnection);
            return false;
        }
        default:
            break;   // Escape takes the value back, as Qt's delegates do
        }
        break;
    case QEvent::FocusOut: {
        // Another window, a message box or a popup took the focus: the
        // editor keeps what it holds, and nothing is written behind the
        // owner's back.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || holdsFocus(editor))
            return false;
        // Its page taken off (another tab chosen), the editor hidden keeps
        // what it holds too: the owner did not leave the cell, and a
        // refusal is not told again.
        if (!editor->isVisible())
            return false;
        // Left while a request runs (a click into another cell during a
        // close's wait, or as its message comes): the value stays in its
        // editor for that request or the next store.
        const auto* model = qobject_cast<const RecordsetModel*>(placeOf(editor).model());
        if (model && model->requests() && model->requests()->running())
            return false;
        leaveEditor(editor, NoHint);
        return false;
    }
    default:
        break;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

QString RecordsetDelegate::shownText(const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    initStyleOption(&option, index);
    return option.text;
}

void RecordsetDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (isRecordsetModel(index)) {
        // A cell keeps the lines of a text of several lines, as Qt's own
        // display text does.
        option->text = RecordsetModel::displayText(typeOf(index), index.data(Qt::EditRole));
        option->text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
        option->text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        option->text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    }
}

bool RecordsetDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid()
        || index.data(Qt::ToolTipRole).isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* widget = cell.widget ? cell.widget : view;
    const QStyle* style = widget->style();
    // The room the style gives the text, less the margins it paints it in.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget).adjusted(margin, 0, -margin, 0);
    // The text's lines as the style lays them out in that room: wrapped at
    // its words where the grid wraps, one under the other.
    QTextLayout layout(cell.text, cell.font);
    QTextOption wrap;
    wrap.setWrapMode(cell.features.testFlag(QStyleOptionViewItem::WrapText) ? QTextOption::WordWrap
                                                                             : QTextOption::ManualWrap);
    layout.setTextOption(wrap);
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        height += line.height();
        widest = qMax(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    const bool whole = widest <= room.width() && height <= room.height();
    if (cell.text.isEmpty() || whole) {
        QToolTip::hideText();
        return true;
    }
    QString tip = cell.text;
    tip.replace(QChar::LineSeparator, QLatin1Char('\n'));
    QToolTip::showText(event->globalPos(), tip, view->viewport(), view->visualRect(index));
    return true;
}

void RecordsetView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QWidget* editor = previous.isValid() ? indexWidget(previous) : nullptr;
    auto* delegate = editor ? qobject_cast<RecordsetDelegate*>(itemDelegateForIndex(previous)) : nullptr;
    if (!delegate || !delegate->placeOf(editor).isValid()) {
        QTableView::currentChanged(current, previous);
        return;
    }
    const QPersistentModelIndex now(current);
    const QPersistentModelIndex before(previous);
    // Moved off by the keys or the program while the owner types in it: the
    // cell is left. One the focus had already left keeps its refused value.
    if (holdsFocus(editor))
        delegate->leaveEditor(editor, current.row() != previous.row() ? QAbstractItemDelegate::SubmitModelCache
                                                                      : QAbstractItemDelegate::NoHint);
    if (before.isValid() && indexWidget(before) == editor) {
        QTableView::currentChanged(now, QModelIndex());
        update(before);
        return;
    }
    QTableView::currentChanged(now, before);
}

bool RecordsetView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    constexpr EditTriggers owners = DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed;
    auto* delegate = index.isValid() ? qobject_cast<RecordsetDelegate*>(itemDelegateForIndex(index)) : nullptr;
    if (delegate && (trigger & owners) && (editTriggers() & trigger) && !indexWidget(index)) {
        bool othersKept = false;
        for (QWidget* waiting : delegate->openEditors(this)) {
            const QPersistentModelIndex place(delegate->placeOf(waiting));
            if (place == index)
                continue;
            if (!waiting->property(kRefusedWhenLeft).toBool()) {
                othersKept = true;
                continue;
            }
            const auto* box = qobject_cast<const QComboBox*>(waiting);
            const auto* line = qobject_cast<const QLineEdit*>(waiting);
            const QPointer<QWidget> editor(waiting);
            showNotice(waitingCellNotice(model()->headerData(place.column(), Qt::Horizontal).toString(),
                                         box ? box->currentText() : line ? line->text() : QString()));
            if (editor && indexWidget(place) == editor) {
                setCurrentIndex(place);
                editor->setFocus(Qt::OtherFocusReason);
            }
            return false;
        }
        // The editors kept open elsewhere leave the view editing: this cell
        // opens beside them.
        if (othersKept && state() == EditingState)
            setState(NoState);
    }
    return QTableView::edit(index, trigger, event);
}

RuleNotice waitingCellNotice(const QString& column, const QString& value)
{
    return {column + QStringLiteral(": \"") + value
                + QStringLiteral("\" is not saved yet.\nPress Enter in that cell to save it, or Escape to take it "
                                 "back; then go on in another cell."),
            Icon::Information, QStringLiteral("ARQB Notice")};
}

void RecordsetView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    emit editorClosed();
}

bool hasOpenCellEditor(const QAbstractItemView* view)
{
    const auto* delegate = view ? qobject_cast<const RecordsetDelegate*>(view->itemDelegate()) : nullptr;
    return delegate && !delegate->openEditors(view).isEmpty();
}

StoreResult commitOpenCellEditor(QAbstractItemView* view)
{
    auto* delegate = view ? qobject_cast<RecordsetDelegate*>(view->itemDelegate()) : nullptr;
    if (!delegate)
        return {};
    StoreResult first;
    for (QWidget* editor : delegate->openEditors(view)) {
        // The view keeps its editor's place as a persistent index, as the
        // delegate does: the editor is found again where the write moved it
        // (the line that adds a row goes down by the row it made).
        const QPersistentModelIndex place(delegate->placeOf(editor));
        const QPointer<QWidget> open(editor);
        StoreResult refused = delegate->storeEditor(editor);
        // Keys the owner typed into the cell while its store waited for
        // another program are the cell's too: handed on before its editor
        // closes, and stored with the rest.
        while (!refused && db::deliverHeldInput() && open && view->indexWidget(place) == editor)
            refused = delegate->storeEditor(editor);
        if (refused) {
            if (!first)
                first = std::move(refused);
            continue;   // kept in its editor for the next store
        }
        if (!open)
            continue;
        // Closed as the delegate's own Enter closes it: an editor left open
        // would write its text again when it loses the focus.
        if (place.isValid() && view->indexWidget(place) == editor)
            emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    return first;
}

} // namespace arq::db
