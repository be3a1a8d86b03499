#pragma once

#include "platform/ui/View.h"

namespace platform {

class SplitView;

// What a split view asks its delegate; neutral defaults.
class SplitViewDelegate {
public:
    virtual ~SplitViewDelegate() = default;
    virtual double constrainMinCoordinate(SplitView&, double proposed, int64_t) { return proposed; }
    virtual double constrainMaxCoordinate(SplitView&, double proposed, int64_t) { return proposed; }
    virtual bool canCollapseSubview(SplitView&, View&) { return false; }
    virtual bool shouldAdjustSizeOfSubview(SplitView&, View&) { return true; }
    virtual void splitViewDidResizeSubviews(SplitView&) {}
};

enum class SplitViewDividerStyle { Thick = 1, Thin = 2, PaneSplitter = 3 };

// Lays its subviews side by side (vertical dividers) or stacked from the top (horizontal ones) with
// dividers between them that the user drags. The delegate bounds each divider's position; a position
// named to autosave ("SplitView Subview Frames <name>") comes back from the user defaults.
class SplitView : public View {
public:
    explicit SplitView(Rect frame = {});

    bool isVertical() const { return m_vertical; }
    void setVertical(bool vertical);
    SplitViewDividerStyle dividerStyle() const { return m_style; }
    void setDividerStyle(SplitViewDividerStyle style);
    double dividerThickness() const { return m_style == SplitViewDividerStyle::Thin ? 1 : 9; }
    SplitViewDelegate* delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(SplitViewDelegate* delegate) { m_delegate = delegate; }
    const std::string& autosaveName() const { return m_autosaveName; }
    void setAutosaveName(std::string name);

    // Fills the split view: the subviews keep their proportions along the split axis.
    void adjustSubviews();
    // Moves divider `index` (its leading edge) to the position, within the delegate's bounds.
    void setPositionOfDividerAtIndex(double position, int64_t index);
    double positionOfDividerAtIndex(int64_t index) const;
    Rect dividerRectAtIndex(int64_t index) const;
    bool isSubviewCollapsed(const View& view) const;
    // The user is dragging a divider: the resizes come from the mouse.
    bool isDraggingDivider() const { return m_dragging; }

    bool isFlipped() const override { return true; }
    void resizeSubviewsWithOldSize(Size oldSize) override;
    void resetCursorRects() override;
    void mouseDown(const Event& event) override;
    void drawRect(const Rect& dirtyRect) override;
    virtual void drawDividerInRect(const Rect& rect);

private:
    double length(const View& view) const;
    void saveToDefaults() const;
    void restoreFromDefaults();

    bool m_vertical = false;
    SplitViewDividerStyle m_style = SplitViewDividerStyle::Thick;
    SplitViewDelegate* m_delegate = nullptr;
    std::string m_autosaveName;
    bool m_dragging = false;
};

} // namespace platform
