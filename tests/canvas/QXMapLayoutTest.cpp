#include "canvas/CanvasTestSupport.h"
#include "canvas/QXCompactLayout.h"
#include "model/QXStyleSheetNode.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

using platform::Rect;

// The fixture map: a root with three main branches, the first with two children, one of them with a child.
struct MapTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> root = fixture.root("Centre");
    std::shared_ptr<QXBranchNode> alpha = CanvasFixture::child(root, "Alpha");
    std::shared_ptr<QXBranchNode> beta = CanvasFixture::child(root, "Beta");
    std::shared_ptr<QXBranchNode> gamma = CanvasFixture::child(root, "Gamma");
    std::shared_ptr<QXBranchNode> a1 = CanvasFixture::child(alpha, "A1");
    std::shared_ptr<QXBranchNode> a2 = CanvasFixture::child(alpha, "A2 longer title");
    std::shared_ptr<QXBranchNode> a21 = CanvasFixture::child(a2, "Leaf");

    std::string frames(QXLayoutContext& context) {
        context.performLayoutIfNeeded();
        std::string text;
        for (const auto& branch : fixture.document->allBranches())
            text += branch->title() + ": " + canvasFrame(context, branch.get()) + "\n";
        return text;
    }
};

TEST_F(MapTest, GoldenFramesPerLayout) {
    struct Case {
        const char* layout;
        const char* frames;
    };
    const Case cases[] = {
        {"mindmap", "Centre: -42 -21 84 42\n"
                    "Alpha: 68 12 46 26\n"
                    "A1: 140 46 46 26\n"
                    "A2 longer title: 140 -22 113 26\n"
                    "Leaf: 279 -10 46 26\n"
                    "Beta: -114 -27 46 26\n"
                    "Gamma: -114 27 46 26\n"},
        {"leftright", "Centre: -84 0 84 42\n"
                      "Alpha: 26 74 46 26\n"
                      "A1: 98 108 46 26\n"
                      "A2 longer title: 98 40 113 26\n"
                      "Leaf: 237 52 46 26\n"
                      "Beta: 26 -21 46 26\n"
                      "Gamma: 26 -75 46 26\n"},
        {"rightleft", "Centre: 0 0 84 42\n"
                      "Alpha: -72 74 46 26\n"
                      "A1: -144 108 46 26\n"
                      "A2 longer title: -211 40 113 26\n"
                      "Leaf: -283 52 46 26\n"
                      "Beta: -72 -21 46 26\n"
                      "Gamma: -72 -75 46 26\n"},
        {"topdown", "Centre: -42 0 84 42\n"
                    "Alpha: -97 -76 46 26\n"
                    "A1: -168 -128 46 26\n"
                    "A2 longer title: -94 -128 113 26\n"
                    "Leaf: -60 -180 46 26\n"
                    "Beta: 49 -76 46 26\n"
                    "Gamma: 123 -76 46 26\n"},
        {"topdownright", "Centre: -42 0 84 42\n"
                         "Alpha: -145 -76 46 26\n"
                         "A1: -118 -152 46 26\n"
                         "A2 longer title: -114 -206 113 26\n"
                         "Leaf: -87 -282 46 26\n"
                         "Beta: 29 -76 46 26\n"
                         "Gamma: 103 -76 46 26\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto context = fixture.context(c.layout);
        EXPECT_EQ(frames(*context), c.frames);
    }
}

TEST_F(MapTest, ChildrenStackBothWaysAndTheSingleChildSitsHalfAGapHigher) {
    for (const char* layout : {"leftright", "rightleft"}) {
        SCOPED_TRACE(layout);
        auto context = fixture.context(layout);
        context->performLayoutIfNeeded();
        auto anchor = [&](QXBranchNode* branch) {
            auto* group = context->branchGroupCellForNode(branch);
            return group->convertPointToCell({0, 0}, nullptr);
        };
        // Leaf is the only child of A2: its anchor is floor(24 / 2) above A2's.
        EXPECT_EQ(anchor(a21.get()).y - anchor(a2.get()).y, 12);
        // Alpha's children are centred on Alpha's anchor, the first one on top.
        EXPECT_EQ(anchor(a1.get()).y - anchor(alpha.get()).y, 34);
        EXPECT_EQ(anchor(a2.get()).y - anchor(alpha.get()).y, -34);
        bool toTheRight = std::string(layout) == "leftright";
        EXPECT_EQ(anchor(a1.get()).x > anchor(alpha.get()).x, toTheRight);
    }
}

TEST_F(MapTest, MindMapBalancesSidesAndStoresThem) {
    struct Case {
        std::vector<int32_t> before;
        std::vector<int32_t> after;
    };
    const Case cases[] = {
        {{0}, {2}},
        {{0, 0}, {2, 2}},
        {{0, 0, 0}, {2, 3, 3}},
        {{0, 0, 0, 0}, {2, 2, 3, 3}},
        {{0, 0, 0, 2, 0}, {2, 2, 2, 2, 3}},
        {{0, 3, 0, 0}, {2, 3, 3, 3}},
        {{3, 0, 2}, {2, 2, 2}},
        {{3, 3}, {3, 3}},
    };
    for (const auto& c : cases) {
        CanvasFixture map;
        auto centre = map.root("Centre");
        std::vector<std::shared_ptr<QXBranchNode>> mains;
        auto layout = map.document->layoutForName("mindmap");
        // Adding a main branch forgets the sides of the others: sides are set once all are there.
        for (size_t i = 0; i < c.before.size(); ++i)
            mains.push_back(CanvasFixture::child(centre, "Main"));
        for (size_t i = 0; i < c.before.size(); ++i)
            layout->styleSheet()->styleForNode(mains[i].get())->setBranchLayoutType(c.before[i]);
        auto context = map.context("mindmap");
        context->performLayoutIfNeeded();
        std::vector<int32_t> after;
        for (const auto& main : mains)
            after.push_back(context->styleForNode(main.get())->branchLayoutType());
        EXPECT_EQ(after, c.after) << "from " << testing::PrintToString(c.before);
        for (size_t i = 0; i < mains.size(); ++i) {
            auto* cell = context->branchCellForNode(mains[i].get());
            double x = cell->convertRectToCell(cell->bounds(), nullptr).midX();
            EXPECT_EQ(x > 0, after[i] == 2);
        }
    }
}

TEST_F(MapTest, LeftColumnReadsClockwise) {
    auto context = fixture.context("mindmap");
    context->performLayoutIfNeeded();
    auto y = [&](QXBranchNode* branch) {
        auto* cell = context->branchCellForNode(branch);
        return cell->convertRectToCell(cell->bounds(), nullptr).origin.y;
    };
    // Beta and Gamma went left: the later branch is higher.
    EXPECT_EQ(context->styleForNode(beta.get())->branchLayoutType(), 3);
    EXPECT_GT(y(gamma.get()), y(beta.get()));
    // The decided sides stay when the map is laid out again.
    context->styleForNode(fixture.document.get())->setDocumentGapHorizontal(30);
    CanvasFixture::runPass();
    EXPECT_EQ(context->styleForNode(alpha.get())->branchLayoutType(), 2);
    EXPECT_EQ(context->styleForNode(gamma.get())->branchLayoutType(), 3);
}

TEST_F(MapTest, CollapseCellsSitBesideTheAnchor) {
    struct Case {
        const char* layout;
        QXBranchNode* branch;
        Rect collapse;
    };
    const Case cases[] = {
        {"leftright", alpha.get(), {2, -5, 11, 11}},
        {"rightleft", alpha.get(), {-12, -5, 11, 11}},
        {"topdown", alpha.get(), {-5, -16.5, 11, 11}},
        {"topdownright", alpha.get(), {-5, -15, 11, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto context = fixture.context(c.layout);
        context->performLayoutIfNeeded();
        auto* group = context->branchGroupCellForNode(c.branch);
        ASSERT_NE(group->collapseCell(), nullptr);
        EXPECT_EQ(group->collapseCell()->frame(), c.collapse);
        // No button on a leaf; none on the centre of the mind map.
        EXPECT_EQ(context->branchGroupCellForNode(a1.get())->collapseCell(), nullptr);
    }
    auto mindmap = fixture.context("mindmap");
    mindmap->performLayoutIfNeeded();
    EXPECT_EQ(mindmap->branchGroupCellForNode(root.get())->collapseCell(), nullptr);
}

TEST_F(MapTest, CollapsingKeepsTheButtonAndDropsTheChildren) {
    auto context = fixture.context("leftright");
    context->performLayoutIfNeeded();
    double expanded = context->branchGroupCellForNode(alpha.get())->frame().size.height;
    alpha->setCollapsedRecursive(true, false);
    CanvasFixture::runPass();
    auto* group = context->branchGroupCellForNode(alpha.get());
    EXPECT_TRUE(group->cells().empty());
    EXPECT_NE(group->collapseCell(), nullptr);
    EXPECT_EQ(context->branchCellForNode(a1.get()), nullptr);
    EXPECT_LT(group->frame().size.height, expanded);
    EXPECT_EQ(frames(*context), "Centre: -84 0 84 42\n"
                                "Alpha: 26 56 46 26\n"
                                "A1: none\n"
                                "A2 longer title: none\n"
                                "Leaf: none\n"
                                "Beta: 26 -3 46 26\n"
                                "Gamma: 26 -57 46 26\n");
    alpha->setCollapsedRecursive(false, false);
    CanvasFixture::runPass();
    EXPECT_NE(context->branchCellForNode(a21.get()), nullptr);
}

TEST_F(MapTest, CompactLayoutPacksSubtreesCloser) {
    auto loose = fixture.context("topdown");
    loose->performLayoutIfNeeded();
    double looseWidth = loose->branchGroupCellForNode(root.get())->frame().size.width;
    auto compact = fixture.context("topdown");
    compact->setCompactLayout(true);
    compact->performLayoutIfNeeded();
    auto* group = compact->branchGroupCellForNode(alpha.get());
    ASSERT_NE(group->compactLayout(), nullptr);
    EXPECT_EQ(compact->branchGroupCellForNode(root.get())->compactLayout(), nullptr);
    EXPECT_LE(compact->branchGroupCellForNode(root.get())->frame().size.width, looseWidth);
    auto all = fixture.document->allBranches();
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            auto* p = compact->branchCellForNode(all[i].get());
            auto* q = compact->branchCellForNode(all[j].get());
            EXPECT_FALSE(
                p->convertRectToCell(p->bounds(), nullptr).intersects(q->convertRectToCell(q->bounds(), nullptr)))
                << all[i]->title() << " overlaps " << all[j]->title();
        }
    // Beta slides over A2's row, which lies lower; the row of main branches stays centred.
    EXPECT_EQ(frames(*compact), "Centre: -42 0 84 42\n"
                                "Alpha: -74 -76 46 26\n"
                                "A1: -145 -128 46 26\n"
                                "A2 longer title: -71 -128 113 26\n"
                                "Leaf: -37 -180 46 26\n"
                                "Beta: 2 -76 46 26\n"
                                "Gamma: 76 -76 46 26\n");
}

TEST(CompactLayout, ContoursOfOneRectangle) {
    QXCompactLayout outline(nullptr);
    outline.addRect(Rect(0, 0, 100, 20).insetBy(-2, -2));
    auto one = [](const HSRangedValue& values) {
        EXPECT_EQ(values.valuesCount(), 1u);
        const auto& r = values.records().front();
        return std::to_string(r.start) + ".." + std::to_string(r.end) + "=" + std::to_string(int(r.value));
    };
    EXPECT_EQ(one(outline.leftValues()), "-2..22=-2");
    EXPECT_EQ(one(outline.rightValues()), "-2..22=102");
    EXPECT_EQ(one(outline.topValues()), "-2..102=22");
    EXPECT_EQ(one(outline.bottomValues()), "-2..102=-2");
    outline.clear();
    outline.addRect({0.5, 1.75, 10.5, 5.5});
    EXPECT_EQ(outline.leftValues().records().front().start, 1);
    EXPECT_EQ(outline.leftValues().records().front().end, 6);
    EXPECT_FLOAT_EQ(outline.rightValues().records().front().value, 11.0f);
    EXPECT_FLOAT_EQ(outline.bottomValues().records().front().value, 1.75f);
}

} // namespace

namespace {

TEST_F(MapTest, NavigationFollowsTheLayout) {
    auto leftright = fixture.context("leftright");
    leftright->performLayoutIfNeeded();
    auto* alphaGroup = leftright->branchGroupCellForNode(alpha.get());
    EXPECT_EQ(alphaGroup->branchBelow(), beta);
    EXPECT_EQ(alphaGroup->branchAbove(), nullptr);
    EXPECT_EQ(alphaGroup->branchOnRight(), a1);
    EXPECT_EQ(leftright->branchGroupCellForNode(a1.get())->branchOnLeft(), alpha);
    auto mindmap = fixture.context("mindmap");
    mindmap->performLayoutIfNeeded();
    // Gamma and Beta are on the left, read upward: Beta's upper neighbour is Gamma.
    auto* betaGroup = mindmap->branchGroupCellForNode(beta.get());
    EXPECT_EQ(betaGroup->branchAbove(), gamma);
    EXPECT_EQ(betaGroup->branchOnRight(), root);
    EXPECT_EQ(mindmap->branchGroupCellForNode(root.get())->branchOnLeft(), gamma);
    auto topdown = fixture.context("topdown");
    topdown->performLayoutIfNeeded();
    EXPECT_EQ(topdown->branchGroupCellForNode(alpha.get())->branchOnRight(), beta);
    EXPECT_EQ(topdown->branchGroupCellForNode(alpha.get())->branchAbove(), root);
}

} // namespace
