/*
 * Drops files, text and pictures on the map and checks the result by the place of the drop: a zone
 * of a branch, its title or the empty canvas. A test fills a pasteboard of its own, and dropAt()
 * asks the view for feedback at a point and then performs the drop there, returning both answers.
 * Undo steps are counted by undoing them all, which also restores the map for the next drop. The
 * documents folder is redirected into a temporary one, because image attachments are written to
 * disk.
 */
#include "views/MapViewFixture.h"

#include "canvas/QXBranchDropCell.h"
#include "model/QXCommentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Data.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Pasteboard.h"
#include "support/TestSupport.h"
#include "utilities/HSHyperlinkPanel.h"
#include "views/QXDropTool.h"

#include <filesystem>

using platform::DragOperationCopy;
using platform::DragOperationLink;
using platform::DragOperationNone;
using platform::Point;
using platform::Rect;

namespace {

struct DropToolTest : MapViewTest {
    testsupport::TemporaryFolder folder;
    // Must stay below folder: members are initialised in order of declaration, and this value is a
    // path inside that folder.
    testsupport::ScopedEnvironment documents{"XDG_DOCUMENTS_DIR", folder.file("Documents")};
    // A pasteboard with a unique name keeps the tests away from the one other programs share.
    std::shared_ptr<platform::Pasteboard> pasteboard = platform::Pasteboard::pasteboardWithUniqueName();

    // Follows the redirected documents folder, where dropped images are stored as attachments.
    std::string imagesFolder() { return folder.file("Documents") + "/Plexmora/ExternalImages"; }
    // A window point in a drop zone of the branch (0: the middle of the title).
    Point inZone(const std::shared_ptr<QXBranchNode>& branch, int32_t zone) {
        if (zone == 0)
            return windowPointOf(branch);
        // Zone frames depend on the laid-out cell, so the layout is finished first. The middle of
        // the zone then goes from cell to layout to window coordinates.
        context().performLayoutIfNeeded();
        QXBranchCell* cell = context().branchCellForNode(branch.get());
        const Rect z = QXBranchDropCell::frameForDropZone(cell->bodyFrame(), zone);
        return view->convertPointToView(context().convertPointFromCell({z.midX(), z.midY()}, cell), nullptr);
    }
    // A window point 30 units inside a corner of the visible part, away from the branches.
    Point emptyCanvas() {
        const Rect visible = view->visibleRect();
        return view->convertPointToView({visible.minX() + 30, visible.maxY() - 30}, nullptr);
    }
    // The feedback at the point, then the drop there.
    std::pair<uint64_t, bool> dropAt(Point at) {
        platform::DraggingInfo info(*pasteboard, window.get(), at, platform::DragOperationEvery);
        // The feedback is asked for before the drop and with the same dragging info, as in a real
        // drag. A refused drop gives DragOperationNone and false.
        const uint64_t operation = view->draggingUpdated(info);
        const bool done = view->performDragOperation(info);
        settle();
        return {operation, done};
    }
    // Declares the file-name type before writing the names, so the pasteboard offers files.
    void files(const std::vector<std::string>& paths) {
        pasteboard->declareTypes({platform::PasteboardTypeFileNames}, nullptr);
        pasteboard->writeFileNames(paths);
    }
    int32_t picturePosition(const std::shared_ptr<QXBranchNode>& branch) {
        return context().styleForNode(branch.get())->branchPicturePosition();
    }
    // Undoes until nothing is left and returns the number of steps. A result of 1 shows that the
    // drop was a single step, provided that the stack was empty before it.
    size_t undoAll() {
        size_t steps = 0;
        while (undo->canUndo()) {
            undo->undo();
            ++steps;
        }
        settle();
        return steps;
    }
};

} // namespace

TEST_F(DropToolTest, ImageFilesLandByZoneAsOneUndoStep) {
    for (const char* name : {"logo.png", "sand.jpg", "band.tiff"}) {
        const std::string path = testsupport::fixturePath(std::string("views/") + name);
        // Zones 1 to 3 put the picture on the branch itself, and the stored position is four times
        // the zone: 4, 8 and 12.
        struct Case {
            int32_t zone;
            uint64_t feedback;
            int32_t position;
        } cases[] = {{1, DragOperationCopy, 4}, {2, DragOperationCopy, 8}, {3, DragOperationCopy, 12}};
        for (const auto& c : cases) {
            files({path});
            auto [operation, done] = dropAt(inZone(alpha, c.zone));
            EXPECT_EQ(operation, c.feedback) << name << " zone " << c.zone;
            ASSERT_TRUE(done) << name;
            ASSERT_NE(alpha->picture(), nullptr);
            EXPECT_TRUE(alpha->picture()->image().has_value());
            // The picture is named after the file without its extension: "logo.png" gives "logo".
            EXPECT_EQ(alpha->picture()->title(), std::filesystem::path(name).stem().string());
            EXPECT_EQ(picturePosition(alpha), c.position) << name;
            EXPECT_EQ(selection(), "Alpha");
            EXPECT_EQ(currentTool(), "none");
            // The drop cell that marks the zones exists only during the drag and must be gone
            // after the drop.
            EXPECT_EQ(context().branchCellForNode(alpha.get())->dropCell(), nullptr);
            // Adding the picture, its title and its position must come back in one step, and the
            // next case needs a branch without a picture.
            EXPECT_EQ(undoAll(), 1u) << name;
            EXPECT_EQ(alpha->picture(), nullptr);
        }
        // Zone 4: a floating picture attached to the branch at 0.7 of its cell's size.
        files({path});
        auto [operation, done] = dropAt(inZone(alpha, 4));
        EXPECT_EQ(operation, DragOperationLink);
        ASSERT_TRUE(done);
        ASSERT_EQ(document->pictures().size(), 1u);
        auto floating = document->pictures().front();
        EXPECT_EQ(floating->floatingTargetNode(), alpha.get());
        const auto cellSize = context().branchCellForNode(alpha.get())->frame().size;
        // The offset is rounded up to whole units, with y negated: a cell of 55 by 25 gives 38.5
        // and 17.5, so {39, -18}. The product is kept in single precision because a tiny
        // difference near a whole number would move the rounded value by one.
        EXPECT_EQ(
            context().styleForNode(floating.get())->floatingTargetOffset(),
            (Point{std::ceil(float(0.7f * float(cellSize.width))), -std::ceil(float(0.7f * float(cellSize.height)))}));
        EXPECT_EQ(undoAll(), 1u);
        EXPECT_TRUE(document->pictures().empty());
        // Zone 5: an image attachment written as TIFF into the external-images folder.
        files({path});
        // Assigns to the two names bound above, as a structured binding cannot be declared again
        // in the same scope.
        std::tie(operation, done) = dropAt(inZone(alpha, 5));
        EXPECT_EQ(operation, DragOperationLink);
        ASSERT_TRUE(done);
        ASSERT_EQ(alpha->attachments().size(), 1u);
        EXPECT_EQ(alpha->attachments().front()->subtype(), QXAttachmentPicture);
        EXPECT_EQ(undoAll(), 1u);
        EXPECT_TRUE(alpha->attachments().empty());
    }
}

TEST_F(DropToolTest, EmptyCanvasTakesPicturesCentredAndSizedButRefusesOtherFiles) {
    const std::string notes = folder.file("notes.txt");
    platform::Data("words", 5).writeToFile(notes);
    // A text file has no branch to be attached to here, so the feedback already refuses it and the
    // document and undo stack stay untouched.
    files({notes});
    auto [operation, done] = dropAt(emptyCanvas());
    EXPECT_EQ(operation, DragOperationNone);
    EXPECT_FALSE(done);
    EXPECT_TRUE(document->pictures().empty());
    EXPECT_FALSE(undo->canUndo());

    // The expected sizes on the map, one for each picture file.
    struct Case {
        const char* name;
        double width, height;
    } cases[] = {{"band.tiff", 100, 25}, {"logo.png", 48, 48}, {"tiny.png", 40, 16}};
    for (const auto& c : cases) {
        files({testsupport::fixturePath(std::string("views/") + c.name)});
        // Kept in a variable, because the same point is needed for the drop and for the expected
        // offset.
        const Point at = emptyCanvas();
        std::tie(operation, done) = dropAt(at);
        EXPECT_EQ(operation, DragOperationCopy);
        ASSERT_TRUE(done) << c.name;
        ASSERT_EQ(document->pictures().size(), 1u);
        auto picture = document->pictures().front();
        auto style = context().styleForNode(picture.get());
        EXPECT_EQ(style->pictureSize(), (platform::Size{c.width, c.height})) << c.name;
        // The stored offset is in layout coordinates, so the window point is converted back
        // through the view.
        const Point canvas = context().convertPointToCell(view->convertPointFromView(at, nullptr), nullptr);
        // The offset is the picture's corner, half its size back from the pointer and rounded
        // down: 100 by 25 gives 50 and 12.
        EXPECT_EQ(style->floatingTargetOffset(),
                  (Point{canvas.x - std::floor(c.width / 2), canvas.y - std::floor(c.height / 2)}));
        EXPECT_EQ(picture->floatingTargetNode(), nullptr);
        EXPECT_EQ(undoAll(), 1u);
    }
}

TEST_F(DropToolTest, SeveralFilesAndFoldersBecomeAttachments) {
    const std::string notes = folder.file("notes.txt"), sub = folder.file("Sub folder");
    platform::Data("words", 5).writeToFile(notes);
    std::filesystem::create_directory(sub);
    // In zone 1 a single image would become the branch's picture. Among several files it is
    // attached like the rest, and the attachments keep the order of the list.
    files({notes, testsupport::fixturePath("views/logo.png"), sub});
    auto [operation, done] = dropAt(inZone(beta, 1));
    EXPECT_EQ(operation, DragOperationLink);
    ASSERT_TRUE(done);
    EXPECT_EQ(beta->picture(), nullptr);
    ASSERT_EQ(beta->attachments().size(), 3u);
    EXPECT_EQ(beta->attachments()[0]->title(), "notes");
    EXPECT_EQ(beta->attachments()[1]->subtype(), QXAttachmentPicture);
    EXPECT_EQ(beta->attachments()[2]->subtype(), QXAttachmentFolder);
    // rfind with position 0 looks only at the beginning, so a result of 0 means that the reference
    // starts with "file:".
    EXPECT_EQ(beta->attachments()[2]->targetRef().rfind("file:", 0), 0u);
    EXPECT_EQ(undoAll(), 1u);
    // A single non-image file is linked.
    files({notes});
    std::tie(operation, done) = dropAt(inZone(beta, 2));
    EXPECT_EQ(operation, DragOperationLink);
    EXPECT_TRUE(done);
    // One and not four, because the three earlier attachments were undone above.
    EXPECT_EQ(beta->attachments().size(), 1u);
}

TEST_F(DropToolTest, TextBecomesAHyperlinkOrANoteAndRichTextRetitles) {
    // The hyperlink panel is confirmed as it comes.
    platform::Application::shared().setModalResponder(
        [](platform::Window&) -> std::optional<int64_t> { return HSHyperlinkPanel::OKTag; });
    pasteboard->declareTypes({platform::PasteboardTypeString}, nullptr);
    pasteboard->setStringForType("https://example.org/page", platform::PasteboardTypeString);
    auto [operation, done] = dropAt(inZone(gamma, 0));
    EXPECT_EQ(operation, DragOperationCopy);
    EXPECT_TRUE(done);
    settle();
    EXPECT_EQ(selection(), "Gamma");
    ASSERT_EQ(gamma->attachments().size(), 1u);
    EXPECT_EQ(gamma->attachments().front()->subtype(), QXAttachmentWeb);
    EXPECT_EQ(gamma->attachments().front()->targetRef(), "https://example.org/page");

    // The string type is still declared, so replacing the text is enough. Text that is not a web
    // address becomes a note, and the hyperlink attachment stays.
    pasteboard->setStringForType("Call the printer", platform::PasteboardTypeString);
    std::tie(operation, done) = dropAt(inZone(gamma, 0));
    EXPECT_TRUE(done);
    settle();
    ASSERT_EQ(gamma->textnotes().size(), 1u);
    EXPECT_EQ(gamma->textnotes().front()->textString(), "Call the printer");

    // Rich text without pictures retitles the branch, and that is a successful drop.
    platform::MutableAttributedString rich("Renamed by rich text");
    // Declares RTFD in place of the plain string, so this drop takes the rich text path.
    pasteboard->declareTypes({platform::PasteboardTypeRTFD}, nullptr);
    pasteboard->setDataForType(rich.RTFDFromRange({0, rich.length()}), platform::PasteboardTypeRTFD);
    std::tie(operation, done) = dropAt(inZone(beta, 0));
    EXPECT_TRUE(done);
    EXPECT_EQ(beta->title(), "Renamed by rich text");
    // The responder is held by the shared application and would otherwise answer the panels of
    // later tests.
    platform::Application::shared().setModalResponder(nullptr);
}

TEST_F(DropToolTest, ABranchPictureMovesByZoneAndStaysPutWhereNothingTakesIt) {
    // The picture is given to Alpha without registration, so that undoAll() below stops with it
    // still on Alpha.
    undo->disableUndoRegistration();
    auto picture = alpha->addPicture();
    picture->setFilePath(testsupport::fixturePath("views/logo.png"));
    undo->enableUndoRegistration();
    settle();
    pasteboard->declareTypes({"QXPictureNodePboardType"}, nullptr);
    // The pasteboard carries only the picture's identifier. The branch it comes from is passed
    // through the context, which has to be set before the drop.
    pasteboard->setStringForType(picture->uniqueId(), "QXPictureNodePboardType");
    context().setSourceBranch(alpha);

    // Outside the zones of a branch the picture stays where it was.
    auto tool = std::make_shared<QXDropTool>();
    tool->setContext(&context());
    ASSERT_TRUE(QXToolManager::sharedManager().makeCurrentTool(tool));
    // Choosing a drop branch gives it a drop cell, and discarding the tool must remove that cell
    // again even though nothing was dropped.
    tool->setActiveDropBranch(beta.get());
    ASSERT_NE(tool->activeDropBranchCell(), nullptr);
    EXPECT_EQ(tool->activeBranchCell(), context().branchCellForNode(beta.get()));
    QXToolManager::sharedManager().discardCurrentTool();
    EXPECT_EQ(context().branchCellForNode(beta.get())->dropCell(), nullptr);

    // Zone 3 of another branch: the picture moves there, on the right.
    auto [operation, done] = dropAt(inZone(beta, 3));
    EXPECT_EQ(operation, DragOperationCopy);
    ASSERT_TRUE(done);
    EXPECT_EQ(alpha->picture(), nullptr);
    // The same picture object changes its branch; no copy is made. Zone 3 gives position 12, as
    // for a dropped file.
    EXPECT_EQ(beta->picture(), picture);
    EXPECT_EQ(picturePosition(beta), 12);
    // Puts the picture back on Alpha, which the drop on the empty canvas needs as its source.
    undoAll();
    EXPECT_EQ(alpha->picture(), picture);
    EXPECT_EQ(beta->picture(), nullptr);

    // Empty canvas: a floating picture, also with Option held.
    std::tie(operation, done) = dropAt(emptyCanvas());
    ASSERT_TRUE(done);
    EXPECT_EQ(alpha->picture(), nullptr);
    ASSERT_EQ(document->pictures().size(), 1u);
    EXPECT_EQ(document->pictures().front(), picture);
    undoAll();
    // The source branch stays in the context after a drop, so the test clears it itself.
    context().setSourceBranch(nullptr);
}

TEST_F(DropToolTest, AFailedImageAttachmentKeepsThePictureAndNamesStayInsideTheFolder) {
    undo->disableUndoRegistration();
    auto picture = alpha->addPicture();
    picture->setFilePath(testsupport::fixturePath("views/logo.png"));
    // The title is used to form the file name, so this one holds separators and parent-folder
    // parts.
    picture->setTitle("../../escape/evil");
    undo->enableUndoRegistration();
    settle();
    pasteboard->declareTypes({"QXPictureNodePboardType"}, nullptr);
    pasteboard->setStringForType(picture->uniqueId(), "QXPictureNodePboardType");
    context().setSourceBranch(alpha);

    // The documents folder is a file: nothing can be written, the picture stays on its branch.
    platform::Data("x", 1).writeToFile(folder.file("Documents"));
    auto [operation, done] = dropAt(inZone(beta, 5));
    EXPECT_EQ(operation, DragOperationLink);
    EXPECT_FALSE(done);
    // The picture may leave its branch only once the attachment has been written. After a failure
    // it is still there, Beta has no attachment and there is nothing to undo.
    EXPECT_EQ(alpha->picture(), picture);
    EXPECT_TRUE(beta->attachments().empty());
    EXPECT_FALSE(undo->canUndo());

    // With a folder the name is reduced to one component inside it, and an existing file is kept.
    std::filesystem::remove(folder.file("Documents"));
    // The folder is created here because the two files below are written into it before the drop.
    std::filesystem::create_directories(imagesFolder());
    platform::Data("keep", 4).writeToFile(imagesFolder() + "/....escapeevil.tiff");
    // Without its separators and leading dots, "../../escape/evil" becomes "escapeevil". That name
    // is taken by this file, so the drop has to find another.
    platform::Data("keep", 4).writeToFile(imagesFolder() + "/escapeevil.tiff");
    std::tie(operation, done) = dropAt(inZone(beta, 5));
    ASSERT_TRUE(done);
    EXPECT_EQ(alpha->picture(), nullptr);
    ASSERT_EQ(beta->attachments().size(), 1u);
    // Only the file name is reduced; the attachment keeps the full title.
    EXPECT_EQ(beta->attachments().front()->title(), "../../escape/evil");
    // Still four bytes long, so the existing file was not overwritten. The new image went to the
    // same name with " 2" added.
    EXPECT_EQ(platform::Data::contentsOfFile(imagesFolder() + "/escapeevil.tiff").size(), 4u);
    EXPECT_TRUE(std::filesystem::exists(imagesFolder() + "/escapeevil 2.tiff"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("escape")));
    context().setSourceBranch(nullptr);
}
