#include "canvas/CanvasTestSupport.h"
#include "canvas/QXIconsCell.h"
#include "canvas/QXNumberingCell.h"
#include "canvas/QXPictureCell.h"
#include "canvas/QXShapeDrawer.h"
#include "canvas/QXTaskInfoCell.h"
#include "canvas/QXTextCell.h"
#include "model/QXCommentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "utilities/HSDateTime.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;
using platform::Size;

// Shape margins are single precision.
void expectRectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-4);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-4);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-4);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-4);
}

struct BranchCellTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> root = fixture.root("Root");
    std::shared_ptr<QXBranchNode> sub = CanvasFixture::child(root, "Sub");
    std::shared_ptr<QXLayoutContext> context = fixture.context("leftright");

    QXBranchCell* cell(QXBranchNode* branch) {
        context->performLayoutIfNeeded();
        return context->branchCellForNode(branch);
    }
    std::shared_ptr<QXStyleNode> style(QXNode* node) { return context->styleForNode(node); }
};

TEST_F(BranchCellTest, BoxAroundTheTitleByLevelAndFrameShape) {
    // "Sub": 3 characters, 21 + 2 wide; the title cell is at least the minimum length of 40: 40 x 14 + 3 / 6.
    // Its master (the main branches') frames it in an ellipse, the content 70 % of the frame: 46 / 0.7 by
    // 26 / 0.7, 15 % of that on each side.
    const Rect ellipse(-3 - 0.15 * 46 / 0.7, -6 - 0.15 * 26 / 0.7, 46 / 0.7, 26 / 0.7);
    expectRectNear(cell(sub.get())->bounds(), ellipse);
    expectRectNear(cell(sub.get())->boxFrame(), ellipse);
    // The root counts its picture inside even without one; its master's rounded square adds 1, then 20 and 14.
    EXPECT_EQ(cell(root.get())->bounds(), Rect(-21, -15, 82, 44));
    // Own frame types: none leaves the plain box, a square adds one on every side.
    style(sub.get())->setBranchFrameType(0);
    CanvasFixture::runPass();
    EXPECT_EQ(cell(sub.get())->bounds(), Rect(-3, -6, 46, 26));
    style(sub.get())->setBranchFrameType(1);
    CanvasFixture::runPass();
    EXPECT_EQ(cell(sub.get())->bounds(), Rect(-4, -7, 48, 28));
    style(root.get())->setBranchFrameType(2);
    CanvasFixture::runPass();
    // Root ellipse: content 40 x 14 becomes a frame of 40 / 0.7 by 14 / 0.7 around it.
    expectRectNear(cell(root.get())->bounds(),
                   Rect(-0.15 * 40 / 0.7, -0.15 * 14 / 0.7, 40 / 0.7, 14 / 0.7).insetBy(-20, -14));
}

// Asked once laid out, then after each change of the position: before the layout the change asks for, and after.
TEST_F(BranchCellTest, PictureInsideFollowsEachChangeOfItsPosition) {
    EXPECT_TRUE(cell(root.get())->isPictureInsideBounds());
    EXPECT_FALSE(cell(sub.get())->isPictureInsideBounds());
    const std::pair<int32_t, bool> cases[] = {{2, true}, {1, false}, {8, true}, {4, false}, {10, true}, {3, false}};
    for (const auto& [position, inside] : cases) {
        SCOPED_TRACE(position);
        style(sub.get())->setBranchPicturePosition(position);
        EXPECT_EQ(context->branchCellForNode(sub.get())->isPictureInsideBounds(), inside);
        EXPECT_EQ(cell(sub.get())->isPictureInsideBounds(), inside);
    }
}

TEST_F(BranchCellTest, WrapWidthOfTheTitle) {
    struct Case {
        float textWidth;
        size_t characters;
        double width;
        double height;
    };
    const Case cases[] = {
        {0, 10, 72, 14},     // natural width 70 + 2
        {0.5, 80, 400, 28},  // below 1 counts as unset: 400
        {150, 30, 150, 28},  // a set width narrower than the text wraps it
        {1000, 120, 700, 28} // never beyond 700
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textWidth);
        sub->setTitle(std::string(c.characters, 'x').replace(c.characters / 2, 1, " "));
        style(sub.get())->setBranchTextWidth(c.textWidth);
        CanvasFixture::runPass();
        QXTextCell* title = cell(sub.get())->titleCell();
        EXPECT_EQ(title->frame().size, Size(c.width, c.height));
    }
}

TEST_F(BranchCellTest, WordWrapOffKeepsTheNaturalWidth) {
    sub->setTitle(std::string(30, 'x') + " " + std::string(30, 'y'));
    style(sub.get())->setBranchTextWidth(150);
    style(fixture.document.get())->setDocumentWordWrap(false);
    CanvasFixture::runPass();
    QXTextCell* title = cell(sub.get())->titleCell();
    EXPECT_EQ(title->lineBreak(), 4u);
    EXPECT_EQ(title->frame().size, Size(61 * 7, 14));
}

TEST_F(BranchCellTest, ADocumentChangeReachesTheTitleOfABranchAlreadyAwaitingLayout) {
    sub->setTitle(std::string(30, 'x') + " " + std::string(30, 'y'));
    style(sub.get())->setBranchTextWidth(150);
    ASSERT_EQ(cell(sub.get())->titleCell()->frame().size, Size(150, 56));
    // One of the branch's cells marks it (and its groups) before the document stops wrapping.
    cell(sub.get())->invalidateLayoutForCell(nullptr);
    style(fixture.document.get())->setDocumentWordWrap(false);
    CanvasFixture::runPass();
    QXTextCell* title = cell(sub.get())->titleCell();
    EXPECT_EQ(title->lineBreak(), 4u);
    EXPECT_EQ(title->frame().size, Size(61 * 7, 14));
}

TEST_F(BranchCellTest, IndicatorsFollowTheDrawMaskAndTheNode) {
    sub->setCommentText("A note");
    sub->addAttachment();
    style(sub.get())->setBranchFrameType(0);
    auto* branch = cell(sub.get());
    ASSERT_NE(branch->commentCell(), nullptr);
    ASSERT_NE(branch->attachmentsCell(), nullptr);
    EXPECT_EQ(branch->commentCell()->frame().size, Size(12, 16));
    EXPECT_EQ(branch->attachmentsCell()->frame().size, Size(20, 20));
    // Note, then attachment, each one point after the previous item, centred on the title row.
    EXPECT_EQ(branch->commentCell()->frame().origin, platform::Point(41, -1));
    EXPECT_EQ(branch->attachmentsCell()->frame().origin, platform::Point(54, -3));
    EXPECT_EQ(branch->boxFrame(), Rect(-3, -9, 80, 32));
    context->setDrawMask(QXDrawMaskAll & ~QXDrawObjectIndicator);
    CanvasFixture::runPass();
    EXPECT_EQ(cell(sub.get())->attachmentsCell(), nullptr);
    EXPECT_NE(cell(sub.get())->commentCell(), nullptr);
}

TEST_F(BranchCellTest, NumberingCellAtLeastTheMinimumLengthAndNothingWithoutNumber) {
    style(sub.get())->setBranchFrameType(0);
    cell(sub.get());
    fixture.document->setDocumentNumbering(1);
    CanvasFixture::runPass();
    // The root is above the start level: a numbering cell without text takes no room.
    auto* top = cell(root.get());
    ASSERT_NE(top->numberingCell(), nullptr);
    EXPECT_EQ(top->numberingCell()->text(), "");
    EXPECT_EQ(top->numberingCell()->frame().size, Size());
    EXPECT_EQ(top->bounds(), Rect(-21, -15, 82, 44));
    // "1. " is 21 wide and takes the minimum length of 40, level with the title's top; the title follows it.
    auto* branch = cell(sub.get());
    ASSERT_NE(branch->numberingCell(), nullptr);
    EXPECT_EQ(branch->numberingCell()->text(), "1. ");
    EXPECT_EQ(branch->numberingCell()->frame(), Rect(0, 0, 40, 14));
    EXPECT_EQ(branch->titleCell()->frame().origin, platform::Point(40, 0));
    EXPECT_EQ(branch->bounds(), Rect(-3, -6, 86, 26));
    // A sibling inserted in front renumbers the branch.
    auto first = std::make_shared<QXBranchNode>();
    root->insertBranchAtIndex(first, 0);
    CanvasFixture::runPass();
    EXPECT_EQ(cell(sub.get())->numberingCell()->text(), "2. ");
    EXPECT_EQ(cell(first.get())->numberingCell()->text(), "1. ");
}

TEST_F(BranchCellTest, IconsGrid) {
    EXPECT_EQ(QXIconsCell::gridSizeForCount(58, {16, 16}), Size(986, 17));
    EXPECT_EQ(QXIconsCell::gridSizeForCount(59, {16, 16}), Size(986, 34));
    EXPECT_EQ(QXIconsCell::gridSizeForCount(1, {16, 16}), Size(17, 17));
    sub->setIcons({"flag", "star"});
    auto* branch = cell(sub.get());
    ASSERT_NE(branch->iconsCell(), nullptr);
    EXPECT_EQ(branch->iconsCell()->frame(), Rect(0, -2, 34, 17));
    EXPECT_EQ(branch->titleCell()->frame().origin, platform::Point(34, 0));
    sub->setIcons({});
    EXPECT_EQ(cell(sub.get())->iconsCell(), nullptr);
}

TEST_F(BranchCellTest, TaskInformationStrip) {
    // Shown but without rows: nothing reserved.
    sub->setShowInfoForProperty(1, "duration");
    auto* branch = cell(sub.get());
    EXPECT_TRUE(branch->showTaskInfo());
    const Rect ellipse(-3 - 0.15 * 46 / 0.7, -6 - 0.15 * 26 / 0.7, 46 / 0.7, 26 / 0.7);
    expectRectNear(branch->bounds(), ellipse);
    EXPECT_EQ(branch->bodyFrame(), branch->bounds());
    // A start date row: a box 180 wide under the body, 4 below it; wider than the body, it starts at its left.
    auto dated = CanvasFixture::child(root, "Sub");
    CanvasFixture::runPass();
    EXPECT_EQ(cell(dated.get())->taskInfoCell(), nullptr) << "made when first shown";
    dated->setBeginDate(HSDateTime::withYearsMonthDayHoursMinutesSeconds(2026, 3, 14, 0, 0, 0));
    dated->setShowInfoForProperty(1, "startend");
    CanvasFixture::runPass();
    branch = cell(dated.get());
    EXPECT_EQ(branch->taskInfoCell()->orderList(), std::vector<std::string>{"startend"});
    const double below = ellipse.origin.y - 4 - 24;
    expectRectNear(branch->taskInfoCell()->frame(), Rect(ellipse.origin.x, below, 180, 24));
    expectRectNear(branch->bounds(), Rect(ellipse.origin.x, below, 180, ellipse.maxY() - below));
    expectRectNear(branch->bodyFrame(), Rect(ellipse.origin.x, ellipse.origin.y, 180, ellipse.size.height));
    // The row follows the dates: the begin alone, then begin and end.
    const std::string begin = branch->taskInfoCell()->cellsForKey("startend")->front()->contents();
    EXPECT_EQ(begin.find(" - "), std::string::npos);
    dated->setEndDate(HSDateTime::withYearsMonthDayHoursMinutesSeconds(2026, 4, 1, 0, 0, 0));
    CanvasFixture::runPass();
    const std::string both = cell(dated.get())->taskInfoCell()->cellsForKey("startend")->front()->contents();
    EXPECT_EQ(both.substr(0, begin.size() + 3), begin + " - ");
    EXPECT_GT(both.size(), begin.size() + 3);
}

TEST(TaskInfoTexts, ResourcesAndPriority) {
    EXPECT_EQ(QXTaskInfoCell::resourcesText({"A", "B"}), "A;B");
    EXPECT_EQ(QXTaskInfoCell::resourcesText({"A", ""}), "A");
    EXPECT_EQ(QXTaskInfoCell::resourcesText({"", "B", ""}), "B");
    EXPECT_EQ(QXTaskInfoCell::priorityText(700, 5), "Normal");
    EXPECT_EQ(QXTaskInfoCell::priorityText(750, 5), "High");
    EXPECT_EQ(QXTaskInfoCell::priorityText(200, 5), "Low");
    EXPECT_EQ(QXTaskInfoCell::priorityText(1500, 5), "");
    EXPECT_EQ(QXTaskInfoCell::priorityText(700, 6), "700");
}

TEST(PictureFit, AspectAndLimits) {
    struct Case {
        Size wanted;
        std::optional<Size> image;
        bool x, y;
        Size fitted;
    };
    const Case cases[] = {
        {{100, 100}, Size{200, 100}, true, true, {150, 75}},
        {{16, 16}, Size{800, 20}, true, false, {640, 16}},
        {{5, 2000}, std::nullopt, true, true, {16, 1000}},
        {{100, 50}, Size{10, 400}, false, true, {16, 640}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXPictureCell::adjustSizeForImageSize(c.wanted, c.image, c.x, c.y), c.fitted);
}

TEST_F(BranchCellTest, FloatingCommentSizes) {
    auto comment = std::make_shared<QXCommentNode>();
    fixture.document->addComment(comment);
    comment->setTitle("Short");
    CanvasFixture::runPass();
    auto* text = dynamic_cast<QXTextCell*>(context->cellForNode(comment.get()));
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->isFloating());
    // 35 wide text: below 40, so the default box of 200.
    EXPECT_EQ(text->cellBoxSize(), Size(200, 1000));
    auto own = style(comment.get());
    own->setFloatingFrameWidth(1);
    own->setFloatingTextIconShow(true);
    CanvasFixture::runPass();
    // Width max(comment width, 200 + 8 + 4) + 16; height max(14 + 4 + 10, 20).
    EXPECT_EQ(text->frame().size, Size(228, 28));
    EXPECT_TRUE(text->hitTest({1, 1}));
    EXPECT_FALSE(cell(sub.get())->titleCell()->hitTest({1, 1}));
}

} // namespace

namespace {

TEST_F(BranchCellTest, ResizingFloatingCommentsAndPictures) {
    auto comment = std::make_shared<QXCommentNode>();
    fixture.document->addComment(comment);
    comment->setTitle("Thirty one characters of text..");
    CanvasFixture::runPass();
    auto* text = dynamic_cast<QXTextCell*>(context->cellForNode(comment.get()));
    ASSERT_NE(text, nullptr);
    auto before = text->resizing_state();
    Rect frame = text->frame();
    // Wider than the natural text: the width stays at the natural width. The left edge moved by -10.4.
    text->resizing_setFrame({frame.origin.x - 10.4, frame.origin.y, 900, frame.size.height}, -1, 0);
    auto after = text->resizing_state();
    EXPECT_EQ(after.textWidth, 31 * 7);
    EXPECT_EQ(after.targetOffset, platform::Point(std::ceil(before.targetOffset->x - 10.4), before.targetOffset->y));
    // Narrower than 40 counts as 40; the right edge leaves the offset alone.
    text->resizing_setFrame({frame.origin.x + 5, frame.origin.y, 12, frame.size.height}, 1, 0);
    EXPECT_EQ(text->resizing_state().textWidth, 40);
    EXPECT_EQ(text->resizing_state().targetOffset, after.targetOffset);
    text->resizing_setState(before);
    EXPECT_EQ(text->resizing_state(), before);
}

} // namespace

namespace {

TEST_F(BranchCellTest, PictureCacheFollowsTheZoomLazily) {
    auto bitmap = platform::BitmapImageRep::make(40, 20);
    platform::Image source(Size{40, 20});
    source.addRepresentation(bitmap);
    auto picture = sub->addPicture();
    picture->addPictureDataWithPictureName(source.pngRepresentation(), "dot.png");
    for (int pass = 0; pass < 3; ++pass)
        CanvasFixture::runPass();
    ASSERT_NE(BranchCellTest::cell(sub.get())->pictureCell(), nullptr);
    auto cell =
        std::static_pointer_cast<QXPictureCell>(BranchCellTest::cell(sub.get())->pictureCell()->shared_from_this());
    ASSERT_TRUE(picture->image());

    auto target = platform::BitmapImageRep::make(10, 10);
    auto graphics = platform::Graphics::withBitmap(target);
    platform::Graphics::CurrentScope scope(*graphics);
    graphics->setDrawingToScreen(true);
    EXPECT_FALSE(cell->imageForSize({3, 3}));
    ASSERT_TRUE(cell->imageForSize({100, 50}));
    EXPECT_EQ(cell->cachedImage()->size(), Size(100, 50));
    // Zooming out to 60 %: the cache is between one and two times the size.
    EXPECT_EQ(cell->imageForSize({60, 30})->size(), Size(100, 50));
    EXPECT_FALSE(cell->pendingCache());
    // Zooming in to 150 %: the old cache once, a new one a tenth of a second later.
    EXPECT_EQ(cell->imageForSize({150, 75})->size(), Size(100, 50));
    EXPECT_TRUE(cell->pendingCache());
    platform::RunLoop::main().runFor(0.15);
    EXPECT_FALSE(cell->pendingCache());
    EXPECT_EQ(cell->cachedImage()->size(), Size(150, 75));
    // Printing draws the full image.
    graphics->setDrawingToScreen(false);
    EXPECT_EQ(cell->imageForSize({150, 75})->size(), Size(40, 20));
}

} // namespace
