/*
 * Joins a check box and a date edit into one value: a cleared box means no date, a checked box the
 * edit's date at the start of its day. User changes reach valueChanged() and edited() through the
 * connected handlers. setValue() moves both controls with m_setting raised, which keeps those
 * handlers quiet, and then reports at most one change itself.
 */
#include "nullable_date_picker.h"
#include "platform/db/schema_registry.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLocale>

namespace arq {

NullableDatePicker::NullableDatePicker(QWidget* parent)
    : QWidget(parent)
    , m_check(new QCheckBox(this))
    , m_edit(new QDateEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    m_check->setObjectName(QStringLiteral("check"));
    m_edit->setObjectName(QStringLiteral("date"));
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat(db::shortDateFormat());
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_check);

    // Runs before the connections below, so setting the first state raises no signal.
    setValue(std::nullopt);

    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        m_edit->setEnabled(on);
        if (!m_setting)
            emit valueChanged(value());
    });
    // clicked() comes from the user only; a toggle by setValue does not raise it.
    connect(m_check, &QCheckBox::clicked, this, [this] {
        if (!m_setting)
            emit edited();
    });
    connect(m_edit, &QDateEdit::dateChanged, this, [this] {
        if (m_setting)
            return;
        emit valueChanged(value());
        emit edited();
    });
}

std::optional<QDateTime> NullableDatePicker::value() const
{
    if (!m_check->isChecked())
        return std::nullopt;
    return m_edit->date().startOfDay();
}

bool NullableDatePicker::isNull() const
{
    return !m_check->isChecked();
}

bool NullableDatePicker::shows(const std::optional<QDateTime>& value) const
{
    // With a date missing on either side nothing is formatted: both missing gives true, only one
    // gives false.
    if (!value || isNull())
        return !value && isNull();
    const QLocale locale = m_edit->locale();
    const QString format = m_edit->displayFormat();
    // Compares the texts, not the dates: under "M/yyyy" the 3rd and the 20th of May 2024 both read
    // 5/2024 and match.
    return locale.toString(value->date(), format) == locale.toString(m_edit->date(), format);
}

void NullableDatePicker::setValue(const std::optional<QDateTime>& value)
{
    // value() drops the time of day, so setting 14:30 on the day already shown compares equal and
    // emits nothing.
    const std::optional<QDateTime> before = this->value();
    m_setting = true;
    m_edit->setDate(value ? value->date() : QDate::currentDate());
    m_check->setChecked(value.has_value());
    m_edit->setEnabled(value.has_value());
    m_setting = false;
    if (this->value() != before)
        emit valueChanged(this->value());
}

} // namespace arq
