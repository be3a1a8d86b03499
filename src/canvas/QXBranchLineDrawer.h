#pragma once

#include "platform/graphics/BezierPath.h"

#include <cstdint>

class QXStyleNode;
namespace platform {
class Graphics;
}

// Draws the line from a branch to one of its sub-branches, in one of nine line types with an optional end cap,
// through the current QXShapeRenderer. Points are in the parent group's space (y grows upward); layoutType is
// the child's layout type.
class QXBranchLineDrawer {
public:
    using Point = platform::Point;

    static void drawBranchLine(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                               bool manageAntialiasing);
    // Whether a line of the style, drawn with the graphics' transform, covers too little of any pixel to change it.
    static bool isUnseen(const QXStyleNode* style, const platform::Graphics& graphics);

    static void drawBranchLineSquare(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                     bool manageAntialiasing);
    static void drawBranchLineDirect(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                     bool manageAntialiasing);
    static void drawBranchLineSloping(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                      bool manageAntialiasing);
    static void drawBranchLineRoundSloping(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                           bool manageAntialiasing);
    static void drawBranchLineCurve(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                    bool manageAntialiasing);
    static void drawBranchLineArrow(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                    bool manageAntialiasing);
    static void drawBranchLineSmallArrow(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                         bool manageAntialiasing);
    static void drawBranchLineStandard(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                       bool manageAntialiasing);
    static void drawBranchLineRound(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                    bool manageAntialiasing);

    // One end cap (1 half disc, 2 large and 3 small closed arrow heads, 4 open arrow head) at the end of path.
    static void drawBranchConnectionCap(Point point, const platform::BezierPath& path, int32_t capType,
                                        int32_t layoutType, float width);

    // The curve of line types 4 to 6 from `from` to `to`, straight when `to` lies within 3 units of an axis.
    // `arrowControls` selects the top-down control points of the arrow types.
    static platform::BezierPath curvePath(Point from, Point to, int32_t layoutType, bool arrowControls);
};
