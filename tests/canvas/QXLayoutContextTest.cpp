#include "canvas/CanvasTestSupport.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXLayoutGroupCell.h"
#include "canvas/QXTextCell.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TextLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct Recorder : QXLayoutContextObserver {
    int layouts = 0;
    int selectionChanges = 0;
    int highlightChanges = 0;
    int willInvalidate = 0;
    void notifiedOfLayoutContextDidLayout(QXLayoutContext*) override { ++layouts; }
    void notifiedOfLayoutContextDidChangeSelection(QXLayoutContext*, const QXSelection&) override {
        ++selectionChanges;
    }
    void notifiedOfLayoutContextDidChangeHighlights(QXLayoutContext*, const QXSelection*) override {
        ++highlightChanges;
    }
    void notifiedOfLayoutContextWillInvalidate(QXLayoutContext*) override { ++willInvalidate; }
};

struct Owner : QXLayoutContextOwner {
    int titleSyncs = 0;
    int redisplays = 0;
    platform::Rect visibleRect() const override { return {-1000, -1000, 2000, 2000}; }
    void setNeedsDisplay() override { ++redisplays; }
    void synchronizeWindowTitleWithDocumentName() override { ++titleSyncs; }
};

struct ContextTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> root = fixture.root("Root");
    std::shared_ptr<QXBranchNode> a = CanvasFixture::child(root, "Alpha");
    std::shared_ptr<QXBranchNode> b = CanvasFixture::child(root, "Beta");
    std::shared_ptr<QXBranchNode> a1 = CanvasFixture::child(a, "A one");
    std::shared_ptr<QXBranchNode> b1 = CanvasFixture::child(b, "B one");
    Owner owner;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<QXLayoutContext> context;

    void SetUp() override {
        context = QXLayoutContext::create(fixture.document, fixture.document->layoutForName("topdown"), &owner);
        context->setTextMeasurer(fixture.measurer);
        fixture.contexts.push_back(context);
        context->addObserver(recorder);
        CanvasFixture::runPass();
        recorder->layouts = 0;
    }
};

TEST_F(ContextTest, FirstReloadWaitsForTheNextPass) {
    auto fresh = fixture.context("topdown");
    EXPECT_TRUE(fresh->needsLayout());
    EXPECT_EQ(fresh->branchLayer(), nullptr);
    CanvasFixture::runPass();
    EXPECT_FALSE(fresh->needsLayout());
    ASSERT_NE(fresh->branchGroupCellForNode(root.get()), nullptr);
    EXPECT_NE(fresh->branchCellForNode(a1.get()), nullptr);
}

TEST_F(ContextTest, ManyChangesInOnePassCauseOneLayout) {
    for (int i = 0; i < 10; ++i) {
        a->setTitle("Alpha " + std::to_string(i));
        b->setTitle("Beta " + std::to_string(i));
    }
    CanvasFixture::child(a, "A two");
    CanvasFixture::child(b, "B two");
    EXPECT_EQ(recorder->layouts, 0);
    CanvasFixture::runPass();
    EXPECT_EQ(recorder->layouts, 1);
    // One line: 14 + 12, in the main branches' ellipse (content / 0.7).
    EXPECT_EQ(canvasFrame(*context, a.get()).substr(canvasFrame(*context, a.get()).rfind(' ') + 1), "37.1429");
    EXPECT_NE(context->branchCellForNode(a->branches().back().get()), nullptr);
    CanvasFixture::runPass();
    EXPECT_EQ(recorder->layouts, 1);
}

TEST_F(ContextTest, TitleChangeRelaysOutOnlyItsPath) {
    auto* groupA = context->branchGroupCellForNode(a.get());
    auto* groupB = context->branchGroupCellForNode(b.get());
    auto* cellB1 = context->branchCellForNode(b1.get());
    a1->setTitle("A one, now much longer");
    EXPECT_TRUE(context->branchGroupCellForNode(root.get())->needsLayout());
    EXPECT_TRUE(groupA->needsLayout());
    EXPECT_FALSE(groupB->needsLayout());
    EXPECT_FALSE(cellB1->needsLayout());
    CanvasFixture::runPass();
    // Nothing was rebuilt: the same cells, laid out anew.
    EXPECT_EQ(context->branchGroupCellForNode(a.get()), groupA);
    EXPECT_EQ(context->branchCellForNode(b1.get()), cellB1);
    // The new title's box in the ellipse that sub-branches inherit from the main branches' master (single-precision
    // margins).
    EXPECT_NEAR(context->branchCellForNode(a1.get())->bounds().size.width, (22 * 7 + 2 + 6) / 0.7, 1e-4);
}

TEST_F(ContextTest, ReloadRules) {
    struct Case {
        const char* name;
        std::function<void()> change;
        bool rebuildsRoot;   // the root's group cell is a new one after the pass
        bool rebuildsGroupA; // Alpha's group cell is a new one after the pass
        bool relaysOut;      // a layout follows
    };
    auto documentStyle = [&] { return context->styleForNode(fixture.document.get()); };
    std::vector<Case> cases = {
        {"root branch added", [&] { fixture.root("Second"); }, true, true, true},
        {"page colour", [&] { context->setDocumentPageColor(platform::Color::rgb(1, 0, 0, 0.5)); }, false, false, true},
        {"gap", [&] { documentStyle()->setDocumentGapVertical(30); }, false, false, true},
        {"title", [&] { a->setTitle("Changed"); }, false, false, true},
        {"sub-branch added to Alpha", [&] { CanvasFixture::child(a, "A two"); }, false, false, true},
        {"sub-branch added to Root", [&] { CanvasFixture::child(root, "Gamma"); }, false, true, true},
        {"begin date outside the timeline", [&] { a->notifyPropertyChange("beginDate"); }, false, false, true},
        {"unknown document property", [&] { fixture.document->notifyPropertyChange("keywords"); }, false, false, false},
        // In compact mode every change rebuilds everything, so this comes last.
        {"compact layout", [&] { documentStyle()->setDocumentLayoutCompact(true); }, true, true, true},
        {"title in compact mode", [&] { b->setTitle("Changed"); }, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int pass = 0; pass < 3; ++pass)
            CanvasFixture::runPass();
        recorder->layouts = 0;
        // Held, so that a new cell cannot take an old one's address.
        auto rootGroup = context->branchGroupCellForNode(root.get())->shared_from_this();
        auto groupA = context->branchGroupCellForNode(a.get())->shared_from_this();
        c.change();
        CanvasFixture::runPass();
        EXPECT_EQ(context->branchGroupCellForNode(root.get()) != rootGroup.get(), c.rebuildsRoot);
        EXPECT_EQ(context->branchGroupCellForNode(a.get()) != groupA.get(), c.rebuildsGroupA);
        EXPECT_EQ(recorder->layouts, c.relaysOut ? 1 : 0);
        EXPECT_FALSE(context->needsLayout());
    }
    EXPECT_EQ(context->documentPageColor(), platform::Color::rgb(1, 0, 0));
}

TEST_F(ContextTest, SubBranchRemovalReloadsTheParentAtOnce) {
    auto* groupA1 = context->branchGroupCellForNode(a1.get());
    ASSERT_NE(groupA1, nullptr);
    a->removeBranch(a1);
    EXPECT_EQ(context->branchGroupCellForNode(a1.get()), nullptr);
    EXPECT_TRUE(context->branchGroupCellForNode(a.get())->cells().empty());
    CanvasFixture::runPass();
    EXPECT_EQ(recorder->layouts, 1);
}

TEST_F(ContextTest, OnlyTheFirstRootBranchRenamesTheWindow) {
    auto second = fixture.root("Second");
    CanvasFixture::runPass();
    owner.titleSyncs = 0;
    second->setTitle("Another");
    EXPECT_EQ(owner.titleSyncs, 0);
    root->setTitle("Renamed");
    EXPECT_EQ(owner.titleSyncs, 1);
}

TEST_F(ContextTest, SelectionNotifiesPerObjectAndDetachingResetsIt) {
    auto selection = QXSelection::selectionWithNode(b1);
    context->setSelection(selection);
    context->setSelection(selection);
    EXPECT_EQ(recorder->selectionChanges, 1);
    CanvasFixture::runPass();
    const int layouts = recorder->layouts;
    context->setSelection(QXSelection::selectionWithNode(b1));
    EXPECT_EQ(recorder->selectionChanges, 2);
    // The same nodes keep the selection's cells: nothing is laid out for them; other nodes are.
    EXPECT_FALSE(context->needsLayout());
    CanvasFixture::runPass();
    EXPECT_EQ(recorder->layouts, layouts);
    context->setSelection(QXSelection::selectionWithNode(a1));
    EXPECT_TRUE(context->needsLayout());
    CanvasFixture::runPass();
    EXPECT_GT(recorder->layouts, layouts);
    context->setSelection(QXSelection::selectionWithNode(b1));
    context->setHighlights(QXSelection::selectionWithNode(b1));
    EXPECT_EQ(recorder->highlightChanges, 1);
    b->removeBranch(b1);
    EXPECT_TRUE(context->selection()->isDocument());
    EXPECT_EQ(context->highlights(), nullptr);
}

TEST_F(ContextTest, ReplacedCellStaysRegisteredWhenTheOldOneEnds) {
    auto old = std::make_shared<QXTextCell>(context.get(), nullptr, b1);
    auto* current = context->cellForNode(b1.get());
    ASSERT_NE(current, nullptr);
    old->invalidate();
    EXPECT_EQ(context->cellForNode(b1.get()), current);
}

// Cells are found for the registered node and for its copy (the same identifier), and a style's change reaches
// the cell of the node it belongs to, however many such lookups come between two reloads of the branches.
TEST_F(ContextTest, CellsAreFoundByNodeCopyAndStyleReference) {
    auto copyOf = [](const std::shared_ptr<QXBranchNode>& branch) {
        return QXBranchNode::withParentXMLElement(nullptr, branch->XMLElement());
    };
    auto bare = std::make_shared<QXBranchNode>();
    for (const char* phase : {"first", "after a reload"}) {
        SCOPED_TRACE(phase);
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(round);
            for (const auto& branch : {root, a, b1}) {
                auto* cell = context->branchGroupCellForNode(branch.get());
                ASSERT_NE(cell, nullptr);
                auto copy = copyOf(branch);
                ASSERT_NE(copy.get(), branch.get());
                EXPECT_EQ(context->cellForNode(copy.get()), cell);
                EXPECT_EQ(context->cellForIdentifier(branch->storedId()), cell);
            }
            EXPECT_EQ(context->cellForNode(bare.get()), nullptr);
            EXPECT_TRUE(bare->storedId().empty());
            EXPECT_EQ(context->cellForIdentifier("{00000000-0000-0000-0000-000000000000}"), nullptr);
            auto* cellA1 = context->branchCellForNode(a1.get());
            ASSERT_FALSE(cellA1->needsLayout());
            a1->style()->setBranchFrameLineWidth(float(round + 2));
            EXPECT_TRUE(cellA1->needsLayout());
            CanvasFixture::runPass();
        }
        fixture.root("Second");
        CanvasFixture::runPass();
    }
    // A cell that ends takes its entry along, whichever way it was found: a sub-branch's, and a main branch's.
    const std::string identifier = b1->storedId();
    b->removeBranch(b1);
    EXPECT_EQ(context->cellForIdentifier(identifier), nullptr);
    EXPECT_EQ(context->cellForNode(copyOf(b1).get()), nullptr);
    const std::string mainIdentifier = a->storedId();
    root->removeBranch(a);
    EXPECT_EQ(context->cellForIdentifier(mainIdentifier), nullptr);
    EXPECT_EQ(context->cellForNode(copyOf(a).get()), nullptr);
    EXPECT_NE(context->cellForIdentifier(b->storedId()), nullptr);
}

// Enough branches that the registry grows while it holds cells, and rounds of cells ending and new ones coming
// among entries registered before them: every branch finds its own live cell, and a removed one finds none.
TEST_F(ContextTest, RegistryKeepsEveryCellThroughGrowthAndRemovals) {
    std::vector<std::shared_ptr<QXBranchNode>> mains, leaves, removed;
    for (int i = 0; i < 40; ++i)
        mains.push_back(CanvasFixture::child(root, "Main " + std::to_string(i)));
    CanvasFixture::runPass();
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        for (size_t i = 0; i < mains.size(); ++i)
            if ((i + round) % 2 == 0)
                for (int j = 0; j < 4; ++j)
                    leaves.push_back(CanvasFixture::child(mains[i], "Leaf " + std::to_string(round)));
        std::erase_if(leaves, [&, at = 0](const std::shared_ptr<QXBranchNode>& leaf) mutable {
            if (at++ % 3 != round % 3)
                return false;
            leaf->parentBranch()->removeBranch(leaf);
            removed.push_back(leaf);
            return true;
        });
        for (const char* phase : {"changed", "laid out"}) {
            SCOPED_TRACE(phase);
            for (const auto* list : {&mains, &leaves})
                for (const auto& branch : *list) {
                    auto* cell = context->branchGroupCellForNode(branch.get());
                    ASSERT_NE(cell, nullptr);
                    EXPECT_EQ(cell->node(), branch.get());
                    EXPECT_EQ(cell->context(), context.get());
                }
            for (const auto& branch : removed)
                EXPECT_EQ(context->cellForNode(branch.get()), nullptr);
            CanvasFixture::runPass();
        }
    }
}

TEST_F(ContextTest, OutlineContextBuildsNothing) {
    auto outline = fixture.context(QXLayoutOutlineName);
    CanvasFixture::runPass();
    EXPECT_FALSE(outline->needsLayout());
    EXPECT_EQ(outline->branchLayer(), nullptr);
    EXPECT_EQ(outline->branchCellForNode(root.get()), nullptr);
}

TEST_F(ContextTest, InvalidatedContextRunsNothingMore) {
    context->postReloadBranches();
    context->invalidate();
    EXPECT_EQ(recorder->willInvalidate, 1);
    CanvasFixture::runPass();
    EXPECT_EQ(recorder->layouts, 0);
    a->setTitle("After");
    CanvasFixture::runPass();
    EXPECT_EQ(recorder->layouts, 0);
    EXPECT_EQ(context->branchCellForNode(a.get()), nullptr);
}

} // namespace

namespace {

// Master styles of the document's sheet reach the cells of their level, also when a branch changes level.
TEST_F(ContextTest, MasterStylesFollowTheLevel) {
    auto width = [&](QXBranchNode* branch) {
        context->performLayoutIfNeeded();
        return context->branchCellForNode(branch)->bounds().size.width;
    };
    // One-line titles of at most 40: a box of 46, an ellipse of 46 / 0.7, a square of 48.
    EXPECT_NEAR(width(a1.get()), 46 / 0.7, 1e-4);
    fixture.document->styleSheet()->styleForMaster(QXStyleType_SubBranch)->setBranchFrameType(1);
    for (int pass = 0; pass < 2; ++pass)
        CanvasFixture::runPass();
    EXPECT_EQ(width(a1.get()), 48);
    EXPECT_NEAR(width(a.get()), 46 / 0.7, 1e-4);
    // Moved under the root, A one takes the main branches' ellipse.
    a->removeBranch(a1);
    root->insertBranchAtIndex(a1, -1);
    CanvasFixture::runPass();
    EXPECT_NEAR(width(a1.get()), 46 / 0.7, 1e-4);
    fixture.document->styleSheet()->styleForMaster(QXStyleType_MainBranch)->setBranchFrameType(0);
    for (int pass = 0; pass < 2; ++pass)
        CanvasFixture::runPass();
    EXPECT_EQ(width(a1.get()), 46);
    EXPECT_EQ(width(b1.get()), 48);
}

} // namespace

namespace {

// The sheets a map's styles can be kept in: the document's, the layout's and the one the map layouts share.
std::vector<QXStyleSheetNode*> styleSheets(QXDocumentNode& document, const std::string& layout) {
    auto* node = document.layoutForName(layout).get();
    return {document.styleSheet().get(), node->styleSheet().get(), node->sharedStyleSheet()};
}

// What the sheets save, with the identifiers of the nodes replaced by their titles.
std::string savedStyles(QXDocumentNode& document, const std::string& layout,
                        const std::vector<std::pair<QXNode*, std::string>>& names) {
    std::string saved;
    for (auto* sheet : styleSheets(document, layout))
        saved += sheet->XMLDocument().XMLString();
    for (const auto& [node, name] : names)
        for (size_t at; (at = saved.find(node->uniqueId())) != std::string::npos;)
            saved.replace(at, node->uniqueId().size(), name);
    return saved;
}

// Laying out and drawing a map keeps no style for its branches in any sheet. A style changed through the context is
// kept from its first change, shows in the layout, undoes, and saves as a style looked up in the sheet to be changed.
TEST_F(ContextTest, LayingOutKeepsNoStylesAndAChangedOneIsSavedAsEver) {
    const std::vector<QXBranchNode*> branches{root.get(), a.get(), b.get(), a1.get(), b1.get()};
    auto bitmap = platform::BitmapImageRep::make(200, 200);
    {
        auto graphics = platform::Graphics::withBitmap(bitmap);
        platform::Graphics::CurrentScope scope(*graphics);
        context->drawRect({-100, -100, 200, 200});
    }
    for (auto* sheet : styleSheets(*fixture.document, "topdown"))
        for (auto* branch : branches)
            EXPECT_EQ(sheet->existingStyleForRefId(branch->uniqueId()), nullptr) << branch->title();

    auto style = context->styleForNode(a1.get());
    ASSERT_TRUE(style->isDetached());
    EXPECT_EQ(context->styleForNode(a1.get()), style);
    EXPECT_EQ(style->master(), QXStyleType_SubBranch);
    const double before = context->branchCellForNode(a1.get())->bounds().size.width;
    style->setBranchFrameType(1);
    EXPECT_FALSE(style->isDetached());
    EXPECT_EQ(fixture.document->layoutForName("topdown")->styleSheet()->existingStyleForRefId(a1->uniqueId()), style);
    context->performLayoutIfNeeded();
    EXPECT_NE(context->branchCellForNode(a1.get())->bounds().size.width, before);

    // The same change in a map never laid out, through a style looked up in the layout's sheet.
    CanvasFixture other;
    auto otherRoot = other.root("Root");
    auto otherA = CanvasFixture::child(otherRoot, "Alpha");
    auto otherB = CanvasFixture::child(otherRoot, "Beta");
    auto otherA1 = CanvasFixture::child(otherA, "A one");
    auto otherB1 = CanvasFixture::child(otherB, "B one");
    other.document->layoutForName("topdown")->styleSheet()->styleForNode(otherA1.get())->setBranchFrameType(1);
    const std::vector<std::pair<QXNode*, std::string>> names{{fixture.document.get(), "document"},
                                                             {root.get(), "R"},
                                                             {a.get(), "A"},
                                                             {b.get(), "B"},
                                                             {a1.get(), "A1"},
                                                             {b1.get(), "B1"}};
    const std::vector<std::pair<QXNode*, std::string>> otherNames{{other.document.get(), "document"},
                                                                  {otherRoot.get(), "R"},
                                                                  {otherA.get(), "A"},
                                                                  {otherB.get(), "B"},
                                                                  {otherA1.get(), "A1"},
                                                                  {otherB1.get(), "B1"}};
    const std::string saved = savedStyles(*fixture.document, "topdown", names);
    EXPECT_NE(saved.find("\"A1\""), std::string::npos) << saved;
    EXPECT_EQ(saved, savedStyles(*other.document, "topdown", otherNames));

    CanvasFixture::runPass();
    fixture.undo->undo();
    context->performLayoutIfNeeded();
    EXPECT_EQ(context->branchCellForNode(a1.get())->bounds().size.width, before);
}

// A picture's context gives the branches below the main branches that have no style of their own one style per
// level, and each branch with one its own; the main branches, whose sides a mind map keeps in their styles, keep one
// each. The map lays out as an ordinary context lays it out, and no sheet keeps a style for the shared ones.
TEST(PictureContextTest, SharesOneStylePerLevelAmongBranchesWithoutTheirOwn) {
    CanvasFixture fixture;
    auto root = fixture.root("Root");
    // Main branches enough for a mind map to deal them both sides, each with sub-branches two levels deep.
    std::vector<QXBranchNode*> all{root.get()};
    for (int i = 0; i < 6; ++i) {
        auto main = CanvasFixture::child(root, "Main " + std::to_string(i));
        all.push_back(main.get());
        for (int j = 0; j < 3; ++j) {
            auto sub = CanvasFixture::child(main, "Sub " + std::to_string(i) + "." + std::to_string(j));
            all.push_back(sub.get());
            all.push_back(CanvasFixture::child(sub, "Below " + std::to_string(j)).get());
        }
    }
    QXBranchNode* main0 = all[1];
    QXBranchNode* sub00 = all[2];
    QXBranchNode* below00 = all[3];
    QXBranchNode* sub01 = all[4];
    QXBranchNode* main1 = all[8];
    QXBranchNode* sub10 = all[9];
    QXBranchNode* styled = all[11]; // "Sub 1.1"
    fixture.document->layoutForName("mindmap")->styleSheet()->styleForNode(styled)->setBranchFrameType(1);
    auto picture = fixture.context("mindmap");
    picture->setSharesLevelStyles(true);
    CanvasFixture::runPass();

    EXPECT_EQ(picture->styleForNode(sub00), picture->styleForNode(sub01));
    EXPECT_EQ(picture->styleForNode(sub00), picture->styleForNode(sub10));
    EXPECT_EQ(picture->styleForNode(below00), picture->styleForNode(all.back()));
    EXPECT_NE(picture->styleForNode(sub00), picture->styleForNode(below00));
    EXPECT_NE(picture->styleForNode(main0), picture->styleForNode(main1));
    EXPECT_NE(picture->styleForNode(styled), picture->styleForNode(sub10));
    EXPECT_EQ(picture->styleForNode(styled)->branchFrameType(), 1);
    EXPECT_NE(picture->styleForNode(sub10)->branchFrameType(), 1);
    std::vector<std::string> frames;
    for (auto* branch : all)
        frames.push_back(canvasFrame(*picture, branch));
    picture->invalidate();

    // An ordinary context keeps one style a branch, and lays the map out the same.
    auto ordinary = fixture.context("mindmap");
    CanvasFixture::runPass();
    EXPECT_NE(ordinary->styleForNode(sub00), ordinary->styleForNode(sub01));
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(frames[i], canvasFrame(*ordinary, all[i])) << all[i]->title();
    for (auto* sheet : styleSheets(*fixture.document, "mindmap"))
        for (auto* branch : all) {
            if (branch->level() > 1 && branch != styled) {
                EXPECT_EQ(sheet->existingStyleForRefId(branch->uniqueId()), nullptr) << branch->title();
            }
        }
}

// A map laid out on a worker thread while the main thread measures text of its own has the frames the main thread
// lays out, measured with the real fonts; it posts nothing until a view adopts it, then follows changes.
TEST(LaidOutContext, AWorkersLayoutIsTheMainThreadsAndWaitsForItsOwner) {
    CanvasFixture fixture;
    auto root = fixture.root("Laid out apart");
    std::vector<std::shared_ptr<QXBranchNode>> branches{root};
    for (int i = 0; i < 40; ++i) {
        auto main = CanvasFixture::child(root, "Main branch " + std::to_string(i) + " \u00e9t\u00e9");
        branches.push_back(main);
        for (int j = 0; j < 5; ++j)
            branches.push_back(CanvasFixture::child(main, "Leaf " + std::to_string(i) + "." + std::to_string(j) +
                                                              (j % 2 ? "\nsecond line" : " of a longer title")));
    }
    auto layout = fixture.document->layoutForName("mindmap");
    std::shared_ptr<QXLayoutContext> laidOut;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        laidOut = QXLayoutContext::createLaidOut(fixture.document, layout);
        done = true;
    });
    platform::TextRunAttributes attributes;
    for (int i = 0; !done; ++i)
        ASSERT_GT(platform::TextLayout("Drawn meanwhile " + std::to_string(i), attributes).exactSizeWithWidth(0).width, 0);
    worker.join();
    fixture.contexts.push_back(laidOut);
    EXPECT_FALSE(laidOut->needsLayout());
    EXPECT_FALSE(laidOut->canvasBounds().isEmpty());

    auto usual = QXLayoutContext::create(fixture.document, layout);
    fixture.contexts.push_back(usual);
    CanvasFixture::runPass();
    for (const auto& branch : branches)
        EXPECT_EQ(canvasFrame(*laidOut, branch.get()), canvasFrame(*usual, branch.get())) << branch->title();
    const platform::Rect visible = laidOut->visibleCellsBounds();
    EXPECT_EQ(visible, usual->visibleCellsBounds());
    // A selection laid out leaves the other cells, and so those bounds, as they were.
    for (const auto& selected : {branches[3], branches[0]}) {
        laidOut->setSelection(QXSelection::selectionWithNode(selected));
        usual->setSelection(QXSelection::selectionWithNode(selected));
        EXPECT_EQ(laidOut->visibleCellsBounds(), usual->visibleCellsBounds()) << selected->title();
    }

    // A change before a view adopts it is only marked: nothing runs on the main run loop for it.
    branches[1]->setTitle("Renamed while waiting");
    CanvasFixture::runPass();
    EXPECT_TRUE(laidOut->needsLayout());
    Owner owner;
    laidOut->adopt(&owner);
    CanvasFixture::runPass();
    EXPECT_FALSE(laidOut->needsLayout());
    EXPECT_EQ(canvasFrame(*laidOut, branches[1].get()), canvasFrame(*usual, branches[1].get()));
    EXPECT_EQ(laidOut->view(), &owner);
    // The bounds found on the worker give way to the layout's.
    EXPECT_EQ(laidOut->visibleCellsBounds(), usual->visibleCellsBounds());
    EXPECT_NE(laidOut->visibleCellsBounds(), visible);
}

// A package read and laid out on a worker, as a start with a file does, builds its style sheets there; the main
// thread's passes meanwhile and after leave the layout as it is (none lays the map out again).
TEST(LaidOutContext, APackageLaidOutApartStaysLaidOutThroughTheMainThreadsPasses) {
    CanvasFixture fixture;
    auto written = std::make_shared<QXDocumentNode>();
    auto root = std::make_shared<QXBranchNode>();
    root->setTitle("Read apart");
    written->addRootBranch(root);
    std::vector<std::shared_ptr<QXBranchNode>> mains(6);
    for (auto& main : mains) {
        main = std::make_shared<QXBranchNode>();
        main->setTitle("Main");
    }
    root->setBranches(mains);
    platform::Error error;
    const auto package = written->zipData(&error);
    ASSERT_TRUE(package) << error.localizedDescription();
    std::shared_ptr<QXDocumentNode> read;
    std::shared_ptr<QXLayoutContext> laidOut;
    std::thread worker([&] {
        read = QXDocumentNode::withZipData(*package, &error);
        if (read)
            laidOut = QXLayoutContext::createLaidOut(read, read->layoutForName("mindmap"));
    });
    worker.join();
    ASSERT_TRUE(laidOut) << error.localizedDescription();
    fixture.contexts.push_back(laidOut);
    auto recorder = std::make_shared<Recorder>();
    laidOut->addObserver(recorder);
    CanvasFixture::runPass();
    EXPECT_FALSE(laidOut->needsLayout());
    Owner owner;
    laidOut->adopt(&owner);
    CanvasFixture::runPass();
    EXPECT_EQ(recorder->layouts, 0);
}

} // namespace
