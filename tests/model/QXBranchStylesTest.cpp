// Styles and numbering over a real branch tree: masters by level, overrides along the chain, re-levelling on
// moves, and the numbering labels of each kind.
#include "model/BranchTestSupport.h"
#include "model/QXBranchNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace {

// The key is the one behind branchLineWidth(): a value set through either way is read through the
// other, and the tests mix both.
const std::string Key = "branch.line.width";

// Every test starts from the same tree, built once in the constructor and reached by title, while
// DocumentFixture supplies the document, its undo manager and endPass().
struct QXBranchStylesTest : ::testing::Test, DocumentFixture {
    // The map shares ownership of the branches and is not touched by moves, so a name keeps
    // leading to its branch wherever the tests put it.
    std::map<std::string, std::shared_ptr<QXBranchNode>> named;

    // R: main branches A, B and C; A holds A1 and A2, A1 a chain down to level 5 (A1a, A1a1, A1a1a); C holds
    // C1 to C5. A second root R2 holds N1 to N30.
    QXBranchStylesTest() {
        auto root = add(nullptr, "R");
        for (const char* name : {"A", "B", "C"})
            add(root, name);
        add(named["A"], "A1");
        add(named["A"], "A2");
        // add() returns the new branch, so each call serves as parent of the next one out: A1a is
        // level 3, A1a1 level 4 and A1a1a level 5.
        add(add(add(named["A1"], "A1a"), "A1a1"), "A1a1a");
        for (int i = 1; i <= 5; ++i)
            add(named["C"], "C" + std::to_string(i));
        auto second = add(nullptr, "R2");
        for (int i = 1; i <= 30; ++i)
            add(second, "N" + std::to_string(i));
        // The pass that built the tree is closed first and its undo actions dropped after, so that
        // an undo() in a test takes back the test's own change and not the tree.
        endPass();
        undo->removeAllActions();
    }
    ~QXBranchStylesTest() override { endPass(); }

    // Without a parent the branch becomes a root. Index -1 appends, so siblings stand in the order
    // they were added, which the numbering test relies on: C5 is the fifth under C. Titles must be
    // unique, since a repeated one would take over the earlier branch's entry in the map.
    std::shared_ptr<QXBranchNode> add(const std::shared_ptr<QXBranchNode>& parent, const std::string& name) {
        auto branch = std::make_shared<QXBranchNode>();
        branch->setTitle(name);
        if (parent)
            parent->insertBranchAtIndex(branch, -1);
        else
            document->addRootBranch(branch);
        named[name] = branch;
        return branch;
    }
    // at() throws for an unknown name, where the map's own operator would add a null branch and
    // the test would fail later and less clearly.
    QXBranchNode* operator[](const std::string& name) { return named.at(name).get(); }

    QXStyleSheetNode& sheet() { return *document->styleSheet(); }
    // The value is turned into its description so that numbers and strings compare alike. An empty
    // result means that no sheet in the style's chain has a value for the key.
    std::optional<std::string> valueOf(QXStyleNode& style) {
        auto value = style.attribute(Key);
        return value ? std::optional<std::string>(styleValueDescription(*value)) : std::nullopt;
    }
    // Numbers are asked of the document's style, not the branch's, because code and start level
    // are settings of the whole document. An empty result means the branch has no label at all.
    std::optional<std::string> label(const std::string& name) {
        return document->style()->documentBranchNumberForNode(named.at(name).get());
    }
};

// Every master first gets a value of its own, so the value read from a branch tells which master
// answered. Later steps change or empty single masters to show where a level turns next.
TEST_F(QXBranchStylesTest, EachLevelInheritsTheMasterOfItsLevel) {
    // Ten times the type keeps the values apart: the sub branch master has type 4 and so holds
    // "40", the one below it "50".
    for (int32_t type = QXStyleType_Canvas; type <= QXStyleType_SubSubSubBranch; ++type)
        sheet().styleForMaster(type)->setValueForAttribute(std::to_string(type * 10), Key);
    struct Case {
        std::string branch;
        int64_t level;
        int32_t master;
    };
    // Levels count from 0 at a root. From level 4 down there is no further master, so A1a1 at
    // level 4 and A1a1a at level 5 share the last one.
    const Case cases[] = {{"R", 0, QXStyleType_RootBranch},         {"A", 1, QXStyleType_MainBranch},
                          {"C", 1, QXStyleType_MainBranch},         {"A1", 2, QXStyleType_SubBranch},
                          {"A1a", 3, QXStyleType_SubSubBranch},     {"A1a1", 4, QXStyleType_SubSubSubBranch},
                          {"A1a1a", 5, QXStyleType_SubSubSubBranch}};
    for (const auto& c : cases) {
        auto style = (*this)[c.branch]->style();
        EXPECT_EQ((*this)[c.branch]->level(), c.level) << c.branch;
        EXPECT_EQ(style->master(), c.master) << c.branch;
        EXPECT_EQ(valueOf(*style), std::to_string(c.master * 10)) << c.branch;
    }

    // A value set on a master reaches every branch of its level, and an emptied master hands its level on to
    // the master above it.
    sheet().styleForMaster(QXStyleType_MainBranch)->setBranchLineWidth(7);
    // N1 and N30 hang under the second root, which shows that a master goes by level and not by
    // tree.
    for (const char* name : {"A", "B", "C", "N1", "N30"})
        EXPECT_EQ((*this)[name]->style()->branchLineWidth(), 7) << name;
    // A1 keeps the "40" of its own level's master: a value further up the masters counts only
    // where the nearer one has none.
    EXPECT_EQ(valueOf(*(*this)["A1"]->style()), "40");
    // Setting nullopt removes the value. The sub branch level then falls back to the main branch
    // master's 7, and the last level to the "50" of the master just above it, not straight to the
    // main branch's.
    sheet().styleForMaster(QXStyleType_SubBranch)->setValueForAttribute(std::nullopt, Key);
    sheet().styleForMaster(QXStyleType_SubSubSubBranch)->setValueForAttribute(std::nullopt, Key);
    EXPECT_EQ((*this)["A1"]->style()->branchLineWidth(), 7);
    EXPECT_EQ(valueOf(*(*this)["A1a1a"]->style()), "50");
    EXPECT_EQ(valueOf(*document->style()), "10") << "the document node takes the canvas master";
}

// Each sheet writes a different text, so the string read back names the place that answered. The
// cases then pin the order in which a layout's sheet, the shared sheet and the document's sheet
// are asked.
TEST_F(QXBranchStylesTest, OverridesFollowTheChain) {
    // "branch.line.type" stays per layout; "branch.line.width" is shared by the map layouts.
    const std::string PerLayout = "branch.line.type";
    // With both keys filled on every document master, anything other than "document master" in a
    // case must come from one of the overrides set below.
    for (int32_t type = QXStyleType_Canvas; type <= QXStyleType_SubSubSubBranch; ++type)
        for (const auto& key : {Key, PerLayout})
            sheet().styleForMaster(type)->setValueForAttribute(std::string("document master"), key);
    // The outline and the mind map each have a sheet of their own. The mind map also reads through
    // a shared sheet for the keys that the map layouts have in common.
    auto outline = document->layoutForName(QXLayoutOutlineName)->styleSheet();
    auto mindmap = document->layoutForName(QXLayoutMindMapName)->styleSheet();
    auto shared = document->sharedStyleSheetForLayoutName(QXLayoutMindMapName);
    outline->styleForMaster(QXStyleType_SubBranch)->setValueForAttribute(std::string("outline master"), Key);
    sheet().styleForNode((*this)["A1a"])->setValueForAttribute(std::string("own"), Key);
    outline->styleForNode((*this)["A1a1"])->setValueForAttribute(std::string("outline own"), Key);
    // Both keys are set on the mind map's main master, but only the per-layout one is read back as
    // "mindmap master". For the width, B answers the "shared master" set a few lines below, so the
    // order of these statements matters.
    for (const auto& key : {Key, PerLayout})
        mindmap->styleForMaster(QXStyleType_MainBranch)->setValueForAttribute(std::string("mindmap master"), key);
    // Removing the root values here, and the root and canvas values from the shared sheet below,
    // leaves nothing in those sheets to answer for R, so both keys reach the document's master.
    mindmap->styleForMaster(QXStyleType_RootBranch)->setValueForAttribute(std::nullopt, PerLayout);
    shared->styleForMaster(QXStyleType_MainBranch)->setValueForAttribute(std::string("shared master"), Key);
    shared->styleForMaster(QXStyleType_RootBranch)->setValueForAttribute(std::nullopt, Key);
    shared->styleForMaster(QXStyleType_Canvas)->setValueForAttribute(std::nullopt, Key);
    struct Case {
        std::string sheet, branch, key, value;
    };
    // In the outline, A1 at level 2 meets the outline's sub master first. A1a1 has a style in the
    // outline itself, whose "outline own" comes before everything the document holds for its
    // level.
    const Case cases[] = {
        {"document", "A1", Key, "document master"},
        {"document", "A1a", Key, "own"},
        {"outline", "A", Key, "document master"},
        {"outline", "A1", Key, "outline master"},
        {"outline", "A1a", Key, "own"}, // the document sheet's own value comes before the layout's masters
        {"outline", "A1a1", Key, "outline own"},
        {"outline", "A1a1a", Key, "document master"}, // the document's level master before the outline's sub master
        {"mindmap", "B", PerLayout, "mindmap master"},
        {"mindmap", "A1", PerLayout, "document master"}, // the document's level master before the layout's main
        {"mindmap", "R", PerLayout, "document master"},
        {"mindmap", "B", Key, "shared master"},
        {"mindmap", "R", Key, "document master"},
    };
    for (const auto& c : cases) {
        // A sheet name other than "document" or "outline" selects the mind map, so a misspelt case
        // would be read there without notice.
        QXStyleSheetNode& in = c.sheet == "document" ? sheet() : c.sheet == "outline" ? *outline : *mindmap;
        auto value = in.styleForNode((*this)[c.branch])->attribute(c.key);
        // The assertion stops the test before the empty optional is dereferenced on the next line.
        ASSERT_TRUE(value) << c.sheet << " " << c.branch << " " << c.key;
        EXPECT_EQ(styleValueDescription(*value), c.value) << c.sheet << " " << c.branch << " " << c.key;
    }
}

// A style remembers a master, which depends on its branch's level, so a move has to correct the
// styles of the whole subtree in each sheet that keeps them. The test checks the document's sheet
// and the outline's, then undoes the move.
TEST_F(QXBranchStylesTest, MovingASubtreeResetsTheMastersOfEveryBranchMoved) {
    for (int32_t type = QXStyleType_RootBranch; type <= QXStyleType_SubSubSubBranch; ++type)
        sheet().styleForMaster(type)->setValueForAttribute(std::to_string(type), Key);
    auto outline = document->layoutForName(QXLayoutOutlineName)->styleSheet();
    // Asking for these styles creates them in the outline's sheet. They must exist before the
    // move, otherwise the check would only see styles made afterwards with the right master from
    // the start.
    for (const char* name : {"A1", "A1a", "A1a1", "A1a1a"})
        outline->styleForNode((*this)[name]);
    sheet().styleForNode((*this)["A1a"])->setValueForAttribute(std::string("kept"), Key);
    // Closing the pass and clearing the history here leaves the move as the only thing for the
    // later undo() to take back.
    endPass();
    undo->removeAllActions();

    // A1 (level 2) becomes a main branch: its subtree rises one level.
    named["R"]->insertBranchAtIndex(named["A1"], 0);
    endPass();
    // A1a1a goes from level 5 to 4 and keeps the last master, while its ancestors each change
    // theirs. A2 stays under A and must not change.
    const std::pair<const char*, int32_t> after[] = {{"A1", QXStyleType_MainBranch},
                                                     {"A1a", QXStyleType_SubBranch},
                                                     {"A1a1", QXStyleType_SubSubBranch},
                                                     {"A1a1a", QXStyleType_SubSubSubBranch},
                                                     {"A2", QXStyleType_SubBranch}};
    for (const auto& [name, master] : after) {
        EXPECT_EQ((*this)[name]->style()->master(), master) << name;
        EXPECT_EQ(outline->styleForNode((*this)[name])->master(), master) << name;
    }
    // The masters hold their own type as value, so A1 now reads the main branch's "3" instead of
    // "4", and A1a1 at level 3 reads "5" instead of "6".
    EXPECT_EQ(valueOf(*(*this)["A1"]->style()), "3");
    EXPECT_EQ(valueOf(*(*this)["A1a"]->style()), "kept") << "own values travel with the branch";
    EXPECT_EQ(valueOf(*(*this)["A1a1"]->style()), "5");

    // One undo must bring back both the place in the tree and the masters in every sheet. The
    // value "kept" was set before the history was cleared, so it has to survive.
    undo->undo();
    EXPECT_EQ((*this)["A1"]->level(), 2);
    EXPECT_EQ((*this)["A1"]->style()->master(), QXStyleType_SubBranch);
    EXPECT_EQ(outline->styleForNode((*this)["A1a1"])->master(), QXStyleType_SubSubSubBranch);
    EXPECT_EQ(valueOf(*(*this)["A1a"]->style()), "kept");
}

// A sheet answers the master a branch inherits only while neither it nor a sheet it reads through keeps a style for
// the branch and no detached style of the branch is held; then a lookup answers a detached style of that master.
TEST_F(QXBranchStylesTest, InheritedMasterOnlyForBranchesWithoutAStyle) {
    auto mindmap = document->layoutForName(QXLayoutMindMapName)->styleSheet();
    auto outline = document->layoutForName(QXLayoutOutlineName)->styleSheet();
    auto shared = document->sharedStyleSheetForLayoutName(QXLayoutMindMapName);
    // Detached styles live only as long as someone holds them. This vector keeps them alive across
    // cases until a later case clears it.
    std::vector<std::shared_ptr<QXStyleNode>> held;
    struct Case {
        const char* what;
        std::string branch;
        std::function<void()> change;
        std::optional<int32_t> master;
    };
    // The cases run in order on one document and build on each other: C4 and C5 are held first and
    // let go later, and A1a1 is checked after the move of A1a, its parent. Reordering them changes
    // the expected masters.
    const Case cases[] = {
        {"a root branch", "R", [] {}, QXStyleType_RootBranch},
        {"a main branch, whose side a mind map keeps in a style", "B", [] {}, std::nullopt},
        {"a branch at level 2", "A2", [] {}, QXStyleType_SubBranch},
        {"a branch at level 3", "A1a", [] {}, QXStyleType_SubSubBranch},
        {"a branch at level 5, below the last level's master", "A1a1a", [] {}, QXStyleType_SubSubSubBranch},
        {"a style of the sheet", "C1", [&] { mindmap->styleForNode((*this)["C1"]); }, std::nullopt},
        {"a style of the document sheet", "C2", [&] { sheet().styleForNode((*this)["C2"]); }, std::nullopt},
        {"a style of the shared sheet", "C3", [&] { shared->styleForNode((*this)["C3"]); }, std::nullopt},
        {"a detached style held", "C4", [&] { held.push_back(mindmap->lookupStyleForNode((*this)["C4"])); },
         std::nullopt},
        {"a detached style held after another sheet's, let go since",
         "C5",
         [&] {
             // The outline's style lives only until this lambda returns, while the mind map's is
             // held on. The remaining one must still count, even though another style of the same
             // branch was taken first and has gone.
             const auto other = outline->lookupStyleForNode((*this)["C5"]);
             held.push_back(mindmap->lookupStyleForNode((*this)["C5"]));
         },
         std::nullopt},
        {"the held styles let go", "C4", [&] { held.clear(); }, QXStyleType_SubBranch},
        {"the held style of the other branch let go", "C5", [] {}, QXStyleType_SubBranch},
        {"a move up a level", "A1a", [&] { named["B"]->insertBranchAtIndex(named["A1a"], 0); },
         QXStyleType_SubBranch},
        {"a branch moved up with it", "A1a1", [] {}, QXStyleType_SubSubBranch},
    };
    for (const auto& c : cases) {
        c.change();
        // The pass is ended before the check so that the case sees the sheets after the change has
        // settled.
        endPass();
        auto* branch = (*this)[c.branch];
        EXPECT_EQ(mindmap->inheritedMasterForNode(branch), c.master) << c.what;
        if (c.master) {
            // This style is released at the end of the block. Kept longer, it would itself be a
            // held detached style and make later answers for the branch empty.
            const auto style = mindmap->lookupStyleForNode(branch);
            EXPECT_TRUE(style->isDetached()) << c.what;
            EXPECT_EQ(style->master(), *c.master) << c.what;
        }
    }
    EXPECT_EQ(mindmap->inheritedMasterForNode(document.get()), std::nullopt) << "the document is no branch";
    EXPECT_EQ(mindmap->inheritedMasterForNode(nullptr), std::nullopt);
}

// Run with held styles that remember their answers (as a picture's shared level styles do) and without.
struct QXBranchStylesReadTest : QXBranchStylesTest, ::testing::WithParamInterface<bool> {};

// Branches without a style anywhere read what their level inherits, remembered per level: each change that bears
// on one branch reaches it, held styles as layout cells hold them and the information flag alike, and leaves its
// sibling at the level's values.
TEST_P(QXBranchStylesReadTest, UnstyledBranchesFollowEveryChangeThatReachesThem) {
    // A key the map layouts share, without shipped values, and one each layout keeps.
    const std::string Shared = "test.width";
    // This key is kept by each layout for itself, so a value on the shared sheet's master must not
    // show in the mind map; the second case sets one to prove it.
    const std::string PerLayout = "branch.collapsed";
    // On a branch's own style the flag is used under this name. For a whole level it is set on a
    // master with "document." in front.
    const std::string ShowsDuration = "info.showduration";
    auto mindmap = document->layoutForName(QXLayoutMindMapName)->styleSheet();
    auto shared = document->sharedStyleSheetForLayoutName(QXLayoutMindMapName);
    // Held as the cells of a laid-out map hold them.
    auto a1 = mindmap->lookupStyleForNode((*this)["A1"]);
    auto a2 = mindmap->lookupStyleForNode((*this)["A2"]);
    // Both held styles must start without a place in a sheet, or the changes below would not test
    // the reading of inherited values.
    ASSERT_TRUE(a1->isDetached());
    // The expected values are the same for both parameters: remembering answers may save work but
    // must never show an outdated one.
    a1->setRemembersAnswers(GetParam());
    a2->setRemembersAnswers(GetParam());
    // A missing value reads as "none", so that the case table can use plain strings throughout.
    auto read = [](const std::shared_ptr<QXStyleNode>& style, const std::string& key) {
        auto value = style->attribute(key);
        return value ? styleValueDescription(*value) : std::string("none");
    };
    // The title's size, another shared key, is set beside the width and follows it.
    const std::string TextSize = "branch.text.font.size";
    // A null value removes the key. For the shared width the font size is written along with it,
    // as the same digits with a "0" added: a width of "6" goes with a size of "60".
    auto set = [&](const std::shared_ptr<QXStyleNode>& style, const std::string& key, const char* value) {
        style->setValueForAttribute(value ? std::optional<QXStyleValue>(std::string(value)) : std::nullopt, key);
        if (key == Shared)
            style->setValueForAttribute(value ? std::optional<QXStyleValue>(std::string(value) + "0") : std::nullopt,
                                        TextSize);
    };
    // Dividing by ten undoes the added "0", so a size of 60 reads as "6" and can be compared with
    // the expected width. Without a font the answer is "none", as in read().
    auto textSize = [](const std::shared_ptr<QXStyleNode>& style) {
        const QXTextAttributes attributes = style->branchTextAttributes();
        return attributes.font.has_value() ? std::to_string(int(attributes.font->pointSize() / 10))
                                           : std::string("none");
    };
    // Each case states the full readings of both branches after its change, including those that
    // must stay as they were.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string a1Width, a2Width, a1Collapsed, a2Collapsed;
        bool a1Shows, a2Shows;
    };
    // Changes add up from case to case. After the move, A1 is a main branch and its width drops
    // from the shared sub master's "6" to the document's main master "4". It also loses the flag
    // set for sub branches, until the last case sets one on the canvas master, which reaches every
    // level.
    const Case cases[] = {
        {"the document's level masters",
         [&] {
             set(sheet().styleForMaster(QXStyleType_SubBranch), Shared, "5");
             set(sheet().styleForMaster(QXStyleType_MainBranch), Shared, "4");
         },
         "5", "5", "none", "none", false, false},
        {"the shared sheet's level master",
         [&] {
             set(shared->styleForMaster(QXStyleType_SubBranch), Shared, "6");
             set(shared->styleForMaster(QXStyleType_SubBranch), PerLayout, "1"); // not read by the layout
         },
         "6", "6", "none", "none", false, false},
        {"the document's information flag for the level",
         [&] { set(sheet().styleForMaster(QXStyleType_SubBranch), "document." + ShowsDuration, "1"); }, "6", "6",
         "none", "none", true, true},
        {"a document sheet style for the branch",
         [&] {
             set(sheet().styleForNode((*this)["A1"]), PerLayout, "1");
             set(sheet().styleForNode((*this)["A1"]), ShowsDuration, "0");
         },
         "6", "6", "1", "none", false, true},
        {"a shared sheet style for the branch", [&] { set(shared->styleForNode((*this)["A1"]), Shared, "8"); }, "8",
         "6", "1", "none", false, true},
        {"the layout's document style", [&] { set(mindmap->styleForNode(document.get()), PerLayout, "0"); }, "8", "6",
         "1", "0", false, true},
        {"the branch's values taken away",
         [&] {
             set(sheet().styleForNode((*this)["A1"]), PerLayout, nullptr);
             set(sheet().styleForNode((*this)["A1"]), ShowsDuration, nullptr);
             set(shared->styleForNode((*this)["A1"]), Shared, nullptr);
         },
         "6", "6", "0", "0", true, true},
        {"a move up a level", [&] { named["R"]->insertBranchAtIndex(named["A1"], 0); }, "4", "6", "0", "0", false,
         true},
        {"the document's information flag for every level",
         [&] { set(sheet().styleForMaster(QXStyleType_Canvas), "document.info.showwork", "1"); }, "4", "6", "0", "0",
         true, true},
    };
    for (const auto& c : cases) {
        c.change();
        // Each case ends its own pass, so each makes one undo step, which the loop further down
        // counts on.
        endPass();
        EXPECT_EQ(read(a1, Shared), c.a1Width) << c.what;
        EXPECT_EQ(read(a2, Shared), c.a2Width) << c.what;
        // The text size goes through the composed text attributes rather than a single key, so it
        // would show an outdated answer kept on that path alone.
        EXPECT_EQ(textSize(a1), c.a1Width) << c.what;
        EXPECT_EQ(textSize(a2), c.a2Width) << c.what;
        EXPECT_EQ(read(a1, PerLayout), c.a1Collapsed) << c.what;
        EXPECT_EQ(read(a2, PerLayout), c.a2Collapsed) << c.what;
        // Only "1" counts as collapsed; a missing value and "0" both read as false.
        EXPECT_EQ(a1->branchCollapsed(), c.a1Collapsed == "1") << c.what;
        EXPECT_EQ(a2->branchCollapsed(), c.a2Collapsed == "1") << c.what;
        // The flag is asked of the branch itself, not of the held style, so this covers the
        // reading that goes through no style held by the test.
        EXPECT_EQ((*this)["A1"]->shouldShowInfo(), c.a1Shows) << c.what;
        EXPECT_EQ((*this)["A2"]->shouldShowInfo(), c.a2Shows) << c.what;
    }
    // A1 was given a style when it became a main branch (the mind map deals main branches to its sides).
    EXPECT_FALSE(a1->isDetached());
    EXPECT_TRUE(a2->isDetached()) << "reading made no style of the branch";

    // Undone in turn, the changes take their values back with them.
    for (size_t i = std::size(cases); i-- > 1;) {
        // With nine cases i runs from 8 down to 1, and after each undo the readings must equal
        // those of the case before. The first case stays, as it has no earlier row to compare
        // with.
        undo->undo();
        EXPECT_EQ(read(a1, Shared), cases[i - 1].a1Width) << "undoing " << cases[i].what;
        EXPECT_EQ(textSize(a1), cases[i - 1].a1Width) << "undoing " << cases[i].what;
        EXPECT_EQ(read(a2, PerLayout), cases[i - 1].a2Collapsed) << "undoing " << cases[i].what;
        EXPECT_EQ(a2->branchCollapsed(), cases[i - 1].a2Collapsed == "1") << "undoing " << cases[i].what;
        EXPECT_EQ((*this)["A1"]->shouldShowInfo(), cases[i - 1].a1Shows) << "undoing " << cases[i].what;
    }
}

// A held style of a branch without a style reads the masters of the level its branch moves to, and back.
TEST_P(QXBranchStylesReadTest, HeldStylesReadTheLevelTheirBranchMovesTo) {
    // Each master holds its type as value, so level 2 reads "4" and level 4 reads "6".
    for (int32_t type = QXStyleType_RootBranch; type <= QXStyleType_SubSubSubBranch; ++type)
        sheet().styleForMaster(type)->setValueForAttribute(std::to_string(type), Key);
    // The style comes from the document's own sheet, so no layout can give the branch a style when
    // it moves.
    auto held = sheet().lookupStyleForNode((*this)["A2"]);
    ASSERT_TRUE(held->isDetached());
    held->setRemembersAnswers(GetParam());
    endPass();
    EXPECT_EQ(valueOf(*held), "4");
    EXPECT_EQ(held->branchLineWidth(), 4.0f);
    // A1a is at level 3, which puts A2 at level 4, two levels deeper. A remembered "4" must be
    // dropped although no value in any sheet has changed.
    named["A1a"]->insertBranchAtIndex(named["A2"], -1);
    endPass();
    // Both the plain key and the typed getter are read, since each could hold on to an answer of
    // its own.
    EXPECT_EQ(valueOf(*held), "6");
    EXPECT_EQ(held->branchLineWidth(), 6.0f);
    undo->undo();
    EXPECT_EQ(valueOf(*held), "4");
    EXPECT_EQ(held->branchLineWidth(), 4.0f);
    EXPECT_TRUE(held->isDetached());
}

// Bool() runs each TEST_P twice, with false and with true. The TEST_F tests of the base fixture
// are not repeated.
INSTANTIATE_TEST_SUITE_P(RememberingOrNot, QXBranchStylesReadTest, ::testing::Bool());

TEST_F(QXBranchStylesTest, NumberingLabelsOfEachKind) {
    // The code chooses the numerals, and start is the first level that gets a number; a branch
    // above it has no label.
    struct Case {
        int64_t code, start;
        std::string branch;
        std::optional<std::string> label;
    };
    const std::optional<std::string> none;
    // A code's digits are read from the left, one per numbered level: 1 is decimal, 2 and 3 are
    // small and capital Roman, 4 and 5 small and capital letters. So 31 gives A2 "I.2. ". A 0 ends
    // the labels: with 120, A2 has "1.ii. " and A1a none. Codes 6 and 7 stand for whole patterns,
    // and 8 leaves just the full stop. Letters go on after z with aa, as N27 shows.
    const Case cases[] = {
        {0, 1, "A", none},
        {1, 1, "R", none},
        {1, 1, "A", "1. "},
        {1, 1, "C", "3. "},
        {1, 1, "C5", "3.5. "},
        {1, 1, "A1a1a", "1.1.1.1.1. "},
        {1, 0, "R", "1. "},
        {1, 0, "R2", "2. "},
        {1, 0, "A2", "1.1.2. "},
        {1, 2, "A", none},
        {1, 2, "A2", "2. "},
        {2, 1, "N14", "xiv. "},
        {2, 1, "N9", "ix. "},
        {3, 1, "N4", "IV. "},
        {4, 1, "N1", "a. "},
        {4, 1, "N27", "aa. "},
        {5, 1, "N1", "A. "},
        {5, 1, "N26", "Z. "},
        {31, 1, "A", "I. "},
        {31, 1, "A2", "I.2. "},
        {31, 1, "A1a", "I.1.I. "}, // the pattern repeats below its last digit
        {10, 1, "A", "1. "},
        {10, 1, "A1", none},
        {120, 1, "C", "3. "},
        {120, 1, "A2", "1.ii. "},
        {120, 1, "A1a", none},
        {6, 1, "A1a1", "1.a.i.1. "},
        {7, 1, "A1a1a", "I.A.1.a.I. "},
        {8, 1, "A", ". "},
    };
    for (const auto& c : cases) {
        document->setDocumentNumbering(c.code);
        document->setDocumentNumberingStartLevel(c.start);
        EXPECT_EQ(label(c.branch), c.label) << "code " << c.code << " from level " << c.start << ": " << c.branch;
    }

    // Labels follow the tree as it stands.
    document->setDocumentNumbering(1);
    document->setDocumentNumberingStartLevel(1);
    // C goes from third to first, giving the order C, A, B: C5 becomes "1.5. " and A2, now under
    // the second main branch, "2.2. ". No pass is ended in between, so labels must come from the
    // tree as it is at the call.
    named["R"]->moveBranchAtIndexToIndex(2, 0);
    EXPECT_EQ(label("C5"), "1.5. ");
    EXPECT_EQ(label("A2"), "2.2. ");
    // A1 becomes the first branch under C, which stands first itself, so its child A1a is "1.1.1.
    // ". C1 is pushed to second place and reads "1.2. ".
    named["C"]->insertBranchAtIndex(named["A1"], 0);
    EXPECT_EQ(label("A1a"), "1.1.1. ");
    EXPECT_EQ(label("C1"), "1.2. ");
}

} // namespace
