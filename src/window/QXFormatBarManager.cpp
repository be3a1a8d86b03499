/*
 * Rebuilds the row of inspector views in a target view whenever the selection changes or an
 * inspector reports new views. The constructor registers three notification callbacks that capture
 * this, and they lead to reloadViews(), selectionDidChange() or colorPanelWillClose(). The target
 * view and the controller arrive separately and either may be null. Setting one of them lays
 * nothing out by itself: a later selection change or reload fills the bar.
 */
#include "window/QXFormatBarManager.h"

#include "inspectors/QXInspectorController.h"
#include "inspectors/QXInspectorManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "window/QXWindowController.h"

#include <cmath>

const std::vector<std::string>& QXFormatBarManager::inspectorClassNames() {
    static const std::vector<std::string> names{"QXMindMapInspector", "QXBranchInspector", "QXPictureInspector",
                                                "QXConnectionInspector", "QXCommentInspector"};
    return names;
}

QXFormatBarManager::QXFormatBarManager() {
    platform::NotificationCenter::defaultCenter().addObserver(
        this, "QXInspectorViewUpdateNotification", nullptr,
        [this](const platform::Notification&) { reloadViews(); });
    // Registered for all senders, because the controller is not known yet and may change;
    // comparing the sender on delivery means setController() needs no new registration.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QXSelectionChangedNotification, nullptr, [this](const platform::Notification& note) {
            if (m_controller && note.object == m_controller)
                selectionDidChange();
        });
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::WindowWillCloseNotification, nullptr, [this](const platform::Notification& note) {
            if (platform::ColorPanel::sharedColorPanelExists() &&
                note.object == static_cast<const platform::Window*>(&platform::ColorPanel::sharedColorPanel()))
                colorPanelWillClose();
        });
}

// The bar's colour wells act on the map's selection: once the colour panel a well opened is closed, the keyboard goes
// back to the map.
void QXFormatBarManager::colorPanelWillClose() {
    auto* window = m_targetView ? m_targetView->window() : nullptr;
    auto* focused = window ? dynamic_cast<platform::View*>(window->firstResponder()) : nullptr;
    if (focused && focused->isDescendantOf(m_targetView.get()) && m_controller)
        m_controller->giveKeysToDocumentView();
}

QXFormatBarManager::~QXFormatBarManager() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Goes through the member and not subcontrollers(), which would make the inspectors now if
    // nobody had asked for them yet.
    for (const auto& inspector : m_subcontrollers)
        inspector->invalidate();
}

void QXFormatBarManager::setTargetView(std::shared_ptr<platform::View> view) {
    m_targetView = std::move(view);
}

const std::vector<std::shared_ptr<QXInspectorController>>& QXFormatBarManager::subcontrollers() {
    if (!m_made) {
        // Set before the loop, so the makers run once even if some name gives no inspector or a
        // maker calls back into this method; such a nested call gets the list as far as it is
        // filled.
        m_made = true;
        for (const auto& name : inspectorClassNames())
            if (auto inspector = QXInspectorManager::makeInspectorOfClass(name))
                m_subcontrollers.push_back(std::move(inspector));
    }
    return m_subcontrollers;
}

void QXFormatBarManager::setController(QXWindowController* controller) {
    m_controller = controller;
    for (const auto& inspector : subcontrollers())
        inspector->setController(controller);
}

void QXFormatBarManager::selectionDidChange() {
    auto selection = m_controller ? m_controller->selection() : QXSelection::selection();
    for (const auto& inspector : subcontrollers()) {
        inspector->setController(m_controller);
        inspector->setSelection(selection);
    }
    reloadViews();
}

void QXFormatBarManager::reloadSelection() {
    for (const auto& inspector : subcontrollers())
        inspector->reloadSelection();
    reloadViews();
}

void QXFormatBarManager::reloadViews() {
    if (m_targetView) {
        // Walks a copy, because removeFromSuperview() changes the list of subviews that the loop
        // would otherwise be reading.
        for (auto view : std::vector<std::shared_ptr<platform::View>>(m_targetView->subviews()))
            view->removeFromSuperview();
        // Side by side from the left, each keeping its size, centred in the bar's height (which grows with the
        // interface font).
        const double height = m_targetView->frame().height();
        double x = 0;
        for (const auto& inspector : subcontrollers()) {
            if (!inspector->isApplicableForBar())
                continue;
            for (const auto& view : inspector->barViews()) {
                // Rounding down keeps the origin on a whole point: a view 21 high in a bar 30 high
                // gives 4.5, so y is 4. A view taller than the bar gets a negative y, -2 for 27 in
                // 24.
                view->setFrameOrigin({x, std::floor((height - view->frame().height()) / 2)});
                m_targetView->addSubview(view);
                x += view->frame().width();
            }
        }
    }
    if (m_targetView) {
        m_targetView->setNeedsDisplay(true);
        // Tab reaches the bar's controls as they are now.
        if (auto* window = m_targetView->window())
            window->recalculateKeyViewLoop();
    }
}
