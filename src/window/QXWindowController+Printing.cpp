#include "views/QXDocumentPrintView.h"
#include "views/QXPrintingView.h"
#include "window/QXWindowController.h"
#include "window/QXWindowViews.h"

QXWindowControlling& QXWindowController::viewsBridge() {
    if (!m_viewsBridge)
        m_viewsBridge = std::make_shared<QXWindowViews>(*this);
    return *m_viewsBridge;
}

QXDocumentPrintView* QXWindowController::documentPrintView() {
    if (!documentNode())
        return nullptr;
    if (!m_documentPrintView) {
        m_documentPrintView = std::make_shared<QXDocumentPrintView>(viewsBridge());
        m_documentPrintView->observeDocument();
    }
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
    const int layout = m_documentLayout >= QXLayoutMindMap && m_documentLayout <= QXLayoutGantt ? m_documentLayout
                                                                                                : m_printReturnLayout;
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
