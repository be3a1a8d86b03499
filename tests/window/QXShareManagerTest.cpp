// Sharing: the options sheet's rules and remembered options, the services per layout, and what a confirmed share
// hands to xdg-email (a stub on PATH records its arguments) or saves as copies.
#include "window/WindowTestSupport.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "support/TestSupport.h"
#include "window/QXShareManager.h"
#include "window/QXShareViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace platform;
using windowtest::OpenWindow;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty list, so a stub that never ran shows up as missing
// arguments. An argument that itself holds a line break would be read as two.
std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// Drives a share without a user: answerSheet() stores a responder for modal windows, and share()
// then starts the share and runs the loop on which the sheet is answered. The responder finds the
// sheet through manager, so manager must be set before the loop runs; share() does this, and tests
// that start a share in another way set it themselves.
class QXShareManagerTest : public ::testing::Test {
protected:
    // The sheet keeps its options in the user defaults, so they are removed before and after each
    // test; otherwise one test's choices would be the next one's starting values.
    void SetUp() override { forget(); }
    void TearDown() override {
        // The responder holds a pointer to this fixture and must not remain installed once the
        // fixture is gone.
        Application::shared().setModalResponder(nullptr);
        forget();
    }
    static void forget() {
        auto& defaults = UserDefaults::standardUserDefaults();
        defaults.removeObjectForKey(QXShareViewController::ImageSharingViewKey);
        defaults.removeObjectForKey(QXShareViewController::FileSharingViewKey);
    }
    // A stub xdg-email first on PATH: writes each argument on a line of "arguments" in the folder.
    void installStubMail(bool succeeds = true) {
        const std::string stub = folder.file("bin/xdg-email");
        fs::create_directories(folder.file("bin"));
        // The stream is a temporary that closes at the end of the statement, so the script is
        // complete before it is made executable. Looping over the quoted "$@" keeps an argument
        // with spaces on one line.
        std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                            << testsupport::shellQuoted(folder.file("arguments")) << "\nexit " << (succeeds ? 0 : 3)
                            << "\n";
        fs::permissions(stub, fs::perms::owner_all);
        // Replaces PATH as a whole: the stub's folder comes first, and the system folders stay for
        // the programs that the tests call. A scope already held is ended before the new one
        // begins.
        path.emplace("PATH", folder.file("bin") + ":/usr/bin:/bin");
    }
    // Confirms the sheet with the options set by `choose`, answering alerts and save panels as given.
    void answerSheet(std::function<void(QXShareViewController&)> choose, int64_t code = QXShareViewController::ShareTag,
                     std::string savedPath = {}, int64_t alertAnswer = AlertFirstButtonReturn) {
        // The answers are captured by copy because the responder is called long after
        // answerSheet() has returned.
        Application::shared().setModalResponder([=, this](Window& window) -> std::optional<int64_t> {
            if (auto* save = dynamic_cast<SavePanel*>(&window)) {
                // Without a path to save to, the panel is cancelled.
                if (savedPath.empty())
                    return ModalResponseCancel;
                save->setURL(savedPath);
                return ModalResponseOK;
            }
            // Alerts are recorded before they are answered, so a test can check both their wording
            // and that none appeared.
            if (auto* alert = Alert::alertOfWindow(window)) {
                alerts.push_back(alert->messageText());
                return alertAnswer;
            }
            // The sheet ends through its own buttons, as a click would.
            if (auto* settings = manager->settingsController(); settings && &window == manager->settingsSheet()) {
                choose(*settings);
                (code == QXShareViewController::ShareTag ? settings->shareButton() : settings->cancelButton())
                    .performClick();
            }
            // No code is returned here, for the sheet or for any other window; the click above is
            // what ends the sheet.
            return std::nullopt;
        });
    }
    void share(OpenWindow& open, const std::string& service) {
        // Set before the share starts, because the responder looks up the sheet through it.
        manager = &open.controller->shareManager();
        open.controller->shareDocument(service);
        // The sheet is answered while the loop runs, so the outcome can be read after this
        // returns.
        RunLoop::main().runUntilIdle();
    }

    testsupport::TemporaryFolder folder;
    // Declared after the folder and therefore destroyed first: PATH is restored before the folder
    // it points into is removed.
    std::optional<testsupport::ScopedEnvironment> path;
    // Not owned. It points into the open window, or to a manager local to a test, and is valid
    // only while that exists.
    QXShareManager* manager = nullptr;
    std::vector<std::string> alerts;
};

TEST_F(QXShareManagerTest, TheSheetStartsFromTheDefaultsAndKeepsOneFileKindOn) {
    QXShareViewController settings;
    EXPECT_TRUE(settings.fileZVActive());
    EXPECT_FALSE(settings.fileImageActive());
    EXPECT_EQ(settings.fileZVSelectedType(), 0);
    EXPECT_EQ(settings.fileImgSelectedType(), 1);
    EXPECT_EQ(settings.fileImgQuality(), 80);
    EXPECT_TRUE(settings.includeBranchConnections() && settings.includeFloatingPictures() &&
                settings.includeFloatingComments() && settings.includeObjectIndicator() &&
                settings.includeCommentIndicator());

    // Turning the document off while the picture is off turns the picture on, and the other way round.
    settings.setFileZVActive(false);
    EXPECT_TRUE(settings.fileImageActive());
    EXPECT_EQ(settings.pictureCheckbox().state(), ControlStateValue::On);
    settings.setFileImageActive(false);
    EXPECT_TRUE(settings.fileZVActive());
    EXPECT_EQ(settings.documentCheckbox().state(), ControlStateValue::On);

    // A click on the document check box goes through the same rule.
    settings.setFileImageActive(false);
    settings.documentCheckbox().performClick();
    EXPECT_FALSE(settings.fileZVActive());
    EXPECT_TRUE(settings.fileImageActive());
    // Each format menu is enabled only while its kind of file is on, so the click has to switch
    // both menus along with the check boxes.
    EXPECT_FALSE(settings.documentPopUp().isEnabled());
    EXPECT_TRUE(settings.picturePopUp().isEnabled());

    // Both stored off (a hand-edited file) read as the document on.
    UserDefaults::standardUserDefaults().setObjectForKey(
        PropertyValue(PropertyValue::Dictionary{{"fileZVActive", false}, {"fileImageActive", false}}),
        QXShareViewController::FileSharingViewKey);
    // The stored options are read on construction, so a second controller is needed to see the
    // values just written.
    QXShareViewController stored;
    EXPECT_TRUE(stored.fileZVActive());
    EXPECT_FALSE(stored.fileImageActive());
}

TEST_F(QXShareManagerTest, TheQualityControlIsOnlyForJPEG) {
    QXShareViewController settings;
    // The picture is off by default; it is turned on first so that the slider's state depends on
    // the format alone.
    settings.setFileImageActive(true);
    const struct {
        int64_t form;
        const char* extension;
        bool quality;
    } cases[] = {{0, "tiff", false}, {1, "jpg", true}, {2, "png", false}, {3, "pdf", false}};
    for (const auto& c : cases) {
        settings.setFileImgSelectedType(c.form);
        EXPECT_EQ(settings.isImgTypeSupportQuality(), c.quality) << c.form;
        EXPECT_EQ(settings.qualitySlider().isEnabled(), c.quality) << c.form;
        EXPECT_EQ(QXShareViewController::pictureExtension(c.form), c.extension);
    }
    // The position in this list is the form number that the sheet remembers, so changing the order
    // would give stored options another meaning.
    const char* documents[] = {"zvd", "zvdx", "zip", "xml"};
    for (int64_t form = 0; form < 4; ++form)
        EXPECT_EQ(QXShareViewController::documentExtension(form), documents[form]);
}

TEST_F(QXShareManagerTest, TheKindChoosesTheViewAndTheTitle) {
    QXShareViewController settings;
    settings.setType(QXShareManager::QXShareFileType);
    settings.setService(QXShareManager::MailService);
    // The type chooses between the two option views, while the title depends on type and service
    // together.
    EXPECT_EQ(settings.view(), settings.fileView());
    EXPECT_EQ(settings.titleField().stringValue(), "Send via E-mail");
    settings.setType(QXShareManager::QXShareImageType);
    settings.setImageSize({1001, 333});
    // Half of 1001 by 333 is 500.5 by 166.5, and both sides are rounded down, to 500 and 166.
    settings.setImageScale(50);
    EXPECT_EQ(settings.view(), settings.imageView());
    EXPECT_EQ(settings.titleField().stringValue(), "Send as Image to E-mail");
    settings.setService(QXShareManager::SaveCopyService);
    EXPECT_EQ(settings.titleField().stringValue(), "Save a Copy as Image");
    EXPECT_EQ(settings.imageWidth(), 500);
    EXPECT_EQ(settings.imageHeight(), 166);
}

TEST_F(QXShareManagerTest, ServicesFollowTheLayout) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto& share = controller.shareManager();
    const struct {
        int layout;
        std::vector<std::string> kinds;
    } cases[] = {{QXLayoutMindMap, {QXShareManager::QXShareFileType, QXShareManager::QXShareImageType}},
                 {QXLayoutOutline, {QXShareManager::QXShareFileType}},
                 {QXLayoutGantt, {QXShareManager::QXShareFileType}},
                 {QXLayoutPrint, {QXShareManager::QXShareFileType}}};
    // One manager serves all the cases, so the kinds have to follow each change of layout; the
    // services stay the same throughout.
    for (const auto& c : cases) {
        controller.setDocumentLayout(c.layout);
        EXPECT_EQ(share.allowTypes(), c.kinds) << c.layout;
        EXPECT_EQ(share.services(),
                  (std::vector<std::string>{QXShareManager::MailService, QXShareManager::SaveCopyService}));
    }
    // An image alone can be mailed but is not offered as a saved copy.
    EXPECT_EQ(share.servicesForTypes({QXShareManager::QXShareImageType}),
              std::vector<std::string>{QXShareManager::MailService});
    auto menu = share.menuShareTo();
    ASSERT_EQ(menu->numberOfItems(), 2);
    // The item carries its service as the represented object, which is how the single action
    // shareDocument: knows what was chosen; the tag is the item's position.
    EXPECT_EQ(menu->itemAtIndex(1)->representedObject().stringValue(), QXShareManager::SaveCopyService);
    EXPECT_EQ(menu->itemAtIndex(1)->tag(), 1);
    EXPECT_EQ(menu->itemAtIndex(1)->action(), "shareDocument:");
    // The menu is the window's one menu: asked again, the same menu with the same items.
    const auto first = menu->itemAtIndex(0);
    // Compares the objects themselves, so a rebuilt menu with equal items would fail.
    EXPECT_EQ(share.menuShareTo(), menu);
    EXPECT_EQ(share.menuShareTo()->itemAtIndex(0), first);
}

// The share menu's item (File > Share) gets the window's share menu when it is validated, and is greyed with its
// services in the print layout.
TEST_F(QXShareManagerTest, ValidationPutsTheWindowsMenuUnderTheShareItem) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto item = std::make_shared<MenuItem>("Share", "shareDocument:");
    // The window recognises the share item by this tag, not by its title or action, which its
    // service items share.
    item->setTag(QXShareManager::ShareMenuItemTag);
    item->setSubmenu(std::make_shared<Menu>("Share"));
    // The mind map comes again after the print layout to show that a greyed item recovers.
    for (int layout : {QXLayoutMindMap, QXLayoutOutline, QXLayoutPrint, QXLayoutMindMap}) {
        SCOPED_TRACE(layout);
        controller.setDocumentLayout(layout);
        const bool enabled = controller.validateMenuItem(*item);
        EXPECT_EQ(enabled, layout != QXLayoutPrint);
        if (!enabled)
            continue;
        // Validation has a side effect: it swaps the empty submenu made above for the window's
        // own.
        EXPECT_EQ(item->submenu(), controller.shareManager().menuShareTo());
        ASSERT_EQ(item->submenu()->numberOfItems(), 2);
        for (int64_t i = 0; i < 2; ++i)
            EXPECT_TRUE(controller.validateMenuItem(*item->submenu()->itemAtIndex(i)));
    }
    // The item still has the window's menu from the last enabled round, so a service item can be
    // checked in the print layout as well.
    controller.setDocumentLayout(QXLayoutPrint);
    EXPECT_FALSE(controller.validateMenuItem(*item->submenu()->itemAtIndex(0)));
}

// The toolbar's Share button carries no service: it offers the services' menu, whose item opens the sheet.
TEST_F(QXShareManagerTest, TheToolbarButtonOffersTheServices) {
    OpenWindow open;
    manager = &open.controller->shareManager();
    std::vector<std::string> offered;
    // Notes the services offered and picks the second item, Save a Copy. It refers to a local
    // list, so it is removed again right after the action.
    Application::shared().setMenuResponder([&offered](const Menu& menu) -> int64_t {
        for (int64_t i = 0; i < menu.numberOfItems(); ++i)
            offered.push_back(menu.itemAtIndex(i)->representedObject().stringValue());
        return 1;
    });
    answerSheet([](QXShareViewController&) {}, QXShareViewController::CancelTag);
    // Sent without a sender, so there is no service to read and the menu has to be offered.
    EXPECT_TRUE(open.controller->tryToPerform("shareDocument:", nullptr));
    Application::shared().setMenuResponder(nullptr);
    EXPECT_EQ(offered, (std::vector<std::string>{QXShareManager::MailService, QXShareManager::SaveCopyService}));
    // The sheet is still up here because the prepared cancel is delivered only when the run loop
    // runs, further down.
    ASSERT_TRUE(open.controller->window()->attachedSheet());
    // Titled by what it does, over its options and in its title bar, without the menu item's dots.
    EXPECT_EQ(manager->settingsController()->titleField().stringValue(), "Save a Copy");
    EXPECT_EQ(open.controller->window()->attachedSheet()->title(), "Save a Copy");
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(open.controller->window()->attachedSheet(), nullptr);
}

TEST_F(QXShareManagerTest, CancellingSharesNothingButRemembersTheOptions) {
    installStubMail();
    OpenWindow open;
    // The default is 1, so finding 2 afterwards shows that the cancelled sheet stored its options.
    answerSheet([](QXShareViewController& settings) { settings.setFileImgSelectedType(2); },
                QXShareViewController::CancelTag);
    share(open, QXShareManager::MailService);
    // The stub creates this file whenever it runs, so its absence means that nothing was mailed.
    EXPECT_FALSE(fs::exists(folder.file("arguments")));
    EXPECT_EQ(open.controller->window()->attachedSheet(), nullptr);
    EXPECT_EQ(QXShareViewController::settingsForFileView().at("fileImgSelectedType").integerValue(), 2);

    // Closing the sheet from its title bar is a cancel too: the window is free for the next share.
    Application::shared().setModalResponder(nullptr);
    // With no responder installed the sheet stays open, and the test can close it by hand.
    share(open, QXShareManager::SaveCopyService);
    auto* sheet = manager->settingsSheet();
    ASSERT_TRUE(sheet);
    // Differs from the 2 stored by the first cancel, so the value read back must come from this
    // one.
    manager->settingsController()->setFileImgSelectedType(3);
    sheet->performClose();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(open.controller->window()->attachedSheet(), nullptr);
    EXPECT_EQ(manager->settingsSheet(), nullptr);
    EXPECT_EQ(QXShareViewController::settingsForFileView().at("fileImgSelectedType").integerValue(), 3);
    EXPECT_FALSE(fs::exists(folder.file("arguments")));
}

// Each document form with a picture format: both files exist, outside tools read them, and xdg-email gets the
// name as subject and the two files in that order.
TEST_F(QXShareManagerTest, MailGetsTheDocumentAndThePictureInEachForm) {
    if (!testsupport::hasTool("unzip") || !testsupport::hasTool("xmllint") || !testsupport::hasTool("pdfinfo") ||
        !testsupport::hasTool("gdk-pixbuf-thumbnailer"))
        GTEST_SKIP() << "unzip, xmllint, pdfinfo or gdk-pixbuf-thumbnailer missing";
    // From here on PATH holds just the stub's folder, /usr/bin and /bin, so the checking tools
    // have to be found there too.
    installStubMail();
    const struct {
        int64_t document;
        int64_t picture;
        const char* documentCheck;
        const char* pictureCheck;
    } cases[] = {{0, 0, "unzip -tq", "gdk-pixbuf-thumbnailer -s 32"},
                 {1, 1, "unzip -tq", "gdk-pixbuf-thumbnailer -s 32"},
                 {2, 2, "unzip -tq", "gdk-pixbuf-thumbnailer -s 32"},
                 {3, 3, "xmllint --noout", "pdfinfo"}};
    OpenWindow open;
    std::string previous;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        // Refers to the case of the current round and is replaced at the start of the next, before
        // that reference could be used again.
        answerSheet([&](QXShareViewController& settings) {
            // The options last from round to round, so both kinds are switched on explicitly each
            // time.
            settings.setFileImageActive(true);
            settings.setFileZVActive(true);
            settings.setFileZVSelectedType(c.document);
            settings.setFileImgSelectedType(c.picture);
        });
        // Removes the previous round's record, so a stub that did not run cannot pass on old
        // arguments.
        fs::remove(folder.file("arguments"));
        share(open, QXShareManager::MailService);
        // The streamed part is evaluated only when the check fails, so front() is not reached on
        // an empty list.
        EXPECT_TRUE(alerts.empty()) << alerts.front();
        const auto& items = manager->lastItems();
        const auto arguments = lines(folder.file("arguments"));
        ASSERT_EQ(arguments, (std::vector<std::string>{"--subject", "welcome", "--attach", items.documentFile,
                                                       "--attach", items.pictureFile}));
        EXPECT_EQ(fs::path(items.documentFile).filename(),
                  "welcome." + QXShareViewController::documentExtension(c.document));
        EXPECT_EQ(fs::path(items.pictureFile).filename(),
                  "welcome." + QXShareViewController::pictureExtension(c.picture));
        // The files lie in a folder only the user may enter.
        struct stat info {};
        ASSERT_EQ(stat(manager->temporaryFolder().c_str(), &info), 0);
        // The mask keeps the permission bits and drops the file type that st_mode also holds.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        bool read = false;
        std::string output = testsupport::commandOutput(
            std::string(c.documentCheck) + " " + testsupport::shellQuoted(items.documentFile) + " 2>&1", &read);
        EXPECT_TRUE(read) << output;
        const std::string thumbnail = folder.file("thumbnail.png");
        // The thumbnailer needs a file to write to, while pdfinfo takes the picture alone.
        const std::string pictureCheck = std::string(c.pictureCheck) + " " +
                                         testsupport::shellQuoted(items.pictureFile) +
                                         (c.picture == 3 ? "" : " " + testsupport::shellQuoted(thumbnail));
        output = testsupport::commandOutput(pictureCheck + " 2>&1", &read);
        EXPECT_TRUE(read) << output;
        // The next share removes the folder of this one.
        EXPECT_TRUE(previous.empty() || !fs::exists(previous)) << previous;
        previous = manager->temporaryFolder();
    }
}

// The name of an untitled map is its first branch's title: it names the files only once made safe, and the
// private folder goes with its manager.
TEST_F(QXShareManagerTest, ADocumentNameIsMadeSafeForAFileName) {
    installStubMail();
    // An empty path opens a window without a document file, so its name comes from the first root
    // branch, inserted below at index 0.
    OpenWindow open("");
    auto* node = open.controller->documentNode();
    ASSERT_TRUE(node);
    auto root = std::make_shared<QXBranchNode>();
    root->setTitle("../../.hidden/evil name");
    node->insertRootBranchAtIndex(root, 0);
    std::string temporary;
    {
        // A manager of its own, in a block of its own, lets the test watch what its destruction
        // does to the temporary folder.
        QXShareManager own(*open.controller);
        manager = &own;
        answerSheet([](QXShareViewController&) {});
        // Called directly, because shareDocument() would go through the window's manager and the
        // responder would not find this sheet.
        own.showSettingsPanelForService(QXShareManager::MailService);
        RunLoop::main().runUntilIdle();
        const auto& items = own.lastItems();
        ASSERT_FALSE(items.documentFile.empty());
        temporary = own.temporaryFolder();
        EXPECT_EQ(fs::path(items.documentFile).parent_path(), temporary);
        // The slashes and the leading dots are gone, which leaves the file directly in the
        // temporary folder; the space is kept.
        EXPECT_EQ(fs::path(items.documentFile).filename(), "hiddenevil name.zvd");
        // Index 1 is the value after --subject. The subject is not a path, so the title is passed
        // unchanged.
        EXPECT_EQ(lines(folder.file("arguments")).at(1), "../../.hidden/evil name");
    }
    // An empty name would also fail here, so the check cannot pass without a folder having
    // existed.
    EXPECT_FALSE(temporary.empty() || fs::exists(temporary));
}

// Without a mail program the files can be saved instead; the copy is the shared file and the folder goes.
TEST_F(QXShareManagerTest, WithoutAMailProgramTheFilesAreSavedInstead) {
    // This folder is never created, so no mail program can be found.
    path.emplace("PATH", folder.file("nothing-here"));
    OpenWindow open;
    const std::string saved = folder.file("copy.zvd");
    // The alert gets its first button, the default answer, which leads to the save panel; that
    // panel then receives this path.
    answerSheet([](QXShareViewController&) {}, QXShareViewController::ShareTag, saved);
    share(open, QXShareManager::MailService);
    ASSERT_EQ(alerts, std::vector<std::string>{"The mail program could not be started."});
    ASSERT_TRUE(fs::exists(saved));
    // Restores the usual PATH, without which unzip would not be found either.
    path.reset();
    bool read = false;
    testsupport::commandOutput("unzip -tq " + testsupport::shellQuoted(saved), &read);
    EXPECT_TRUE(read);
    // After saving, the manager has forgotten the folder as well as removed it; lastItems() still
    // names the old files, which the next check uses.
    EXPECT_TRUE(manager->temporaryFolder().empty());
    EXPECT_FALSE(fs::exists(fs::path(manager->lastItems().documentFile).parent_path()));
}

TEST_F(QXShareManagerTest, SaveACopyWritesEachChosenFile) {
    OpenWindow open;
    // Both save panels get the same name without an extension, so the files stay apart only
    // through the extensions added to it.
    answerSheet(
        [](QXShareViewController& settings) {
            settings.setFileZVSelectedType(3);
            settings.setFileImageActive(true);
            settings.setFileImgSelectedType(2);
        },
        QXShareViewController::ShareTag, folder.file("saved"));
    share(open, QXShareManager::SaveCopyService);
    EXPECT_TRUE(alerts.empty());
    // Each panel adds its file's extension to the name chosen.
    bool read = false;
    const std::string lint = testsupport::commandOutput(
        "xmllint --noout " + testsupport::shellQuoted(folder.file("saved.xml")) + " 2>&1", &read);
    EXPECT_TRUE(read) << lint;
    std::ifstream in(folder.file("saved.png"), std::ios::binary);
    // A PNG starts with a byte that is not text, followed by the letters PNG, so the comparison
    // begins at the second byte. If the file is missing, the zeros remain and the check fails.
    char signature[4] = {};
    in.read(signature, 4);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_TRUE(manager->temporaryFolder().empty());
}

} // namespace
