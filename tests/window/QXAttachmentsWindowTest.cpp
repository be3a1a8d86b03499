// The map's attachments list and media-library drops in a real (headless) document window: references open
// through the desktop's handler only after the user agreed, packed files through a private copy, and library
// items dragged onto a branch become its picture or its attachments.
#include "window/WindowTestSupport.h"
#include "support/TestSupport.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchDropCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "media/QXMCItem.h"
#include "media/QXMCSmartFolder.h"
#include "media/QXMCStorage.h"
#include "model/QXBranchNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXMediaLibraryGlue.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Workspace.h"
#include "views/QXAttachmentsMatrix.h"
#include "views/QXAttachmentsTool.h"
#include "views/QXMindMapView.h"
#include "window/QXClipboard.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using platform::Point;
using platform::Rect;

namespace {

// A document window of its own data folders: the catalog is the application's with an empty user part.
struct AttachmentsWindowTest : ::testing::Test {
    // Declared first because the overrides below build their paths from it. Members are destroyed
    // in reverse order, so the folder outlives them all.
    testsupport::TemporaryFolder folder;
    testsupport::ScopedEnvironment dataHome{"XDG_DATA_HOME", folder.file("data")};
    // The desktop's own data folders stay (picture types are told apart through them).
    testsupport::ScopedEnvironment dataDirs{"XDG_DATA_DIRS", folder.file("shared") + ":/usr/local/share:/usr/share"};
    // Private copies of packed files land under this folder, which lets a test check where an
    // opened file lies.
    testsupport::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", folder.file("cache")};
    testsupport::ScopedEnvironment documents{"XDG_DOCUMENTS_DIR", folder.file("Documents")};
    // Held by pointer so that the window is created in SetUp, after the environment and the
    // catalog are ready, and closed at a chosen point in TearDown.
    std::unique_ptr<windowtest::OpenWindow> open;
    QXMindMapView* view = nullptr;
    std::shared_ptr<QXBranchNode> branch;
    // Addresses passed to the opener installed in SetUp, in order; that opener only records them,
    // so no desktop program starts.
    std::vector<std::string> opened;
    std::vector<std::string> asked;
    // The reply given to each modal window. A test changes it before the step that asks; the first
    // button agrees.
    int64_t answer = platform::AlertFirstButtonReturn;

    void SetUp() override {
        // The storage is one shared instance for the process, so it is emptied here to keep an
        // earlier test's items out of this one.
        QXMCStorage::sharedInstance().unload();
        // As the application does: the model resolves "mmc:" references through the catalog.
        QXMCStorage::installGlue();
        open = std::make_unique<windowtest::OpenWindow>();
        ASSERT_TRUE(open->controller);
        open->controller->setDocumentLayout(QXLayoutMindMap);
        settle();
        auto* scroll = dynamic_cast<platform::ScrollView*>(open->controller->documentView().get());
        // The mind map sits inside a scroll view, so it is reached in two casts; either one
        // failing leaves null and stops the setup.
        view = scroll ? dynamic_cast<QXMindMapView*>(scroll->documentView()) : nullptr;
        ASSERT_TRUE(view);
        branch = addBranch("Plan");
        settle();
        // Forgets the edits made by the setup itself, so that undoAll() counts only the steps of
        // the test.
        undo().removeAllActions();
        platform::Workspace::shared().setOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        // Answers modal windows at once, as no user is there to do it. Only alerts leave a message
        // in the list, but other panels get the same answer.
        platform::Application::shared().setModalResponder([this](platform::Window& panel) -> std::optional<int64_t> {
            if (auto* alert = platform::Alert::alertOfWindow(panel))
                asked.push_back(alert->messageText());
            return answer;
        });
    }
    void TearDown() override {
        // The order matters: the tool goes while its window still exists, and the two callbacks
        // are removed because they capture this fixture. The window is closed before the glue and
        // the catalog behind its references are taken away.
        QXToolManager::sharedManager().discardCurrentTool();
        platform::Workspace::shared().setOpener(nullptr);
        platform::Application::shared().setModalResponder(nullptr);
        open.reset();
        QXMediaLibraryGlue::install(nullptr);
        QXMCStorage::sharedInstance().unload();
    }
    // Adds the branch under the first root without running the event loop, so a caller that needs
    // it laid out calls settle() afterwards.
    std::shared_ptr<QXBranchNode> addBranch(const std::string& title) {
        auto added = std::make_shared<QXBranchNode>();
        document().rootBranches().front()->insertBranchAtIndex(added, -1);
        added->setTitle(title);
        return added;
    }
    static void settle() {
        // Work handled in one pass may queue more, hence several passes.
        for (int pass = 0; pass < 4; ++pass)
            platform::RunLoop::main().runUntilIdle();
    }
    QXDocumentNode& document() { return *open->controller->documentNode(); }
    QXLayoutContext& context() { return *view->layoutContext(); }
    platform::UndoManager& undo() { return *document().undoManager(); }

    // Opens the branch's list as a click on its indicator does, and clicks the row.
    void openRow(int64_t row) {
        auto* tool = dynamic_cast<QXAttachmentsTool*>(
            QXToolManager::sharedManager().activateToolNamed("QXAttachmentsTool", branch, &context(), {}));
        // In a helper this assertion returns only from the helper; the calling test goes on and
        // fails at its own checks.
        ASSERT_NE(tool, nullptr);
        // The tool acts on the selected row, so the selection must come before executing.
        tool->matrixView()->selectCellAtRowColumn(row, 0);
        tool->executeAttachment();
        settle();
    }
    // A window point in a drop zone of the branch.
    Point inZone(int32_t zone) {
        // The cell's frame is valid only after layout, so pending layout is done before it is
        // read.
        context().performLayoutIfNeeded();
        QXBranchCell* cell = context().branchCellForNode(branch.get());
        const Rect z = QXBranchDropCell::frameForDropZone(cell->bodyFrame(), zone);
        // Goes from the cell's coordinates to the map view's and then, with a null target view, to
        // the window's, which is what the dragging info takes.
        return view->convertPointToView(context().convertPointFromCell({z.midX(), z.midY()}, cell), nullptr);
    }
    // Drags the library item over the point and drops it there.
    std::pair<uint64_t, bool> dropItem(const std::string& identifier, Point at) {
        // A pasteboard of its own keeps the general one untouched. It carries only the item's
        // identifier, so the drop has to find the item in the library.
        auto pasteboard = platform::Pasteboard::pasteboardWithUniqueName();
        pasteboard->declareTypes({"QXMCItemPboardType"}, nullptr);
        pasteboard->setStringForType(identifier, "QXMCItemPboardType");
        platform::DraggingInfo info(*pasteboard, open->controller->window().get(), at, platform::DragOperationEvery);
        // The update comes first, as in a real drag, and tells which operation is offered. The
        // drop is then tried whatever the answer, so a refusal shows in the second value returned.
        const uint64_t operation = view->draggingUpdated(info);
        const bool done = view->performDragOperation(info);
        settle();
        return {operation, done};
    }
    // Undoes everything and returns how many steps that took, which shows whether an action was
    // recorded as a single step.
    size_t undoAll() {
        size_t steps = 0;
        while (undo().canUndo()) {
            undo().undo();
            ++steps;
        }
        settle();
        return steps;
    }
    static bool inRecent(const std::string& identifier) {
        for (const auto& item : QXMCStorage::sharedInstance().recentFolder()->subitems())
            if (item->uniqueId() == identifier)
                return true;
        return false;
    }
};

} // namespace

TEST_F(AttachmentsWindowTest, ReferencesOpenThroughTheDesktopOnlyAfterTheUserAgreed) {
    const std::string pdf = folder.file("Quarterly report.pdf"), program = folder.file("setup.sh");
    std::ofstream(pdf) << "%PDF-1.4";
    std::ofstream(program) << "#!/bin/sh\n";
    // Gives the owner execute permission, so the file is a real program and not just text with a
    // script's name.
    fs::permissions(program, fs::perms::owner_all);
    // The order of adding decides the rows used below: the address is row 0, the PDF row 1 and the
    // program row 2.
    auto web = branch->addAttachmentWithType(QXAttachmentWeb);
    web->setTargetRef("https://example.org/plan");
    auto file = branch->addAttachmentWithType(QXAttachmentFile);
    file->setFilePath(pdf);
    auto runnable = branch->addAttachmentWithType(QXAttachmentFile);
    runnable->setFilePath(program);
    settle();

    openRow(0); // an address opens without a question
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/plan"});
    EXPECT_TRUE(asked.empty());
    answer = platform::AlertSecondButtonReturn;
    openRow(1); // declined: nothing opens
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(asked.size(), 1u);
    answer = platform::AlertFirstButtonReturn;
    openRow(1);
    ASSERT_EQ(opened.size(), 2u);
    // The space in the file name arrives as %20, because the opener receives an address and not a
    // path.
    EXPECT_EQ(opened[1], "file://" + folder.file("Quarterly%20report.pdf"));
    openRow(2); // a program is never handed over
    EXPECT_EQ(opened.size(), 2u);
    // Opening a row also closes the list.
    EXPECT_EQ(QXToolManager::sharedManager().currentTool(), nullptr);
}

TEST_F(AttachmentsWindowTest, APackedFileOpensFromAPrivateCopy) {
    const std::string notes = folder.file("notes.txt");
    std::ofstream(notes) << "packed text";
    auto file = branch->addAttachmentWithType(QXAttachmentText);
    file->setFilePath(notes);
    file->packResource();
    ASSERT_EQ(file->targetLocation(), QXTargetLocal);
    // With the original gone, the text read at the end can come only from the content packed into
    // the document.
    fs::remove(notes);
    settle();

    openRow(0);
    ASSERT_EQ(asked.size(), 1u) << "a packed file is opened only after asking";
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(opened[0].rfind("file://", 0), 0u);
    // The address escapes the braces of the reference's folder.
    std::string path;
    for (size_t i = 7; i < opened[0].size(); ++i) {
        if (opened[0][i] == '%' && i + 2 < opened[0].size()) {
            path += char(std::stoi(opened[0].substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += opened[0][i];
        }
    }
    const fs::path copy = path;
    EXPECT_EQ(copy.filename(), "notes.txt");
    // A prefix test: the copy must lie under this test's cache folder.
    EXPECT_EQ(copy.string().rfind(folder.file("cache"), 0), 0u) << copy;
    std::ifstream in(copy);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "packed text");
    struct stat info {};
    ASSERT_EQ(::stat(copy.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the copy is readable and
    // writable by its owner alone, and the folder around it (0700) is closed to other users too.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(copy.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(AttachmentsWindowTest, CopyLeavesOnlyTheMarkerAndPasteAddsTheReferenceElsewhere) {
    auto web = branch->addAttachmentWithType(QXAttachmentWeb);
    web->setTargetRef("https://example.org/plan");
    web->setTitle("Plan site");
    settle();
    auto* tool = dynamic_cast<QXAttachmentsTool*>(
        QXToolManager::sharedManager().activateToolNamed("QXAttachmentsTool", branch, &context(), {}));
    ASSERT_NE(tool, nullptr);
    tool->copyAttachment(); // no row selected: nothing
    auto& pasteboard = platform::Pasteboard::generalPasteboard();
    // A known string is put on the general pasteboard so that the next copy without a selected row
    // can be seen to leave it alone.
    pasteboard.declareTypes({platform::PasteboardTypeString}, nullptr);
    pasteboard.setStringForType("before", platform::PasteboardTypeString);
    tool->copyAttachment();
    EXPECT_EQ(pasteboard.stringForType(platform::PasteboardTypeString), "before");
    tool->matrixView()->selectCellAtRowColumn(0, 0);
    tool->copyAttachment();
    // The marker is the only type, with no plain text beside it, and it holds neither the title
    // nor the address. Other programs therefore learn nothing of the reference, and paste must get
    // the content from elsewhere.
    EXPECT_EQ(pasteboard.types(), std::vector<std::string>{QXAttachmentsPboardType});
    EXPECT_EQ(pasteboard.stringForType(QXAttachmentsPboardType), "Local pasteboard");
    EXPECT_NE(QXToolManager::sharedManager().currentTool(), nullptr) << "the list stays open";
    QXToolManager::sharedManager().discardCurrentTool();

    auto other = addBranch("Other");
    open->controller->setSelection(QXSelection::selectionWithNode(other));
    open->controller->paste(0);
    ASSERT_EQ(other->attachments().size(), 1u);
    EXPECT_EQ(other->attachments().front()->title(), "Plan site");
    EXPECT_EQ(other->attachments().front()->targetRef(), "https://example.org/plan");
    // The source branch keeps its reference: this is a copy and not a move.
    EXPECT_EQ(branch->attachments().size(), 1u);
}

TEST_F(AttachmentsWindowTest, EditShowsTheObjectListAndAConnectionSelectsItsBranch) {
    auto target = addBranch("Budget");
    auto link = branch->addAttachmentWithType(QXAttachmentWeb);
    link->setTargetRef("https://example.org/");
    settle();
    auto* tool = dynamic_cast<QXAttachmentsTool*>(
        QXToolManager::sharedManager().activateToolNamed("QXAttachmentsTool", branch, &context(), {}));
    ASSERT_NE(tool, nullptr);
    tool->matrixView()->selectCellAtRowColumn(0, 0);
    // Editing closes the list, switches the inspector and selects the branch that owns the
    // attachment.
    tool->editAttachment();
    EXPECT_EQ(QXToolManager::sharedManager().currentTool(), nullptr);
    EXPECT_EQ(open->controller->inspectorManager().activeInspectorType(), 0);
    EXPECT_EQ(open->controller->selection()->topmostBranchNode(), branch);

    auto toBudget = branch->addConnection();
    toBudget->setTargetRef("branch:" + target->uniqueId());
    settle();
    // The connection is row 0 although it was added after the web reference, so connections are
    // listed first. The empty list of opened addresses below confirms that the web row was not the
    // one executed.
    openRow(0);
    EXPECT_EQ(open->controller->selection()->topmostBranchNode(), target);
    EXPECT_TRUE(opened.empty());
}

TEST_F(AttachmentsWindowTest, LibraryItemsDroppedOnABranchBecomeItsPictureOrAttachments) {
    auto& storage = QXMCStorage::sharedInstance();
    std::shared_ptr<QXMCItem> clipart;
    // Takes the first bundled image whose file is really on disk, since the model has to load it
    // after the drop.
    for (const auto& item : storage.allItems())
        if (item->isImage() && !item->isExternalItem() && item->filePath() && fs::exists(*item->filePath())) {
            clipart = item;
            break;
        }
    ASSERT_TRUE(clipart) << "the bundled clip art has pictures";

    // A bundled picture on zone 1: the branch picture refers to the library item; one undo step.
    auto [operation, done] = dropItem(clipart->uniqueId(), inZone(1));
    EXPECT_EQ(operation, platform::DragOperationCopy);
    ASSERT_TRUE(done);
    ASSERT_NE(branch->picture(), nullptr);
    // A bundled item is referred to by its library identifier, while the user's own file further
    // down is referred to by its path.
    EXPECT_EQ(branch->picture()->targetRef(), "mmc:" + clipart->uniqueId());
    EXPECT_EQ(branch->picture()->title(), clipart->name());
    EXPECT_TRUE(branch->picture()->image().has_value()) << "the model finds the library's file";
    // The drop zone also sets where the picture sits: zone 1 gives position 4, and zone 3 below
    // gives 12.
    EXPECT_EQ(context().styleForNode(branch.get())->branchPicturePosition(), 4);
    EXPECT_TRUE(inRecent(clipart->uniqueId()));
    // The picture and its position in the style are undone together.
    EXPECT_EQ(undoAll(), 1u);
    EXPECT_EQ(branch->picture(), nullptr);

    // The user's own files: a picture by its path, a sound as a sound attachment, other kinds refused.
    const std::string png = folder.file("Logo.png"), wav = folder.file("Bell.wav"), odd = folder.file("data.xyz");
    fs::copy_file(testsupport::fixturePath("views/logo.png"), png);
    // A few bytes are enough here, because the sound is only attached and never played.
    std::ofstream(wav) << "RIFF";
    std::ofstream(odd) << "?";
    // Linking a file does not put it among the recent items; the refused file, checked at the end,
    // shows that only a successful drop does.
    auto picture = storage.addLinkToFile(png), sound = storage.addLinkToFile(wav), other = storage.addLinkToFile(odd);
    ASSERT_TRUE(picture && sound && other);

    std::tie(operation, done) = dropItem(picture->uniqueId(), inZone(3));
    ASSERT_TRUE(done);
    ASSERT_NE(branch->picture(), nullptr);
    EXPECT_EQ(branch->picture()->targetRef(), "file:" + png);
    EXPECT_EQ(context().styleForNode(branch.get())->branchPicturePosition(), 12);

    std::tie(operation, done) = dropItem(sound->uniqueId(), inZone(0));
    // A sound is offered as a link, where the bundled picture was offered as a copy.
    EXPECT_EQ(operation, platform::DragOperationLink);
    ASSERT_TRUE(done);
    ASSERT_EQ(branch->attachments().size(), 1u);
    EXPECT_EQ(branch->attachments().front()->subtype(), QXAttachmentSound);
    EXPECT_EQ(branch->attachments().front()->title(), "Bell.wav");
    EXPECT_EQ(branch->attachments().front()->targetRef(), "file:" + wav);
    EXPECT_TRUE(inRecent(sound->uniqueId()));

    std::tie(operation, done) = dropItem(other->uniqueId(), inZone(0));
    EXPECT_FALSE(done);
    EXPECT_EQ(branch->attachments().size(), 1u);
    EXPECT_FALSE(inRecent(other->uniqueId()));
    // One step for the picture and one for the sound; the refused drop recorded nothing.
    EXPECT_EQ(undoAll(), 2u);
    EXPECT_TRUE(branch->attachments().empty());
    EXPECT_EQ(branch->picture(), nullptr);
}
