/*
 * Drives QXHTMLExportViewController over a three-branch map held in memory and checks what reaches
 * the options, the template files, the preview page on disk and the placement editor. The fixture
 * points the data and temporary folders into a temporary folder before a test body makes its pane,
 * so that order must stay. Panes opened on the same document share state through its named option
 * dictionaries, "export.html" and "export.html.customize". Answers a person would give come from
 * responders set on the shared application, which outlives a test, so the tests that set one reset
 * it.
 */
#include "HTMLExportTestSupport.h"

#include "htmlexport/QXEHTPlacementView.h"
#include "htmlexport/QXHTMLExportViewController.h"
#include "htmlexport/QXPageDef.h"
#include "model/QXReferenceNode.h"

#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using platform::PropertyValue;

namespace {

// The pane with its folders (templates, preview) in a temporary folder.
struct PaneTest : ::testing::Test, MapFixture {
    // Member order matters: the two environment entries build their values from this folder's
    // path, so it has to be constructed before them, and it is destroyed after them. The document
    // comes from the MapFixture base and therefore exists before root is built.
    testsupport::TemporaryFolder folder;
    testsupport::ScopedEnvironment data{"XDG_DATA_HOME", (folder.path() / "data").string()};
    testsupport::ScopedEnvironment temporary{"TMPDIR", (folder.path() / "tmp").string()};
    std::shared_ptr<QXBranchNode> root = build("Root\n  First\n  Second\n");

    // The "tmp" folder is made here, before a test body runs; "data" is left uncreated for the
    // code under test.
    PaneTest() { fs::create_directories(folder.path() / "tmp"); }

    // Reads the whole start page afresh on each call. If the file is missing the stream yields an
    // empty string, so a search for expected text fails the check instead of crashing.
    std::string preview() const {
        std::ifstream in(fs::path(QXHTMLExportViewController::previewFolder()) / "index.htm");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace

TEST_F(PaneTest, TemplatesOptionsAndPreview) {
    QXHTMLExportViewController pane(document);
    // The predefined templates were put in place and loaded; the options were filled from the defaults.
    const fs::path predefined = fs::path(QXHTMLExportViewController::templatesFolder()) / "Predefined Templates";
    EXPECT_TRUE(fs::is_regular_file(predefined / "Levels.tdf"));
    ASSERT_FALSE(pane.templateCategories().empty());
    EXPECT_EQ(pane.currentTemplates().size(), 4u);
    // The template name is streamed into the failure message, because the loop would otherwise not
    // tell which item lacks its page definition.
    for (const auto& item : pane.currentTemplates())
        EXPECT_TRUE(item.pageDefinition) << item.templateName;
    EXPECT_EQ(pane.exportOption("HTMLExportOption_TemplateFilePath")->stringValue(), "Standard");
    EXPECT_EQ(pane.exportOption("HTMLExportOption_IncludeTextNotes")->integerValue(), 1);
    EXPECT_EQ(pane.branchToExport(), root);

    // Previews wait while the options tab is shown; other tabs let them through.
    EXPECT_FALSE(pane.previewPageCanBeLoaded());
    pane.selectMainTab("options");
    // Taken after the switch to the options tab, so a preview caused by the switch itself is not
    // counted. The value set next must leave the count unchanged, and showing the preview tab must
    // then raise it.
    const int before = pane.previewCount();
    pane.htmlTemplateOptions().setValueForKey(PropertyValue(std::string("Preview title")),
                                              "HTMLTemplateOption_SiteMetadataDescription");
    EXPECT_EQ(pane.previewCount(), before);
    pane.selectMainTab("preview");
    EXPECT_GT(pane.previewCount(), before);
    EXPECT_NE(preview().find("href=\"javascript:alert("), std::string::npos);
    // Both web views were given the start page written; headless they show nothing.
    EXPECT_EQ(pane.webPreview()->URL(), pane.previewURL());
    EXPECT_EQ(pane.placementWebView()->URL(), pane.previewURL());
    EXPECT_FALSE(pane.webPreview()->showsPages());

    // Choosing another template writes its name into the options; a name no template has falls back.
    ASSERT_TRUE(pane.selectTemplateWithName("Tree"));
    EXPECT_EQ(pane.exportOption("HTMLExportOption_TemplateFilePath")->stringValue(), "Tree");
    EXPECT_NE(preview().find("foldertext_treestyle"), std::string::npos);
    EXPECT_FALSE(pane.selectTemplateWithName("Gone"));
    // Writes the unknown name straight into the document's options, past the first pane. The
    // second pane meets it while being constructed and has to settle on "Standard".
    document->optionsForName("export.html")["HTMLExportOption_TemplateFilePath"] = std::string("Gone");
    QXHTMLExportViewController second(document);
    EXPECT_EQ(second.exportOption("HTMLExportOption_TemplateFilePath")->stringValue(), "Standard");

    // Switching an option off hides the objects it covers on the placement editor.
    root->branches()[0]->addTextnote();
    pane.placementSelectionDidChange(root->branches()[0]);
    // Stops the test here if the layout differs, since entry 2, the one for the text note, is read
    // by index below.
    ASSERT_EQ(pane.placementView().layoutEntries().size(), 5u);
    EXPECT_TRUE(pane.placementView().layoutEntries()[2].active);
    // The branch stays selected while the option changes, so the editor has to update its entries
    // without a new selection. The list is fetched again for the check.
    pane.setExportOption("HTMLExportOption_IncludeTextNotes", int64_t(0));
    EXPECT_FALSE(pane.placementView().layoutEntries()[2].active);
}

TEST_F(PaneTest, PlacementOutline) {
    auto first = root->branches()[0];
    // The link is added before a pane exists and no branch has been selected yet, which is what
    // makes the row of this branch bold further down.
    auto link = first->addAttachmentWithType(QXAttachmentWeb);
    link->setTargetRef("http://example.com/");
    QXHTMLExportViewController pane(document);
    // A null item asks for the top level of the outline, which holds the root branch alone; asking
    // for the root then gives its two sub-branches.
    EXPECT_EQ(pane.placementChildren(nullptr), (std::vector<std::shared_ptr<QXNode>>{root}));
    EXPECT_EQ(pane.placementChildren(root).size(), 2u);
    EXPECT_TRUE(pane.placementItemIsExpandable(root));
    // This branch has a link but no sub-branches, so attachments do not make a row expandable.
    EXPECT_FALSE(pane.placementItemIsExpandable(first));
    EXPECT_EQ(pane.placementTitle(first), "First");
    // A placement made while nobody looked is shown in bold until its branch is selected.
    EXPECT_TRUE(pane.placementRowIsBold(first));
    pane.placementSelectionDidChange(first);
    EXPECT_FALSE(pane.placementRowIsBold(first));
    EXPECT_EQ(pane.placementView().branchNode(), first);
    // Selecting a branch previews its page.
    EXPECT_NE(preview().find("<TITLE>First</TITLE>"), std::string::npos);
    // A null selection has to clear the editor's branch, not leave the last one in place.
    pane.placementSelectionDidChange(nullptr);
    EXPECT_FALSE(pane.placementView().branchNode());
}

TEST_F(PaneTest, EditorTakesMouseEventsInAWindow) {
    auto first = root->branches()[0];
    for (const char* target : {"http://a/", "http://b/"})
        first->addAttachmentWithType(QXAttachmentWeb)->setTargetRef(target);
    QXHTMLExportViewController pane(document);
    // The events below carry window coordinates, so the pane's view must sit in a window before
    // points are converted.
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 480, 320}, platform::Window::Titled);
    window->setContentView(pane.view());
    pane.placementSelectionDidChange(first);
    auto& editor = pane.placementView();
    const auto& placement = editor.placement();
    // The "index" array lists the keys of the placed objects in order. Both keys are copied into
    // strings because the placement is changed below.
    const std::string a = placement.at("index").arrayValue()[0].stringValue();
    const std::string b = placement.at("index").arrayValue()[1].stringValue();
    // Put both links in one row, then drag the gap between them with the mouse.
    ASSERT_TRUE(editor.dropKeyOnEntry(b, 3));
    // Looks the width up anew on each call, so it shows the state after the latest edit. Widths
    // are shares of a row out of 100: two cells in one row start at 50 and 50.
    auto share = [&](const std::string& key) {
        return editor.placement().at(key).dictionaryValue().at("width").integerValue();
    };
    EXPECT_EQ(share(a), 50);
    // A copy, so its frame stays as it was before the drag. Entry 2 is the left cell and entry 3
    // the gap after it; having both neighbours marks it as a gap between two cells, which can
    // shift width from one to the other.
    const auto gap = editor.layoutEntries()[3];
    ASSERT_TRUE(gap.columnGap && gap.hasLeft && gap.hasRight);
    // Converting to a null view gives window coordinates, the form mouse events use.
    auto inWindow = [&](double x, double y) { return editor.convertPointToView({x, y}, nullptr); };
    const double y = gap.frame.midY();
    editor.mouseDown(platform::Event::mouseEvent(platform::EventType::LeftMouseDown, inWindow(gap.frame.midX(), y), 0,
                                                 0, window.get()));
    // The drag ends 60 to the right of the left cell's edge, short of the middle, so the left link
    // narrows. The exact share depends on the layout, so the checks below ask for less than 50 and
    // for a sum that is still 100.
    editor.mouseDragged(platform::Event::mouseEvent(platform::EventType::LeftMouseDragged,
                                                    inWindow(editor.layoutEntries()[2].frame.origin.x + 60, y), 0, 0,
                                                    window.get()));
    editor.mouseUp(platform::Event::mouseEvent(platform::EventType::LeftMouseUp, inWindow(0, y), 0, 0, window.get()));
    EXPECT_LT(share(a), 50);
    EXPECT_EQ(share(a) + share(b), 100);

    // The context menu of a cell, answered by a scripted person: Hide.
    platform::Application::shared().setMenuResponder([](const platform::Menu&) { return int64_t(0); });
    // Fetched after the drag, because the cell's frame changed with its width.
    const auto cell = editor.layoutEntries()[2];
    editor.rightMouseDown(platform::Event::mouseEvent(
        platform::EventType::RightMouseDown, inWindow(cell.frame.midX(), cell.frame.midY()), 0, 0, window.get()));
    // The responder belongs to the shared application and would otherwise answer menus in later
    // tests.
    platform::Application::shared().setMenuResponder(nullptr);
    EXPECT_EQ(editor.placement().at(a).dictionaryValue().at("forcedHide").integerValue(), 1);
    pane.placementSelectionDidChange(nullptr);
}

TEST_F(PaneTest, UserTemplates) {
    QXHTMLExportViewController pane(document);
    pane.htmlTemplateOptions().setValueForKey(PropertyValue(std::string("Saved description")),
                                              "HTMLTemplateOption_SiteMetadataDescription");
    ASSERT_TRUE(pane.saveTemplate("/:Mine:/"));
    const fs::path folder = QXHTMLExportViewController::templatesFolder();
    // One save writes a pair of files under the cleaned name: the slashes and colons around "Mine"
    // are dropped.
    EXPECT_TRUE(fs::is_regular_file(folder / "Mine.tdf"));
    EXPECT_TRUE(fs::is_regular_file(folder / "Mine.opt"));
    EXPECT_EQ(pane.userTemplateNames(), (std::vector<std::string>{"Mine"}));
    // No picture of the preview headless: the thumbnail is the "notfound" picture.
    auto thumbnail = platform::Image::withContentsOfFile((folder / "Mine_tn.jpg").string());
    auto notFound = platform::Image::named("notfound");
    ASSERT_TRUE(thumbnail && notFound);
    EXPECT_EQ(thumbnail->size(), notFound->size());
    // Saving again under the name replaces it; names never lead out of the folder.
    ASSERT_TRUE(pane.saveTemplate("Mine"));
    // A slash inside a name becomes an underscore, so "../outside" is stored as ".._outside". In
    // "/:" nothing is left after trimming, and the name becomes "unnamed".
    ASSERT_TRUE(pane.saveTemplate("../outside"));
    ASSERT_TRUE(pane.saveTemplate("/:"));
    EXPECT_FALSE(fs::exists(folder.parent_path() / "outside.tdf"));
    // Two saves as "Mine" give one entry. The expected order is by character code: the full stop,
    // then "M", then "u".
    EXPECT_EQ(pane.userTemplateNames(), (std::vector<std::string>{".._outside", "Mine", "unnamed"}));

    // The saved template loads with its customisation.
    ASSERT_TRUE(pane.selectTemplateWithName("Mine"));
    // Checked with an assertion because the generator is dereferenced on the next line.
    ASSERT_TRUE(pane.htmlTemplateOptions().pageDefGenerator());
    EXPECT_EQ(pane.htmlTemplateOptions().pageDefGenerator()->page()->siteDescriptionMetaData(), "Saved description");

    pane.deleteUserTemplate("Mine");
    EXPECT_FALSE(fs::exists(folder / "Mine.tdf"));
    EXPECT_FALSE(fs::exists(folder / "Mine.opt"));
    EXPECT_EQ(pane.userTemplateNames(), (std::vector<std::string>{".._outside", "unnamed"}));
    // Only listed user templates are deleted.
    pane.deleteUserTemplate("../Predefined Templates/Standard");
    EXPECT_TRUE(fs::exists(folder / "Predefined Templates" / "Standard.tdf"));
}

TEST_F(PaneTest, BrowsingForAPicture) {
    QXHTMLExportViewController pane(document);
    // The picture is never created: the test follows the path from the panel into the option, not
    // the image.
    const std::string chosen = (folder.path() / "back.png").string();
    // Called for a modal window in place of a person. It captures the chosen path by reference, so
    // it must be replaced before this test returns.
    platform::Application::shared().setModalResponder([&](platform::Window& window) -> std::optional<int64_t> {
        if (auto* panel = dynamic_cast<platform::OpenPanel*>(&window))
            panel->setURLs({chosen});
        return platform::ModalResponseOK;
    });
    EXPECT_TRUE(pane.browseForImagePath("HTMLTemplateOption_ContentAreaBackgroundImagePath"));
    // Cancelling must make the call return false and leave the path from the first round in place,
    // which the last check reads back.
    platform::Application::shared().setModalResponder(
        [](platform::Window&) -> std::optional<int64_t> { return platform::ModalResponseCancel; });
    EXPECT_FALSE(pane.browseForImagePath("HTMLTemplateOption_ContentAreaBackgroundImagePath"));
    platform::Application::shared().setModalResponder(nullptr);
    auto value = pane.htmlTemplateOptions().valueForKey("HTMLTemplateOption_ContentAreaBackgroundImagePath");
    // The value comes back as a variant, and std::get would throw if it held another alternative.
    ASSERT_TRUE(std::holds_alternative<PropertyValue>(value));
    EXPECT_EQ(std::get<PropertyValue>(value).stringValue(), chosen);
}

// The document keeps the customisations of its template: a pane opened again, and the preview tab shown again, take
// them up instead of the template's saved ones, and the options object's template carries them.
TEST_F(PaneTest, CustomisationsSurviveReopeningThePane) {
    const std::string key = "HTMLTemplateOption_SiteMetadataKeywords";
    {
        // The block destroys this pane before the next one opens, so the keywords can reach the
        // second pane through the document but not through a live first pane.
        QXHTMLExportViewController pane(document);
        pane.htmlTemplateOptions().setValueForKey(PropertyValue(std::string("harbour-words")), key);
        // Leaving the preview tab and returning to it must not bring back the template's saved
        // values over the edit.
        pane.selectMainTab("options");
        pane.selectMainTab("preview");
        EXPECT_EQ(document->optionsForName("export.html.customize")[key].stringValue(), "harbour-words");
    }
    QXHTMLExportViewController again(document);
    const auto value = again.htmlTemplateOptions().valueForKey(key);
    ASSERT_TRUE(std::holds_alternative<PropertyValue>(value));
    EXPECT_EQ(std::get<PropertyValue>(value).stringValue(), "harbour-words");
    again.selectMainTab("preview");
    EXPECT_NE(preview().find("harbour-words"), std::string::npos);
}
