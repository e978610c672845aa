#pragma once
// The font dialog of the format window: a family from the installed font
// families, a point size and the italic, bold and underline styles, with a
// sample that follows every change. The caller presets the controls, runs
// the dialog and reads them back after OK; closing it keeps the caller's
// previous choice.
#include "report_wizard/rules/wizard_profile.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace arq::wizard {

// Fills the list with every installed font family, sorted.
void fillFontList(QComboBox* combo);
// The installed family the system draws a font of this family with: the
// family itself when installed, else the one it resolves to (Arial, where
// it is missing, often resolves to Liberation Sans).
QString usedFamily(const QString& family);

class frmFontDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog in the wizard's profile (its caption).
    explicit frmFontDialog(Profile profile = Profile::Program, QWidget* parent = nullptr);

    // Presets the controls. A family that is not installed selects the
    // family the system uses in its place.
    void preset(const QString& family, const QString& size, bool italic, bool bold, bool underline);

    QComboBox* Combo1 = nullptr;     // family
    QLineEdit* Text1 = nullptr;      // size in points, as typed
    QCheckBox* Check1 = nullptr;     // italic
    QCheckBox* Check2 = nullptr;     // bold
    QCheckBox* Check3 = nullptr;     // underline
    QLineEdit* Text2 = nullptr;      // the sample

private:
    // Selects the family, or the one used in its place; none when the list
    // holds neither.
    void selectFamily(const QString& family);
    void applySample();
};

} // namespace arq::wizard
