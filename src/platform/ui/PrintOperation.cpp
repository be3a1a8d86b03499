/*
 * Turns a view into printed pages: it works out which rectangles of the view make up the pages,
 * draws them into a PDF, then keeps or saves the result, or hands the job to the print dialog.
 * runOperation calls makePDF, which takes the page list from pageRects and calls drawPage for each
 * index. Layout and drawing both use pageScale, so they agree. Nothing is cached between these
 * calls, so the view and print info must stay unchanged while a job is drawn.
 */
#include "platform/ui/PrintOperation.h"

#include "platform/graphics/Graphics.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

#include <cmath>

namespace platform {

namespace {
thread_local PrintOperation* s_current = nullptr;
} // namespace

std::shared_ptr<PrintOperation> PrintOperation::printOperationWithView(std::shared_ptr<View> view, PrintInfo info) {
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<PrintOperation>(new PrintOperation(std::move(view), std::move(info)));
}

std::shared_ptr<PrintOperation> PrintOperation::PDFOperationWithView(std::shared_ptr<View> view, const Rect& rect,
                                                                     const std::string& path) {
    PrintInfo info;
    info.setPaperSize(rect.size);
    info.setLeftMargin(0);
    info.setRightMargin(0);
    info.setTopMargin(0);
    info.setBottomMargin(0);
    info.setJobDisposition(PrintInfo::JobDisposition::Save);
    info.setSavePath(path);
    // The operation keeps its own copy of the info, so the settings above must be complete before
    // this call.
    auto operation = printOperationWithView(std::move(view), info);
    operation->m_singleRect = rect;
    operation->m_showsPrintPanel = false;
    operation->m_showsProgressPanel = false;
    return operation;
}

PrintOperation* PrintOperation::currentOperation() {
    return s_current;
}

double PrintOperation::pageScale() const {
    double scale = m_info.scalingFactor();
    if (!m_view || m_singleRect)
        return scale;
    Rect area = m_info.imageablePageBounds();
    Rect bounds = m_view->bounds();
    // Fit only ever shrinks: a view 1000 wide on an area 500 wide goes from scale 1 to 0.5. The
    // height test below starts from that reduced scale, so the result satisfies both directions.
    if (m_info.horizontalPagination() == PrintInfo::Pagination::Fit && bounds.width() * scale > area.width())
        scale = area.width() / bounds.width();
    if (m_info.verticalPagination() == PrintInfo::Pagination::Fit && bounds.height() * scale > area.height())
        scale = std::min(scale, area.height() / bounds.height());
    return scale;
}

std::vector<Rect> PrintOperation::pageRects() const {
    if (!m_view)
        return {};
    if (m_singleRect)
        return {*m_singleRect};
    // The range includes both ends, so 1 to 3 gives three rects, and drawPage's index 0 is then
    // page 1. A range whose end precedes its start gives no pages.
    if (auto range = m_view->knowsPageRange()) {
        std::vector<Rect> pages;
        for (int64_t page = range->first; page <= range->second; ++page)
            pages.push_back(m_view->rectForPage(page));
        return pages;
    }
    Rect bounds = m_view->bounds();
    Rect area = m_info.imageablePageBounds();
    double scale = pageScale();
    double pageW = area.width() / scale, pageH = area.height() / scale;
    auto count = [](double total, double page, PrintInfo::Pagination mode) {
        if (mode != PrintInfo::Pagination::Auto || total <= page)
            return size_t(1);
        // A total of 1000 over pages of 400 is 2.5, hence 3 pages. The small subtraction stops a
        // rounding error just above a whole number from adding an empty page.
        return size_t(std::ceil(total / page - 1e-9));
    };
    size_t columns = count(bounds.width(), pageW, m_info.horizontalPagination());
    size_t rows = count(bounds.height(), pageH, m_info.verticalPagination());
    std::vector<Rect> pages;
    // Rows run from the top of the view down: the top is maxY unless the view is flipped.
    for (size_t row = 0; row < rows; ++row) {
        for (size_t column = 0; column < columns; ++column) {
            double x = bounds.minX() + column * pageW;
            double w = std::min(pageW, bounds.maxX() - x);
            double h, y;
            if (m_view->isFlipped()) {
                y = bounds.minY() + row * pageH;
                h = std::min(pageH, bounds.maxY() - y);
            } else {
                // With bounds from 0 to 1000 and pageH 400, the rows cover 600 to 1000, 200 to
                // 600, and a shorter last one from 0 to 200.
                double top = bounds.maxY() - row * pageH;
                h = std::min(pageH, top - bounds.minY());
                y = top - h;
            }
            pages.push_back({x, y, w, h});
        }
    }
    return pages;
}

void PrintOperation::drawPage(Graphics& graphics, size_t index) const {
    auto pages = pageRects();
    if (!m_view || index >= pages.size())
        return;
    Rect page = pages[index];
    Rect area = m_info.imageablePageBounds();
    double scale = pageScale();
    double w = page.width() * scale, h = page.height() * scale;
    double x = area.minX() + (m_info.isHorizontallyCentered() ? (area.width() - w) / 2 : 0);
    // Pages sit at the top of the area unless centred.
    double y = area.maxY() - h - (m_info.isVerticallyCentered() && pages.size() == 1 ? (area.height() - h) / 2 : 0);
    // The single rect fills its paper from the origin, so margins and centring do not apply.
    if (m_singleRect) {
        x = 0;
        y = 0;
    }
    Graphics::CurrentScope scope(graphics);
    Graphics::StateGuard guard(graphics);
    graphics.setDrawingToScreen(false);
    graphics.translate(x, y);
    graphics.scale(scale, scale);
    // The page context is y-up, so a flipped view is mirrored within the page's height: its minY
    // lands at the top and its maxY at 0.
    if (m_view->isFlipped()) {
        graphics.translate(0, page.height());
        graphics.scale(1, -1);
        graphics.translate(-page.minX(), -page.minY());
    } else {
        graphics.translate(-page.minX(), -page.minY());
    }
    m_view->drawContents(graphics, page);
}

Data PrintOperation::makePDF() const {
    auto pages = pageRects();
    auto graphics = Graphics::pdfWithData(m_info.paperSize());
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            graphics->showPage();
        drawPage(*graphics, i);
    }
    return graphics->finish();
}

bool PrintOperation::runOperation(Error* error) {
    if (!m_view) {
        setError(error, Error(GraphicsErrorDomain, 1, "There is nothing to print."));
        return false;
    }
    // Set after the view check; Reset clears it on each return below, including the early ones.
    s_current = this;
    struct Reset {
        ~Reset() { s_current = nullptr; }
    } reset;
    Backend& backend = Application::shared().backend();
    if (m_info.jobDisposition() == PrintInfo::JobDisposition::Cancel)
        return false;
    if (m_showsPrintPanel && !backend.isHeadless() && !Application::shared().hasModalResponder())
        return backend.runPrintDialog(*this);
    // Stored before the save path is checked, so pdfData() holds the pages even when saving fails.
    // The dialog branch above returns without filling it here.
    m_pdf = makePDF();
    if (m_info.jobDisposition() == PrintInfo::JobDisposition::Save) {
        if (m_info.savePath().empty()) {
            setError(error, Error(GraphicsErrorDomain, 2, "The print job has no file to save to."));
            return false;
        }
        return m_pdf.writeToFile(m_info.savePath(), true, error);
    }
    return true;
}

} // namespace platform
