#pragma once

#include "platform/ui/View.h"

#include <string>

// The container every inspector stacks its groups of controls in, and the sidebar's target view. Flipped: the
// first sub-view is at the top. The classic look draws a title header with a disclosure arrow (a click on it
// collapses or expands the view; Command and Option act on same-class siblings like an accordion); the new
// look draws a thin separator under every group instead.
class QXInspectorView : public platform::View {
public:
    explicit QXInspectorView(platform::Rect frame = {});

    bool isFlipped() const override { return true; }
    const std::string& title() const { return m_title; }
    // Does not re-tile by itself.
    void setTitle(std::string title) { m_title = std::move(title); }
    bool isNewLook() const { return m_newLook; }
    void setNewLook(bool newLook);
    bool isDrawHeader() const { return m_drawHeader; }
    void setDrawHeader(bool drawHeader);
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    float headerHeight() const { return m_headerHeight; }

    // Lays the sub-views out from the top and sizes the view to them; a containing inspector view follows.
    void tile();
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;

private:
    std::string m_title;
    bool m_collapsed = false;
    float m_headerHeight = 0;
    bool m_drawHeader = true;
    bool m_newLook = false;
};
