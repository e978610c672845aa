/*
 * Turns link keys into web addresses and provides the label that opens them. linkAddress prefers
 * the user's setting to the built-in table, and LinkLabel asks it again at each click, so a
 * changed setting takes effect without rebuilding the label.
 */
#include "main_window/help/links.h"

#include "platform/widgets/wait_cursor.h"

#include <QMap>
#include <QMouseEvent>
#include <QSettings>

namespace arq {

namespace {
const QMap<QString, QString>& defaultAddresses()
{
    static const QMap<QString, QString> m = {
        {QStringLiteral("home"), QStringLiteral("https://www.arquebelsoftware.com/")},
        {QStringLiteral("support"), QStringLiteral("https://www.arquebelsoftware.com/support")},
        {QStringLiteral("barCode"), QStringLiteral("https://www.zint.org.uk/")},
        {QStringLiteral("candrReference"), QStringLiteral("https://www.atf.gov/firearms/curios-relics")},
        {QStringLiteral("candrList"), QStringLiteral("https://www.cruffler.com/")},
        {QStringLiteral("enthusiasts"), QStringLiteral("https://www.gunboards.com/")},
        {QStringLiteral("cmp"), QStringLiteral("https://thecmp.org/")},
        {QStringLiteral("valueDatabase"), QStringLiteral("https://www.bluebookofgunvalues.com/")},
        {QStringLiteral("nra"), QStringLiteral("https://home.nra.org/")},
        {QStringLiteral("goa"), QStringLiteral("https://www.gunowners.org/")},
    };
    return m;
}
} // namespace

QString linkAddress(const QString& key)
{
    const QString stored = QSettings(QStringLiteral("Arquebel"), QStringLiteral("Arquebel"))
                               .value(QStringLiteral("links/") + key)
                               .toString()
                               .trimmed();
    // The stored text is trimmed first, so a setting of only spaces counts as unset. A key found
    // in neither place gives an empty string.
    return stored.isEmpty() ? defaultAddresses().value(key) : stored;
}

QColor visitedLinkColour() { return QColor(125, 2, 113); }

LinkLabel::LinkLabel(int index, const QString& caption, const QString& linkKey, QWidget* parent)
    : QLabel(caption, parent), m_key(linkKey)
{
    setObjectName(QStringLiteral("lblURL_%1").arg(index));
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, palette().color(QPalette::Link));
    setPalette(p);
    // Set once, so the tip keeps the address as it was at construction even if the setting changes
    // later.
    setToolTip(address());
}

void LinkLabel::openLink()
{
    {
        // The inner block ends the life of this object as soon as openUrl returns, before the
        // label is recoloured.
        WaitCursor wait;
        openUrl(QUrl(address()));
    }
    // Set whatever came of openUrl, so the label shows that it was clicked, not that a page
    // opened.
    m_visited = true;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, visitedLinkColour());
    setPalette(p);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // Acting on release inside the label lets the user abandon a click by dragging off it before
    // letting go.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        openLink();
    QLabel::mouseReleaseEvent(e);
}

} // namespace arq
