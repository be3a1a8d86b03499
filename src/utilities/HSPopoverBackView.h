#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <array>
#include <optional>

// Draws a popover's frame from twelve images (corners, edges and arrows) with the arrow on one edge,
// moved from the edge's middle by the arrow offset.
class HSPopoverBackView : public platform::View {
public:
    enum ArrowDirection : int32_t { None = 0, Left = 1, Right = 2, Top = 3, Bottom = 4 };
    // The pieces in the order of pieceRects().
    enum Piece { BottomLeft, LeftEdge, TopLeft, TopEdge, TopRight, RightEdge, BottomRight, BottomEdge, Arrow };

    static constexpr int arrowHeight = 15;
    static constexpr int arrowWidth = 31;
    static constexpr int coner = 20;
    static constexpr int frameWidth = 10;
    static constexpr int frameHeight = 10;

    explicit HSPopoverBackView(platform::Rect frame = {}) : View(frame) {}

    int32_t arrowDirection() const { return m_arrowDirection; }
    void setArrowDirection(int32_t direction);
    float arrowOffset() const { return m_arrowOffset; }
    void setArrowOffset(float offset);
    void setFrame(const platform::Rect& frame) override;

    // Recomputes the piece rectangles when marked.
    void construct();
    const std::array<platform::Rect, 9>& pieceRects() {
        construct();
        return m_rects;
    }
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    void loadImages();

    int32_t m_arrowDirection = None;
    float m_arrowOffset = 0;
    bool m_needsConstruct = true;
    std::array<platform::Rect, 9> m_rects{};
    bool m_imagesLoaded = false;
    // left-down, left-top, right-top, right-down, right, left, top, down, and the arrows left, right, top, down.
    std::array<std::optional<platform::Image>, 12> m_images;
};
