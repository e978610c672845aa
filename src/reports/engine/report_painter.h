#pragma once
// Draws laid-out pages: on any paint device (a preview widget, an image,
// a printer, a PDF file).
#include "reports/engine/report_layout.h"
#include <QString>

class QPainter;
class QPaintDevice;
class QPrinter;
class QWidget;

namespace arq::report {

// Draws page pageIndex with the painter, whose coordinates are twips from
// the paper's top left corner (see twipsTransform).
void paintPage(QPainter& painter, const ReportDocument& doc, int pageIndex);

// Sets the painter so that one unit is one twip on the device, times zoom.
void useTwips(QPainter& painter, const QPaintDevice& device, double zoom = 1.0);

// Writes every page to a PDF file. False with the reason when the file cannot be written.
bool writePdf(const ReportDocument& doc, const QString& path, QString* error = nullptr);

// Prints the pages the printer's range names (all when none) on a printer
// that is set up; false with the reason when the printer cannot be used.
bool printPages(const ReportDocument& doc, QPrinter& printer, QString* error = nullptr);

// Asks for the printer through the prompt seam (orientation and letter
// paper preset from the report) and prints. False when the user cancels or
// printing fails (the failure is shown). When the window asking is closed
// and destroyed while the dialog is open, nothing is printed (the caller
// keeps the document alive across the call).
bool printWithDialog(const ReportDocument& doc, QWidget* window = nullptr);

} // namespace arq::report
