/*
 * Draws a layout context into a view and makes PDF data of a chosen part.
 */
#include "views/QXDrawContextView.h"

#include "canvas/QXLayoutContext.h"
#include "platform/graphics/Graphics.h"

void QXDrawContextView::drawRect(const platform::Rect& dirtyRect) {
    if (m_layoutContext)
        m_layoutContext->drawRect(dirtyRect);
}

platform::Data QXDrawContextView::dataWithPDFInsideRect(const platform::Rect& rect) {
    auto graphics = platform::Graphics::pdfWithData(rect.size);
    graphics->setDrawingToScreen(false);
    {
        platform::Graphics::CurrentScope scope(*graphics);
        // Brings the rectangle's corner to the page origin: a part at (200, 50) is drawn from (0,
        // 0).
        graphics->translate(-rect.minX(), -rect.minY());
        drawContents(*graphics, rect);
    }
    return graphics->finish();
}
