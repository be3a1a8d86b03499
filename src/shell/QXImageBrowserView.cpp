/*
 * Lays out thumbnails in a grid, draws them and turns clicks and keys into a selection or an open
 * request. setItems stores the items and groups and calls tile, which works out a rectangle for
 * each item and each group header; drawing, hit testing and scrolling read those rectangles and do
 * no layout of their own. A change of the available width therefore has to be followed by tile, or
 * the cells stay where the old width put them.
 */
#include "shell/QXImageBrowserView.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Event.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

using platform::Rect;

QXImageBrowserView::QXImageBrowserView(Rect frame) : View(frame) {}

void QXImageBrowserView::setItems(std::vector<QXImageBrowserItem> items, std::vector<Group> groups) {
    m_items = std::move(items);
    m_groups = std::move(groups);
    // The old index is kept where it still fits: 7 with three new items becomes 2, and -1 becomes
    // 0, so a filled grid has a selection after this.
    m_selected =
        m_items.empty() ? -1 : std::min<int64_t>(std::max<int64_t>(m_selected, 0), int64_t(m_items.size()) - 1);
    tile();
}

void QXImageBrowserView::tile() {
    double width = frame().width();
    if (auto* scroll = enclosingScrollView())
        width = scroll->contentSize().width;
    // A column takes 142 points after the first gap of 10: a width of 600 gives 590 / 142, so 4
    // columns. A view narrower than a cell still gets 1, which keeps layRun from dividing by zero.
    const int columns = std::max(1, int((width - Spacing) / (CellWidth + Spacing)));
    m_frames.assign(m_items.size(), Rect{});
    m_headers.clear();
    double y = Spacing;
    auto layRun = [&](size_t start, size_t length) {
        for (size_t i = 0; i < length; ++i) {
            const size_t column = i % size_t(columns), row = i / size_t(columns);
            m_frames[start + i] = Rect{Spacing + double(column) * (CellWidth + Spacing),
                                       y + double(row) * (CellHeight + Spacing), CellWidth, CellHeight};
        }
        // Rounds the row count up: 9 items in 4 columns make (9 + 3) / 4 = 3 rows, so y moves down
        // 480.
        y += double((length + size_t(columns) - 1) / size_t(columns)) * (CellHeight + Spacing);
    };
    if (m_groups.empty()) {
        layRun(0, m_items.size());
    } else {
        for (const auto& group : m_groups) {
            m_headers.push_back(Rect{0, y, std::max(width, 500.0), HeaderHeight});
            y += HeaderHeight + Spacing;
            // Cuts a group to the items that exist: start 8 and length 5 with 10 items lays out 2,
            // and a start past the end lays out none, so layRun stays inside m_frames.
            layRun(group.start, std::min(group.length, m_items.size() - std::min(group.start, m_items.size())));
        }
    }
    removeAllToolTips();
    for (size_t i = 0; i < m_items.size(); ++i)
        addToolTipRect(m_frames[i], m_items[i].toolTip);
    setFrameSize({width, y});
    setNeedsDisplay(true);
}

Rect QXImageBrowserView::frameOfItemAtIndex(size_t index) const {
    return index < m_frames.size() ? m_frames[index] : Rect{};
}

int64_t QXImageBrowserView::indexOfItemAtPoint(platform::Point point) const {
    for (size_t i = 0; i < m_frames.size(); ++i)
        if (m_frames[i].contains(point))
            return int64_t(i);
    return -1;
}

void QXImageBrowserView::setSelectedIndex(int64_t index) {
    // -1 is accepted and clears the selection. An unchanged index returns early, so the callback
    // runs for a real change and already sees the new index.
    if (index < -1 || index >= int64_t(m_items.size()) || index == m_selected)
        return;
    m_selected = index;
    setNeedsDisplay(true);
    if (onSelectionChange)
        onSelectionChange();
}

void QXImageBrowserView::scrollSelectionToVisible() {
    if (m_selected >= 0)
        scrollRectToVisible(m_frames[size_t(m_selected)].insetBy(-Spacing, -Spacing));
}

void QXImageBrowserView::drawRect(const Rect& dirtyRect) {
    auto* graphics = platform::Graphics::current();
    graphics->setFillColor(platform::Color::gray(0.25));
    graphics->fillRect(dirtyRect);
    const auto titleFont = platform::controlLook::labelFont(platform::Font::systemFont(10));
    const auto headerFont = platform::controlLook::labelFont(platform::Font::boldSystemFont(14));
    // tile makes one header per group in the same order, so g indexes both lists.
    for (size_t g = 0; g < m_headers.size(); ++g) {
        graphics->setFillColor(platform::Color::gray(0.33));
        graphics->fillRect(m_headers[g]);
        platform::controlLook::drawLabel(m_groups[g].title, m_headers[g].insetBy(30, 0), headerFont,
                                         platform::Color::whiteColor(), platform::TextAlignment::Left);
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Rect cell = m_frames[i];
        if (!cell.intersects(dirtyRect))
            continue;
        // Leaves 120 by 116 points for the picture, ending 4 points above the title strip.
        const Rect imageArea{cell.minX() + 6, cell.minY() + 6, cell.width() - 12, cell.height() - 34};
        if (const auto& image = m_items[i].image; image && image->size().width > 0 && image->size().height > 0) {
            // The smaller ratio fits the whole picture undistorted: 240 by 116 gives min(0.5, 1)
            // and is drawn 120 by 58. Small pictures are enlarged.
            const double scale =
                std::min(imageArea.width() / image->size().width, imageArea.height() / image->size().height);
            const double w = image->size().width * scale, h = image->size().height * scale;
            image->drawInRect(Rect{imageArea.midX() - w / 2, imageArea.midY() - h / 2, w, h}, {},
                              platform::CompositingOperation::SourceOver, 1, true);
        } else {
            graphics->setFillColor(platform::Color::gray(0.9));
            graphics->fillRect(imageArea.insetBy(imageArea.width() / 6, 0));
        }
        platform::controlLook::drawLabel(m_items[i].title, Rect{cell.minX(), cell.maxY() - 24, cell.width(), 20},
                                         titleFont, platform::Color::whiteColor());
        if (int64_t(i) == m_selected) {
            auto frame = platform::BezierPath::withRect(cell.insetBy(-2, -2));
            frame.setLineWidth(3);
            graphics->setStrokeColor(platform::Color::rgb(165 / 255.0, 205 / 255.0, 1));
            graphics->strokePath(frame);
        }
    }
}

void QXImageBrowserView::mouseDown(const platform::Event& event) {
    const auto point = convertPointFromView(event.locationInWindow(), nullptr);
    const int64_t index = indexOfItemAtPoint(point);
    if (index < 0)
        return;
    // Selecting comes first, so onDoubleClick finds the clicked item selected.
    setSelectedIndex(index);
    if (event.clickCount() >= 2 && onDoubleClick)
        onDoubleClick();
}

void QXImageBrowserView::keyDown(const platform::Event& event) {
    const std::string& characters = event.charactersIgnoringModifiers();
    // Return or the keypad's Enter opens the selected item like a double click; other keys go on
    // to View.
    if ((characters == "\r" || characters == "\x03") && m_selected >= 0 && onDoubleClick) {
        onDoubleClick();
        return;
    }
    View::keyDown(event);
}
