#include "canvas/CanvasTestSupport.h"
#include "canvas/QXCompactLayout.h"
#include "model/QXFilterNode.h"
#include "model/QXStyleSheetNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <iostream>
#include <sstream>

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
    // Cells by the default masters. The root has a rounded square (margins 1): title 44 x 14, + 1 + 20 / 14 on
    // each side = 86 x 44. Every other branch has the main branches' ellipse (content / 0.7): title 40 (the
    // minimum length) x 14, + 3 / 6 = 46 x 26, framed 65.7143 x 37.1429 ("A2 longer title": 113 x 26 framed
    // 161.429 x 37.1429); groups add 2 all round. Framed branches hang from half their box height (baseline
    // 1), so in the side layouts a cell's y is its anchor's y - 18.5714 (the root's: - 22). Offsets between
    // stacked children are whole units: 41 for a leaf group (41.1429), 55 for A2's (55.1429), 124 for Alpha's.
    struct Case {
        const char* layout;
        const char* frames;
    };
    const Case cases[] = {
        // Gaps 30 x 24. Alpha's group (124.143 high) goes right, then Gamma and Beta (41.1429 each) go left.
        // Right: Alpha alone, its anchor floor(24 / 2) = 12 up, its cell 43 + 30 + 2 = 75 right of the centre.
        // Alpha's children: span between anchors 41.1429 + 55.1429 + 24 - 2 x 20.5714 = 79.1429, so A2's
        // anchor is ceil(79.1429 / 2) = 40 below Alpha's and A1's 55 + 24 above that (12 + 39); x = 75 +
        // 65.7143 + 32. Leaf is 12 above A2, x = 172.714 + 161.429 + 32. Left: span 65.1429, Beta's anchor
        // ceil(32.57) = 33 down, Gamma's 41 + 24 above it (32); x = -(43 + 30 + 2 + 65.7143).
        {"mindmap", "Centre: -43 -22 86 44\n"
                    "Alpha: 75 -6.57143 65.7143 37.1429\n"
                    "A1: 172.714 32.4286 65.7143 37.1429\n"
                    "A2 longer title: 172.714 -46.5714 161.429 37.1429\n"
                    "Leaf: 366.143 -34.5714 65.7143 37.1429\n"
                    "Beta: -140.714 -51.5714 65.7143 37.1429\n"
                    "Gamma: -140.714 13.4286 65.7143 37.1429\n"},
        // Gaps 24. The root's right edge on the anchor; children 24 + 2 further: x 26, 26 + 65.7143 + 26,
        // 117.714 + 161.429 + 26. The root's column (frames 124.143, 41.1429, 41.1429; span 172.286) puts
        // Gamma's anchor ceil(86.14) = 87 down, Beta's 41 + 24 above it (-22), Alpha's group bottom 65 above
        // Beta's and its anchor 62.5714 above that (85); A1 and A2 at 85 + 39 and 85 - 40, Leaf at 85 - 40 + 12.
        {"leftright", "Centre: -86 -22 86 44\n"
                      "Alpha: 26 66.4286 65.7143 37.1429\n"
                      "A1: 117.714 105.429 65.7143 37.1429\n"
                      "A2 longer title: 117.714 26.4286 161.429 37.1429\n"
                      "Leaf: 305.143 38.4286 65.7143 37.1429\n"
                      "Beta: 26 -40.5714 65.7143 37.1429\n"
                      "Gamma: 26 -105.571 65.7143 37.1429\n"},
        // The mirror: the root's left edge on the anchor, each child 26 + its width to the left.
        {"rightleft", "Centre: 0 -22 86 44\n"
                      "Alpha: -91.7143 66.4286 65.7143 37.1429\n"
                      "A1: -183.429 105.429 65.7143 37.1429\n"
                      "A2 longer title: -279.143 26.4286 161.429 37.1429\n"
                      "Leaf: -370.857 38.4286 65.7143 37.1429\n"
                      "Beta: -91.7143 -40.5714 65.7143 37.1429\n"
                      "Gamma: -91.7143 -105.571 65.7143 37.1429\n"},
        // Cells at -ceil(width / 2) of their anchor (43, 33, 81), rows 48 under the root and 24 under the others,
        // + 2: main branches at -48 - 41.1429 + 2, their children 63.1429 lower, Leaf 63.1429 lower again. The
        // root's row (262.429 + 69.7143 x 2 + 48) starts at -225: Alpha's anchor -225 + 132 = -93, Beta's -225 +
        // 262 + 24 + 35 = 96, Gamma's 96 + 69 + 24 = 189. Alpha's row (69.7143 + 165.429 + 24) starts at -130:
        // A1's anchor -93 - 95, A2's -93 - 130 + 69 + 24 + 83 = -47; Leaf under A2's.
        {"topdown", "Centre: -43 0 86 44\n"
                    "Alpha: -126 -87.1429 65.7143 37.1429\n"
                    "A1: -221 -150.286 65.7143 37.1429\n"
                    "A2 longer title: -128 -150.286 161.429 37.1429\n"
                    "Leaf: -80 -213.429 65.7143 37.1429\n"
                    "Beta: 63 -87.1429 65.7143 37.1429\n"
                    "Gamma: 156 -87.1429 65.7143 37.1429\n"},
        // The root's row as top-down, Alpha's group 202.429 wide: it starts at -195, Alpha's anchor -188 (the
        // collapse button reaches 7 left of it), its cell 1 left of the anchor; Beta's group at -195 + 202 + 24.
        // Lists hang 24 right of their anchor, past the group's left margin: A1's cell -188 + 24 + 3 - 1, A2's
        // -188 + 24 + 7 - 1 (its button), Leaf's A2's anchor + 24 + 3 - 1. Below Alpha: y = -ceil(41.1429 + 131.143 +
        // 48) - 24 = -245 for A2's group (cell 92 higher),
        // A1's above it by 131.143 + 24; below A2: -ceil(41.1429 + 24) - 24 = -90 (cell 88 down).
        {"topdownright", "Centre: -43 0 86 44\n"
                         "Alpha: -189 -87.1429 65.7143 37.1429\n"
                         "A1: -162 -175 65.7143 37.1429\n"
                         "A2 longer title: -158 -240.143 161.429 37.1429\n"
                         "Leaf: -131 -328.143 65.7143 37.1429\n"
                         "Beta: 33 -87.1429 65.7143 37.1429\n"
                         "Gamma: 126 -87.1429 65.7143 37.1429\n"},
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
        // Alpha's children are centred on Alpha's anchor, the first one on top: the span between their anchors is
        // 41.1429 + 55.1429 + 24 - 2 x 20.5714 = 79.1429, the last one ceil(79.1429 / 2) below, the first one
        // the whole units of the last group's height (55) and the gap above that.
        EXPECT_EQ(anchor(a1.get()).y - anchor(alpha.get()).y, 39);
        EXPECT_EQ(anchor(a2.get()).y - anchor(alpha.get()).y, -40);
        bool toTheRight = std::string(layout) == "leftright";
        EXPECT_EQ(anchor(a1.get()).x > anchor(alpha.get()).x, toTheRight);
    }
}

// The sides the mind map deals are shown on every branch, but stored only where the stored sides do not already
// imply them (every branch before the last on the right goes right, every one from the first on the left goes
// left): of those dealt by balance the last on the right and the first on the left, and a stored side that
// contradicts them. A new layout of the stored sides deals the same.
TEST_F(MapTest, MindMapBalancesSidesAndStoresTheBoundaries) {
    struct Case {
        std::vector<int32_t> before;
        std::vector<int32_t> after;
        std::vector<int32_t> stored;
    };
    const Case cases[] = {
        {{0}, {2}, {2}},
        {{0, 0}, {2, 2}, {0, 2}},
        {{0, 0, 0}, {2, 3, 3}, {2, 3, 0}},
        {{0, 0, 0, 0}, {2, 2, 3, 3}, {0, 2, 3, 0}},
        {{0, 0, 0, 2, 0}, {2, 2, 2, 2, 3}, {0, 0, 0, 2, 3}},
        {{0, 3, 0, 0}, {2, 3, 3, 3}, {2, 3, 0, 0}},
        {{3, 0, 2}, {2, 2, 2}, {2, 0, 2}},
        {{3, 3}, {3, 3}, {3, 3}},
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
        auto sides = [&](QXLayoutContext& context) {
            std::vector<int32_t> shown;
            for (const auto& main : mains)
                shown.push_back(context.branchGroupCellForNode(main.get())->layoutType());
            return shown;
        };
        auto context = map.context("mindmap");
        context->performLayoutIfNeeded();
        std::vector<int32_t> after = sides(*context), stored;
        for (const auto& main : mains)
            stored.push_back(context->styleForNode(main.get())->branchLayoutType());
        EXPECT_EQ(after, c.after) << "from " << testing::PrintToString(c.before);
        EXPECT_EQ(stored, c.stored) << "from " << testing::PrintToString(c.before);
        for (size_t i = 0; i < mains.size(); ++i) {
            auto* cell = context->branchCellForNode(mains[i].get());
            double x = cell->convertRectToCell(cell->bounds(), nullptr).midX();
            EXPECT_EQ(x > 0, after[i] == 2);
        }
        auto again = map.context("mindmap");
        again->performLayoutIfNeeded();
        EXPECT_EQ(sides(*again), c.after) << "from " << testing::PrintToString(c.before);
    }
}

// The first layout of a mind map builds the branches below each main branch once its side is dealt. Every cell
// stands where it stands after the main branches, their sides known, reload their branches and lay out again.
TEST(MindMapFirstLayout, MatchesAReloadOnTheDealtSides) {
    // Centre, with Alpha (A1, A2 with Leaf), Beta (B1) and Gamma.
    struct Map {
        CanvasFixture fixture;
        std::shared_ptr<QXBranchNode> root = fixture.root("Centre");
        std::shared_ptr<QXBranchNode> alpha = CanvasFixture::child(root, "Alpha");
        std::shared_ptr<QXBranchNode> beta = CanvasFixture::child(root, "Beta");
        std::shared_ptr<QXBranchNode> gamma = CanvasFixture::child(root, "Gamma");
        std::shared_ptr<QXBranchNode> a1 = CanvasFixture::child(alpha, "A1");
        std::shared_ptr<QXBranchNode> a2 = CanvasFixture::child(alpha, "A2 longer title");
        std::shared_ptr<QXBranchNode> leaf = CanvasFixture::child(a2, "Leaf");
        std::shared_ptr<QXBranchNode> b1 = CanvasFixture::child(beta, "B1");
    };
    struct Case {
        const char* name;
        std::function<void(Map&, QXLayoutContext&)> prepare;
    };
    const Case cases[] = {
        {"sides dealt by balance", [](Map&, QXLayoutContext&) {}},
        {"stored sides",
         [](Map& map, QXLayoutContext& context) {
             context.styleForNode(map.beta.get())->setBranchLayoutType(QXBranchLayoutRight);
             context.styleForNode(map.gamma.get())->setBranchLayoutType(QXBranchLayoutLeft);
         }},
        {"a collapsed main branch", [](Map& map, QXLayoutContext&) { map.alpha->setCollapsedRecursive(true, false); }},
        {"a collapsed branch below", [](Map& map, QXLayoutContext&) { map.a2->setCollapsedRecursive(true, false); }},
        {"a boundary",
         [](Map& map, QXLayoutContext& context) { context.styleForNode(map.alpha.get())->setBoundaryShow(true); }},
        {"compact", [](Map&, QXLayoutContext& context) { context.setCompactLayout(true); }},
        {"a filter",
         [](Map&, QXLayoutContext& context) {
             auto filter = QXFilterNode::withTypeOp(QXFilterNode::QXFilterBranchTitleType, 3);
             filter->setValue("Leaf");
             context.setFilter(filter);
         }},
    };
    auto cellsText = [](Map& map, QXLayoutContext& context) {
        context.performLayoutIfNeeded();
        std::ostringstream text;
        text << std::setprecision(17);
        for (const auto& branch : map.fixture.document->allBranches()) {
            auto* group = context.branchGroupCellForNode(branch.get());
            text << branch->title() << ": ";
            if (!group || !group->branchCell()) {
                text << "none\n";
                continue;
            }
            auto* cell = group->branchCell();
            const Rect r = cell->convertRectToCell(cell->bounds(), nullptr);
            text << r.origin.x << " " << r.origin.y << " " << r.size.width << " " << r.size.height << ", type "
                 << group->layoutType() << ", " << group->cells().size() << " below"
                 << (group->collapseCell() ? ", button" : "") << (group->boundaryCell() ? ", boundary" : "") << "\n";
        }
        return text.str();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Map map;
        auto context = map.fixture.context("mindmap");
        c.prepare(map, *context);
        const std::string first = cellsText(map, *context);
        for (const auto& main : map.root->branches())
            if (auto* group = context->branchGroupCellForNode(main.get()))
                group->reloadBranches();
        EXPECT_EQ(cellsText(map, *context), first);
    }
}

TEST_F(MapTest, LeftColumnReadsClockwise) {
    auto context = fixture.context("mindmap");
    context->performLayoutIfNeeded();
    auto y = [&](QXBranchNode* branch) {
        auto* cell = context->branchCellForNode(branch);
        return cell->convertRectToCell(cell->bounds(), nullptr).origin.y;
    };
    auto side = [&](QXBranchNode* branch) { return context->branchGroupCellForNode(branch)->layoutType(); };
    // Beta and Gamma went left: the later branch is higher.
    EXPECT_EQ(side(beta.get()), 3);
    EXPECT_GT(y(gamma.get()), y(beta.get()));
    // The decided sides stay when the map is laid out again.
    context->styleForNode(fixture.document.get())->setDocumentGapHorizontal(30);
    CanvasFixture::runPass();
    EXPECT_EQ(side(alpha.get()), 2);
    EXPECT_EQ(side(beta.get()), 3);
    EXPECT_EQ(side(gamma.get()), 3);
}

TEST_F(MapTest, BranchesFarBelowAMainBranchFollowItsSide) {
    // Chains of 40 below a right-hand leaf and below a left-hand main branch.
    auto chain = [](std::shared_ptr<QXBranchNode> parent) {
        std::vector<std::shared_ptr<QXBranchNode>> links;
        for (int i = 0; i < 40; ++i)
            links.push_back(parent = CanvasFixture::child(parent, "Link " + std::to_string(i)));
        return links;
    };
    const auto right = chain(a21), left = chain(beta);
    auto context = fixture.context("mindmap");
    context->performLayoutIfNeeded();
    auto side = [&](QXBranchNode* branch) { return context->branchGroupCellForNode(branch)->layoutType(); };
    auto x = [&](QXBranchNode* branch) {
        auto* cell = context->branchCellForNode(branch);
        return cell->convertRectToCell(cell->bounds(), nullptr).midX();
    };
    auto expectSide = [&](const std::vector<std::shared_ptr<QXBranchNode>>& links, int32_t expected) {
        for (const auto& link : links) {
            EXPECT_EQ(side(link.get()), expected) << link->title();
            EXPECT_EQ(x(link.get()) > 0, expected == QXBranchLayoutRight) << link->title();
        }
    };
    expectSide(right, QXBranchLayoutRight);
    expectSide(left, QXBranchLayoutLeft);

    // The lower half of the right-hand chain moves to the end of the left-hand one.
    left.back()->insertBranchAtIndex(right[20], -1);
    CanvasFixture::runPass();
    expectSide({right.begin(), right.begin() + 20}, QXBranchLayoutRight);
    expectSide({right.begin() + 20, right.end()}, QXBranchLayoutLeft);

    // Alpha's side changes: everything below it follows.
    context->styleForNode(alpha.get())->setBranchLayoutType(QXBranchLayoutLeft);
    CanvasFixture::runPass();
    expectSide({a1, a2, a21}, QXBranchLayoutLeft);
    expectSide({right.begin(), right.begin() + 20}, QXBranchLayoutLeft);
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
    // Three groups of 41.1429 (Alpha's cell and button): span 130.286, anchors at -66, -66 + 41 + 24 and 64.
    EXPECT_EQ(frames(*context), "Centre: -86 -22 86 44\n"
                                "Alpha: 26 45.4286 65.7143 37.1429\n"
                                "A1: none\n"
                                "A2 longer title: none\n"
                                "Leaf: none\n"
                                "Beta: 26 -19.5714 65.7143 37.1429\n"
                                "Gamma: 26 -84.5714 65.7143 37.1429\n");
    alpha->setCollapsedRecursive(false, false);
    CanvasFixture::runPass();
    EXPECT_NE(context->branchCellForNode(a21.get()), nullptr);
}

// A leaf's collapsed state hides nothing until the leaf gets a sub-branch, collapsed before or after its layout.
TEST_F(MapTest, ACollapsedLeafHidesTheSubBranchesItGetsLater) {
    auto context = fixture.context("leftright");
    context->performLayoutIfNeeded();
    a21->setCollapsedRecursive(true, false);
    CanvasFixture::runPass();
    EXPECT_EQ(context->branchGroupCellForNode(a21.get())->collapseCell(), nullptr);
    auto late = CanvasFixture::child(a21, "Late");
    CanvasFixture::runPass();
    EXPECT_EQ(context->branchCellForNode(late.get()), nullptr);
    EXPECT_NE(context->branchGroupCellForNode(a21.get())->collapseCell(), nullptr);
    a21->setCollapsedRecursive(false, false);
    CanvasFixture::runPass();
    EXPECT_NE(context->branchCellForNode(late.get()), nullptr);
    // Collapsed once more while it has one: the sub-branch goes, and one more added stays hidden too.
    a21->setCollapsedRecursive(true, false);
    CanvasFixture::runPass();
    EXPECT_EQ(context->branchCellForNode(late.get()), nullptr);
    auto later = CanvasFixture::child(a21, "Later");
    CanvasFixture::runPass();
    EXPECT_EQ(context->branchCellForNode(later.get()), nullptr);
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
    // Beta slides over A2's row, which lies lower, until it meets Alpha's cell: Alpha's right contour is 128.429
    // at A2's row and 34.7143 at Beta's, so it moves int(93.71) = 93; Gamma then stops at Beta, int(23.71) =
    // 23. Offsets 0, 262 - 93, 262 - 23; the row starts at -132 - ceil((-132 + 35 + 239) / 2) = -203: Alpha's
    // anchor -71, Beta's -203 + 169 + 24 + 35 = 25, Gamma's 25 + 70 + 24. Heights as in the loose layout.
    EXPECT_EQ(frames(*compact), "Centre: -43 0 86 44\n"
                                "Alpha: -104 -87.1429 65.7143 37.1429\n"
                                "A1: -199 -150.286 65.7143 37.1429\n"
                                "A2 longer title: -106 -150.286 161.429 37.1429\n"
                                "Leaf: -58 -213.429 65.7143 37.1429\n"
                                "Beta: -8 -87.1429 65.7143 37.1429\n"
                                "Gamma: 86 -87.1429 65.7143 37.1429\n");
}

// A main branch without a stored side is built once the centre deals it one, inside the centre's layout. Turned
// compact, the map is laid out in that one pass and posts nothing more (it used to post a whole reload from there,
// which posted the next: the window's run loop never went idle). The frames are those of a map opened compact.
TEST_F(MapTest, CompactMindMapSettlesInOnePass) {
    struct Recorder : QXLayoutContextObserver {
        int layouts = 0;
        void notifiedOfLayoutContextDidLayout(QXLayoutContext*) override { ++layouts; }
    };
    for (const bool storedSides : {false, true}) {
        SCOPED_TRACE(storedSides ? "stored sides" : "sides dealt by the centre");
        CanvasFixture::runPass();
        auto opened = fixture.context("mindmap");
        if (storedSides)
            for (const auto& main : {alpha, beta, gamma})
                opened->styleForNode(main.get())->setBranchLayoutType(QXBranchLayoutRight);
        opened->setCompactLayout(true);
        const std::string expected = frames(*opened);
        auto toggled = fixture.context("mindmap");
        toggled->performLayoutIfNeeded();
        toggled->setCompactLayout(true);
        toggled->performLayoutIfNeeded();
        ASSERT_FALSE(toggled->needsLayout());
        auto recorder = std::make_shared<Recorder>();
        toggled->addObserver(recorder);
        CanvasFixture::runPass();
        EXPECT_EQ(recorder->layouts, 0);
        EXPECT_FALSE(toggled->needsLayout());
        EXPECT_EQ(frames(*toggled), expected);
        ASSERT_NE(toggled->branchGroupCellForNode(alpha.get())->compactLayout(), nullptr);
    }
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

