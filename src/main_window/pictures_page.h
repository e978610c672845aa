#pragma once
// The Pictures page of the main window: the item's pictures, one at a time,
// with zoom, fit, date taken and note.
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace arq {

class AdoDataControl;
class NullableDatePicker;
class UpDownControl;

class PicturesPage : public QWidget {
    Q_OBJECT
public:
    explicit PicturesPage(QWidget* parent = nullptr);

    AdoDataControl* AdoPictures = nullptr;
    QFrame* picCanvas = nullptr;
    QFrame* picCanvas2 = nullptr;
    QFrame* picCanvas3 = nullptr;
    QLabel* picPicture = nullptr;    // inside picCanvas
    QLabel* picPicture2 = nullptr;   // inside picCanvas2
    QLabel* picPicture3 = nullptr;   // inside picCanvas3
    QScrollBar* hslPicPicture = nullptr;
    QScrollBar* hslPicPicture2 = nullptr;
    QScrollBar* hslPicPicture3 = nullptr;
    QScrollBar* vslPicPicture = nullptr;
    QScrollBar* vslPicPicture2 = nullptr;
    QScrollBar* vslPicPicture3 = nullptr;
    QPushButton* cmdCustomPicture = nullptr;     // "Custom Fields"
    QPushButton* cmdLoad = nullptr;              // "Add Picture"
    QPushButton* CommandDeletePicture = nullptr; // "Remove Picture"
    QLabel* lblMultiplier = nullptr;             // "Zoom Multiplier"
    QLineEdit* txtZoomMultiplier = nullptr;
    UpDownControl* UDMultiplier = nullptr;  // buddy of txtZoomMultiplier
    QPushButton* cmdZoom = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdFitPicture = nullptr;
    QLabel* Label2 = nullptr;                    // "Date Taken"
    NullableDatePicker* DTPickerDateCaptured = nullptr;
    QLabel* lblPictureNote = nullptr;            // "Picture Note"
    QLineEdit* txtPictureNote = nullptr;
    QLineEdit* txtPath = nullptr;                // hidden, disabled
};

} // namespace arq
