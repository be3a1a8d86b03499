/*
 * Sets up the window's print views and passes printing commands on to them. The views are built on
 * first use, share one bridge object to the controller, and are brought to the current layout at
 * each request. Without a document there is no print view, and the commands then do nothing. The
 * printing area belongs to the print layout preview instead, which is used only if the window has
 * one.
 */
#include "exporting/QXMapPreview.h"
#include "views/QXDocumentPrintView.h"
#include "views/QXPrintLayoutView.h"
#include "views/QXPrintingView.h"
#include "window/QXWindowController.h"
#include "window/QXWindowViews.h"

QXWindowControlling& QXWindowController::viewsBridge() {
    // Created once and then shared by the print views and picture rendering. It is built on this
    // controller, so it must not be used after the controller is gone.
    if (!m_viewsBridge)
        m_viewsBridge = std::make_shared<QXWindowViews>(*this);
    return *m_viewsBridge;
}

QXDocumentPrintView* QXWindowController::documentPrintView() {
    if (!documentNode())
        return nullptr;
    // Observation starts together with creation, so repeated calls do not register the view again.
    if (!m_documentPrintView) {
        m_documentPrintView = std::make_shared<QXDocumentPrintView>(viewsBridge());
        m_documentPrintView->observeDocument();
    }
    // Outside the range from mind map to Gantt, the view keeps the layout it was last given. The
    // test relies on the order of the layout constants.
    if (m_documentLayout >= QXLayoutMindMap && m_documentLayout <= QXLayoutGantt)
        m_documentPrintView->setCurrentDocumentLayout(m_documentLayout);
    return m_documentPrintView.get();
}

std::shared_ptr<QXPrintingView> QXWindowController::qxPrintingView() {
    if (!documentNode())
        return nullptr;
    if (!m_printingView) {
        m_printingView = std::make_shared<QXPrintingView>();
        m_printingView->setController(&viewsBridge());
    }
    // When the window shows something outside the printable range, such as the print layout
    // itself, the layout kept in m_printReturnLayout is printed.
    const int layout = m_documentLayout >= QXLayoutMindMap && m_documentLayout <= QXLayoutGantt ? m_documentLayout
                                                                                                : m_printReturnLayout;
    // The layout is set only when the view has no layout node yet or shows another layout; an
    // unchanged one is left as it is.
    if (!m_printingView->layoutNode() || m_printingView->documentLayout() != layout)
        m_printingView->setDocumentLayout(layout);
    return m_printingView;
}

std::shared_ptr<platform::View> QXWindowController::printingView() {
    return qxPrintingView();
}

void QXWindowController::preparePrintInfo(platform::PrintInfo& info) {
    auto printing = qxPrintingView();
    if (!printing)
        return;
    // The poster's pages are the printing view's own: its orientation, at their size.
    const auto& own = printing->printInfo();
    info.setOrientation(own.orientation());
    // A scale of 1 with clipping on both axes leaves the page division to the printing view, so
    // the print system neither shrinks the poster nor adds pages.
    info.setScalingFactor(1);
    info.setHorizontalPagination(platform::PrintInfo::Pagination::Clip);
    info.setVerticalPagination(platform::PrintInfo::Pagination::Clip);
}

void QXWindowController::printActualSize() {
    if (auto printing = qxPrintingView())
        printing->actualSize();
}

void QXWindowController::printScaleToFitPages() {
    if (auto printing = qxPrintingView())
        printing->scaleToFitPages();
}

void QXWindowController::reloadPrintInfo() {
    if (auto printing = qxPrintingView())
        printing->reloadPrintInfo();
}

namespace {

QXPrintLayoutView* printLayoutViewOf(QXWindowController& controller) {
    // Asks whether the view exists before fetching it; callers must handle null.
    return controller.hasViewOfKind(QXWindowController::ViewKind::PrintLayout)
               ? dynamic_cast<QXPrintLayoutView*>(controller.printLayoutView().get())
               : nullptr;
}

} // namespace

int64_t QXWindowController::printingArea() {
    auto* preview = printLayoutViewOf(*this);
    return preview ? preview->printingArea() : 0;
}

void QXWindowController::setPrintingArea(int64_t area) {
    // Without a preview the value is dropped, and printingArea goes on answering 0.
    if (auto* preview = printLayoutViewOf(*this))
        preview->setPrintingArea(int(area));
}

bool QXWindowController::printingAreaEnabled() {
    auto* preview = printLayoutViewOf(*this);
    return preview && preview->printingAreaEnabled();
}

void QXWindowController::setPrintLogoImage(const platform::Image& image) {
    m_printLogoImage = image;
    // The image is kept in any case, but only views that already exist are redrawn. Going through
    // qxPrintingView here could build one just for this.
    if (m_printingView)
        m_printingView->setNeedsDisplay(true);
    if (auto* preview = printLayoutViewOf(*this))
        preview->setNeedsDisplay(true);
}

std::optional<platform::Image> QXWindowController::imageForOutline(platform::Size maximum) {
    // Gives a picture only while the outline is the current layout; imageForGantt follows the same
    // rule for its own layout.
    if (m_documentLayout != QXLayoutOutline)
        return std::nullopt;
    return QXMapPreview::printPicture(viewsBridge(), maximum);
}

std::optional<platform::Image> QXWindowController::imageForGantt(platform::Size maximum) {
    if (m_documentLayout != QXLayoutGantt)
        return std::nullopt;
    return QXMapPreview::printPicture(viewsBridge(), maximum);
}
