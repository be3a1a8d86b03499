/*
 * Drives a window controller on opened documents and checks what its editing commands do to the
 * branch tree, the selection, the saved package and the undo stack. A typical test opens a window,
 * selects a branch with select(), runs a command and drains the main run loop before it looks, so
 * that queued work is done. shape() and saved() turn state into text, which lets one comparison
 * cover a whole tree or package. The clipboard, pasteboard, tool manager and application are
 * process-wide objects, so their state can outlast a single window.
 */
#include "window/WindowTestSupport.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutGroupCell.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "support/TestSupport.h"
#include "utilities/HSZipArchive.h"
#include "window/QXClipboard.h"
#include "window/QXStatisticController.h"
#include "window/QXStatisticPopoverController.h"

#include <filesystem>
#include <functional>
#include <map>
#include <regex>

using windowtest::branchTitled;
using windowtest::OpenWindow;

namespace {

// A branch's outline as "title(child,child)".
std::string shape(const QXBranchNode& branch) {
    // The cast lifts const just for title(). A branch without children returns its bare title,
    // which ends the recursion and keeps empty parentheses out of the text.
    std::string text = const_cast<QXBranchNode&>(branch).title();
    if (branch.branches().empty())
        return text;
    text += "(";
    for (size_t i = 0; i < branch.branches().size(); ++i)
        text += (i ? "," : "") + shape(*branch.branches()[i]);
    return text + ")";
}

// Joins top-level outlines with a bar: a branch A holding B, followed by D, reads "A(B)|D".
std::string shapes(const std::vector<std::shared_ptr<QXBranchNode>>& branches) {
    std::string text;
    for (size_t i = 0; i < branches.size(); ++i)
        text += (i ? "|" : "") + shape(*branches[i]);
    return text;
}

// The XML parts of the saved package, "contents.xml" without its time of saving, and without the empty styles
// that styles of removed branches leave.
std::string saved(QXWindowController& controller) {
    auto archive = HSZipArchive::withData(*controller.documentNode()->zipData());
    std::string text;
    // Parts of other types, such as pictures, stay out of the comparison. Writing the name before
    // the content makes an added, missing or renamed XML part show up as a difference too.
    for (const auto& name : archive->filePathsByFileExtension("xml")) {
        std::string part = archive->dataByPath(name)->string();
        // The searched text is 11 characters long, so the search for the closing quote starts at
        // the value. For a value "5" found at 0 the quote is at 12 and 13 characters go, from the
        // leading space to the quote. This runs on each XML part and removes the first match in
        // it.
        if (size_t at = part.find(" modified=\""); at != std::string::npos)
            part.erase(at, part.find('"', at + 11) + 1 - at);
        // Matches just a style element with nothing between its tags; one that holds any content
        // stays in the text and is compared.
        part = std::regex_replace(part, std::regex(R"(<style ref="[^"]*"></style>)"), "");
        text += name + "\n" + part;
    }
    return text;
}

void undoAll(QXWindowController& controller) {
    // Work still queued by the command may change the document, so it has to finish before the
    // undoing starts.
    platform::RunLoop::main().runUntilIdle();
    auto& undo = controller.qxDocument()->undoManager();
    // The limit of 200 steps keeps the test from hanging if undoing should keep canUndo() true;
    // what is left over then shows in the caller's comparison.
    for (int i = 0; i < 200 && undo.canUndo(); ++i)
        undo.undo();
    platform::RunLoop::main().runUntilIdle();
}

// A null node sets a null selection, after which commands act on the document. The loop is drained
// so that callers can run a command straight away.
void select(QXWindowController& controller, const std::shared_ptr<QXNode>& node) {
    controller.setSelection(node ? QXSelection::selectionWithNode(node) : nullptr);
    platform::RunLoop::main().runUntilIdle();
}

} // namespace

TEST(QXEditingCommandsTest, TabIndentedTextReadsAnyIndentAndKeepsLineBreaksAndUnicode) {
    struct Case {
        const char* text;
        // Expected outline in the notation of shapes(): parentheses hold children, a bar divides
        // top branches.
        const char* tree;
    } cases[] = {
        {"A\n\tB\n\t\tC\nD\n", "A(B(C))|D"},
        {"A\r\n\tB\r\n\tC\r\n", "A(B,C)"},
        {"A\n  B\n    C\n  D\n", "A(B(C),D)"},            // two spaces a level, back up by one level
        {"A\n\t\tB\n\tC\n", "A(B,C)"},                    // a jump of two levels: child of the line before
        {"A\n    B\n  C\n", "A(B,C)"},                    // back to an indent between levels: nearest parent
        {"\n\n  \t\nA\n\n\tB\n", "A(B)"},                 // empty lines change nothing
        {"\tA\nB\n", "A|B"},                              // a first line indented is a top line
        {"Grüße\n\t東京 🎌\n", "Grüße(東京 🎌)"},
        {"one\u2028two\n\tthree\n", "one\ntwo(three)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shapes(QXWindowController::textbranchesFromTabularText(c.text)), c.tree) << c.text;
    // Whitespace characters are counted one by one, whatever their width: tab, space, tab gives 3.
    EXPECT_EQ(QXWindowController::levelForString("\t \tx"), 3);
    EXPECT_EQ(QXWindowController::levelForString(""), 0);

    // Copying writes what reading gives back, titles with line breaks included.
    auto root = std::make_shared<QXBranchNode>();
    // Copying trims the outer spaces and writes the CR LF pair as one U+2028. A plain line feed
    // inside a title would start a new branch when the text is read again.
    root->setTitle("  Plan\r\nfor 2027 ");
    auto child = std::make_shared<QXBranchNode>();
    child->setTitle("Ärger\nmit Zeilen");
    root->insertBranchAtIndex(child, -1);
    auto grandchild = std::make_shared<QXBranchNode>();
    grandchild->setTitle("naïve ✓");
    child->insertBranchAtIndex(grandchild, -1);
    const std::string text = QXWindowController::tabularTextFromBranches({root});
    EXPECT_EQ(text, "Plan\u2028for 2027\n\tÄrger\u2028mit Zeilen\n\t\tnaïve ✓\n");
    auto back = QXWindowController::textbranchesFromTabularText(text);
    ASSERT_EQ(back.size(), 1u);
    // Reading turns U+2028 into a line feed, so the title comes back as "Plan\nfor 2027": the
    // outer spaces and the carriage return are gone for good, while the tree and the other titles
    // are as before.
    EXPECT_EQ(shape(*back[0]), "Plan\nfor 2027(Ärger\nmit Zeilen(naïve ✓))");
}

// Each command changes the saved XML, and undoing everything gives the very bytes of before.
TEST(QXEditingCommandsTest, EachCommandChangesTheSaveAndUndoGivesTheSameBytesBack) {
    struct Case {
        const char* name;
        const char* selected; // title of the branch to select, or "" for the document
        std::function<void(QXWindowController&)> run;
    } cases[] = {
        {"add branch", "Ideas", [](auto& c) { c.addBranch(0); }},
        {"add subbranch", "Ideas", [](auto& c) { c.addSubbranch(); }},
        {"add pre-branch", "Ideas", [](auto& c) { c.addPrebranch(); }},
        {"add root branch", "", [](auto& c) { c.addRootBranch(std::nullopt); }},
        {"remove branch", "Ideas", [](auto& c) { c.removeBranch(); }},
        {"remove section", "Ideas", [](auto& c) { c.removeBranchSection(); }},
        {"remove picture", "Welcome to Plexmora", [](auto& c) { c.removePicture(); }},
        {"remove comment", "Welcome to Plexmora", [](auto& c) { c.removeComment(); }},
        {"delete", "Resources", [](auto& c) { c.deleteSelection(); }},
        {"cut", "Ideas", [](auto& c) { c.cut(); }},
        {"copy and paste", "Ideas", [](auto& c) { c.copy(); c.paste(0); }},
        {"paste without styles", "Resources", [](auto& c) { c.copy(); c.pasteWithoutStyles(); }},
        {"detach branch", "Ideas", [](auto& c) { c.detachBranch(); }},
        {"detach picture", "Welcome to Plexmora", [](auto& c) { c.detachPicture(); }},
        {"floating comment", "Ideas", [](auto& c) { c.addFloatingComment(); }},
        {"show all data", "Ideas", [](auto& c) { c.showAllBranchData(true); }},
        {"toggle priority", "Ideas", [](auto& c) { c.toggleBranchDataProperty("priority"); }},
        {"root shape", "", [](auto& c) { c.switchRootShape(5); }},
        {"branch shape", "Ideas", [](auto& c) { c.setBranchShape(3); }},
        {"hyperlink", "Ideas", [](auto& c) { c.attachHyperlink("example.org", ""); }},
        {"text note", "Ideas", [](auto& c) { c.addTextNoteWithString("A new note"); }},
        {"outdent", "Notes and comments", [](auto& c) { c.performAction("outdentItem:", nullptr); }},
        {"move up", "Notes and comments", [](auto& c) { c.performAction("moveItemUp:", nullptr); }},
    };
    for (const auto& c : cases) {
        // A new window for each case gives every command the same starting document and an undo
        // stack free of the previous case.
        OpenWindow open;
        auto& controller = *open.controller;
        auto& document = *controller.documentNode();
        saved(controller); // gives every node its identifier
        const std::string before = saved(controller);
        if (*c.selected)
            select(controller, branchTitled(document, c.selected));
        else
            select(controller, nullptr);
        c.run(controller);
        platform::RunLoop::main().runUntilIdle();
        // Without this check a command that did nothing would pass the comparison after undo.
        // EXPECT_TRUE on a plain comparison keeps gtest from printing two whole packages when it
        // fails.
        EXPECT_TRUE(saved(controller) != before) << c.name;
        undoAll(controller);
        const std::string after = saved(controller);
        // Finds the first byte that differs, so that the message shows only its surroundings: with
        // a difference at 1000 it prints bytes 700 to 1299 of both texts. Below 300 the excerpt
        // starts at 0, because the unsigned subtraction would wrap. If one text is the beginning
        // of the other, the scan stops at the end of the shorter one, which substr still accepts.
        size_t at = 0;
        while (at < after.size() && at < before.size() && after[at] == before[at])
            ++at;
        EXPECT_TRUE(after == before) << c.name << "\n" << before.substr(at > 300 ? at - 300 : 0, 600) << "\n----\n"
                                     << after.substr(at > 300 ? at - 300 : 0, 600);
    }
}

TEST(QXEditingCommandsTest, RemovalCommandsFollowTheirRules) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto& document = *controller.documentNode();
    auto root = document.rootBranches().front();
    auto ideas = branchTitled(document, "Ideas");
    // Titles and index are noted before the command, because removing the section takes the node
    // they are read from out of the tree.
    const std::vector<std::string> children = {ideas->branches()[0]->title(), ideas->branches()[1]->title()};
    const int64_t index = ideas->siblingIndex();

    // A section's subbranches take its place, in their order.
    select(controller, ideas);
    controller.removeBranchSection();
    // With the section at index i, its two subbranches must now be at i and i + 1, so later
    // siblings move back by one place.
    EXPECT_EQ(root->branches()[size_t(index)]->title(), children[0]);
    EXPECT_EQ(root->branches()[size_t(index) + 1]->title(), children[1]);
    EXPECT_FALSE(branchTitled(document, "Ideas"));

    // A branch and one of its descendants together: the subtree goes once and the parent is selected.
    auto resources = branchTitled(document, "Resources");
    auto extra = std::make_shared<QXBranchNode>();
    resources->insertBranchAtIndex(extra, -1);
    // The selection holds a parent and its own child. Removing the parent already takes the child
    // along, so the command must not try to remove it a second time.
    controller.setSelection(QXSelection::selectionWithArray({resources, extra}));
    controller.removeBranch();
    EXPECT_FALSE(branchTitled(document, "Resources"));
    EXPECT_EQ(controller.selection()->firstNode(), root);

    // Removing a root branch selects the document; delete leaves nothing but the document.
    select(controller, root);
    controller.removeBranch();
    EXPECT_TRUE(document.rootBranches().empty());
    EXPECT_TRUE(controller.selection()->isDocument());
}

TEST(QXEditingCommandsTest, MapLayoutsIndentOutdentAndMoveTheSelectedBranchAmongItsSiblings) {
    // The outline of the root's children at the start; the moves below come in pairs that have to
    // lead back to exactly this text.
    const std::string original = "Ideas(Branches hold subbranches,Notes and comments)|Resources|Plan";
    for (int layout : {QXLayoutMindMap, QXLayoutTopDown, QXLayoutLeftRight, QXLayoutTopDownRight, QXLayoutRightLeft}) {
        OpenWindow open;
        auto& controller = *open.controller;
        controller.setDocumentLayout(layout);
        platform::RunLoop::main().runUntilIdle();
        auto& document = *controller.documentNode();
        auto root = document.rootBranches().front();
        auto ideas = branchTitled(document, "Ideas"), notes = branchTitled(document, "Notes and comments");
        // Gives one digit per action in the order indent, outdent, up, down, so "1110" means that
        // everything but moving down is possible.
        auto enabled = [&] {
            std::string text;
            for (const char* action : {"indentItem:", "outdentItem:", "moveItemUp:", "moveItemDown:"})
                text += controller.canMoveOutlineSelection(action) ? "1" : "0";
            return text;
        };
        // The moved branch has to stay selected, because the next action works on the selection
        // and would otherwise move something else.
        auto act = [&](const char* action) {
            controller.performAction(action, nullptr);
            platform::RunLoop::main().runUntilIdle();
            EXPECT_EQ(controller.selection()->firstNode(), notes) << layout << " " << action;
        };
        // Gives the layout type of the branch's group cell, which differs between the sides of the
        // centre in a mind map, or -1 when the context has no such cell.
        auto side = [&](const std::shared_ptr<QXBranchNode>& branch) {
            auto* group = controller.layoutContext()->branchGroupCellForNode(branch.get());
            return group ? group->layoutType() : -1;
        };

        // The centre and its main branches have no parent to leave; a last sub-branch has none below it.
        select(controller, root);
        EXPECT_EQ(enabled(), "0000") << layout;
        select(controller, ideas);
        // Looks at the second digit alone, the one for outdent; the other three are left open for
        // a main branch.
        EXPECT_EQ(enabled().substr(1, 1), "0") << layout;
        select(controller, notes);
        // The branch is the second of two: it has a sibling before it to go into or to pass, a
        // parent to leave, and nothing after it.
        EXPECT_EQ(enabled(), "1110") << layout;

        // Out to follow its parent, on its parent's side of the centre; back in as that parent's last sub-branch.
        act("outdentItem:");
        EXPECT_EQ(shapes(root->branches()), "Ideas(Branches hold subbranches)|Notes and comments|Resources|Plan")
            << layout;
        EXPECT_EQ(side(notes), side(ideas)) << layout;
        act("indentItem:");
        EXPECT_EQ(shapes(root->branches()), original) << layout;
        act("moveItemUp:");
        EXPECT_EQ(shapes(root->branches()), "Ideas(Notes and comments,Branches hold subbranches)|Resources|Plan")
            << layout;
        // Now it is the first of two. Without a sibling before it, indenting and moving up are
        // off, while outdenting and moving down are on.
        EXPECT_EQ(enabled(), "0101") << layout;
        act("moveItemDown:");
        EXPECT_EQ(shapes(root->branches()), original) << layout;
    }
}

TEST(QXEditingCommandsTest, MindMapOutdentKeepsAMainBranchOnTheSideItLeftAndMovesStayOnASide) {
    OpenWindow open;
    auto& controller = *open.controller;
    controller.setDocumentLayout(QXLayoutMindMap);
    platform::RunLoop::main().runUntilIdle();
    auto& document = *controller.documentNode();
    auto root = document.rootBranches().front();
    auto* context = controller.layoutContext();
    // Layout is brought up to date before reading, since a command may have left it pending. The
    // cell is used without a null check, so this is meant for branches that are laid out.
    auto side = [&](const std::shared_ptr<QXBranchNode>& branch) {
        context->performLayoutIfNeeded();
        return context->branchGroupCellForNode(branch.get())->layoutType();
    };
    // Every main branch's side, and a sub-branch under the last main branch on the right.
    std::shared_ptr<QXBranchNode> lastRight, firstLeft;
    // Walks the main branches in order: lastRight is overwritten by each further match, while
    // firstLeft keeps the first one found.
    for (const auto& main : root->branches()) {
        if (side(main) == QXBranchLayoutRight)
            lastRight = main;
        if (side(main) == QXBranchLayoutLeft && !firstLeft)
            firstLeft = main;
    }
    ASSERT_TRUE(lastRight && firstLeft);
    auto mistake = std::make_shared<QXBranchNode>();
    mistake->setTitle("Mistake");
    lastRight->insertBranchAtIndex(mistake, -1);
    select(controller, mistake);
    // Taken after the extra sub-branch went in, so whatever that insertion did to the balance of
    // the sides is already part of the reference.
    const std::vector<int32_t> sidesBefore = [&] {
        std::vector<int32_t> sides;
        for (const auto& main : root->branches())
            sides.push_back(side(main));
        return sides;
    }();

    // Out of the last branch on the right it stays on the right, and no other main branch changes side.
    controller.performAction("outdentItem:", nullptr);
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(mistake->parentBranch(), root.get());
    EXPECT_EQ(side(mistake), QXBranchLayoutRight);
    std::vector<int32_t> sidesAfter;
    for (const auto& main : root->branches())
        if (main != mistake)
            sidesAfter.push_back(side(main));
    EXPECT_EQ(sidesAfter, sidesBefore);
    // Moved up past the branch it left, it stays on the right, and so does that branch.
    controller.performAction("moveItemUp:", nullptr);
    platform::RunLoop::main().runUntilIdle();
    // One step up puts the branch directly before the one it came out of, not at the top of its
    // side.
    ASSERT_EQ(root->branches()[size_t(lastRight->siblingIndex() - 1)], mistake);
    EXPECT_EQ(side(mistake), QXBranchLayoutRight);
    EXPECT_EQ(side(lastRight), QXBranchLayoutRight);
    // The first on the left is not its neighbour on its side: it neither moves down past it nor goes in it.
    select(controller, firstLeft);
    // Its neighbour in the sibling list is on the other side of the centre, so moving up and
    // indenting are both refused although a previous sibling exists.
    EXPECT_FALSE(controller.canMoveOutlineSelection("moveItemUp:"));
    EXPECT_FALSE(controller.canMoveOutlineSelection("indentItem:"));
}

// A new branch never covers a floating picture or comment: one in its way moves to where it meets no branch, and
// one undo takes back the branch and the move together. On the welcome map a main branch added after "Ideas" lands
// where the floating comment stood.
TEST(QXEditingCommandsTest, AnInsertedBranchNeverLandsOnAFloatingObject) {
    struct Case {
        const char* selected;
        std::function<void(QXWindowController&)> add;
        bool moves; // the new branch lands where a floating object stood
    } cases[] = {
        {"Ideas", [](auto& c) { c.addBranch(0); }, true},
        {"Ideas", [](auto& c) { c.addSubbranch(); }, false},
        {"Resources", [](auto& c) { c.addBranch(0); }, false},
        {"Resources", [](auto& c) { c.addSubbranch(); }, false},
        {"Resources", [](auto& c) { c.addPrebranch(); }, false},
        {"Plan", [](auto& c) { c.addBranch(0); }, false},
        {"Welcome to Plexmora", [](auto& c) { c.addRootBranch(std::nullopt); }, false},
    };
    // Converting both rectangles with the same null target puts them into one coordinate space;
    // bounds of different cells could not be intersected directly.
    auto canvasRect = [](QXLayoutCell* cell) { return cell->convertRectToCell(cell->bounds(), nullptr); };
    for (const auto& c : cases) {
        OpenWindow open;
        auto& controller = *open.controller;
        auto* document = controller.documentNode();
        auto* context = controller.layoutContext();
        select(controller, branchTitled(*document, c.selected));
        // Collects the offsets kept in the comments' styles, not the positions of their cells.
        // Comparing the lists shows whether the model itself was changed and whether undo put it
        // back.
        auto offsets = [&] {
            std::vector<platform::Point> list;
            for (const auto& comment : document->comments())
                list.push_back(context->styleForNode(comment.get())->floatingTargetOffset());
            return list;
        };
        const auto before = offsets();
        const auto branches = document->allBranches().size();
        // Without a floating comment in the document the checks below would pass without testing
        // anything.
        ASSERT_FALSE(before.empty());
        c.add(controller);
        platform::RunLoop::main().runUntilIdle();
        context->performLayoutIfNeeded();
        // The new branch is reached through the selection, so the command must also leave it
        // selected.
        auto added = controller.selection()->firstNode();
        auto* cell = context->branchCellForNode(added.get());
        ASSERT_TRUE(cell) << c.selected;
        // The floating layer has to hold as many cells as there are comments; otherwise the loop
        // below could skip one unnoticed.
        ASSERT_EQ(context->floatingLayer()->cells().size(), before.size()) << c.selected;
        for (const auto& floating : context->floatingLayer()->cells()) {
            const auto rect = canvasRect(floating.get());
            EXPECT_FALSE(canvasRect(cell).intersects(rect)) << c.selected;
            // An object that was pushed away must not have landed on some other branch, so it is
            // checked against all branches that have a cell.
            if (c.moves) {
                for (const auto& branch : document->allBranches()) {
                    if (auto* other = context->branchCellForNode(branch.get())) {
                        EXPECT_FALSE(canvasRect(other).intersects(rect)) << c.selected << " on " << branch->title();
                    }
                }
            }
        }
        // Works in both directions: the object has to move when it is in the way, and has to keep
        // its offset when it is not.
        EXPECT_EQ(offsets() != before, c.moves) << c.selected;
        // One step takes back both.
        platform::RunLoop::main().runUntilIdle();
        // One undo() call, not undoAll(), because the count and the offsets must both be back
        // after a single step.
        controller.qxDocument()->undoManager().undo();
        platform::RunLoop::main().runUntilIdle();
        EXPECT_EQ(document->allBranches().size(), branches) << c.selected;
        EXPECT_EQ(offsets(), before) << c.selected;
    }
}

TEST(QXEditingCommandsTest, MakeConnectionJoinsTheSelectedBranchesInOrderOrStartsTheToolForOne) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto& document = *controller.documentNode();
    auto ideas = branchTitled(document, "Ideas");
    auto resources = branchTitled(document, "Resources");
    auto root = document.rootBranches().front();
    // Counts at the moment of the call, so it is used for the state after the command as well.
    const auto before = [](const std::shared_ptr<QXBranchNode>& b) { return b->connections().size(); };
    const size_t ideasBefore = before(ideas), resourcesBefore = before(resources);

    // Three selected: the first to the second, the second to the third, named after their targets and selected.
    controller.setSelection(QXSelection::selectionWithArray({ideas, resources, root}));
    controller.performAction("makeBranchConnection:", nullptr);
    ASSERT_EQ(before(ideas), ideasBefore + 1);
    ASSERT_EQ(before(resources), resourcesBefore + 1);
    EXPECT_EQ(ideas->connections().back()->targetNode(), resources);
    EXPECT_EQ(ideas->connections().back()->title(), "Resources");
    EXPECT_EQ(resources->connections().back()->targetNode(), root);
    EXPECT_EQ(controller.selection()->allBranchConnections().size(), 2u);
    // With several branches selected the connections are made at once, so no tool may be left
    // running.
    EXPECT_EQ(QXToolManager::sharedManager().currentTool(), nullptr);

    // One selected: the tool draws it, and the action again ends the tool.
    select(controller, ideas);
    controller.performAction("makeBranchConnection:", nullptr);
    ASSERT_NE(QXToolManager::sharedManager().currentTool(), nullptr);
    EXPECT_EQ(QXToolManager::sharedManager().currentTool()->name(), "QXConnectionTool");
    controller.performAction("makeBranchConnection:", nullptr);
    EXPECT_EQ(QXToolManager::sharedManager().currentTool(), nullptr);
    // Starting and ending the tool without choosing a target adds nothing: the count is still the
    // one after the first command.
    EXPECT_EQ(before(ideas), ideasBefore + 1);
}

TEST(QXEditingCommandsTest, RemoveIconChecksTheIndexAndValidationDisablesBadTags) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto& document = *controller.documentNode();
    auto ideas = branchTitled(document, "Ideas");
    ideas->setIcons({"one", "two", "three"});
    select(controller, ideas);
    auto item = std::make_shared<platform::MenuItem>("Remove Icon", "removeIcon:");
    struct Case {
        // The tag is an index into the icons, and -1 stands for all of them. With three icons 0 to
        // 2 are valid, 3 is the first index past the end, and negative values other than -1 are
        // refused.
        int64_t tag;
        bool enabled;
    } cases[] = {{-5, false}, {-1, true}, {0, true}, {2, true}, {3, false}, {99, false}};
    for (const auto& c : cases) {
        item->setTag(c.tag);
        EXPECT_EQ(controller.validateMenuItem(*item), c.enabled) << c.tag;
    }
    // The counter belongs to the shared application and may already be above zero, so the test
    // compares with its value before the call.
    const int64_t beeps = platform::Application::shared().beepCount();
    // An index past the end leaves the icons alone and beeps once. The menu would have disabled
    // such an item, but the command can be called directly and has to check for itself.
    controller.removeIcon(7);
    EXPECT_EQ(ideas->icons().size(), 3u);
    EXPECT_EQ(platform::Application::shared().beepCount(), beeps + 1);
    // Removes the middle icon; the others keep their order and close up, so "three" moves from
    // index 2 to 1.
    controller.removeIcon(1);
    EXPECT_EQ(ideas->icons(), (std::vector<std::string>{"one", "three"}));
    controller.removeIcon(-1);
    EXPECT_TRUE(ideas->icons().empty());
}

// The context menu's items for single icons show those icons' pictures, 16 points square; the item for all icons
// and an icon the document cannot draw show none.
TEST(QXEditingCommandsTest, RemoveIconItemsShowTheirIcons) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto ideas = branchTitled(*controller.documentNode(), "Ideas");
    // Index 0 names an icon the document can draw, index 1 one it cannot.
    ideas->setIcons({"welcome-star", "no-such-icon"});
    select(controller, ideas);
    struct Case {
        int64_t tag;
        bool picture;
    } cases[] = {{0, true}, {1, false}, {-1, false}};
    for (const auto& c : cases) {
        platform::MenuItem item("", "removeIcon:");
        item.setTag(c.tag);
        // Validation also fills in the picture: the item is created without one, and the image is
        // read right after this call. An icon that cannot be drawn still leaves the item enabled,
        // so it can be removed.
        EXPECT_TRUE(controller.validateMenuItem(item)) << c.tag;
        // Has to be an ASSERT, since the lines below dereference the optional.
        ASSERT_EQ(item.image().has_value(), c.picture) << c.tag;
        if (c.picture) {
            EXPECT_EQ(item.image()->size().width, 16);
            EXPECT_EQ(item.image()->size().height, 16);
            // A size alone would not prove that there is something to show, so the image must also
            // offer a representation for scale 1.
            EXPECT_TRUE(item.image()->bestRepresentationForScale(1));
        }
    }
}

TEST(QXEditingCommandsTest, PasteIntoAnotherDocumentKeepsPackedPicturesAndDropsBrokenConnections) {
    OpenWindow source;
    OpenWindow target("");
    auto& document = *source.controller->documentNode();
    auto root = document.rootBranches().front();
    const auto picture = document.dataNamed("Resources/welcome.png");
    ASSERT_TRUE(picture);
    select(*source.controller, root);
    source.controller->copy();
    // Under this type the pasteboard carries a marker string, not the nodes; those are held by the
    // shared QXClipboard.
    EXPECT_EQ(platform::Pasteboard::generalPasteboard().stringForType(QXSelectionPboardType), "Local pasteboard");

    auto& other = *target.controller->documentNode();
    select(*target.controller, nullptr);
    // With nothing selected in the target, the pasted branch becomes a root branch.
    target.controller->paste(0);
    ASSERT_EQ(other.rootBranches().size(), 1u);
    auto pasted = other.rootBranches().front();
    EXPECT_EQ(pasted->title(), "Welcome to Plexmora");
    EXPECT_EQ(pasted->allSubbranches().size(), root->allSubbranches().size());
    ASSERT_TRUE(pasted->picture());
    // The picture may get another name in the target package, so the test follows the reference
    // instead of assuming the old name. "local:" has 6 characters, and substr(6) leaves the name
    // that dataNamed() looks up.
    const std::string targetRef = pasted->picture()->targetRef();
    ASSERT_TRUE(targetRef.starts_with("local:"));
    EXPECT_EQ(other.dataNamed(targetRef.substr(6)), picture);
    // The package written for another process gives the same outline back.
    auto archive = QXClipboard::shared().archivedData();
    ASSERT_TRUE(archive);
    // A separate instance stands in for the clipboard of the other process: it shares nothing with
    // the one that was copied to and knows just what the archive holds.
    QXClipboard elsewhere;
    ASSERT_TRUE(elsewhere.restoreFromArchivedData(*archive, "other"));
    auto restored = elsewhere.restoreNodes();
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(shape(*std::static_pointer_cast<QXBranchNode>(restored[0])), shape(*root));
    EXPECT_EQ(elsewhere.savedResourceForReference("Resources/welcome.png"), picture);
    // Bytes that are no package make the restore return false.
    EXPECT_FALSE(elsewhere.restoreFromArchivedData(platform::Data::fromString("not a package"), "x"));
    // A connection inside the copy points at the copy; one to a branch left behind is dropped.
    auto plan = branchTitled(other, "Plan");
    // The null test comes first in the condition, so a missing branch fails the assertion instead
    // of being dereferenced.
    ASSERT_TRUE(plan && plan->connections().size() == 1);
    EXPECT_EQ(plan->connections().front()->targetNode(), branchTitled(other, "Ideas"));
    auto resources = branchTitled(document, "Resources");
    // Only Resources is copied next, so the target of this connection stays behind. restoreNodes()
    // alone would keep the reference to it; after a paste into a document that lacks the branch,
    // the connection must be gone.
    resources->addConnection()->setTargetRef("branch:" + branchTitled(document, "Plan")->uniqueId());
    select(*source.controller, resources);
    source.controller->copy();
    select(*target.controller, nullptr);
    target.controller->paste(0);
    ASSERT_EQ(other.rootBranches().size(), 2u);
    EXPECT_TRUE(other.rootBranches().back()->connections().empty());
}

TEST(QXEditingCommandsTest, WhatTheUserDoesRightAfterOpeningOutlastsTheOpeningSelection) {
    OpenWindow source;
    auto& document = *source.controller->documentNode();
    select(*source.controller, document.rootBranches().front());
    source.controller->copy();

    // A paste and a click on nothing before the new window's opening selection comes due: the pasted branch
    // stays unselected, so the next paste lands beside it.
    OpenWindow target("");
    auto& other = *target.controller->documentNode();
    target.controller->paste(0);
    select(*target.controller, nullptr);
    // Gives a selection scheduled for later time to arrive. Without the wait the check below would
    // hold simply because nothing had happened yet.
    platform::RunLoop::main().runFor(0.3);
    EXPECT_TRUE(target.controller->selection()->isDocument());
    target.controller->paste(0);
    // Two root branches, with the first one's children unchanged in number, show that the second
    // paste did not go into the first.
    EXPECT_EQ(other.rootBranches().size(), 2u);
    EXPECT_EQ(other.rootBranches().front()->branches().size(), document.rootBranches().front()->branches().size());

    // A map opening with a focused branch: a branch the user selects first stays selected.
    auto focused = branchTitled(document, "Ideas");
    document.setFocusedBranch(focused.get());
    // Taking the document out of the controller and setting it again runs the opening steps once
    // more, including the delayed selection, on the same nodes.
    auto reopen = [&] {
        source.controller->setQXDocument(nullptr);
        source.controller->setQXDocument(source.document);
    };
    reopen();
    auto plan = branchTitled(document, "Plan");
    // Comes after reopening but before the wait, so the user's choice is in place when the delayed
    // selection would arrive.
    select(*source.controller, plan);
    platform::RunLoop::main().runFor(0.3);
    EXPECT_EQ(source.controller->selectedBranch(), plan.get());
    // Left alone, the map selects its focused branch.
    reopen();
    platform::RunLoop::main().runFor(0.3);
    EXPECT_EQ(source.controller->selectedBranch(), focused.get());
}

TEST(QXEditingCommandsTest, MarkersOfAnotherProcessPasteTheirArchiveAndPlainTextBecomesBranches) {
    OpenWindow source;
    select(*source.controller, branchTitled(*source.controller->documentNode(), "Ideas"));
    source.controller->copy();
    auto archive = QXClipboard::shared().archivedData();
    ASSERT_TRUE(archive);
    // The archive has to be taken before this call. With the shared clipboard empty, the paste
    // below cannot fall back on the nodes copied in this process and must read the archive.
    QXClipboard::shared().clear();

    // What another process leaves on the clipboard: its markers, its token and its archive.
    auto& pasteboard = platform::Pasteboard::generalPasteboard();
    pasteboard.declareTypes({QXSelectionPboardType, QXClipboardTokenPboardType, QXSelectionArchivePboardType}, nullptr);
    pasteboard.setStringForType(QXLocalPasteboardMarker, QXSelectionPboardType);
    pasteboard.setStringForType("4242-1", QXClipboardTokenPboardType);
    pasteboard.setDataForType(*archive, QXSelectionArchivePboardType);
    OpenWindow target("");
    select(*target.controller, nullptr);
    target.controller->paste(0);
    auto& other = *target.controller->documentNode();
    ASSERT_EQ(other.rootBranches().size(), 1u);
    EXPECT_EQ(shape(*other.rootBranches().front()), "Ideas(Branches hold subbranches,Notes and comments)");

    // Text of another program under the selected branch.
    pasteboard.declareTypes({platform::PasteboardTypeString}, nullptr);
    // The text holds two top branches, X with the child Y, and Z. Both are added after the
    // children the selected branch already has.
    pasteboard.setStringForType("X\n\tY\nZ\n", platform::PasteboardTypeString);
    select(*target.controller, other.rootBranches().front());
    target.controller->paste(0);
    EXPECT_EQ(shape(*other.rootBranches().front()),
              "Ideas(Branches hold subbranches,Notes and comments,X(Y),Z)");
}

TEST(QXEditingCommandsTest, BrainstormTypesSiblingsAndKeepsTypedBranchesWhenTheUserClicksElsewhere) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto& document = *controller.documentNode();
    auto ideas = branchTitled(document, "Ideas");
    // Baseline for the counts below, which are given relative to the children the document comes
    // with.
    const size_t count = ideas->branches().size();
    select(controller, ideas);
    controller.beginBrainStorm();
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(controller.isBrainStormMode());
    // Two titles, each ended with Return, then Escape.
    for (const char* title : {"First", "Second"}) {
        // Each Return finishes the current branch and opens a new empty one, so the branch has to
        // be fetched again in every round.
        ASSERT_TRUE(controller.brainStormBranch());
        controller.brainStormBranch()->setTitle(title);
        controller.currentToolDiscardedWithKeyCode(36);
        platform::RunLoop::main().runUntilIdle();
    }
    controller.currentToolDiscardedWithKeyCode(53);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(controller.isBrainStormMode());
    // Three branches were opened, two with titles and the empty one after the second Return.
    // Escape drops that last one, which leaves two more than before.
    ASSERT_EQ(ideas->branches().size(), count + 2);
    EXPECT_EQ(ideas->branches()[count]->title(), "First");
    EXPECT_EQ(ideas->branches()[count + 1]->title(), "Second");
    // Each idea is one undo step with its title; the empty branch Escape dropped does not come back.
    auto* undo = document.undoManager();
    ASSERT_TRUE(undo);
    // One step must take back the second idea as a whole. If typing and inserting were separate
    // steps, an untitled branch would still be there.
    undo->undo();
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(ideas->branches().size(), count + 1);
    EXPECT_EQ(ideas->branches()[count]->title(), "First");
    undo->redo();
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(ideas->branches().size(), count + 2);
    EXPECT_EQ(ideas->branches()[count + 1]->title(), "Second");
    // After one undo and one redo nothing may remain to redo; a leftover step could bring back the
    // dropped empty branch.
    EXPECT_FALSE(undo->canRedo());

    // A click on another branch: the empty branch goes, a typed one stays, typing goes on under the other.
    auto resources = branchTitled(document, "Resources");
    const size_t under = resources->branches().size();
    controller.beginBrainStorm();
    platform::RunLoop::main().runUntilIdle();
    // A click on the map makes the title editor resign first.
    auto click = [&](const std::shared_ptr<QXBranchNode>& branch) {
        QXToolManager::sharedManager().finalizeCurrentTool();
        select(controller, branch);
    };
    click(resources);
    EXPECT_EQ(ideas->branches().size(), count + 2);
    // The one additional branch is the empty one waiting for a title under the newly clicked
    // branch.
    ASSERT_EQ(resources->branches().size(), under + 1);
    controller.brainStormBranch()->setTitle("Typed");
    click(ideas);
    // The count stays the same, but the branch counted is now the typed one, and the next empty
    // one waits under ideas.
    EXPECT_EQ(resources->branches().size(), under + 1);
    EXPECT_EQ(resources->branches().back()->title(), "Typed");
    controller.endBrainStorm();
    // Ending the mode removes the empty branch that the last click had opened here, so only the
    // two typed ideas remain on top of the old children.
    EXPECT_EQ(ideas->branches().size(), count + 2);

    // A document without branches: nothing begins.
    OpenWindow empty("");
    empty.controller->beginBrainStorm();
    EXPECT_FALSE(empty.controller->isBrainStormMode());
}

TEST(QXEditingCommandsTest, TaskLinksFormOneChainAndUnlinkingTakesBothSides) {
    OpenWindow open("examples/project.zvd");
    auto& controller = *open.controller;
    auto& document = *controller.documentNode();
    // Three new tasks without links.
    std::vector<std::shared_ptr<QXBranchNode>> leaves;
    for (const char* title : {"A", "B", "C"}) {
        auto branch = std::make_shared<QXBranchNode>();
        branch->setTitle(title);
        document.rootBranches().front()->insertBranchAtIndex(branch, -1);
        ASSERT_TRUE(branch->task());
        leaves.push_back(branch);
    }
    // Needed before linking, because the link command does nothing in other layouts, as the end of
    // this test shows.
    controller.setDocumentLayout(QXLayoutGantt);
    platform::RunLoop::main().runUntilIdle();
    auto taskOf = [](const std::shared_ptr<QXBranchNode>& b) { return std::dynamic_pointer_cast<QXTaskNode>(b->task()); };
    // Reads the ids stored in the relations, so a link is compared by the task it names and not by
    // pointer.
    auto predecessorsOf = [&](const std::shared_ptr<QXBranchNode>& b) {
        std::vector<std::string> ids;
        for (const auto& relation : taskOf(b)->relations())
            ids.push_back(relation->predecessorTaskRef()->targetReferenceId());
        return ids;
    };
    // The order of the array gives the order of the chain: the first task gets no predecessor, and
    // each later one gets the task before it.
    controller.setSelection(QXSelection::selectionWithArray({leaves[0], leaves[1], leaves[2]}));
    platform::RunLoop::main().runUntilIdle();
    controller.linkSelectedTask();
    EXPECT_TRUE(predecessorsOf(leaves[0]).empty());
    EXPECT_EQ(predecessorsOf(leaves[1]), std::vector<std::string>{taskOf(leaves[0])->uniqueId()});
    EXPECT_EQ(predecessorsOf(leaves[2]), std::vector<std::string>{taskOf(leaves[1])->uniqueId()});

    auto item = std::make_shared<platform::MenuItem>("Unlink", "unlinkSelectedTask:");
    select(controller, leaves[1]);
    EXPECT_TRUE(controller.validateMenuItem(*item));
    // The selected task is the middle of the chain. Its own link to the first task goes, and so
    // does the link by which the third task names it.
    controller.unlinkSelectedTask();
    EXPECT_TRUE(predecessorsOf(leaves[1]).empty());
    EXPECT_TRUE(predecessorsOf(leaves[2]).empty());
    // With no link left at the selected task, the same menu item that was enabled before is now
    // disabled.
    EXPECT_FALSE(controller.validateMenuItem(*item));

    // A link the project refuses (a task before itself) is reported once, in one alert.
    int alerts = 0;
    // Counts the modal windows and answers them with the first button, so the command can go on
    // without a user.
    platform::Application::shared().setModalResponder([&](platform::Window&) -> std::optional<int64_t> {
        ++alerts;
        return platform::AlertFirstButtonReturn;
    });
    // The repeated entry gives two pairs: the first task with itself, which is refused, and the
    // first with the second, which must still be linked.
    controller.setSelection(QXSelection::selectionWithArray({leaves[0], leaves[0], leaves[1]}));
    platform::RunLoop::main().runUntilIdle();
    controller.linkSelectedTask();
    // The responder holds a reference to the local counter, so it has to be taken away before that
    // variable goes out of scope.
    platform::Application::shared().setModalResponder(nullptr);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(predecessorsOf(leaves[1]), std::vector<std::string>{taskOf(leaves[0])->uniqueId()});
    select(controller, leaves[1]);
    // Removes the link made above, so that the final check starts from a task without
    // predecessors.
    controller.unlinkSelectedTask();

    // Outside the Gantt layout linking does nothing.
    controller.setDocumentLayout(QXLayoutMindMap);
    controller.setSelection(QXSelection::selectionWithArray({leaves[0], leaves[1]}));
    controller.linkSelectedTask();
    EXPECT_TRUE(predecessorsOf(leaves[1]).empty());
}

TEST(QXEditingCommandsTest, StatisticsCountTheDocumentAndTheSelection) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto& document = *controller.documentNode();
    auto& statistics = controller.statisticController().statisticInspector();
    EXPECT_EQ(QXStatisticController::parametersForGroup("document").size(), 4u);
    EXPECT_EQ(QXStatisticController::parametersForGroup("selection").size(), 3u);
    EXPECT_EQ(statistics.valueForItem("document.branches"), int64_t(document.allBranches().size()));
    EXPECT_EQ(statistics.valueForItem("document.words"), document.countOfWords());
    EXPECT_EQ(statistics.valueForItem("document.chars"), document.countOfChars());
    EXPECT_EQ(statistics.valueForItem("document.charsNoSpace"), document.countOfCharsNoSpaces());
    // With no branch selected the selection counts are zero, not those of the document.
    EXPECT_EQ(statistics.valueForItem("selection.branches"), 0);
    // An unknown item, or a known one with a further part added, counts as zero instead of
    // failing.
    EXPECT_EQ(statistics.valueForItem("document.unknown"), 0);
    EXPECT_EQ(statistics.valueForItem("document.words.more"), 0);
    auto ideas = branchTitled(document, "Ideas");
    select(controller, ideas);
    EXPECT_EQ(statistics.valueForItem("selection.words"), 1);
    EXPECT_EQ(statistics.valueForItem("selection.chars"), 5);
    // Each row's name says what its number counts: "Hello, big world." has 13 letters and 17 characters.
    ideas->setTitle("Hello, big world.");
    // Keyed by the displayed name, so two rows with the same name would fall together and make the
    // comparison fail.
    std::map<std::string, int64_t> byName;
    for (const auto& item : QXStatisticController::parametersForGroup("selection"))
        byName[QXStatisticController::nameForItem(item)] = statistics.valueForItem(item);
    // The 13 leaves out the two spaces as well as the comma and the full stop; the 17 counts them
    // all. The three words are divided by the spaces.
    EXPECT_EQ(byName, (std::map<std::string, int64_t>{{"Words", 3}, {"Characters (no spaces)", 13}, {"Characters", 17}}));
    ideas->setTitle("Ideas");

    // Fresh counts after an edit; groups cannot be selected; the explanation follows the row.
    const int64_t branches = document.countOfBranches();
    controller.addSubbranch();
    platform::RunLoop::main().runUntilIdle();
    controller.showStatistic(nullptr);
    auto& outline = statistics.outline();
    // Two group rows plus the 4 document and 3 selection items checked above make 9.
    EXPECT_EQ(outline.numberOfRows(), 9);
    // The count is asked for again after the edit, so a value remembered from before the new
    // subbranch would be one too low.
    EXPECT_EQ(statistics.valueForItem("document.branches"), branches + 1);
    EXPECT_FALSE(statistics.shouldSelectItem(outline, outline.itemAtRow(0)));
    // Row 0 is the document group and row 1 its branch count, so row 2 is the word count, whose
    // explanation is expected below.
    outline.selectRowIndexes({2}, false);
    statistics.updateUI();
    EXPECT_EQ(statistics.info().stringValue(), QXStatisticController::infoForItem("document.words"));
    EXPECT_FALSE(statistics.info().stringValue().empty());
    outline.selectRowIndexes({}, false);
    statistics.updateUI();
    EXPECT_EQ(statistics.info().stringValue(), "");
}

TEST(QXEditingCommandsTest, PicturesAttachedFromThePasteboardGetOneSafeNameAndOverwriteNothing) {
    // Declared first, so the folder outlives both the environment override and the window that may
    // use files in it.
    testsupport::TemporaryFolder home;
    // Set before the window opens, so paths derived from HOME during the test lead into the
    // temporary folder.
    testsupport::ScopedEnvironment environment("HOME", home.path().string());
    OpenWindow open;
    auto& controller = *open.controller;
    auto ideas = branchTitled(*controller.documentNode(), "Ideas");
    auto image = platform::Image::withSize({20, 10}, false, [](const platform::Rect&) {});
    // The suggested name contains folder steps that would lead out of the images folder if it were
    // used as a path. The second call passes the same name to provoke a collision.
    auto first = controller.addAttachmentImage(image, *ideas, "../../etc/passwd");
    auto second = controller.addAttachmentImage(image, *ideas, "../../etc/passwd");
    ASSERT_TRUE(first && second);
    const std::filesystem::path folder = QXWindowController::externalImagesFolder();
    // Drops the five characters in front of the path, since the filesystem calls below need the
    // bare path.
    const std::string a = first->targetRef().substr(5), b = second->targetRef().substr(5);
    // The parent must be the images folder itself, so the name may neither climb out of it nor
    // create a folder below it.
    EXPECT_EQ(std::filesystem::path(a).parent_path(), folder);
    EXPECT_EQ(std::filesystem::path(b).parent_path(), folder);
    EXPECT_NE(a, b);
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_TRUE(std::filesystem::exists(b));
    EXPECT_EQ(first->subtype(), QXAttachmentPicture);
}

TEST(QXEditingCommandsTest, HyperlinksGetASchemeOnlyWhenTheyHaveNone) {
    OpenWindow open;
    auto& controller = *open.controller;
    select(controller, branchTitled(*controller.documentNode(), "Ideas"));
    struct Case {
        const char* typed;
        const char* target;
    } cases[] = {{"example.org/a", "http://example.org/a"},
                 {"https://example.org/", "https://example.org/"},
                 {"mailto:anna@example.org", "mailto:anna@example.org"}};
    for (const auto& c : cases) {
        auto link = controller.attachHyperlink(c.typed, "");
        ASSERT_TRUE(link) << c.typed;
        EXPECT_EQ(link->targetRef(), c.target);
        // The title keeps the text as the user typed it, without the scheme that was added to the
        // target.
        EXPECT_EQ(link->title(), c.typed);
    }
    EXPECT_FALSE(controller.attachHyperlink("", "label"));
}

