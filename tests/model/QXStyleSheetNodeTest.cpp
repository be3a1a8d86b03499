#include "model/QXStyleSheetNode.h"

#include "model/StyleTestSupport.h"
#include "support/TestSupport.h"

#include "platform/foundation/Exception.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using platform::Color;

struct QXStyleSheetNodeTest : ::testing::Test, StyleFixture {
    std::shared_ptr<QXStyleSheetNode> documentSheet = document->styleSheet();

    std::shared_ptr<QXStyleSheetNode> layoutSheet(const std::string& name) {
        return document->layoutForName(name)->styleSheet();
    }
    static std::string text(const std::optional<QXStyleValue>& value) {
        return value ? styleValueDescription(*value) : "none";
    }
    static std::string own(const std::shared_ptr<QXStyleNode>& style, const std::string& key) {
        const QXStyleValue* value = style->_attribute(key);
        return value ? styleValueDescription(*value) : "none";
    }
    // A "styles" element holding one style (a master's name, or "style" with its `ref`) with one value.
    static platform::XMLElement stylesElement(const std::string& name, const std::string& key, const std::string& value,
                                              const std::string& ref = {}) {
        auto element = platform::XMLElement("styles");
        auto style = platform::XMLElement(name);
        if (!ref.empty())
            style.setAttribute("ref", ref);
        auto entry = platform::XMLElement("a");
        entry.setAttribute("n", key);
        entry.setAttribute("v", value);
        style.addChild(entry);
        element.addChild(style);
        return element;
    }
    Lines masterMessages() {
        Lines lines;
        for (const auto& line : recorder->take())
            if (line.ends_with(":master"))
                lines.push_back(line);
        return lines;
    }
};

bool styleSheetNodeHaveXmllint() {
    return std::system("command -v xmllint >/dev/null 2>&1") == 0;
}

// Validates the XML against the bundled schema with xmllint.
bool validates(const platform::XMLDocument& xml, const std::string& folder) {
    const std::string path = folder + "/sheet.styles.xml";
    std::ofstream(path) << xml.XMLString();
    const std::string schema = std::string(std::getenv("PLEXMORA_RESOURCES")) + "/XMLSchema/styles.xsd";
    return std::system(("xmllint --noout --nonet --schema '" + schema + "' '" + path + "' 2>/dev/null").c_str()) == 0;
}

} // namespace

TEST_F(QXStyleSheetNodeTest, OutlineChainForAMainBranch) {
    auto outline = layoutSheet("outline");
    auto style = outline->styleForNode(main.get());
    EXPECT_EQ(style->master(), QXStyleType_MainBranch);
    const std::string key = "test.key";
    struct Source {
        const char* name;
        std::shared_ptr<QXStyleNode> style;
    };
    // From the least to the most specific.
    const std::vector<Source> chain{
        {"document master 1", documentSheet->styleForMaster(1)},
        {"outline master 1", outline->styleForMaster(1)},
        {"document master 2", documentSheet->styleForMaster(2)},
        {"outline master 2", outline->styleForMaster(2)},
        {"document master 3", documentSheet->styleForMaster(3)},
        {"outline master 3", outline->styleForMaster(3)},
        {"outline document style", document->layoutForName("outline")->style()},
        {"document sheet custom style", documentSheet->styleForNode(main.get())},
        {"outline custom style", style},
    };
    EXPECT_EQ(text(style->attribute(key)), "none");
    for (size_t i = 0; i < chain.size(); ++i) {
        chain[i].style->setValueForAttribute(std::string(chain[i].name), key);
        EXPECT_EQ(text(style->attribute(key)), chain[i].name) << "after setting " << chain[i].name;
    }
    for (size_t i = chain.size(); i-- > 1;) {
        chain[i].style->setValueForAttribute(std::nullopt, key);
        EXPECT_EQ(text(style->attribute(key)), chain[i - 1].name) << "after removing " << chain[i].name;
    }
    // A sub-branch walks 4, 3, 2, 1; a picture 7, 1.
    auto picture = std::make_shared<TestKindNode>();
    picture->setStoredIdForTest("P");
    root->addChild(picture);
    EXPECT_EQ(outline->styleForNode(sub.get())->master(), QXStyleType_SubBranch);
    EXPECT_EQ(text(outline->styleForNode(sub.get())->attribute(key)), "document master 1");
    EXPECT_EQ(outline->styleForNode(picture.get())->master(), QXStyleType_Picture);
    outline->styleForMaster(QXStyleType_Picture)->setValueForAttribute(std::string("picture master"), key);
    EXPECT_EQ(text(outline->styleForNode(picture.get())->attribute(key)), "picture master");
    EXPECT_EQ(text(style->attribute(key)), "document master 1");
    EXPECT_EQ(outline->styleForNode(document.get())->master(), QXStyleType_Canvas);
    picture->setParentNode(nullptr);
}

// A branch's lookups that found no document style must not hide one made, replaced or dropped afterwards.
TEST_F(QXStyleSheetNodeTest, DocumentStyleLookupsFollowTheSheet) {
    const std::string key = "test.key";
    auto outline = layoutSheet("outline");
    auto style = outline->styleForNode(main.get());
    document->uniqueId();
    ASSERT_FALSE(outline->existingStyleForRefId(document->storedId()));
    EXPECT_EQ(text(style->attribute(key)), "none");
    outline->styleForNode(document.get())->setValueForAttribute(std::string("made later"), key);
    EXPECT_EQ(text(style->attribute(key)), "made later");

    // A sheet read with a document style of its own.
    const std::string xml = "<styles version=\"1\" revision=\"1\"><style ref=\"" + document->storedId() + "\"><a n=\"" +
                            key + "\" v=\"read\"/></style></styles>";
    document->disableUndo();
    auto sheet = QXStyleSheetNode::withParentXMLElement(document->layoutForName("timeline").get(),
                                                        platform::XMLElement::withXMLString(xml));
    document->enableUndo();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(text(sheet->styleForNode(main.get())->attribute(key)), "read");
    sheet->setParentNode(nullptr);
}

TEST_F(QXStyleSheetNodeTest, SharedKeysGoToTheSharedSheetOfMapLayouts) {
    auto mindmap = layoutSheet("mindmap")->styleForNode(main.get());
    auto topdown = layoutSheet("topdown")->styleForNode(main.get());
    auto outline = layoutSheet("outline")->styleForNode(main.get());
    auto shared = document->sharedStyleSheetForLayoutName("rightleft");
    ASSERT_EQ(shared, document->sharedStyleSheetForLayoutName("topdown"));
    EXPECT_EQ(document->sharedStyleSheetForLayoutName("gantt"), nullptr);
    EXPECT_EQ(layoutSheet("gantt")->sharedStyleSheet(), nullptr);

    struct Case {
        const char* what;
        std::string key;
        std::string mindmap, topdown, outline;
    };
    mindmap->setBranchLineColor(Color::rgb(1, 0, 0));
    mindmap->setBranchCollapsed(true);
    mindmap->setBranchLineType(2);
    layoutSheet("topdown")->styleForMaster(2)->setValueForAttribute(std::nullopt, "branch.line.type");
    auto sharedStyle = shared->existingStyleForRefId("M");
    ASSERT_TRUE(sharedStyle);
    const std::vector<Case> cases{
        {"shared key", "branch.line.color", "1,0,0", "1,0,0", "0.3,0.3,0.3"},
        {"per-layout flag", "branch.collapsed", "1", "none", "none"},
        {"per-layout line type", "branch.line.type", "2", "none", "none"},
        {"shipped shared master", "branch.line.width", "3", "3", "none"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(mindmap->attribute(c.key)), c.mindmap) << c.what;
        EXPECT_EQ(text(topdown->attribute(c.key)), c.topdown) << c.what;
        EXPECT_EQ(text(outline->attribute(c.key)), c.outline) << c.what;
    }
    EXPECT_EQ(mindmap->_attribute("branch.line.color"), nullptr) << "the layout keeps no copy";
    EXPECT_NE(sharedStyle->_attribute("branch.line.color"), nullptr);
    EXPECT_EQ(sharedStyle->_attribute("branch.collapsed"), nullptr);

    // Undo puts the shared value back as it was.
    endEvent();
    undo->undo();
    EXPECT_EQ(sharedStyle->_attribute("branch.line.color"), nullptr);
    EXPECT_EQ(text(topdown->attribute("branch.line.color")), "0.3,0.3,0.3") << "the shipped canvas value";
}

TEST_F(QXStyleSheetNodeTest, StyleTemplateChangesGoToMasters) {
    document->setStyleTemplate(true);
    auto mindmap = layoutSheet("mindmap");
    auto style = mindmap->styleForNode(main.get());
    style->setBranchLineColor(Color::rgb(0, 1, 0));
    style->setBranchCollapsed(true);
    style->setBranchLineType(3);
    auto shared = document->sharedStyleSheetForLayoutName("mindmap");
    EXPECT_EQ(own(shared->styleForMaster(3), "branch.line.color"), "0,1,0");
    EXPECT_NE(mindmap->styleForMaster(3)->_attribute("branch.line.type"), nullptr) << "per-layout key: layout master";
    EXPECT_EQ(style->attributes().size(), 1u);
    EXPECT_NE(style->_attribute("branch.collapsed"), nullptr) << "never moved to a master";
    document->setStyleTemplate(false);
}

TEST_F(QXStyleSheetNodeTest, MastersAreReplacedWithUndo) {
    auto outline = layoutSheet("outline");
    auto before = outline->masters();
    ASSERT_EQ(before.size(), 10u);
    EXPECT_FALSE(before[1]->attributes().empty()) << "shipped outline defaults";
    undo->removeAllActions();

    outline->setMasters(std::vector<std::shared_ptr<QXStyleNode>>(9, std::make_shared<QXStyleNode>()));
    EXPECT_EQ(outline->masters().size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(outline->masters()[i]->attributes().empty());
        EXPECT_EQ(outline->masters()[i]->type(), i);
        EXPECT_EQ(outline->masters()[i]->master(), QXStyleSheetNode::masterOfType(i));
    }
    endEvent();
    EXPECT_EQ(undo->undoActionName(), "Apply Style");
    undo->undo();
    EXPECT_EQ(outline->masters(), before);

    auto other = std::make_shared<QXStyleSheetNode>();
    other->styleForMaster(3)->setValueForAttribute(int32_t(9), "branch.frame.type");
    other->styleForMaster(1)->setValueForAttribute(std::string("x"), "outline.font.size");
    outline->mergeMasterStyle(*other);
    EXPECT_EQ(own(outline->styleForMaster(3), "branch.frame.type"), "9");
    EXPECT_EQ(own(outline->styleForMaster(1), "outline.font.size"), "x");
    EXPECT_NE(outline->styleForMaster(1)->_attribute("outline.gridlinecolor"), nullptr) << "own values kept";
    outline->applyMasterStyle(*other);
    EXPECT_EQ(outline->styleForMaster(1)->_attribute("outline.gridlinecolor"), nullptr);
    endEvent();
    undo->undo();
    EXPECT_NE(outline->styleForMaster(1)->_attribute("outline.gridlinecolor"), nullptr);
}

TEST_F(QXStyleSheetNodeTest, MasterChangesAnnounceOnePassPerEvent) {
    auto outline = layoutSheet("outline");
    outline->styleForNode(main.get());
    outline->styleForNode(sub.get());
    endEvent();
    recorder->take();
    outline->styleForMaster(3)->setValueForAttribute(int32_t(1), "branch.frame.type");
    outline->styleForMaster(4)->setValueForAttribute(int32_t(2), "branch.frame.type");
    EXPECT_TRUE(masterMessages().empty()) << "deferred to the next turn";
    endEvent();
    Lines lines = masterMessages();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (Lines{"M:master", "S:master"}));
    endEvent();
    EXPECT_TRUE(masterMessages().empty());

    // A custom style of the document sheet changing is repeated by each layout sheet that styles the node.
    documentSheet->styleForNode(main.get())->setValueForAttribute(int32_t(5), "test.key");
    EXPECT_EQ(recorder->take(), (Lines{"M:test.key", "M:test.key"}));
    documentSheet->styleForNode(root.get())->setValueForAttribute(int32_t(5), "test.key");
    EXPECT_EQ(recorder->take(), (Lines{"R:test.key"}));
}

TEST_F(QXStyleSheetNodeTest, ReadsAndWritesTheStylesElement) {
    const std::string xml =
        "<styles uid=\"{S}\" version=\"1\" revision=\"1\"><canvas><a n=\"document.bgcolor\" t=\"c\" "
        "v=\"1,1,0.9\"/></canvas>"
        "<bogus><a n=\"x\" v=\"1\"/></bogus><style ref=\"M\"><a n=\"branch.line.width\" v=\"2\"/></style>"
        "<style ref=\"M\"><a n=\"branch.line.width\" v=\"3\"/></style><style ref=\"gone\"><a n=\"x\" v=\"1\"/></style>"
        "<style><a n=\"x\" v=\"1\"/></style><style ref=\"S\"/><mainbranch/></styles>";
    auto layout = document->layoutForName("timeline");
    document->disableUndo();
    auto sheet = QXStyleSheetNode::withParentXMLElement(layout.get(), platform::XMLElement::withXMLString(xml));
    document->enableUndo();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->customStyles().size(), 1u);
    EXPECT_EQ(text(sheet->styleForNode(main.get())->attribute("branch.line.width")), "3") << "the later one wins";
    EXPECT_EQ(sheet->styleForNode(main.get())->master(), QXStyleType_MainBranch);
    EXPECT_FALSE(undo->canUndo());
    EXPECT_TRUE(recorder->take().empty()) << "reading announces nothing";
    EXPECT_EQ(
        sheet->XMLDocument().XMLString(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<styles xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "uid=\"{S}\" version=\"1\" revision=\"1\" xsi:noNamespaceSchemaLocation=\"styles.xsd\"><canvas><a "
        "n=\"document.bgcolor\" t=\"c\" v=\"1,1,0.9\"/></canvas><style ref=\"M\"><a n=\"branch.line.width\" "
        "v=\"3\"/></style></styles>\n");
    sheet->setParentNode(nullptr);
    EXPECT_TRUE(sheet->masters().empty()) << "a sheet leaving its document is emptied";

    auto empty = std::make_shared<QXStyleSheetNode>();
    empty->styleForMaster(2);
    empty->styleForRefId("Q");
    EXPECT_EQ(empty->XMLElement().XMLString(), "<styles version=\"1\" revision=\"1\"/>");
    EXPECT_THROW(empty->styleForMaster(10), platform::InternalInconsistencyException);
    EXPECT_THROW(empty->styleForRefId(""), platform::InternalInconsistencyException);
    EXPECT_THROW(empty->styleForNode(layout.get()), platform::InternalInconsistencyException);
}

TEST_F(QXStyleSheetNodeTest, WrittenSheetsValidate) {
    if (!styleSheetNodeHaveXmllint())
        GTEST_SKIP() << "xmllint not installed";
    testsupport::TemporaryFolder folder;
    auto outline = layoutSheet("outline");
    auto style = outline->styleForNode(main.get());
    style->setAttributes({{"branch.line.color", Color::cmyk(0, 0.5, 1, 0, 0.5)},
                          {"branch.parentOffset", platform::Point{-3.5, 2}},
                          {"picture.size", platform::Size{10, 20}},
                          {"floating.frame", platform::Rect{1, 2, 3, 4}},
                          {"branch.text.font.family", std::string("A\nB")},
                          {"branch.frame.fill.bgcolor.[2]", Color::rgb(1, 0, 0)},
                          {"branch.collapsed", true},
                          {"branch.line.width", 0.25f}});
    for (const auto& sheet : {outline, documentSheet, document->sharedStyleSheetForLayoutName("mindmap")})
        EXPECT_TRUE(validates(sheet->XMLDocument(), folder.path().string())) << sheet->XMLDocument().XMLString();
    EXPECT_TRUE(validates(platform::XMLDocument::withData(
                              platform::Data::contentsOfFile(testsupport::fixturePath("model/document.styles.xml"))),
                          folder.path().string()));
}

TEST_F(QXStyleSheetNodeTest, LayoutSheetsSaveAndReadTheirEntries) {
    auto outline = layoutSheet("outline");
    outline->styleForNode(main.get())->setBranchLineColor(Color::rgb(0, 0, 1));
    platform::Error error;
    document->observers()->send(&HSObserver::notifiedOfDocumentNodeSaveError,
                                static_cast<QXDocumentNode*>(document.get()), &error);
    ASSERT_EQ(document->entries.count("outline.styles.xml"), 1u);
    EXPECT_EQ(document->entries.count("gantt.styles.xml"), 0u) << "a layout without a sheet writes nothing";

    StyleFixture other;
    other.document->entries = document->entries;
    auto read = other.document->layoutForName("outline")->styleSheet();
    EXPECT_EQ(styleValueDescription(*read->styleForNode(other.main.get())->attribute("branch.line.color")), "0,0,1");
    EXPECT_EQ(read->masterStyleSheet(), other.document->styleSheet().get());
}

TEST_F(QXStyleSheetNodeTest, ShippedDefaultsFillOnlyEmptyMasters) {
    for (const char* name : {"document", "shared", "outline", "timeline", "gantt", "mindmap"}) {
        auto shipped = QXStyleSheetNode::styleSheetFromData(platform::Data::contentsOfFile(
            std::string(std::getenv("PLEXMORA_RESOURCES")) + "/Styles/" + name + ".styles.xml"));
        ASSERT_TRUE(shipped) << name;
        EXPECT_FALSE(shipped->styleForMaster(1)->attributes().empty()) << name;
    }
    EXPECT_EQ(styleValueDescription(*documentSheet->styleForMaster(2)->_attribute("branch.text.font.size")), "18");

    // A package sheet whose canvas and root masters are empty keeps the masters it has.
    StyleFixture other;
    other.document->entries["document.styles.xml"] = platform::Data::fromString(
        "<styles version=\"1\" revision=\"1\"><mainbranch><a n=\"branch.frame.type\" v=\"7\"/></mainbranch></styles>");
    auto sheet = other.document->styleSheet();
    EXPECT_EQ(styleValueDescription(*sheet->styleForMaster(3)->_attribute("branch.frame.type")), "7");
    EXPECT_EQ(sheet->styleForMaster(3)->_attribute("branch.text.font.size"), nullptr);
    EXPECT_EQ(styleValueDescription(*sheet->styleForMaster(2)->_attribute("branch.text.font.size")), "18");
    EXPECT_FALSE(other.undo->canUndo());

    // An entry that does not parse gives the shipped defaults; a sheet with an unreadable child gives none.
    StyleFixture broken;
    broken.document->entries["shared.styles.xml"] = platform::Data::fromString("<styles><canvas>");
    EXPECT_NE(
        broken.document->sharedStyleSheetForLayoutName("mindmap")->styleForMaster(3)->_attribute("branch.line.width"),
        nullptr);
    EXPECT_EQ(QXStyleSheetNode::styleSheetFromData(platform::Data()), nullptr);
}

// Layouts look up the style of every branch: a style made by the lookup joins the document without a message,
// while the changes of its values are announced as ever.
TEST_F(QXStyleSheetNodeTest, StylesMadeOnLookupAttachSilently) {
    struct AttachRecorder : HSObserver {
        int attached = 0;
        void notifiedOfNodeAttach(QXNode* /*node*/) override { ++attached; }
    };
    // The sheets and their masters are made first: they attach as ever.
    const auto sheets = {documentSheet, layoutSheet("outline")};
    for (const auto& sheet : sheets)
        sheet->styleForMaster(QXStyleType_None);
    auto attaches = std::make_shared<AttachRecorder>();
    document->addToObservers(attaches);
    for (const auto& sheet : sheets) {
        ASSERT_FALSE(sheet->existingStyleForRefId("S"));
        auto style = sheet->styleForNode(sub.get());
        EXPECT_EQ(style->documentNode(), document.get());
        EXPECT_EQ(style->master(), QXStyleType_SubBranch);
        EXPECT_EQ(sheet->styleForNode(sub.get()), style);
        EXPECT_EQ(attaches->attached, 0);
        EXPECT_FALSE(document->observers()->isDisabled());
        recorder->take();
        style->setValueForAttribute(int32_t(3), "test.key");
        EXPECT_EQ(recorder->take(), (Lines{"S:test.key"}));
    }
    // A broadcaster disabled for loading stays disabled.
    document->observers()->setDisabled(true);
    documentSheet->styleForNode(root.get());
    EXPECT_TRUE(document->observers()->isDisabled());
    document->observers()->setDisabled(false);
}

namespace {

// A branch without a style of its own is answered a detached style: its sheet keeps nothing and nobody hears of it
// until a value is stored through it, which makes it the branch's custom style, with undo and the change message as
// ever. Until then it reads through the sheets as a custom style does, and every lookup finds the same style.
TEST_F(QXStyleSheetNodeTest, LookupsOfUnstyledBranchesKeepNothingUntilAChange) {
    const std::string key = "branch.line.width";
    struct Case {
        std::shared_ptr<QXStyleSheetNode> sheet;
        Lines messages; // a change in the document sheet is repeated by the layout sheets keeping the branch's style
    };
    for (const auto& [sheet, messages] :
         {Case{layoutSheet("outline"), {"S:" + key}}, Case{documentSheet, {"S:" + key, "S:" + key}}}) {
        SCOPED_TRACE(sheet == documentSheet ? "document sheet" : "outline sheet");
        sheet->styleForMaster(QXStyleType_SubBranch)->setValueForAttribute(std::string("master"), key);
        endEvent();
        recorder->take();
        const size_t kept = sheet->customStyles().size();
        sheet->lookupStyleForNode(main.get());
        auto style = sheet->lookupStyleForNode(sub.get());
        EXPECT_TRUE(style->isDetached());
        EXPECT_EQ(sheet->lookupStyleForNode(sub.get()), style);
        EXPECT_EQ(style->master(), QXStyleType_SubBranch);
        EXPECT_EQ(text(style->attribute(key)), "master");
        EXPECT_EQ(sheet->customStyles().size(), kept);
        EXPECT_TRUE(recorder->take().empty());

        style->setValueForAttribute(std::string("own"), key);
        EXPECT_FALSE(style->isDetached());
        EXPECT_EQ(sheet->existingStyleForRefId("S"), style);
        EXPECT_EQ(sheet->customStyles().size(), kept + 1);
        EXPECT_EQ(recorder->take(), messages);
        EXPECT_EQ(sheet->styleForNode(sub.get()), style);
        EXPECT_EQ(sheet->lookupStyleForNode(sub.get()), style);
        endEvent();
        undo->undo();
        EXPECT_EQ(own(style, key), "none");
    }

    // A held detached style is the one a lookup that attaches finds, and a style that takes its place in the sheet
    // is the one it reads and changes.
    auto outline = layoutSheet("outline");
    auto held = outline->lookupStyleForNode(main.get());
    EXPECT_EQ(outline->styleForNode(main.get()), held);
    EXPECT_FALSE(held->isDetached());
    auto detached = documentSheet->lookupStyleForNode(root.get());
    ASSERT_TRUE(documentSheet->readFromXMLElement(document.get(), stylesElement("style", key, "read", "R"), nullptr));
    EXPECT_EQ(text(detached->attribute(key)), "read");
    detached->setValueForAttribute(std::string("changed"), key);
    EXPECT_EQ(own(documentSheet->existingStyleForRefId("R"), key), "changed");
    EXPECT_TRUE(detached->isDetached());
}

// Several sheets answer detached styles for one branch at once: each finds its own again while it is held, never
// another sheet's, and a style let go or forgotten with its sheet's styles is not found again.
TEST_F(QXStyleSheetNodeTest, DetachedStylesOfOneBranchInSeveralSheets) {
    const std::vector<std::shared_ptr<QXStyleSheetNode>> sheets{layoutSheet("outline"), documentSheet,
                                                                layoutSheet("mindmap")};
    std::vector<std::shared_ptr<QXStyleNode>> held;
    for (const auto& sheet : sheets)
        held.push_back(sheet->lookupStyleForNode(sub.get()));
    for (size_t i = 0; i < sheets.size(); ++i) {
        EXPECT_TRUE(held[i]->isDetached()) << i;
        EXPECT_EQ(held[i]->styleSheet(), sheets[i].get()) << i;
        EXPECT_EQ(sheets[i]->lookupStyleForNode(sub.get()), held[i]) << i;
    }
    // The first one let go, the others are still found; its sheet answers a new one.
    std::weak_ptr<QXStyleNode> first = held[0];
    held[0].reset();
    ASSERT_TRUE(first.expired());
    held[0] = sheets[0]->lookupStyleForNode(sub.get());
    for (size_t i = 0; i < sheets.size(); ++i)
        EXPECT_EQ(sheets[i]->lookupStyleForNode(sub.get()), held[i]) << i;

    // A sheet taken out of the document forgets its detached styles, held or not.
    auto layout = document->layoutForName("outline");
    sheets[0]->setParentNode(nullptr);
    sheets[0]->setParentNode(layout.get());
    EXPECT_NE(sheets[0]->lookupStyleForNode(sub.get()), held[0]);
    EXPECT_EQ(sheets[1]->lookupStyleForNode(sub.get()), held[1]);
}

} // namespace

// What a sheet remembers of its masters' values follows masters replaced, undone and read from a file, in the sheet
// and in the document sheet it falls back on.
TEST_F(QXStyleSheetNodeTest, MasterValuesFollowReplacedAndReadMasters) {
    const std::string key = "test.key";
    auto outline = layoutSheet("outline");
    auto style = outline->lookupStyleForNode(sub.get());
    ASSERT_TRUE(style->isDetached());
    EXPECT_EQ(text(style->attribute(key)), "none");

    std::vector<std::shared_ptr<QXStyleNode>> masters;
    for (const auto& master : outline->masters())
        masters.push_back(std::make_shared<QXStyleNode>(*master));
    masters[QXStyleType_SubBranch]->setValueForAttribute(std::string("replaced"), key);
    endEvent();
    outline->setMasters(masters);
    EXPECT_EQ(text(style->attribute(key)), "replaced");
    endEvent();
    undo->undo();
    EXPECT_EQ(text(style->attribute(key)), "none");

    ASSERT_TRUE(documentSheet->readFromXMLElement(document.get(), stylesElement("mainbranch", key, "read"), nullptr));
    EXPECT_EQ(text(style->attribute(key)), "read");
    documentSheet->styleForMaster(QXStyleType_MainBranch)->setValueForAttribute(std::nullopt, key);
    EXPECT_EQ(text(style->attribute(key)), "none");
}

// Inherited values are remembered by where the asked key lies: a key asked again from the same buffer holding other
// text (differing in its first, middle or last characters, short or long), or for another level, answers its own
// value, and a changed value is read at once.
TEST_F(QXStyleSheetNodeTest, InheritedValuesAnswerTheTextAskedWhereverItLies) {
    auto outline = layoutSheet("outline");
    const auto subMaster = outline->styleForMaster(QXStyleType_SubBranch);
    for (const char* key : {"test.a", "test.b", "a.test.long.key", "b.test.long.key", "test.long.key.a",
                            "test.long.key.b", "test.longone.abc.key.end", "test.longtwo.abc.key.end"})
        subMaster->setValueForAttribute(std::string("sub ") + key, key);
    outline->styleForMaster(QXStyleType_MainBranch)->setValueForAttribute(std::string("main a"), "test.a");
    const auto subStyle = outline->lookupStyleForNode(sub.get());
    const auto mainStyle = outline->lookupStyleForNode(main.get());
    ASSERT_TRUE(subStyle->isDetached());
    char buffer[32] = {};
    const auto ask = [&buffer](const QXStyleNode& style, const std::string& key) {
        std::copy(key.begin(), key.end(), buffer);
        return text(style.attribute(std::string_view(buffer, key.size())));
    };
    struct Case {
        std::string key;
        const QXStyleNode* style;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"test.a", subStyle.get(), "sub test.a"},
        {"test.b", subStyle.get(), "sub test.b"},
        {"test.a", mainStyle.get(), "main a"},
        {"test.b", mainStyle.get(), "none"},
        {"test.c", subStyle.get(), "none"},
        {"test.a", subStyle.get(), "sub test.a"},
        {"a.test.long.key", subStyle.get(), "sub a.test.long.key"},
        {"b.test.long.key", subStyle.get(), "sub b.test.long.key"},
        {"test.long.key.a", subStyle.get(), "sub test.long.key.a"},
        {"test.long.key.b", subStyle.get(), "sub test.long.key.b"},
        {"test.long.key.c", subStyle.get(), "none"},
        {"test.longone.abc.key.end", subStyle.get(), "sub test.longone.abc.key.end"},
        {"test.longtwo.abc.key.end", subStyle.get(), "sub test.longtwo.abc.key.end"},
        {"test.longone.abc.key.end", subStyle.get(), "sub test.longone.abc.key.end"},
    };
    for (const auto& [key, style, expected] : cases)
        EXPECT_EQ(ask(*style, key), expected)
            << key << (style == subStyle.get() ? " of the sub-branch" : " of the main branch");
    subMaster->setValueForAttribute(std::string("changed"), "test.long.key.b");
    EXPECT_EQ(ask(*subStyle, "test.long.key.b"), "changed");
    EXPECT_EQ(ask(*subStyle, "test.long.key.a"), "sub test.long.key.a");
}

// A style that remembers its answers answers each key by its text, asked by a getter or from a buffer reused for
// other keys, and gives the new answer after every change that bears on it.
TEST_F(QXStyleSheetNodeTest, RememberedAnswersFollowEveryChange) {
    auto outline = layoutSheet("outline");
    const auto subMaster = outline->styleForMaster(QXStyleType_SubBranch);
    const auto mainMaster = outline->styleForMaster(QXStyleType_MainBranch);
    subMaster->setValueForAttribute(int64_t(4), "branch.frame.type");
    subMaster->setValueForAttribute(std::string("sub a"), "test.a");
    mainMaster->setValueForAttribute(int64_t(2), "branch.frame.type");
    mainMaster->setValueForAttribute(std::string("main a"), "test.a");
    subMaster->setValueForAttribute(11.0f, "branch.text.font.size");
    mainMaster->setValueForAttribute(12.0f, "branch.text.font.size");
    const auto style = outline->lookupStyleForNode(sub.get());
    ASSERT_TRUE(style->isDetached());
    style->setRemembersAnswers(true);
    // The title's text size, read as a title reads it: the level's copy while the style has no values of its own.
    const auto textSize = [&style] {
        const auto inherited = style->inheritedBranchTextAttributes();
        const QXTextAttributes attributes = inherited ? *inherited : style->branchTextAttributes();
        return attributes.font ? attributes.font->pointSize() : 0.0;
    };
    char buffer[16] = {};
    const auto ask = [&buffer, &style](const std::string& key) {
        std::copy(key.begin(), key.end(), buffer);
        return text(style->attribute(std::string_view(buffer, key.size())));
    };
    endEvent();
    struct Case {
        const char* what;
        std::function<void()> change;
        int32_t frameType;
        std::string a, b;
        double textSize;
    };
    const Case cases[] = {
        {"nothing", [] {}, 4, "sub a", "none", 11},
        {"a value of the level's master",
         [&] {
             subMaster->setValueForAttribute(std::string("sub b"), "test.b");
             subMaster->setValueForAttribute(13.0f, "branch.text.font.size");
         },
         4, "sub a", "sub b", 13},
        {"a value of the document sheet's master for the level",
         [&] {
             documentSheet->styleForMaster(QXStyleType_SubBranch)->setValueForAttribute(int64_t(6), "test.b");
             subMaster->setValueForAttribute(std::nullopt, "test.b");
         },
         4, "sub a", "6", 13},
        {"another master index", [&] { style->setMaster(QXStyleType_MainBranch); }, 2, "main a", "none", 12},
        {"values of its own",
         [&] {
             style->setValueForAttribute(int64_t(7), "branch.frame.type");
             style->setValueForAttribute(std::string("own b"), "test.b");
         },
         7, "main a", "own b", 12},
        {"a value of the master it reads",
         [&] {
             mainMaster->setValueForAttribute(std::string("main a2"), "test.a");
             mainMaster->setValueForAttribute(15.0f, "branch.text.font.size");
         },
         7, "main a2", "own b", 15},
        {"masters replaced",
         [&] {
             std::vector<std::shared_ptr<QXStyleNode>> masters;
             for (const auto& master : outline->masters())
                 masters.push_back(std::make_shared<QXStyleNode>(*master));
             masters[QXStyleType_MainBranch]->setValueForAttribute(std::string("replaced"), "test.a");
             masters[QXStyleType_MainBranch]->setValueForAttribute(16.0f, "branch.text.font.size");
             outline->setMasters(masters);
         },
         7, "replaced", "own b", 16},
        {"a value of its own written as text",
         [&] {
             style->setValueForAttribute(std::string("9"), "branch.frame.type");
             style->setValueForAttribute(std::string("17"), "branch.text.font.size");
         },
         9, "replaced", "own b", 17},
    };
    for (const auto& c : cases) {
        c.change();
        endEvent();
        // Asked first, before another read brings the style's answers up to date.
        EXPECT_EQ(textSize(), c.textSize) << c.what;
        EXPECT_EQ(style->branchFrameType(), c.frameType) << c.what;
        EXPECT_EQ(ask("test.a"), c.a) << c.what;
        EXPECT_EQ(ask("test.b"), c.b) << c.what;
        EXPECT_EQ(style->branchFrameType(), c.frameType) << c.what << ", asked again";
        EXPECT_EQ(textSize(), c.textSize) << c.what << ", asked again";
    }
    for (size_t i = std::size(cases); i-- > 5;) {
        undo->undo();
        EXPECT_EQ(textSize(), cases[i - 1].textSize) << "undoing " << cases[i].what;
        EXPECT_EQ(style->branchFrameType(), cases[i - 1].frameType) << "undoing " << cases[i].what;
        EXPECT_EQ(ask("test.a"), cases[i - 1].a) << "undoing " << cases[i].what;
        EXPECT_EQ(ask("test.b"), cases[i - 1].b) << "undoing " << cases[i].what;
    }
}

// A sheet finds each custom style it keeps among many, short identifiers and long alike, and none for an identifier
// it keeps no style for; taken out of its document, it keeps none.
TEST_F(QXStyleSheetNodeTest, KeptStylesAreFoundAmongMany) {
    auto outline = layoutSheet("outline");
    std::vector<std::string> kept{"k", "kk", "kkkkkkk", "kkkkkkkk"};
    std::vector<std::string> others{"o", "ok", "kkkkkkkkk", "kkkkkkk0"};
    for (int i = 0; i < 3000; ++i) {
        kept.push_back("{4C1A55E0-0000-4000-8000-" + std::to_string(100000000000 + i) + "}");
        others.push_back("{4C1A55E0-0000-4000-8000-" + std::to_string(200000000000 + i) + "}");
    }
    for (const auto& identifier : kept)
        outline->styleForRefId(identifier);
    for (const auto& identifier : kept) {
        const auto style = outline->existingStyleForRefId(identifier);
        ASSERT_TRUE(style) << identifier;
        EXPECT_EQ(style->refId(), identifier);
    }
    for (const auto& identifier : others)
        EXPECT_FALSE(outline->existingStyleForRefId(identifier)) << identifier;

    auto layout = document->layoutForName("outline");
    outline->setParentNode(nullptr);
    outline->setParentNode(layout.get());
    for (const auto& identifier : {kept.front(), kept.back()})
        EXPECT_FALSE(outline->existingStyleForRefId(identifier)) << identifier;
}
