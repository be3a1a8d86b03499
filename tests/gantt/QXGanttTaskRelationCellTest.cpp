/*
 * Checks the lines that link two task bars: the corner points of each routing, the arrow head
 * added to them, and hit testing near the line. The first test works on plain rectangles through
 * static functions; the second takes a link from a chart with two tasks.
 */
#include "gantt/QXGanttTaskRelationCell.h"

#include "GanttTestSupport.h"
#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

using platform::Point;
using platform::Rect;

// Types 0 to 3 leave and enter the bars at their middle height, except a direct finish to start,
// which enters through the top or bottom edge. Finish to finish turns 10 beyond the later end: 210
// + 10 = 220. Start to start turns 10 before the earlier start: 60 - 10 = 50.
TEST(QXGanttTaskRelationCellTest, TheFiveRoutingsAsPointLists) {
    const Rect top{100, 2, 50, 10};          // x 100..150, middle 7
    const Rect lowerLater{170, 22, 40, 10};  // starts after the finish, one row down; middle 27
    const Rect lowerEarly{60, 22, 40, 10};   // starts before the finish minus 10
    const Rect lowerFarLeft{20, 22, 60, 10}; // ends at 80: at least 15 left of 100
    struct Case {
        const char* name;
        Rect from, to;
        int32_t type;
        std::vector<Point> points;
    } cases[] = {
        {"finish to finish", top, lowerLater, 0, {{150, 7}, {220, 7}, {220, 27}, {210, 27}}},
        {"start to start", top, lowerEarly, 3, {{100, 7}, {50, 7}, {50, 27}, {60, 27}}},
        {"start to finish, far left", top, lowerFarLeft, 2, {{100, 7}, {95, 7}, {95, 27}, {80, 27}}},
        {"start to finish, around", top, lowerEarly, 2, {{100, 7}, {95, 7}, {95, 17}, {110, 17}, {110, 27}, {100, 27}}},
        {"finish to start, direct", top, lowerLater, 1, {{150, 7}, {170, 7}, {170, 22}}},
        {"finish to start, detour", top, lowerEarly, 1, {{150, 7}, {155, 7}, {155, 20}, {50, 20}, {50, 27}, {60, 27}}},
        // Upwards: into the successor's bottom edge, or around below it.
        {"finish to start, direct up", lowerEarly, Rect{120, 2, 40, 10}, 1, {{100, 27}, {120, 27}, {120, 12}}},
        {"start to finish, around up",
         lowerEarly,
         Rect{50, 2, 40, 10},
         2,
         {{60, 27}, {55, 27}, {55, 17}, {100, 17}, {100, 7}, {90, 7}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QXGanttTaskRelationCell::routeForRect1Rect2LinkType(c.from, c.to, c.type), c.points) << c.name;
        auto path = QXGanttTaskRelationCell::constructPathForRect1Rect2LinkType(c.from, c.to, c.type);
        // The polyline, then an open arrow head of three points ending at the line's end.
        auto all = pointsOf(path);
        // Stops before the indexes below could run past the end. A route of 4 points gives 7 in
        // all, with the tip, the middle point of the arrow head, at index 5.
        ASSERT_EQ(all.size(), c.points.size() + 3) << c.name;
        EXPECT_NEAR(all[c.points.size() + 1].x, c.points.back().x, 1e-9) << c.name;
        EXPECT_NEAR(all[c.points.size() + 1].y, c.points.back().y, 1e-9) << c.name;
    }
    // The finish-to-start direct run never comes closer than 5 to the predecessor's end.
    EXPECT_EQ(QXGanttTaskRelationCell::routeForRect1Rect2LinkType(top, Rect{142, 22, 40, 10}, 1)[1], (Point{155, 7}));
    // 4 is the first number after the known link types and must throw instead of yielding some
    // route.
    EXPECT_THROW(QXGanttTaskRelationCell::routeForRect1Rect2LinkType(top, lowerLater, 4),
                 platform::InternalInconsistencyException);
}

TEST(QXGanttTaskRelationCellTest, ALinkIsHitWithinTwoOfItsLine) {
    GanttFixture f;
    auto a = f.addTask("A", at(2, 8), 8);
    // B starts two days after A, which keeps the downward part of the link well away from the
    // points tested beside A.
    auto b = f.addTask("B", at(4, 8), 8);
    ASSERT_TRUE(f.taskOf(*b)->addPredecessorTask(f.taskOf(*a)));
    f.attach();
    ASSERT_EQ(f.view->relationCells().size(), 1u);
    auto& link = *f.view->relationCells()[0];
    link.constructCell();
    ASSERT_TRUE(link.path());
    const Rect from = f.view->convertBoundsForRow(f.cell(0).taskFrame(), 0);
    // The link leaves A's right edge horizontally, so a point 3 to the right lies on the line, and
    // moving it down by 1.9 and 2.5 tests either side of the limit of 2.
    const Point start{from.maxX() + 3, from.midY()};
    EXPECT_TRUE(link.hitTest(start));
    EXPECT_TRUE(link.hitTest({start.x, start.y + 1.9}));
    EXPECT_FALSE(link.hitTest({start.x, start.y + 2.5}));
    EXPECT_FALSE(link.pathBounds().isEmpty());
}
