#pragma once
// An up-down control: two small arrow buttons that step a whole value
// between a minimum and a maximum and show it in a buddy text box.
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace arq {

class UpDownControl : public QWidget {
    Q_OBJECT
public:
    explicit UpDownControl(QWidget* parent = nullptr);

    void setBuddy(QLineEdit* buddy) { m_buddy = buddy; }
    QLineEdit* buddy() const { return m_buddy; }
    void setRange(int min, int max);
    void setIncrement(int inc) { m_increment = inc; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int increment() const { return m_increment; }
    int value() const { return m_value; }
    // Sets the value (kept within the range) and the buddy's text.
    void setValue(int v);

    void stepUp() { setValue(m_value + m_increment); }
    void stepDown() { setValue(m_value - m_increment); }

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    void valueChanged(int value);

private:
    QToolButton* m_up;
    QToolButton* m_down;
    QLineEdit* m_buddy = nullptr;
    int m_min = 0;
    int m_max = 100;
    int m_increment = 1;
    int m_value = 0;
};

} // namespace arq
