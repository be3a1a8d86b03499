/*
 * Lays out a data source's items as equal thumbnails in rows, draws them, and turns clicks and
 * drops into actions for the target or calls on the data source. construct computes the item
 * rectangles on demand; drawing, hit testing, tool tips and drops read that one stored layout, so
 * a change of geometry has to call invalidate before construct. Cells are copied from the
 * prototype when first needed and kept until reloadData. The selection is a set of indexes held
 * apart from the cells, and it survives a reload.
 */
#include "media/QXGridImageView.h"

#include "media/QXMCContextMenu.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AccessibilityButtonCell.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

QXGridImageView::QXGridImageView(Rect frame) : View(frame) {}

QXGridImageView::~QXGridImageView() {
    m_dataSource = nullptr;
    m_delegate = nullptr;
}

void QXGridImageView::setThumbSize(Size size) {
    if (size == m_thumbSize)
        return;
    m_thumbSize = size;
    invalidate();
    construct();
    setNeedsDisplay(true);
}

void QXGridImageView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    // construct resizes the view itself; the flag keeps a frame change arriving during that from
    // discarding the layout being built.
    if (!m_reconstruction) {
        invalidate();
        construct();
    }
}

// Depends on its arguments alone. With width 300, margin 10, spacing 8, 64 by 64 thumbnails and 10
// items, 280 remains between the margins, (8 + 280) / 72 gives 4 columns, and the items need 3
// rows. The content height is 20 + 3 * 64 + 2 * 8 = 228, raised to the visible height if that is
// larger. Item 5 sits in row 1, column 1, at x 82 and y 82.
QXGridImageView::Layout QXGridImageView::layoutFor(double visibleWidth, double visibleHeight, double margin,
                                                   double spacing, Size thumb, size_t count, bool stretch) {
    Layout layout;
    const float W = float(visibleWidth);
    const float A = W - 2 * float(margin);
    // n columns take n widths but only n - 1 gaps, so one spacing is added to the width before
    // dividing. The inner bound of 1 prevents a division by zero; the outer one keeps a column
    // when the view is too narrow for a thumbnail.
    layout.columns = std::max<int64_t>(1, int64_t(std::floor((spacing + A) / std::max(spacing + thumb.width, 1.0))));
    const int64_t c = layout.columns;
    layout.rows = int64_t(count) / c + (int64_t(count) % c ? 1 : 0);
    const int64_t r = layout.rows;
    const float inner = float(2 * margin + double(r) * thumb.height + double(r - 1) * spacing);
    layout.height = std::max(visibleHeight, double(std::ceil(inner)));
    layout.gap = spacing;
    // Stretching shares the leftover width among the gaps between columns, while rows keep the
    // plain spacing. At width 310 with margin 10 and four columns of 64, the gap is floor((290 -
    // 256) / 3) = 11. A single column divides by 1, and its gap has no effect.
    if (stretch)
        layout.gap = std::floor((A - double(c) * thumb.width) / std::max<double>(1, double(c - 1)));
    for (size_t k = 0; k < count; ++k) {
        const int64_t i = int64_t(k) / c, j = int64_t(k) % c;
        const double x = std::ceil(margin + double(j) * thumb.width + double(j) * layout.gap);
        const double y = std::ceil(margin + thumb.height + double(i) * (thumb.height + spacing)) - thumb.height;
        layout.rects.emplace_back(x, y, thumb.width, thumb.height);
    }
    return layout;
}

void QXGridImageView::construct() {
    if (m_wasConstructed || m_reconstruction)
        return;
    m_reconstruction = true;
    auto* scroll = enclosingScrollView();
    const double W = scroll ? scroll->documentVisibleRect().width() : 0;
    const double V = visibleRect().height();
    Layout layout = layoutFor(W, V, m_margin, m_spaces, m_thumbSize, numberOfItems(), m_stretch);
    setFrameSize(Size{frame().width(), layout.height});
    if (scroll)
        scroll->setLineScroll(std::min(layout.height, scroll->lineScroll()));
    m_rects = std::move(layout.rects);
    m_column = layout.columns;
    m_row = layout.rows;
    m_wasConstructed = true;
    m_reconstruction = false;
}

void QXGridImageView::reloadData() {
    invalidate();
    m_cacheCells.clear();
    construct();
    setNeedsDisplay(true);
    removeAllToolTips();
    resetCursorRects();
    platform::NotificationCenter::defaultCenter().post(QXGridImageViewSelectionDidChangeNotification);
}

void QXGridImageView::adjustForColumns(int64_t columns) {
    if (columns <= 0)
        return;
    const double width = visibleRect().width();
    // Each column gets an equal share of the width, including one spacing that is then taken off:
    // 300 wide with margin 10, spacing 8 and 4 columns gives 70 - 8 = 62. The title band is added
    // to the height, so the picture above it stays square.
    const double w = std::max(0.0, std::ceil((width - 2 * m_margin) / double(columns)) - m_spaces);
    setThumbSize(Size{w, w + m_titleHeight});
}

// Without a data source the grid is empty. The pointer is not owned, so whoever sets it must reset
// it before the source is destroyed.
size_t QXGridImageView::numberOfItems() {
    return m_dataSource ? m_dataSource->numberOfItemsGridImageView(*this) : 0;
}

std::any QXGridImageView::objectValueForIndex(size_t index) {
    return m_dataSource ? m_dataSource->gridImageViewObjectValueForIndex(*this, index) : std::any();
}

std::optional<std::string> QXGridImageView::titleForIndex(size_t index) {
    return m_dataSource ? m_dataSource->gridImageViewTitleForIndex(*this, index) : std::nullopt;
}

std::optional<std::string> QXGridImageView::infoForIndex(size_t index) {
    return m_dataSource ? m_dataSource->gridImageViewInfoForIndex(*this, index) : std::nullopt;
}

std::shared_ptr<platform::Menu> QXGridImageView::menuForIndex(size_t index) {
    return m_dataSource ? m_dataSource->gridImageViewMenuForIndex(*this, index) : nullptr;
}

std::shared_ptr<platform::Cell> QXGridImageView::cellAtIndex(size_t index) {
    // The cache is asked before the range check, so a cell already handed out keeps being returned
    // until reloadData, even if the item count has dropped.
    if (auto it = m_cacheCells.find(index); it != m_cacheCells.end())
        return it->second;
    if (index >= numberOfItems() || !m_cell)
        return nullptr;
    auto cell = m_cell->copy();
    if (auto* element = dynamic_cast<platform::AccessibilityButtonCell*>(cell.get()))
        element->setAccessibilityControlView(weak_from_this());
    m_cacheCells[index] = cell;
    cell->setTitle(titleForIndex(index).value_or(""));
    return cell;
}

Rect QXGridImageView::rectAtItemIndex(size_t index) const {
    return index < m_rects.size() ? m_rects[index] : Rect();
}

size_t QXGridImageView::indexOfCell(const platform::Cell* cell) {
    // Every cell the grid gave out is cached until the next reload.
    for (const auto& [index, cached] : m_cacheCells)
        if (cached.get() == cell)
            return index;
    return NoIndex;
}

Rect QXGridImageView::rectAtCell(const platform::Cell* cell) {
    const size_t index = indexOfCell(cell);
    return index == NoIndex ? Rect() : rectAtItemIndex(index);
}

// Reads the stored layout without refreshing it. Margins and gaps belong to no item and give
// NoIndex.
size_t QXGridImageView::itemIndexAtPoint(Point point) const {
    for (size_t index = 0; index < m_rects.size(); ++index)
        if (m_rects[index].contains(point))
            return index;
    return NoIndex;
}

std::vector<size_t> QXGridImageView::visibleItemIndexes() const {
    Rect visible = visibleRect();
    // Rows just out of sight count too. With the view scrolled to y 160, a row spanning 82 to 146
    // is included because the widened area starts at 140.
    visible = Rect(visible.minX(), visible.minY() - 20, visible.width(), visible.height() + 40);
    std::vector<size_t> indexes;
    for (size_t index = 0; index < m_rects.size(); ++index) {
        // Rectangles run row by row, so with all columns in view the hits form one unbroken run,
        // and the first miss after it ends the scan.
        if (m_rects[index].intersects(visible))
            indexes.push_back(index);
        else if (!indexes.empty())
            break;
    }
    return indexes;
}

platform::Image QXGridImageView::dragImageForImageAndSize(const std::optional<platform::Image>& image, Size size) {
    Size source = image ? image->size() : m_thumbSize;
    if (size.width == 0 && size.height == 0)
        size = source;
    return platform::Image::withSize(size, false, [&](const Rect& rect) {
        if (image)
            image->drawInRect(rect, {}, platform::CompositingOperation::SourceOver, 0.5);
    });
}

void QXGridImageView::setAllowsMultipleSelection(bool allows) {
    m_allowsMultipleSelection = allows;
    if (!allows && m_selection.size() > 1 && numberOfItems() > 0)
        m_selection = {0};
}

void QXGridImageView::setAllowsEmptySelection(bool allows) {
    m_allowsEmptySelection = allows;
    if (!allows && m_selection.empty() && numberOfItems() > 0)
        m_selection = {0};
}

size_t QXGridImageView::selectedItem() const {
    // The set is ordered, so this is the highest selected index, not the latest choice: {2, 7}
    // gives 7.
    return m_selection.empty() ? NoIndex : *m_selection.rbegin();
}

size_t QXGridImageView::numberOfSelectedItems() {
    // Asking for the count can change the selection: when an empty one is not allowed, item 0 is
    // put in here, without a notification.
    if (!m_allowsEmptySelection && m_selection.empty() && numberOfItems() > 0)
        m_selection.insert(0);
    return m_selection.size();
}

// The new index joins the set before the redraw requests, so old and new thumbnails are both
// repainted, and only then is the set reduced. In single selection with 3 chosen, picking 5 gives
// {3, 5}, then {5}. With multiple selection the index is simply added. An index past the end
// changes nothing and posts nothing.
void QXGridImageView::selectItemAtIndex(size_t index) {
    const size_t count = numberOfItems();
    if (index == NoIndex) {
        if (!m_allowsEmptySelection && count > 0)
            m_selection.insert(0);
    } else {
        if (index >= count)
            return;
        m_selection.insert(index);
    }
    for (size_t selected : m_selection)
        setNeedsDisplayInRect(rectAtItemIndex(selected));
    if (index == NoIndex) {
        m_selection.clear();
        if (!m_allowsEmptySelection && count > 0)
            m_selection.insert(0);
    } else if (!m_allowsMultipleSelection) {
        m_selection = {index};
    }
    platform::NotificationCenter::defaultCenter().post(QXGridImageViewSelectionDidChangeNotification);
}

bool QXGridImageView::sendActionTo(const std::string& action, const std::shared_ptr<platform::Responder>& target) {
    if (action.empty())
        return false;
    return platform::Application::shared().sendAction(action, target.get(), this);
}

void QXGridImageView::drawRect(const Rect&) {
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    construct();
    graphics->setFillColor(
        platform::systemColor::adaptedForAppearance(m_backgroundColor.value_or(platform::Color::whiteColor())));
    graphics->fillRect(visibleRect());
    for (size_t index : visibleItemIndexes()) {
        auto cell = cellAtIndex(index);
        if (!cell)
            continue;
        cell->setHighlighted(m_selection.count(index) != 0);
        // The picture is requested only while the cell has none; a value that is not an Image
        // yields a null pointer here and is asked for again at the next drawing.
        if (!cell->image())
            if (auto value = imageForIndex(index); auto* image = std::any_cast<platform::Image>(&value))
                cell->setImage(*image);
        // With a title band, the picture above and the title in the band under it.
        const Rect frame = rectAtItemIndex(index);
        // The band never exceeds the cell, so the picture height cannot become negative. A 62 by
        // 78 cell with a title height of 16 leaves a 62 by 62 picture.
        const double band = std::min(m_titleHeight, frame.height());
        cell->drawWithFrame({frame.minX(), frame.minY(), frame.width(), frame.height() - band}, *this);
        if (band > 0 && !cell->title().empty()) {
            // A picture's name shows as much as its cell holds.
            platform::controlLook::DocumentTextScope name;
            platform::controlLook::drawLabel(cell->title(), {frame.minX() + 2, frame.maxY() - band, frame.width() - 4, band},
                                             platform::Font::systemFont(11), platform::Color::gray(0.2));
        }
    }
}

size_t QXGridImageView::indexAtEvent(const platform::Event& event) const {
    return itemIndexAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
}

void QXGridImageView::popUpContextMenu(platform::Menu& menu, const platform::Event& event) {
    if (!window())
        return;
    QXMCPopUpContextMenu(menu, *window(), event.locationInWindow());
}

void QXGridImageView::mouseDown(const platform::Event& event) {
    const size_t index = indexAtEvent(event);
    // Resets the earlier selection first, since selecting alone only adds when several items may
    // be chosen.
    selectItemAtIndex(NoIndex);
    selectItemAtIndex(index);
    // Control with a click stands for a secondary click: a menu opens instead of the action,
    // except on a double click, which still sends the double action. The index may be NoIndex
    // here, so the data source's menu call has to accept it.
    if (event.modifierFlags() & platform::ControlKeyMask) {
        if (event.clickCount() == 2) {
            sendActionTo(m_doubleAction, target());
        } else if (auto menu = menuForIndex(index)) {
            popUpContextMenu(*menu, event);
        }
        return;
    }
    sendActionTo(event.clickCount() == 2 ? m_doubleAction : m_action, target());
}

void QXGridImageView::rightMouseDown(const platform::Event& event) {
    const size_t index = indexAtEvent(event);
    selectItemAtIndex(NoIndex);
    selectItemAtIndex(index);
    if (auto menu = menuForIndex(index))
        popUpContextMenu(*menu, event);
    else
        View::rightMouseDown(event);
}

void QXGridImageView::resetCursorRects() {
    removeAllToolTips();
    const Rect visible = visibleRect();
    for (size_t index = 0; index < m_rects.size(); ++index) {
        Rect area = m_rects[index].intersection(visible);
        if (area.isEmpty())
            continue;
        addToolTipRect(area, infoForIndex(index).value_or(""));
    }
}

uint64_t QXGridImageView::draggingUpdated(platform::DraggingInfo& info) {
    if (info.draggingSource() == this || !m_dataSource)
        return platform::DragOperationNone;
    const size_t index = itemIndexAtPoint(convertPointFromView(info.draggingLocation(), nullptr));
    return m_dataSource->gridImageViewValidateDropProposedIndex(*this, info, index);
}

bool QXGridImageView::performDragOperation(platform::DraggingInfo& info) {
    if (!m_dataSource)
        return false;
    // Works out the index anew from the drop position; over a gap or margin the data source
    // receives NoIndex.
    const size_t index = itemIndexAtPoint(convertPointFromView(info.draggingLocation(), nullptr));
    return m_dataSource->gridImageViewAcceptDropIndex(*this, info, index);
}

void QXGridImageView::pasteboardProvideDataForType(platform::Pasteboard& pasteboard, const std::string& type) {
    if (m_dataSource)
        m_dataSource->gridImageViewPasteboardProvideDataForType(*this, pasteboard, type);
}
