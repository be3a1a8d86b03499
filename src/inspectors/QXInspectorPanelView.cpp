/*
 * Shows one inspector under a clickable header and keeps the surrounding panel fitted to its
 * contents. A change of content or collapsed state goes through sizeToFitContent, which sizes this
 * view and then has arrangePanelViews restack all views in the panel and resize it. The mouse
 * handlers share the press state: a press in the header arms it, a drag moves the panel through
 * snappedOrigin, and the release either docks the panel's views under another panel or toggles the
 * collapse. Coordinates grow upward, so the header lies at the top of the bounds.
 */
#include "inspectors/QXInspectorPanelView.h"

#include "inspectors/QXInspectorController.h"
#include "inspectors/QXInspectorManager.h"
#include "inspectors/QXInspectorPanel.h"
#include "inspectors/QXInspectorView.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

QXInspectorPanelView::QXInspectorPanelView(platform::Rect frame) : View(frame) {}

void QXInspectorPanelView::setCollapsed(bool collapsed) {
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    sizeToFitContent();
    setNeedsDisplay(true);
}

void QXInspectorPanelView::setClosable(bool closable) {
    if (closable == m_closable)
        return;
    m_closable = closable;
    setNeedsDisplay(true);
}

void QXInspectorPanelView::updateInspectorView() {
    std::shared_ptr<platform::View> view;
    // The title stays empty unless the inspector is applicable and has a view; drawRect relies on
    // that to pick the text colour.
    m_title.clear();
    if (m_controller && m_controller->isApplicable()) {
        view = m_controller->inspectorView();
        if (view)
            m_title = m_controller->inspectorTitle();
    }
    if (view != m_currentView) {
        while (!subviews().empty())
            subviews().back()->removeFromSuperview();
        m_currentView = view;
        // This view draws the header itself, so the inspector's own would be a second one.
        if (auto* inspectorView = dynamic_cast<QXInspectorView*>(view.get()))
            inspectorView->setDrawHeader(false);
    }
    sizeToFitContent();
}

// A content view of 240 by 300 gives 240 by 320 expanded and 240 by 20 collapsed. Without content
// the panel's width is kept, but not below MinimumWidth.
void QXInspectorPanelView::sizeToFitContent() {
    double width = MinimumWidth;
    if (auto* panel = window())
        width = std::max(MinimumWidth, panel->frame().width());
    double height = HeaderHeight;
    if (m_currentView) {
        if (m_collapsed) {
            width = std::max(MinimumWidth, m_currentView->frame().width());
            // Only detached: m_currentView still owns it, so expanding can add it again.
            m_currentView->removeFromSuperview();
        } else {
            width = std::max(MinimumWidth, m_currentView->frame().width());
            height = m_currentView->frame().height() + HeaderHeight;
            if (!m_currentView->superview()) {
                m_currentView->setFrameOrigin({0, 0});
                addSubview(m_currentView);
            }
        }
    }
    m_headerRect = {m_closable ? 20.0 : 4.0, height - HeaderHeight, width, HeaderHeight};
    const bool autoresizes = autoresizesSubviews();
    // The content already has its size; autoresizing would stretch it along with the frame change.
    setAutoresizesSubviews(false);
    setFrame({0, 0, width, height});
    setAutoresizesSubviews(autoresizes);
    arrangePanelViews();
}

void QXInspectorPanelView::arrangePanelViews() {
    auto* content = superview();
    if (!content)
        return;
    double width = 0, total = 0;
    for (const auto& view : content->subviews()) {
        width = std::max(width, view->frame().width());
        total += view->frame().height();
    }
    // Places views from the top down at the width of the widest. Heights of 320 and 20 total 340,
    // so the first lands at y 20 and the second at y 0.
    float top = float(total);
    bool first = true;
    for (const auto& view : content->subviews()) {
        if (auto* panelView = dynamic_cast<QXInspectorPanelView*>(view.get()))
            panelView->setClosable(first);
        first = false;
        top -= float(view->frame().height());
        view->setFrame({view->frame().origin.x, top, width, view->frame().height()});
    }
    setNeedsDisplay(true);
    if (auto* panel = window()) {
        platform::Rect frame = panel->frame();
        // Keeps the top edge in place: with its top at 800, a panel shrinking from 340 to 40 moves
        // its origin from 460 to 760.
        panel->setFrame({frame.origin.x, frame.maxY() - total, width, total}, false);
    }
}

void QXInspectorPanelView::drawRect(const platform::Rect& dirtyRect) {
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    platform::Graphics::StateGuard guard(*graphics);
    graphics->setFillColor(platform::Color::gray(0.93));
    graphics->fillRect(dirtyRect);
    const platform::Rect area = bounds();
    graphics->setFillColor(m_pressed ? platform::Color::gray(0.7) : platform::Color::gray(0.82));
    graphics->fillRect({0, area.maxY() - HeaderHeight, area.width(), HeaderHeight});
    if (m_currentView && !m_collapsed) {
        graphics->setFillColor(platform::Color::gray(2.0 / 3));
        graphics->fillRect({0, 0, area.width(), 1});
    }
    // An inspector that is not applicable still shows its name, taken from the controller, while
    // the text colour follows the empty m_title.
    std::string title = m_title;
    if (title.empty() && m_controller)
        title = m_controller->inspectorTitle();
    platform::controlLook::drawLabel(title, {area.minX(), m_headerRect.minY(), area.width(), HeaderHeight},
                                     platform::Font::systemFont(11), platform::controlLook::text(!m_title.empty()));
}

platform::Point QXInspectorPanelView::snappedOrigin(platform::Point e, platform::Size size,
                                                    const std::vector<platform::Rect>& others, platform::Rect s,
                                                    std::optional<size_t>* dockTarget) {
    // Panels are tried in order and the first dock returns at once, skipping the screen limits.
    // Otherwise each snap adjusts e, and the next panel is compared with the adjusted position.
    const double w = size.width, h = size.height;
    if (dockTarget)
        dockTarget->reset();
    for (size_t i = 0; i < others.size(); ++i) {
        const platform::Rect& o = others[i];
        if (std::abs(o.origin.x - e.x) < 32) {
            // Docks when the dragged top is near the other's bottom. With height 100 and another
            // panel at (300, 500), a proposal of (310, 405) is off by 10 and 5, so it becomes
            // (300, 400).
            if (std::abs(o.origin.y - (e.y + h)) < 16) {
                if (dockTarget)
                    *dockTarget = i;
                return {o.origin.x, o.origin.y - h};
            }
            e.x = o.origin.x;
        } else {
            // Side by side with a gap of 4: next to a panel at x 300 and 200 wide, a proposed x of
            // 510 becomes 504.
            if (std::abs(o.origin.x + o.size.width - e.x) < 24)
                e.x = o.origin.x + o.size.width + 4;
            else if (std::abs(o.origin.x - (e.x + w)) < 24)
                e.x = o.origin.x - w - 4;
            if (std::abs(o.origin.y + o.size.height - (e.y + h)) < 24)
                e.y = o.origin.y + o.size.height - h;
        }
    }
    if (std::abs(s.maxX() - e.x - w) < 32)
        e.x = s.maxX() - w - 4;
    else if (std::abs(s.minX() - e.x) < 32)
        e.x = s.minX() + 4;
    // Lets the panel hang below the screen, but keeps its top 24 above the bottom edge so that the
    // header can still be grabbed.
    if (e.y + h - 24 < s.minY())
        e.y = s.minY() - h + 24;
    // Follows the bottom limit, so when both apply the top edge wins.
    if (s.maxY() - 4 < e.y + h)
        e.y = s.maxY() - h - 4;
    if (e.x + w - 40 < s.minX())
        e.x = s.minX() - w + 24;
    if (s.maxX() < e.x + 40)
        e.x = s.maxX() - 40;
    return e;
}

void QXInspectorPanelView::mouseDown(const platform::Event& event) {
    const platform::Point point = convertPointFromView(event.locationInWindow(), nullptr);
    if (!platform::Rect{0, m_headerRect.minY(), bounds().width(), HeaderHeight}.contains(point))
        return;
    m_pressed = true;
    m_dragging = false;
    m_dockTarget.reset();
    m_clickInWindow = event.locationInWindow();
    // Drag distance is measured on screen, because window coordinates shift as the panel moves.
    m_clickOnScreen = window() ? window()->convertPointToScreen(m_clickInWindow) : m_clickInWindow;
    setNeedsDisplay(true);
}

void QXInspectorPanelView::mouseDragged(const platform::Event& event) {
    auto* panel = window();
    if (!m_pressed || !panel)
        return;
    const platform::Point onScreen = panel->convertPointToScreen(event.locationInWindow());
    if (!m_dragging) {
        // Movement of up to 2 on both axes still counts as a click; beyond that the drag stays on
        // even if the pointer returns.
        if (std::abs(onScreen.x - m_clickOnScreen.x) <= 2 && std::abs(onScreen.y - m_clickOnScreen.y) <= 2)
            return;
        m_dragging = true;
    }
    auto& manager = *QXInspectorManager::sharedInspectorManager();
    std::vector<platform::Rect> others;
    std::vector<QXInspectorPanel*> owners;
    for (const auto& other : manager.panels())
        if (other.get() != panel && other->isVisible()) {
            // others and owners are parallel, so the index that snappedOrigin reports also finds
            // the panel.
            others.push_back(other->frame());
            owners.push_back(other.get());
        }
    platform::Rect screen = platform::Screen::mainScreen().visibleFrame();
    // Subtracting the click's place in the window keeps the grabbed point under the pointer.
    platform::Point proposed{onScreen.x - m_clickInWindow.x, onScreen.y - m_clickInWindow.y};
    panel->setFrameOrigin(snappedOrigin(proposed, panel->frame().size, others, screen, &m_dockTarget));
    // Turns the index among the visible other panels into one in manager.panels(), which mouseUp
    // uses. If the first of three panels is dragged, index 0 here becomes 1.
    if (m_dockTarget)
        m_dockTarget =
            size_t(std::find(manager.panels().begin(), manager.panels().end(),
                             std::static_pointer_cast<QXInspectorPanel>(owners[*m_dockTarget]->shared_from_this())) -
                   manager.panels().begin());
}

void QXInspectorPanelView::mouseUp(const platform::Event&) {
    auto* panel = dynamic_cast<QXInspectorPanel*>(window());
    if (m_dragging && m_dockTarget && panel) {
        auto& manager = *QXInspectorManager::sharedInspectorManager();
        auto target = manager.panels().at(*m_dockTarget);
        // A copy, since moving the views empties the original list; it also keeps them, this one
        // included, alive while they have no parent.
        auto moving = panel->contentView()->subviews();
        for (const auto& view : moving) {
            view->removeFromSuperview();
            target->contentView()->addSubview(view);
        }
        // Runs once the views are in the target, so it is the target panel that gets restacked and
        // resized.
        updateInspectorView();
        manager.closeWindow(panel);
    } else if (m_pressed && !m_dragging) {
        // A press and release without a drag is the click that collapses or expands.
        setCollapsed(!m_collapsed);
    }
    m_pressed = false;
    m_dragging = false;
    setNeedsDisplay(true);
}
