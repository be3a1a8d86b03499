#include "CanvasHostView.h"
#include "CanvasTestSupport.h"
#include "RecordingRenderer.h"

#include "canvas/QXBranchDropCell.h"
#include "canvas/QXMapDropHandler.h"
#include "canvas/QXPictureCell.h"
#include "canvas/QXTextCell.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "platform/ui/DraggingInfo.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace {

using canvastest::RecordingRenderer;
using platform::BezierPath;
using platform::Point;
using platform::Rect;

struct DropFeedbackTest : HostedCanvasTest {
    // A point of a drop zone of a branch's body in canvas (and window) coordinates.
    Point inZone(QXBranchNode* branch, int32_t zone) {
        auto* cell = context->branchCellForNode(branch);
        Rect z = QXBranchDropCell::frameForDropZone(cell->bodyFrame(), zone);
        return cell->convertPointToCell({z.midX(), z.midY()}, nullptr);
    }
};

TEST_F(DropFeedbackTest, ZonesDivideTheBody) {
    open("leftright");
    auto* cell = context->branchCellForNode(alpha.get());
    auto drop = std::make_shared<QXBranchDropCell>(context.get(), cell, alpha);
    cell->setDropCell(drop);
    const Rect body = cell->bodyFrame();
    EXPECT_EQ(drop->bounds(), body);
    const double x = body.origin.x, y = body.origin.y, w = body.size.width, h = body.size.height;
    EXPECT_EQ(QXBranchDropCell::frameForDropZone(body, 1), (Rect{x + w / 4, y + h / 2, w / 2, h / 2}));
    EXPECT_EQ(QXBranchDropCell::frameForDropZone(body, 5), (Rect{x + w / 2, y, w / 4, h / 2}));
    EXPECT_TRUE(QXBranchDropCell::frameForDropZone(body, 6).isEmpty());

    struct Case {
        const char* what;
        Point at;
        int32_t answer, highlighted;
    };
    const Case cases[] = {
        {"upper middle", {x + w / 2, y + h * 0.9}, 1, 1},
        {"outside keeps the last", {x - 5, y}, 0, 1},
        {"left strip", {x + 1, y + h - 1}, 2, 2},
        {"right strip", {x + w - 1, y + 1}, 3, 3},
        {"lower left middle", {x + w * 0.3, y + 1}, 4, 4},
        {"lower right middle", {x + w * 0.7, y + 1}, 5, 5},
        {"middle height belongs to the upper zone", {x + w * 0.3, y + h / 2}, 1, 1},
        {"right edge is outside", {x + w, y + 1}, 0, 1},
        {"lower left corner", {x, y}, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drop->highlightDropZoneAtPoint(c.at), c.answer);
        EXPECT_EQ(drop->highlightedDropZone(), c.highlighted);
    }

    // Drawn: the highlighted zone filled, then the outline of every zone.
    drop->setHighlightedDropZone(4);
    RecordingRenderer recorder;
    {
        QXShapeRenderer::Scope scope{recorder};
        drop->draw();
    }
    using canvastest::number;
    ASSERT_EQ(recorder.operations.size(), 2u);
    EXPECT_EQ(recorder.operations[0],
              "fill " + number(x + w / 4) + " " + number(y) + " " + number(w / 4) + " " + number(h / 2));
    EXPECT_EQ(recorder.operations[1], "stroke " + canvastest::bounds(BezierPath::withRect(body)));
    EXPECT_EQ(canvastest::elements(recorder.paths[1]).substr(canvastest::elements(BezierPath::withRect(body)).size()),
              ", M " + number(x + w / 4) + " " + number(y) + ", L " + number(x + w / 4) + " " + number(y + h) + ", M " +
                  number(x + 3 * w / 4) + " " + number(y) + ", L " + number(x + 3 * w / 4) + " " + number(y + h) +
                  ", M " + number(x + w / 4) + " " + number(y + h / 2) + ", L " + number(x + 3 * w / 4) + " " +
                  number(y + h / 2) + ", M " + number(x + w / 2) + " " + number(y + h / 2) + ", L " +
                  number(x + w / 2) + " " + number(y));
}

TEST_F(DropFeedbackTest, PlaceholderBelowPastTheLastChild) {
    open("topdown");
    auto* group = context->branchGroupCellForNode(root.get());
    ASSERT_EQ(group->layoutType(), QXBranchLayoutBelow);
    auto* last = context->branchGroupCellForNode(beta.get());
    auto* first = context->branchGroupCellForNode(alpha.get());
    const Rect r = last->convertRectToCell(last->bounds(), group);
    const Rect f = first->convertRectToCell(first->bounds(), group);
    for (uint64_t index : {uint64_t(2), uint64_t(99), ~uint64_t(0)}) {
        group->setPlaceholderType(1, index);
        auto p = group->placeholder();
        const Point drop{r.maxX() + 12, std::min(r.maxY(), p.start.y) - 24};
        EXPECT_EQ(p.reference, last);
        EXPECT_EQ(p.drop, drop);
        EXPECT_EQ(p.barFrom, (Point{drop.x, drop.y - 10}));
        EXPECT_EQ(p.barTo, (Point{drop.x, drop.y - 30}));
    }
    // Before the first child: half a gap left of it.
    group->setPlaceholderType(1, 0);
    auto p = group->placeholder();
    EXPECT_EQ(p.reference, first);
    EXPECT_EQ(p.drop.x, f.origin.x - 12);

    // Drawn after the group's lines: the line to the drop point, the 10-unit drop and the bar.
    RecordingRenderer recorder;
    {
        QXShapeRenderer::Scope scope{recorder};
        group->draw();
    }
    ASSERT_GE(recorder.operations.size(), 3u);
    const auto& ops = recorder.operations;
    EXPECT_EQ(ops[ops.size() - 1],
              "stroke " + canvastest::number(p.drop.x) + " " + canvastest::number(p.drop.y - 30) + " 0 20");
    EXPECT_EQ(ops[ops.size() - 2],
              "stroke " + canvastest::number(p.drop.x) + " " + canvastest::number(p.drop.y - 10) + " 0 10");
    EXPECT_EQ(recorder.paths.back().lineWidth(), 10);
    group->setPlaceholderType(0, 0);
}

TEST_F(DropFeedbackTest, PlaceholderLeftOfTheMindMapCentre) {
    root->removeBranch(beta);
    open("mindmap");
    auto* group = context->branchGroupCellForNode(root.get());
    ASSERT_EQ(group->layoutType(), QXBranchLayoutCircular);
    ASSERT_EQ(context->branchGroupCellForNode(alpha.get())->layoutType(), QXBranchLayoutRight);
    const Rect b = group->bounds();
    const float gapH = group->style()->documentGapHorizontal(), gapV = group->style()->documentGapVertical();
    const double length = std::max(group->style()->documentBranchMinLength(), 20.0f);
    group->setPlaceholderType(2, 1);
    auto p = group->placeholder();
    EXPECT_EQ(p.drop, (Point{b.origin.x - gapH, b.origin.y + b.size.height / 2 - gapV / 2}));
    EXPECT_EQ(p.barTo, (Point{p.drop.x - length, p.drop.y}));
    EXPECT_EQ(p.lineType, QXBranchLayoutLeft);
    // On the right half it follows the last right-side child.
    group->setPlaceholderType(3, 1);
    p = group->placeholder();
    EXPECT_GT(p.barTo.x, p.drop.x);
}

struct DropTest : DropFeedbackTest {
    std::shared_ptr<platform::Pasteboard> pasteboard = platform::Pasteboard::pasteboardWithUniqueName();
    std::unique_ptr<QXMapDropHandler> handler;
    void SetUp() override {
        open("leftright");
        handler = std::make_unique<QXMapDropHandler>(context.get());
        fixture.undo->removeAllActions();
    }
    platform::DraggingInfo info(Point at) {
        return platform::DraggingInfo(*pasteboard, script.window.get(), at, platform::DragOperationEvery);
    }
    // Moves over the points in turn, then drops at the last; the feedback shown at the drop.
    bool dropAt(std::vector<Point> path) {
        for (Point at : path) {
            auto i = info(at);
            handler->draggingUpdated(i);
        }
        auto i = info(path.back());
        const bool done = handler->performDragOperation(i);
        settle();
        return done;
    }
};

TEST_F(DropTest, FeedbackFollowsThePointer) {
    pasteboard->declareTypes({platform::PasteboardTypeString}, nullptr);
    pasteboard->setStringForType("Idea", platform::PasteboardTypeString);
    auto over = info(inZone(alpha.get(), 2));
    EXPECT_EQ(handler->draggingUpdated(over), platform::DragOperationCopy);
    auto* drop = dynamic_cast<QXBranchDropCell*>(context->branchCellForNode(alpha.get())->dropCell());
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->highlightedDropZone(), 2);
    EXPECT_TRUE(context->highlights()->containsNode(alpha.get()));
    // On to another zone, then another branch: the first branch's zones go away.
    over.setDraggingLocation(inZone(alpha.get(), 5));
    handler->draggingUpdated(over);
    EXPECT_EQ(handler->zone(), 5);
    over.setDraggingLocation(inZone(beta.get(), 1));
    handler->draggingUpdated(over);
    EXPECT_EQ(context->branchCellForNode(alpha.get())->dropCell(), nullptr);
    EXPECT_NE(context->branchCellForNode(beta.get())->dropCell(), nullptr);
    EXPECT_EQ(handler->targetBranch(), beta.get());
    // Off the branches, or leaving the view: no feedback.
    over.setDraggingLocation({-500, -500});
    EXPECT_EQ(handler->draggingUpdated(over), platform::DragOperationNone);
    EXPECT_EQ(context->branchCellForNode(beta.get())->dropCell(), nullptr);
    EXPECT_EQ(context->highlights(), nullptr);
    over.setDraggingLocation(inZone(beta.get(), 1));
    handler->draggingUpdated(over);
    handler->draggingExited();
    EXPECT_EQ(context->branchCellForNode(beta.get())->dropCell(), nullptr);
    EXPECT_EQ(context->highlights(), nullptr);
    // Nothing the map takes: no feedback and no drop.
    pasteboard->declareTypes({"application/x-unknown"}, nullptr);
    over.setDraggingLocation(inZone(alpha.get(), 1));
    EXPECT_EQ(handler->draggingUpdated(over), platform::DragOperationNone);
    EXPECT_FALSE(handler->performDragOperation(over));
}

TEST_F(DropTest, TextBecomesSubbranches) {
    pasteboard->declareTypes({platform::PasteboardTypeString}, nullptr);
    pasteboard->setStringForType("First idea\n\n  Second idea \r\n", platform::PasteboardTypeString);
    ASSERT_TRUE(dropAt({inZone(beta.get(), 3), inZone(alpha.get(), 4)}));
    ASSERT_EQ(alpha->branches().size(), 2u);
    EXPECT_EQ(alpha->branches()[0]->title(), "First idea");
    EXPECT_EQ(alpha->branches()[1]->title(), "Second idea");
    EXPECT_NE(context->branchCellForNode(alpha->branches()[1].get()), nullptr);
    EXPECT_EQ(context->branchCellForNode(alpha.get())->dropCell(), nullptr);
    undoOnce();
    EXPECT_TRUE(alpha->branches().empty());
    // Only blank lines: nothing dropped.
    pasteboard->setStringForType(" \n\t\n", platform::PasteboardTypeString);
    EXPECT_FALSE(dropAt({inZone(alpha.get(), 1)}));
    EXPECT_TRUE(alpha->branches().empty());
}

TEST_F(DropTest, FilesBecomePicturesOrAttachments) {
    testsupport::TemporaryFolder folder;
    const std::string image = folder.file("dot.png"), text = folder.file("notes.txt");
    {
        platform::Data png = pictureData(30, 10);
        std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(png.bytes()), png.size());
        std::ofstream(text) << "plain words";
    }
    pasteboard->declareTypes({platform::PasteboardTypeFileNames}, nullptr);
    pasteboard->writeFileNames({text, image});

    // Zone 2: the first image file becomes the picture, left of the title.
    ASSERT_TRUE(dropAt({inZone(alpha.get(), 2)}));
    ASSERT_NE(alpha->picture(), nullptr);
    ASSERT_TRUE(alpha->picture()->image());
    EXPECT_EQ(alpha->picture()->image()->size(), (platform::Size{30, 10}));
    EXPECT_EQ(context->styleForNode(alpha.get())->branchPicturePosition() & 12, 8);
    EXPECT_TRUE(alpha->attachments().empty());
    undoOnce();
    EXPECT_EQ(alpha->picture(), nullptr);

    // Zone 5: every file becomes an attachment.
    ASSERT_TRUE(dropAt({inZone(alpha.get(), 5)}));
    ASSERT_EQ(alpha->attachments().size(), 2u);
    EXPECT_EQ(alpha->attachments()[0]->targetLocation(), QXTargetFile);
    EXPECT_EQ(std::get<std::string>(alpha->attachments()[1]->targetValue()), image);
    EXPECT_EQ(alpha->picture(), nullptr);
    undoOnce();
    EXPECT_TRUE(alpha->attachments().empty());

    // Zone 4 without an image file: attachments as well. A pipe is never read (it would not end).
    const std::string pipe = folder.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    pasteboard->writeFileNames({pipe, text});
    ASSERT_TRUE(dropAt({inZone(beta.get(), 4)}));
    EXPECT_EQ(beta->attachments().size(), 2u);
    EXPECT_EQ(beta->picture(), nullptr);
}

TEST_F(DropTest, PictureDataAndPicturesBetweenBranches) {
    pasteboard->declareTypes({platform::PasteboardTypePNG}, nullptr);
    pasteboard->setDataForType(pictureData(12, 12), platform::PasteboardTypePNG);
    // Zone 5 takes no picture data.
    EXPECT_FALSE(dropAt({inZone(alpha.get(), 5)}));
    EXPECT_FALSE(fixture.undo->canUndo());
    // Zone 1: the branch's picture, above the title.
    ASSERT_TRUE(dropAt({inZone(alpha.get(), 1)}));
    ASSERT_NE(alpha->picture(), nullptr);
    EXPECT_EQ(context->styleForNode(alpha.get())->branchPicturePosition() & 12, 4);
    auto picture = alpha->picture();
    fixture.undo->removeAllActions();

    // The picture dragged out of its branch onto another: it moves there, right of the title.
    pasteboard->declareTypes({platform::PasteboardTypeTIFF, "QXPictureNodePboardType"}, nullptr);
    pasteboard->setStringForType(picture->uniqueId(), "QXPictureNodePboardType");
    auto over = info(inZone(beta.get(), 3));
    EXPECT_EQ(handler->draggingUpdated(over), platform::DragOperationMove);
    ASSERT_TRUE(dropAt({inZone(beta.get(), 3)}));
    EXPECT_EQ(alpha->picture(), nullptr);
    EXPECT_EQ(beta->picture(), picture);
    EXPECT_EQ(context->styleForNode(beta.get())->branchPicturePosition() & 12, 12);
    ASSERT_NE(context->branchCellForNode(beta.get())->pictureCell(), nullptr);
    undoOnce();
    EXPECT_EQ(alpha->picture(), picture);
    EXPECT_EQ(beta->picture(), nullptr);

    // Zone 4: a floating picture attached to the branch.
    ASSERT_TRUE(dropAt({inZone(beta.get(), 4)}));
    EXPECT_EQ(alpha->picture(), nullptr);
    EXPECT_EQ(picture->floatingTargetNode(), beta.get());
    auto* floating = dynamic_cast<QXPictureCell*>(context->cellForNode(picture.get()));
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(floating->isFloating());
    undoOnce();
    EXPECT_EQ(alpha->picture(), picture);

    // An identifier of no branch picture drops nothing.
    pasteboard->setStringForType("{no-such-picture}", "QXPictureNodePboardType");
    EXPECT_FALSE(dropAt({inZone(beta.get(), 1)}));
    EXPECT_EQ(beta->picture(), nullptr);
}

} // namespace

namespace {

TEST_F(DropTest, APictureDraggedOutOfOneBranchLandsOnAnother) {
    alpha->addPicture()->addPictureDataWithPictureName(pictureData(), "dot.png");
    auto picture = alpha->picture();
    settle();
    context->setSelection(QXSelection::selectionWithNode(picture));
    settle();
    fixture.undo->removeAllActions();
    // The view's drag loop: over beta's right zone, then the drop.
    const Point target = inZone(beta.get(), 3);
    std::string source;
    host.onDrag = [&](platform::Pasteboard& drag) {
        source = context->sourceBranch() == alpha.get() ? "alpha" : "other";
        platform::DraggingInfo over(drag, script.window.get(), target, platform::DragOperationEvery);
        EXPECT_EQ(handler->draggingUpdated(over), platform::DragOperationMove);
        EXPECT_EQ(handler->zone(), 3);
        EXPECT_TRUE(handler->performDragOperation(over));
    };
    auto* cell = context->branchCellForNode(alpha.get());
    const Rect title = cell->titleCell()->frame();
    const Point press = cell->convertPointToCell({title.midX(), title.midY()}, nullptr);
    script.queue(platform::EventType::LeftMouseDragged, {press.x + 5, press.y});
    ASSERT_TRUE(cell->trackMouse(script.mouse(platform::EventType::LeftMouseDown, press)));
    EventScript::clear();
    settle();
    EXPECT_EQ(source, "alpha");
    EXPECT_EQ(alpha->picture(), nullptr);
    EXPECT_EQ(beta->picture(), picture);
    EXPECT_NE(context->branchCellForNode(beta.get())->pictureCell(), nullptr);
    // The whole drag is one undo step.
    undoOnce();
    EXPECT_EQ(alpha->picture(), picture);
    EXPECT_EQ(beta->picture(), nullptr);
}

} // namespace
