#pragma once

#include "views/QXWindowControlling.h"

class QXWindowController;

// What the document views ask of a window, answered by its controller.
class QXWindowViews : public QXWindowControlling {
public:
    explicit QXWindowViews(QXWindowController& controller) : m_controller(controller) {}

    // Registers the outline and print layout views with the window controller's view slots (once).
    static void registerViewMakers();

    QXDocumentNode* documentNode() const override;
    int documentLayout() const override;
    QXSelection::Ptr selection() override;
    void setSelection(QXSelection::Ptr selection) override;
    void performCommand(const std::string& action, platform::UserInterfaceItem* sender = nullptr) override;
    std::vector<std::shared_ptr<QXDocumentNode>> openDocumentNodes() const override;
    QXPrintingView* printingView() override;
    QXDocumentPrintView* documentPrintView() override;
    std::vector<std::shared_ptr<platform::View>> viewsForDocumentLayout(int layout) override;
    platform::PrintInfo documentPrintInfo() const override;
    std::optional<platform::Image> printLogoImage() const override;

    QXMapViewHost* mapViewHost() override;

private:
    QXWindowController& m_controller;
    // The chart the Gantt layout prints beside its task table, for the document it was made for.
    std::shared_ptr<platform::View> m_ganttChart;
    const QXDocumentNode* m_ganttChartDocument = nullptr;
};
