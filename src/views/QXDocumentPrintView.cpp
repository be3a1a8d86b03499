#include "views/QXDocumentPrintView.h"

#include "canvas/QXLayoutContext.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/TableHeaderView.h"
#include "platform/ui/TableView.h"
#include "views/QXOutlineMapView.h"
#include "views/QXPrintableView.h"
#include "views/QXWindowControlling.h"

#include <cmath>
#include <exception>

using platform::Rect;

QXDocumentPrintView::QXDocumentPrintView(QXWindowControlling& controller)
    : platform::View(Rect{}), m_controller(&controller) {}

QXDocumentPrintView::~QXDocumentPrintView() {
    if (m_observed)
        m_observed->removeFromObservers(this);
    dropContext();
}

void QXDocumentPrintView::observeDocument() {
    auto* node = m_controller->documentNode();
    if (!node || m_observed == node)
        return;
    if (m_observed)
        m_observed->removeFromObservers(this);
    m_observed = node;
    node->addToObservers(std::shared_ptr<HSObserver>(std::static_pointer_cast<QXDocumentPrintView>(shared_from_this()),
                                                     static_cast<HSObserver*>(this)));
}

void QXDocumentPrintView::notifiedOfStyleNodeDidChangeProperty(QXStyleNode*, const std::string& key) {
    // The print settings place the picture; they do not change it.
    if (key.rfind("print.", 0) != 0)
        resetPrintImage();
}

void QXDocumentPrintView::notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string& key) {
    resetPrintImage();
    // The focused branch limits what the context lays out: the next picture lays the map out again.
    if (key == "focus")
        dropContext();
}

void QXDocumentPrintView::setFilter(std::shared_ptr<QXFilterNode> filter) {
    if (filter == m_filter)
        return;
    m_filter = std::move(filter);
    dropContext();
    resetPrintImage();
}

void QXDocumentPrintView::dropContext() {
    if (auto context = std::move(m_context))
        context->invalidate();
}

void QXDocumentPrintView::setCurrentDocumentLayout(int layout) {
    if (layout == m_currentDocumentLayout)
        return;
    m_currentDocumentLayout = layout;
    dropContext();
    setViews({});
    m_views.reset();
}

std::string QXDocumentPrintView::mapLayoutName() const {
    switch (m_currentDocumentLayout) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
        return QXDocumentNode::layoutNameForLayout(m_currentDocumentLayout);
    default:
        return {};
    }
}

const std::vector<std::shared_ptr<platform::View>>& QXDocumentPrintView::views() {
    if (!m_views)
        m_views = m_controller->viewsForDocumentLayout(m_currentDocumentLayout);
    return *m_views;
}

void QXDocumentPrintView::setViews(std::vector<std::shared_ptr<platform::View>> views) {
    if (m_views && *m_views == views)
        return;
    resetPrintImage();
    m_views = std::move(views);
}

QXLayoutContext* QXDocumentPrintView::contextForLayoutName(const std::string& name) {
    if (m_context && m_context->layoutNode() && m_context->layoutNode()->layoutName() == name)
        return m_context.get();
    dropContext();
    auto* node = m_controller->documentNode();
    if (!node || name.empty())
        return nullptr;
    m_context = QXLayoutContext::create(std::static_pointer_cast<QXDocumentNode>(node->shared_from_this()),
                                        node->layoutForName(name));
    m_context->setDrawMask(QXDrawMaskPrint);
    if (m_filter)
        m_context->setFilter(m_filter);
    m_context->performLayout();
    return m_context.get();
}

namespace {

// A table as wide as its frame, trimmed to the right edge of its last column when the frame is wider by more than 1.
double printedWidth(platform::TableView& table) {
    double right = 0;
    for (const auto& column : table.tableColumns())
        right += column->width() + table.intercellSpacing().width;
    const double width = table.bounds().width();
    return width > right + 1 ? right : width;
}

} // namespace

Rect QXDocumentPrintView::printFrame() {
    double width = 0, height = 0;
    auto add = [&](const Rect& r) {
        width = std::round(width + r.width());
        height = std::round(std::max(height, r.height()));
    };
    if (auto name = mapLayoutName(); !name.empty()) {
        if (auto* context = contextForLayoutName(name))
            add(context->visibleCellsBounds());
    }
    for (const auto& view : views()) {
        if (auto* printable = dynamic_cast<QXPrintableView*>(view.get()))
            printable->prepareForPrinting();
        if (auto* table = dynamic_cast<platform::TableView*>(view.get())) {
            Rect r = table->bounds();
            if (auto* header = table->headerView())
                r.size.height += header->frame().height();
            r.size.width = printedWidth(*table);
            add(r);
        } else {
            add(view->frame());
        }
    }
    Rect total{0, 0, width, height};
    if (frame() != total)
        setFrame(total);
    return total;
}

void QXDocumentPrintView::drawRect(const Rect& dirtyRect) {
    drawPicture(dirtyRect);
}

void QXDocumentPrintView::drawPicture(const Rect&) {
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    platform::Graphics::StateGuard outer(*graphics);
    graphics->clipToRect(bounds());
    double x = 0;
    if (auto name = mapLayoutName(); !name.empty()) {
        if (auto* context = contextForLayoutName(name)) {
            Rect vb = context->visibleCellsBounds();
            platform::Graphics::StateGuard guard(*graphics);
            bool flipped = graphics->isFlipped();
            graphics->setFlipped(false);
            graphics->scale(1, -1);
            graphics->translate(-vb.minX(), -(vb.minY() + vb.height()));
            try {
                context->drawRect(vb);
            } catch (const std::exception&) {
                // A layout that fails to draw leaves its part of the picture empty.
            }
            graphics->setFlipped(flipped);
        }
    }
    for (const auto& view : views()) {
        auto* table = dynamic_cast<platform::TableView*>(view.get());
        if (!table) {
            platform::Graphics::StateGuard guard(*graphics);
            graphics->translate(x, 0);
            view->drawContents(*graphics, view->bounds());
            x += view->frame().width();
            continue;
        }
        platform::Graphics::StateGuard guard(*graphics);
        table->reloadData();
        double headerHeight = 0;
        if (auto* header = table->headerView()) {
            Rect hf = header->frame();
            headerHeight = hf.height();
            platform::Graphics::StateGuard headerGuard(*graphics);
            graphics->translate(x, 0);
            header->drawContents(*graphics, header->bounds());
        }
        Rect frame = table->frame();
        Rect rows{0, 0, frame.width(), frame.height()};
        if (table->numberOfRows() > 0)
            rows = rows.intersection(table->rectOfRow(0).united(table->rectOfRow(table->numberOfRows() - 1)));
        graphics->translate(x, headerHeight);
        table->drawContents(*graphics, rows);
        // The next view stands where the picture's width leaves it: right of the last column.
        x += printedWidth(*table);
    }
}

void QXDocumentPrintView::setNeededForPrinting(bool needed) {
    for (const auto& view : views())
        if (auto* outline = dynamic_cast<QXOutlineMapView*>(view.get()))
            outline->setNeededForPrinting(needed);
}

const platform::Image& QXDocumentPrintView::printImage() {
    if (m_printImage)
        return *m_printImage;
    setNeededForPrinting(true);
    Rect rect = printFrame();
    if (rect.isEmpty()) {
        m_printImage = platform::Image();
    } else {
        // Twice the resolution for the preview, within about 16 million pixels.
        double scale = std::clamp(std::sqrt(16e6 / (rect.width() * rect.height())), 0.05, 2.0);
        m_printImage = platform::Image::withSize(
            rect.size, true, [&](const Rect& r) { drawPicture(r); }, scale);
    }
    setNeededForPrinting(false);
    return *m_printImage;
}
