// The share sheet in a real GTK window on a virtual X display under a window manager (run by run-under-xvfb.sh with
// PLEXMORA_WM=openbox): File > Share > Send by E-mail... from the menu bar opens it over the document window, and a
// real click on its Share button hands the document to xdg-email (a stub on PATH that records its arguments).
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "window/QXShareManager.h"
#include "window/QXShareViewController.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Shares a document by mail through real pointer clicks and checks both the files produced and the
// arguments given to the mail command. Each test first puts a stub named xdg-email at the front of
// PATH, then opens a document, brings up the sheet from the menu bar and clicks Share. The stub
// writes its arguments to a file in the temporary folder, and the appearance of that file tells
// the test that the hand-over has happened. The tests then compare it with the paths in the share
// manager's lastItems().
class ShareSheetGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    // File > Share > Send by E-mail... from the menu bar with the pointer; whether its sheet came over the window.
    bool shareByMail(Window& window) {
        for (const char* entry : {"File", "Share", "Send by E-mail..."})
            if (!chooseOpenMenuEntry(window, entry))
                return false;
        // A true result means the sheet is attached, not that it can be clicked yet, so callers
        // still go through waitUntilShown before they work out screen positions.
        return gtk->runUntil([&] { return window.attachedSheet() != nullptr; }, uitest::hangBound);
    }
};

TEST_F(ShareSheetGtkTest, TheShareItemOpensTheSheetAndItsButtonHandsTheFileOver) {
    testsupport::TemporaryFolder folder;
    fs::create_directories(folder.file("bin"));
    const std::string stub = folder.file("bin/xdg-email");
    const std::string arguments = testsupport::shellQuoted(folder.file("arguments"));
    // The stub writes one argument per line to a .part file and renames it at the end, because the
    // test waits only for the file to exist and must not read it half written. The temporary
    // ofstream closes at the end of this statement, so the script is complete before anything can
    // run it.
    std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << arguments << ".part\nmv "
                        << arguments << ".part " << arguments << "\n";
    // A newly written file is not executable, and the PATH search needs the execute bit to run the
    // stub.
    fs::permissions(stub, fs::perms::owner_all);
    // The stub's folder comes first so that it wins over an installed xdg-email; the old entries
    // stay because the stub itself calls mv.
    testsupport::ScopedEnvironment path("PATH", folder.file("bin") + ":" + std::getenv("PATH"));

    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();

    ASSERT_TRUE(shareByMail(*window)) << "File > Share > Send by E-mail... opened no sheet";
    auto& share = controller->shareManager();
    auto* sheet = share.settingsSheet();
    ASSERT_TRUE(sheet && share.settingsController());
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *sheet));

    // A real click on Share.
    auto& button = share.settingsController()->shareButton();
    const Rect inWindow = button.convertRectToView(button.bounds(), nullptr);
    auto at = gtk->screenPointOfWindowPoint(*sheet, {inWindow.midX(), inWindow.midY()});
    ASSERT_TRUE(at);
    char move[96];
    // With --sync xdotool waits until the pointer has moved before it clicks; otherwise the click
    // could land at the old position.
    std::snprintf(move, sizeof move, "mousemove --sync %d %d click 1", int(at->x), int(at->y));
    ASSERT_TRUE(testsupport::xdotool(move));
    ASSERT_TRUE(gtk->runUntil([&] { return fs::exists(folder.file("arguments")); }, uitest::hangBound)) << "xdg-email never ran";
    // Checked without a further wait: the sheet has to be off the window by the time the arguments
    // are seen.
    EXPECT_EQ(window->attachedSheet(), nullptr);

    std::ifstream in(folder.file("arguments"));
    std::vector<std::string> handed;
    for (std::string line; std::getline(in, line);)
        handed.push_back(line);
    const std::string document = share.lastItems().documentFile;
    // The whole list is compared, so an extra, missing or reordered argument fails too.
    ASSERT_EQ(handed, (std::vector<std::string>{"--subject", "welcome", "--attach", document}));
    EXPECT_EQ(fs::path(document).filename(), "welcome.zvd");
    EXPECT_GT(fs::file_size(document), 1000u);
}


// Every document form and every picture form chosen in the sheet with the pointer: each round picks the
// forms from the sheet's pop-ups, a click on Share hands both files over, and outside tools read them. The next
// opening shows the choices made last.
TEST_F(ShareSheetGtkTest, EachDocumentAndPictureFormIsChosenInTheSheet) {
    // Only the TIFF and JPEG pictures are checked without an outside tool, by their first bytes.
    if (!testsupport::hasTool("xmllint") || !testsupport::hasTool("pdfinfo") || !testsupport::hasTool("pngcheck") ||
        !testsupport::hasTool("unzip"))
        GTEST_SKIP() << "xmllint, pdfinfo, pngcheck or unzip missing";
    testsupport::TemporaryFolder folder;
    // Set before the document opens, so that settings kept under this folder start out empty:
    // round 0 expects the picture checkbox to be off.
    testsupport::ScopedEnvironment config("XDG_CONFIG_HOME", folder.file("config"));
    fs::create_directories(folder.file("bin"));
    const std::string stub = folder.file("bin/xdg-email");
    const std::string arguments = testsupport::shellQuoted(folder.file("arguments"));
    std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << arguments << ".part\nmv "
                        << arguments << ".part " << arguments << "\n";
    fs::permissions(stub, fs::perms::owner_all);
    testsupport::ScopedEnvironment path("PATH", folder.file("bin") + ":" + std::getenv("PATH"));

    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    auto& share = controller->shareManager();
    auto click = [&](Window& sheet, View& view) {
        const Rect inWindow = view.convertRectToView(view.bounds(), nullptr);
        auto at = gtk->screenPointOfWindowPoint(sheet, {inWindow.midX(), inWindow.midY()});
        if (!at)
            return false;
        char move[96];
        std::snprintf(move, sizeof move, "mousemove --sync %d %d click 1", int(at->x), int(at->y));
        return testsupport::xdotool(move);
    };
    // Opens the pop-up with a click; once its list is up, a click picks the item.
    auto choose = [&](Window& sheet, PopUpButton& popUp, int64_t index) {
        auto item = popUp.itemAtIndex(index);
        if (!item)
            return false;
        // Made before the pop-up is clicked, because the open list runs its own loop and the entry
        // has to be clicked from within it.
        windowtest::MenuEntryClick entry(*gtk, sheet, item->title());
        const bool clicked = click(sheet, popUp);
        // The index alone would prove nothing if the pop-up already showed that item, so the
        // entry's own click is required as well.
        return clicked && gtk->runUntil([&] { return entry.clicked() && popUp.indexOfSelectedItem() == index; }, uitest::hangBound);
    };
    const char* documentExtensions[] = {"zvd", "zvdx", "zip", "xml"};
    const char* pictureExtensions[] = {"tiff", "jpg", "png", "pdf"};
    for (int64_t round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Last round's file would end the wait for the stub at once. In round 0 there is nothing
        // to remove, which is no error.
        fs::remove(folder.file("arguments"));
        ASSERT_TRUE(shareByMail(*window)) << "File > Share > Send by E-mail... opened no sheet";
        auto* sheet = share.settingsSheet();
        auto* settings = share.settingsController();
        ASSERT_TRUE(sheet && settings);
        ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *sheet));
        // The picture form runs one ahead of the document form, so four rounds cover all of both:
        // zvd with jpg, zvdx with png, zip with pdf, xml with tiff.
        const int64_t picture = (round + 1) % 4;
        if (round == 0) {
            ASSERT_EQ(settings->pictureCheckbox().state(), ControlStateValue::Off);
            ASSERT_TRUE(click(*sheet, settings->pictureCheckbox()));
            ASSERT_TRUE(gtk->runUntil([&] { return settings->fileImageActive(); }, uitest::hangBound));
        } else {
            // The choices of the round before are remembered.
            EXPECT_EQ(settings->documentPopUp().indexOfSelectedItem(), round - 1);
            // The round before chose ((round - 1) + 1) % 4, which is round % 4: round 2 finds
            // picture 2 (png) beside document 1 (zvdx).
            EXPECT_EQ(settings->picturePopUp().indexOfSelectedItem(), round % 4);
            EXPECT_EQ(settings->pictureCheckbox().state(), ControlStateValue::On);
        }
        ASSERT_TRUE(choose(*sheet, settings->documentPopUp(), round)) << "document form not chosen";
        ASSERT_TRUE(choose(*sheet, settings->picturePopUp(), picture)) << "picture form not chosen";
        EXPECT_EQ(settings->fileZVSelectedType(), round);
        EXPECT_EQ(settings->fileImgSelectedType(), picture);

        ASSERT_TRUE(click(*sheet, settings->shareButton()));
        // Not an ASSERT, so that a failure can first collect the titles of the visible windows.
        if (!gtk->runUntil([&] { return fs::exists(folder.file("arguments")); }, uitest::hangBound)) {
            std::string shown;
            for (auto& each : Application::shared().windows())
                if (each->isVisible())
                    shown += "[" + each->title() + "]";
            FAIL() << "xdg-email never ran; windows " << shown;
        }
        const auto& items = share.lastItems();
        EXPECT_EQ(fs::path(items.documentFile).extension(), std::string(".") + documentExtensions[round]);
        EXPECT_EQ(fs::path(items.pictureFile).extension(), std::string(".") + pictureExtensions[picture]);
        bool read = false;
        const std::string document = testsupport::shellQuoted(items.documentFile);
        // The xml form is parsed as plain XML, while the other three are tested as zip archives.
        const std::string output = testsupport::commandOutput(
            round == 3 ? "xmllint --noout " + document + " 2>&1" : "unzip -tq " + document + " 2>&1", &read);
        EXPECT_TRUE(read) << output;
        const std::string pictureFile = testsupport::shellQuoted(items.pictureFile);
        const std::string magic = platform::Data::contentsOfFile(items.pictureFile).string().substr(0, 4);
        switch (picture) {
        case 0:
            // The length is given because the signatures contain a zero byte, at which a plain C
            // string would end. Either TIFF byte order is accepted.
            EXPECT_TRUE(magic == std::string("II*\0", 4) || magic == std::string("MM\0*", 4));
            break;
        case 1:
            EXPECT_EQ(magic.substr(0, 3), "\xFF\xD8\xFF");
            break;
        case 2:
            testsupport::commandOutput("pngcheck -q " + pictureFile, &read);
            EXPECT_TRUE(read);
            break;
        default:
            testsupport::commandOutput("pdfinfo " + pictureFile, &read);
            EXPECT_TRUE(read);
        }
        std::ifstream in(folder.file("arguments"));
        std::string handed((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(handed.find(items.documentFile), std::string::npos);
        EXPECT_NE(handed.find(items.pictureFile), std::string::npos);
        // The next round's shareByMail is satisfied by any attached sheet, so this one must be
        // gone first.
        ASSERT_TRUE(gtk->runUntil([&] { return window->attachedSheet() == nullptr; }, uitest::hangBound));
    }
}
} // namespace
#endif
