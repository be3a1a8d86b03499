/*
 * Lets the user choose the units and labels of the two header tiers in four menus that depend on
 * each other. updateUI copies the time holder's state into the menus, and scaleAction turns the
 * menus' selection back into a pair of labels for the holder. A change notification leads to
 * updateUI again, which brings dependent menus in line with the new units. The popover around the
 * menus is made for each showing and dropped when it closes, while the view with the menus is
 * kept.
 */
#include "gantt/QXGanttScaleController.h"

#include "gantt/QXGanttTimeHolder.h"
#include "gantt/QXGanttView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"

#include <functional>

namespace {

constexpr double PopupWidth = 150, ScaleRowHeight = 26, ScaleLabelWidth = 90, Margin = 12;

// Clears the hash's top bit so that the tag is not negative. Items are filled and selected through
// this same function, which is what makes selectItemWithTag find them.
int64_t tagOf(const std::string& identifier) {
    return int64_t(std::hash<std::string>{}(identifier) & 0x7fffffffffffffff);
}

// An item per entry; a title seen before replaces the earlier item, as the pop-up button does.
void addItem(platform::PopUpButton& popup, const std::string& title, const std::string& identifier) {
    popup.addItemWithTitle(title);
    auto item = popup.lastItem();
    item->setRepresentedObject(platform::PropertyValue(identifier));
    item->setTag(tagOf(identifier));
}

// Gives an empty string when nothing is selected or the item carries no string.
std::string selectedIdentifier(const platform::PopUpButton& popup) {
    auto item = popup.selectedItem();
    return item && item->representedObject().isString() ? item->representedObject().stringValue() : std::string();
}

} // namespace

QXGanttScaleController::QXGanttScaleController() {
    auto make = [] { return std::make_shared<platform::PopUpButton>(platform::Rect{0, 0, PopupWidth, 22}); };
    m_topUnitPopup = make();
    m_topLabelPopup = make();
    m_bottomUnitPopup = make();
    m_bottomLabelPopup = make();
    setActionHandler("scaleAction:", [this](platform::UserInterfaceItem* sender) { scaleAction(sender); });
    setActionHandler("close:", [this](auto*) { close(); });
}

// The popover may be held elsewhere and outlive this object, so its plain delegate pointer is
// cleared.
QXGanttScaleController::~QXGanttScaleController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_popover)
        m_popover->setDelegate(nullptr);
}

// Built on first use and not in the constructor, because shared_from_this works only once a
// shared_ptr owns the controller.
const std::shared_ptr<platform::View>& QXGanttScaleController::view() {
    if (m_view)
        return m_view;
    const std::string titles[] = {platform::localizedString("Top Tier"), platform::localizedString("Label"),
                                  platform::localizedString("Bottom Tier"), platform::localizedString("Label")};
    const std::shared_ptr<platform::PopUpButton> popups[] = {m_topUnitPopup, m_topLabelPopup, m_bottomUnitPopup,
                                                             m_bottomLabelPopup};
    // Shares ownership with the controller but points at its Responder base; the menus keep it
    // weakly, so they do not keep the controller alive.
    std::weak_ptr<platform::Responder> target =
        std::shared_ptr<platform::Responder>(shared_from_this(), static_cast<platform::Responder*>(this));
    const double height = 4 * ScaleRowHeight + 2 * Margin;
    m_view = std::make_shared<platform::View>(platform::Rect{0, 0, ScaleLabelWidth + PopupWidth + 2 * Margin, height});
    for (int i = 0; i < 4; ++i) {
        // Rows are placed from the top down with y pointing up: the height is 4 * 26 + 2 * 12 =
        // 128, so the first row lies at 128 - 12 - 26 = 90 and the last at 12.
        const double y = height - Margin - double(i + 1) * ScaleRowHeight;
        auto label = platform::TextField::labelWithString(titles[i]);
        label->setFrame({Margin, y + 3, ScaleLabelWidth - 6, 18});
        m_view->addSubview(label);
        popups[i]->setFrame({Margin + ScaleLabelWidth, y, PopupWidth, 22});
        popups[i]->setAction("scaleAction:");
        popups[i]->setTarget(target);
        m_view->addSubview(popups[i]);
    }
    return m_view;
}

QXGanttView* QXGanttScaleController::ganttView() const {
    return static_cast<QXGanttView*>(m_ganttView.lock().get());
}

void QXGanttScaleController::setGanttView(QXGanttView* view) {
    // A chart that has gone also reads as null, so the second test lets setGanttView(nullptr)
    // through to remove the observer in that case.
    if (view == ganttView() && !m_ganttView.expired())
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(this);
    m_ganttView.reset();
    if (!view)
        return;
    m_ganttView = view->weak_from_this();
    center.addObserver(this, QXGanttTimeHolderDidChangeNotification, nullptr,
                       [this](const platform::Notification&) { updateUI(); });
    updateUI();
}

QXGanttTimeHolder* QXGanttScaleController::timeHolder() const {
    QXGanttView* view = ganttView();
    return view ? view->timeHolder() : nullptr;
}

// Works from the top tier down, because the top unit decides which bottom units are offered and
// each unit decides its labels. Each menu is filled before its item is selected.
void QXGanttScaleController::updateUI() {
    if (m_ganttView.expired())
        return; // no chart, or it has gone
    QXGanttTimeHolder* holder = timeHolder();
    if (!holder || !holder->topTierLabel() || !holder->bottomTierLabel())
        return;
    QXTierUnit* top = holder->topUnit();
    QXTierUnit* bottom = holder->bottomUnit();
    // Filled once, as this list does not depend on the selection. Units without bottom tiers are
    // left out, since nothing could stand under them. The other three menus are refilled on each
    // call.
    if (m_topUnitPopup->numberOfItems() == 0)
        for (const auto& unit : holder->unitList())
            if (!unit->bottomTiers().empty())
                addItem(*m_topUnitPopup, unit->unitLabel(), unit->uid());
    m_topUnitPopup->selectItemWithTag(tagOf(top->uid()));

    m_topLabelPopup->removeAllItems();
    for (const auto& label : top->labelList())
        addItem(*m_topLabelPopup, label->label(), label->uid());
    m_topLabelPopup->selectItemWithTag(tagOf(holder->topTierLabel()->uid()));

    m_bottomUnitPopup->removeAllItems();
    for (const auto& uid : top->bottomTiersList())
        if (auto* unit = holder->unitWithId(uid))
            addItem(*m_bottomUnitPopup, unit->unitLabel(), unit->uid());
    m_bottomUnitPopup->selectItemWithTag(tagOf(bottom->uid()));

    m_bottomLabelPopup->removeAllItems();
    for (const auto& label : bottom->labelList())
        addItem(*m_bottomLabelPopup, label->label(), label->uid());
    m_bottomLabelPopup->selectItemWithTag(tagOf(holder->bottomTierLabel()->uid()));
}

// Reads the identifiers from all four menus, then corrects what the sender's change makes
// obsolete. After a new unit is chosen, the label menu still shows the former unit's labels, so
// its selection cannot be used and the unit's default label is taken.
void QXGanttScaleController::scaleAction(platform::UserInterfaceItem* sender) {
    QXGanttTimeHolder* holder = timeHolder();
    if (!holder)
        return;
    QXTierUnit* topUnit = holder->unitWithId(selectedIdentifier(*m_topUnitPopup));
    QXTierUnit* bottomUnit = holder->unitWithId(selectedIdentifier(*m_bottomUnitPopup));
    if (!topUnit || !bottomUnit)
        return;
    std::shared_ptr<QXTierLabel> top = topUnit->labelForId(selectedIdentifier(*m_topLabelPopup));
    std::shared_ptr<QXTierLabel> bottom = bottomUnit->labelForId(selectedIdentifier(*m_bottomLabelPopup));
    if (sender == m_topUnitPopup.get()) {
        top = topUnit->labelForId(topUnit->defTopLabel());
        // The bottom unit stays if the new top unit allows it and otherwise gives way to the
        // default one; its label goes back to the default either way.
        if (!topUnit->hasBottomTierForId(bottomUnit->uid()))
            bottomUnit = holder->unitWithId(topUnit->defBottomTier());
        bottom = bottomUnit ? bottomUnit->labelForId(bottomUnit->defBottomLabel()) : nullptr;
    } else if (sender == m_bottomUnitPopup.get()) {
        bottom = bottomUnit->labelForId(bottomUnit->defBottomLabel());
    } else if (sender != m_bottomLabelPopup.get() && sender != m_topLabelPopup.get()) {
        return;
    }
    // Both labels must have been found, so an unknown identifier leaves the scale as it is.
    if (top && bottom)
        holder->setUnitsTopBottom(top, bottom);
}

void QXGanttScaleController::makePopoverIfNeeded() {
    if (m_popover)
        return;
    m_popover = std::make_shared<platform::Popover>();
    m_popover->setContentView(view());
    m_popover->setContentSize(view()->frame().size);
    m_popover->setBehavior(platform::Popover::Behavior::Transient);
    m_popover->setDelegate(this);
}

void QXGanttScaleController::close() {
    if (m_popover)
        m_popover->performClose();
}

// The completion is kept until the popover closes. The menus are brought up to date first, because
// the chart's scale may have changed since the last showing.
void QXGanttScaleController::showWithPositioningViewRectCompletionHandler(platform::View* view,
                                                                          const platform::Rect& rect,
                                                                          std::function<void()> completion) {
    m_completionHandler = std::move(completion);
    updateUI();
    makePopoverIfNeeded();
    if (!view)
        return;
    // showWithPositioningView passes an empty rectangle, which means the whole view.
    const platform::Rect anchor = rect.isEmpty() ? view->bounds() : rect;
    m_popover->showRelativeToRect(anchor, *view, platform::RectEdge::MaxY);
}

void QXGanttScaleController::popoverDidClose(platform::Popover&) {
    // The completion may release the last owner of this controller, so a local reference keeps it
    // alive until the method returns.
    auto keep = shared_from_this();
    m_popover.reset();
    // Popover and handler are taken out of the members before the call, so a completion that shows
    // the controller again starts with a new popover and its own handler.
    if (auto completion = std::move(m_completionHandler))
        completion();
}
