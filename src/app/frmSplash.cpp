/*
 * Builds one fixed dialog, kept in g_splash, that opens the program's start and carries its
 * progress line. instance() makes it on demand, and a modal showing ends through done(): OK
 * reports OkPressed and leaves the window loaded, while a stored new name reports NameChanged and
 * unloads it. reject() and closeEvent() block the other ways out, so a caller waiting on the
 * dialog gets one of those results from the buttons. unload() empties g_splash at once but
 * destroys the window later, so a pointer kept across it must not be used again. backupDB() stands
 * apart from this and only asks for a file and copies the collection there.
 */
#include "app/frmSplash.h"
#include "platform/widgets/own_dialog.h"
#include "app/run_session.h"
#include "core/write_access.h"
#include <QFontMetrics>
#include <algorithm>

#include "core/rules/access_levels.h"
#include "core/busy_indicator.h"
#include "core/rules/connections.h"
#include "platform/db/db_error.h"
#include "core/rules/database_copies.h"
#include "core/rules/utility_folders.h"
#include "platform/widgets/wait_cursor.h"
#include "core/frmChangeName.h"
#include "platform/request_runner.h"
#include "core/rules/owner_name.h"
#include "core/rules/version.h"
#include "platform/data_folder.h"
#include "platform/prompt.h"
#include "reports/rules/classFFL.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Null while no splash is loaded. It is cleared by unload() before the object dies, and by the
// destructor when the object is destroyed some other way.
frmSplash* g_splash = nullptr;

// The parent owns the label. The size is set with setPointSizeF because sizes such as 9.75 and
// 15.75 would lose their fraction in the whole-number setter.
QLabel* makeLabel(const QString& name, const QString& text, const QString& family, double points, bool bold,
                  QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

} // namespace

// After unload() the next call builds a fresh window, even if the old one still awaits its
// deletion.
frmSplash* frmSplash::instance()
{
    if (!g_splash)
        g_splash = new frmSplash;
    return g_splash;
}

// Turns false as soon as unload() starts, although the old object lives on until its deferred
// deletion.
bool frmSplash::isLoaded() { return g_splash != nullptr; }

void frmSplash::unload()
{
    frmSplash* s = g_splash;
    if (!s)
        return;
    // Cleared before the window is hidden, so code run by the hiding already sees the splash as
    // not loaded.
    g_splash = nullptr;
    // From here closeEvent() accepts a close; until now it refused each one.
    s->m_unloading = true;
    s->hide();
    s->deleteLater();   // it may be unloading itself from one of its own handlers
}

frmSplash::frmSplash(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral(" Arquebel Software"));
    // A fixed dialog without close, minimise and maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);

    const QString arial = QStringLiteral("Arial");
    lblCompanyProduct = makeLabel(QStringLiteral("lblCompanyProduct"), QStringLiteral("Arquebel Software"), arial,
                                  18, true, Frame1);
    lblCompanyProduct->setAlignment(Qt::AlignCenter);
    lblVersion = makeLabel(QStringLiteral("lblVersion"), versionCaption(arq::programVersion()),
                           QStringLiteral("Arial Narrow"), 9.75, true, Frame1);
    imgLogo = new QLabel(Frame1);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(64, 64));
    // The style may deliver a smaller pixmap than the 64 by 64 asked for; scaling makes it fill
    // the fixed label size.
    imgLogo->setScaledContents(true);
    imgLogo->setFixedSize(64, 64);

    Label1 = makeLabel(QStringLiteral("Label1"), QStringLiteral("Licensed To:"), arial, 7.5, true, Frame1);
    lblLicenseTo = makeLabel(QStringLiteral("lblLicenseTo"), QString(), arial, 7.5, true, Frame1);
    lblFFLNumberCaption = makeLabel(QStringLiteral("lblFFLNumberCaption"), QStringLiteral("FFL Number:"), arial,
                                    7.5, true, Frame1);
    lblFFLNumber = makeLabel(QStringLiteral("lblFFLNumber"), QString(), arial, 7.5, true, Frame1);
    lblFFLExpirationCaption = makeLabel(QStringLiteral("lblFFLExpirationCaption"), QStringLiteral("FFL Expiration:"),
                                        arial, 7.5, true, Frame1);
    lblFFLExpiration = makeLabel(QStringLiteral("lblFFLExpiration"), QString(), arial, 7.5, true, Frame1);
    lblProductName = makeLabel(QStringLiteral("lblProductName"), QString(), arial, 12, true, Frame1);
    lblProductName->setAlignment(Qt::AlignCenter);
    lblCopyright = makeLabel(QStringLiteral("lblCopyright"),
                             QStringLiteral("Copyright \u00A9 Arquebel Software.  All rights reserved."), arial, 8.25,
                             false, Frame1);
    lblCompany = makeLabel(QStringLiteral("lblCompany"),
                           QStringLiteral("This program is protected by copyright law and international treaties."),
                           arial, 8.25, false, Frame1);
    lblWarning = makeLabel(QStringLiteral("lblWarning"),
                           QStringLiteral("WARNING:  Get BATFE approval before using as Alternate Record."), arial,
                           10.5, true, Frame1);
    // The fixed width leaves the legal lines too narrow for one line each in
    // larger fonts: they wrap instead of being cut off at the right edge.
    for (QLabel* notice : {lblCopyright, lblCompany, lblWarning})
        notice->setWordWrap(true);
    anmSplashAVI = new arq::BusyIndicator(Frame1);
    anmSplashAVI->setObjectName(QStringLiteral("anmSplashAVI"));
    anmSplashAVI->hide();
    lblLoading = makeLabel(QStringLiteral("lblLoading"), QStringLiteral("Loading ..."), arial, 15.75, true, Frame1);
    lblLoading->setAlignment(Qt::AlignCenter);
    lblLoading->setStyleSheet(QStringLiteral("color: blue;"));
    lblLoading->hide();

    cmdChangeName = new QPushButton(QStringLiteral("Change Name"), Frame1);
    cmdChangeName->setObjectName(QStringLiteral("cmdChangeName"));
    // Push buttons in a dialog are auto-default, so without this Enter would press Change Name
    // when it has the focus.
    cmdChangeName->setAutoDefault(false);
    cmdOK = new QPushButton(QStringLiteral("OK"), Frame1);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    QFont okFont = cmdOK->font();
    okFont.setBold(true);
    cmdOK->setFont(okFont);
    cmdOK->setDefault(true);
    // Nothing in this class shows the button again: whoever runs the splash must reveal it before
    // waiting for OK. While it is hidden, Enter does not press it, although it is the default.
    cmdOK->hide();

    auto* head = new QHBoxLayout;
    head->addWidget(imgLogo);
    auto* titles = new QVBoxLayout;
    titles->addWidget(lblCompanyProduct);
    titles->addWidget(lblVersion, 0, Qt::AlignRight);
    head->addLayout(titles, 1);

    auto* licence = new QGridLayout;
    licence->addWidget(Label1, 0, 0);
    licence->addWidget(lblLicenseTo, 0, 1);
    licence->addWidget(lblFFLNumberCaption, 1, 0);
    licence->addWidget(lblFFLNumber, 1, 1);
    licence->addWidget(lblFFLExpirationCaption, 2, 0);
    licence->addWidget(lblFFLExpiration, 2, 1);
    licence->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdChangeName);
    buttons->addWidget(cmdOK);

    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addLayout(head);
    frameLayout->addLayout(licence);
    frameLayout->addWidget(lblProductName);
    frameLayout->addWidget(lblLoading);
    frameLayout->addWidget(anmSplashAVI);
    frameLayout->addWidget(lblCopyright);
    frameLayout->addWidget(lblCompany);
    frameLayout->addWidget(lblWarning);
    frameLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    // Wide enough for the warning on one line in the font at hand.
    const int warningWidth = QFontMetrics(lblWarning->font()).horizontalAdvance(lblWarning->text());
    // A warning 400 pixels wide gives 464, so 480 is used; one of 500 pixels gives 564. The width
    // is fixed before adjustSize() below, which then works out the height for it.
    setFixedWidth(std::max(480, warningWidth + 64));

    // The licence lines, when a licence number is recorded (as FFL.ini
    // holds it; the main window keeps the licence data it works on).
    const arq::classFFL ffl;
    // Read once, while the window is built: a licence recorded later shows only on a splash loaded
    // anew.
    const bool hasLicence = !ffl.LicenseNumber().isEmpty();
    if (hasLicence) {
        lblFFLNumber->setText(ffl.LicenseNumber());
        lblFFLExpiration->setText(QLocale().toString(ffl.ExpirationDate().date(), QLocale::ShortFormat));
    }
    for (QWidget* w : {static_cast<QWidget*>(lblFFLNumberCaption), static_cast<QWidget*>(lblFFLNumber),
                       static_cast<QWidget*>(lblFFLExpirationCaption), static_cast<QWidget*>(lblFFLExpiration)})
        w->setVisible(hasLicence);

    connect(cmdOK, &QPushButton::clicked, this, &frmSplash::cmdOK_Click);
    connect(cmdChangeName, &QPushButton::clicked, this, &frmSplash::cmdChangeName_Click);
    adjustSize();
}

frmSplash::~frmSplash()
{
    // After unload() a newer splash may already be in g_splash when the old one is destroyed; the
    // comparison keeps that one registered.
    if (g_splash == this)
        g_splash = nullptr;
}

QString frmSplash::versionCaption(const QString& version)
{
    QStringList parts = version.split(QLatin1Char('.'));
    while (parts.size() < 3)
        parts << QStringLiteral("0");
    QStringList numbers;
    // Going through a number drops leading zeros ("0002" becomes 2) and turns a part that is not a
    // number into 0.
    for (int i = 0; i < 3; ++i)
        numbers << QString::number(parts.at(i).toLongLong());
    return QStringLiteral("Version ") + numbers.join(QLatin1Char('.'));
}

void frmSplash::setProgressCaption(const QString& text)
{
    lblProductName->setText(text);
    // setText() only schedules a paint; repaint() draws at once, so the line shows even when the
    // caller goes on working without returning to the event loop.
    lblProductName->repaint();
}

void frmSplash::reject()
{
    // Esc presses Change Name while it may be used; the splash is never
    // dismissed otherwise.
    if (!cmdChangeName->isHidden() && cmdChangeName->isEnabled())
        cmdChangeName->click();
}

// QDialog's own handler would call reject(), which here presses Change Name; it is bypassed, so a
// close request from the window system does nothing.
void frmSplash::closeEvent(QCloseEvent* e)
{
    if (m_unloading)
        e->accept();
    else
        e->ignore();
}

void frmSplash::cmdOK_Click()
{
    anmSplashAVI->show();
    anmSplashAVI->start();
    lblLoading->show();
    adjustSize();   // room for the loading lines and the wrapped notices
    // Ends the modal showing and hides the window without unloading it, so the loading lines set
    // above are still on when the splash is shown again.
    done(OkPressed);
}

void frmSplash::cmdChangeName_Click()
{
    if (!arq::requireWriteAccess(arq::runSession()))
        return;   // a read-only user keeps the stored name; the splash keeps waiting
    // On the heap: the splash takes the dialog with it when it is unloaded
    // and destroyed while the dialog is open (the application quitting),
    // which counts as Cancel.
    const QPointer<frmSplash> self(this);
    arq::OwnDialog<frmChangeName> dialog(this);
    dialog->Succeeded = false;
    dialog.exec();
    // self is tested first, because no member may be touched once the splash is gone.
    if (!self || dialog.gone())
        return;   // gone with the splash: nothing is stored
    if (!dialog->Succeeded)
        return;   // the splash keeps waiting for OK
    const QString name = dialog->txtUserName->text();

    arq::db::DbError error;
    // The name's save is a request of the owner's: it waits there for
    // another program's hold.
    const arq::RequestRunner::Running request(arq::runSession().requests(), arq::RequestKind::Save);
    // The store is written before the session's name is changed, so a failed write leaves both
    // with the old name.
    if (!arq::writeOwnerName(arq::runSession().databases().adoSystemRS.get(), name, &error)) {
        // The stored name stays; the splash keeps waiting.
        arq::msgBox(arq::db::writeFailureText(QStringLiteral("The owner name could not be stored."), error,
                                              QStringLiteral("The owner name stays as it was.")));
        return;
    }
    arq::runSession().setOwnerName(name);
    // The result is set before unload(), which only defers the deletion, so this handler can still
    // return through the object. The caller must fetch a later splash through instance().
    done(NameChanged);
    unload();
}

// The suffix goes between the fixed file name and ".db" in the proposal. error is filled only for
// Failed, and may be null.
frmSplash::BackupResult frmSplash::backupDB(const QString& strSuffix, arq::db::DbError* error)
{
    const QString proposed
        = QDir(arq::readUtilityFolders().defBU).filePath(QStringLiteral("ARQBBUpreUpgrade") + strSuffix + QStringLiteral(".db"));
    const QString chosen = arq::prompts().saveFileAskingNothing(QString(), proposed, QStringLiteral("Database (*.db)"));
    if (chosen.isEmpty())
        return BackupResult::Cancelled;
    // Lets the closed file dialog vanish from the screen before the copy keeps the program busy.
    QCoreApplication::processEvents();
    arq::holdWaitCursor();
    // The save dialog does not ask about replacing, so the question is put here, and only for an
    // existing file. An answer other than Yes gives Declined, which callers can tell from
    // Cancelled, where no file was chosen.
    if (QFileInfo::exists(chosen)
        && arq::msgBox(chosen + QStringLiteral(" exists.  Are you sure you want to replace it?"), arq::Buttons::YesNo)
            != arq::Answer::Yes)
        return BackupResult::Declined;
    arq::db::DbError e;
    if (!arq::backupDatabase(arq::collectionDbPath(), chosen, &e)) {
        if (error)
            *error = e;
        return BackupResult::Failed;
    }
    return BackupResult::Copied;
}
