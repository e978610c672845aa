#pragma once
// A layout that sets its items side by side, each at its preferred width
// (one added with addRestOfRow: the rest of its row, at least its minimum
// width), and starts a new row where the next one would pass its
// right edge. A row of groups so takes only the width it is given, and the
// height its rows need at that width (heightForWidth): a narrow window shows
// the groups on two rows or more instead of needing more width.
#include <QLayout>
#include <QList>

namespace arq {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    // The room between two items of a row and between two rows.
    void setSpacings(int horizontal, int vertical);

    void addItem(QLayoutItem* item) override;
    // Adds a widget that takes the rest of its row: after the items before
    // it where its minimum width is left there, else on a row of its own.
    void addRestOfRow(QWidget* widget);
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in rect (only measures without apply) and returns
    // the height the rows take.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    QList<bool> m_takesRest;   // for each item, whether it takes the rest of its row
    int m_horizontal = 6;
    int m_vertical = 6;
};

} // namespace arq
