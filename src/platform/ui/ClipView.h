#pragma once

#include "platform/ui/View.h"

#include <optional>

namespace platform {

// Shows part of its document view: its bounds origin is the scroll position in the document's
// coordinates, kept so that the document never scrolls past its edges. It takes the document view's
// orientation.
class ClipView : public View {
public:
    explicit ClipView(Rect frame = {});
    ~ClipView() override;

    View* documentView() const { return m_documentView.get(); }
    void setDocumentView(std::shared_ptr<View> view);
    bool isFlipped() const override { return m_documentView ? m_documentView->isFlipped() : View::isFlipped(); }

    Rect documentRect() const;
    Rect documentVisibleRect() const;
    // The nearest allowed origin to `proposed`.
    virtual Point constrainScrollPoint(Point proposed) const;
    void scrollToPoint(Point point);
    // Scrolls the least needed to show `rect` (own coordinates); true when it scrolled.
    bool scrollRectToVisibleInDocument(const Rect& rect);

    // Unless given one, the desktop's background of content (white, or dark in the dark look).
    Color backgroundColor() const;
    void setBackgroundColor(const Color& color) { m_backgroundColor = color; }
    bool drawsBackground() const { return m_drawsBackground; }
    // Whether scrolling moves the window's pixels and paints only what comes into view (the default).
    bool copiesOnScroll() const { return m_copiesOnScroll; }
    void setCopiesOnScroll(bool copies) { m_copiesOnScroll = copies; }
    void setDrawsBackground(bool draws) { m_drawsBackground = draws; }
    void drawRect(const Rect& dirtyRect) override;
    void setFrame(const Rect& frame) override;

private:
    void documentFrameDidChange();

    std::shared_ptr<View> m_documentView;
    std::optional<Color> m_backgroundColor;
    bool m_drawsBackground = true;
    bool m_copiesOnScroll = true;
};

} // namespace platform
