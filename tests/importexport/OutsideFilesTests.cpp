#include "ImportHelpers.h"

#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXLayoutContext.h"
#include "importexport/QXIntermediateXML.h"
#include "model/QXCommentNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "utilities/HSZipArchive.h"
#include "model/QXWarning.h"
#include "platform/xml/XMLDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using importtest::importData;
using importtest::sharedData;

namespace {

std::vector<std::string> warningMessages(QXDocumentNode& document) {
    std::vector<std::string> messages;
    for (const auto& warning : document.warnings())
        messages.push_back(warning->message());
    return messages;
}

// The sides the mind map shows the root's main branches on (2 right, 3 left).
std::vector<int32_t> mindMapSides(QXDocumentNode& document) {
    auto context = QXLayoutContext::create(std::static_pointer_cast<QXDocumentNode>(document.shared_from_this()),
                                           document.layoutForName("mindmap"));
    context->performLayoutIfNeeded();
    std::vector<int32_t> sides;
    for (const auto& main : document.rootBranches().front()->branches())
        sides.push_back(context->branchGroupCellForNode(main.get())->layoutType());
    context->invalidate();
    return sides;
}

size_t branchCount(QXDocumentNode& document) {
    size_t count = 0;
    importtest::walk(document, [&](QXBranchNode&) { ++count; });
    return count;
}

} // namespace

TEST(OutsideFiles, StrayBytesAndForbiddenReferencesAreRepairedWithAWarning) {
    const platform::Data help = sharedData("freemind/freemind-mmx/freemind_de.mm");
    if (help.empty())
        GTEST_SKIP() << "the shared samples are not present";
    auto whole = importData(help, "FreeMind Document");
    ASSERT_TRUE(whole.document) << whole.error.localizedDescription();
    EXPECT_TRUE(whole.document->warnings().empty());

    // One byte of another encoding in the middle of the map, and a reference to NUL in a title.
    std::string text(help.view());
    text.insert(text.size() / 2, "\xE9");
    const size_t title = text.find("TEXT=\"", text.size() / 3) + 6;
    text.insert(title, "&#x0;");
    auto repaired = importData(platform::Data(text), "FreeMind Document");
    ASSERT_TRUE(repaired.document) << repaired.error.localizedDescription();
    EXPECT_EQ(branchCount(*repaired.document), branchCount(*whole.document));
    EXPECT_EQ(warningMessages(*repaired.document),
              (std::vector<std::string>{
                  "The file holds 1 bytes that are not UTF-8; each was replaced by \xEF\xBF\xBD.",
                  "The file holds 1 references to characters that XML does not allow; they were left out."}));

    // Text that is not XML at all is still refused.
    EXPECT_FALSE(importData(platform::Data("\xFF\xFE not a map"), "FreeMind Document").document);
}

TEST(OutsideFiles, TitlesWrittenAsHTMLArriveAsTheirText) {
    const struct {
        const char* type;
        std::string file;
        std::string title;
    } cases[] = {
        // Freeplane's whole-document form, in the attribute and as escaped text inside the rich content.
        {"FreeMind Document",
         "<map><node TEXT=\"&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;It&amp;#039;s &lt;b&gt;bold&lt;/b&gt;"
         "&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;\"/></map>",
         "It's bold"},
        {"FreeMind Document",
         "<map><node><richcontent TYPE=\"NODE\">&lt;html&gt;&lt;body&gt;Caf&amp;eacute; &amp;amp; tea"
         "&lt;/body&gt;&lt;/html&gt;</richcontent></node></map>",
         "Caf\xC3\xA9 & tea"},
        {"FreeMind Document", "<map><node TEXT=\"&lt;&gt; and a &lt; b\"/></map>", "<> and a < b"},
        // OPML text may hold HTML markup; plain comparisons stay as they are.
        {"OPML Document",
         "<opml version=\"2.0\"><body><outline text=\"Level 2 with an &lt;a href=&quot;/url&quot;&gt;embedded "
         "link&lt;/a&gt; &amp;amp; more\"/></body></opml>",
         "Level 2 with an embedded link & more"},
        {"OPML Document", "<opml version=\"2.0\"><body><outline text=\"x &lt; y &amp; y &gt; z\"/></body></opml>",
         "x < y & y > z"},
    };
    for (const auto& c : cases) {
        auto imported = importtest::importText(c.file, c.type);
        ASSERT_TRUE(imported.document) << c.file << ": " << imported.error.localizedDescription();
        ASSERT_FALSE(imported.document->rootBranches().empty()) << c.file;
        EXPECT_EQ(imported.document->rootBranches().front()->title(), c.title) << c.file;
    }

    // Every title of the shared rich-text maps and pandoc's outline is free of markup.
    for (const char* name : {"freemind/freeplane/RichtextTests.mm", "freemind/freeplane/freeplaneFunctions.mm",
                             "freemind/freemind-mmx/testmap.mm", "opml/pandoc/writer.opml"}) {
        const platform::Data data = sharedData(name);
        if (data.empty())
            continue;
        auto imported = importData(data, "XML Document");
        ASSERT_TRUE(imported.document) << name;
        importtest::walk(*imported.document, [&](QXBranchNode& branch) {
            const std::string title = branch.title();
            EXPECT_EQ(title.find("<html"), std::string::npos) << name << ": " << title;
            EXPECT_EQ(title.find("</"), std::string::npos) << name << ": " << title;
            EXPECT_EQ(title.find("&#"), std::string::npos) << name << ": " << title;
        });
    }
}

TEST(OutsideFiles, FreeMindSidesIconsFontsAndLinesReachTheBranches) {
    auto imported = importtest::importText(
        "<map version=\"1.0.1\"><node TEXT=\"root\">"
        "<node TEXT=\"left\" POSITION=\"left\" COLOR=\"#ff0000\">"
        "<edge COLOR=\"#00ff00\" WIDTH=\"4\"/><font NAME=\"SansSerif\" SIZE=\"18\" ITALIC=\"true\"/>"
        "<icon BUILTIN=\"button_ok\"/><icon BUILTIN=\"full-2\"/><icon BUILTIN=\"yes\"/>"
        "<icon BUILTIN=\"messagebox_warning\"/><icon BUILTIN=\"penguin\"/>"
        "<node TEXT=\"inherits\" POSITION=\"right\"/></node>"
        "<node TEXT=\"right\" POSITION=\"right\"><edge WIDTH=\"thin\"/></node>"
        "<node TEXT=\"undecided\"/></node></map>",
        "FreeMind Document");
    ASSERT_TRUE(imported.document) << imported.error.localizedDescription();
    // The main branches come clockwise, those on the right first: the last on the right and the first on the left
    // store their sides, one without a side is dealt one by the mind map.
    const auto& mains = imported.document->rootBranches().front()->branches();
    ASSERT_EQ(mains.size(), 3u);
    EXPECT_EQ(mains[0]->title(), "right");
    EXPECT_EQ(mains[1]->title(), "undecided");
    auto& left = *mains[2];
    EXPECT_EQ(mains[0]->style()->branchLayoutType(), 2);
    EXPECT_EQ(mains[1]->style()->branchLayoutType(), 0);
    EXPECT_EQ(left.style()->branchLayoutType(), 3);
    EXPECT_EQ(mindMapSides(*imported.document), (std::vector<int32_t>{2, 2, 3}));
    // Standard icons where one matches, each once; an icon without a match keeps its name.
    EXPECT_EQ(left.icons(), (std::vector<std::string>{"check", "priority_2", "exclamation", "penguin"}));
    const auto font = left.style()->branchTextFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->familyName(), "Liberation Sans");
    EXPECT_DOUBLE_EQ(font->pointSize(), 18);
    EXPECT_EQ(left.style()->branchLineColor(), platform::Color::rgb(0, 1, 0));
    EXPECT_FLOAT_EQ(left.style()->branchLineWidth(), 4);
    // The line style goes down to the sub-branches; the side only belongs to main branches.
    auto& inherits = *left.branches().front();
    EXPECT_EQ(inherits.style()->branchLineColor(), platform::Color::rgb(0, 1, 0));
    EXPECT_EQ(inherits.style()->branchLayoutType(), 0);
    EXPECT_FLOAT_EQ(mains[0]->style()->branchLineWidth(), 1);

    // FreeMind's own help map keeps its ten main branches on the left.
    const platform::Data help = sharedData("freemind/freemind-mmx/freemind_de.mm");
    if (help.empty())
        return;
    auto map = importData(help, "FreeMind Document");
    ASSERT_TRUE(map.document);
    const auto sides = mindMapSides(*map.document);
    EXPECT_EQ(std::count(sides.begin(), sides.end(), 3), 10);
}

// A map whose root has 30,000 children on alternate sides stores their sides in as few styles as a map of 100 main
// branches on alternate sides, laid out or not, and keeps every side through saving and opening again.
TEST(OutsideFiles, FreeMindSidesOfAWideMapTakeNoStyleABranch) {
    auto map = [](size_t mains, size_t below) {
        std::string text = "<map version=\"1.0.1\"><node TEXT=\"root\">";
        for (size_t i = 0; i < mains; ++i) {
            text += std::string("<node TEXT=\"main ") + std::to_string(i) + "\" POSITION=\"" +
                    (i % 2 ? "left" : "right") + "\">";
            for (size_t j = 0; j < below; ++j)
                text += "<node TEXT=\"leaf\"/>";
            text += "</node>";
        }
        return text + "</node></map>";
    };
    // The custom styles the document's saved style sheets hold, and the saved package.
    auto saved = [](QXDocumentNode& document, size_t& styles) {
        platform::Error error;
        auto package = document.zipData(&error);
        EXPECT_TRUE(package) << error.localizedDescription();
        styles = 0;
        auto archive = HSZipArchive::withData(*package);
        for (const auto& name : archive->filePathsByFileExtension("xml")) {
            if (!name.ends_with(".styles.xml"))
                continue;
            auto data = archive->dataByPath(name);
            const std::string text = data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->length())
                                          : std::string();
            for (size_t at = text.find("<style "); at != std::string::npos; at = text.find("<style ", at + 1))
                ++styles;
        }
        return *package;
    };
    auto wide = importtest::importText(map(30'000, 0), "FreeMind Document");
    auto balanced = importtest::importText(map(100, 299), "FreeMind Document");
    ASSERT_TRUE(wide.document && balanced.document);
    size_t wideStyles = 0, balancedStyles = 0;
    saved(*wide.document, wideStyles);
    saved(*balanced.document, balancedStyles);
    EXPECT_LE(wideStyles, balancedStyles);
    EXPECT_LE(wideStyles, 2u);

    std::vector<int32_t> expected(30'000, 2);
    std::fill(expected.begin() + 15'000, expected.end(), 3);
    EXPECT_EQ(mindMapSides(*wide.document), expected);
    mindMapSides(*balanced.document);
    auto package = saved(*wide.document, wideStyles);
    saved(*balanced.document, balancedStyles);
    EXPECT_LE(wideStyles, balancedStyles);

    platform::Error error;
    auto reopened = QXDocumentNode::withZipData(package, &error);
    ASSERT_TRUE(reopened) << error.localizedDescription();
    EXPECT_EQ(mindMapSides(*reopened), expected);
    saved(*reopened, wideStyles);
    EXPECT_LE(wideStyles, balancedStyles);
}

// A line set on an edge holds for the whole subtree below it until a deeper edge sets another; a branch read after
// a deeper subtree takes its own parent's line again, not the line of the subtree read just before it.
TEST(OutsideFiles, FreeMindLinesHoldForTheirSubtrees) {
    auto imported = importtest::importText(
        "<map version=\"1.0.1\"><node TEXT=\"root\"><edge COLOR=\"#0000ff\" WIDTH=\"2\"/>"
        "<node TEXT=\"A\"><node TEXT=\"A1\"><edge COLOR=\"#ff0000\"/><node TEXT=\"A1a\">"
        "<node TEXT=\"A1a1\"><edge WIDTH=\"6\"/></node></node></node><node TEXT=\"A2\"/></node>"
        "<node TEXT=\"B\"><edge WIDTH=\"thin\"/><node TEXT=\"B1\"/></node><node TEXT=\"C\"/></node></map>",
        "FreeMind Document");
    ASSERT_TRUE(imported.document) << imported.error.localizedDescription();
    const auto blue = platform::Color::rgb(0, 0, 1), red = platform::Color::rgb(1, 0, 0);
    const std::map<std::string, std::pair<platform::Color, float>> expected = {
        {"A", {blue, 2}},  {"A1", {red, 2}}, {"A1a", {red, 2}}, {"A1a1", {red, 6}},
        {"A2", {blue, 2}}, {"B", {blue, 1}}, {"B1", {blue, 1}}, {"C", {blue, 2}},
    };
    size_t seen = 0;
    importtest::walk(*imported.document, [&](QXBranchNode& branch) {
        auto found = expected.find(branch.title());
        if (found == expected.end())
            return;
        ++seen;
        EXPECT_EQ(branch.style()->branchLineColor(), found->second.first) << branch.title();
        EXPECT_FLOAT_EQ(branch.style()->branchLineWidth(), found->second.second) << branch.title();
    });
    EXPECT_EQ(seen, expected.size());
    // The root draws no line, so its edge is not its own style's.
    EXPECT_NE(imported.document->rootBranches().front()->style()->branchLineColor(), blue);
}

namespace {

// Every branch's level and title, and its notes' texts and links' targets and titles.
std::string branchesWithParts(QXDocumentNode& document) {
    std::string text;
    importtest::walk(document, [&](QXBranchNode& branch) {
        text += std::to_string(branch.level()) + " " + branch.title() + "\n";
        for (const auto& note : branch.textnotes())
            text += "  note " + note->title() + ": " + note->text().string() + "\n";
        for (const auto& link : branch.attachments())
            text += "  link " + link->title() + ": " + link->targetRef() + "\n";
    });
    return text;
}

} // namespace

// Outlines are read as a stream; the outline's style sheet through the intermediate XML is the reference for
// what every outline becomes, on real files.
TEST(OutsideFiles, StreamedOutlinesGiveWhatTheStyleSheetGives) {
    platform::Error error;
    auto sheet = QXIntermediateXML::styleSheetNamed("opml_import", "importers", &error);
    ASSERT_TRUE(sheet) << error.failureReason;
    for (const char* name : {"opml/pandoc/writer.opml", "opml/holllo-opml/states.opml",
                             "opml/holllo-opml/placesLived.opml", "opml/holllo-opml/directory.opml",
                             "opml/holllo-opml/subscriptionList.opml", "opml/holllo-opml/category.opml",
                             "opml/holllo-opml/simpleScript.opml", "opml/holllo-opml/valid_opml_1_0.opml",
                             "opml/holllo-opml/valid_opml_with_everything.opml"}) {
        auto data = sharedData(name);
        if (data.empty())
            GTEST_SKIP() << "the shared samples are not present";
        auto streamed = importData(data, "OPML Document");
        ASSERT_TRUE(streamed.document) << name << ": " << streamed.error.failureReason;
        auto source = platform::XMLDocument::withData(data, 0, &error);
        ASSERT_TRUE(source) << name;
        auto intermediate = sheet.transform(source, {}, &error);
        ASSERT_TRUE(intermediate) << name;
        auto reference = importData(intermediate.XMLData(), "Plexmora XML Document");
        ASSERT_TRUE(reference.document) << name;
        EXPECT_EQ(branchesWithParts(*streamed.document), branchesWithParts(*reference.document)) << name;
    }
}
