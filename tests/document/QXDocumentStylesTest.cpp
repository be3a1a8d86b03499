#include "../../apps/makewelcome/WelcomeDocument.h"

#include "document/QXDocument.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestSupport.h"
#include "utilities/HSZipArchive.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

using testsupport::TemporaryFolder;

namespace {

std::shared_ptr<QXStyleNode> master(QXDocumentNode& node, const std::string& layout, int32_t type) {
    auto sheet = layout == "document" ? node.styleSheet()
                 : layout == "shared" ? node.sharedStyleSheetForLayoutName("shared")
                                      : node.layoutForName(layout)->styleSheet();
    return sheet->styleForMaster(type);
}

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
    master(node, "mindmap", 2)->setValueForAttribute(std::string("mind"), "test.color");
    master(node, "gantt", 2)->setValueForAttribute(std::string("gantt"), "test.color");
    master(node, "shared", 2)->setValueForAttribute(std::string("shared"), "test.color");
    source->undoManager().removeAllActions();
    source->updateChangeCount(platform::DocumentChangeType::Done);
    auto path = folder.file(name);
    EXPECT_TRUE(source->saveDocumentAsStyleToURL(path));
    EXPECT_FALSE(source->isDocumentEdited());
    EXPECT_FALSE(source->undoManager().canUndo()) << "writing a style file is no edit";
    return path;
}

} // namespace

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
    EXPECT_EQ(master(node, "document", 1)->documentBaseStyle(), "Blue.qxstyle");
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("QXLastStylePath"), path);

    document->undoManager().undo();
    EXPECT_FALSE(document->undoManager().canUndo());
    EXPECT_EQ(text(*master(node, "mindmap", 2), "test.color"), std::nullopt);
    EXPECT_EQ(text(*master(node, "shared", 2), "test.color"), std::nullopt);
    EXPECT_EQ(master(node, "document", 1)->documentBaseStyle(), std::nullopt);

    // The last style is applied by path again.
    document->applyLastStyle();
    EXPECT_EQ(text(*master(node, "timeline", 2), "test.color"), std::nullopt);
    EXPECT_EQ(text(*master(node, "mindmap", 2), "test.color"), "mind");
}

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
        EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("QXLastStylePath"), path);
    }
}

TEST(QXDocumentStyles, StyleNamesNeverLeaveTheStyleFolder) {
    for (auto name : {"", ".", "..", "../UserDefaults.plist", "a/b", "/etc/passwd", "..\\x", "nothing-here"})
        EXPECT_EQ(QXDocument::installedStylePath(name), std::nullopt) << name;
    EXPECT_NE(QXDocument::installedStylePath("mindmap.styles.xml"), std::nullopt);

    // A document naming a base style outside the folder gets nothing applied, nor does a last style
    // stored as such a name.
    TemporaryFolder folder;
    auto outside = writeStyleFile(folder, "Outside.qxstyle");
    auto document = QXDocument::withDocumentNode(welcome::makeDocument());
    auto& node = *document->documentNode();
    auto relative = std::filesystem::relative(outside, platform::Bundle::main().resourcePath() + "/Styles").string();
    master(node, "document", 1)->setDocumentBaseStyle(relative);
    document->applyBaseStyle();
    platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::PropertyValue(relative),
                                                                   "QXLastStylePath");
    document->applyLastStyle();
    EXPECT_EQ(text(*master(node, "mindmap", 2), "test.color"), std::nullopt);
}

TEST(QXDocumentStyles, ColourSchemesRecolourBranchesOrTheWholeDocument) {
    TemporaryFolder folder;
    auto scheme = writeStyleFile(folder, "Colours.qxstyle");
    auto document = QXDocument::withDocumentNode(welcome::makeDocument());
    auto& node = *document->documentNode();
    auto root = node.rootBranches().front();
    std::vector<std::shared_ptr<QXBranchNode>> mains(root->branches().begin(), root->branches().begin() + 2);

    ASSERT_TRUE(document->applyColorStyleAtPath(scheme, mains));
    // Values of keys every layout shares land in the branch's shared style; the others in each layout's.
    for (auto& branch : mains) {
        auto mindmap = node.layoutForName("mindmap")->styleSheet()->styleForNode(branch.get());
        auto shared = node.sharedStyleSheetForLayoutName("shared")->styleForNode(branch.get());
        EXPECT_NE(mindmap->_attribute("branch.line.type"), nullptr);
        EXPECT_TRUE(text(*shared, "test.color").has_value());
    }
    EXPECT_EQ(text(*master(node, "mindmap", 2), "test.color"), std::nullopt) << "masters stay";
    document->undoManager().undo();
    EXPECT_EQ(node.layoutForName("mindmap")->styleSheet()->styleForNode(mains[0].get())->_attribute("branch.line.type"),
              nullptr);

    // The root branch alone stands for the whole document.
    ASSERT_TRUE(document->applyColorStyleAtPath(scheme, {root}));
    EXPECT_EQ(text(*master(node, "mindmap", 2), "test.color"), "mind");
    EXPECT_EQ(text(*master(node, "shared", 2), "test.color"), "shared");
    document->undoManager().undo();
    EXPECT_EQ(text(*master(node, "mindmap", 2), "test.color"), std::nullopt);

    platform::Error error;
    auto empty = folder.file("empty.zip");
    HSZipArchive archive;
    archive.setDataForFilePath(platform::Data::fromString("x"), "readme.txt");
    ASSERT_TRUE(archive.getZipData().take().writeToFile(empty, false, nullptr));
    EXPECT_FALSE(document->applyColorStyleAtPath(empty, {}, &error));
    EXPECT_FALSE(error.localizedDescription().empty());
    EXPECT_FALSE(document->undoManager().canUndo());
}

TEST(QXDocumentStyles, CommandLineAppliesStyleAndColoursBeforeSaving) {
    TemporaryFolder folder;
    auto style = writeStyleFile(folder, "Blue.qxstyle");
    auto map = folder.file("map.zvd");
    ASSERT_TRUE(welcome::makeDocument()->zipData()->writeToFile(map, false, nullptr));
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
