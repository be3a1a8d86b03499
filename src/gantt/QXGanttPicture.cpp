/*
 * Lays out a project's chart in views of its own and draws them, header included, into a given
 * graphics context. withDocument does all the building: it checks the document, loads the chart,
 * then stacks header and chart in a flipped container. The other methods read that finished
 * layout.
 */
#include "gantt/QXGanttPicture.h"

#include "gantt/QXGanttHeaderView.h"
#include "gantt/QXGanttView.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "utilities/QuennixErrors.h"

namespace {

// A flipped frame for the header above the chart.
class Container : public platform::View {
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

} // namespace

std::unique_ptr<QXGanttPicture> QXGanttPicture::withDocument(const std::shared_ptr<QXDocumentNode>& document,
                                                             platform::Error* error) {
    if (!document || !document->project()) {
        if (error)
            *error = errorWithFailureReason("the document is not a project; a Gantt chart shows project documents");
        return nullptr;
    }
    std::unique_ptr<QXGanttPicture> picture(new QXGanttPicture);
    picture->m_view = std::make_shared<QXGanttView>(platform::Rect{0, 0, 1, 1});
    picture->m_view->setNeededForPrinting(true);
    picture->m_view->attachToDocument(document);
    picture->m_view->reloadData();
    // Drops requests the loading left on the run loop, so that none changes the layout later. The
    // same is done below after the views have been moved.
    platform::RunLoop::main().cancelPreviousPerformRequests(picture->m_view.get());
    if (!picture->m_view->isReloaded()) {
        if (error)
            *error = errorWithFailureReason("the project's dates lie outside the years 1984 to 2049");
        return nullptr;
    }
    auto& view = *picture->m_view;
    const double header = view.headerHeight();
    // Read after reloadData, since the view was created with a frame of one point.
    const platform::Size chart = view.frame().size;
    picture->m_container = std::make_shared<Container>(platform::Rect{0, 0, chart.width, header + chart.height});
    auto headerView = std::static_pointer_cast<platform::View>(view.headerView()->shared_from_this());
    headerView->setFrame({0, 0, chart.width, header});
    picture->m_container->addSubview(headerView);
    picture->m_container->addSubview(picture->m_view);
    view.setFrameOrigin({0, header});
    platform::RunLoop::main().cancelPreviousPerformRequests(picture->m_view.get());
    return picture;
}

// Requests are cancelled by the view's address, so this has to happen while the view is still
// alive.
QXGanttPicture::~QXGanttPicture() {
    if (!m_view)
        return;
    platform::RunLoop::main().cancelPreviousPerformRequests(m_view.get());
    m_view->detachFromController();
}

platform::Size QXGanttPicture::size() const {
    return m_container ? m_container->frame().size : platform::Size{};
}

void QXGanttPicture::draw(platform::Graphics& graphics) const {
    const platform::Rect all{{0, 0}, size()};
    platform::Graphics::StateGuard guard(graphics);
    graphics.setFillColor(platform::Color::whiteColor());
    graphics.fillRect(all);
    m_container->drawHierarchy(graphics, all);
}

platform::Point QXGanttPicture::pictureLocationOfChartPoint(platform::Point point) const {
    // Turns y down from the chart's top into y up from the picture's bottom: with a header of 40
    // and a picture 240 high, chart y 10 becomes 240 - (10 + 40) = 190.
    return {point.x, size().height - (point.y + m_view->headerHeight())};
}
