/*
 * Prints one layout of a document to PDF without a window, standing in as the controller that the
 * printing views ask for their document, layout and paper. makePDF gets the printing view, whose
 * setup calls back here for the document print view, and a print operation with its panels
 * switched off then turns it into bytes. Views are built on first request and shared by later
 * calls.
 */
#include "views/QXPrintJob.h"

#include "model/QXDocumentNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/PrintOperation.h"
#include "utilities/HSTableHeaderView.h"
#include "views/QXDocumentPrintView.h"
#include "views/QXOutlineMapView.h"
#include "views/QXPrintingView.h"

namespace {

// A function-local static is constructed on first use, so a registration made during another
// unit's static initialization finds it ready.
QXPrintJob::ChartMaker& chartMaker() {
    static QXPrintJob::ChartMaker maker;
    return maker;
}

} // namespace

void QXPrintJob::setGanttChartMaker(ChartMaker maker) {
    chartMaker() = std::move(maker);
}

QXPrintJob::QXPrintJob(std::shared_ptr<QXDocumentNode> document, int layout, platform::PrintInfo info)
    : m_document(std::move(document)), m_layout(layout), m_info(std::move(info)) {}

QXPrintJob::~QXPrintJob() {
    // The printing view is shared and may outlive the job, so its pointer back here is cleared
    // first, which also ends its observing of the document.
    if (m_printingView)
        m_printingView->setController(nullptr);
    if (m_outline)
        m_outline->detachFromController();
    if (auto* header = dynamic_cast<platform::TableHeaderView*>(m_header.get()))
        header->setTableView(nullptr);
    platform::RunLoop::main().cancelPreviousPerformRequests(m_outline.get());
}

QXDocumentPrintView* QXPrintJob::documentPrintView() {
    if (!m_documentPrintView) {
        m_documentPrintView = std::make_shared<QXDocumentPrintView>(*this);
        m_documentPrintView->observeDocument();
    }
    m_documentPrintView->setCurrentDocumentLayout(m_layout);
    return m_documentPrintView.get();
}

QXPrintingView* QXPrintJob::printingView() {
    if (!m_printingView) {
        m_printingView = std::make_shared<QXPrintingView>();
        // The controller goes in before the layout, because setDocumentLayout reads the document
        // through it and returns early without one.
        m_printingView->setController(this);
        m_printingView->setDocumentLayout(m_layout);
    }
    return m_printingView.get();
}

std::vector<std::shared_ptr<platform::View>> QXPrintJob::viewsForDocumentLayout(int layout) {
    if (layout != 3 && layout != 7)
        return {};
    if (!m_outline) {
        m_outline = std::make_shared<QXOutlineMapView>();
        m_outline->setLayoutName(layout == 3 ? "outline" : "gantt");
        auto header = std::make_shared<HSTableHeaderView>(platform::Rect{0, 0, 100, 28});
        header->setTableView(m_outline.get());
        m_header = header;
        m_outline->attachToController(*this);
        platform::RunLoop::main().runUntilIdle();
        m_outline->loadColumns();
        // The columns must be loaded and sized before the outline's width is copied to the header,
        // or the header would keep its initial width of 100.
        m_outline->sizeToFitWidthOfAllColumns();
        auto frame = header->frame();
        frame.size.width = m_outline->frame().width();
        header->setFrame(frame);
    }
    if (layout == 7 && !m_chart && chartMaker())
        m_chart = chartMaker()(m_document);
    if (layout == 7 && m_chart)
        return {m_outline, m_chart};
    return {m_outline};
}

platform::Data QXPrintJob::makePDF() {
    auto* printing = printingView();
    auto view = std::static_pointer_cast<platform::View>(printing->shared_from_this());
    auto operation = platform::PrintOperation::printOperationWithView(view, printing->printInfo());
    operation->setShowsPrintPanel(false);
    operation->setShowsProgressPanel(false);
    return operation->makePDF();
}

bool QXPrintJob::writePDF(const std::string& path, platform::Error* error) {
    return makePDF().writeToFile(path, true, error);
}
