/*
 * Builds the widgets of the page and lays them out in two columns: the data control, the picture
 * views, the date and the note on the left, the buttons and the zoom box on the right. The
 * constructor runs buildControls first and connectHandlers second, because the handlers are
 * attached to widgets that must already exist. The widgets are kept in member pointers that the
 * page's other methods use. Most fixed sizes and margins are given in twips and converted to
 * pixels for this widget.
 */
#include "main_window/pictures_page.h"

#include "core/item_shell.h"
#include "main_window/ado_data_control.h"
#include "main_window/up_down_control.h"
#include "platform/widgets/form_builders.h"
#include "platform/widgets/twips.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>

namespace arq {

// The shell is held by reference and must outlive the page. The base class is built before m_shell
// is set, so the session is taken from the parameter.
PicturesPage::PicturesPage(ItemShell& shell, QWidget* parent)
    : QWidget(parent), PendingHolder(HolderPlace::Pictures, shell.session()), m_shell(shell)
{
    setObjectName(QStringLiteral("tabPictures"));
    buildControls();
    connectHandlers();
}

void PicturesPage::buildControls()
{
    using namespace forms;
    QWidget* p = this;
    auto* h = new QHBoxLayout(p);
    h->setContentsMargins(twipsToPxX(240, this), twipsToPxY(120, this),
                          twipsToPxX(120, this), twipsToPxY(120, this));

    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    AdoPictures = make<AdoDataControl>(p, QStringLiteral("AdoPictures"));
    AdoPictures->setCaption(QStringLiteral("Pictures"));
    AdoPictures->setFixedHeight(twipsToPxY(330, this));
    left->addWidget(AdoPictures);

    auto* view = new QGridLayout;
    view->setSpacing(0);
    // Addresses of the member pointers, so that one loop can fill all three views. Index 0 is view
    // 1, index 2 is view 3, and the suffix follows the same order.
    QFrame** canvases[] = {&picCanvas, &picCanvas2, &picCanvas3};
    QLabel** pictures[] = {&picPicture, &picPicture2, &picPicture3};
    QScrollBar** hsl[] = {&hslPicPicture, &hslPicPicture2, &hslPicPicture3};
    QScrollBar** vsl[] = {&vslPicPicture, &vslPicPicture2, &vslPicPicture3};
    const QString suffix[] = {QString(), QStringLiteral("2"), QStringLiteral("3")};
    for (int i = 0; i < 3; ++i) {
        QFrame* c = make<QFrame>(p, QStringLiteral("picCanvas") + suffix[i]);
        c->setFrameShape(QFrame::Box);
        // With the size hint ignored, the canvas takes whatever room the layout gives it, and a
        // large picture cannot push the window wider.
        c->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // The picture box is a child of the canvas and in no layout, so the scroll bars can move
        // it freely, and the canvas clips what falls outside.
        QLabel* pic = make<QLabel>(c, QStringLiteral("picPicture") + suffix[i]);
        pic->move(0, 0);
        QScrollBar* hs = make<QScrollBar>(p, QStringLiteral("hslPicPicture") + suffix[i]);
        hs->setOrientation(Qt::Horizontal);
        QScrollBar* vs = make<QScrollBar>(p, QStringLiteral("vslPicPicture") + suffix[i]);
        vs->setOrientation(Qt::Vertical);
        // The three views lie in the same grid cells, one over the other. Visibility decides which
        // is seen; view 1 is the one shown at the start.
        view->addWidget(c, 0, 0);
        view->addWidget(vs, 0, 1);
        view->addWidget(hs, 1, 0);
        if (i > 0) {
            c->hide();
            hs->hide();
            vs->hide();
        }
        *canvases[i] = c;
        *pictures[i] = pic;
        *hsl[i] = hs;
        *vsl[i] = vs;
    }
    view->setRowStretch(0, 1);
    view->setColumnStretch(0, 1);
    left->addLayout(view, 1);
    left->addSpacing(twipsToPxY(150, this));

    auto* bottom = new QHBoxLayout;
    auto* dateCol = new QVBoxLayout;
    Label2 = label(p, QStringLiteral("Date Taken"), QStringLiteral("Label2"));
    DTPickerDateCaptured = datePicker(p, QStringLiteral("DTPickerDateCaptured"));
    // Wide enough for a whole date in the font in use.
    DTPickerDateCaptured->setFixedWidth(qMax(twipsToPxX(1600, this), DTPickerDateCaptured->sizeHint().width()));
    dateCol->addWidget(Label2);
    dateCol->addWidget(DTPickerDateCaptured);
    dateCol->addStretch();
    auto* noteCol = new QVBoxLayout;
    lblPictureNote = label(p, QStringLiteral("Picture Note"), QStringLiteral("lblPictureNote"));
    txtPictureNote = make<QLineEdit>(p, QStringLiteral("txtPictureNote"));
    noteCol->addWidget(lblPictureNote);
    noteCol->addWidget(txtPictureNote);
    noteCol->addStretch();
    bottom->addLayout(dateCol);
    bottom->addLayout(noteCol, 1);
    bottom->addSpacing(twipsToPxX(600, this));
    for (QLabel* l : {Label2, lblPictureNote}) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(9.75);
        l->setFont(f);
    }
    left->addLayout(bottom);
    // Not placed in any layout. bindCurrentRow puts the row's path here, and removePicture looks
    // at whether it is empty.
    txtPath = make<QLineEdit>(p, QStringLiteral("txtPath"));
    txtPath->setText(QStringLiteral("Path"));
    txtPath->setEnabled(false);
    txtPath->hide();
    h->addLayout(left, 1);

    auto* tools = new QVBoxLayout;
    const int bw = twipsToPxX(1000, this);
    cmdCustomPicture = button(p, QStringLiteral("cmdCustomPicture"), QStringLiteral("Custom Fields"));
    cmdLoad = button(p, QStringLiteral("cmdLoad"), QStringLiteral("Add Picture"));
    CommandDeletePicture = button(p, QStringLiteral("CommandDeletePicture"), QStringLiteral("Remove Picture"));
    // Disabled until checkPictureRows or addPicture finds rows and a user who may write.
    CommandDeletePicture->setEnabled(false);
    lblMultiplier = label(p, QStringLiteral("Zoom Multiplier"), QStringLiteral("lblMultiplier"));
    lblMultiplier->setWordWrap(true);
    lblMultiplier->setFont(arialBlack(true));
    txtZoomMultiplier = make<QLineEdit>(p, QStringLiteral("txtZoomMultiplier"));
    UDMultiplier = make<UpDownControl>(p, QStringLiteral("UDMultiplier"));
    UDMultiplier->setBuddy(txtZoomMultiplier);
    cmdZoom = button(p, QStringLiteral("cmdZoom"), QStringLiteral("Zoom"));
    cmdRestore = button(p, QStringLiteral("cmdRestore"), QStringLiteral("Restore"));
    cmdFitPicture = button(p, QStringLiteral("cmdFitPicture"), QStringLiteral("Fit Picture"));
    tools->addWidget(cmdCustomPicture);
    for (QPushButton* b : {cmdLoad, CommandDeletePicture}) {
        b->setFont(arialBlack());
        tools->addWidget(b);
    }
    tools->addWidget(lblMultiplier);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->setSpacing(0);
    zoomRow->addWidget(txtZoomMultiplier);
    zoomRow->addWidget(UDMultiplier);
    tools->addLayout(zoomRow);
    for (QPushButton* b : {cmdZoom, cmdRestore, cmdFitPicture}) {
        b->setFont(arialBlack());
        tools->addWidget(b);
    }
    tools->addStretch();
    // The column is as wide as its widest caption needs in the font in use.
    int toolWidth = bw;
    // Measured after the fonts are set above, since the bolder font changes the size hints. The
    // 1000 twips in bw are only the lower limit.
    for (QPushButton* b : {cmdCustomPicture, cmdLoad, CommandDeletePicture, cmdZoom, cmdRestore, cmdFitPicture})
        toolWidth = qMax(toolWidth, b->sizeHint().width());
    for (QPushButton* b : {cmdCustomPicture, cmdLoad, CommandDeletePicture, cmdZoom, cmdRestore, cmdFitPicture})
        b->setFixedWidth(toolWidth);
    lblMultiplier->setFixedWidth(toolWidth);
    // The up-down stands beside the zoom box, as high as the box.
    const int udWidth = twipsToPxX(250, this);
    // The box and the up-down together are as wide as the buttons: with a column of 120 and an
    // up-down of 17 pixels, the box gets 103.
    txtZoomMultiplier->setFixedWidth(toolWidth - udWidth);
    // The height is the larger of 410 twips and what the box needs for its font; the next line
    // gives the box that same height, so the two stay level.
    UDMultiplier->setFixedSize(udWidth, qMax(twipsToPxY(410, this), txtZoomMultiplier->sizeHint().height()));
    txtZoomMultiplier->setFixedHeight(UDMultiplier->height());
    h->addLayout(tools);
}

} // namespace arq
