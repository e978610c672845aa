#pragma once
// A data control: a row navigator over a recordset of its own (first,
// previous, next, last) with a caption between the arrows. Moving past the
// last or before the first row stays on that row.
#include <QString>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace arq {
namespace db {
class Recordset;
class Connection;
}

class AdoDataControl : public QWidget {
    Q_OBJECT
public:
    explicit AdoDataControl(QWidget* parent = nullptr);
    ~AdoDataControl() override;

    // The caption: lead shown whole, then tail, shortened in its middle
    // ("...") when the two do not fit the space between the arrows; the
    // caption's tooltip holds it whole.
    void setCaption(const QString& lead, const QString& tail = QString());
    QString caption() const;   // whole, lead and tail

    // The database the control reads (the collection database path).
    void setConnectionString(const QString& s) { m_connectionString = s; }
    QString connectionString() const { return m_connectionString; }
    // The SELECT it opens at the next refresh(), with its bound parameters.
    void setRecordSource(const QString& sql, const QVariantList& params = {});
    QString recordSource() const { return m_source; }

    // Opens the record source anew on the connection (the main connection
    // when none is set) and moves to the first row. False on failure
    // (lastError() tells why; the control then has no rows).
    bool refresh();
    void setConnection(db::Connection* conn) { m_conn = conn; }
    QString lastError() const { return m_lastError; }

    // The control's recordset (null before the first refresh).
    db::Recordset* recordset() const { return m_rs.get(); }
    qint64 recordCount() const;
    void closeRecordset();

    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();
    // Moves to the first row whose field equals the value (one move). When
    // none does, the control stays on the row it was on. True when found.
    bool find(const QString& field, const QVariant& value);
    // Asked before each move off the current row (the arrows, find): false
    // keeps the control on its row, no move made. A refresh is not asked.
    void setMayLeaveRow(std::function<bool()> mayLeave) { m_mayLeave = std::move(mayLeave); }
    // How the arrows' moves are asked: handed to the requester, which runs
    // each in its turn (without one they run at once).
    void setMoveRequester(std::function<void(std::function<void()>)> requester)
    {
        m_requestMove = std::move(requester);
    }

    QToolButton* firstButton() const { return m_first; }
    QToolButton* previousButton() const { return m_prev; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* lastButton() const { return m_last; }

signals:
    // Before the current row is left (bound fields save their edits here).
    void willMove();
    // After every move and refresh.
    void moveComplete();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class F> void moveBy(F f);
    void showCaption();

    QLabel* m_caption;
    QString m_lead;
    QString m_tail;
    QToolButton* m_first;
    QToolButton* m_prev;
    QToolButton* m_next;
    QToolButton* m_last;
    QString m_connectionString;
    QString m_source;
    QVariantList m_params;
    QString m_lastError;
    db::Connection* m_conn = nullptr;
    std::unique_ptr<db::Recordset> m_rs;
    std::function<bool()> m_mayLeave;
    std::function<void(std::function<void()>)> m_requestMove;
};

} // namespace arq
