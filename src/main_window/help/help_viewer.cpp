/*
 * Keeps one help window for the whole program and shows pages from the built-in resources in it.
 * openHelp reuses or creates the window held in s_help, gives its browser the address from
 * helpPageUrl and brings it to the front. The remaining functions supply the icon and window flags
 * for other dialogs.
 */
#include "main_window/help/help_viewer.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// Stands outside the namespace because Q_INIT_RESOURCE does not work inside one.
static void initHelpResource() { Q_INIT_RESOURCE(help); }

namespace arq {

namespace {
// Becomes null by itself once the window is deleted, so the next openHelp creates a new one.
QPointer<frmHelp> s_help;
}

QString helpPageUrl(const QString& page)
{
    return QStringLiteral("qrc:/help/") + (page.isEmpty() ? QStringLiteral("index.html") : page);
}

QStringList helpPages()
{
    initHelpResource();
    return QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

frmHelp::frmHelp(QWidget* parent) : QDialog(parent)
{
    initHelpResource();
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Arquebel Software Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(this);
    txtHelp = new QTextBrowser(this);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    txtHelp->setOpenExternalLinks(false);
    v->addWidget(txtHelp);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Otherwise Enter could press this button and close the help.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    v->addWidget(close, 0, Qt::AlignRight);
    resize(720, 560);
}

frmHelp* frmHelp::current() { return s_help; }

void openHelp(const QString& page)
{
    // Beside a modal dialog the help window is that dialog's child, so it can be read and closed.
    QWidget* modal = QApplication::activeModalWidget();
    // A modal dialog blocks a help window that is not its child, so that one is replaced. Without
    // a modal dialog the open window is kept.
    if (s_help && modal && s_help->parentWidget() != modal) {
        s_help->close();
        // Deletion on close is deferred, so the pointer would still be set at the test below.
        s_help = nullptr;
    }
    if (!s_help)
        s_help = new frmHelp(modal);
    s_help->txtHelp->setSource(QUrl(helpPageUrl(page)));
    s_help->show();
    s_help->raise();
    s_help->activateWindow();
}

QPixmap programIconPicture()
{
    if (!qApp->windowIcon().isNull())
        return qApp->windowIcon().pixmap(48, 48);
    // Without an application icon, a disc with a letter is drawn: a 3 pixel margin on each side of
    // 48 leaves 42.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(90, 60, 30));
    p.setPen(QPen(QColor(50, 30, 10), 2));
    p.drawEllipse(QRectF(3, 3, 42, 42));
    p.setPen(QColor(245, 230, 200));
    QFont f(QStringLiteral("Serif"));
    f.setBold(true);
    f.setPixelSize(28);
    p.setFont(f);
    p.drawText(QRectF(3, 3, 42, 42), Qt::AlignCenter, QStringLiteral("A"));
    return pm;
}

QLabel* makeProgramIcon(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("picIcon"));
    l->setPixmap(programIconPicture());
    l->setAlignment(Qt::AlignTop);
    return l;
}

Qt::WindowFlags fixedDialogFlags()
{
    // CustomizeWindowHint switches off the default title bar buttons, leaving those named here.
    return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
           Qt::CustomizeWindowHint;
}

} // namespace arq
