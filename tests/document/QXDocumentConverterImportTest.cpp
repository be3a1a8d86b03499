/*
 * Writes the example map out as a PowerPoint file and as a cross-platform file, opens both again
 * through QXDocument, and compares the branch titles with one expected outline. A modal responder
 * plays the user: it picks a folder when a chooser appears and presses buttons in other windows,
 * counting both kinds so the test can tell which import asked what. The responder captures locals
 * of the test by reference, so it is removed once the two imports are done. The last part expects
 * refusals with a fixed reason.
 */
#include "../../apps/makewelcome/WelcomeDocument.h"

#include "document/QXDocument.h"
#include "importexport/QXOfficeExport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using testsupport::TemporaryFolder;

namespace {

// Walks the map depth first and indents each title by two spaces per level, so comparing the text
// checks order and nesting too. A root branch has level 0 and no indent; "Branches hold
// subbranches" has level 2 and gets four spaces.
std::string tree(QXDocument& document) {
    std::string text;
    // The lambda calls itself through this std::function; an auto variable could not be used
    // inside its own initializer.
    std::function<void(const std::shared_ptr<QXBranchNode>&)> visit = [&](const auto& branch) {
        text += std::string(branch->level() * 2, ' ') + branch->title() + "\n";
        for (const auto& child : branch->branches())
            visit(child);
    };
    for (const auto& root : document.documentNode()->rootBranches())
        visit(root);
    return text;
}

} // namespace

// Word, PowerPoint and cross-platform files open as untitled documents; the PowerPoint importer's settings
// panel is shown first and its own "Done" ends it.
TEST(QXDocumentConverterImport, OfficeFilesOpenThroughTheConverter) {
    TemporaryFolder folder;
    auto map = welcome::makeDocument();
    const std::string expected = "Welcome to Plexmora\n  Ideas\n    Branches hold subbranches\n    Notes and comments\n"
                                 "  Resources\n  Plan\n";
    QXOfficeExport::saveAsPPTXFile(*map, folder.file("Slides.pptx"), {}, {});
    QXOfficeExport::saveAsZVDXFile(*map, folder.file("Copy.zvdx"));

    // The cross-platform copy carries the example's packed files; its import asks where to write them.
    const std::string attached = folder.file("Attached");
    std::filesystem::create_directory(attached);
    int panels = 0, choosers = 0;
    platform::Application::shared().setModalResponder([&](platform::Window& window) -> std::optional<int64_t> {
        if (auto* chooser = dynamic_cast<platform::OpenPanel*>(&window)) {
            ++choosers;
            chooser->setURLs({attached});
            return platform::ModalResponseOK;
        }
        ++panels;
        for (const auto& view : window.contentView()->subviews()) {
            auto* button = dynamic_cast<platform::Button*>(view.get());
            // The bullets switch, then "Done" (the folder chooser is left alone).
            if (button && (button->title() == "Import bullets as sub-branches" || button->title() == "Done"))
                button->performClick();
        }
        return std::nullopt;
    });
    platform::Error error;
    auto slides = QXDocument::withContentsOfFile(folder.file("Slides.pptx"), &error);
    ASSERT_TRUE(slides) << error.failureReason;
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(tree(*slides), expected);
    EXPECT_TRUE(slides->fileURL().empty());
    EXPECT_EQ(slides->fileType(), QXPlexmoraDocumentType);

    auto copy = QXDocument::withContentsOfFile(folder.file("Copy.zvdx"), &error);
    ASSERT_TRUE(copy) << error.failureReason;
    // Still 1, because the second import brought up the folder chooser and no other window.
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(choosers, 1);
    EXPECT_EQ(tree(*copy), expected);
    // Shows that the folder set on the chooser is where the packed files were written.
    EXPECT_TRUE(std::filesystem::exists(attached + "/README.md"));
    platform::Application::shared().setModalResponder(nullptr);

    // A protected cross-platform document is refused with the reason, whatever its name.
    std::ofstream(folder.file("Locked.zvdx")) << "HLBLOWFISH and enciphered bytes";
    std::ofstream(folder.file("Locked.bin")) << "HLBLOWFISH and enciphered bytes";
    for (const char* name : {"Locked.zvdx", "Locked.bin"}) {
        EXPECT_FALSE(QXDocument::withContentsOfFile(folder.file(name), &error)) << name;
        EXPECT_EQ(error.failureReason, "The document is protected by a password and cannot be opened.") << name;
    }
}
