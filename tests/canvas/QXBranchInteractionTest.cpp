/*
 * Sends synthetic mouse events into branch and floating cells and checks three outcomes: the
 * selection, the shared tool manager's current tool, and the counters of the fake host. The
 * fixtures fill the document first and then open it; a test picks a point in a cell, converts it
 * to event coordinates and passes a press to trackMouse. The event that follows a press has to be
 * queued beforehand, since trackMouse decides between click, drag and hold before it returns. The
 * tool manager, the event queue and the main run loop outlive a single press, so state left in
 * them has to be cleared or restored between steps.
 */
#include "CanvasHostView.h"
#include "CanvasTestSupport.h"

#include "canvas/QXIconsCell.h"
#include "canvas/QXPictureCell.h"
#include "canvas/QXTextCell.h"
#include "model/QXCommentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/ManualClock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;

// What is queued behind a press. Nothing leaves the queue empty, which stands for a button held
// still: the "hold" row ends in the same drag tool as a dragged event does.
enum class Next { Nothing, Up, Drag };
enum Pre { NoSelection, AlphaSelected, OtherSelected, PictureSelected };

// Sets up two contrasting branches: alpha has a note, an attachment, an icon and a picture with
// image data, while beta has a picture node without data. The helpers turn pointers into short
// words, so a failed expectation reads as "beta,alpha" rather than as addresses.
struct BranchInteractionTest : HostedCanvasTest {
    void SetUp() override {
        alpha->setCommentText("A note");
        alpha->addAttachment();
        alpha->appendIcon("flag");
        alpha->addPicture()->addPictureDataWithPictureName(pictureData(), "dot.png");
        // No data is added here on purpose of the quick view test, which needs a picture cell that
        // has nothing to preview.
        beta->addPicture();
        open("leftright");
    }
    // Looks the cell up on each call, so no cell pointer is kept here across a new layout.
    QXBranchCell* cell() { return context->branchCellForNode(alpha.get()); }

    // Names of the nodes the tests look at.
    std::string name(const void* node) {
        // Matches by address, which is why the parameter is untyped: callers pass nodes from the
        // selection as well as whatever object a tool holds.
        if (node == alpha.get())
            return "alpha";
        if (node == beta.get())
            return "beta";
        if (node == alpha->picture().get())
            return "picture";
        if (node == alpha->comment().get())
            return "note";
        // The branch drag tool holds the cell and not the node, hence "QXDragBranchTool(cell)"
        // beside "QXBranchTitleTool(alpha)" in the table.
        if (node == cell())
            return "cell";
        // A null pointer gets here because alpha's picture, note and cell exist; if one were
        // missing, null would match that comparison first.
        return node ? "other" : "none";
    }
    std::string selection() {
        std::string text;
        // Joins in selection order, so expectations also fix the order: a shift press on alpha
        // with beta selected must give "beta,alpha".
        for (const auto& node : context->selection()->nodes())
            text += (text.empty() ? "" : ",") + name(node.get());
        return text.empty() ? "none" : text;
    }
    std::string tool() {
        QXTool* tool = QXToolManager::sharedManager().currentTool();
        return tool ? tool->name() + "(" + name(tool->object().get()) + ")" : "none";
    }

    // A point of a region of the branch body, in the branch cell's space.
    Point region(const std::string& which) {
        QXBranchCell* c = cell();
        std::map<std::string, QXLayoutCell*> cells = {{"title", c->titleCell()},
                                                      {"note", c->commentCell()},
                                                      {"attachments", c->attachmentsCell()},
                                                      {"picture", c->pictureCell()},
                                                      {"icons", c->iconsCell()}};
        // The body has no cell of its own, so the point lies 1 unit in from the origin of the
        // bounds. The loop proves that none of the five sub-cells covers it; otherwise a "body"
        // press would really test an indicator. It also means all five cells must exist.
        if (which == "body") {
            Point p{c->bounds().origin.x + 1, c->bounds().origin.y + 1};
            for (auto& [key, sub] : cells)
                EXPECT_FALSE(sub->frame().contains(p)) << key;
            return p;
        }
        // at() throws for an unknown region name, so a typing error in a row cannot pass
        // unnoticed.
        QXLayoutCell* sub = cells.at(which);
        EXPECT_NE(sub, nullptr) << which;
        Rect f = sub->frame();
        return {f.midX(), f.midY()};
    }
};

// Runs one press per row from a known selection. Most rows differ from a neighbour in one respect,
// which shows what decides the outcome: a click on the title merely selects alpha while beta is
// selected, but opens the title tool once alpha is selected already.
TEST_F(BranchInteractionTest, PressTable) {
    // One press and its expected outcome. `next` and `pre` set the scene, `result` is what
    // trackMouse returns (false means the press is declined), and `subbranches` counts the
    // additions made by this row alone.
    struct Row {
        const char* what;
        const char* region;
        EventType type;
        int64_t clicks;
        uint64_t flags;
        Next next;
        Pre pre;
        bool presenting;
        bool result;
        const char* selection;
        const char* tool;
        int subbranches;
    };
    using enum EventType;
    const uint64_t shift = platform::ShiftKeyMask, control = platform::ControlKeyMask,
                   option = platform::AlternateKeyMask, command = platform::CommandKeyMask;
    // Some rows guard the order of the checks. Control declines a single press yet not a double
    // one, which returns true and adds a sub-branch. A double press on the icons is taken but
    // leaves beta selected. In presentation mode a queued drag on the title starts no tool.
    const Row rows[] = {
        // Declined: other buttons, releases, modifiers the view handles.
        {"right press", "title", RightMouseDown, 1, 0, Next::Up, NoSelection, false, false, "none", "none", 0},
        {"release", "title", LeftMouseUp, 1, 0, Next::Nothing, NoSelection, false, false, "none", "none", 0},
        {"control", "title", LeftMouseDown, 1, control, Next::Up, NoSelection, false, false, "none", "none", 0},
        {"option", "title", LeftMouseDown, 1, option, Next::Up, AlphaSelected, false, false, "alpha", "none", 0},
        {"command", "body", LeftMouseDown, 1, command, Next::Up, NoSelection, false, false, "none", "none", 0},
        // Shift toggles the branch in the selection.
        {"shift adds", "title", LeftMouseDown, 1, shift, Next::Up, OtherSelected, false, true, "beta,alpha", "none", 0},
        {"shift removes", "body", LeftMouseDown, 1, shift, Next::Up, AlphaSelected, false, true, "none", "none", 0},
        {"shift alone", "body", LeftMouseDown, 1, shift, Next::Up, NoSelection, false, true, "alpha", "none", 0},
        // Press and drag, or hold without an event in time: the branch drag tool, selecting first.
        {"drag unselected", "title", LeftMouseDown, 1, 0, Next::Drag, OtherSelected, false, true, "alpha",
         "QXDragBranchTool(cell)", 0},
        {"drag selected", "body", LeftMouseDown, 1, 0, Next::Drag, AlphaSelected, false, true, "alpha",
         "QXDragBranchTool(cell)", 0},
        {"hold", "title", LeftMouseDown, 1, 0, Next::Nothing, AlphaSelected, false, true, "alpha",
         "QXDragBranchTool(cell)", 0},
        // Clicks.
        {"click title, unselected", "title", LeftMouseDown, 1, 0, Next::Up, OtherSelected, false, true, "alpha", "none",
         0},
        {"click title, selected", "title", LeftMouseDown, 1, 0, Next::Up, AlphaSelected, false, true, "alpha",
         "QXBranchTitleTool(alpha)", 0},
        {"click note", "note", LeftMouseDown, 1, 0, Next::Up, OtherSelected, false, true, "alpha",
         "QXYellowNoteTool(note)", 0},
        {"click attachments", "attachments", LeftMouseDown, 1, 0, Next::Up, NoSelection, false, true, "alpha",
         "QXAttachmentsTool(alpha)", 0},
        {"click picture, selected", "picture", LeftMouseDown, 1, 0, Next::Up, AlphaSelected, false, true, "picture",
         "none", 0},
        {"click picture, unselected", "picture", LeftMouseDown, 1, 0, Next::Up, OtherSelected, false, true, "alpha",
         "none", 0},
        {"click icons, selected", "icons", LeftMouseDown, 1, 0, Next::Up, AlphaSelected, false, true, "alpha", "none",
         0},
        {"click body", "body", LeftMouseDown, 1, 0, Next::Up, OtherSelected, false, true, "alpha", "none", 0},
        // Double presses add a sub-branch on even counts, never on the icons.
        {"double", "title", LeftMouseDown, 2, 0, Next::Up, OtherSelected, false, true, "alpha", "none", 1},
        {"triple", "title", LeftMouseDown, 3, 0, Next::Up, OtherSelected, false, true, "alpha", "none", 0},
        {"quadruple", "body", LeftMouseDown, 4, 0, Next::Up, AlphaSelected, false, true, "alpha", "none", 1},
        {"double on icons", "icons", LeftMouseDown, 2, 0, Next::Up, OtherSelected, false, true, "beta", "none", 0},
        {"double with control", "title", LeftMouseDown, 2, control, Next::Up, NoSelection, false, true, "alpha", "none",
         1},
        // Presentation mode: indicators still open, everything else only selects.
        {"presenting, note", "note", LeftMouseDown, 1, 0, Next::Nothing, NoSelection, true, true, "alpha",
         "QXYellowNoteTool(note)", 0},
        {"presenting, title", "title", LeftMouseDown, 1, 0, Next::Drag, AlphaSelected, true, true, "alpha", "none", 0},
        {"presenting, shift", "body", LeftMouseDown, 1, shift, Next::Up, OtherSelected, true, true, "alpha", "none", 0},
        {"presenting, double", "title", LeftMouseDown, 2, 0, Next::Up, OtherSelected, true, true, "alpha", "none", 0},
        {"presenting, control", "title", LeftMouseDown, 1, control, Next::Up, NoSelection, true, false, "none", "none",
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The manager is shared, so a tool opened by the previous row would otherwise still be
        // current and show up in this row's check.
        QXToolManager::sharedManager().discardCurrentTool();
        // A press that is declined may leave its queued event unread; the next row would then take
        // it for its own follow-up.
        EventScript::clear();
        host.presenting = row.presenting;
        // This counter restarts for each row. The quick view, drag and icon chooser counters do
        // not, so the checks after the loop are totals for the whole table.
        host.subbranches = 0;
        switch (row.pre) {
        case NoSelection:
            context->setSelection(QXSelection::selection());
            break;
        case AlphaSelected:
            context->setSelection(QXSelection::selectionWithNode(alpha));
            break;
        case OtherSelected:
            context->setSelection(QXSelection::selectionWithNode(beta));
            break;
        case PictureSelected:
            context->setSelection(QXSelection::selectionWithNode(alpha->picture()));
            break;
        }
        // Layout has to be up to date before a point is taken from the cell frames.
        settle();
        // With a null target the point comes out in the coordinates that the scripted events use.
        const Point at = cell()->convertPointToCell(region(row.region), nullptr);
        if (row.next != Next::Nothing)
            script.queue(row.next == Next::Up ? LeftMouseUp : LeftMouseDragged, at);
        EXPECT_EQ(cell()->trackMouse(script.mouse(row.type, at, row.flags, row.clicks)), row.result);
        EXPECT_EQ(selection(), row.selection);
        EXPECT_EQ(tool(), row.tool);
        EXPECT_EQ(host.subbranches, row.subbranches);
    }
    EXPECT_EQ(host.quickViews, 0);
    // The rows that drag a branch start a tool instead of a host drag, so this stays at zero.
    EXPECT_EQ(host.drags, 0);
    // Only the click on the icons of the selected branch showed the icon chooser.
    EXPECT_EQ(host.iconChoosers, 1);
}

// Covers the three cases of a shift double press on a picture: image data, no image, and an image
// read from a file. The host counters accumulate through the test, so each step expects the
// earlier total plus its own effect.
TEST_F(BranchInteractionTest, ShiftDoublePressOnAPictureOpensTheQuickView) {
    const Point at = cell()->convertPointToCell(region("picture"), nullptr);
    EXPECT_TRUE(cell()->trackMouse(script.mouse(EventType::LeftMouseDown, at, platform::ShiftKeyMask, 2)));
    EXPECT_EQ(host.quickViews, 1);
    EXPECT_EQ(host.subbranches, 0);

    // A picture without an image falls through to the double press: select and add a sub-branch.
    auto* betaCell = context->branchCellForNode(beta.get());
    // A picture node gets a cell even without an image, so the press below does land on a picture.
    ASSERT_NE(betaCell->pictureCell(), nullptr);
    Rect f = betaCell->pictureCell()->frame();
    Point onBeta = betaCell->convertPointToCell({f.midX(), f.midY()}, nullptr);
    EXPECT_TRUE(betaCell->trackMouse(script.mouse(EventType::LeftMouseDown, onBeta, platform::ShiftKeyMask, 2)));
    EXPECT_EQ(host.quickViews, 1);
    EXPECT_EQ(host.subbranches, 1);
    // Shift does not toggle here as it does on a single press; beta ends up as the sole selection.
    EXPECT_EQ(selection(), "beta");

    // A picture of a file previews the file.
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("shown.png");
    {
        platform::Data png = pictureData(20, 20);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the picture is pointed at it. Binary mode keeps the PNG bytes from being
        // altered by newline translation.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.bytes()), png.size());
    }
    beta->picture()->setFilePath(path);
    settle();
    // Without a loaded image the press would take the fall-through path above and add a second
    // sub-branch, so the test stops here if loading failed.
    ASSERT_TRUE(beta->picture()->image());
    // The cell and its frame are fetched again because the layout was settled with the new image
    // in between.
    betaCell = context->branchCellForNode(beta.get());
    f = betaCell->pictureCell()->frame();
    EXPECT_TRUE(betaCell->trackMouse(script.mouse(EventType::LeftMouseDown,
                                                  betaCell->convertPointToCell({f.midX(), f.midY()}, nullptr),
                                                  platform::ShiftKeyMask, 2)));
    EXPECT_EQ(host.quickViews, 2);
    EXPECT_EQ(host.quickViewPath, path);
    EXPECT_EQ(host.subbranches, 1);
}

TEST_F(BranchInteractionTest, DraggingTheSelectedPictureOutOfItsBranch) {
    // The selected picture decides what is dragged: the press lands on the title, yet it is the
    // picture that goes to the host and no branch drag tool starts.
    context->setSelection(QXSelection::selectionWithNode(alpha->picture()));
    settle();
    const Point at = cell()->convertPointToCell(region("title"), nullptr);
    std::string identifier, source;
    size_t tiffBytes = 0;
    std::vector<std::string> types;
    // Runs while trackMouse is still in progress. The source branch has to be read here, because
    // it is alpha during the drag and null again once trackMouse has returned.
    host.onDrag = [&](platform::Pasteboard& pasteboard) {
        types = pasteboard.types();
        identifier = pasteboard.stringForType("QXPictureNodePboardType").value_or("");
        // The image data is made only when asked for.
        tiffBytes = pasteboard.dataForType(platform::PasteboardTypeTIFF).value_or(platform::Data()).size();
        source = name(context->sourceBranch());
    };
    script.queue(EventType::LeftMouseDragged, at);
    EXPECT_TRUE(cell()->trackMouse(script.mouse(EventType::LeftMouseDown, at)));
    EXPECT_EQ(host.drags, 1);
    // The comparison includes the order: the TIFF type is declared ahead of the private one, whose
    // string is the picture's unique id.
    EXPECT_EQ(types, (std::vector<std::string>{platform::PasteboardTypeTIFF, "QXPictureNodePboardType"}));
    EXPECT_EQ(identifier, alpha->picture()->uniqueId());
    EXPECT_GT(tiffBytes, 0u);
    EXPECT_EQ(source, "alpha");
    EXPECT_EQ(context->sourceBranch(), nullptr);
    EXPECT_EQ(tool(), "none");

    // In a style template the press is taken and nothing is dragged.
    fixture.document->setStyleTemplate(true);
    EventScript::clear();
    script.queue(EventType::LeftMouseDragged, at);
    EXPECT_TRUE(cell()->trackMouse(script.mouse(EventType::LeftMouseDown, at)));
    // Still the one drag from before, and the selection stays on the picture although the press on
    // the title was accepted.
    EXPECT_EQ(host.drags, 1);
    EXPECT_EQ(selection(), "picture");
}

// The run loop's clock moves only as the test runs it, so the pop-ups' delay is measured on it, not on a busy machine.
TEST_F(BranchInteractionTest, HoverOverIndicatorsOpensTheirPopUpsAfterADelay) {
    const auto previousClock = platform::RunLoop::main().clock();
    // Starts at the old clock's current time, so the run loop sees no jump when the clocks are
    // swapped.
    platform::RunLoop::main().setClock(std::make_shared<platform::ManualClock>(previousClock->now()));
    // Puts the real clock back when the test scope ends, however it is left; later tests would
    // otherwise run on a clock that does not advance by itself.
    struct ClockBack {
        std::shared_ptr<platform::Clock> clock;
        ~ClockBack() { platform::RunLoop::main().setClock(clock); }
    } clockBack{previousClock};
    QXBranchCell* c = cell();
    auto move = [&](const std::string& where) {
        return script.mouse(EventType::MouseMoved, c->convertPointToCell(region(where), nullptr));
    };
    EXPECT_TRUE(c->acceptsMouseMoves(move("title")));
    c->mouseMoved(move("attachments"));
    // The posted flags tell whether a pop-up is pending, not whether it is open.
    EXPECT_TRUE(c->showAttachmentPosted());
    // Moving on within the indicator posts nothing new; straight onto the note swaps the pending pop-up.
    c->mouseMoved(move("attachments"));
    c->mouseMoved(move("note"));
    EXPECT_FALSE(c->showAttachmentPosted());
    EXPECT_TRUE(c->showCommentPosted());
    // Brackets the delay: nothing has opened after 0.1 seconds, and the note is open after 0.3 in
    // total. The flag drops once the pop-up has opened.
    platform::RunLoop::main().runFor(0.1);
    EXPECT_EQ(tool(), "none");
    platform::RunLoop::main().runFor(0.2);
    EXPECT_EQ(tool(), "QXYellowNoteTool(note)");
    EXPECT_FALSE(c->showCommentPosted());

    // Leaving the cell, or moving off the indicators, cancels what is pending.
    QXToolManager::sharedManager().discardCurrentTool();
    c->mouseMoved(move("attachments"));
    c->mouseExited(move("body"));
    c->mouseMoved(move("note"));
    c->mouseMoved(move("title"));
    // As long as the wait that opened the note above, so a pop-up still pending would show up as a
    // tool.
    platform::RunLoop::main().runFor(0.3);
    EXPECT_EQ(tool(), "none");

    // No pop-ups while a tool edits text.
    struct EditingTool : QXTool {
        using QXTool::QXTool;
        // This answer is what marks the tool as editing text and keeps the hover from posting a
        // pop-up.
        bool isEditing() const override { return true; }
    };
    // The factory ignores its arguments and passes on just the name, so the "alpha" in the last
    // check is set by the activation.
    QXToolManager::sharedManager().registerTool("EditingTool", [](std::shared_ptr<void>, QXLayoutContext*) {
        return std::make_shared<EditingTool>("EditingTool");
    });
    QXToolManager::sharedManager().activateToolNamed("EditingTool", alpha, context.get(), Event());
    c->mouseMoved(move("attachments"));
    EXPECT_FALSE(c->showAttachmentPosted());
    platform::RunLoop::main().runFor(0.3);
    EXPECT_EQ(tool(), "EditingTool(alpha)");
}

TEST_F(BranchInteractionTest, StartTitleEditingSelectsTheBranchAlone) {
    // Both branches are selected at first, so the check shows that beta is dropped and not merely
    // that alpha is included.
    context->setSelection(QXSelection::selectionWithArray({beta, alpha}));
    cell()->startTitleEditing();
    EXPECT_EQ(selection(), "alpha");
    EXPECT_EQ(tool(), "QXBranchTitleTool(alpha)");
    // Asking again for the same tool and object keeps it.
    QXTool* first = QXToolManager::sharedManager().currentTool();
    cell()->startTitleEditing();
    // Compares pointers: an equal but newly made tool would fail, as it would mean that the
    // running edit had been replaced.
    EXPECT_EQ(QXToolManager::sharedManager().currentTool(), first);
}

// Sets up a picture with image data and a comment that float in the document instead of belonging
// to a branch.
struct FloatingPressTest : HostedCanvasTest {
    std::shared_ptr<QXPictureNode> picture = std::make_shared<QXPictureNode>();
    std::shared_ptr<QXCommentNode> comment = std::make_shared<QXCommentNode>();
    void SetUp() override {
        fixture.document->addFloatingNode(picture);
        picture->addPictureDataWithPictureName(pictureData(), "float.png");
        fixture.document->addFloatingNode(comment);
        open("leftright");
    }
    std::string tool() {
        QXTool* tool = QXToolManager::sharedManager().currentTool();
        return tool ? tool->name() : "none";
    }
    // Builds an unmodified press at the centre of the cell, worked out from the current bounds, so
    // it must be called after the layout has settled.
    Event pressOn(QXLayoutCell* cell, int64_t clicks = 1) {
        const Rect b = cell->bounds();
        return script.mouse(EventType::LeftMouseDown, cell->convertPointToCell({b.midX(), b.midY()}, nullptr), 0,
                            clicks);
    }
};

TEST_F(FloatingPressTest, DoublePressesPreviewPicturesAndEditComments) {
    auto* pictureCell = dynamic_cast<QXPictureCell*>(context->cellForNode(picture.get()));
    auto* commentCell = dynamic_cast<QXTextCell*>(context->cellForNode(comment.get()));
    // The casts give null for a missing cell or one of another type; stopping here keeps the lines
    // below from using a null pointer.
    ASSERT_TRUE(pictureCell && pictureCell->isFloating());
    ASSERT_TRUE(commentCell && commentCell->isFloating());

    EXPECT_TRUE(pictureCell->trackMouse(pressOn(pictureCell, 2)));
    EXPECT_EQ(host.quickViews, 1);
    EXPECT_TRUE(commentCell->trackMouse(pressOn(commentCell, 2)));
    EXPECT_EQ(tool(), "QXCommentTitleTool");
    EXPECT_EQ(QXToolManager::sharedManager().currentTool()->object(), comment);

    // A press held or dragged selects the floating and starts moving it; a click only selects.
    for (QXLayoutCell* cell : {static_cast<QXLayoutCell*>(pictureCell), static_cast<QXLayoutCell*>(commentCell)}) {
        // Each cell gets two presses, one with an empty queue, which counts as held, and one with
        // a release queued. The tool is discarded and alpha selected before both, so neither
        // result can be left over from the other.
        QXToolManager::sharedManager().discardCurrentTool();
        context->setSelection(QXSelection::selectionWithNode(alpha));
        EXPECT_TRUE(cell->trackMouse(pressOn(cell)));
        EXPECT_EQ(tool(), "QXDragFloatingTool");
        EXPECT_EQ(context->selection()->nodes(), QXSelection::Nodes{cell->nodePtr()});
        QXToolManager::sharedManager().discardCurrentTool();
        context->setSelection(QXSelection::selectionWithNode(alpha));
        // The release is at the very point of the press, so the pair makes a click without
        // movement.
        script.queue(EventType::LeftMouseUp, pressOn(cell).locationInWindow());
        EXPECT_TRUE(cell->trackMouse(pressOn(cell)));
        // The next cell starts with a held press, which a leftover release would turn into a
        // click.
        EventScript::clear();
        EXPECT_EQ(tool(), "none");
        EXPECT_EQ(context->selection()->nodes(), QXSelection::Nodes{cell->nodePtr()});
    }
    // A picture without an image has no preview: the double press goes on as a press.
    auto bare = std::make_shared<QXPictureNode>();
    fixture.document->addFloatingNode(bare);
    // This node was added after the document was opened, so it needs a layout pass before its cell
    // can be looked up.
    settle();
    auto* bareCell = context->cellForNode(bare.get());
    ASSERT_NE(bareCell, nullptr);
    EXPECT_TRUE(bareCell->trackMouse(pressOn(bareCell, 2)));
    EXPECT_EQ(host.quickViews, 1);
    // The queue is empty, so the press counts as held and ends in the drag tool, just like the
    // single presses above.
    EXPECT_EQ(tool(), "QXDragFloatingTool");
}

} // namespace
