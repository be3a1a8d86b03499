#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/PrintInfo.h"
#include "views/QXWindowControlling.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXOutlineMapView;

// The print pipeline of a document without a window: the printing view and the document print view of one
// layout, with an outline of its own for the outline layouts. It prints the layout's poster as the window
// would, to a PDF.
class QXPrintJob : public QXWindowControlling {
public:
    // The layout by number (0..7).
    QXPrintJob(std::shared_ptr<QXDocumentNode> document, int layout, platform::PrintInfo info);
    ~QXPrintJob() override;

    QXDocumentNode* documentNode() const override { return m_document.get(); }
    int documentLayout() const override { return m_layout; }
    QXSelection::Ptr selection() override { return m_selection; }
    void setSelection(QXSelection::Ptr selection) override { m_selection = std::move(selection); }
    QXPrintingView* printingView() override;
    QXDocumentPrintView* documentPrintView() override;
    std::vector<std::shared_ptr<platform::View>> viewsForDocumentLayout(int layout) override;
    platform::PrintInfo documentPrintInfo() const override { return m_info; }
    std::optional<platform::Image> printLogoImage() const override { return m_logo; }
    // The logo printed where the layout's print settings show one.
    void setPrintLogoImage(std::optional<platform::Image> logo) { m_logo = std::move(logo); }

    // Makes the chart printed beside the Gantt layout's task table; the subsystem that draws charts registers it.
    using ChartMaker = std::function<std::shared_ptr<platform::View>(const std::shared_ptr<QXDocumentNode>&)>;
    static void setGanttChartMaker(ChartMaker maker);

    // The PDF of every page of the poster, written atomically.
    bool writePDF(const std::string& path, platform::Error* error = nullptr);
    // The PDF bytes of every page.
    platform::Data makePDF();

private:
    std::shared_ptr<QXDocumentNode> m_document;
    int m_layout;
    platform::PrintInfo m_info;
    QXSelection::Ptr m_selection;
    std::shared_ptr<QXPrintingView> m_printingView;
    std::shared_ptr<QXDocumentPrintView> m_documentPrintView;
    std::shared_ptr<QXOutlineMapView> m_outline;
    std::shared_ptr<platform::View> m_header;
    std::shared_ptr<platform::View> m_chart;
    std::optional<platform::Image> m_logo;
};
