#pragma once

#include "platform/ui/ClipView.h"

namespace platform {

// A clip view with scroll bars at its right and bottom edges. Scroll wheel events scroll it; dragging a
// bar's knob scrolls in proportion.
class ScrollView : public View {
public:
    explicit ScrollView(Rect frame = {});

    ClipView& contentView() const { return *m_clip; }
    // Replaces the clip view (a subclass of its own), moving the document view into it.
    void setContentView(std::shared_ptr<ClipView> clip);
    View* documentView() const { return m_clip->documentView(); }
    virtual void setDocumentView(std::shared_ptr<View> view) { m_clip->setDocumentView(std::move(view)); }
    Rect documentVisibleRect() const { return m_clip->documentVisibleRect(); }
    Size contentSize() const { return m_clip->frame().size; }

    bool hasVerticalScroller() const { return m_vertical; }
    void setHasVerticalScroller(bool has);
    bool hasHorizontalScroller() const { return m_horizontal; }
    void setHasHorizontalScroller(bool has);
    bool autohidesScrollers() const { return m_autohides; }
    void setAutohidesScrollers(bool autohides);
    double lineScroll() const { return m_lineScroll; }
    void setLineScroll(double amount) { m_lineScroll = amount; }
    static constexpr double scrollerWidth() { return 15; }
    // A ruler along the top edge, above the clip view, while rulers are visible.
    const std::shared_ptr<View>& horizontalRulerView() const { return m_ruler; }
    void setHorizontalRulerView(std::shared_ptr<View> ruler);
    bool rulersVisible() const { return m_rulersVisible; }
    void setRulersVisible(bool visible);

    // Updates the bars after the clip view scrolled.
    virtual void reflectScrolledClipView(ClipView& clip);
    virtual void tile();

    void setFrame(const Rect& frame) override;
    void drawRect(const Rect& dirtyRect) override;
    void scrollWheel(const Event& event) override;
    void mouseDown(const Event& event) override;
    bool isFlipped() const override { return true; }

    // The knob rects, in own coordinates; empty when the bar is hidden or cannot scroll.
    Rect verticalKnobRect() const;
    Rect horizontalKnobRect() const;

private:
    bool showsVertical() const;
    bool showsHorizontal() const;

    std::shared_ptr<ClipView> m_clip;
    std::shared_ptr<View> m_ruler;
    bool m_rulersVisible = false;
    bool m_vertical = false;
    bool m_horizontal = false;
    bool m_autohides = false;
    double m_lineScroll = 10;
    // What wheel deltas moved beyond whole window pixels, kept while the clip view stays at `origin`.
    struct {
        Size remainder;
        Point origin;
    } m_wheelRest;
};

} // namespace platform
