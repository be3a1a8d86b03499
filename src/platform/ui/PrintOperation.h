#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/ui/PrintInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Graphics;
class View;

// Prints a view: splits its bounds into pages of the paper's imageable area (or the pages the view
// reports) and draws each into a PDF through cairo. Headless, or when the print panel is not shown,
// the PDF is the job: a Save disposition writes it to the print info's save path and every run keeps it
// in pdfData(). With a windowing backend and the print panel shown, the system's print dialog prints it.
class PrintOperation {
public:
    static std::shared_ptr<PrintOperation> printOperationWithView(std::shared_ptr<View> view,
                                                                  PrintInfo info = PrintInfo::sharedPrintInfo());
    // An operation that writes the part `rect` of the view, unpaginated, as a one-page PDF.
    static std::shared_ptr<PrintOperation> PDFOperationWithView(std::shared_ptr<View> view, const Rect& rect,
                                                                const std::string& path);

    const std::shared_ptr<View>& view() const { return m_view; }
    PrintInfo& printInfo() { return m_info; }
    bool showsPrintPanel() const { return m_showsPrintPanel; }
    void setShowsPrintPanel(bool shows) { m_showsPrintPanel = shows; }
    bool showsProgressPanel() const { return m_showsProgressPanel; }
    void setShowsProgressPanel(bool shows) { m_showsProgressPanel = shows; }
    const std::string& jobTitle() const { return m_jobTitle; }
    void setJobTitle(std::string title) { m_jobTitle = std::move(title); }

    // The pages' rects in the view's bounds coordinates, in printing order.
    std::vector<Rect> pageRects() const;
    // Draws page `index` (from 0) into a context whose user space is a y-up page of the paper size.
    void drawPage(Graphics& graphics, size_t index) const;

    // Runs the job; false when cancelled or the output cannot be written.
    bool runOperation(Error* error = nullptr);
    const Data& pdfData() const { return m_pdf; }
    // The operation running on this thread; null outside runOperation.
    static PrintOperation* currentOperation();

    // Renders the PDF of every page.
    Data makePDF() const;

private:
    PrintOperation(std::shared_ptr<View> view, PrintInfo info) : m_view(std::move(view)), m_info(std::move(info)) {}
    double pageScale() const;

    std::shared_ptr<View> m_view;
    PrintInfo m_info;
    std::optional<Rect> m_singleRect;
    bool m_showsPrintPanel = true;
    bool m_showsProgressPanel = true;
    std::string m_jobTitle;
    Data m_pdf;
};

} // namespace platform
