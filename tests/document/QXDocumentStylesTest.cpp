/*
 * Checks how styles travel between documents: written to a style file, applied whole or as a
 * colour scheme, reapplied as the last one used, and opened as a document of their own on the
 * sample map. Most tests obtain their input from writeStyleFile, which marks three style sheets
 * with different values, and then look for these marks through master and text. User defaults, the
 * application's resource path and its beep counter are shared by the whole process, so tests that
 * depend on them set them or take a reading first.
 */
#include "../../apps/makestylemap/StyleMapDocument.h"
#include "../../apps/makewelcome/WelcomeDocument.h"

#include "DocumentTestSupport.h"
#include "document/QXDocument.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "support/TestSupport.h"
#include "utilities/HSZipArchive.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sys/wait.h>

using testsupport::TemporaryFolder;

namespace {

// Two names are special: "document" selects the document's own sheet and "shared" the one common
// to the layouts. Other names are looked up as layouts and used without a check, so they must
// exist in the node.
std::shared_ptr<QXStyleNode> master(QXDocumentNode& node, const std::string& layout, int32_t type) {
    auto sheet = layout == "document" ? node.styleSheet()
                 : layout == "shared" ? node.sharedStyleSheetForLayoutName("shared")
                                      : node.layoutForName(layout)->styleSheet();
    return sheet->styleForMaster(type);
}

// Returns nullopt both for a missing attribute and for one that is not a string, so an expected
// nullopt means that no text value is present.
std::optional<std::string> text(const QXStyleNode& style, const std::string& key) {
    auto value = style._attribute(key);
    if (!value || !std::holds_alternative<std::string>(*value))
        return std::nullopt;
    return std::get<std::string>(*value);
}

// A style file written from a document whose mind map, Gantt and shared sheets carry marked values.
std::string writeStyleFile(const TemporaryFolder& folder, const std::string& name) {
    auto source = QXDocument::withDocumentNode(welcome::makeDocument());
    auto& node = *source->documentNode();
    // Each sheet gets its own value under the same key, so a mix-up between sheets shows in the
    // result. The timeline sheet stays unmarked, which a later test uses.
    master(node, "mindmap", 2)->setValueForAttribute(std::string("mind"), "test.color");
    master(node, "gantt", 2)->setValueForAttribute(std::string("gantt"), "test.color");
    master(node, "shared", 2)->setValueForAttribute(std::string("shared"), "test.color");
    // Setting the marks may leave undo steps. They are cleared so that the final canUndo check
    // speaks about writing the style file alone.
    source->undoManager().removeAllActions();
    // Marks the document as edited by hand, so that the check below shows the successful style
    // save resetting that state.
    source->updateChangeCount(platform::DocumentChangeType::Done);
    auto path = folder.file(name);
    int posted = 0;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Limited to this one source document, so notifications from others are not counted.
    auto token = center.addObserver(nullptr, QXDocumentWasSavedAsStyle, source.get(),
                                    [&](const platform::Notification&) { ++posted; });
    // The folder "missing" does not exist, so this write fails. It runs before the successful one
    // while the counter is still at zero.
    EXPECT_FALSE(source->saveDocumentAsStyleToURL(folder.file("missing/x.qxstyle")));
    EXPECT_EQ(posted, 0) << "a failed save posts nothing";
    EXPECT_TRUE(source->saveDocumentAsStyleToURL(path));
    // The observer refers to the local counter and has to be gone before the function returns.
    center.removeObserverWithToken(token);
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(source->isDocumentEdited());
    EXPECT_FALSE(source->undoManager().canUndo()) << "writing a style file is no edit";
    return path;
}

// Points the application's resources at another folder while it lives.
class ResourceFolder {
public:
    // The old path is stored before it is replaced and put back by the destructor, so it also
    // returns when an ASSERT leaves the test early. The bundle is shared, so while this object
    // lives all resource lookups go to the other folder.
    explicit ResourceFolder(const std::string& path) : m_saved(platform::Bundle::main().resourcePath()) {
        platform::Bundle::main().setResourcePath(path);
    }
    ~ResourceFolder() { platform::Bundle::main().setResourcePath(m_saved); }

private:
    std::string m_saved;
};

// The path depends on the resource folder in force at the time of the call, so ask for it before a
// ResourceFolder redirects the lookup.
std::string committedStyleMap() {
    return platform::Bundle::main().resourcePath() + "/StyleMap.zvd";
}

} // namespace

// Follows one document through applying a style, undoing it, applying another without remembering
// it, and returning to the remembered one. The sequence matters, because each part starts from the
// state and the stored path that the previous one left.
TEST(QXDocumentStyles, StyleFileAppliesAsOneUndoableStep) {
    TemporaryFolder folder;
    auto path = writeStyleFile(folder, "Blue.qxstyle");
    auto document = QXDocument::withDocumentNode(welcome::makeDocument());
    auto& node = *document->documentNode();
    ASSERT_FALSE(document->undoManager().canUndo());

    ASSERT_TRUE(document->applyDocumentStyleAtPath(path));
    EXPECT_EQ(text(*master(node, "mindmap", 2), "test.color"), "mind");
    EXPECT_EQ(text(*master(node, "gantt", 2), "test.color"), "gantt");
    EXPECT_EQ(text(*master(node, "shared", 2), "test.color"), "shared");
    // The document records the bare file name of its style, whereas the user defaults keep the
    // full path.
    EXPECT_EQ(master(node, "document", 1)->documentBaseStyle(), "Blue.qxstyle");
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("QXLastStylePath"), path);

    // One undo clears the marks from every sheet checked here and the recorded name as well, and
    // then the stack is empty.
    document->undoManager().undo();
    EXPECT_FALSE(document->undoManager().canUndo());
    EXPECT_EQ(text(*master(node, "mindmap", 2), "test.color"), std::nullopt);
    EXPECT_EQ(text(*master(node, "shared", 2), "test.color"), std::nullopt);
    EXPECT_EQ(master(node, "document", 1)->documentBaseStyle(), std::nullopt);

    // Applied once (the command line's way), the style is not remembered as the user's last one.
    auto other = writeStyleFile(folder, "Other.qxstyle");
    // The path stored in the user defaults must still be that of Blue.qxstyle afterwards, although
    // the document now names Other.qxstyle.
    ASSERT_TRUE(document->applyDocumentStyleFileOnce(other));
    EXPECT_EQ(master(node, "document", 1)->documentBaseStyle(), "Other.qxstyle");
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("QXLastStylePath"), path);

    // The last style is applied by path again.
    document->applyLastStyle();
    // The timeline sheet was never marked in the style file, so it must not pick up a value from
    // another layout.
    EXPECT_EQ(text(*master(node, "timeline", 2), "test.color"), std::nullopt);
    EXPECT_EQ(text(*master(node, "mindmap", 2), "test.color"), "mind");
}

// The two names stand for two kinds of failure: a file that exists but is no zip archive, and one
// that does not exist. Both must report an error and leave the document without an undo step.
TEST(QXDocumentStyles, UnreadableStyleFilesChangeNothingButAreRemembered) {
    TemporaryFolder folder;
    auto document = QXDocument::withDocumentNode(welcome::makeDocument());
    for (auto name : {"noise.qxstyle", "missing.qxstyle"}) {
        auto path = folder.file(name);
        if (std::string(name) == "noise.qxstyle") {
            ASSERT_TRUE(platform::Data::fromString("no zip").writeToFile(path, false, nullptr));
        }
        platform::Error error;
        EXPECT_FALSE(document->applyDocumentStyleAtPath(path, &error)) << name;
        EXPECT_FALSE(error.localizedDescription().empty()) << name;
        EXPECT_FALSE(document->undoManager().canUndo()) << name;
        // The path is stored even though applying it failed, so the remembered style is the one
        // last tried and not the last that worked.
        EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("QXLastStylePath"), path);
    }
}

// A style name must be a single file name within the style folder. The list covers the empty name,
// the dot names, relative, nested and absolute paths, a backslash, and finally a well-formed name
// for which no file exists.
TEST(QXDocumentStyles, StyleNamesNeverLeaveTheStyleFolder) {
    for (auto name : {"", ".", "..", "../UserDefaults.plist", "a/b", "/etc/passwd", "..\\x", "nothing-here"})
        EXPECT_EQ(QXDocument::installedStylePath(name), std::nullopt) << name;
    // The counterpart to the list: a file that is there is found, so the refusals are not simply
    // due to an absent style folder.
    EXPECT_NE(QXDocument::installedStylePath("mindmap.styles.xml"), std::nullopt);

    // A document naming a base style outside the folder gets nothing applied, nor does a last style
    // stored as such a name.
    TemporaryFolder folder;
    auto outside = writeStyleFile(folder, "Outside.qxstyle");
    auto document = QXDocument::withDocumentNode(welcome::makeDocument());
    auto& node = *document->documentNode();
    // Expressed relative to the style folder, the name would lead to a real, readable style file
    // if it were just appended. That nothing is applied therefore shows the name being refused,
    // not a file that could not be found.
    auto relative = std::filesystem::relative(outside, platform::Bundle::main().resourcePath() + "/Styles").string();
    master(node, "document", 1)->setDocumentBaseStyle(relative);
    document->applyBaseStyle();
    // Written straight into the defaults, since applying a style by path would store its full path
    // instead.
    platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::PropertyValue(relative),
                                                                   "QXLastStylePath");
    document->applyLastStyle();
    // One check serves both calls, because either of them would have left "mind" in this sheet.
    EXPECT_EQ(text(*master(node, "mindmap", 2), "test.color"), std::nullopt);
}

// The list of branches decides the scope: ordinary branches receive the colours in their own
// styles, while the root branch alone changes the master styles. An archive without styles is
// refused.
TEST(QXDocumentStyles, ColourSchemesRecolourBranchesOrTheWholeDocument) {
    TemporaryFolder folder;
    auto scheme = writeStyleFile(folder, "Colours.qxstyle");
    auto document = QXDocument::withDocumentNode(welcome::makeDocument());
    auto& node = *document->documentNode();
    auto root = node.rootBranches().front();
    // Takes the first two main branches, so the welcome document must have at least two.
    std::vector<std::shared_ptr<QXBranchNode>> mains(root->branches().begin(), root->branches().begin() + 2);

    ASSERT_TRUE(document->applyColorStyleAtPath(scheme, mains));
    // Values of keys every layout shares land in the branch's shared style; the others in each layout's.
    for (auto& branch : mains) {
        // These are the styles belonging to the branch itself, separate from the masters that
        // supply values for the whole map.
        auto mindmap = node.layoutForName("mindmap")->styleSheet()->styleForNode(branch.get());
        auto shared = node.sharedStyleSheetForLayoutName("shared")->styleForNode(branch.get());
        EXPECT_NE(mindmap->_attribute("branch.line.type"), nullptr);
        EXPECT_TRUE(text(*shared, "test.color").has_value());
    }
    EXPECT_EQ(text(*master(node, "mindmap", 2), "test.color"), std::nullopt) << "masters stay";
    // A single undo has to remove the colours from both branches, as they were applied in one
    // call.
    document->undoManager().undo();
    EXPECT_EQ(node.layoutForName("mindmap")->styleSheet()->styleForNode(mains[0].get())->_attribute("branch.line.type"),
              nullptr);

    // The root branch alone stands for the whole document.
    ASSERT_TRUE(document->applyColorStyleAtPath(scheme, {root}));
    // This time the masters themselves carry the marks, in contrast to the check above where they
    // had to stay untouched.
    EXPECT_EQ(text(*master(node, "mindmap", 2), "test.color"), "mind");
    EXPECT_EQ(text(*master(node, "shared", 2), "test.color"), "shared");
    document->undoManager().undo();
    EXPECT_EQ(text(*master(node, "mindmap", 2), "test.color"), std::nullopt);

    platform::Error error;
    // A valid archive with no style in it, so reading the zip succeeds and the refusal has to come
    // from its content.
    auto empty = folder.file("empty.zip");
    HSZipArchive archive;
    archive.setDataForFilePath(platform::Data::fromString("x"), "readme.txt");
    ASSERT_TRUE(archive.getZipData().take().writeToFile(empty, false, nullptr));
    EXPECT_FALSE(document->applyColorStyleAtPath(empty, {}, &error));
    EXPECT_FALSE(error.localizedDescription().empty());
    // The earlier steps were all undone, so a step found here could only come from the failed
    // call.
    EXPECT_FALSE(document->undoManager().canUndo());
}

// Applies a style and a colour scheme in one run of the program and examines the saved result,
// then runs a table of incomplete or failing commands.
TEST(QXDocumentStyles, CommandLineAppliesStyleAndColoursBeforeSaving) {
    TemporaryFolder folder;
    auto style = writeStyleFile(folder, "Blue.qxstyle");
    auto map = folder.file("map.zvd");
    // Written directly from the node, so the input map carries none of the marks; those found
    // later come from the command line.
    ASSERT_TRUE(welcome::makeDocument()->zipData()->writeToFile(map, false, nullptr));
    // Decodes the wait status from std::system. A program that did not exit normally gives -1,
    // which no case expects.
    auto run = [](const std::string& arguments) {
        auto status = std::system((std::string(PLEXMORA_PROGRAM) + " " + arguments + " >/dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    using testsupport::shellQuoted;
    auto out = folder.file("styled.zvd");
    EXPECT_EQ(run("--apply-style " + shellQuoted(style) + " --apply-colors " + shellQuoted(style) + " --save-as " +
                  shellQuoted(out) + " " + shellQuoted(map)),
              0);
    platform::Error error;
    auto styled = QXDocument::withContentsOfFile(out, &error);
    ASSERT_TRUE(styled) << error.localizedDescription();
    auto& node = *styled->documentNode();
    EXPECT_EQ(text(*master(node, "mindmap", 2), "test.color"), "mind");
    EXPECT_EQ(master(node, "document", 1)->documentBaseStyle(), "Blue.qxstyle");

    // Two kinds of failure are told apart: 2 for a command line that is incomplete, such as a
    // style without --save-as or an option without its value, and 1 for a style or colour file
    // that cannot be applied.
    struct Case {
        std::string arguments;
        int status;
    } cases[] = {
        {"--apply-style " + shellQuoted(style) + " " + shellQuoted(map), 2},
        {"--apply-style", 2},
        {"--apply-style " + shellQuoted(folder.file("none.qxstyle")) + " --save-as " + shellQuoted(out) + " " +
             shellQuoted(map),
         1},
        {"--apply-colors " + shellQuoted(folder.file("missing")) + " --save-as " + shellQuoted(out) + " " +
             shellQuoted(map),
         1},
    };
    for (auto& c : cases)
        EXPECT_EQ(run(c.arguments), c.status) << c.arguments;
}

// Keeps the stored sample map in step with its generator. The package is generated anew in memory
// and compared with the committed file entry by entry, after values that change with each run are
// masked.
TEST(QXDocumentStyles, SampleMapResourceIsTheGeneratorsStyleTemplate) {
    // Identifiers and the save time differ from run to run; everything else is the generator's.
    auto normalized = [](const HSZipArchive& archive) {
        std::map<std::string, std::string> entries;
        // Matches an identifier of 36 hexadecimal digits and hyphens in braces, or a whole
        // modified or build attribute. For example, modified="5" becomes a single "#" on both
        // sides.
        const std::regex varying(R"(\{[0-9A-F-]{36}\}|(modified|build)="[^"]*")");
        // Only xml and html entries take part in the comparison. Entry names are masked as well as
        // contents, because a name may itself contain an identifier.
        for (auto& extension : {"xml", "html"})
            for (auto& entry : archive.filePathsByFileExtension(extension))
                entries[std::regex_replace(entry, varying, "#")] =
                    std::regex_replace(std::string(archive.dataByPath(entry)->view()), varying, "#");
        return entries;
    };
    auto regenerated = stylemap::packageData();
    ASSERT_TRUE(regenerated);
    auto fresh = HSZipArchive::withData(*regenerated);
    auto committed = HSZipArchive::withFilePath(committedStyleMap());
    ASSERT_TRUE(fresh && committed);
    auto expected = normalized(*fresh);
    // Guards against a comparison of two empty maps, which would be equal too.
    EXPECT_TRUE(expected.contains("contents.xml"));
    EXPECT_EQ(normalized(*committed), expected) << "regenerate with: makestylemap resources/StyleMap.zvd";

    // Reads the generated package as a document node to confirm that it is usable as the sample
    // map, not merely identical to the stored one.
    auto node = QXDocumentNode::withZipData(*regenerated, nullptr);
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->isStyleTemplate());
    EXPECT_FALSE(node->isBaseTemplate());
    EXPECT_EQ(node->rootBranches().front()->title(), "Main Topic");
    EXPECT_EQ(node->rootBranches().front()->branches().size(), 4u);
}

// A style file has no map of its own, so opening it shows the sample map with the style applied.
// Type and path remain those of the style file, which makes later saving go back to it and not to
// a map.
TEST(QXDocumentStyles, OpeningAStyleFileShowsTheSampleMapStyledAndSavesTheStyleFile) {
    TemporaryFolder folder;
    auto path = writeStyleFile(folder, "Blue.qxstyle");
    platform::Error error;
    auto document = QXDocument::withContentsOfFile(path, &error);
    ASSERT_TRUE(document) << error.localizedDescription();
    EXPECT_EQ(document->fileType(), QXPlexmoraStyleType);
    EXPECT_EQ(document->fileURL(), path);
    auto& node = *document->documentNode();
    EXPECT_TRUE(node.isStyleTemplate());
    EXPECT_EQ(node.rootBranches().front()->title(), "Main Topic");
    EXPECT_EQ(text(*master(node, "mindmap", 2), "test.color"), "mind");
    EXPECT_EQ(text(*master(node, "gantt", 2), "test.color"), "gantt");
    EXPECT_EQ(master(node, "document", 1)->documentBaseStyle(), "Blue.qxstyle");
    // Applying a style normally adds an undo step; here it must not, or the user could undo back
    // to an unstyled sample map.
    EXPECT_FALSE(document->undoManager().canUndo()) << "the style is part of the read";
    EXPECT_FALSE(document->isDocumentEdited());

    // An edit saved in place writes the style file back, never a map over it.
    master(node, "mindmap", 2)->setValueForAttribute(std::string("edited"), "test.color");
    ASSERT_TRUE(document->writeToURL(path, QXPlexmoraStyleType, &error)) << error.localizedDescription();
    // Reads the file again from disk to show that the changed value was saved and that the result
    // is still a style file.
    auto reopened = QXDocument::withContentsOfFile(path, &error);
    ASSERT_TRUE(reopened) << error.localizedDescription();
    EXPECT_EQ(text(*master(*reopened->documentNode(), "mindmap", 2), "test.color"), "edited");
    // A document opened from a style file refuses to be written as a map, and the attempt must not
    // create a file either.
    EXPECT_FALSE(document->writeToURL(folder.file("map.zvd"), QXPlexmoraDocumentType, &error));
    EXPECT_FALSE(std::filesystem::exists(folder.file("map.zvd")));

    // The shipped example opens with its page colour on the sample map.
    auto ocean = QXDocument::withContentsOfFile("examples/Ocean.qxstyle", &error);
    ASSERT_TRUE(ocean) << error.localizedDescription();
    // The example is read a second time as a bare style document, so the colour is compared with
    // the file's own value and no literal is needed here. The relative path requires the working
    // directory to contain the examples folder.
    auto oceanStyle =
        QXStyleDocument::withDataTypeError(documenttest::readFile("examples/Ocean.qxstyle"), "qxstyle", nullptr);
    ASSERT_TRUE(oceanStyle && oceanStyle->documentStyleSheet());
    EXPECT_EQ(master(*ocean->documentNode(), "document", 1)->_attribute("document.bgcolor") != nullptr, true);
    EXPECT_EQ(*master(*ocean->documentNode(), "document", 1)->_attribute("document.bgcolor"),
              *oceanStyle->documentStyleSheet()->styleForMaster(1)->_attribute("document.bgcolor"));
}

// Opening a style file needs two things: a readable style and the sample map from the resources.
// Each is taken away in turn.
TEST(QXDocumentStyles, StyleFilesOpenOnlyWithTheSampleMapAndWhenTheyRead) {
    TemporaryFolder folder;
    auto style = writeStyleFile(folder, "Blue.qxstyle");
    // The content starts like a zip archive but has nothing valid after the first letters, so a
    // check of the beginning alone would accept it.
    auto noise = folder.file("noise.qxstyle");
    ASSERT_TRUE(platform::Data::fromString("PK no zip").writeToFile(noise, false, nullptr));
    auto before = documenttest::readFile(noise);
    platform::Error error;
    EXPECT_FALSE(QXDocument::withContentsOfFile(noise, &error));
    EXPECT_FALSE(error.localizedDescription().empty());
    EXPECT_EQ(documenttest::readFile(noise).view(), before.view()) << "nothing changed on disk";

    // The temporary folder has no StyleMap.zvd, so from here on even the good style file lacks the
    // map it is to be shown on.
    ResourceFolder resources(folder.path().string());
    // Cleared so that the message checked below cannot be left over from the unreadable file.
    error = {};
    EXPECT_FALSE(QXDocument::withContentsOfFile(style, &error));
    EXPECT_NE(error.localizedDescription().find("sample map"), std::string::npos) << error.localizedDescription();
}

// The sample map either opens as a new document or the application beeps once and returns nothing.
// The resource folder is redirected so that the file can be absent, replaced by a folder, or
// present.
TEST(QXDocumentStyles, SampleMapDocumentOrBeep) {
    // Has to be read before the redirection on the lines below, or it would name a file in the
    // empty temporary folder.
    auto sample = committedStyleMap();
    TemporaryFolder folder;
    ResourceFolder resources(folder.path().string());
    auto& application = platform::Application::shared();

    // The cases build on each other and must run in this order: the first needs the still empty
    // folder, and the third removes the directory made by the second before it copies the real
    // file there.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool opens;
    } cases[] = {
        {"missing", [] {}, false},
        {"folder", [&] { std::filesystem::create_directory(folder.file("StyleMap.zvd")); }, false},
        {"file",
         [&] {
             std::filesystem::remove(folder.file("StyleMap.zvd"));
             std::filesystem::copy_file(sample, folder.file("StyleMap.zvd"));
         },
         true},
    };
    for (auto& c : cases) {
        c.prepare();
        // The counter belongs to the shared application and keeps growing, so each case compares
        // with its own starting value: one more on failure, unchanged on success.
        auto beeps = application.beepCount();
        auto document = QXDocument::styleTemplateDocument();
        EXPECT_EQ(bool(document), c.opens) << c.name;
        EXPECT_EQ(application.beepCount(), beeps + (c.opens ? 0 : 1)) << c.name;
        if (!document)
            continue;
        // The result is an untitled map: it has the map type and no path, so it is not tied to the
        // resource it was read from. The node still carries its mark as a style template.
        EXPECT_EQ(document->fileType(), QXPlexmoraDocumentType);
        EXPECT_TRUE(document->fileURL().empty());
        EXPECT_EQ(documenttest::rootTitle(*document), "Main Topic");
        EXPECT_TRUE(document->documentNode()->isStyleTemplate());
    }
}
