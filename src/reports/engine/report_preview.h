#pragma once
// The modeless print preview of a laid-out report: page navigation, zoom,
// print and save as PDF. It draws only the page on view, so a report of
// thousands of pages opens at once. A report still being laid out shows its
// first page as soon as that page is laid out; the rest is laid out a share
// at a time while the window runs, and the number of pages, the "%P" codes
// and the totals appear when it is done. Printing, saving and the document
// wait for the whole layout. One preview per report: showing a report
// whose preview is open puts the new pages into that window.
#include "reports/engine/report_layout.h"
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;

namespace arq::report {

class PageView;

class ReportPreview : public QWidget {
    Q_OBJECT
public:
    ~ReportPreview() override;

    // Shows the document in the preview of its report (by the report's
    // name), opening one when none is open, and brings it to the front.
    static ReportPreview* showDocument(std::shared_ptr<const ReportDocument> doc);
    // The same for a report being laid out: shown with its first page laid out.
    static ReportPreview* showDocument(std::unique_ptr<ReportLayout> layout);
    // The open preview of the named report, or nullptr.
    static ReportPreview* openPreview(const QString& reportName);

    // The whole document: lays out every row left first.
    const ReportDocument& document();
    std::shared_ptr<const ReportDocument> documentPtr();
    // Whether every row is laid out.
    bool layoutComplete() const { return m_doc->complete; }

    int currentPage() const { return m_page; }   // 0-based
    void setCurrentPage(int page);
    // Zoom: a factor (1.0 = actual size), or 0 to fit the whole page, -1 to
    // fit the width. A fitting zoom follows the room the window gives the page.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // The scale at which the page is drawn now (screen pixels per twip).
    double effectiveScale() const;

    // The toolbar's commands. Each returns false, touching nothing, when the
    // window is closed and destroyed while its dialog is open.
    bool printReport();
    bool saveAsPdf();   // asks for the file through the prompt seam

    QToolButton* cmdFirst = nullptr;
    QToolButton* cmdPrevious = nullptr;
    QSpinBox* txtPage = nullptr;
    QLabel* lblPageCount = nullptr;
    QToolButton* cmdNext = nullptr;
    QToolButton* cmdLast = nullptr;
    QComboBox* cmbZoom = nullptr;
    QToolButton* cmdPrint = nullptr;
    QToolButton* cmdSavePdf = nullptr;
    QToolButton* cmdClose = nullptr;

    // How many pages were drawn on the screen so far (each paint of a page counts).
    int pagesDrawn() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit ReportPreview(std::shared_ptr<const ReportDocument> doc);
    // The one way a document reaches a preview: into the open preview of its
    // report or a new one, shown at its first page.
    static ReportPreview* showDocument(std::shared_ptr<const ReportDocument> doc,
                                      std::unique_ptr<ReportLayout> layout);
    // Takes the document (and its layout while rows are left), shows its
    // first page and starts laying out the rest.
    void showFirstPage(std::shared_ptr<const ReportDocument> doc, std::unique_ptr<ReportLayout> layout);
    void refresh();
    void layoutSome();
    // Lays rows out until the page (0-based) is finished or none are left.
    void layoutThrough(int page);
    void layoutDone();
    void updateNavigation();
    std::shared_ptr<const ReportDocument> m_doc;
    std::unique_ptr<ReportLayout> m_layout;   // while rows are left to lay out
    QTimer* m_layoutTimer = nullptr;
    QScrollArea* m_scroll = nullptr;
    PageView* m_view = nullptr;
    int m_page = -1;   // none shown yet
    double m_zoom = -1;
};

} // namespace arq::report
