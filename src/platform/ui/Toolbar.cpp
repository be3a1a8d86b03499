/*
 * Lays out a strip of items, draws those without a view of their own, turns clicks into actions
 * and stores the item order in the user defaults. The centre is layout(), which fills m_rects
 * index for index with m_items; drawing, hit testing and the visible and overflow lists read those
 * rects instead of measuring again. Code that changes the items, the frame or a mode therefore has
 * to run layout() before they are used. A configuration passes from the user defaults or the
 * delegate through loadConfiguration() to setItemIdentifiers(), which rebuilds the items and then
 * tells the host window.
 */
#include "platform/ui/Toolbar.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/ToolbarCustomizationSheet.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Used before the first item, between items and after the last one.
constexpr double Spacing = 8;
constexpr double ChevronWidth = 18;
constexpr double FixedSpaceWidth = 32;
constexpr double SeparatorWidth = 1;
// Key inside the dictionary stored under configurationKey(); loading and saving must use the same
// one.
constexpr const char* ItemIdentifiersKey = "TB Item Identifiers";
} // namespace

bool Toolbar::isStandardItemIdentifier(const std::string& identifier) {
    return identifier == SeparatorItemIdentifier || identifier == SpaceItemIdentifier ||
           identifier == FlexibleSpaceItemIdentifier;
}

Toolbar::Toolbar(std::string identifier, Rect frame) : View(frame), m_identifier(std::move(identifier)) {}

Toolbar::~Toolbar() {
    // Ends the sheet only while it is still the one attached, so another sheet on the same window
    // is left alone.
    if (m_customizationSheet && m_hostWindow && m_hostWindow->attachedSheet() == m_customizationSheet.get())
        m_hostWindow->endSheet(*m_customizationSheet, 0);
    // Items are shared and can outlive the toolbar, so their back pointers are cleared here.
    for (auto& item : m_items)
        item->setToolbar(nullptr);
}

std::vector<std::string> Toolbar::itemIdentifiers() const {
    std::vector<std::string> identifiers;
    for (const auto& item : m_items)
        identifiers.push_back(item->itemIdentifier());
    return identifiers;
}

void Toolbar::setItemIdentifiers(const std::vector<std::string>& identifiers) {
    for (auto& item : m_items) {
        // A view that has since moved to another parent is not pulled out of it.
        if (auto& view = item->view(); view && view->superview() == this)
            view->removeFromSuperview();
        item->setToolbar(nullptr);
    }
    m_items.clear();
    for (const auto& identifier : identifiers) {
        std::shared_ptr<ToolbarItem> item;
        if (isStandardItemIdentifier(identifier)) {
            item = std::make_shared<ToolbarItem>(identifier);
            // Standard items have no delegate behind them and are kept out of automatic
            // validation.
            item->setAutovalidates(false);
        } else if (m_delegate) {
            item = m_delegate->toolbarItemForItemIdentifier(*this, identifier, true);
        }
        if (!item)
            continue;
        item->setToolbar(this);
        m_items.push_back(std::move(item));
    }
    // Rects must match the new items before the host window hears of the change.
    layout();
    itemsDidChange();
}

void Toolbar::loadConfiguration() {
    if (!m_delegate)
        return;
    auto identifiers = m_delegate->toolbarDefaultItemIdentifiers(*this);
    if (m_autosavesConfiguration) {
        auto saved = UserDefaults::standardUserDefaults().dictionaryForKey(configurationKey());
        auto found = saved.find(ItemIdentifiersKey);
        // A missing or non-array entry keeps the delegate's defaults, while a saved empty array is
        // honoured and gives a toolbar without items.
        if (found != saved.end() && found->second.isArray()) {
            // Only what the toolbar still allows: a saved list from another version keeps the rest.
            auto allowed = m_delegate->toolbarAllowedItemIdentifiers(*this);
            identifiers.clear();
            for (const auto& value : found->second.arrayValue())
                if (value.isString() && std::find(allowed.begin(), allowed.end(), value.stringValue()) != allowed.end())
                    identifiers.push_back(value.stringValue());
        }
    }
    setItemIdentifiers(identifiers);
}

void Toolbar::saveConfiguration() const {
    if (!m_autosavesConfiguration)
        return;
    PropertyValue::Array identifiers;
    for (const auto& identifier : itemIdentifiers())
        identifiers.emplace_back(identifier);
    UserDefaults::standardUserDefaults().setObjectForKey(
        PropertyValue::Dictionary{{ItemIdentifiersKey, PropertyValue(identifiers)}}, configurationKey());
}

void Toolbar::setSelectedItemIdentifier(const std::string& identifier) {
    if (identifier == m_selectedItemIdentifier)
        return;
    m_selectedItemIdentifier = identifier;
    setNeedsDisplay(true);
}

void Toolbar::runCustomizationPalette() {
    // A window with a sheet already attached gets no second one, whoever opened the first.
    if (!m_allowsUserCustomization || !m_delegate || !m_hostWindow || m_hostWindow->attachedSheet())
        return;
    m_customizationSheet = ToolbarCustomizationSheet::make(*this);
    std::weak_ptr<Window> sheet = m_customizationSheet;
    // Weak pointers keep the handler from extending the life of the toolbar or the sheet; if the
    // toolbar is gone when the sheet ends, the handler does nothing.
    std::weak_ptr<View> self = weak_from_this();
    m_hostWindow->beginSheet(m_customizationSheet, [self, sheet](int64_t) {
        auto toolbar = std::static_pointer_cast<Toolbar>(self.lock());
        // The comparison keeps a late handler from dropping a newer sheet that has taken this
        // one's place.
        if (toolbar && toolbar->m_customizationSheet == sheet.lock())
            toolbar->m_customizationSheet.reset();
    });
}

bool Toolbar::customizationPaletteIsRunning() const {
    return m_customizationSheet && m_hostWindow && m_hostWindow->attachedSheet() == m_customizationSheet.get();
}

void Toolbar::itemsDidChange() {
    if (m_hostWindow)
        m_hostWindow->toolbarDidChange();
}

void Toolbar::insertItem(std::shared_ptr<ToolbarItem> item, int64_t index) {
    // Out-of-range positions are pulled to the nearest end: with 3 items, -5 inserts at 0 and 10
    // appends at 3. The item itself must not be null, as it is dereferenced next.
    index = std::clamp<int64_t>(index, 0, static_cast<int64_t>(m_items.size()));
    item->setToolbar(this);
    m_items.insert(m_items.begin() + index, std::move(item));
    layout();
}

void Toolbar::removeItemAtIndex(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(m_items.size()))
        return;
    // The view and back pointer are released before the erase, which may drop the last reference
    // to the item.
    if (auto& view = m_items[index]->view(); view && view->superview() == this)
        view->removeFromSuperview();
    m_items[index]->setToolbar(nullptr);
    m_items.erase(m_items.begin() + index);
    layout();
}

void Toolbar::setDisplayMode(DisplayMode mode) {
    // Default is stored as IconAndLabel, so the width and drawing code never has to handle it.
    m_displayMode = mode == DisplayMode::Default ? DisplayMode::IconAndLabel : mode;
    layout();
}

void Toolbar::setSizeMode(SizeMode mode) {
    m_sizeMode = mode == SizeMode::Default ? SizeMode::Regular : mode;
    layout();
}

void Toolbar::setFrame(const Rect& frame) {
    // The base class goes first because layout() reads the new bounds.
    View::setFrame(frame);
    layout();
}

double Toolbar::itemWidth(const ToolbarItem& item) const {
    if (item.itemIdentifier() == SeparatorItemIdentifier)
        return SeparatorWidth;
    if (item.itemIdentifier() == SpaceItemIdentifier)
        return FixedSpaceWidth;
    // Zero is only a placeholder for measuring; layout() puts the flexible space's share in its
    // place.
    if (item.itemIdentifier() == FlexibleSpaceItemIdentifier)
        return 0;
    if (item.view())
        return item.view()->frame().width();
    double label = m_displayMode == DisplayMode::IconOnly
                       ? 0
                       : std::ceil(controlLook::labelWidth(item.label(), Font::systemFont(11)));
    // The wider of image and label wins. At regular size a label 50 wide gives 50 with icon and
    // label, 32 with icons only and 50 with labels only.
    return std::max(m_displayMode == DisplayMode::LabelOnly ? 0 : imageSide(), label);
}

void Toolbar::layout() {
    m_rects.assign(m_items.size(), Rect{});
    // Starting with one Spacing and adding another after each item counts both outer margins. Two
    // items 32 wide with a flexible space between them come to 8 + 40 + 8 + 40 = 96.
    double total = Spacing;
    for (auto& item : m_items)
        total += itemWidth(*item) + Spacing;
    m_overflows = total > bounds().width();
    // On overflow, room for the chevron is taken off the right. At a width of 100 the limit is 74,
    // and the chevron starts at 78.
    double limit = bounds().width() - (m_overflows ? ChevronWidth + Spacing : 0);
    // Flexible spaces share what is left over.
    const auto flexible = std::count_if(m_items.begin(), m_items.end(), [](const auto& item) {
        return item->itemIdentifier() == FlexibleSpaceItemIdentifier;
    });
    // With the total of 96 above and a width of 200, a single flexible space gets 104, and the
    // last item ends at 192, 8 short of the edge. On overflow nothing is left to share.
    const double share = flexible && !m_overflows ? (bounds().width() - total) / double(flexible) : 0;
    double x = Spacing;
    for (size_t i = 0; i < m_items.size(); ++i) {
        double width = itemWidth(*m_items[i]);
        if (m_items[i]->itemIdentifier() == FlexibleSpaceItemIdentifier)
            width = share;
        bool fits = x + width <= limit;
        const auto& view = m_items[i]->view();
        if (fits)
            m_rects[i] = {x, 2, width, bounds().height() - 4};
        // An item's own view is a subview only while the item fits; it is taken out on overflow so
        // that it does not show or receive clicks there.
        if (view) {
            if (fits) {
                view->setFrameOrigin({x, std::round((bounds().height() - view->frame().height()) / 2)});
                if (view->superview() != this)
                    addSubview(view);
            } else if (view->superview() == this) {
                view->removeFromSuperview();
            }
        }
        // Items keep their order: once one overflows, the rest do too.
        if (!fits)
            limit = -1;
        else
            x += width + Spacing;
    }
    setNeedsDisplay(true);
}

void Toolbar::validateVisibleItems() {
    for (auto& item : visibleItems())
        item->validate();
    setNeedsDisplay(true);
}

std::vector<std::shared_ptr<ToolbarItem>> Toolbar::visibleItems() const {
    std::vector<std::shared_ptr<ToolbarItem>> items;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // An empty rect is the mark of an item that was not placed, so this holds only after
        // layout() has run for the current items.
        if (!m_rects[i].isEmpty())
            items.push_back(m_items[i]);
    }
    return items;
}

std::vector<std::shared_ptr<ToolbarItem>> Toolbar::overflowItems() const {
    std::vector<std::shared_ptr<ToolbarItem>> items;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Spaces and separators are left out because they would be entries with nothing to choose.
        if (m_rects[i].isEmpty() && !isStandardItemIdentifier(m_items[i]->itemIdentifier()))
            items.push_back(m_items[i]);
    }
    return items;
}

Rect Toolbar::rectOfItem(const ToolbarItem& item) const {
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == &item)
            return m_rects[i];
    }
    return {};
}

Rect Toolbar::overflowButtonRect() const {
    if (!m_overflows)
        return {};
    return {bounds().width() - ChevronWidth - Spacing / 2, 2, ChevronWidth, bounds().height() - 4};
}

std::shared_ptr<Menu> Toolbar::overflowMenu() const {
    auto menu = std::make_shared<Menu>();
    for (auto& item : overflowItems()) {
        // Validated while the menu is built, so that each entry copies a current enabled state.
        item->validate();
        auto entry = std::make_shared<MenuItem>(item->label(), item->action());
        entry->setTarget(item->target());
        entry->setEnabled(item->isEnabled());
        menu->addItem(entry);
    }
    return menu;
}

void Toolbar::drawRect(const Rect& dirtyRect) {
    systemColor::toolbarBackground().setFill();
    BezierPath::fillRect(dirtyRect);
    systemColor::toolbarSeparator().setStroke();
    // The view is flipped, so maxY is the bottom edge, and the line runs half a unit inside it.
    BezierPath::strokeLine({0, bounds().maxY() - 0.5}, {bounds().maxX(), bounds().maxY() - 0.5});
    Font font = Font::systemFont(11);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const ToolbarItem& item = *m_items[i];
        Rect rect = m_rects[i];
        // Items with their own view are skipped because that view draws itself as a subview.
        if (rect.isEmpty() || item.view() || !rect.intersects(dirtyRect))
            continue;
        if (item.itemIdentifier() == SeparatorItemIdentifier) {
            BezierPath::strokeLine({rect.midX(), rect.minY() + 4}, {rect.midX(), rect.maxY() - 4});
            continue;
        }
        if (isStandardItemIdentifier(item.itemIdentifier()))
            continue;
        // Filled before the image and label so that it lies behind them.
        if (!m_selectedItemIdentifier.empty() && item.itemIdentifier() == m_selectedItemIdentifier) {
            systemColor::toolbarSelectedItem().setFill();
            BezierPath::fillRect(rect);
        }
        double labelHeight = m_displayMode == DisplayMode::IconOnly ? 0 : 14;
        if (m_displayMode != DisplayMode::LabelOnly && item.image()) {
            double side = imageSide();
            // Centres the image in the space above the label: a rect 52 high with a 14 label and a
            // 32 image leaves 3 above and below the image.
            Rect imageRect{rect.midX() - side / 2, rect.minY() + (rect.height() - labelHeight - side) / 2, side, side};
            item.image()->drawInRect(imageRect, {}, CompositingOperation::SourceOver, item.isEnabled() ? 1 : 0.4, true);
        }
        if (labelHeight > 0) {
            // Without an image the label takes the full height; otherwise it sits in the bottom 14
            // units.
            Rect labelRect{rect.minX(),
                           m_displayMode == DisplayMode::LabelOnly ? rect.minY() : rect.maxY() - labelHeight,
                           rect.width(), m_displayMode == DisplayMode::LabelOnly ? rect.height() : labelHeight};
            controlLook::drawLabel(item.label(), labelRect, font, controlLook::text(item.isEnabled()));
        }
    }
    if (Rect chevron = overflowButtonRect(); !chevron.isEmpty())
        controlLook::drawLabel("»", chevron, Font::systemFont(14), controlLook::text(true));
}

void Toolbar::mouseDown(const Event& event) {
    Point point = convertPointFromView(event.locationInWindow(), nullptr);
    auto& app = Application::shared();
    if (overflowButtonRect().contains(point)) {
        std::shared_ptr<Menu> menu = overflowMenu();
        Rect chevron = overflowButtonRect();
        int64_t chosen =
            window() ? app.popUpMenu(*menu, *window(), convertPointToView({chevron.minX(), chevron.maxY()}, nullptr))
                     : -1;
        // The chosen index is used directly on overflowItems(), which works because overflowMenu()
        // adds one entry per item in the same order. A negative value means nothing was chosen, or
        // that there is no window to open the menu in.
        if (chosen >= 0 && chosen < menu->numberOfItems()) {
            auto items = overflowItems();
            if (items[chosen]->isEnabled())
                app.sendAction(items[chosen]->action(), items[chosen]->target().get(), items[chosen].get());
        }
        return;
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!m_rects[i].contains(point))
            continue;
        auto item = m_items[i]; // the action may change the toolbar
        item->validate();
        EventMask mask = eventMaskFromType(EventType::LeftMouseUp);
        // Takes the mouse-up here, so releasing outside the item cancels the click. If no event
        // comes back, the click counts as inside.
        auto up = app.nextEventMatchingMask(mask);
        bool inside = !up || m_rects[i].contains(convertPointFromView(up->locationInWindow(), nullptr));
        if (inside && item->isEnabled() && !item->action().empty())
            app.sendAction(item->action(), item->target().get(), item.get());
        return;
    }
}

} // namespace platform
