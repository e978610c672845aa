#include "platform/widgets/recordset_model.h"
#include <QAbstractItemView>
#include <QFocusEvent>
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

bool RecordsetModel::fail(const DbError& e, const QVariant& value)
{
    m_lastError = e;
    m_refusedValue = value;
    if (!m_holdRefusals)
        emit writeFailed(e);
    return false;
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!recordset() || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    m_lastError.clear();
    const int row = index.row();
    const int col = index.column();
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
            return fail(e, value);
        beginInsertRows({}, m_rows, m_rows);
        ++m_rows;
        ++m_total;
        endInsertRows();
        emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
        return true;
    }
    if (row >= m_rows)
        return false;
    m_ownChange = true;
    const bool ok = recordset()->setRawValue(row, col, value);
    m_ownChange = false;
    if (!ok)
        return fail(recordset()->lastError(), value);
    emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return true;
}

bool RecordsetModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (!recordset() || parent.isValid() || m_readOnly || row < 0 || count <= 0 || row + count > m_rows)
        return false;
    m_lastError.clear();
    for (int i = 0; i < count; ++i) {
        m_ownChange = true;
        const bool ok = recordset()->deleteRow(row);
        m_ownChange = false;
        if (!ok)
            return fail(recordset()->lastError());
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

QWidget* RecordsetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    if (!isRecordsetModel(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    // The editors draw no frame of their own, as a grid's cell editors do:
    // they fit rows as high as the grid's font.
    if (typeOf(index) == FieldType::YesNo) {
        auto* box = new QComboBox(parent);
        box->setFrame(false);
        box->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
        return box;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    const auto* m = qobject_cast<const RecordsetModel*>(index.model());
    const FieldInfo& fi = m->recordset()->fieldInfo(index.column());
    if (fi.type == FieldType::Text && fi.size > 0)
        edit->setMaxLength(fi.size);
    return edit;
}

void RecordsetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto* box = qobject_cast<QComboBox*>(editor); box && isRecordsetModel(index)) {
        box->setCurrentIndex(!isNullValue(v) && v.toLongLong() != 0 ? 0 : 1);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && isRecordsetModel(index)) {
        edit->setText(editText(typeOf(index), v));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void RecordsetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (!isRecordsetModel(index)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const FieldType type = typeOf(index);
    const QVariant old = index.data(Qt::EditRole);
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const int v = box->currentIndex() == 0 ? -1 : 0;
        if (isNullValue(old) || (old.toLongLong() != 0) != (v != 0))
            model->setData(index, v, Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        const QString text = edit->text();
        if (text == editText(type, old))
            return;   // unchanged: nothing is written
        QVariant typed = text.isEmpty() ? QVariant() : QVariant(text);
        // A date typed in the form the grid shows it.
        if (type == FieldType::Date && !text.isEmpty())
            if (const QDate shown = readShortDate(text); shown.isValid())
                typed = shown;
        model->setData(index, typed, Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool RecordsetDelegate::eventFilter(QObject* editor, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
    }
    return QStyledItemDelegate::eventFilter(editor, event);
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

bool commitOpenCellEditor(QAbstractItemView* view)
{
    const QModelIndex index = view ? view->currentIndex() : QModelIndex();
    const QPointer<QWidget> editor = index.isValid() ? view->indexWidget(index) : nullptr;
    QAbstractItemDelegate* delegate = editor ? view->itemDelegateForIndex(index) : nullptr;
    if (!delegate)
        return false;
    // The view keeps its editor's place as a persistent index: this one
    // follows the same rows, so the editor is found again where the write
    // moved it (the line that adds a row goes down by the row it made).
    const QPersistentModelIndex place(index);
    // The view writes the editor's value through the delegate and closes
    // the editor, as for the delegate's own Enter. An editor left open would
    // write its text again when it loses the focus, after the rows closed.
    auto* model = qobject_cast<RecordsetModel*>(view->model());
    if (model) {
        model->holdRefusals(true);
        model->clearLastError();
    }
    emit delegate->commitData(editor);
    if (model)
        model->holdRefusals(false);
    const bool refused = model && model->lastError().isError();
    // A value refused because another program holds the collection stays
    // in its editor, to be stored once that program is done.
    if (refused && model->lastError().number == ErrInUse)
        return true;
    if (editor && place.isValid() && view->indexWidget(place) == editor)
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return refused;
}

} // namespace arq::db
