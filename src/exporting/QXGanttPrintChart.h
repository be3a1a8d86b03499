#pragma once

#include "platform/ui/View.h"
#include "views/QXPrintableView.h"

#include <memory>

class QXDocumentNode;
class QXGanttPicture;

// The Gantt chart with its time-scale header above the rows, as one view of the print picture: the whole chart of
// the document laid out off-screen in the time scale the document keeps, so printing never scrolls or resizes the
// window's chart. It lays the chart out again when the document changed since. A document that is no project (or
// whose dates lie outside the chart's years) gives an empty view.
class QXGanttPrintChart : public platform::View, public QXPrintableView {
public:
    explicit QXGanttPrintChart(const std::shared_ptr<QXDocumentNode>& document);
    ~QXGanttPrintChart() override;

    // Lets print jobs without a window print the chart beside the task table (once per process).
    static void registerWithPrintJobs();

    bool isFlipped() const override { return true; }
    void prepareForPrinting() override;
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    std::weak_ptr<QXDocumentNode> m_document;
    std::unique_ptr<QXGanttPicture> m_picture;
    int m_reloadCount = 0;
};
