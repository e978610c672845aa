// Startup.ini: the main window's options, tab captions, place and the places
// of three history windows, read when the window opens its recordsets and
// written when it unloads.
#include "core/current_item.h"
#include "main_window/frmCollection.h"

#include "core/options.h"
#include "histories/frmGridForm.h"
#include "histories/frmMaintGridArray.h"
#include "histories/frmMaintGridArray3.h"
#include "main_window/startup_settings.h"
#include "main_window/tab_captions.h"
#include "platform/widgets/twips.h"
#include "platform/session.h"
#include "platform/data_folder.h"
#include "platform/ini_file.h"
#include "platform/update_log.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>

namespace {

// The file's twelve place values: left, top, height and width of the field
// trips and maintenance window, the usage window and the data sheets window,
// each kept by its window.
int* placeSlot(size_t i)
{
    // The order of windows here and of values below must match the place lines of the file, which
    // are read and written by position.
    arq::WindowPlace* windows[] = {&arq::frmMaintGridArray::rememberedPlace(),
                                   &arq::frmMaintGridArray3::rememberedPlace(),
                                   &arq::frmGridForm::rememberedPlace()};
    // Four values per window: i = 6 gives window 1 and value 2, the usage window's height. An i of
    // 12 or more would run past the array.
    arq::WindowPlace& p = *windows[i / 4];
    int* values[] = {&p.left, &p.top, &p.height, &p.width};
    return values[i % 4];
}

QString startupIniPath() { return arq::dataPath(QStringLiteral("Startup.ini")); }

} // namespace

// Applies what parseStartupIni found; an empty optional leaves the present setting alone.
void frmCollection::readStartupIni()
{
    arq::IniFile file;
    // A missing file and an unreadable one both give opened = false, so the result is empty and
    // the window keeps its state.
    const bool opened = QFileInfo::exists(startupIniPath()) && file.read(startupIniPath());
    const arq::StartupIniRead r = arq::parseStartupIni(file.lines(), opened);

    for (int i = 0; i < 6 && i < SSTab1->count(); ++i)
        if (r.tabCaptions[size_t(i)])
            tabCaptions->setTabCaption(i, *r.tabCaptions[size_t(i)]);

    // The stored sizes include the window frame but resize() takes the size without it: a stored
    // height equal to 630 pixels with 30 of frame resizes to 600.
    const QSize frameExtra = frameGeometry().size() - size();
    // True only if neither size was read; one of them is enough to clear it.
    m_sizeToPages = !r.height && !r.width;
    if (r.height)
        resize(width(), qMax(1, arq::twipsToPxY(*r.height, this) - frameExtra.height()));
    if (r.width)
        resize(qMax(1, arq::twipsToPxX(*r.width, this) - frameExtra.width()), height());
    // move() places the frame, so the other coordinate comes from frameGeometry(). The parser
    // drops numbers of 0 or less, so such a position is not applied.
    if (r.left)
        move(arq::twipsToPxX(*r.left, this), frameGeometry().y());
    if (r.top)
        move(frameGeometry().x(), arq::twipsToPxY(*r.top, this));
    if (r.windowState == 1)
        setWindowState((windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
    else if (r.windowState && *r.windowState >= 2)
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);

    for (size_t i = 0; i < 12; ++i)
        if (r.places[i])
            *placeSlot(i) = *r.places[i];

    arq::MainWindowOptions& o = options();
    if (r.autoDropDown)
        o.autoDropDown = *r.autoDropDown;
    if (r.tabOnReturn)
        o.tabOnReturn = *r.tabOnReturn;
    if (r.showCandRNote)
        o.showCandRNote = *r.showCandRNote;
    if (r.autoFitPicture)
        o.autoFitPicture = *r.autoFitPicture;
    // Set from the options, not from r, so the marks are also right for lines that were not read;
    // writeStartupIni saves these marks.
    mnuOptionsAutoDD->setChecked(o.autoDropDown);
    mnuOptionsTabOnRet->setChecked(o.tabOnReturn);
    mnuOptionsShowCandRNote->setChecked(o.showCandRNote);
    mnuOptionsAutoFitPicture->setChecked(o.autoFitPicture);
    if (r.lastItemViewed)
        o.lastItemViewed = *r.lastItemViewed;
    // Still empty only if reading stopped before the last item's line and no earlier value was
    // set.
    if (o.lastItemViewed.isEmpty())
        o.lastItemViewed = QStringLiteral("1");
}

bool frmCollection::writeStartupIni()
{
    arq::StartupIniValues v;
    // Six captions are written even with fewer tabs, since a missing line would shift all later
    // ones; the reader skips an empty caption.
    for (int i = 0; i < 6; ++i)
        v.tabCaptions << (i < SSTab1->count() ? tabCaptions->tabCaption(i) : QString());
    const QRect outer = frameGeometry();
    v.height = arq::pxToTwipsY(outer.height(), this);
    v.width = arq::pxToTwipsX(outer.width(), this);
    v.left = arq::pxToTwipsX(outer.x(), this);
    v.top = arq::pxToTwipsY(outer.y(), this);
    // Minimised is tested first, so a window that is also maximised is stored as 1.
    v.windowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    for (size_t i = 0; i < 12; ++i)
        v.places[i] = *placeSlot(i);
    v.autoFitPicture = mnuOptionsAutoFitPicture->isChecked();
    v.autoDropDown = mnuOptionsAutoDD->isChecked();
    v.tabOnReturn = mnuOptionsTabOnRet->isChecked();
    v.showCandRNote = mnuOptionsShowCandRNote->isChecked();
    // Without a key the line is left out, and the next reading falls back to item "2".
    if (const std::optional<qint64> key = currentItem().key())
        v.lastItemViewed = QString::number(*key);

    arq::IniFile file;
    file.setLines(arq::formatStartupIni(v));
    if (!file.write(startupIniPath())) {
        writeUpdateLog(QStringLiteral("Startup.ini was not written as the main window closed: ") + file.errorString());
        return false;
    }
    return true;
}
