#pragma once

#include "platform/foundation/Geometry.h"

#include <memory>

class QXDocumentNode;
class QXGanttView;
namespace platform {
class Graphics;
class View;
struct Error;
} // namespace platform

// A project document's whole Gantt chart laid out off-screen with its time-scale header above the rows, as the
// window shows it, for pictures and printing.
class QXGanttPicture {
public:
    // Null with the reason when the document is no project or its dates lie outside 1984 to 2049.
    static std::unique_ptr<QXGanttPicture> withDocument(const std::shared_ptr<QXDocumentNode>& document,
                                                        platform::Error* error = nullptr);
    ~QXGanttPicture();
    QXGanttPicture(const QXGanttPicture&) = delete;
    QXGanttPicture& operator=(const QXGanttPicture&) = delete;

    // Header height plus rows, by the chart's width.
    platform::Size size() const;
    // Draws on a white ground into the current user space, y up with the picture's bottom-left corner at the origin.
    void draw(platform::Graphics& graphics) const;
    QXGanttView& view() const { return *m_view; }
    // Where a point of the chart view lies in the picture (y up).
    platform::Point pictureLocationOfChartPoint(platform::Point point) const;

private:
    QXGanttPicture() = default;

    std::shared_ptr<platform::View> m_container;
    std::shared_ptr<QXGanttView> m_view;
};
