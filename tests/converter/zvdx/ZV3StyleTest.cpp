#include "../ConverterTestSupport.h"

#include "converter/qx_style.h"
#include "converter/zvdx/zv3_export.h"
#include "converter/zvdx/zv3_import.h"
#include "converter/zvdx/zv3_node.h"
#include "core/CLString.h"
#include "core/XMLElement.h"

#include <vector>

namespace {

std::string zv3StyleText(CLString* string) {
    return string ? string->UTF8String() : "(none)";
}

struct Entry {
    const char* key;
    const char* value;
    const char* type = nullptr;
};

XMLElement* nativeStyle(const std::vector<Entry>& entries) {
    XMLElement* style = XMLNode::elementWithName("style");
    qx_style handle(style);
    for (const Entry& entry : entries) {
        if (entry.type)
            handle.setColorValueForStyleAttributeName(entry.value, entry.key, entry.type);
        else
            handle.setStringValueForStyleAttributeName(entry.value, entry.key, nullptr);
    }
    return style;
}

class ZV3StyleTest : public CoreTest {};

} // namespace

// Each native value goes out to the package and comes back; the comment of each row says why a value
// that does not come back unchanged differs.
TEST_F(ZV3StyleTest, RoundTripOfStyleValues) {
    struct Case {
        Entry native;
        const char* packageKey;
        const char* packageValue; // "(none)": nothing written
        const char* back;         // the native value after the import
    };
    const Case cases[] = {
        {{"branch.text.font.bold", "1"}, "branchtext.font.bold", "1", "1"},
        {{"branch.text.font.bold", "0"}, "branchtext.font.bold", "0", "0"}, // off under a bold level
        {{"branch.text.underline", "7"}, "branchtext.font.underline", "1", "1"},
        {{"branch.text.font.size", "16"}, "branchtext.font.size", "12", "16"},
        {{"branch.text.font.size", "13"}, "branchtext.font.size", "10", "13"},
        {{"branch.text.font.size", "10"}, "branchtext.font.size", "8", "10"},
        {{"branch.text.font.size", "0"}, "branchtext.font.size", "(none)", "(none)"},
        {{"document.numbering", "6"}, "document.numberingscheme", "1.@a@.i@.1@.a@.i@.1@.a@.i@", "6"},
        {{"document.numbering", "7"}, "document.numberingscheme", "I.@A@.1@.a@.1@.I@.A@.1@.a@.1@", "7"},
        {{"document.numbering", "0"}, "document.numberingscheme", "(none)", "(none)"},
        {{"boundary.roundness", "80"}, "boundary.border.cornerheight", "50", "50"},
        {{"boundary.roundness", "-3"}, "boundary.border.cornerwidth", "0", "0"},
        {{"boundary.fill.type", "2"}, "boundary.filltype", "1", "2"},
        {{"boundary.fill.type", "9"}, "boundary.filltype", "0", "1"},
        {{"boundary.line.width", "9"}, "boundary.border.width", "9", "6"}, // clamped on the way in
        {{"outline.font.size", "12"}, "outline.font.size", "-12", "12"},
        {{"outline.font.size", "-12"}, "outline.font.size", "-12", "12"},
        {{"branch.line.type", "3"}, "branchline.type", "CCrossCurvedBranchView", "3"},
        {{"branch.line.type", "0"}, "branchline.type", "straightlinebranch1", "1"},
        {{"branch.line.type", "5"}, "branchline.type", "CArrowBranchView", "6"},
        {{"branch.line.type", "-1"}, "branchline.type", "sbranchline", "4"},
        {{"branch.collapser.type", "3"}, "branch.collapsertype", "CDiamondCollapsedView", "3"},
        {{"branch.collapser.type", "9"}, "branch.collapsertype", "CSquareCollapsedView", "0"},
        {{"branch.frame.type", "16"}, "branchshape.border.type", "1", "16"},
        {{"branch.frame.type", "6"}, "branchshape.border.type", "1", "6"},
        {{"branch.frame.type", "2"}, "branchshape.border.type", "0", "13"},
        {{"branch.frame.type", "5"}, "branchshape.border.type", "17", "10"},
        {{"branch.frame.type", "17"}, "branchshape.border.type", "20", "0"},
        {{"branch.frame.type", "15"}, "branchshape.border.type", "0", "1"},
        {{"branch.frame.type", "22"}, "branchshape.border.type", "22", "22"},
        {{"document.layout.compact", "5"}, "branch.layoutcompact", "-1", "-1"},
        {{"info.showduration", "-1"}, "info.showduration", "-1", "1"},
        {{"task.showtaskname", "-1"}, "task.showtaskname", "-1", "-1"},
        {{"branch.connection.cap", "2"}, "branchline.showendarrow", "1", "2"},
        {{"branch.connection.cap", "1"}, "branchline.showendarrow", "(none)", "(none)"},
        {{"branch.line.color", "1.000000,0.500000,0.000000", "c"},
         "branchline.color",
         "#FF7F00",
         "1.000000,0.498039,0.000000"},
        {{"branch.text.bgcolor", "1.000000,0.000000,0.000000,0.501961", "c"},
         "branchtext.bgcolor",
         "#80FF0000",
         "1.000000,0.000000,0.000000,0.501961"},
        // Keys the package reads and now also receives.
        {{"document.gantt.todaycolor", "0.000000,0.000000,1.000000", "c"},
         "document.gantt.todaycolor",
         "#0000FF",
         "0.000000,0.000000,1.000000"},
        {{"floating.frame.bgcolor", "0.000000,1.000000,0.000000", "c"},
         "floatingtextshape.fillcolor1",
         "#00FF00",
         "0.000000,1.000000,0.000000"},
        {{"floating.frame.fill.mode", "2"}, "floatingtextshape.fillmode", "2", "2"},
        {{"branch.line.dash", "3"}, "branchline.dashstyle", "3", "3"},
        {{"task.showresources", "1"}, "task.showresources", "1", "1"},
    };
    for (const Case& test : cases) {
        qx_style native(nativeStyle({test.native}));
        zv3_node group(XMLNode::elementWithName("propertygroup"));
        zv3_export::exportStyleToStyle(native, group);
        EXPECT_EQ(zv3StyleText(group.propertyValue(test.packageKey)), test.packageValue)
            << test.native.key << "=" << test.native.value;
        qx_style back(nativeStyle({}));
        zv3_import::importStyleToStyle(group, back);
        EXPECT_EQ(zv3StyleText(back.stringValueForStyleAttributeName(test.native.key)), test.back)
            << test.native.key << "=" << test.native.value;
    }
}

TEST_F(ZV3StyleTest, GradientFillAndImportOnlyRules) {
    struct Gradient {
        const char* angle;
        const char* mode;
        bool swapped;
    };
    const Gradient gradients[] = {{"45", "3", true},  {"-45", "0", false}, {"405.5", "3", true},
                                  {"67", "0", false}, {"300", "2", false}, {"180", "0", true}};
    for (const Gradient& test : gradients) {
        qx_style native(nativeStyle({{"branch.frame.fill.type", "-1"},
                                     {"branch.frame.fill.bgcolor1", "1.000000,0.000000,0.000000", "c"},
                                     {"branch.frame.fill.bgcolor2", "0.000000,0.000000,1.000000", "c"},
                                     {"branch.frame.fill.angle", test.angle}}));
        zv3_node group(XMLNode::elementWithName("propertygroup"));
        zv3_export::exportStyleToStyle(native, group);
        EXPECT_EQ(zv3StyleText(group.propertyValue("branchshape.filltype")), "1") << test.angle;
        EXPECT_EQ(zv3StyleText(group.propertyValue("branchshape.fillmode")), test.mode) << test.angle;
        EXPECT_EQ(zv3StyleText(group.propertyValue("branchshape.fillcolor1")), test.swapped ? "#0000FF" : "#FF0000")
            << test.angle;
    }
    qx_style oneColour(nativeStyle({{"branch.frame.fill.type", "-1"},
                                    {"branch.frame.fill.bgcolor1", "1.000000,0.000000,0.000000", "c"},
                                    {"branch.frame.fill.mode", "4"}}));
    qx_style silent(nativeStyle({{"branch.text.font.bold", "1"}}));
    zv3_node none(XMLNode::elementWithName("propertygroup"));
    zv3_export::exportStyleToStyle(silent, none);
    EXPECT_EQ(none.propertyValue("branchshape.filltype"), nullptr);

    zv3_node plain(XMLNode::elementWithName("propertygroup"));
    zv3_export::exportStyleToStyle(oneColour, plain);
    EXPECT_EQ(zv3StyleText(plain.propertyValue("branchshape.filltype")), "0");
    EXPECT_EQ(zv3StyleText(plain.propertyValue("branchshape.fillmode")), "4");

    struct Import {
        std::vector<std::pair<const char*, const char*>> properties;
        const char* key;
        const char* expected;
    };
    const Import imports[] = {
        {{{"branchline.dashstyle", "#1F"}}, "branch.line.dash", "31"},
        {{{"branchline.dashstyle", "#"}}, "branch.line.dash", "0"},
        {{{"branchline.dashstyle", "#1G"}}, "branch.line.dash", "0"},
        {{{"branchline.dashstyle", "#100000000"}}, "branch.line.dash", "0"},
        {{{"branchline.dashstyle", "#0000000FF"}}, "branch.line.dash", "255"},
        {{{"task.showresources", "#00000000"}}, "task.showresources", "0"},
        {{{"task.showresources", "-1"}}, "task.showresources", "1"},
        {{{"branchshape.bordertype", "sbranchline"}}, "branch.frame.type", "0"},
        {{{"branchshape.border.type", "25"}}, "branch.frame.type", "0"},
        {{{"branchshape.border.type", "15"}}, "branch.frame.type", "8"},
        {{{"branchshape.border.type", "1"}}, "branch.frame.type", "1"},
        {{{"branchshape.border.type", "0"},
          {"branchshape.border.cornerwidth", "12"},
          {"branchshape.border.cornerheight", "3"}},
         "branch.frame.type",
         "13"},
        {{{"branchshape.border.cornerwidth", "4"}, {"branchshape.border.cornerheight", "4"}}, "branch.frame.type", "3"},
        {{{"boundary.border.width", "-2"}}, "boundary.line.width", "0"},
        {{{"floatingtext.font.size", "7"}}, "floating.text.font.size", "9"},
        {{{"branchshape.filltype", "1"}}, "branch.frame.fill.type", "2"},
        {{{"branchtext.font.name", "Serif's"}}, "branch.text.font.name", "Serif's"},
    };
    for (const Import& test : imports) {
        zv3_node group(XMLNode::elementWithName("propertygroup"));
        for (const auto& [key, value] : test.properties)
            group.setPropertyValue(key, value);
        qx_style native(nativeStyle({}));
        zv3_import::importStyleToStyle(group, native);
        EXPECT_EQ(zv3StyleText(native.stringValueForStyleAttributeName(test.key)), test.expected)
            << test.properties.front().first << "=" << test.properties.front().second;
    }
}
