/*
 * Lays out reference rows from top to bottom and uses the resulting rectangles for drawing, mouse
 * presses and scrolling. Changes to the rows or the spacing go through setNeedsTile, which queues
 * one tile() on the main run loop; tile() turns the cells into m_rects, the frame size and the
 * tool tips. Until that pass has run, m_rects may not match m_cells, so readers tile first or stop
 * at the shorter of the two. The cells are shared and point back to the list, so that pointer is
 * cleared when they are removed or the list goes.
 */
#include "inspectors/QXCellListView.h"

#include "inspectors/QXReferenceInfoCell.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/Event.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <cmath>

QXCellListView::QXCellListView(platform::Rect frame) : platform::View(frame) {}

QXCellListView::~QXCellListView() {
    // The queued pass captures this and must not run once the list is gone.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    for (const auto& cell : m_cells)
        cell->setControlView(nullptr);
}

void QXCellListView::addCell(const std::shared_ptr<QXReferenceInfoCell>& cell) {
    m_cells.push_back(cell);
    cell->setControlView(this);
    setNeedsTile();
}

std::shared_ptr<QXReferenceInfoCell> QXCellListView::cellAtIndex(int32_t index) const {
    return index >= 0 && size_t(index) < m_cells.size() ? m_cells[size_t(index)] : nullptr;
}

void QXCellListView::endEditing() {
    // A row's field editor is a text field laid over the row; ending it writes its text.
    for (const auto& view : subviews())
        if (auto* field = dynamic_cast<platform::TextField*>(view.get())) {
            field->sendAction();
            break;
        }
}

void QXCellListView::removeAllCells() {
    if (m_cells.empty())
        return;
    // The edit ends while the rows are still attached, so that its text is written before they are
    // let go.
    endEditing();
    for (const auto& cell : m_cells)
        cell->setControlView(nullptr);
    m_cells.clear();
    m_rects.clear();
    m_accessibilityRows.clear();
    setNeedsTile();
}

void QXCellListView::setSpacing(float spacing) {
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    setNeedsTile();
}

void QXCellListView::setNeedsTile() {
    // The flag merges requests: ten addCell calls in a row queue one pass.
    if (m_needsTile)
        return;
    m_needsTile = true;
    platform::RunLoop::main().performAfterDelay(
        this, [this] { tile(); }, 0.0);
}

void QXCellListView::tile() {
    if (!m_needsTile)
        return;
    // The flag drops first, so a change made during this pass can queue another; the pass already
    // queued is cancelled because this one does its work.
    m_needsTile = false;
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    platform::Size available = bounds().size;
    // As the document of a scroll view, the list takes its width from the clip view, since its own
    // bounds only hold what an earlier pass set.
    if (auto* clip = dynamic_cast<platform::ClipView*>(superview()))
        if (clip->documentView() == this)
            available = clip->frame().size;
    if (m_cells.empty()) {
        m_rects.clear();
        setFrameSize(available);
        setNeedsDisplay(true);
        return;
    }
    const double s = m_spacing, width = available.width;
    // With a spacing of 4, a width of 200 and rows 30 and 50 high, the rectangles are {4, 4, 192,
    // 30} and {4, 38, 192, 50}.
    double y = s;
    m_rects.clear();
    for (const auto& cell : m_cells) {
        const double h = cell->cellSizeForBounds({0, 0, std::max(0.0, width - 2 * s), bounds().height()}).height;
        m_rects.push_back({s, y, std::max(0.0, width - 2 * s), h});
        y += h + s;
    }
    setFrameSize({width, y + s});
    if (superview())
        superview()->setNeedsDisplay(true);
    removeAllToolTips();
    for (size_t i = 0; i < m_cells.size(); ++i) {
        m_cells[i]->setControlView(this);
        for (const auto& [rect, text] : m_cells[i]->toolTips(m_rects[i]))
            if (!text.empty())
                addToolTipRect(rect, text);
    }
    setNeedsDisplay(true);
}

platform::Rect QXCellListView::rectOfCell(const QXReferenceInfoCell* cell) const {
    for (size_t i = 0; i < m_cells.size() && i < m_rects.size(); ++i)
        if (m_cells[i].get() == cell)
            return m_rects[i];
    return {};
}

void QXCellListView::scrollToCell(const QXReferenceInfoCell* cell) {
    if (!window())
        return;
    tile();
    const platform::Rect rect = rectOfCell(cell);
    // A cell that is not in the list has an empty rectangle and causes no scrolling.
    if (!rect.isEmpty())
        scrollRectToVisible(rect);
}

void QXCellListView::drawRect(const platform::Rect&) {
    tile();
    for (size_t i = 0; i < m_cells.size() && i < m_rects.size(); ++i)
        m_cells[i]->drawWithFrame(m_rects[i], *this);
}

void QXCellListView::mouseDown(const platform::Event& event) {
    const platform::Point point = convertPointFromView(event.locationInWindow(), nullptr);
    for (size_t i = 0; i < m_cells.size() && i < m_rects.size(); ++i) {
        if (!m_rects[i].contains(point))
            continue;
        // The copied pointer keeps the cell alive while it tracks the mouse, even if the list is
        // emptied meanwhile.
        auto cell = m_cells[i];
        cell->trackMouse(event, m_rects[i], *this);
        return;
    }
    endEditing();
}
