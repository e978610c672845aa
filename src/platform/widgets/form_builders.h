#pragma once
// Small builders for the controls of a page or window: every control gets
// its objectName, which is the name tests and settings know it by.
#include "platform/widgets/nullable_date_picker.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

namespace arq::forms {

template <class T> T* make(QWidget* parent, const QString& name)
{
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

inline QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = make<QPushButton>(parent, name);
    b->setText(caption);
    b->setAutoDefault(false);
    return b;
}

inline QLabel* label(QWidget* parent, const QString& caption, const QString& name = {})
{
    auto* l = make<QLabel>(parent, name);
    l->setText(caption);
    return l;
}

// An editable lookup combo: the list takes no typed entry on Enter and
// nothing is completed on its own. "sorted" tells the fillers to keep the
// entries in alphabetical order without letter case.
inline QComboBox* combo(QWidget* parent, const QString& name, bool sorted = true)
{
    auto* c = make<QComboBox>(parent, name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    c->setProperty("sorted", sorted);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(4);
    return c;
}

inline NullableDatePicker* datePicker(QWidget* parent, const QString& name)
{
    auto* d = make<NullableDatePicker>(parent, name);
    d->setToolTip(QStringLiteral("If not checked, there is no date selected."));
    d->setValue(std::nullopt);
    return d;
}

inline QFont arialBlack(bool italic = false)
{
    QFont f(QStringLiteral("Arial Black"));
    f.setPointSizeF(7.5);
    f.setItalic(italic);
    return f;
}

// A field under its caption.
inline QVBoxLayout* labelled(const QString& caption, QWidget* field, QWidget* parent)
{
    auto* v = new QVBoxLayout;
    v->setSpacing(1);
    v->addWidget(label(parent, caption));
    v->addWidget(field);
    return v;
}

} // namespace arq::forms
