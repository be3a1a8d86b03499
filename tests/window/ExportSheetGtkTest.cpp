// The export sheet of a document window opened as the application opens files, on a virtual X display under a window
// manager (run by run-under-xvfb.sh with PLEXMORA_WM=openbox): Ctrl+E opens it over the document window, a real click
// picks the picture type and another exports, the file chooser takes the typed path and the alert after it a click;
// pdfinfo reads the file written.
// The same for a web site: the HTML type, a template chosen with the pointer, xmllint reads the start page.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "importexport/ExportOptions.h"
#include "importexport/QXExportTypes.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Workspace.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "window/QXExportPanelController.h"
#include "window/QXHTMLExportPane.h"
#include "htmlexport/QXEHTPlacementView.h"
#include "htmlexport/QXHTMLExportViewController.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

using namespace platform;

namespace {

class ExportSheetGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    void SetUp() override {
        DocumentWindowGtkTest::SetUp();
        // What the desktop would open after an export (the written file, the site's start page) stays shut.
        Workspace::shared().setOpener([](const std::string&) { return true; });
    }
    void TearDown() override {
        Workspace::shared().setOpener(nullptr);
        DocumentWindowGtkTest::TearDown();
    }
    // A copy of the welcome map opened as the application opens files, with its menu bar.
    QXWindowController* openMap() { return open(maps.path().string(), "examples/welcome.zvd"); }
    // Clicks the middle of a view's rectangle on the screen.
    bool click(Window& window, const View& view, Rect rect) {
        const Rect inWindow = view.convertRectToView(rect, nullptr);
        auto at = gtk->screenPointOfWindowPoint(window, {inWindow.midX(), inWindow.midY()});
        return at && clickOnScreen(*at);
    }
    // Clicks the sheet's "Export..." and answers what follows as the user does: the file chooser, once up with the
    // keys, gets the path typed over the name it offers and Return; a site's chooser of a folder for the attached
    // resources is left with Escape; the alert that tells the export is done gets a click on No. Whether all came.
    ::testing::AssertionResult exportTo(QXExportPanelController& sheet, const std::string& path) {
        const std::string save = "Save", resources = "Choose folder for extracting the attached resources";
        auto chooserWithKeys = [&](const std::string& title) {
            return gtk->fileNamesListedInChooser(title).has_value() && uitest::activeWindowIs(title);
        };
        bool resourcesLeft = false;
        windowtest::SettledPoint alertStill;
        windowtest::TimedSteps steps(
            {{"the file chooser shows with the keys", [&] { return chooserWithKeys(save); }},
             {"the path typed and Return pressed",
              [&] {
                  return testsupport::xdotool("key --clearmodifiers ctrl+a") &&
                         testsupport::xdotool("type --delay 20 " + testsupport::shellQuoted(path)) &&
                         testsupport::xdotool("key Return");
              }},
             {"the file chooser gone", [&] { return !gtk->fileNamesListedInChooser(save); }},
             {"the export's alert answered No",
              [&] {
                  if (!resourcesLeft && chooserWithKeys(resources))
                      resourcesLeft = testsupport::xdotool("key Escape");
                  auto* alert = Application::shared().modalWindow();
                  if (!alert || !Alert::alertOfWindow(*alert) || gtk->paintedFrames(*alert) == 0 ||
                      !gtk->hasInputFocus(*alert))
                      return false;
                  auto* no = windowtest::shownButton(*alert, localizedString("No"));
                  auto at = no ? alertStill(windowtest::screenPointOfView(*gtk, *no)) : std::nullopt;
                  return at && clickOnScreen(*at);
              }}},
            90, [] {
                if (Application::shared().modalWindow())
                    Application::shared().stopModalWithCode(ModalResponseAbort);
                else
                    testsupport::xdotool("key Escape");
            });
        if (!click(*sheet.exportPanel(), *sheet.nextButton(), sheet.nextButton()->bounds()))
            return ::testing::AssertionFailure() << "no Export... to click";
        if (!gtk->runUntil([&] { return steps.done() && !Application::shared().modalWindow(); }, 120))
            return ::testing::AssertionFailure() << "the export stopped at: " << steps.pending();
        return ::testing::AssertionSuccess();
    }
    testsupport::TemporaryFolder maps;
    // Presses Ctrl+E on the window once it has the keys; the sheet once it is on the screen, else null.
    QXExportPanelController* openSheetWithCtrlE(QXWindowController& controller) {
        auto window = controller.window();
        if (!windowtest::waitUntilShown(*gtk, *window) || !uitest::waitUntilKeysReach(*gtk, *window) ||
            !testsupport::xdotool("key --clearmodifiers ctrl+e") ||
            !gtk->runUntil([&] { return window->attachedSheet() != nullptr; }, uitest::hangBound))
            return nullptr;
        auto& sheet = controller.exportPanelController();
        auto panel = sheet.exportPanel();
        if (!windowtest::waitUntilShown(*gtk, *panel))
            return nullptr;
        return &sheet;
    }
    // Sends the keys with xdotool and waits until the document window and its sheet have received the `presses` key
    // presses they make (modifiers too) and handled them.
    bool keysArrived(Window& window, Window& sheet, const std::string& keys, uint64_t presses) {
        const auto received = [&] { return gtk->keyPressesReceived(window) + gtk->keyPressesReceived(sheet); };
        const uint64_t before = received();
        if (!testsupport::xdotool("key --clearmodifiers " + keys) ||
            !gtk->runUntil([&] { return received() >= before + presses; }, uitest::hangBound))
            return false;
        platform::RunLoop::main().runUntilIdle();
        return true;
    }
    // Clicks the sheet's button of an export type.
    bool clickType(QXExportPanelController& sheet, int64_t type) {
        auto matrix = sheet.toolMatrix();
        for (int64_t i = 0; matrix && i < matrix->numberOfColumns(); ++i)
            if (matrix->cellAtRowColumn(0, i)->tag() == type)
                return click(*sheet.exportPanel(), *matrix, matrix->cellFrameAtRowColumn(0, i));
        return false;
    }
};

TEST_F(ExportSheetGtkTest, CtrlEOpensTheSheetAndAClickedTypeExports) {
    if (!testsupport::hasTool("pdfinfo"))
        GTEST_SKIP() << "pdfinfo missing";
    testsupport::TemporaryFolder folder;
    auto* map = openMap();
    ASSERT_TRUE(map);
    auto& controller = *map;
    auto window = controller.window();
    // The picture set writes PDF, which pdfinfo reads.
    controller.documentNode()->optionsForName("export.picture") = pictureExportOptions();
    controller.documentNode()->optionsForName("export.picture")[kPictureExport_PictureFormat] = int64_t(3);
    controller.documentNode()->optionsForName("export")[ExportLastViewKey] = int64_t(QXExportTypes::RTF);

    // Ctrl+E on the focused window opens the sheet on the type used last.
    auto* opened = openSheetWithCtrlE(controller);
    ASSERT_TRUE(opened) << "no sheet for Ctrl+E";
    auto& sheet = *opened;
    auto panel = sheet.exportPanel();
    EXPECT_EQ(sheet.exportType(), QXExportTypes::RTF);

    // A click on the Picture button shows its pane.
    ASSERT_TRUE(clickType(sheet, QXExportTypes::Picture));
    ASSERT_TRUE(gtk->runUntil([&] { return sheet.exportType() == QXExportTypes::Picture; }, uitest::hangBound));
    EXPECT_TRUE(sheet.pictureViewController());

    // A click on "Export..." writes the picture.
    ASSERT_TRUE(exportTo(sheet, folder.file("map.pdf")));
    const std::string pdf = folder.file("map.pdf");
    ASSERT_TRUE(gtk->runUntil([&] { return std::filesystem::exists(pdf) && !sheet.isExporting(); }, uitest::hangBound));
    bool read = false;
    const std::string info = testsupport::commandOutput("pdfinfo " + testsupport::shellQuoted(pdf), &read);
    EXPECT_TRUE(read) << info;
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
    EXPECT_EQ(window->attachedSheet(), nullptr);
    EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(controller); }, uitest::hangBound)) << "the keys are not back in the map";
}

TEST_F(ExportSheetGtkTest, AWebSiteWithATemplateChosenByThePointer) {
    if (!testsupport::hasTool("xmllint"))
        GTEST_SKIP() << "xmllint missing";
    testsupport::TemporaryFolder folder;
    auto* map = openMap();
    ASSERT_TRUE(map);
    auto& controller = *map;
    auto window = controller.window();
    controller.documentNode()->optionsForName("export")[ExportLastViewKey] = int64_t(QXExportTypes::RTF);
    auto* opened = openSheetWithCtrlE(controller);
    ASSERT_TRUE(opened) << "no sheet for Ctrl+E";
    auto& sheet = *opened;
    auto panel = sheet.exportPanel();

    // The HTML button shows the site pane with the thumbnails of its templates.
    ASSERT_TRUE(clickType(sheet, QXExportTypes::HTML));
    ASSERT_TRUE(gtk->runUntil([&] { return sheet.exportType() == QXExportTypes::HTML; }, uitest::hangBound));
    auto* pane = dynamic_cast<QXHTMLExportPane*>(sheet.htmlViewController());
    ASSERT_TRUE(pane && pane->templateGrid());
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *panel));

    // A click on a template other than the chosen one chooses it.
    auto* templates = pane->templateGrid();
    const auto& shown = pane->sitePane().currentTemplates();
    ASSERT_GT(shown.size(), 1u);
    const int64_t wanted = pane->sitePane().selectedTemplateIndex() == 0 ? 1 : 0;
    ASSERT_TRUE(click(*panel, *templates, templates->rectAtItemIndex(size_t(wanted))));
    ASSERT_TRUE(gtk->runUntil([&] { return pane->sitePane().selectedTemplateIndex() == wanted; }, uitest::hangBound))
        << "the template was not chosen";
    const std::string chosen = shown[size_t(wanted)].templateName;

    // "Export..." writes the site into the folder named like the file.
    ASSERT_TRUE(exportTo(sheet, folder.file("site.html")));
    const std::string index = folder.file("site/index.htm");
    ASSERT_TRUE(gtk->runUntil([&] { return std::filesystem::exists(index) && !sheet.isExporting(); }, uitest::hangBound))
        << "no site written";
    bool read = false;
    const std::string lint =
        testsupport::commandOutput("xmllint --html --noout " + testsupport::shellQuoted(index) + " 2>&1", &read);
    EXPECT_TRUE(read) << lint;
    const auto& html = controller.documentNode()->optionsForName("export.html");
    const auto name = html.find("HTMLExportOption_TemplateFilePath");
    ASSERT_NE(name, html.end());
    EXPECT_EQ(name->second.stringValue(), chosen);
    EXPECT_EQ(window->attachedSheet(), nullptr);
}

// Ctrl+E pressed again while the sheet is up leaves that sheet as it is. The sheet closed with a click on its title
// bar's close button is a cancel: nothing is written, the document window takes keys again and
// Ctrl+E opens the sheet anew.
TEST_F(ExportSheetGtkTest, CtrlEAgainKeepsTheSheetAndItsTitleBarClosesIt) {
    testsupport::TemporaryFolder folder;
    auto* map = openMap();
    ASSERT_TRUE(map);
    auto& controller = *map;
    auto window = controller.window();
    auto* opened = openSheetWithCtrlE(controller);
    ASSERT_TRUE(opened) << "no sheet for Ctrl+E";
    auto panel = opened->exportPanel();
    ASSERT_TRUE(keysArrived(*window, *panel, "ctrl+e", 2)) << "Ctrl+E never arrived";
    EXPECT_EQ(&controller.exportPanelController(), opened);
    EXPECT_TRUE(opened->isExporting());
    EXPECT_EQ(window->attachedSheet(), panel.get());

    ASSERT_TRUE(windowtest::clickTitleBarCloseButton(*gtk, *panel));
    ASSERT_TRUE(gtk->runUntil([&] { return window->attachedSheet() == nullptr; }, uitest::hangBound)) << "the sheet still blocks";
    EXPECT_FALSE(opened->isExporting());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    // Each opening makes the sheet anew.
    auto* reopened = openSheetWithCtrlE(controller);
    ASSERT_TRUE(reopened) << "the window took no keys after the sheet closed";
    EXPECT_EQ(window->attachedSheet(), reopened->exportPanel().get());
    EXPECT_TRUE(reopened->isExporting());
    auto* cancel = windowtest::shownButton(*reopened->exportPanel(), localizedString("Cancel"));
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(clickView(*cancel));
    EXPECT_TRUE(gtk->runUntil([&] { return window->attachedSheet() == nullptr; }, uitest::hangBound)) << "Cancel left the sheet up";
    EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(controller); }, uitest::hangBound)) << "the keys are not back in the map";
}

// The sheet takes the keys: Ctrl+Z and Delete pressed on it leave the document window's map alone, Escape cancels the
// sheet, and then Ctrl+Z undoes in the window again.
TEST_F(ExportSheetGtkTest, KeysPressedOnTheSheetStayOffTheWindowUnderIt) {
    testsupport::TemporaryFolder folder;
    auto* map = openMap();
    ASSERT_TRUE(map);
    auto& controller = *map;
    auto window = controller.window();
    auto root = controller.documentNode()->rootBranches().front();
    ASSERT_GE(root->branches().size(), 2u);
    const size_t count = root->branches().size();
    // A main branch clicked and deleted with the Delete key; the next one clicked stays selected under the sheet.
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *window));
    const auto selects = [&](const std::shared_ptr<QXBranchNode>& branch) {
        return windowtest::clickBranch(*gtk, controller, branch.get()) && gtk->runUntil(
                   [&] {
                       auto selection = controller.selection();
                       return selection && selection->allBranches() == std::vector{branch} &&
                              gtk->hasInputFocus(*window);
                   },
                   5);
    };
    ASSERT_TRUE(selects(root->branches().front())) << "the click did not select the branch";
    ASSERT_TRUE(testsupport::xdotool("key Delete"));
    ASSERT_TRUE(gtk->runUntil([&] { return root->branches().size() == count - 1; }, uitest::hangBound)) << "Delete kept the branch";
    ASSERT_TRUE(windowtest::waitUntilUndoable(*gtk, *window, *map->qxDocument()));
    ASSERT_TRUE(selects(root->branches().front())) << "the click did not select the branch";

    auto* opened = openSheetWithCtrlE(controller);
    ASSERT_TRUE(opened) << "no sheet for Ctrl+E";
    auto panel = opened->exportPanel();
    ASSERT_TRUE(keysArrived(*window, *panel, "ctrl+z Delete", 3)) << "Ctrl+Z and Delete never arrived";
    EXPECT_EQ(root->branches().size(), count - 1) << "a key reached the map under the sheet";
    EXPECT_EQ(window->attachedSheet(), panel.get());

    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers Escape"));
    ASSERT_TRUE(gtk->runUntil([&] { return window->attachedSheet() == nullptr; }, uitest::hangBound)) << "Escape left the sheet up";
    EXPECT_FALSE(opened->isExporting());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    // The keys are back in the window.
    ASSERT_TRUE(uitest::waitUntilKeysReach(*gtk, *window)) << "the window did not take the keys back from the sheet";
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+z"));
    EXPECT_TRUE(gtk->runUntil([&] { return root->branches().size() == count; }, uitest::hangBound)) << "Ctrl+Z did not undo";
}


// The site pane under a window manager, reached the user's way: Ctrl+E, the HTML button, the pane's tabs, fields,
// thumbnails and the branch outline clicked and typed into.
class HTMLPaneGtkTest : public ExportSheetGtkTest {
protected:
    testsupport::TemporaryFolder folder;
    testsupport::ScopedEnvironment data{"XDG_DATA_HOME", folder.file("data")};
    testsupport::ScopedEnvironment temporary{"TMPDIR", folder.file("tmp")};

    HTMLPaneGtkTest() { std::filesystem::create_directories(folder.file("tmp")); }
    // Opens the sheet with Ctrl+E and clicks the HTML button; the pane once it shows.
    QXHTMLExportPane* openPane(QXWindowController& controller) {
        auto* sheet = openSheetWithCtrlE(controller);
        if (!sheet || !clickType(*sheet, QXExportTypes::HTML) ||
            !gtk->runUntil([&] { return sheet->exportType() == QXExportTypes::HTML; }, uitest::hangBound) ||
            !windowtest::waitUntilRepainted(*gtk, *sheet->exportPanel()))
            return nullptr;
        return dynamic_cast<QXHTMLExportPane*>(sheet->htmlViewController());
    }
    bool clickTab(QXHTMLExportPane& pane, QXHTMLExportPane::Tab tab) {
        auto* tabs = pane.tabControl();
        auto panel = pane.exportView()->window();
        return panel && click(*panel, *tabs, tabs->rectForSegment(tab)) &&
               gtk->runUntil([&] { return pane.selectedTab() == tab; }, uitest::hangBound);
    }
    // Clicks into a text field, types the text once the field is being edited and leaves the field with Tab.
    bool typeInto(QXHTMLExportPane& pane, platform::View& view, const std::string& text) {
        auto panel = pane.exportView()->window();
        auto* field = dynamic_cast<platform::TextField*>(&view);
        if (!panel || !field || !click(*panel, *field, field->bounds()) ||
            !gtk->runUntil([&] { return field->currentEditor() != nullptr && gtk->hasInputFocus(*panel); }, uitest::hangBound))
            return false;
        if (!testsupport::xdotool("type --delay 30 " + testsupport::shellQuoted(text)) ||
            !testsupport::xdotool("key Tab"))
            return false;
        return gtk->runUntil(
            [&] { return field->currentEditor() == nullptr && field->stringValue().find(text) != std::string::npos; },
            5);
    }
    static std::string fileText(const std::string& path) { return platform::Data::contentsOfFile(path).string(); }
    // Picks an entry of a pop-up button the user's way: a click opens its menu, a click on the entry chooses.
    bool choose(QXHTMLExportPane& pane, platform::PopUpButton& popUp, int64_t index) {
        auto item = popUp.itemAtIndex(index);
        auto panel = pane.exportView()->window();
        if (!item || !panel)
            return false;
        windowtest::MenuEntryClick entry(*gtk, *panel, item->title());
        return click(*panel, popUp, popUp.bounds()) &&
               gtk->runUntil([&] { return entry.clicked() && popUp.indexOfSelectedItem() == index; }, uitest::hangBound);
    }
    // Waits until the web view has loaded a page whose text holds `text` (the web process may take its time).
    bool showsText(platform::WebView& web, const std::string& text) {
        return gtk->runUntil([&] { return !web.isLoading() && web.pageText().find(text) != std::string::npos; }, uitest::hangBound);
    }
    // The number of different colours the screen shows over a view.
    size_t coloursOnScreen(platform::Window& window, const platform::View& view) {
        auto screen = gtk->captureContent(window);
        if (!screen)
            return 0;
        const Rect rect = view.convertRectToView(view.bounds(), nullptr);
        std::set<uint32_t> colours;
        for (int y = int(window.frame().height() - rect.maxY()); y < int(window.frame().height() - rect.minY()); y += 3)
            for (int x = int(rect.minX()); x < int(rect.maxX()); x += 3)
                colours.insert(screen->pixelValue(x, y));
        return colours.size();
    }
};

// A template option typed on the Options tab reaches the preview page once the Preview tab shows, and the site the
// sheet then writes.
TEST_F(HTMLPaneGtkTest, AnOptionTypedInThePaneReachesThePreviewAndTheSite) {
    auto* map = openMap();
    ASSERT_TRUE(map);
    auto* pane = openPane(*map);
    ASSERT_TRUE(pane) << "no site pane";
    ASSERT_TRUE(clickTab(*pane, QXHTMLExportPane::OptionsTab));
    auto* keywords = pane->controlForOption("HTMLTemplateOption_SiteMetadataKeywords");
    ASSERT_TRUE(keywords && !keywords->isHiddenOrHasHiddenAncestor());
    const int previews = pane->sitePane().previewCount();
    ASSERT_TRUE(typeInto(*pane, *keywords, "harbour-words"));
    ASSERT_TRUE(gtk->runUntil([&] { return !pane->sitePane().htmlTemplateOptions().customizedOptions()->empty(); }, uitest::hangBound))
        << "the typed keywords did not reach the template: field \"" << keywords->stringValue() << "\"";
    EXPECT_EQ(pane->sitePane().previewCount(), previews) << "the options tab refreshed the preview";

    ASSERT_TRUE(clickTab(*pane, QXHTMLExportPane::PreviewTab));
    ASSERT_TRUE(gtk->runUntil([&] { return pane->sitePane().previewCount() > previews; }, uitest::hangBound));
    const std::string preview = std::filesystem::path(QXHTMLExportViewController::previewFolder()) / "index.htm";
    EXPECT_NE(fileText(preview).find("harbour-words"), std::string::npos) << "not in the preview page";

    // Unticking a switch of what the pages include reaches the export options.
    ASSERT_TRUE(clickTab(*pane, QXHTMLExportPane::OptionsTab));
    auto* notes = pane->controlForOption("HTMLExportOption_IncludeTextNotes");
    ASSERT_TRUE(notes);
    ASSERT_TRUE(click(*pane->exportView()->window(), *notes, notes->bounds()));
    ASSERT_TRUE(gtk->runUntil([&] {
        return pane->sitePane().exportOption("HTMLExportOption_IncludeTextNotes")->integerValue() == 0;
    }, 5));

    auto& sheet = map->exportPanelController();
    ASSERT_TRUE(exportTo(sheet, folder.file("site.html")));
    const std::string index = folder.file("site/index.htm");
    ASSERT_TRUE(gtk->runUntil([&] { return std::filesystem::exists(index) && !sheet.isExporting(); }, uitest::hangBound));
    EXPECT_NE(fileText(index).find("harbour-words"), std::string::npos) << "not in the written site";
}

// The preview tab shows the preview site in a web view laid over the pane: the Site Map button unticked on the
// options is gone from the page it shows, and from the pages of the site the sheet then writes.
TEST_F(HTMLPaneGtkTest, AnOptionUntickedShowsInTheWebPreviewAndTheSite) {
    auto* map = openMap();
    ASSERT_TRUE(map);
    auto* pane = openPane(*map);
    ASSERT_TRUE(pane) << "no site pane";
    auto panel = pane->exportView()->window();
    auto& preview = *pane->sitePane().webPreview();
    ASSERT_TRUE(preview.showsPages()) << preview.unavailableReason();
    ASSERT_FALSE(preview.isHiddenOrHasHiddenAncestor());
    const std::string root = map->documentNode()->rootBranches().front()->title();
    ASSERT_TRUE(showsText(preview, root)) << "the preview shows \"" << preview.pageText() << "\"";
    EXPECT_NE(preview.pageText().find("Site Map"), std::string::npos) << preview.pageText();
    // WebKit came with the web view module of the build, which the program loaded for its first web view.
    const std::string maps = fileText("/proc/self/maps");
    EXPECT_NE(maps.find(PLEXMORA_WEBKIT_MODULE), std::string::npos);
    EXPECT_NE(maps.find("libwebkitgtk-6.0"), std::string::npos);
    // The page is drawn where the view is (the pane itself draws nothing there).
    EXPECT_TRUE(gtk->runUntil([&] { return coloursOnScreen(*panel, preview) > 2; }, uitest::hangBound))
        << "nothing is drawn where the preview is";

    ASSERT_TRUE(clickTab(*pane, QXHTMLExportPane::OptionsTab));
    auto* siteMap = pane->controlForOption("HTMLTemplateOption_IncludeSiteMapButton");
    ASSERT_TRUE(siteMap && !siteMap->isHiddenOrHasHiddenAncestor());
    ASSERT_TRUE(click(*panel, *siteMap, siteMap->bounds()));
    ASSERT_TRUE(gtk->runUntil([&] { return !pane->sitePane().htmlTemplateOptions().customizedOptions()->empty(); }, uitest::hangBound));
    ASSERT_TRUE(clickTab(*pane, QXHTMLExportPane::PreviewTab));
    EXPECT_TRUE(gtk->runUntil([&] {
        return !preview.isLoading() && preview.pageText().find(root) != std::string::npos &&
               preview.pageText().find("Site Map") == std::string::npos;
    }, 60)) << "the preview shows \"" << preview.pageText() << "\"";

    auto& sheet = map->exportPanelController();
    ASSERT_TRUE(exportTo(sheet, folder.file("site.html")));
    const std::string index = folder.file("site/index.htm");
    ASSERT_TRUE(gtk->runUntil([&] { return std::filesystem::exists(index) && !sheet.isExporting(); }, uitest::hangBound));
    EXPECT_NE(fileText(index).find(root), std::string::npos);
    EXPECT_EQ(fileText(index).find("Site Map"), std::string::npos) << "the written site keeps the Site Map button";
}

// A top-bar title typed on the "Top Bar: Title" options, with "The same title on every page" ticked, is the title
// the web preview shows, and that of every page of the written site.
TEST_F(HTMLPaneGtkTest, ATitleTypedForEveryPageShowsInTheWebPreviewAndTheSite) {
    auto* map = openMap();
    ASSERT_TRUE(map);
    auto* pane = openPane(*map);
    ASSERT_TRUE(pane) << "no site pane";
    auto panel = pane->exportView()->window();
    auto& preview = *pane->sitePane().webPreview();
    ASSERT_TRUE(preview.showsPages()) << preview.unavailableReason();
    const std::string root = map->documentNode()->rootBranches().front()->title();
    ASSERT_TRUE(showsText(preview, root)) << "the preview shows \"" << preview.pageText() << "\"";
    const std::string title = "Harbour Charts";
    ASSERT_EQ(preview.pageText().find(title), std::string::npos);

    ASSERT_TRUE(clickTab(*pane, QXHTMLExportPane::OptionsTab));
    auto* groups = pane->optionGroupPopUp();
    const int64_t topTitle = groups->indexOfItemWithTag(1);
    ASSERT_GE(topTitle, 0) << "the template offers no top-bar title";
    ASSERT_TRUE(choose(*pane, *groups, topTitle));
    auto* same = pane->controlForOption("HTMLTemplateOption_TopBarSameTitleOnAllPages");
    auto* text = pane->controlForOption("HTMLTemplateOption_TopBarContentOfTheSameTitleOnAllPages");
    ASSERT_TRUE(same && text && !text->isHiddenOrHasHiddenAncestor());
    const auto& customized = *pane->sitePane().htmlTemplateOptions().customizedOptions();
    ASSERT_TRUE(click(*panel, *same, same->bounds()));
    ASSERT_TRUE(gtk->runUntil([&] { return customized.count("HTMLTemplateOption_TopBarSameTitleOnAllPages") != 0; }, uitest::hangBound))
        << "the switch did not reach the template";
    ASSERT_TRUE(typeInto(*pane, *text, title));
    auto stored = customized.find("HTMLTemplateOption_TopBarContentOfTheSameTitleOnAllPages");
    ASSERT_NE(stored, customized.end()) << "the typed title did not reach the template: field \"" << text->stringValue()
                                        << "\"";
    EXPECT_EQ(stored->second.stringValue(), title);

    ASSERT_TRUE(clickTab(*pane, QXHTMLExportPane::PreviewTab));
    EXPECT_TRUE(
        gtk->runUntil([&] { return !preview.isLoading() && preview.pageText().find(title) != std::string::npos; }, uitest::hangBound))
        << "the preview shows \"" << preview.pageText() << "\"";
    // Back on the options the field still holds the title.
    ASSERT_TRUE(clickTab(*pane, QXHTMLExportPane::OptionsTab));
    EXPECT_EQ(text->stringValue(), title);

    auto& sheet = map->exportPanelController();
    ASSERT_TRUE(exportTo(sheet, folder.file("site.html")));
    const std::string index = folder.file("site/index.htm");
    ASSERT_TRUE(gtk->runUntil([&] { return std::filesystem::exists(index) && !sheet.isExporting(); }, uitest::hangBound));
    size_t pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("site"))) {
        // "_sitemap.htm" holds the map picture alone, without bars.
        if (entry.path().extension() != ".htm" || entry.path().filename() == "_sitemap.htm")
            continue;
        ++pages;
        EXPECT_NE(fileText(entry.path()).find(title), std::string::npos) << entry.path() << " lacks the title";
    }
    EXPECT_GT(pages, 1u);
}

// The placement outline holds every branch: a click on the second main branch puts its objects in the placement
// editor, and a right click on one of them hides it on that branch's page.
TEST_F(HTMLPaneGtkTest, TheSecondMainBranchIsArrangedFromTheOutline) {
    auto* map = openMap();
    ASSERT_TRUE(map);
    auto root = map->documentNode()->rootBranches().front();
    ASSERT_GE(root->branches().size(), 2u);
    auto second = root->branches()[1];
    auto* pane = openPane(*map);
    ASSERT_TRUE(pane) << "no site pane";
    ASSERT_TRUE(clickTab(*pane, QXHTMLExportPane::PlacementTab));
    auto* outline = pane->placementOutline();
    ASSERT_TRUE(outline && !outline->isHiddenOrHasHiddenAncestor());
    const int64_t row = outline->rowForItem(static_cast<QXNode*>(second.get()));
    ASSERT_GT(row, 0) << "the second main branch is not in the outline";
    auto panel = pane->exportView()->window();
    ASSERT_TRUE(click(*panel, *outline, outline->rectOfRow(row)));
    auto& editor = pane->sitePane().placementView();
    ASSERT_TRUE(gtk->runUntil([&] { return editor.branchNode() == second; }, uitest::hangBound)) << "the editor shows another branch";
    EXPECT_TRUE(pane->sitePane().previewURL().find("index.htm") != std::string::npos);
    // Beside it the web view shows that branch's page.
    auto& branchPage = *pane->sitePane().placementWebView();
    EXPECT_TRUE(showsText(branchPage, second->title())) << "the branch's page shows \"" << branchPage.pageText() << "\"";

    // A right click on one of its objects offers "Hide"; chosen, the object is hidden on that branch's page.
    int entry = -1;
    for (size_t i = 0; i < editor.layoutEntries().size() && entry < 0; ++i)
        if (editor.layoutEntries()[i].item)
            entry = int(i);
    ASSERT_GE(entry, 0) << "the second main branch shows no objects";
    auto menu = editor.menuForEntry(entry);
    ASSERT_TRUE(menu);
    ASSERT_GE(menu->indexOfItemWithTitle("Hide"), 0);
    const int position = editor.layoutEntries()[size_t(entry)].index;
    windowtest::MenuEntryClick hide(*gtk, *panel, "Hide");
    const platform::Rect cell = editor.convertRectToView(editor.layoutEntries()[size_t(entry)].frame, nullptr);
    auto at = gtk->screenPointOfWindowPoint(*panel, {cell.midX(), cell.midY()});
    ASSERT_TRUE(at);
    char arguments[96];
    std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click 3", int(at->x), int(at->y));
    ASSERT_TRUE(testsupport::xdotool(arguments));
    auto hidden = [&] {
        auto& placement = editor.placement();
        auto index = placement.find("index");
        if (index == placement.end() || !index->second.isArray() || size_t(position) >= index->second.arrayValue().size())
            return false;
        auto found = placement.find(index->second.arrayValue()[size_t(position)].stringValue());
        if (found == placement.end() || !found->second.isDictionary())
            return false;
        auto* flag = found->second.find("hidden");
        return flag && flag->isNumber() && flag->integerValue() != 0;
    };
    EXPECT_TRUE(gtk->runUntil([&] { return hide.clicked() && hidden(); }, uitest::hangBound)) << "the object was not hidden";
    // The arrangement belongs to the second main branch alone.
    auto& placements = map->documentNode()->optionsForName("export.html.placement");
    EXPECT_NE(placements.find(second->uniqueId()), placements.end());
}

// A user template saved from the pane is there when the sheet opens again: its category is picked from the pop-up,
// its thumbnail clicked, and its thumbnail's menu deletes it.
// The predefined templates show, each, a picture of a site made with it and its name under it: four different
// pictures on the screen, and a name drawn in each tile's band.
TEST_F(HTMLPaneGtkTest, ThePredefinedTemplatesShowTheirPicturesAndNames) {
    auto* map = openMap();
    ASSERT_TRUE(map);
    auto* pane = openPane(*map);
    ASSERT_TRUE(pane) << "no site pane";
    auto panel = pane->exportView()->window();
    auto* grid = pane->templateGrid();
    ASSERT_EQ(pane->sitePane().currentTemplates().size(), 4u);
    std::vector<std::string> names;
    for (const auto& shown : pane->sitePane().currentTemplates())
        names.push_back(shown.readableTemplateName);
    EXPECT_EQ(names, (std::vector<std::string>{"Standard", "Levels", "Tree", "Buttons"}));
    const double height = panel->frame().height();
    std::shared_ptr<BitmapImageRep> screen;
    // The pixels of a part of a tile as the screen shows them, and how many of them are dark (text).
    auto pixels = [&](Rect rect) {
        const Rect r = grid->convertRectToView(rect, nullptr);
        std::vector<uint32_t> values;
        for (int y = int(height - r.maxY()) + 1; y < int(height - r.minY()) - 1; ++y)
            for (int x = int(r.minX()) + 1; x < int(r.maxX()) - 1; ++x)
                values.push_back(screen->pixelValue(x, y));
        return values;
    };
    std::vector<std::vector<uint32_t>> pictures;
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const Rect tile = grid->rectAtItemIndex(i);
        ASSERT_FALSE(tile.isEmpty());
        // A tile out of sight is brought into it with the wheel over the grid, a turn at a time.
        const Rect seen = grid->visibleRect();
        const Point middle = grid->convertPointToView({seen.midX(), seen.midY()}, nullptr);
        auto wheelAt = gtk->screenPointOfWindowPoint(*panel, middle);
        ASSERT_TRUE(wheelAt);
        for (int turn = 0; turn < 20 && !(grid->visibleRect().contains({tile.midX(), tile.maxY() - 1}) && grid->visibleRect().contains({tile.midX(), tile.minY() + 1})); ++turn) {
            const Rect before = grid->visibleRect();
            // No --sync: the pointer stays where the last turn left it, and a move there never reports.
            ASSERT_TRUE(testsupport::xdotool("mousemove " + std::to_string(int(wheelAt->x)) + " " +
                                             std::to_string(int(wheelAt->y)) + " click " +
                                             (tile.maxY() > before.maxY() ? "5" : "4")));
            gtk->runUntil([&] { return grid->visibleRect() != before; }, 2);
        }
        ASSERT_TRUE(grid->visibleRect().contains({tile.midX(), tile.maxY() - 1})) << "the tile cannot be scrolled to";
        ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *panel));
        screen = gtk->captureContent(*panel);
        ASSERT_TRUE(screen);
        const double band = grid->titleHeight();
        pictures.push_back(pixels({tile.minX(), tile.minY(), tile.width(), tile.height() - band}));
        size_t dark = 0;
        const Rect title{tile.minX(), tile.maxY() - band, tile.width(), band};
        const Rect inWindow = grid->convertRectToView(title, nullptr);
        for (int y = int(height - inWindow.maxY()); y < int(height - inWindow.minY()); ++y)
            for (int x = int(inWindow.minX()); x < int(inWindow.maxX()); ++x)
                {
                const Color c = screen->colorAtPixel(x, y);
                dark += c.redComponent() + c.greenComponent() + c.blueComponent() < 1.5;
            }
        EXPECT_GT(dark, 10u) << "no name under the picture";
    }
    for (size_t a = 0; a < 4; ++a)
        for (size_t b = a + 1; b < 4; ++b) {
            size_t differing = 0;
            for (size_t k = 0; k < std::min(pictures[a].size(), pictures[b].size()); ++k)
                differing += pictures[a][k] != pictures[b][k];
            EXPECT_GT(differing, pictures[a].size() / 20) << names[a] << " and " << names[b] << " look alike";
        }
}

TEST_F(HTMLPaneGtkTest, AUserTemplateIsSavedPickedAndDeleted) {
    auto* map = openMap();
    ASSERT_TRUE(map);
    auto* pane = openPane(*map);
    ASSERT_TRUE(pane) << "no site pane";
    const auto user = std::filesystem::path(QXHTMLExportViewController::templatesFolder());

    // The preview has loaded and can be pictured before the template is saved, as the user sees it first: a web
    // process slower than the picture's own wait (a loaded machine) left the "not found" picture as the thumbnail.
    auto preview = pane->sitePane().webPreview();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(gtk->runUntil([&] { return !preview->isLoading() && preview->snapshot().has_value(); }, uitest::hangBound))
        << "the preview was never drawn";
    // "Save Template..." asks for the name; typing it and Return saves. The panel runs its own loop: this timer
    // types once the panel is drawn and has the keyboard.
    auto panel = pane->exportView()->window();
    bool typed = false;
    auto typing = platform::Timer::scheduledTimer(0.05, true, [&](platform::Timer&) {
        auto* asking = Application::shared().modalWindow();
        if (typed || !asking || asking == panel || gtk->paintedFrames(*asking) == 0 ||
            !gtk->hasInputFocus(*asking))
            return;
        typed = testsupport::xdotool("type --delay 40 Harbour") && testsupport::xdotool("key Return");
    });
    // A panel the keys did not reach is cancelled, so the test fails rather than waits.
    auto giveUp = platform::Timer::scheduledTimer(
        30, false, [](platform::Timer&) { platform::Application::shared().stopModalWithCode(0); });
    ASSERT_TRUE(click(*panel, *pane->saveTemplateButton(), pane->saveTemplateButton()->bounds()));
    ASSERT_TRUE(gtk->runUntil([&] { return std::filesystem::exists(user / "Harbour.tdf"); }, uitest::hangBound))
        << "no user template saved (typed " << typed << ")";
    typing->invalidate();
    giveUp->invalidate();
    EXPECT_TRUE(std::filesystem::exists(user / "Harbour.opt"));
    // Its thumbnail is a picture of the preview as it was shown.
    auto thumbnail = platform::Image::withContentsOfFile(user / "Harbour_tn.jpg");
    ASSERT_TRUE(thumbnail && thumbnail->isValid());
    auto notFound = platform::Image::named("notfound");
    ASSERT_TRUE(notFound);
    EXPECT_NE(thumbnail->size(), notFound->size()) << "the preview was not taken";
    // It is the web view's picture: its size, not the sheet's.
    const platform::Size previewSize = pane->sitePane().webPreview()->frame().size;
    EXPECT_NEAR(thumbnail->size().width, previewSize.width, 1) << "the sheet is " << panel->frame().width() << " wide";
    EXPECT_NEAR(thumbnail->size().height, previewSize.height, 1)
        << "the sheet is " << panel->frame().height() << " high";
    // And the page drawn, not a blank picture: its dark top bar is there besides the white of the page.
    auto pixels = thumbnail->representations().empty() ? nullptr : thumbnail->representations().front();
    ASSERT_TRUE(pixels);
    size_t dark = 0;
    for (int y = 0; y < pixels->pixelsHigh(); y += 2)
        for (int x = 0; x < pixels->pixelsWide(); x += 2) {
            const platform::Color colour = pixels->colorAtPixel(x, y);
            dark += colour.redComponent() + colour.greenComponent() + colour.blueComponent() < 1.5;
        }
    EXPECT_GT(dark, 20u) << "the thumbnail shows no page";

    // "Save Template..." again: the panel lists the user template, and a click on its row puts its name into the
    // name field; Escape leaves the panel without saving.
    bool listShown = false, rowClicked = false;
    std::string nameShown;
    auto clicking = platform::Timer::scheduledTimer(0.5, true, [&](platform::Timer& timer) {
        auto* table = pane->userTemplatesTable();
        auto* field = pane->templateNameField();
        if (!table || !field || !table->window() || table->numberOfRows() < 1)
            return;
        listShown = true;
        // The panel is clicked once it is drawn where it stays (placed again once framed) and has the keyboard.
        auto* asking = table->window();
        if (!rowClicked && (gtk->paintedFrames(*asking) == 0 || !gtk->standsWherePlaced(*asking) ||
                            !gtk->hasInputFocus(*asking)))
            return;
        if (!rowClicked) {
            rowClicked = click(*table->window(), *table, table->rectOfRow(0));
            return;
        }
        nameShown = field->stringValue();
        if (nameShown == "Harbour" && testsupport::xdotool("key --clearmodifiers Escape"))
            timer.invalidate();
    });
    giveUp = platform::Timer::scheduledTimer(
        15, false, [](platform::Timer&) { platform::Application::shared().stopModalWithCode(0); });
    ASSERT_TRUE(click(*panel, *pane->saveTemplateButton(), pane->saveTemplateButton()->bounds()));
    ASSERT_TRUE(gtk->runUntil([&] { return listShown && !pane->userTemplatesTable(); }, uitest::hangBound))
        << "the panel showed no list of user templates";
    clicking->invalidate();
    giveUp->invalidate();
    EXPECT_EQ(nameShown, "Harbour") << "a click on the listed template did not fill the name";

    // Escape closes the sheet; the pane made anew lists the template under its category.
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers Escape"));
    ASSERT_TRUE(gtk->runUntil([&] { return map->window()->attachedSheet() == nullptr; }, uitest::hangBound));
    pane = openPane(*map);
    ASSERT_TRUE(pane) << "no site pane the second time";
    panel = pane->exportView()->window();
    auto* categories = pane->categoryPopUp();
    const int64_t last = categories->numberOfItems() - 1;
    ASSERT_GT(last, 0);
    ASSERT_TRUE(choose(*pane, *categories, last));
    const auto& shown = pane->sitePane().currentTemplates();
    size_t mine = shown.size();
    auto findMine = [&] {
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].templateName == "Harbour")
                mine = i;
        return mine < shown.size();
    };
    ASSERT_TRUE(gtk->runUntil(findMine, uitest::hangBound)) << "the user template is not shown";
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *panel));
    auto* grid = pane->templateGrid();
    ASSERT_TRUE(click(*panel, *grid, grid->rectAtItemIndex(mine)));
    ASSERT_TRUE(gtk->runUntil([&] { return pane->sitePane().selectedTemplateIndex() == int(mine); }, uitest::hangBound));
    EXPECT_EQ(pane->sitePane().exportOption("HTMLExportOption_TemplateFilePath")->stringValue(), "Harbour");

    // A right click on its thumbnail offers "Delete".
    const platform::Rect inWindow = grid->convertRectToView(grid->rectAtItemIndex(mine), nullptr);
    auto at = gtk->screenPointOfWindowPoint(*panel, {inWindow.midX(), inWindow.midY()});
    ASSERT_TRUE(at);
    windowtest::MenuEntryClick deleting(*gtk, *panel, "Delete");
    char arguments[96];
    std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click 3", int(at->x), int(at->y));
    ASSERT_TRUE(testsupport::xdotool(arguments));
    ASSERT_TRUE(gtk->runUntil([&] { return deleting.clicked() && !std::filesystem::exists(user / "Harbour.tdf"); }, uitest::hangBound))
        << "the template was not deleted";
    EXPECT_FALSE(std::filesystem::exists(user / "Harbour.opt"));
    for (const auto& each : pane->sitePane().currentTemplates())
        EXPECT_NE(each.templateName, "Harbour");
}
} // namespace
#endif
