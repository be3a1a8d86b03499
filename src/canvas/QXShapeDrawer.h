#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"

#include <cstdint>
#include <optional>

class QXStyleNode;

// What a caller may put in place of the style's frame values.
struct QXShapeAttributes {
    std::optional<platform::Color> fill;
    std::optional<platform::Color> altfill;
    std::optional<platform::Color> linecolor;
    std::optional<float> lineWidth;
    std::optional<int64_t> level;
};

// Room a shape takes around its content: left, top (the maximum-y side), right, bottom.
struct QXShapeMargins {
    float left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const QXShapeMargins&, const QXShapeMargins&) = default;
};

// The frame around a branch body in one of the shapes of "branch.frame.type": drawing, the room it needs
// around content, the content that fits a frame, and the path that clips the branch's content. Stateless;
// draws through the current QXShapeRenderer.
class QXShapeDrawer {
public:
    static void drawShapeWithFrame(const platform::Rect& frame, const QXStyleNode* style,
                                   const QXShapeAttributes& attributes = {});
    static platform::Rect frameRectForContentRect(const platform::Rect& content, const QXStyleNode* style);
    // The same for a frame type already read.
    static platform::Rect frameRectForContentRect(const platform::Rect& content, int32_t frameType);
    static platform::Rect contentRectForFrameRect(const platform::Rect& frame, const QXStyleNode* style);
    // None for a borderless frame.
    static std::optional<platform::BezierPath> clipPathForFrameRect(const platform::Rect& frame,
                                                                    const QXStyleNode* style);

    // By frame type.
    static void drawShape(int32_t type, const platform::Rect& frame, const QXStyleNode* style,
                          const QXShapeAttributes& attributes);
    static std::optional<QXShapeMargins> marginsForFrameRect(int32_t type, const platform::Rect& frame);
    static std::optional<QXShapeMargins> marginsForContentRect(int32_t type, const platform::Rect& content);
    static std::optional<platform::BezierPath> clipPath(int32_t type, const platform::Rect& frame,
                                                        const QXStyleNode* style);
    // Fills a path by fill type (1 solid, 2 two-colour gradient at the pattern's angle, 3 hatch of the pattern's
    // id up to 52; other types nothing). Off-screen, gradient colours are made opaque over white.
    static void fillPath(const platform::BezierPath& path, int32_t fillType, int32_t pattern,
                         const std::optional<platform::Color>& color1, const std::optional<platform::Color>& color2);
    // The outline of the cloud (shared by its drawing and its clip).
    static platform::BezierPath cloudPath(const platform::Rect& rect);
};
