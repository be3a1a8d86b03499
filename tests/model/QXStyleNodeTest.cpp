#include "model/QXStyleNode.h"

#include "model/StyleTestSupport.h"

#include "utilities/QXCustomXMLAttributes.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using platform::Color;

struct QXStyleNodeTest : ::testing::Test, StyleFixture {
    std::shared_ptr<QXStyleSheetNode> sheet = document->styleSheet();
    std::shared_ptr<QXStyleNode> style = sheet->styleForNode(main.get());

    QXStyleNodeTest() {
        // The shipped defaults are not under test here.
        sheet->setMasters({});
        undo->removeAllActions();
        recorder->take();
    }
};

} // namespace

TEST(QXStyleValueTest, EqualityFollowsKindAndNumericValue) {
    struct Case {
        QXStyleValue a, b;
        bool equal;
    };
    const std::vector<Case> cases{
        {true, int32_t(1), true},
        {int32_t(1), 1.0f, true},
        {int64_t(5), int32_t(5), true},
        {1.5f, int64_t(1), false},
        {int64_t(2), std::string("2"), false},
        {std::string("a"), std::string("a"), true},
        {Color::rgb(1, 0, 0), Color::rgb(1, 0, 0), true},
        {Color::gray(1), Color::rgb(1, 1, 1), false},
        {platform::Point{1, 2}, platform::Point{1, 2}, true},
        {platform::Point{1, 2}, platform::Size{1, 2}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isEqualStyleValue(c.a, c.b), c.equal)
            << styleValueDescription(c.a) << " vs " << styleValueDescription(c.b);
        EXPECT_EQ(isEqualStyleValue(c.b, c.a), c.equal);
    }
}

TEST(QXStyleValueTest, DescriptionsAndReadings) {
    struct Case {
        QXStyleValue value;
        std::string text;
        int64_t integer;
        float real;
    };
    const std::vector<Case> cases{
        {true, "1", 1, 1},
        {int32_t(-7), "-7", -7, -7},
        {1.5f, "1.5", 1, 1.5f},
        {24.0f, "24", 24, 24},
        {0.1f, "0.1", 0, 0.1f},
        {std::string(" 12abc"), " 12abc", 12, 12},
        {std::string("true"), "true", 0, 0},
        {std::string("-2.75"), "-2.75", -2, -2.75f},
        {platform::Point{16, 16}, "{16, 16}", 0, 0},
        {platform::Rect{0, 0, 100, 40}, "{{0, 0}, {100, 40}}", 0, 0},
        {Color::rgb(1, 0, 0), "1,0,0", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(styleValueDescription(c.value), c.text);
        EXPECT_EQ(styleValueIntegerReading(c.value), c.integer) << c.text;
        EXPECT_FLOAT_EQ(styleValueFloatReading(c.value), c.real) << c.text;
    }
}

TEST_F(QXStyleNodeTest, SettersStoreOnlyWhatDiffersFromWhatIsShown) {
    const std::string key = "branch.frame.type";
    style->setIntValueForAttributeDefaults(5, key, 5);
    EXPECT_EQ(style->_attribute(key), nullptr) << "equal to the default";
    style->setIntValueForAttributeDefaults(0, key, 0);
    ASSERT_NE(style->_attribute(key), nullptr) << "a zero default counts as none";
    EXPECT_EQ(style->intValueForAttributeDefaults(key, 9), 0);
    style->removeAttributes({key});
    sheet->styleForMaster(QXStyleType_MainBranch)->setValueForAttribute(int32_t(7), key);
    style->setIntValueForAttributeDefaults(7, key, 5);
    EXPECT_EQ(style->_attribute(key), nullptr) << "equal to the inherited value";
    style->setIntValueForAttributeDefaults(5, key, 5);
    EXPECT_EQ(style->intValueForAttributeDefaults(key, 0), 5) << "differs from the inherited 7";
    recorder->take();

    // A number never equals the text it was read as.
    style->setValueForAttribute(std::string("2"), "branch.line.dash");
    endEvent();
    recorder->take();
    style->setIntValueForAttributeDefaults(2, "branch.line.dash", 0);
    EXPECT_EQ(recorder->take(), Lines{"M:branch.line.dash"});
    EXPECT_TRUE(std::holds_alternative<int32_t>(*style->_attribute("branch.line.dash")));
    endEvent();
    undo->undo();
    EXPECT_TRUE(std::holds_alternative<std::string>(*style->_attribute("branch.line.dash")));

    // Flags read through the integer reading of their text.
    for (const auto& [text, flag] : std::vector<std::pair<std::string, bool>>{
             {"1", true}, {"true", false}, {"yes", false}, {"0", false}, {"2", true}}) {
        style->setValueForAttribute(text, "branch.collapsed");
        EXPECT_EQ(style->boolValueForAttributeDefaults("branch.collapsed", !flag), flag) << text;
    }
}

TEST_F(QXStyleNodeTest, ChangesUndoAndRedoBackToTheOriginal) {
    style->setValueForAttribute(Color::rgb(1, 0, 0), "branch.line.color");
    endEvent();
    undo->removeAllActions();
    const QXStyleAttributes original = style->attributes();
    recorder->take();

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Step> steps{
        {"colour replaced",
         [&] { style->setColorValueForAttributeDefaults(Color::rgb(0, 1, 0), "branch.line.color", Color()); }},
        {"float added", [&] { style->setFloatValueForAttributeDefaults(2.5f, "branch.line.width", 1); }},
        {"point added",
         [&] {
             style->setPointValueForAttributeDefaults({3, 4}, "branch.parentOffset", {});
         }},
        {"colour removed", [&] { style->setValueForAttribute(std::nullopt, "branch.line.color"); }},
        {"several at once",
         [&] {
             style->setAttributes({{"branch.text.width", 120.0f}, {"branch.frame.type", int32_t(2)}});
         }},
        {"cleared", [&] { style->clearAttributes(); }},
    };
    std::vector<QXStyleAttributes> states{original};
    for (const auto& step : steps) {
        step.change();
        endEvent();
        EXPECT_FALSE(recorder->take().empty()) << step.name;
        states.push_back(style->attributes());
    }
    EXPECT_EQ(style->attributes().count("branch.parentOffset"), 1u) << "offsets survive a reset";
    for (size_t i = steps.size(); i > 0; --i) {
        ASSERT_TRUE(undo->canUndo());
        undo->undo();
        EXPECT_EQ(style->attributes(), states[i - 1]) << "undo of " << steps[i - 1].name;
    }
    EXPECT_FALSE(undo->canUndo());
    for (size_t i = 0; i < steps.size(); ++i) {
        undo->redo();
        EXPECT_EQ(style->attributes(), states[i + 1]) << "redo of " << steps[i].name;
    }
    for (size_t i = steps.size(); i > 0; --i)
        undo->undo();
    EXPECT_EQ(style->attributes(), original);
    EXPECT_EQ(undo->undoActionName(), "");
}

TEST_F(QXStyleNodeTest, OneMessagePerChangeAndNoneForUnchangedValues) {
    style->setFloatValueForAttributeDefaults(1.0f, "branch.line.width", 1.0f);
    style->setValueForAttribute(std::nullopt, "branch.line.width");
    EXPECT_TRUE(recorder->take().empty());
    style->setFloatValueForAttributeDefaults(2.0f, "branch.line.width", 1.0f);
    style->setFloatValueForAttributeDefaults(2.0f, "branch.line.width", 1.0f);
    EXPECT_EQ(recorder->take(), Lines{"M:branch.line.width"});
}

TEST_F(QXStyleNodeTest, ClearKeepsPositions) {
    for (const char* key : {"branch.parentOffset", "floating.targetOffset", "connection.offset1", "connection.offset2",
                            "print.page.offset.x", "branch.line.width", "document.bgcolor"})
        style->setValueForAttribute(int32_t(1), key);
    style->clearAttributes();
    std::vector<std::string> kept;
    for (const auto& [key, value] : style->attributes())
        kept.push_back(key);
    EXPECT_EQ(kept, (Lines{"branch.parentOffset", "connection.offset1", "connection.offset2", "floating.targetOffset",
                           "print.page.offset.x"}));
}

TEST_F(QXStyleNodeTest, ElementWritesKeysInOrderWithTypeCodes) {
    EXPECT_FALSE(style->XMLElement()) << "a style without values writes nothing";
    style->setAttributes({{"document.bgcolor", Color::rgb(1, 1, 0.5f)},
                          {"branch.line.width", 1.5f},
                          {"branch.line.color", Color::gray(0.2, 0.5)},
                          {"branch.collapsed", true},
                          {"picture.size", platform::Size{64, 48}},
                          {"branch.parentOffset", platform::Point{16, -3}},
                          {"floating.frame", platform::Rect{0, 0, 100, 40}},
                          {"branch.text.font.family", std::string("Helvetica\nNeue")}});
    EXPECT_EQ(
        style->XMLElement().XMLString(),
        "<style><a n=\"branch.collapsed\" v=\"1\"/><a n=\"branch.line.color\" t=\"c\" v=\"g:0.2,0.5\"/>"
        "<a n=\"branch.line.width\" v=\"1.5\"/><a n=\"branch.parentOffset\" t=\"p\" v=\"{16, -3}\"/>"
        "<a n=\"branch.text.font.family\" v=\"Helvetica Neue\"/><a n=\"document.bgcolor\" t=\"c\" v=\"1,1,0.5\"/>"
        "<a n=\"floating.frame\" t=\"r\" v=\"{{0, 0}, {100, 40}}\"/><a n=\"picture.size\" t=\"s\" v=\"{64, 48}\"/>"
        "</style>");

    auto read = QXStyleNode::withParentXMLElement(nullptr, style->XMLElement());
    ASSERT_TRUE(read);
    EXPECT_EQ(styleValueDescription(*read->_attribute("branch.line.color")), "g:0.2,0.5");
    EXPECT_TRUE(std::holds_alternative<Color>(*read->_attribute("branch.line.color")));
    EXPECT_EQ(*read->_attribute("picture.size"), QXStyleValue(platform::Size{64, 48}));
    EXPECT_EQ(*read->_attribute("floating.frame"), QXStyleValue(platform::Rect{0, 0, 100, 40}));
    EXPECT_EQ(*read->_attribute("branch.line.width"), QXStyleValue(std::string("1.5"))) << "numbers come back as text";
    EXPECT_FLOAT_EQ(read->floatValueForAttributeDefaults("branch.line.width", 0), 1.5f);
    EXPECT_TRUE(read->boolValueForAttributeDefaults("branch.collapsed", false));
    EXPECT_EQ(read->XMLElement().XMLString(), style->XMLElement().XMLString());
}

TEST(QXStyleNodeReadingTest, SkipsEmptyValuesAndUpdatesOldFillKeys) {
    auto element = platform::XMLElement::withXMLString(
        "<style><a n=\"\" v=\"1\"/><a n=\"x\" v=\"\"/><a n=\"u\" t=\"zz\" v=\"text\"/>"
        "<a n=\"branch.frame.filltype\" v=\"1\"/><a n=\"boundary.filltype\" v=\"2\"/>"
        "<a n=\"boundary.fill.type\" v=\"7\"/></style>");
    auto style = QXStyleNode::withParentXMLElement(nullptr, element);
    ASSERT_TRUE(style);
    Lines keys;
    for (const auto& [key, value] : style->attributes())
        keys.push_back(key + "=" + styleValueDescription(value));
    EXPECT_EQ(keys, (Lines{"boundary.fill.type=7", "branch.frame.fill.type=2", "branch.frame.filltype=1", "u=text"}));
    // Read again, the old key goes now that the new one exists.
    auto again = QXStyleNode::withParentXMLElement(nullptr, style->XMLElement());
    EXPECT_EQ(again->_attribute("branch.frame.filltype"), nullptr);
    EXPECT_EQ(again->intValueForAttributeDefaults("branch.frame.fill.type", 0), 2);
}

TEST(QXStyleNodeRulesTest, SharedMasterAndResetRules) {
    EXPECT_EQ(QXStyleNode::sharedLayouts().size(), 5u);
    for (const auto& layout : QXStyleNode::sharedLayouts()) {
        EXPECT_TRUE(QXStyleNode::canApplyAttrubuteForSharedLayout("branch.line.color", layout));
        EXPECT_FALSE(QXStyleNode::canApplyAttrubuteForSharedLayout("branch.line.type", layout));
        EXPECT_EQ(QXStyleNode::forbiddenAttributesForSharedLayout(layout).size(), 12u);
    }
    for (const char* layout : {"outline", "timeline", "gantt", "shared"}) {
        EXPECT_FALSE(QXStyleNode::canApplyAttrubuteForSharedLayout("branch.line.color", layout));
        EXPECT_TRUE(QXStyleNode::forbiddenAttributesForSharedLayout(layout).empty());
    }
    EXPECT_FALSE(QXStyleNode::canApplyForMaster("boundary.show"));
    EXPECT_TRUE(QXStyleNode::canApplyForMaster("branch.line.color"));
    EXPECT_FALSE(QXStyleNode::isAttributeResettable("branch.frame.shadow.Offset"));
    EXPECT_TRUE(QXStyleNode::isAttributeResettable("branch.frame.shadow.angle"));
}

TEST(QXStyleNodeCopyTest, CopiesValuesOnly) {
    QXStyleNode style;
    style.setRefId("X");
    style.setType(3);
    style.setMaster(2);
    style.setValueForAttribute(int32_t(4), "branch.frame.type");
    QXStyleNode copy(style);
    EXPECT_EQ(copy.attributes(), style.attributes());
    EXPECT_EQ(copy.refId(), "");
    EXPECT_EQ(copy.type(), 0);
    EXPECT_EQ(copy.master(), 0);
    EXPECT_NE(style.description().find("refid=X"), std::string::npos);
}
