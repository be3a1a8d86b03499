/*
 * Keeps a group of like items and lays them out in rows inside the group's frame. Items are copies
 * of one definition, which has to be set first, and creating one does not place it, so
 * autoPositionChildItems belongs after the last item is added. That call settles the group's
 * width, then hands over to a grid of equal cells or to flowing rows. Both start from the items'
 * present sizes, write new frames relative to the group and make the group taller when the rows
 * need it, never shorter.
 */
#include "htmlexport/QXPageItemGroupDef.h"

#include "htmlexport/QXTextDef.h"
#include "htmlexport/TemplateChildren.h"

#include "utilities/QXCustomXMLAttributes.h"

#include <algorithm>

// Both pairs of limits are checked before a field is written, so a refused call leaves the old
// settings whole. Equal limits pass and give a fixed size.
bool QXPageItemGroupDef::setChildPosProperties(int gapX, int gapY, int minItemWidth, int maxItemWidth,
                                               int minItemHeight, int maxItemHeight, int itemAlignment) {
    if (maxItemWidth < minItemWidth || maxItemHeight < minItemHeight)
        return false;
    m_gapX = gapX;
    m_gapY = gapY;
    m_minItemWidth = minItemWidth;
    m_maxItemWidth = maxItemWidth;
    m_minItemHeight = minItemHeight;
    m_maxItemHeight = maxItemHeight;
    m_alignment = itemAlignment;
    return true;
}

// Items already made are copies and stay as they are; only later ones follow the new definition.
bool QXPageItemGroupDef::setChildItemDefinitionObject(std::shared_ptr<QXPageItemDef> definition) {
    if (!definition)
        return false;
    attachChild(m_childItemDef, std::move(definition), this);
    return true;
}

std::shared_ptr<QXPageItemDef> QXPageItemGroupDef::childItemAtIndex(size_t index) const {
    return index < m_childItems.size() ? m_childItems[index] : nullptr;
}

// Without a definition, or when it cannot be copied, the list stays unchanged.
bool QXPageItemGroupDef::createNewChildItem(const std::string& linkId, const std::string& text) {
    if (!m_childItemDef)
        return false;
    auto item = copyChild(m_childItemDef);
    if (!item)
        return false;
    item->setLinkId(linkId);
    if (auto* textItem = dynamic_cast<QXTextDef*>(item.get()))
        textItem->setText(text, true);
    // shared_from_this needs the group to be held by a shared_ptr already.
    item->setOwner(shared_from_this());
    m_childItems.push_back(std::move(item));
    return true;
}

// The definition stays, so new items can be made straight away; removeAllChildren drops it as
// well.
void QXPageItemGroupDef::clearChildItems() { detachChildren(m_childItems); }

namespace {

// A size held to its limits: the largest when above it, else at least the smallest.
int limited(int size, int smallest, int largest) { return size > largest ? largest : std::max(size, smallest); }

} // namespace

void QXPageItemGroupDef::autoPositionChildItems() {
    auto frame = this->frame();
    if (m_extendToRightParentEdge) {
        auto* owner = dynamic_cast<QXPageItemDef*>(this->owner().get());
        // The x is relative to the owner, so an owner 800 wide and an x of 200 give a width of
        // 600.
        frame.size.width = (owner ? owner->frame().size.width : 0) - frame.origin.x;
        // Stored before the layout, which reads the frame again to grow its height and would
        // otherwise put the old width back.
        setFrame(frame);
    }
    if (m_makeAllChildItemsSameWidth)
        layOutGrid(frame.size.width);
    else
        layOutFlow(frame.size.width);
}

void QXPageItemGroupDef::layOutGrid(double groupWidth) {
    const int W = static_cast<int>(groupWidth);
    int cw = 0, ch = 0;
    for (const auto& item : m_childItems) {
        cw = std::max(cw, static_cast<int>(item->frame().size.width));
        ch = std::max(ch, static_cast<int>(item->frame().size.height));
    }
    // With limits 30 and 100, a widest item of 20 gives 30 and one of 150 gives 100. A largest
    // value of 0 means 0, not "no limit".
    const int cellWidth = limited(cw, m_minItemWidth, m_maxItemWidth);
    const int cellHeight = limited(ch, m_minItemHeight, m_maxItemHeight);
    // A row of n cells has n - 1 gaps, so one gap is added to the width before dividing: 600 wide,
    // gap 10 and cells of 140 give 610 / 150 = 4, which take 590. At least one cell goes in a row,
    // or the loop below would not advance; the 999 avoids dividing by zero.
    const int perRow = m_gapX + cellWidth <= 0 ? 999 : std::max(1, (m_gapX + W) / (m_gapX + cellWidth));
    int y = 0;
    const size_t count = m_childItems.size();
    for (size_t placed = 0; placed < count;) {
        const size_t n = std::min(static_cast<size_t>(perRow), count - placed);
        int x = 0;
        if (m_alignment != 0) {
            // Measured from the cells really in this row, so a short last row is centred or moved
            // right by itself.
            const int rowWidth = static_cast<int>(n) * (cellWidth + m_gapX) - m_gapX;
            x = m_alignment == 2 ? W - rowWidth : (W - rowWidth) / 2;
        }
        for (size_t i = 0; i < n; ++i, ++placed) {
            m_childItems[placed]->setFrame({double(x), double(y), double(cellWidth), double(cellHeight)});
            x += cellWidth + m_gapX;
        }
        // Only a row with another below it adds the gap, so y ends at the bottom edge of the last
        // row.
        y += cellHeight + (placed < count ? m_gapY : 0);
    }
    auto frame = this->frame();
    if (y > frame.size.height) {
        frame.size.height = y;
        setFrame(frame);
    }
}

// Items keep their own widths, held to the limits, and share one row height. A row is collected
// first and placed once it is full, because its starting x depends on its whole width.
void QXPageItemGroupDef::layOutFlow(double groupWidth) {
    const int W = static_cast<int>(groupWidth);
    int tallest = 0;
    for (const auto& item : m_childItems)
        tallest = std::max(tallest, static_cast<int>(item->frame().size.height));
    const int rowHeight = limited(tallest, m_minItemHeight, m_maxItemHeight);
    int y = 0;
    std::vector<std::pair<QXPageItemDef*, int>> row;
    int rowWidth = 0;
    auto layOutRow = [&] {
        int x = m_alignment == 0 ? 0 : m_alignment == 1 ? static_cast<int>((W - rowWidth) * 0.5) : W - rowWidth;
        for (auto [item, w] : row) {
            item->setFrame({double(x), double(y), double(w), double(rowHeight)});
            x += w + m_gapX;
        }
        // The gap follows the last row too, so a height grown from y includes it.
        y += rowHeight + m_gapY;
        row.clear();
        rowWidth = 0;
    };
    for (const auto& item : m_childItems) {
        int w = static_cast<int>(item->frame().size.width);
        w = w < m_minItemWidth ? m_minItemWidth : std::min(w, m_maxItemWidth);
        // An item that would fill the row exactly also wraps: in 300 with gap 10, widths 100 and
        // 90 make 200, and another 90 would make 300, so it starts a new row. An empty row takes
        // its item however wide it is.
        if (!row.empty() && !(W > rowWidth + m_gapX + w))
            layOutRow();
        rowWidth = row.empty() ? w : rowWidth + m_gapX + w;
        row.emplace_back(item.get(), w);
    }
    // The loop places a row only when the next item does not fit, so the last one is still waiting
    // here.
    if (!row.empty())
        layOutRow();
    auto frame = this->frame();
    if (y > frame.size.height) {
        frame.size.height = y;
        setFrame(frame);
    }
}

void QXPageItemGroupDef::removeAllChildren() {
    detachChild(m_childItemDef);
    detachChildren(m_childItems);
}

// Stops at the first place that held the child: the definition, the items, then whatever the base
// class looks after.
bool QXPageItemGroupDef::removeChild(QXPersistentObject* child) {
    return removeFromField(m_childItemDef, child) || removeFromChildren(m_childItems, child) ||
           QXPageItemDef::removeChild(child);
}

std::shared_ptr<QXPersistentObject> QXPageItemGroupDef::copy() const {
    auto object = QXPageItemDef::copy();
    if (auto group = std::dynamic_pointer_cast<QXPageItemGroupDef>(object)) {
        group->m_gapX = m_gapX;
        group->m_gapY = m_gapY;
        group->m_minItemWidth = m_minItemWidth;
        group->m_maxItemWidth = m_maxItemWidth;
        group->m_minItemHeight = m_minItemHeight;
        group->m_maxItemHeight = m_maxItemHeight;
        group->m_alignment = m_alignment;
        group->m_makeAllChildItemsSameWidth = m_makeAllChildItemsSameWidth;
        // Kept too: a copy that lost it would give its link row a fixed width of the stored one (often 0).
        group->m_extendToRightParentEdge = m_extendToRightParentEdge;
        // Goes through the setter so that the copied definition is owned by the new group, not by
        // this one.
        if (auto definition = copyChild(m_childItemDef))
            group->setChildItemDefinitionObject(definition);
        group->m_childItems = copyChildren(m_childItems, group.get());
    }
    return object;
}

bool QXPageItemGroupDef::saveToXMLElement(platform::XMLElement& element, bool recursive) {
    setBoolValueForAttribute(element, m_extendToRightParentEdge, "m_bExtendToRightParentEdge");
    setIntValueForAttribute(element, m_gapX, "m_iGapX");
    setIntValueForAttribute(element, m_gapY, "m_iGapY");
    setIntValueForAttribute(element, m_minItemWidth, "m_iMinItemWidth");
    setIntValueForAttribute(element, m_maxItemWidth, "m_iMaxItemWidth");
    setIntValueForAttribute(element, m_minItemHeight, "m_iMinItemHeight");
    setIntValueForAttribute(element, m_maxItemHeight, "m_iMaxItemHeight");
    setIntValueForAttribute(element, m_alignment, "m_alignment");
    setBoolValueForAttribute(element, m_makeAllChildItemsSameWidth, "m_bMakeAllChildItemsSameWidth");
    // The definition and the items are written with true whatever `recursive` says; the flag
    // itself goes on to the base class alone.
    saveObjectRef(element, m_childItemDef.get(), "m_pChildItemDef", pom(), true);
    saveChildren(element, m_childItems, "m_childItemsList", pom(), true);
    return QXPageItemDef::saveToXMLElement(element, recursive);
}

bool QXPageItemGroupDef::loadFromXMLElement(const platform::XMLElement& element) {
    m_extendToRightParentEdge = boolValueForAttributeValue(element, "m_bExtendToRightParentEdge", false);
    m_gapX = intValueForAttributeValue(element, "m_iGapX", 0);
    m_gapY = intValueForAttributeValue(element, "m_iGapY", 0);
    m_minItemWidth = intValueForAttributeValue(element, "m_iMinItemWidth", 0);
    m_maxItemWidth = intValueForAttributeValue(element, "m_iMaxItemWidth", 0);
    m_minItemHeight = intValueForAttributeValue(element, "m_iMinItemHeight", 0);
    m_maxItemHeight = intValueForAttributeValue(element, "m_iMaxItemHeight", 0);
    m_alignment = intValueForAttributeValue(element, "m_alignment", 0);
    // The fallback differs from a new group's value: without this attribute a loaded group flows,
    // while a newly made one is a grid.
    m_makeAllChildItemsSameWidth = boolValueForAttributeValue(element, "m_bMakeAllChildItemsSameWidth", false);
    loadChild(m_childItemDef, element, "m_pChildItemDef", this);
    loadChildren(m_childItems, element, "m_childItemsList", this);
    return QXPageItemDef::loadFromXMLElement(element);
}
