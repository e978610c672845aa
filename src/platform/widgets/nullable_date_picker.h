#pragma once
// A date field that can hold no date: a check box beside a date edit with a
// calendar popup. No date shows today's date with the box cleared; the date
// edit takes input only while the box is checked.
#include <QDateTime>
#include <QWidget>
#include <optional>

class QCheckBox;
class QDateEdit;

namespace arq {

class NullableDatePicker : public QWidget {
    Q_OBJECT
public:
    explicit NullableDatePicker(QWidget* parent = nullptr);

    // The date (at the start of its day), or nullopt for no date.
    std::optional<QDateTime> value() const;
    // Shows a value without emitting edited().
    void setValue(const std::optional<QDateTime>& value);
    bool isNull() const;
    // Whether the picker shows value as it formats dates (its display
    // format: "M/yyyy" shows no day, say): no date for nullopt.
    bool shows(const std::optional<QDateTime>& value) const;

    QCheckBox* checkBox() const { return m_check; }
    QDateEdit* dateEdit() const { return m_edit; }

signals:
    // Every change of the value, by the user or by setValue().
    void valueChanged(const std::optional<QDateTime>& value);
    // A change made by the user only (box clicked, date picked or typed).
    void edited();

private:
    QCheckBox* m_check;
    QDateEdit* m_edit;
    bool m_setting = false;
};

} // namespace arq
