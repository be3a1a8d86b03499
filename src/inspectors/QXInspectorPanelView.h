#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXInspectorController;

// One inspector in a floating panel: a header with the inspector's title (a click collapses or expands it, a
// drag moves the panel or tears the view off into a panel of its own) above the inspector's view.
class QXInspectorPanelView : public platform::View {
public:
    static constexpr double HeaderHeight = 20;
    static constexpr double MinimumWidth = 200;

    explicit QXInspectorPanelView(platform::Rect frame = {});

    const std::shared_ptr<QXInspectorController>& controller() const { return m_controller; }
    void setController(std::shared_ptr<QXInspectorController> controller) { m_controller = std::move(controller); }
    // The explicit name, else the inspector's class name as given to setClassName.
    std::string name() const { return m_name.empty() ? m_className : m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    void setClassName(std::string name) { m_className = std::move(name); }
    const std::shared_ptr<platform::View>& currentView() const { return m_currentView; }
    platform::Rect headerRect() const { return m_headerRect; }
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    bool isClosable() const { return m_closable; }
    void setClosable(bool closable);
    bool isPressed() const { return m_pressed; }
    std::string headerTitle() const { return m_title; }

    void updateInspectorView();
    void sizeToFitContent();
    // Stacks the views of the panel this view is in from the top, the first one closable, and fits the panel.
    void arrangePanelViews();
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    bool acceptsFirstMouse(const platform::Event&) const override { return true; }

    // Where a dragged panel of `size` whose proposed origin is `proposed` goes among the other panels' frames
    // and the screen's visible frame; `dockTarget` names the panel it docks under, if any.
    static platform::Point snappedOrigin(platform::Point proposed, platform::Size size,
                                         const std::vector<platform::Rect>& others, platform::Rect screen,
                                         std::optional<size_t>* dockTarget);

private:
    std::string m_name, m_className, m_title;
    std::shared_ptr<QXInspectorController> m_controller;
    std::shared_ptr<platform::View> m_currentView;
    platform::Rect m_headerRect;
    bool m_collapsed = false, m_focused = false, m_pressed = false, m_closable = false;
    // The drag in progress: where it began in the window, whether it moved, where it docks.
    platform::Point m_clickInWindow;
    platform::Point m_clickOnScreen;
    bool m_dragging = false;
    std::optional<size_t> m_dockTarget;
};
