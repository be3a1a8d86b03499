/*
 * Draws a document's Gantt chart for printing from a cached off-screen picture. prepareForPrinting
 * builds or renews that picture and sizes the view to it; drawRect then paints whatever picture is
 * held, so preparation must come first.
 */
#include "exporting/QXGanttPrintChart.h"

#include "gantt/QXGanttPicture.h"
#include "gantt/QXGanttView.h"
#include "model/QXDocumentNode.h"
#include "platform/graphics/Graphics.h"
#include "views/QXPrintJob.h"

#include <mutex>

QXGanttPrintChart::QXGanttPrintChart(const std::shared_ptr<QXDocumentNode>& document)
    : platform::View(platform::Rect{}), m_document(document) {}

QXGanttPrintChart::~QXGanttPrintChart() = default;

void QXGanttPrintChart::registerWithPrintJobs() {
    static std::once_flag once;
    std::call_once(once, [] {
        QXPrintJob::setGanttChartMaker([](const std::shared_ptr<QXDocumentNode>& document) {
            return std::make_shared<QXGanttPrintChart>(document);
        });
    });
}

void QXGanttPrintChart::prepareForPrinting() {
    // A chart that heard of a change (or reloaded since) is laid out anew: its frame follows the rows and dates.
    if (!m_picture || m_picture->view().isReloadPending() || m_picture->view().reloadCount() != m_reloadCount) {
        m_picture.reset();
        // The document is held weakly: once it is gone there is no picture, the frame is empty and
        // drawRect paints nothing.
        if (auto document = m_document.lock())
            m_picture = QXGanttPicture::withDocument(document);
        // Remembered after the build, so a later reload shows as a different count.
        m_reloadCount = m_picture ? m_picture->view().reloadCount() : 0;
    }
    setFrame({{0, 0}, m_picture ? m_picture->size() : platform::Size{}});
}

void QXGanttPrintChart::drawRect(const platform::Rect&) {
    auto* graphics = platform::Graphics::current();
    if (!graphics || !m_picture)
        return;
    // The picture draws with y up from its bottom-left corner.
    platform::Graphics::StateGuard guard(*graphics);
    const bool flipped = graphics->isFlipped();
    // Maps picture y to height - y: at height 200, the picture's top edge, y = 200, lands at 0.
    graphics->translate(0, m_picture->size().height);
    graphics->scale(1, -1);
    graphics->setFlipped(false);
    m_picture->draw(*graphics);
    graphics->setFlipped(flipped);
}
