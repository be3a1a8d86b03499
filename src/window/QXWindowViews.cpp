/*
 * Answers the questions of document views, mostly by passing each call on to the window
 * controller, which holds the document, selection and printing views. The makers that
 * registerViewMakers installs receive a controller when they run and hand its viewsBridge to the
 * view they build. viewsForDocumentLayout goes the other way: it asks the controller for those
 * outline views and collects what a layout prints. The one result kept here between calls is the
 * Gantt chart.
 */
#include "window/QXWindowViews.h"

#include "document/QXDocument.h"
#include "exporting/QXGanttPrintChart.h"
#include "platform/ui/DocumentController.h"
#include "views/QXDocumentPrintView.h"
#include "views/QXOutlineMapView.h"
#include "views/QXOutlineScrollView.h"
#include "views/QXPrintLayoutView.h"
#include "views/QXPrintingView.h"
#include "window/QXWindowController.h"

#include <mutex>

void QXWindowViews::registerViewMakers() {
    static std::once_flag once;
    std::call_once(once, [] {
        using Kind = QXWindowController::ViewKind;
        // One maker serves all three outline kinds; the kind it is called with only picks the
        // layout name given to the scroll view.
        auto outline = [](QXWindowController& controller, Kind kind) -> std::shared_ptr<platform::View> {
            return std::make_shared<QXOutlineScrollView>(controller.viewsBridge(),
                                                         QXWindowController::layoutNameForViewKind(kind));
        };
        for (Kind kind : {Kind::Outline, Kind::GanttOutline, Kind::TimeOutline})
            QXWindowController::setViewMaker(kind, outline);
        QXWindowController::setViewMaker(Kind::PrintLayout, [](QXWindowController& controller, Kind) {
            return std::make_shared<QXPrintLayoutView>(&controller.viewsBridge());
        });
    });
}

QXDocumentNode* QXWindowViews::documentNode() const {
    return m_controller.documentNode();
}

QXMapViewHost* QXWindowViews::mapViewHost() {
    return &m_controller;
}

int QXWindowViews::documentLayout() const {
    return m_controller.documentLayout();
}

QXSelection::Ptr QXWindowViews::selection() {
    return m_controller.selection();
}

void QXWindowViews::setSelection(QXSelection::Ptr selection) {
    m_controller.setSelection(std::move(selection));
}

void QXWindowViews::performCommand(const std::string& action, platform::UserInterfaceItem* sender) {
    m_controller.performAction(action, sender);
}

// Documents of another class, and those without a node, are skipped; the rest keep the order of
// the document controller.
std::vector<std::shared_ptr<QXDocumentNode>> QXWindowViews::openDocumentNodes() const {
    std::vector<std::shared_ptr<QXDocumentNode>> nodes;
    for (const auto& document : platform::DocumentController::sharedDocumentController().documents())
        if (auto* qx = dynamic_cast<QXDocument*>(document.get()); qx && qx->documentNode())
            nodes.push_back(qx->documentNode());
    // The window's own document may be absent from that list, so it is added at the end if not
    // found. With nodes A and B, own node B leaves A, B and own node C gives A, B, C.
    if (auto* own = m_controller.qxDocument(); own && own->documentNode())
        if (std::find(nodes.begin(), nodes.end(), own->documentNode()) == nodes.end())
            nodes.push_back(own->documentNode());
    return nodes;
}

QXPrintingView* QXWindowViews::printingView() {
    return m_controller.qxPrintingView().get();
}

QXDocumentPrintView* QXWindowViews::documentPrintView() {
    return m_controller.documentPrintView();
}

std::vector<std::shared_ptr<platform::View>> QXWindowViews::viewsForDocumentLayout(int layout) {
    using Kind = QXWindowController::ViewKind;
    std::vector<std::shared_ptr<platform::View>> views;
    auto outlineOf = [&](Kind kind) {
        // An empty slot or a view of another class fails the cast and adds nothing, so callers
        // can't count on a fixed number of views.
        if (auto* scroll = dynamic_cast<QXOutlineScrollView*>(m_controller.viewOfKind(kind).get()))
            views.push_back(scroll->sharedOutlineView());
    };
    if (layout == QXLayoutOutline) {
        outlineOf(Kind::Outline);
    } else if (layout == QXLayoutGantt) {
        outlineOf(Kind::GanttOutline);
        auto* node = m_controller.documentNode();
        // The chart is reused while the controller reports the same node, and built anew on the
        // first request or when the node differs.
        if (node && (!m_ganttChart || m_ganttChartDocument != node)) {
            m_ganttChart =
                std::make_shared<QXGanttPrintChart>(std::static_pointer_cast<QXDocumentNode>(node->shared_from_this()));
            m_ganttChartDocument = node;
        }
        // Without a node an older chart may still be held, but it is left out of the result.
        if (node)
            views.push_back(m_ganttChart);
    }
    return views;
}

std::optional<platform::Image> QXWindowViews::printLogoImage() const {
    return m_controller.printLogoImage();
}

platform::PrintInfo QXWindowViews::documentPrintInfo() const {
    if (auto* document = m_controller.qxDocument())
        return document->printInfo();
    return platform::PrintInfo::sharedPrintInfo();
}
