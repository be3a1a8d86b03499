// The style and filter parts of a package: every style key written at its edge values validates against the
// bundled schema and reads back; a slightly damaged part is repaired on reading and its values are saved again.
#include "model/PackageTestSupport.h"
#include "model/QXBranchNode.h"
#include "model/QXFilterNode.h"
#include "model/QXFilterSetNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <regex>
#include <set>

using namespace packagetest;
using platform::Color;

namespace {

const std::string OneBranch = R"(<?xml version="1.0" encoding="UTF-8"?>
<document uid="{D0C}"><branch uid="{B}" title="Branch"/></document>
)";

// Every key the style accessors store. Fonts and text attributes store several keys under their prefix; the
// show-information keys and the gradient colours are made from a stem.
std::vector<std::string> allStyleKeys() {
    std::vector<std::string> keys = {"boundary.fill.bgcolor",
                                     "boundary.fill.bgcolor2",
                                     "boundary.fill.mode",
                                     "boundary.fill.type",
                                     "boundary.line.color",
                                     "boundary.line.dash",
                                     "boundary.line.width",
                                     "boundary.roundness",
                                     "boundary.show",
                                     "branch.baseline",
                                     "branch.collapsed",
                                     "branch.collapser.color",
                                     "branch.collapser.fill.bgcolor1",
                                     "branch.collapser.fill.bgcolor2",
                                     "branch.collapser.line.color",
                                     "branch.collapser.type",
                                     "branch.connection.cap",
                                     "branch.frame.fill.angle",
                                     "branch.frame.fill.bgcolor.count",
                                     "branch.frame.fill.bgcolor1",
                                     "branch.frame.fill.bgcolor2",
                                     "branch.frame.fill.mode",
                                     "branch.frame.fill.type",
                                     "branch.frame.innerborder.color",
                                     "branch.frame.innerborder.width",
                                     "branch.frame.line.color",
                                     "branch.frame.line.roundness",
                                     "branch.frame.line.width",
                                     "branch.frame.shadow.angle",
                                     "branch.frame.shadow.color",
                                     "branch.frame.shadow.offset",
                                     "branch.frame.shadow.type",
                                     "branch.frame.shadow.width",
                                     "branch.frame.type",
                                     "branch.layout",
                                     "branch.layout.type",
                                     "branch.line.color",
                                     "branch.line.dash",
                                     "branch.line.type",
                                     "branch.line.width",
                                     "branch.parentOffset",
                                     "branch.picture.position",
                                     "branch.text.width",
                                     "comment.text.width",
                                     "connection.arrow.type.end",
                                     "connection.arrow.type.start",
                                     "connection.hover.color",
                                     "connection.label.show",
                                     "connection.line.color",
                                     "connection.line.dash",
                                     "connection.line.width",
                                     "connection.offset1",
                                     "connection.offset2",
                                     "document.bgcolor",
                                     "document.bgtile",
                                     "document.branch.minlength",
                                     "document.connections.show",
                                     "document.currency.decimals",
                                     "document.currency.mode",
                                     "document.currency.symbol",
                                     "document.defaulttask.effortdriven",
                                     "document.defaulttask.schedulingmode",
                                     "document.defaulttaskmode",
                                     "document.gap.horizontal",
                                     "document.gap.vertical",
                                     "document.layout",
                                     "document.layout.compact",
                                     "document.layout.custom",
                                     "document.layout.orientation",
                                     "document.layout.timeline.leveldisplay",
                                     "document.layout.timeline.scale",
                                     "document.layout.timeline.show.durationbars",
                                     "document.layout.timeline.show.timebreaks",
                                     "document.layout.timeline.show.title",
                                     "document.numbering",
                                     "document.numbering.startlevel",
                                     "document.style",
                                     "document.word.wrap",
                                     "floating.frame.bgcolor",
                                     "floating.frame.bgcolor2",
                                     "floating.frame.fgcolor",
                                     "floating.frame.fill.angle",
                                     "floating.frame.fill.mode",
                                     "floating.frame.fill.type",
                                     "floating.frame.width",
                                     "floating.line.color",
                                     "floating.line.width",
                                     "floating.targetOffset",
                                     "floating.text.icon.show",
                                     "info.border.color",
                                     "info.fillcolor1",
                                     "info.fillcolor2",
                                     "info.font.color",
                                     "info.frame.fill.mode",
                                     "info.frame.fill.type",
                                     "outline.font.bold",
                                     "outline.font.size",
                                     "outline.gridlinecolor",
                                     "outline.levelcolor",
                                     "outline.leveltextcolor",
                                     "outline.titlerowcolor",
                                     "outline.titlerowtextcolor",
                                     "picture.keepaspect",
                                     "picture.opacity",
                                     "picture.size",
                                     "print.docinfo.align",
                                     "print.legend.align",
                                     "print.legend.scale",
                                     "print.legend.show",
                                     "print.logo.align",
                                     "print.logo.scale",
                                     "print.logo.show",
                                     "print.page.hcount",
                                     "print.page.offset.x",
                                     "print.page.offset.y",
                                     "print.page.orientation",
                                     "print.page.scale",
                                     "print.page.vcount",
                                     "print.show.docinfo"};
    for (const char* prefix : {"branch.text", "floating.text", "connection.text"})
        for (const char* suffix : {".font.size", ".font.name", ".font.family", ".font.bold", ".font.italic",
                                   ".alignment", ".fgcolor", ".bgcolor", ".underline", ".strike"})
            keys.push_back(std::string(prefix) + suffix);
    for (const auto& property : QXStyleNode::allInfoProperties()) {
        keys.push_back("info.show" + property);
        keys.push_back("document.info.show" + property);
    }
    for (int index : {0, 1, 15})
        keys.push_back("branch.frame.fill.bgcolor.[" + std::to_string(index) + "]");
    return keys;
}

// The edge values of every kind a setter stores.
std::vector<QXStyleValue> edgeValues() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    return {true,
            false,
            INT32_MIN,
            INT32_MAX,
            int32_t(0),
            INT64_MIN,
            INT64_MAX,
            0.0f,
            -0.0f,
            FLT_MAX,
            -FLT_MAX,
            FLT_MIN,
            std::numeric_limits<float>::denorm_min(),
            0.1f,
            -1e-7f,
            nan,
            infinity,
            std::string(),
            std::string(" "),
            std::string("line\nbreak\ttab"),
            std::string("<&>\"' \xC3\xBC\xE6\x97\xA5"),
            std::string(5000, 'x'),
            Color::rgb(0, 0, 0),
            Color::rgb(1, 1, 1, 0),
            Color::cmyk(0, 0.5, 1, 0, 0.25),
            Color::gray(0.5, 1),
            platform::Point{-1e9, 1e-9},
            platform::Size{0, 0},
            platform::Size{1e300, 3.25},
            platform::Rect{-1, -2, 1e6, 0.5}};
}

// What a written value reads back as: typed values as themselves, the rest as text with line breaks turned into
// spaces; an empty text is not read back.
std::optional<std::string> readBack(const QXStyleValue& value) {
    std::string text = styleValueDescription(value);
    if (std::holds_alternative<std::string>(value)) {
        if (text.empty())
            return std::nullopt;
        std::replace(text.begin(), text.end(), '\n', ' ');
    }
    return text;
}

std::optional<std::string> described(const QXStyleNode& style, const std::string& key) {
    const QXStyleValue* value = style._attribute(key);
    return value ? std::optional<std::string>(styleValueDescription(*value)) : std::nullopt;
}

} // namespace

TEST(QXStylePartsTest, EveryKeyAtItsEdgeValuesValidatesAndReadsBack) {
    if (!haveXmllint())
        GTEST_SKIP() << "xmllint not installed";
    const auto keys = allStyleKeys();
    const auto values = edgeValues();
    // One branch per edge value; branch i holds value i + k for key k, so every key takes every value once.
    std::string contents = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><document uid=\"{D0C}\">";
    for (size_t i = 0; i < values.size(); ++i)
        contents += "<branch uid=\"{B" + std::to_string(i) + "}\"/>";
    auto document = open(package({{"contents.xml", contents + "</document>"}}));
    ASSERT_TRUE(document);
    auto sheet = document->layoutForName(QXLayoutOutlineName)->styleSheet();
    for (size_t i = 0; i < values.size(); ++i) {
        auto style = sheet->styleForNode(document->branchForId("{B" + std::to_string(i) + "}").get());
        for (size_t k = 0; k < keys.size(); ++k)
            style->setValueForAttribute(values[(i + k) % values.size()], keys[k]);
    }
    auto saved = save(*document);
    std::string log;
    EXPECT_TRUE(validatesAgainstSchema(entry(saved, "outline.styles.xml"), "styles.xsd", &log)) << log;

    auto reopened = open(saved);
    ASSERT_TRUE(reopened);
    auto read = reopened->layoutForName(QXLayoutOutlineName)->styleSheet();
    for (size_t i = 0; i < values.size(); ++i) {
        auto style = read->styleForNode(reopened->branchForId("{B" + std::to_string(i) + "}").get());
        for (size_t k = 0; k < keys.size(); ++k) {
            const QXStyleValue& value = values[(i + k) % values.size()];
            EXPECT_EQ(described(*style, keys[k]), readBack(value)) << keys[k] << " = " << styleValueDescription(value);
            if (const auto* number = std::get_if<float>(&value); number && std::isfinite(*number)) {
                EXPECT_EQ(style->floatValueForAttributeDefaults(keys[k], 0), *number) << keys[k];
            }
        }
    }
}

TEST(QXStylePartsTest, ADamagedStylePartIsRepairedAndSavedAgain) {
    // A value with a bare "&" and a part cut off before its end tags.
    const std::string damaged = R"(<?xml version="1.0" encoding="UTF-8"?>
<styles version="1" revision="1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:noNamespaceSchemaLocation="styles.xsd">
<canvas><a n="document.bgtile" v="Paper & ink"/><a n="branch.line.width" v="3"/></canvas>
<style ref="{B}"><a n="branch.line.color" t="c" v="1,0,0"/></style>
<mainbranch><a n="branch.frame.type" v="5"/>)";
    std::vector<std::string> logged;
    auto previous = platform::setLogSink([&](const std::string& line) { logged.push_back(line); });
    auto document =
        open(package({{"contents.xml", OneBranch}, {"document.styles.xml", damaged}, {"mindmap.styles.xml", "<"}}));
    ASSERT_TRUE(document);
    auto sheet = document->styleSheet();
    auto branch = document->branchForId("{B}");
    EXPECT_EQ(described(*sheet->styleForMaster(QXStyleType_Canvas), "branch.line.width"), "3");
    EXPECT_EQ(described(*sheet->styleForMaster(QXStyleType_MainBranch), "branch.frame.type"), "5");
    EXPECT_EQ(described(*sheet->styleForNode(branch.get()), "branch.line.color"), "1,0,0");
    EXPECT_FALSE(logged.empty()) << "the repair is logged";
    // Nothing to repair: a part that gives no document at all falls back to the shipped masters.
    auto mindmap = document->layoutForName(QXLayoutMindMapName)->styleSheet();
    EXPECT_TRUE(mindmap->styleForMaster(QXStyleType_Canvas)->attribute("document.gap.horizontal"));
    platform::setLogSink(previous);

    auto reopened = open(save(*document));
    ASSERT_TRUE(reopened);
    auto again = reopened->styleSheet();
    EXPECT_EQ(described(*again->styleForMaster(QXStyleType_Canvas), "branch.line.width"), "3");
    EXPECT_EQ(described(*again->styleForNode(reopened->branchForId("{B}").get()), "branch.line.color"), "1,0,0");
}

TEST(QXStylePartsTest, APartBreakingItsSchemaIsReadAndTheProblemLogged) {
    const std::string invalid = R"(<?xml version="1.0" encoding="UTF-8"?>
<styles version="one" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:noNamespaceSchemaLocation="styles.xsd">
<canvas><a v="no key"/><a n="branch.line.width" v="4"/></canvas></styles>)";
    if (haveXmllint()) {
        EXPECT_FALSE(validatesAgainstSchema(invalid, "styles.xsd"));
    }
    std::vector<std::string> logged;
    auto previous = platform::setLogSink([&](const std::string& line) { logged.push_back(line); });
    auto document = open(package({{"contents.xml", OneBranch}, {"document.styles.xml", invalid}}));
    ASSERT_TRUE(document);
    EXPECT_EQ(described(*document->styleSheet()->styleForMaster(QXStyleType_Canvas), "branch.line.width"), "4");
    platform::setLogSink(previous);
    EXPECT_FALSE(logged.empty());
}

TEST(QXStylePartsTest, ADamagedFilterPartIsRepaired) {
    const std::string damaged = R"(<?xml version="1.0" encoding="UTF-8"?>
<filters version="1" revision="1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:noNamespaceSchemaLocation="filters.xsd">
<filter uid="{F}" name="Mine & yours" type="1" op="0" value="plan">)";
    auto previous = platform::setLogSink([](const std::string&) {});
    auto document = open(package({{"contents.xml", OneBranch}, {"document.filters.xml", damaged}}));
    ASSERT_TRUE(document);
    auto filters = document->filterSet()->filters();
    platform::setLogSink(previous);
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(QXFilterNode::textOfValue(filters[0]->value()), "plan");
    auto saved = save(*document);
    EXPECT_NE(entry(saved, "document.filters.xml").find("plan"), std::string::npos);
    if (haveXmllint()) {
        EXPECT_TRUE(validatesAgainstSchema(entry(saved, "document.filters.xml"), "filters.xsd"));
    }
}

TEST(QXStylePartsTest, CustomStylesOfEveryKindOfNodeAreFoundOnReading) {
    // Every identifier of the sample document (branches, their pictures, comments and references, floating
    // nodes) and one that no node has.
    const std::string contents = fixture("model/contents.xml");
    std::vector<std::string> identifiers{"{no such node}"};
    const std::regex uid("uid=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(contents.begin(), contents.end(), uid); it != std::sregex_iterator(); ++it)
        identifiers.push_back((*it)[1]);
    ASSERT_GT(identifiers.size(), 20u);
    std::string sheet = "<styles version=\"1\" revision=\"1\">";
    for (const auto& identifier : identifiers)
        sheet += "<style ref=\"" + identifier + "\"><a n=\"branch.line.width\" v=\"2\"/></style>";
    auto document = open(package({{"contents.xml", contents}, {"document.styles.xml", sheet + "</styles>"}}));
    ASSERT_TRUE(document);

    std::set<std::string> kept, expected;
    for (const auto& [ref, style] : document->styleSheet()->customStyles())
        kept.insert(ref);
    for (const auto& identifier : identifiers)
        if (document->nodeForStyleRefId(identifier))
            expected.insert(identifier);
    EXPECT_EQ(kept, expected);
    EXPECT_GT(expected.size(), 15u) << "icon items are not searched; the rest are";

    // The walk finds what the single lookup finds, layouts included.
    identifiers.push_back(document->layoutForName(QXLayoutTimelineName)->uniqueId());
    const auto found = document->nodesForStyleRefIds({identifiers.begin(), identifiers.end()});
    for (const auto& identifier : identifiers) {
        auto it = found.find(identifier);
        EXPECT_EQ(it == found.end() ? nullptr : it->second, document->nodeForStyleRefId(identifier)) << identifier;
    }
}
