/*
 * Two stacked arrow buttons step a whole number that is kept within a range and mirrored in an
 * optional buddy field. Range changes go through setValue, which clamps, updates the field and
 * signals real changes.
 */
#include "main_window/up_down_control.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace arq {

UpDownControl::UpDownControl(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        // Clicking an arrow leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        lay->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, &UpDownControl::stepUp);
    connect(m_down, &QToolButton::clicked, this, &UpDownControl::stepDown);
}

void UpDownControl::setRange(int min, int max)
{
    m_min = min;
    m_max = max;
    setValue(m_value);
}

void UpDownControl::setValue(int v)
{
    v = qBound(m_min, v, m_max);
    const bool changed = v != m_value;
    m_value = v;
    // Checked apart from changed: with a maximum of 10 and the value at 10, setValue(12) emits
    // nothing but still corrects a differing text.
    if (m_buddy && m_buddy->text() != QString::number(v))
        m_buddy->setText(QString::number(v));
    if (changed)
        emit valueChanged(v);
}

} // namespace arq
