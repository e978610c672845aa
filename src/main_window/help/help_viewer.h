#pragma once
// The program's help: HTML pages kept in the program's resources, shown in a
// help window of their own (F1 in any window, and the Help menu).
#include <QDialog>
#include <QString>

class QLabel;
class QTextBrowser;

namespace arq {

// The address of a help page ("index.html" when empty).
QString helpPageUrl(const QString& page = {});
// The pages shipped with the program.
QStringList helpPages();

// Shows the help window (created once) on the page.
void openHelp(const QString& page = {});

class frmHelp : public QDialog {
    Q_OBJECT
public:
    explicit frmHelp(QWidget* parent = nullptr);
    static frmHelp* current();   // the open help window, or null
    QTextBrowser* txtHelp = nullptr;
};

// A picture of the program's emblem for the information windows.
QPixmap programIconPicture();
// A label "picIcon" showing that picture.
QLabel* makeProgramIcon(QWidget* parent);
// The flags of a fixed dialog without minimise and maximise buttons.
Qt::WindowFlags fixedDialogFlags();

} // namespace arq
