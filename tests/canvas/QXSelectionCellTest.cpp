/*
 * Drives the selection outline, connection cells and the layout context through scripted mouse
 * input on a hosted canvas, then checks the style values, undo state and drawing that result. A
 * test selects a node, which lays out the canvas and empties the undo stack, then drags a knob or
 * handle in the outline's own coordinates and takes the change back with one undo. The connection
 * tests build on the same fixture with a connection already selected, and the pixel test builds on
 * those by rendering into a bitmap. Cells follow the layout, so changes need settle() before the
 * outline is read.
 */
#include "CanvasHostView.h"
#include "CanvasTestSupport.h"
#include "RecordingRenderer.h"

#include "canvas/QXConnectionCell.h"
#include "canvas/QXLayoutGroupCell.h"
#include "canvas/QXPictureCell.h"
#include "canvas/QXSelectionCell.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXPictureNode.h"
#include "platform/foundation/Exception.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "utilities/Geometry.h"

#include <gtest/gtest.h>

namespace {

using canvastest::RecordingRenderer;
using platform::BezierPath;
using platform::EventType;
using platform::Point;
using platform::Rect;
using platform::Size;

// gamma comes from a member initializer, so it is in the document before SetUp() opens the canvas.
// The base fixture, which supplies root, is constructed earlier still.
struct SelectionCellTest : HostedCanvasTest {
    std::shared_ptr<QXBranchNode> gamma = CanvasFixture::child(root, "Gamma");

    void SetUp() override { open("leftright"); }
    // Settling comes before the undo stack is emptied, so anything registered while the canvas
    // lays itself out is dropped too. A following undoOnce() can then only take back what the test
    // did after this call.
    void select(const std::shared_ptr<QXNode>& node) {
        context->setSelection(QXSelection::selectionWithNode(node));
        settle();
        // Undo from here goes back to this state.
        fixture.undo->removeAllActions();
    }
    // Answers the first cell of the selection layer, or null when nothing is outlined. The layer
    // owns the cell, so the tests mostly ask again after a layout instead of holding on to the
    // pointer.
    QXSelectionCell* selectionCell() {
        const auto& cells = context->selectionLayer()->cells();
        return cells.empty() ? nullptr : static_cast<QXSelectionCell*>(cells.front().get());
    }
    // Presses at a point of the selection cell, drags by the offsets in turn and releases at the last one.
    bool drag(Point local, std::vector<Point> moves) {
        // The offsets are measured from the press, not from the previous move, and are applied in
        // canvas space. There must be at least one, because the last entry supplies the release.
        QXSelectionCell* cell = selectionCell();
        const Point start = cell->convertPointToCell(local, nullptr);
        // With moves {10,0}, {20,5}, {30,40} this queues two drags and then a release at start +
        // (30,40). A single move queues just the release.
        for (size_t i = 0; i < moves.size(); ++i)
            script.queue(i + 1 == moves.size() ? EventType::LeftMouseUp : EventType::LeftMouseDragged,
                         {start.x + moves[i].x, start.y + moves[i].y});
        // The later events have to be queued before the press is handed over, because trackMouse()
        // follows the whole drag inside this one call.
        const bool taken = cell->trackMouse(script.mouse(EventType::LeftMouseDown, start));
        // A refused press leaves its queued events unread. Clearing them keeps them from leaking
        // into the next drag.
        EventScript::clear();
        settle();
        return taken;
    }
    float textWidth(QXBranchNode* branch) { return context->branchCellForNode(branch)->style()->branchTextWidth(); }
};

// Selects one node of each kind and compares the outline's mode, its knobs and what it draws. The
// set of drawn knobs and the set of reacting knobs are checked separately because they can differ.
TEST_F(SelectionCellTest, OutlinesSurroundTheSelectedCells) {
    alpha->addPicture()->addPictureDataWithPictureName(pictureData(), "dot.png");
    auto connection = beta->addConnection();
    connection->setTargetNode(gamma.get());
    settle();
    struct Case {
        std::shared_ptr<QXNode> node;
        QXSelectionCell::Mode mode;
        // Knobs painted, and knobs that answer a press. A branch with a picture paints 2 but
        // reacts at 8, so the painted ones don't tell where a drag can start.
        size_t drawn, reacting;
    };
    // alpha has a picture and beta has none, which is what separates the first two modes. The
    // connection reports no knobs in either list, although its drawing does contain some.
    const Case cases[] = {
        {beta, QXSelectionCell::Branch, 2, 2},
        {alpha, QXSelectionCell::BranchWithPicture, 2, 8},
        {alpha->picture(), QXSelectionCell::Picture, 8, 8},
        {connection, QXSelectionCell::Connection, 0, 0},
    };
    for (const auto& c : cases) {
        select(c.node);
        QXSelectionCell* cell = selectionCell();
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->mode(), c.mode);
        EXPECT_EQ(cell->drawnKnobs().size(), c.drawn);
        EXPECT_EQ(cell->reactingKnobs().size(), c.reacting);
        // Never answers point queries.
        EXPECT_FALSE(cell->hitTest({cell->bounds().midX(), cell->bounds().midY()}));
        // Drawn: the outline, then each knob filled and stroked; for a connection its tangents and six knobs.
        RecordingRenderer recorder;
        {
            QXShapeRenderer::Scope scope{recorder};
            cell->draw();
        }
        // Gives 1 + 2 * 2 = 5 operations for either branch mode, 1 + 2 * 8 = 17 for the picture,
        // and 13 for the connection, whose knobs are not counted in drawnKnobs().
        const size_t knobOps = c.mode == QXSelectionCell::Connection ? 1 + 12 : 1 + 2 * c.drawn;
        ASSERT_EQ(recorder.operations.size(), knobOps);
        if (c.mode != QXSelectionCell::Connection) {
            EXPECT_EQ(recorder.operations[0],
                      "stroke " + canvastest::bounds(BezierPath::withRect(cell->bounds().insetBy(4, 4))));
            EXPECT_EQ(recorder.paths[0].lineWidth(), 2);
            // A knob is a 6 by 6 square centred on its point, hence the 3 subtracted from each
            // coordinate below. The first drawn knob is the first one filled.
            const Point knob = cell->knobPoints()[size_t(cell->drawnKnobs().front())];
            EXPECT_EQ(recorder.operations[1],
                      "fill " + canvastest::number(knob.x - 3) + " " + canvastest::number(knob.y - 3) + " 6 6");
        }
        if (c.mode == QXSelectionCell::Branch) {
            auto* target = context->branchCellForNode(beta.get());
            // The body is brought into canvas space and rounded to whole units before it is
            // compared, as the outline's frame is built from the rounded rectangle.
            Rect body = target->convertRectToCell(target->bodyFrame(), nullptr).integral();
            // The frame reaches 8 units beyond the body on each side. The outline is inset 4 from
            // the frame, so it runs 4 units outside the body, which is where knobs 2 and 7 sit.
            EXPECT_EQ(cell->frame(), body.insetBy(-8, -8));
            auto knobs = cell->knobPoints();
            EXPECT_EQ(cell->convertPointToCell(knobs[2], nullptr), (Point{body.origin.x - 4, body.midY()}));
            EXPECT_EQ(cell->convertPointToCell(knobs[7], nullptr), (Point{body.maxX() + 4, body.midY()}));
        }
    }
    // The document node gets no outline; a branch in a collapsed group has none until it shows again.
    context->setSelection(QXSelection::selectionWithArray({fixture.document, beta}));
    settle();
    EXPECT_EQ(context->selectionLayer()->cells().size(), 1u);
    auto child = CanvasFixture::child(beta, "Hidden");
    beta->style()->setBranchCollapsed(true);
    // The selection still holds the hidden child, and a selection cell still exists for it, but
    // with mode None and no target. Code using target() must therefore expect null.
    select(child);
    EXPECT_EQ(selectionCell()->mode(), QXSelectionCell::None);
    EXPECT_EQ(selectionCell()->target(), nullptr);
    // The child is not selected again here. The layout after expanding the group is enough to give
    // the existing selection its outline back.
    beta->style()->setBranchCollapsed(false);
    settle();
    EXPECT_EQ(selectionCell()->mode(), QXSelectionCell::Branch);
}

// Drags the side knobs of a branch without a picture, inwards, outwards and past both limits. Each
// drag must change the text width alone and be undone in a single step.
TEST_F(SelectionCellTest, KnobsResizeTheTextWidthWithinLimitsAsOneUndoStep) {
    // Without a frame shape the text takes the outline's width less the margins.
    context->branchCellForNode(alpha.get())->style()->setBranchFrameType(0);
    context->branchCellForNode(alpha.get())->style()->setBranchTextWidth(100);
    select(alpha);
    const float before = textWidth(alpha.get());
    // The starting frame serves twice: its width is the base for the expected text widths, and the
    // whole frame must return after each undo.
    const Rect frameBefore = selectionCell()->frame();
    const Point knob7 = selectionCell()->knobPoints()[7];
    const Point knob2 = selectionCell()->knobPoints()[2];
    // Knobs 2 and 7 only react for a branch without picture; elsewhere the press is left to others.
    EXPECT_FALSE(selectionCell()->trackMouse(script.mouse(
        EventType::LeftMouseDown, selectionCell()->convertPointToCell(selectionCell()->knobPoints()[8], nullptr))));

    struct Case {
        const char* what;
        Point knob;
        std::vector<Point> moves;
        float width;
    };
    // Outline frame width w gives a text width of w - 16 (the outline margins) - 4 (the text inset).
    const double w0 = frameBefore.size.width;
    // For a frame 120 wide, 30 to the right gives 120 + 30 - 20 = 130, and the left edge moved 25
    // inwards gives 75. Outwards the outline stops at 1000, leaving 980 for the text; inwards the
    // text stops at 40. The left knob widens the text with negative offsets.
    const Case cases[] = {
        {"right by 30 in steps", knob7, {{10, 0}, {20, 5}, {30, 40}}, float(w0 + 30 - 20)},
        {"right beyond the limit", knob7, {{400, 0}, {5000, 0}}, 1000 - 20},
        {"left edge to the right", knob2, {{25, 0}}, std::max(40.0f, float(w0 - 25 - 20))},
        {"left edge to the left", knob2, {{-60, 0}}, float(w0 + 60 - 20)},
        {"left edge past the right", knob2, {{5000, 0}}, 40},
        {"right edge past the left", knob7, {{-5000, 0}}, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Selecting again empties the undo stack, so the undo at the end of this pass belongs to
        // this drag alone.
        select(alpha);
        // Some cases also move vertically, one by 40 units. The side knobs must ignore that, so
        // the height is kept for comparison.
        const double height = context->branchCellForNode(alpha.get())->bodyFrame().size.height;
        ASSERT_TRUE(drag(c.knob, c.moves));
        EXPECT_FLOAT_EQ(textWidth(alpha.get()), c.width);
        EXPECT_EQ(context->branchCellForNode(alpha.get())->bodyFrame().size.height, height);
        // However many moves, one undo goes back to the width before the drag.
        undoOnce();
        EXPECT_FLOAT_EQ(textWidth(alpha.get()), before);
        EXPECT_EQ(selectionCell()->frame(), frameBefore);
    }
}

// Drags a picture's corner in many small steps while an observer records the canvas bounds at each
// layout. This shows that the canvas keeps its size while the drag is running.
TEST_F(SelectionCellTest, PictureKnobsResizeThePictureAndTheCanvasWaitsForTheRelease) {
    alpha->addPicture()->addPictureDataWithPictureName(pictureData(40, 20), "dot.png");
    auto picture = alpha->picture();
    settle();
    auto* pictureCell = context->branchCellForNode(alpha.get())->pictureCell();
    // The size is set before select(), so this change is not left on the undo stack and 40 by 20
    // is the state the undo returns to.
    pictureCell->style()->setPictureSize({40, 20});
    select(picture);
    ASSERT_EQ(selectionCell()->mode(), QXSelectionCell::Picture);
    const Size before = pictureCell->style()->pictureSize();
    const Rect canvas = context->canvasBounds();
    // Knob 8 moves the right and top edges.
    std::vector<Point> moves;
    // Twenty steps of (20, 10) end at (400, 200). The 2:1 direction matches the 40 by 20 image.
    for (int i = 1; i <= 20; ++i)
        moves.push_back({i * 20.0, i * 10.0});
    const Point knob8 = selectionCell()->knobPoints()[8];
    // Every layout during the drag sees the canvas as it was; it is resized once the mouse is up.
    struct Layouts : QXLayoutContextObserver {
        std::vector<Rect> canvases;
        void notifiedOfLayoutContextDidLayout(QXLayoutContext* c) override { canvases.push_back(c->canvasBounds()); }
    };
    auto layouts = std::make_shared<Layouts>();
    // The observer is attached just before the drag, so the recorded layouts start with the first
    // move and not with the setup above.
    context->addObserver(layouts);
    ASSERT_TRUE(drag(knob8, moves));
    // The 20 events must give at least 21 layouts. The first 20 have to show the old canvas, which
    // leaves at least one for the time after the release.
    ASSERT_GT(layouts->canvases.size(), moves.size());
    for (size_t i = 0; i < moves.size(); ++i)
        EXPECT_EQ(layouts->canvases[i], canvas) << i;
    const Size after = context->branchCellForNode(alpha.get())->pictureCell()->style()->pictureSize();
    // From a width of 40, the drag of 400 must end above 340 but within the limit of 1000.
    EXPECT_GT(after.width, before.width + 300);
    EXPECT_LE(after.width, 1000);
    EXPECT_NE(context->canvasBounds(), canvas);
    // The single undo must bring back both the picture's size and the canvas bounds that changed
    // as a consequence.
    undoOnce();
    EXPECT_EQ(context->branchCellForNode(alpha.get())->pictureCell()->style()->pictureSize(), before);
    EXPECT_EQ(context->canvasBounds(), canvas);
}

// Resizes a picture through the outline of its branch, where other limits hold than for a picture
// selected by itself: at most 400 for the branch, and the title box takes its share of the height.
TEST_F(SelectionCellTest, BranchKnobsResizeItsPictureWithinLimits) {
    alpha->addPicture()->addPictureDataWithPictureName(pictureData(40, 20), "dot.png");
    settle();
    // Looks the style up through the cells at each use, so a layout or an undo between two uses
    // cannot leave the test with a stale picture cell.
    auto pictureStyle = [&] { return context->branchCellForNode(alpha.get())->pictureCell()->style(); };
    pictureStyle()->setPictureSize({40, 20});
    // Without the fixed aspect, width and height reach their limits independently. With it, one
    // limit would decide both values.
    pictureStyle()->setPictureKeepAspect(false);
    select(alpha);
    ASSERT_EQ(selectionCell()->mode(), QXSelectionCell::BranchWithPicture);
    const Point knob8 = selectionCell()->knobPoints()[8];
    ASSERT_TRUE(drag(knob8, {{3000, 3000}}));
    // Width and height are held to 400, the height less the title box.
    const double box = context->branchCellForNode(alpha.get())->boxFrame().size.height;
    EXPECT_EQ(pictureStyle()->pictureSize(), (Size{400, 400 - box}));
    undoOnce();
    EXPECT_EQ(pictureStyle()->pictureSize(), (Size{40, 20}));

    // Shrunk below the title box, the picture keeps the smallest height instead of a negative one.
    select(alpha);
    ASSERT_TRUE(drag(selectionCell()->knobPoints()[1], {{3000, 3000}}));
    EXPECT_EQ(pictureStyle()->pictureSize().width, 40); // the smallest branch length
    EXPECT_EQ(pictureStyle()->pictureSize().height, QXPictureNode::minSize().height);
    undoOnce();

    // Keeping the aspect, the picture follows the image's proportions.
    pictureStyle()->setPictureKeepAspect(true);
    // Selecting again also drops the undo entry for the aspect setting and refreshes the outline
    // before its knob is read.
    select(alpha);
    ASSERT_TRUE(drag(selectionCell()->knobPoints()[8], {{150, 150}}));
    const Size kept = pictureStyle()->pictureSize();
    EXPECT_GT(kept.width, 40);
    // The drag is square, 150 by 150, so a ratio near 2 can only come from the 40 by 20 image. The
    // tolerance leaves room for rounding.
    EXPECT_NEAR(kept.width / kept.height, 2, 0.1);
}

// In a style template the outline is still shown, but it paints no knobs and refuses presses on
// the places where they would be.
TEST_F(SelectionCellTest, StyleTemplatesShowOutlinesWithoutResizing) {
    fixture.document->setStyleTemplate(true);
    select(alpha);
    ASSERT_EQ(selectionCell()->mode(), QXSelectionCell::Branch);
    EXPECT_FALSE(selectionCell()->shouldResize());
    RecordingRenderer recorder;
    {
        QXShapeRenderer::Scope scope{recorder};
        selectionCell()->draw();
    }
    // Just the outline stroke. An ordinary branch records 5 operations, because its two knobs are
    // each filled and stroked.
    EXPECT_EQ(recorder.operations.size(), 1u);
    EXPECT_FALSE(drag(selectionCell()->knobPoints()[7], {{50, 0}}));
    // A refused press must leave no trace, not even an empty undo entry.
    EXPECT_FALSE(fixture.undo->canUndo());
}

// Starts each test with a connection from alpha to beta that is already selected, so the outline
// is in connection mode.
struct ConnectionEditTest : SelectionCellTest {
    std::shared_ptr<QXConnectionNode> connection;
    void SetUp() override {
        // The base SetUp() opens the canvas and has to run first: settle() and select() work on
        // its context. The final select() also removes the creation of the connection from the
        // undo stack.
        SelectionCellTest::SetUp();
        connection = alpha->addConnection();
        connection->setTargetNode(beta.get());
        settle();
        select(connection);
        ASSERT_EQ(selectionCell()->mode(), QXSelectionCell::Connection);
    }
    QXConnectionCell* connectionCell() {
        return static_cast<QXConnectionCell*>(context->cellForNode(connection.get()));
    }
    // The four curve points in the selection cell's space.
    std::array<Point, 4> points() {
        // Indices 0 and 3 are the ends on the source and target branches; 1 and 2 are the handles
        // that bend the curve.
        std::array<Point, 4> p;
        // EXPECT is used because gtest's ASSERT macros return without a value and so cannot be
        // used in a function that returns one.
        EXPECT_TRUE(connectionCell()->getPoints(p));
        // The points arrive in canvas space, which the null cell stands for. drag() expects them
        // in the outline's space.
        for (Point& q : p)
            q = selectionCell()->convertPointFromCell(q, nullptr);
        return p;
    }
    // A point of a branch's body in the selection cell's space.
    Point onBranch(QXBranchNode* branch) {
        // The centre goes from the branch cell to canvas space and from there into the outline's
        // space, so subtracting a handle's point from it gives an offset that drag() can use.
        auto* cell = context->branchCellForNode(branch);
        Rect body = cell->bodyFrame();
        return selectionCell()->convertPointFromCell(cell->convertPointToCell({body.midX(), body.midY()}, nullptr),
                                                     nullptr);
    }
};

// The first handle is stored relative to the start of the curve and the second relative to its
// end. Moving one must leave the other offset as it was.
TEST_F(ConnectionEditTest, HandlesBendTheCurveAsOneUndoStep) {
    auto style = connectionCell()->style();
    const Point offset1 = style->connectionOffset1(), offset2 = style->connectionOffset2();
    const auto p = points();
    // Offsets count from the press, so the first two moves leave nothing behind in the result:
    // with p[0] at (0,0) and p[1] at (50,0) the stored offset is (80,-40).
    ASSERT_TRUE(drag(p[1], {{5, 5}, {10, -20}, {30, -40}}));
    EXPECT_EQ(style->connectionOffset1(), (Point{p[1].x + 30 - p[0].x, p[1].y - 40 - p[0].y}));
    EXPECT_EQ(style->connectionOffset2(), offset2);
    undoOnce();
    EXPECT_EQ(style->connectionOffset1(), offset1);

    // The undo has changed the curve. Selecting again empties the undo stack, and the points are
    // then read afresh instead of reusing p.
    select(connection);
    const auto q = points();
    ASSERT_TRUE(drag(q[2], {{-12, 7}}));
    EXPECT_EQ(style->connectionOffset2(), (Point{q[2].x - 12 - q[3].x, q[2].y + 7 - q[3].y}));
    undoOnce();
    EXPECT_EQ(style->connectionOffset2(), offset2);

    // Away from the handles and ends the press is left to others.
    select(connection);
    const auto r = points();
    EXPECT_FALSE(drag({(r[0].x + r[3].x) / 2 + 200, (r[0].y + r[3].y) / 2 + 200}, {{1, 1}}));
}

// Drops each end of the connection on branches and on empty canvas. The end changes the target,
// while the start changes which branch holds the connection.
TEST_F(ConnectionEditTest, DraggingAnEndRetargetsOrMovesTheConnection) {
    // The end over another branch highlights it while dragging; released there, the connection points to it.
    const auto p = points();
    const Point end = p[3];
    const Point overGamma = onBranch(gamma.get());
    // The same offset is given twice so that a drag event arrives over gamma before the release
    // there. With one entry the release would be the only event.
    ASSERT_TRUE(drag(end, {{overGamma.x - end.x, overGamma.y - end.y}, {overGamma.x - end.x, overGamma.y - end.y}}));
    EXPECT_EQ(connection->targetNode().get(), gamma.get());
    // The highlight belongs to the drag and has to be gone after the release.
    EXPECT_EQ(context->highlights(), nullptr);
    undoOnce();
    EXPECT_EQ(connection->targetNode().get(), beta.get());

    // Released over empty canvas, or back on its own branch: no change.
    select(connection);
    ASSERT_TRUE(drag(points()[3], {{3000, 3000}}));
    EXPECT_EQ(connection->targetNode().get(), beta.get());
    select(connection);
    // alpha is the branch the connection starts from, and it is refused as a target.
    const Point overAlpha = onBranch(alpha.get());
    ASSERT_TRUE(drag(points()[3], {{overAlpha.x - points()[3].x, overAlpha.y - points()[3].y}}));
    EXPECT_EQ(connection->targetNode().get(), beta.get());
    EXPECT_FALSE(fixture.undo->canUndo());

    // The start dragged onto another branch moves the connection into that branch's references.
    select(connection);
    const Point start = points()[0];
    const Point overRoot = onBranch(root.get());
    // Comparing the node itself afterwards shows that it is moved, not copied. Its target stays
    // beta, and one undo puts the same node back into alpha's references.
    ASSERT_TRUE(drag(start, {{overRoot.x - start.x, overRoot.y - start.y}}));
    EXPECT_TRUE(alpha->connections().empty());
    ASSERT_EQ(root->connections().size(), 1u);
    EXPECT_EQ(root->connections().front(), connection);
    EXPECT_EQ(connection->targetNode().get(), beta.get());
    undoOnce();
    EXPECT_TRUE(root->connections().empty());
    ASSERT_EQ(alpha->connections().size(), 1u);
    EXPECT_EQ(alpha->connections().front(), connection);
}

// Calls the connection cell directly, without the context's routing, to check its highlight on
// hover and how modifier keys change the selection on a press.
TEST_F(ConnectionEditTest, HoverHighlightsAndPressesSelect) {
    QXConnectionCell* cell = connectionCell();
    // Takes a point in the middle of the drawn line, converted to canvas space because the
    // scripted events carry canvas positions.
    const Point on = cell->convertPointToCell(middlePoint(cell->linePath()), nullptr);
    const Point off{on.x + 40, on.y + 40};
    auto event = [&](EventType type, Point at, uint64_t flags = 0) { return script.mouse(type, at, flags); };
    // The context has no highlight object at all when nothing is lit, so it is tested for null
    // first.
    auto highlighted = [&] { return context->highlights() && context->highlights()->containsNode(connection.get()); };

    EXPECT_TRUE(cell->acceptsMouseMoves(event(EventType::MouseMoved, on)));
    EXPECT_FALSE(cell->acceptsMouseMoves(event(EventType::MouseMoved, off)));
    cell->mouseMoved(event(EventType::MouseMoved, on));
    EXPECT_TRUE(highlighted());
    cell->mouseMoved(event(EventType::MouseMoved, off));
    EXPECT_FALSE(highlighted());
    cell->mouseMoved(event(EventType::MouseMoved, on));
    // Leaving the cell must end the highlight by itself, even when no move off the line came
    // before.
    cell->mouseExited(event(EventType::MouseExited, off));
    EXPECT_EQ(context->highlights(), nullptr);

    struct Case {
        const char* what;
        Point at;
        uint64_t flags;
        std::vector<std::shared_ptr<QXNode>> before;
        bool taken;
        std::vector<std::shared_ptr<QXNode>> after;
    };
    // The nodes are compared in order. An added node goes to the end, so beta comes before the
    // connection.
    const std::vector<std::shared_ptr<QXNode>> none, justBeta{beta}, justConnection{connection}, both{beta, connection};
    // A press on the line replaces the selection, shift toggles the connection in it, and command
    // or control empties it. A press off the line is not taken and changes nothing.
    const Case cases[] = {
        {"plain press", on, 0, justBeta, true, justConnection},
        {"shift adds", on, platform::ShiftKeyMask, justBeta, true, both},
        {"shift removes", on, platform::ShiftKeyMask, both, true, justBeta},
        {"command clears", on, platform::CommandKeyMask, both, true, none},
        {"control clears", on, platform::ControlKeyMask, justBeta, true, none},
        {"off the line", off, 0, justBeta, false, justBeta},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The selection is set without a layout, because the press goes straight to the connection
        // cell and needs no outline. No release is queued either: the press alone decides.
        context->setSelection(QXSelection::selectionWithArray(c.before));
        EXPECT_EQ(cell->trackMouse(event(EventType::LeftMouseDown, c.at, c.flags)), c.taken);
        EXPECT_EQ(context->selection()->nodes(), c.after);
    }

    // A floating picture's connection takes no mouse.
    auto picture = std::make_shared<QXPictureNode>();
    fixture.document->addFloatingNode(picture);
    picture->setFloatingTargetNode(gamma.get());
    settle();
    // The layer also holds the connection from alpha to beta, which does take the mouse and is
    // skipped. The cast relies on this layer holding connection cells only.
    for (const auto& layerCell : context->connectionLayer()->cells()) {
        auto* floating = static_cast<QXConnectionCell*>(layerCell.get());
        if (floating->isBranchConnection())
            continue;
        Point middle = floating->convertPointToCell({floating->bounds().midX(), floating->bounds().midY()}, nullptr);
        EXPECT_FALSE(floating->acceptsMouseMoves(event(EventType::MouseMoved, middle)));
        EXPECT_FALSE(floating->trackMouse(event(EventType::LeftMouseDown, middle)));
    }
}

} // namespace

namespace {

// Sends events to the context instead of to a cell, to check which cell gets them: a branch, the
// connection line, or the outline lying above both.
TEST_F(ConnectionEditTest, TheContextRoutesMovesAndPressesToTheTopmostCell) {
    QXConnectionCell* cell = connectionCell();
    // A point of the curve off the branches.
    const auto& elements = cell->linePath().elements();
    ASSERT_EQ(elements.size(), 2u);
    // The path is one move followed by one cubic curve, so the start is the move's point and the
    // curve adds two control points and the end.
    const Point a = elements[0].points[0], b = elements[1].points[0], c = elements[1].points[1],
                d = elements[1].points[2];
    std::optional<Point> found;
    // Walks along the curve in steps of 0.05 until a point lies outside the branches, where a
    // branch cell cannot claim the event. At t = 0.5 the four points are weighted 0.125, 0.375,
    // 0.375 and 0.125.
    for (double t = 0.05; t < 1 && !found; t += 0.05) {
        const double u = 1 - t;
        const Point q{u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                      u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
        const Point canvas = cell->convertPointToCell(q, nullptr);
        if (!context->branchNodeAtPoint(canvas))
            found = canvas;
    }
    ASSERT_TRUE(found);
    const Point onLine = *found;
    auto* alphaCell = context->branchCellForNode(alpha.get());
    const Rect body = alphaCell->convertRectToCell(alphaCell->bodyFrame(), nullptr);
    const Point onAlpha{body.midX(), body.midY()};

    // Moves: the connection under the pointer lights up; moving on to a branch ends that.
    EXPECT_TRUE(context->trackMouse(script.mouse(EventType::MouseMoved, onLine)));
    EXPECT_EQ(context->cellUnderMouse(), cell);
    EXPECT_TRUE(context->highlights() && context->highlights()->containsNode(connection.get()));
    context->mouseMoved(script.mouse(EventType::MouseMoved, onAlpha));
    EXPECT_EQ(context->cellUnderMouse(), alphaCell);
    EXPECT_EQ(context->highlights(), nullptr);
    context->mouseMoved(script.mouse(EventType::MouseMoved, {-3000, -3000}));
    EXPECT_EQ(context->cellUnderMouse(), nullptr);

    // Presses: the line under the pointer, a branch, nothing.
    EXPECT_TRUE(context->trackMouse(script.mouse(EventType::LeftMouseDown, onLine, platform::ShiftKeyMask)));
    // The connection was selected and shift toggles it, so an empty selection proves that the
    // press reached the line.
    EXPECT_EQ(context->selection()->count(), 0u);
    EXPECT_FALSE(context->trackMouse(script.mouse(EventType::LeftMouseDown, {-3000, -3000})));
    settle();
    EXPECT_TRUE(context->trackMouse(script.mouse(EventType::LeftMouseDown, onAlpha, platform::ShiftKeyMask)));
    EXPECT_TRUE(context->selection()->containsNode(alpha.get()));
    // The outline of a selected connection lies on top: its handles take the press.
    select(connection);
    const auto p = points();
    // Without drag(), the handle has to be converted to canvas space here, as the context expects
    // canvas positions.
    const Point handle = selectionCell()->convertPointToCell(p[1], nullptr);
    script.queue(EventType::LeftMouseUp, {handle.x + 10, handle.y});
    EXPECT_TRUE(context->trackMouse(script.mouse(EventType::LeftMouseDown, handle)));
    // The release lies 10 to the right of the press, so only x grows, by 10. The line itself would
    // have changed the selection instead of the curve.
    EXPECT_EQ(cell->style()->connectionOffset1(), (Point{p[1].x + 10 - p[0].x, p[1].y - p[0].y}));
    settle();

    // A document shown read-only takes no mouse; a context without a view is asked for none.
    fixture.document->setViewing(true);
    EXPECT_FALSE(context->trackMouse(script.mouse(EventType::LeftMouseDown, onAlpha, platform::ShiftKeyMask)));
    fixture.document->setViewing(false);
    auto offscreen = fixture.context("leftright");
    EXPECT_THROW(offscreen->trackMouse(script.mouse(EventType::LeftMouseDown, onAlpha)),
                 platform::InternalInconsistencyException);
}

} // namespace

namespace {

// Resizes a floating comment by its side knobs. Its outline has a mode of its own, but the same
// pair of reacting knobs as a branch without a picture.
TEST_F(SelectionCellTest, FloatingCommentsResizeTheirTextWidth) {
    auto comment = std::make_shared<QXCommentNode>();
    fixture.document->addFloatingNode(comment);
    comment->setTextString("A note that runs long enough to wrap");
    settle();
    auto style = [&] { return context->cellForNode(comment.get())->style(); };
    select(comment);
    ASSERT_EQ(selectionCell()->mode(), QXSelectionCell::Text);
    EXPECT_EQ(selectionCell()->reactingKnobs(), (std::vector<int>{2, 7}));
    const float before = style()->commentTextWidth();
    const double width = selectionCell()->frame().size.width;
    // The right edge pulled in: the text narrows to the outline less its margins, never below 40.
    ASSERT_TRUE(drag(selectionCell()->knobPoints()[7], {{-30, 0}}));
    // The text gets the outline's width less 8 on each side, rounded up: a frame of 200.5 pulled
    // in by 30 gives 154.5 and is stored as 155. The 4 units a branch loses to its text inset do
    // not apply.
    EXPECT_FLOAT_EQ(style()->commentTextWidth(), float(std::ceil(width - 30 - 16)));
    undoOnce();
    EXPECT_FLOAT_EQ(style()->commentTextWidth(), before);
    select(comment);
    ASSERT_TRUE(drag(selectionCell()->knobPoints()[7], {{-5000, 0}}));
    EXPECT_FLOAT_EQ(style()->commentTextWidth(), 40);
}

} // namespace

namespace {

// Renders the canvas into a bitmap, so the colours that reach the image can be checked rather than
// the recorded drawing calls.
struct SelectionPixelsTest : ConnectionEditTest {
    std::shared_ptr<platform::BitmapImageRep> bitmap;
    Rect area;
    void draw() {
        // The 20 extra units leave room for what is drawn outside the cells, and the whole-number
        // size lets one canvas unit map to one pixel.
        area = context->cellsBounds().insetBy(-20, -20).integral();
        bitmap = platform::BitmapImageRep::make(int(area.size.width), int(area.size.height));
        auto graphics = platform::Graphics::withBitmap(bitmap);
        platform::Graphics::CurrentScope scope(*graphics);
        // Shifts the area's origin to the bitmap's corner; at() applies the same shift when
        // reading. The scope above has to stay alive until the drawing is done.
        graphics->translate(-area.origin.x, -area.origin.y);
        context->drawRect(area);
    }
    platform::Color at(Point canvas) const {
        // Canvas y grows upwards while bitmap rows count from the top. In an area 100 high, a
        // point 4 above the lower edge is read from row 95.
        return bitmap->colorAtPixel(int(canvas.x - area.origin.x),
                                    int(area.size.height - (canvas.y - area.origin.y)) - 1);
    }
    static bool isOutlineColour(const platform::Color& c) {
        const auto& o = QXSelectionCell::alternateSelectedControlColor();
        // Components may differ by less than 0.05, which allows for rounding in the bitmap, and
        // the pixel must be nearly opaque so that faint edges do not count.
        return std::abs(c.redComponent() - o.redComponent()) < 0.05 &&
               std::abs(c.greenComponent() - o.greenComponent()) < 0.05 &&
               std::abs(c.blueComponent() - o.blueComponent()) < 0.05 && c.alphaComponent() > 0.9;
    }
};

TEST_F(SelectionPixelsTest, OutlinesAndKnobsReachThePicture) {
    select(alpha);
    draw();
    const Rect frame = selectionCell()->frame();
    // The outline runs 4 units inside the frame; the knob at the right middle is filled lighter.
    EXPECT_TRUE(isOutlineColour(at({frame.origin.x + 14.5, frame.origin.y + 4})));
    const Point knob = selectionCell()->convertPointToCell(selectionCell()->knobPoints()[7], nullptr);
    const platform::Color centre = at(knob);
    EXPECT_FALSE(isOutlineColour(centre));
    EXPECT_GT(centre.blueComponent(), 0.9);

    // A selected connection: a dashed band in the outline colour along the curve.
    select(connection);
    // The bitmap and its area still show alpha's outline, so they are made again for the new
    // selection.
    draw();
    const Rect band = selectionCell()->frame();
    // The band is dashed and curved, so no fixed pixel is sure to be painted. Counting matches
    // over the whole frame does not depend on where the dashes fall.
    int outlined = 0;
    for (double x = band.origin.x; x < band.maxX(); x += 1)
        for (double y = band.origin.y; y < band.maxY(); y += 1)
            outlined += isOutlineColour(at({x + 0.5, y + 0.5}));
    EXPECT_GT(outlined, 20);
}

} // namespace
