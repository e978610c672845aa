#pragma once
// Web links of the information windows: a label that opens its address in
// the user's browser, the seam through which addresses are opened, and the
// addresses themselves (settings with defaults).
#include "platform/url_opener.h"

#include <QLabel>
#include <QString>
#include <QUrl>
#include <functional>

namespace arq {

// The address of a link, from the setting "links/<key>" of the per-user
// store, or its default.
QString linkAddress(const QString& key);

// The colour of a visited link.
QColor visitedLinkColour();   // RGB(125, 2, 113)

// A link label: pointing-hand cursor; a click opens the address and colours
// the label as visited until its window closes. A failure is ignored.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(int index, const QString& caption, const QString& linkKey, QWidget* parent = nullptr);
    QString address() const { return linkAddress(m_key); }
    bool visited() const { return m_visited; }
    // What a click does.
    void openLink();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString m_key;
    bool m_visited = false;
};

} // namespace arq
