#include "officexml/QXOfficeExportWindow.h"

#include "canvas/QXLayoutCell.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"

#include <cmath>

QXOfficeExportWindow::QXOfficeExportWindow(std::shared_ptr<QXDocumentNode> document) : m_document(std::move(document)) {}

QXOfficeExportWindow::~QXOfficeExportWindow() {
    if (m_context)
        m_context->invalidate();
}

QXLayoutContext& QXOfficeExportWindow::layoutContext() {
    if (!m_context) {
        m_context = QXLayoutContext::create(m_document, m_document->layoutForName(QXLayoutMindMapName));
        m_context->performLayoutIfNeeded();
    }
    return *m_context;
}

std::shared_ptr<QXStyleNode> QXOfficeExportWindow::styleForNode(QXNode& node) {
    return layoutContext().styleForNode(&node);
}

std::optional<platform::Image> QXOfficeExportWindow::generateMapImageForRootBranch(QXBranchNode&) {
    constexpr double Margin = 20, MaximumPixels = 40e6;
    QXLayoutContext& context = layoutContext();
    platform::Rect all;
    for (auto* cell : context.drawStack())
        all = all.united(cell->convertRectToCell(cell->bounds(), nullptr));
    if (all.isEmpty())
        return std::nullopt;
    all = all.insetBy(-Margin, -Margin).integral();
    if (all.size.width * all.size.height > MaximumPixels)
        return std::nullopt;
    auto bitmap = platform::BitmapImageRep::make(int(all.size.width), int(all.size.height));
    {
        auto graphics = platform::Graphics::withBitmap(bitmap);
        graphics->setDrawingToScreen(false);
        platform::Graphics::CurrentScope scope(*graphics);
        graphics->translate(-all.origin.x, -all.origin.y);
        context.drawRect(all);
    }
    platform::Image image(bitmap->size());
    image.addRepresentation(bitmap);
    return image;
}
