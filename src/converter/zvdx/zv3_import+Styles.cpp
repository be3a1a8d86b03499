/*
 * Translates package styles into native ones. importStyleToStyle() does the work for a single pair
 * of style elements, through a Reader that fetches a package property, converts it and writes it
 * under the native key. importLayoutToLayout() calls it for the canvas, the branch levels and the
 * document of one layout, importStyles() runs that over the paired layout tables, and the branch
 * import calls it for single branches and connections. importBaseStyle() and importUserSettings()
 * stand apart: they turn a style file name and view settings into their native forms.
 */
#include "converter/zvdx/zv3_import.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/qx_style.h"
#include "converter/zvdx/ZV3Layouts.h"
#include "converter/zvdx/ZV3Packager.h"
#include "converter/zvdx/ZV3StyleKeys.h"
#include "converter/zvdx/zv3_node.h"
#include "core/CLLog.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "core/CLString.h"
#include "core/XMLElement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Ties one source to one target by reference, so both must outlive it. A property the source lacks
// comes back as null and the helpers then write nothing, which leaves the target's value as it
// was.
struct Reader {
    zv3_node& from;
    qx_style& to;

    CLString* value(const std::string& key) const { return from.propertyValue(key); }
    void put(const std::string& key, cl_string value) const {
        to.setStringValueForStyleAttributeName(value, key, nullptr);
    }
    void copy(const char* package, const char* native) const {
        if (CLString* v = value(package))
            put(native, v);
    }
    void color(const char* package, const char* native) const {
        if (CLString* v = value(package))
            to.setColorValueForStyleAttributeName(v, native, "c");
    }
    // "-1" and "1" switch on; an explicit "0" switches off.
    void onOff(const char* package, const char* native) const {
        // Text that does not begin with a number reads as 0 and so switches off.
        if (CLString* v = value(package))
            put(native, std::atoi(cvt::text(v)) != 0 ? "1" : "0");
    }
    // Native fill types count from one higher than the package's: "0" becomes "1" and "2" becomes
    // "3". Text without a leading number counts as 0 and gives "1".
    void fillType(const std::string& package, const std::string& native) const {
        if (CLString* v = value(package))
            put(native, std::to_string(std::atoi(cvt::text(v)) + 1));
    }
    void fontSize(const char* package, const char* native) const {
        CLString* v = value(package);
        if (!v)
            return;
        // Points become pixels at 96 to 72 and are rounded down: 12 gives 16, and 11 gives 14.67
        // and so 14. A size that ends at 0 or below is not written.
        const float pixels = std::floor(static_cast<float>(std::atof(cvt::text(v))) * 96.0f / 72.0f);
        if (pixels > 0)
            put(native, std::to_string(static_cast<int>(pixels)));
    }
};

// Names must match in full and case counts; a name outside the table gives 1, the same as a plain
// "branchline".
int lineType(const std::string& name) {
    struct Row {
        const char* name;
        int value;
    };
    static const Row rows[] = {
        {"roundbranchline", 8},  {"CCrossCurvedBranchView", 3}, {"CCurvedLineBranch", 4}, {"CSubNodeHandDrawn", 2},
        {"CArrowBranchView", 6}, {"CMZVMainBranch2", 7},        {"CMZVLineBranch", 1},    {"branchline", 1},
        {"sbranchline", 4},      {"CArrowBranchView1", 4}};
    for (const Row& row : rows) {
        if (name == row.name)
            return row.value;
    }
    return 1;
}

// Compares prefixes, so a name with something after the listed part still matches. No prefix in
// the table begins another, so the order of the rows does not matter. An unknown name gives 2.
int collapserType(const std::string& name) {
    struct Row {
        const char* prefix;
        int value;
    };
    static const Row rows[] = {{"CSquareCollapsed", 0},
                               {"CSquareRoundCollapsed", 2},
                               {"CRoundCollapsed", 1},
                               {"CSquareRoundOutCollapsed", 4},
                               {"CDiamondCollapsed", 3}};
    for (const Row& row : rows) {
        if (name.starts_with(row.prefix))
            return row.value;
    }
    return 2;
}

// Turns a "#" hex value into signed decimal text and passes other text through unchanged.
// "#0000000A" gives "10" and "#FFFFFFFF" gives "-1"; a character that is no hex digit makes the
// whole value "0".
std::string dash(const std::string& value) {
    if (!value.starts_with("#"))
        return value;
    uint32_t result = 0;
    int significant = 0;
    for (size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return "0";
        // Leading zeros are not counted, so a long but small value still fits: "#000000001" has
        // nine digits, one of them significant, and gives "1". A ninth significant digit would
        // overflow the 32 bits, so such a value becomes "0".
        if (significant || digit)
            ++significant;
        if (significant > 8)
            return "0";
        result = result * 16 + static_cast<uint32_t>(digit);
    }
    return std::to_string(static_cast<int32_t>(result));
}

// Folds the border type and both corner sizes into one native frame number. With none of the three
// set nothing is written; a corner size without a type is treated as type 0.
void importFrameType(const Reader& r) {
    CLString* type = r.value("branchshape.border.type");
    if (!type)
        type = r.value("branchshape.bordertype");
    CLString* width = r.value("branchshape.border.cornerwidth");
    CLString* height = r.value("branchshape.border.cornerheight");
    if (!type && !width && !height)
        return;
    const std::string s = type ? cvt::text(type) : "0";
    // Stays 0 for "sbranchline" and for type numbers that no case below covers, such as 2 to 10 or
    // 23.
    int frame = 0;
    if (s != "sbranchline") {
        const int t = std::atoi(s.c_str());
        // Indexed by type minus 11, so type 12 reads entry 1 and gives 11, and type 17 reads entry
        // 6 and gives 10. The range test below keeps the index within the twelve entries.
        static const int table[] = {4, 11, 12, 0, 8, 7, 10, 14, 0, 0, 0, 22};
        if (t >= 11 && t <= 22) {
            frame = table[t - 11];
        } else if (t == 0 || t == 1) {
            CLString* widthType = r.from.propertyType("branchshape.border.cornerwidth");
            CLString* heightType = r.from.propertyType("branchshape.border.cornerheight");
            const bool widthExpression = widthType && widthType->isEqualToString("e");
            const bool heightExpression = heightType && heightType->isEqualToString("e");
            int w = width ? std::atoi(cvt::text(width)) : 0;
            int h = height ? std::atoi(cvt::text(height)) : 0;
            // A corner size of property type "e" is not used as a number. Once either size is of
            // that type, it becomes 20 for the width or 1000 for the height, and an absent partner
            // gets its fixed value too. A width of type "e" with no height therefore gives 20 and
            // 1000, which is frame 16 for type 1 and frame 13 for type 0.
            if (widthExpression || heightExpression) {
                w = widthExpression || !width ? 20 : w;
                h = heightExpression || !height ? 1000 : h;
            }
            // Type 1 looks at the height first: above 900 gives 16, otherwise any positive size
            // gives 6 and none gives 1. Type 0 splits at 11 instead: sizes 5 and 5 give 3, 11 and
            // 5 give 13, and no positive size gives 1.
            if (t == 1)
                frame = h > 900 ? 16 : (w > 0 || h > 0) ? 6 : 1;
            else
                frame = w <= 0 && h <= 0 ? 1 : (w >= 11 || h >= 11) ? 13 : 3;
        }
    }
    r.put("branch.frame.type", std::to_string(frame));
}

} // namespace

// Serves canvas, level, document, branch, task and connection styles alike. That works because
// keys the source lacks are skipped, so each kind of element passes on just what it has.
void zv3_import::importStyleToStyle(zv3_node& source, qx_style& target) {
    Reader r{source, target};
    r.color("document.bgcolor", "document.bgcolor");
    r.copy("document.tileimagename", "document.bgtile");
    if (CLString* scheme = r.value("document.numberingscheme")) {
        // The native number is the place in the table plus one: the first scheme gives "1", the
        // seventh "7". A scheme that is not in the table writes nothing.
        for (int i = 0; i < 7; ++i) {
            if (scheme->isEqualToString(zv3styles::Numbering[i]))
                r.put("document.numbering", std::to_string(i + 1));
        }
    }
    r.copy("document.numberingstartlevel", "document.numbering.startlevel");
    r.fillType("document.gantt.work.filltype", "document.gantt.work.fill.type");
    r.fillType("document.gantt.nowork.filltype", "document.gantt.nowork.fill.type");
    for (size_t i = 0; i < zv3styles::IdenticalCount; ++i) {
        const std::string key = zv3styles::Identical[i];
        CLString* v = r.value(key);
        if (!v)
            continue;
        // These keys have the same name on both sides, but the info switches differ in value:
        // their "-1" has to become "1". Other values, and "-1" under other keys, pass unchanged.
        const bool info = key.starts_with("document.info.") || key.starts_with("info.");
        r.put(key, info && v->isEqualToString("-1") ? cl_string("1") : cl_string(v));
    }
    // Same names on both sides again, but colours have to go through the colour setter and so have
    // a table of their own.
    for (size_t i = 0; i < zv3styles::ColorsCount; ++i)
        r.color(zv3styles::Colors[i], zv3styles::Colors[i]);
    if (CLString* resources = r.value("task.showresources"))
        r.put("task.showresources",
              resources->isEqualToString("#00000000") || resources->isEqualToString("0") ? "0" : "1");
    r.color("boundary.border.color", "boundary.line.color");
    r.fillType("boundary.filltype", "boundary.fill.type");
    r.copy("boundary.fillmode", "boundary.fill.mode");
    r.color("boundary.fillcolor1", "boundary.fill.bgcolor");
    r.color("boundary.fillcolor2", "boundary.fill.bgcolor2");
    // The width is cut to a whole number and held between 0 and 6, so "2.5" gives "2" and "10"
    // gives "6".
    if (CLString* width = r.value("boundary.border.width"))
        r.put("boundary.line.width", std::to_string(std::clamp(std::atoi(cvt::text(width)), 0, 6)));
    r.copy("boundary.border.dashtype", "boundary.line.dash");
    // One native roundness replaces two corner sizes. The height wins, and the width counts when
    // there is no height; the result is held between 0 and 50.
    CLString* corner = r.value("boundary.border.cornerheight");
    if (!corner)
        corner = r.value("boundary.border.cornerwidth");
    if (corner)
        r.put("boundary.roundness", std::to_string(std::clamp(std::atoi(cvt::text(corner)), 0, 50)));
    r.copy("branchrelation.dashstyle", "connection.line.dash");
    r.color("branchrelation.color", "connection.line.color");
    r.color("branchrelation.selcolor", "connection.hover.color");
    r.copy("branchrelation.linewidth", "connection.line.width");
    r.copy("branchrelation.endcap", "connection.arrow.type.end");
    r.copy("branchrelation.startcap", "connection.arrow.type.start");
    r.copy("branchrelation.showlabel", "connection.label.show");
    r.fontSize("floatingtext.font.size", "floating.text.font.size");
    r.onOff("floatingtextshape.showicon", "floating.text.icon.show");
    r.fillType("floatingtextshape.filltype", "floating.frame.fill.type");
    r.copy("floatingtextshape.fillmode", "floating.frame.fill.mode");
    for (const zv3styles::Pair& pair : zv3styles::Floating)
        r.color(pair.package, pair.native);
    for (const char* type : zv3styles::TaskTypes)
        r.fillType(std::string("task.") + type + ".filltype", std::string("task.") + type + ".fill.type");
    r.onOff("branch.showboundary", "boundary.show");
    r.color("branchtext.font.color", "branch.text.fgcolor");
    r.color("branchtext.bgcolor", "branch.text.bgcolor");
    r.onOff("branchtext.font.bold", "branch.text.font.bold");
    r.onOff("branchtext.font.italic", "branch.text.font.italic");
    r.onOff("branchtext.font.underline", "branch.text.underline");
    r.onOff("branchtext.font.strike", "branch.text.strike");
    r.fontSize("branchtext.font.size", "branch.text.font.size");
    // The native style keeps the font under two keys, and both get the same name.
    if (CLString* name = r.value("branchtext.font.name")) {
        r.put("branch.text.font.family", name);
        r.put("branch.text.font.name", name);
    }
    if (CLString* style = r.value("branchline.dashstyle"))
        r.put("branch.line.dash", dash(cvt::text(style)));
    r.color("branchshape.border.color", "branch.frame.line.color");
    r.fillType("branchshape.filltype", "branch.frame.fill.type");
    r.copy("branchshape.fillmode", "branch.frame.fill.mode");
    r.color("branchshape.fillcolor1", "branch.frame.fill.bgcolor1");
    r.color("branchshape.fillcolor2", "branch.frame.fill.bgcolor2");
    r.copy("branchshape.border.width", "branch.frame.line.width");
    r.color("branchline.color", "branch.line.color");
    r.copy("branchline.linewidth", "branch.line.width");
    // This can just switch the cap on: a value of 0 or below writes nothing and leaves the
    // target's setting alone.
    if (CLString* arrow = r.value("branchline.showendarrow"); arrow && std::atoi(cvt::text(arrow)) > 0)
        r.put("branch.connection.cap", "2");
    if (CLString* line = r.value("branchline.type"))
        r.put("branch.line.type", std::to_string(lineType(cvt::text(line))));
    if (CLString* collapser = r.value("branch.collapsertype"))
        r.put("branch.collapser.type", std::to_string(collapserType(cvt::text(collapser))));
    importFrameType(r);
    r.copy("branchshape.innerborder.width", "branch.frame.innerborder.width");
    r.color("branchshape.innerborder.color", "branch.frame.innerborder.color");
    // A leading minus is dropped, so "-12" becomes "12". Unlike the branch font size, the number
    // is not turned into pixels.
    if (CLString* outline = r.value("outline.font.size"))
        r.put("outline.font.size", outline->hasPrefix("-") ? outline->substringFromIndex(1) : outline);
    r.copy("branch.layoutcompact", "document.layout.compact");
}

void zv3_import::importStyles() {
    // Row n of the package table belongs to row n of the native one, so both tables must keep the
    // same order and length.
    for (size_t row = 0; row < zv3layouts::Count; ++row)
        importLayoutToLayout(zv3layouts::Package[row], zv3layouts::Native[row]);
    importLayoutToLayout("common.styles", "shared.styles");
}

// Copies one layout in three steps: the group itself to the canvas, the numbered levels to the
// named native levels, and the document's own style. The package is searched with false, so
// nothing is created there, while native elements are created when needed.
void zv3_import::importLayoutToLayout(cl_string layout, cl_string sheet) {
    XMLElement* group = _packager->styleNodeForLayoutCreatesIfNeeded(layout, false);
    if (!group)
        return;
    if (XMLElement* canvas = _document->styleNodeForLevelAndLayoutCreatesIfNeeded("canvas", sheet, true)) {
        zv3_node from(group);
        qx_style to(canvas);
        importStyleToStyle(from, to);
    }
    static const char* const levels[] = {"rootbranch", "mainbranch", "subbranch", "subsubbranch"};
    // Level1 goes to rootbranch and Level4 to subsubbranch; further levels have no native
    // counterpart and are passed over. The loop ends at the first number the package lacks, so
    // levels after a gap are not reached.
    for (int k = 1;; ++k) {
        XMLElement* level = _packager->styleNodeForLevelAndLayoutCreatesIfNeeded(
            CLString::stringWithFormat("Level%d", k), layout, false);
        if (!level)
            break;
        if (k > 4)
            continue;
        if (XMLElement* native = _document->styleNodeForLevelAndLayoutCreatesIfNeeded(levels[k - 1], sheet, true)) {
            zv3_node from(level);
            qx_style to(native);
            importStyleToStyle(from, to);
        }
    }
    // The document style is filed under a uid, and each side is asked with its own document uid.
    XMLElement* document = _packager->styleNodeForUIDAndLayout(_packager->documentUID(), layout);
    if (!document)
        return;
    if (XMLElement* native =
            _document->styleNodeForUIDAndLayoutCreatesIfNeeded(_document->documentUID(), sheet, true)) {
        zv3_node from(document);
        qx_style to(native);
        importStyleToStyle(from, to);
    }
}

// Builds a native style file name from whichever source the package offers, first the base style
// entry and then the stored style path. If neither gives a usable name, the native base style
// stays as it is.
void zv3_import::importBaseStyle() {
    CLString* map = _packager->documentBaseStyle("common.styles");
    CLString* name = nullptr;
    CLString* stem = map ? map->lastPathComponent()->stringByDeletingPathExtension() : nullptr;
    // The stem needs at least six characters, five for "style" and one or more to follow. It is
    // null without a map, so the test of map has to come first.
    if (map && map->hasPrefix("style") && stem->length() >= 6) {
        CLString* rest = stem->substringFromIndex(5);
        const int number = std::atoi(cvt::text(rest));
        // A number is padded to two digits: "style7.xml" gives "Style07.qxstyle". Other endings
        // are kept as text, so "styleAB.xml" gives "StyleAB.qxstyle".
        name = number > 0 ? CLString::stringWithFormat("Style%02d.qxstyle", number)
                          : CLString::stringWithFormat("Style%s.qxstyle", cvt::text(rest));
    } else if (CLString* path = _packager->documentStylePath(); path && path->length()) {
        std::string standard = cvt::text(path);
        // The stored path may use backslashes, which have to become slashes before the last
        // component can be split off.
        std::replace(standard.begin(), standard.end(), '\\', '/');
        CLString* last =
            CLString::stringWithUTF8String(standard.c_str())->lastPathComponent()->stringByDeletingPathExtension();
        CLLog("%s", cvt::text(last));
        // Five characters are dropped here too, but the rest is not read as a number or padded:
        // "Style5" gives "Style5.qxstyle".
        if (last->length() >= 6)
            name = CLString::stringWithFormat("Style%s.qxstyle", cvt::text(last->substringFromIndex(5)));
    }
    if (name)
        _document->setDocumentBaseStyle(name, "document.styles");
}

void zv3_import::importUserSettings() {
    XMLElement* group = _packager->styleNodeForUIDAndLayout(_packager->documentUID(), "user.styles");
    if (!group)
        return;
    CLMutableDictionary* settings = _document->uiSettings(true);
    if (!settings)
        return;
    zv3_node node(group);
    if (CLString* type = node.propertyValue("document.type")) {
        const std::string name = cvt::text(type);
        // Full names are compared apart from the timelines, which share the prefix "timeline" and
        // the view 4. An unknown type gives view 0.
        const int view = name == "right"                ? 2
                         : name == "topdown"            ? 1
                         : name == "topdown1"           ? 5
                         : name == "outline"            ? 3
                         : name.starts_with("timeline") ? 4
                         : name == "left"               ? 6
                         : name == "gantt"              ? 7
                                                        : 0;
        settings->setObjectForKey(CLString::stringWithFormat("%d", view), cl_string("view").clString());
        // The original type is kept beside the number, because the number alone no longer tells
        // the timeline kinds apart.
        settings->setObjectForKey(type, cl_string("document.type").clString());
    }
    if (CLString* focus = node.propertyValue("document.drawnodeoid"))
        settings->setObjectForKey(focus, cl_string("focusUID").clString());
    // Exactly "-1" means shown; any other value is stored as false, and no value at all leaves the
    // setting unwritten.
    if (CLString* legend = node.propertyValue("document.showlegend"))
        settings->setObjectForKey(CLNumber::numberWithBool(legend->isEqualToString("-1")),
                                  cl_string("QXLegendShow").clString());
}
