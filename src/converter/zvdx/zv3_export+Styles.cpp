/*
 * Translates native style sheets into the package's style groups. exportStyles runs through pairs
 * of layouts, exportLayoutToLayout matches the levels within a pair, and exportStyleToStyle
 * converts one style through a Writer, which reads native attributes and sets package properties.
 * What a style doesn't say is mostly not written, so that it doesn't override its level.
 * exportBaseStyle and exportUserSettings add the base style's name and the view settings; the
 * settings go to a group under the package's document identifier, as does the last step of
 * exportLayoutToLayout.
 */
#include "converter/zvdx/zv3_export.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/qx_style.h"
#include "converter/zvdx/ZV3Layouts.h"
#include "converter/zvdx/ZV3Packager.h"
#include "converter/zvdx/ZV3StyleKeys.h"
#include "converter/zvdx/zv3_node.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "core/CLString.h"
#include "core/XMLElement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Half the full height of text plus gaps, so the ends become round. A text height of 20 with gaps
// of 6 and 4 gives 10 + 5 = 15, half of 30.
constexpr const char CornerExpression[] = "branchtext.height/2+(branch.topgap+branch.bottomgap)/2";

// Joins one native style to one package node for the length of a conversion. It holds references
// only, so both must outlive it. Its helpers write nothing when the native attribute is missing.
struct Writer {
    qx_style& from;
    zv3_node& to;

    CLString* value(const std::string& key) const { return from.stringValueForStyleAttributeName(key); }
    void put(const std::string& key, cl_string value, const char* type = nullptr) const {
        to.setPropertyValue(key, value, type);
    }
    void copy(const char* native, const char* package) const {
        if (CLString* v = value(native))
            put(package, v);
    }
    void color(const char* native, const char* package) const {
        if (CLString* hex = from.hexColorValueForStyleAttributeName(native))
            put(package, hex, "c");
    }
    // An explicit "off" is kept as "0" so that it still overrides an "on" level.
    void onOff(const char* native, const char* package) const {
        if (CLString* v = value(native))
            put(package, v->intValue() != 0 ? "1" : "0");
    }
    // Native types 1 to 3 become 0 to 2, and other numbers become 0: "3" gives "2", "7" gives "0".
    // If the native key is missing but the style holds the package's own key, that value is
    // already in package form and goes out unshifted.
    void fillType(const std::string& native, const std::string& package) const {
        if (CLString* v = value(native)) {
            const int n = v->intValue();
            put(package, std::to_string(n >= 1 && n <= 3 ? n - 1 : 0));
        } else if (CLString* own = value(package)) {
            put(package, own);
        }
    }
    void fontSize(const char* native, const char* package) const {
        CLString* v = value(native);
        if (!v)
            return;
        // Converts pixels at 96 per inch to points at 72 and rounds up: "16" gives 12, "15" gives
        // 11.25 and so 12. Zero, negative or unreadable sizes write nothing.
        const float points = std::ceil(static_cast<float>(std::atof(cvt::text(v))) * 72.0f / 96.0f);
        if (points > 0)
            put(package, std::to_string(static_cast<int>(points)));
    }
};

// The range check guards the table. Values 5 and 6 share a class, and a number outside 0 to 8 gets
// the same class as 4.
const char* lineClass(int value) {
    static const char* const names[] = {"straightlinebranch1",    "CMZVLineBranch",  "CSubNodeHandDrawn",
                                        "CCrossCurvedBranchView", "sbranchline",     "CArrowBranchView",
                                        "CArrowBranchView",       "CMZVMainBranch2", "roundbranchline"};
    return value >= 0 && value <= 8 ? names[value] : "sbranchline";
}

const char* collapserClass(int value) {
    static const char* const names[] = {"CSquareCollapsed", "CRoundCollapsedViewFilled", "CSquareRoundCollapsedView",
                                        "CDiamondCollapsedView", "CSquareRoundOutCollapsedView"};
    return value >= 0 && value <= 4 ? names[value] : "CSquareCollapsedView";
}

// Splits one native frame number into a border type and, for some frames, corner sizes: 6 gives
// border 1 with corners of 5, while 3 gives the same corners with border 0. The border type is
// written for every number, so an unlisted one such as 15 ends as "0" with no corners set.
void exportFrameType(const Writer& w, int n) {
    auto corners = [&](const char* width, const char* widthType, const char* height, const char* heightType,
                       bool heightFirst) {
        // The flag only changes the order in which the two corner properties are written; the
        // values are the same either way.
        if (heightFirst)
            w.put("branchshape.border.cornerheight", height, heightType);
        w.put("branchshape.border.cornerwidth", width, widthType);
        if (!heightFirst)
            w.put("branchshape.border.cornerheight", height, heightType);
    };
    int border = 0;
    switch (n) {
    case 1:
        // Zero corners are written out here, unlike in the default case, so that they override
        // rounded corners of a level.
        corners("0", nullptr, "0", nullptr, false);
        break;
    case 2:
    case 13:
        corners(CornerExpression, "e", CornerExpression, "e", false);
        break;
    case 3:
        corners("5", nullptr, "5", nullptr, true);
        break;
    case 4:
        border = 11;
        break;
    case 5:
    case 9:
    case 10:
        border = 17;
        break;
    case 6:
        corners("5", nullptr, "5", nullptr, true);
        border = 1;
        break;
    case 7:
        border = 16;
        break;
    case 8:
        border = 15;
        break;
    case 11:
        border = 12;
        break;
    case 12:
        border = 13;
        break;
    case 14:
        border = 18;
        break;
    case 16:
        // The width is a plain number, but the height is an expression and needs the "e" type to
        // go with it.
        corners("5", nullptr, "branch.height/2", "e", true);
        border = 1;
        break;
    case 17:
        border = 20;
        break;
    case 18:
        border = 21;
        break;
    case 22:
        border = 22;
        break;
    default:
        break;
    }
    w.put("branchshape.border.type", std::to_string(border));
}

} // namespace

void zv3_export::exportStyleToStyle(qx_style& source, zv3_node& target) {
    Writer w{source, target};
    w.color("document.bgcolor", "document.bgcolor");
    w.copy("document.bgtile", "document.tileimagename");
    if (CLString* numbering = w.value("document.numbering")) {
        const std::string text = cvt::text(numbering);
        for (int i = 1; i <= 7; ++i) {
            // Compares the text, so only "1" to "7" match; "3" picks entry 2 of the table. Other
            // values write no scheme.
            if (text == std::to_string(i))
                w.put("document.numberingscheme", zv3styles::Numbering[i - 1]);
        }
    }
    w.copy("document.numbering.startlevel", "document.numberingstartlevel");
    w.fillType("document.gantt.work.fill.type", "document.gantt.work.filltype");
    w.fillType("document.gantt.nowork.fill.type", "document.gantt.nowork.filltype");
    w.onOff("boundary.show", "branch.showboundary");
    w.fillType("boundary.fill.type", "boundary.filltype");
    w.copy("boundary.fill.mode", "boundary.fillmode");
    if (CLString* roundness = w.value("boundary.roundness")) {
        // Limits the roundness to 0 to 50, so "80" becomes "50" and "-5" becomes "0". One value
        // serves both corner directions.
        const std::string clamped = std::to_string(std::clamp(roundness->intValue(), 0, 50));
        w.put("boundary.border.cornerheight", clamped);
        w.put("boundary.border.cornerwidth", clamped);
    }
    w.color("boundary.line.color", "boundary.border.color");
    w.color("boundary.fill.bgcolor", "boundary.fillcolor1");
    w.color("boundary.fill.bgcolor2", "boundary.fillcolor2");
    w.copy("boundary.line.width", "boundary.border.width");
    w.copy("boundary.line.dash", "boundary.border.dashtype");
    w.color("connection.line.color", "branchrelation.color");
    w.color("connection.hover.color", "branchrelation.selcolor");
    w.copy("connection.line.dash", "branchrelation.dashstyle");
    w.copy("connection.line.width", "branchrelation.linewidth");
    w.copy("connection.arrow.type.end", "branchrelation.endcap");
    w.copy("connection.arrow.type.start", "branchrelation.startcap");
    w.copy("connection.label.show", "branchrelation.showlabel");
    w.fontSize("floating.text.font.size", "floatingtext.font.size");
    w.copy("floating.text.icon.show", "floatingtextshape.showicon");
    w.fillType("floating.frame.fill.type", "floatingtextshape.filltype");
    w.copy("floating.frame.fill.mode", "floatingtextshape.fillmode");
    for (const zv3styles::Pair& pair : zv3styles::Floating)
        w.color(pair.native, pair.package);
    for (const char* type : zv3styles::TaskTypes)
        w.fillType(std::string("task.") + type + ".fill.type", std::string("task.") + type + ".filltype");
    w.color("branch.text.fgcolor", "branchtext.font.color");
    w.color("branch.text.bgcolor", "branchtext.bgcolor");
    w.onOff("branch.text.font.bold", "branchtext.font.bold");
    w.onOff("branch.text.font.italic", "branchtext.font.italic");
    w.onOff("branch.text.strike", "branchtext.font.strike");
    w.onOff("branch.text.underline", "branchtext.font.underline");
    w.fontSize("branch.text.font.size", "branchtext.font.size");
    w.copy("branch.text.font.family", "branchtext.font.name");

    // Branch fill: a gradient (-1) becomes fill type 1 with a fill mode and colour order by its angle.
    int mode = -1;
    bool swap = false;
    bool analyse = true;
    if (CLString* type = w.value("branch.frame.fill.type")) {
        const int n = type->intValue();
        // An explicit type other than -1 settles the matter and skips the gradient test. Types 1
        // to 3 are shifted down by one, larger ones become 0, and 0 writes no type.
        if (n != -1) {
            analyse = false;
            if (n > 0)
                w.put("branchshape.filltype", std::to_string(n <= 3 ? n - 1 : 0));
        }
    } else if (CLString* own = w.value("branchshape.filltype")) {
        w.put("branchshape.filltype", own);
    }
    if (analyse) {
        CLString* angle = w.value("branch.frame.fill.angle");
        // A gradient needs both colours and an angle; if one is missing, the fill is treated as
        // plain.
        const bool gradient = w.value("branch.frame.fill.bgcolor1") && w.value("branch.frame.fill.bgcolor2") && angle;
        if (gradient) {
            double a = std::atof(cvt::text(angle));
            // Brings large angles back within one turn and keeps their sign: 450 becomes 90 and
            // -450 becomes -90. The fraction is lost on this path only.
            if (std::fabs(a) >= 360)
                a = (a < 0 ? -1 : 1) * static_cast<double>(static_cast<long>(std::fabs(a)) % 360);
            struct Band {
                double low, high;
                int mode;
                bool swap;
            };
            // Opposite directions share a mode and differ in colour order: 90 gives mode 1 with
            // the colours swapped, 270 gives mode 1 unswapped. Angles near the horizontal, such as
            // 10 or 350, match no band and keep mode 0 unswapped.
            const Band bands[] = {{22, 67, 3, true},    {67, 112, 1, true},   {112, 157, 2, true}, {157, 202, 0, true},
                                  {202, 247, 3, false}, {247, 292, 1, false}, {292, 338, 2, false}};
            mode = 0;
            for (const Band& band : bands) {
                if (a > band.low && a < band.high) {
                    mode = band.mode;
                    swap = band.swap;
                }
            }
        }
        // A style that says nothing about its fill gets no fill type, which would override its level's.
        if (gradient || w.value("branch.frame.fill.type") || w.value("branchshape.filltype") ||
            w.value("branch.frame.fill.bgcolor1") || w.value("branch.frame.fill.bgcolor2") || angle)
            w.put("branchshape.filltype", gradient ? "1" : "0");
    }
    w.color("branch.frame.line.color", "branchshape.border.color");
    w.copy("branch.frame.line.width", "branchshape.border.width");
    // For a gradient the mode worked out from the angle takes the place of a native fill mode.
    if (mode < 0)
        w.copy("branch.frame.fill.mode", "branchshape.fillmode");
    else
        w.put("branchshape.fillmode", std::to_string(mode));
    // With the swap set, the first native colour goes to the second package colour and the other
    // way round, which turns the gradient about without a further mode.
    w.color("branch.frame.fill.bgcolor1", swap ? "branchshape.fillcolor2" : "branchshape.fillcolor1");
    w.color("branch.frame.fill.bgcolor2", swap ? "branchshape.fillcolor1" : "branchshape.fillcolor2");
    w.copy("branch.line.width", "branchline.linewidth");
    w.color("branch.line.color", "branchline.color");
    w.copy("branch.line.dash", "branchline.dashstyle");
    w.copy("branch.frame.innerborder.width", "branchshape.innerborder.width");
    w.color("branch.frame.innerborder.color", "branchshape.innerborder.color");
    // The package writes "on" as "-1" here, so any value except "0" is turned into that.
    if (CLString* compact = w.value("document.layout.compact"))
        w.put("branch.layoutcompact", compact->isEqualToString("0") ? "0" : "-1");
    if (CLString* frame = w.value("branch.frame.type"))
        exportFrameType(w, frame->intValue());
    // Only cap "2" has a counterpart here; other caps write nothing, not even an "off".
    if (CLString* cap = w.value("branch.connection.cap"); cap && cap->isEqualToString("2"))
        w.put("branchline.showendarrow", "1");
    if (CLString* line = w.value("branch.line.type"))
        w.put("branchline.type", lineClass(line->intValue()));
    if (CLString* collapser = w.value("branch.collapser.type"))
        w.put("branch.collapsertype", collapserClass(collapser->intValue()));
    // The package value is negative: "12" goes out as "-12", and one that already starts with a
    // minus sign is passed on as it is.
    if (CLString* outline = w.value("outline.font.size"))
        w.put("outline.font.size",
              outline->hasPrefix("-") ? cvt::text(outline) : "-" + std::to_string(outline->intValue()));
    // These attributes have the same name on both sides, so one entry serves for reading and
    // writing.
    for (size_t i = 0; i < zv3styles::IdenticalCount; ++i)
        w.copy(zv3styles::Identical[i], zv3styles::Identical[i]);
    for (size_t i = 0; i < zv3styles::ColorsCount; ++i)
        w.color(zv3styles::Colors[i], zv3styles::Colors[i]);
    w.copy("task.showresources", "task.showresources");
}

// The two tables run in parallel, so an entry added to one needs its partner at the same index in
// the other. The shared sheet goes last, under the package's name for it.
void zv3_export::exportStyles() {
    for (size_t row = 0; row < zv3layouts::Count; ++row)
        exportLayoutToLayout(zv3layouts::Native[row], zv3layouts::Package[row]);
    exportLayoutToLayout("shared.styles", "common.styles");
}

// Walks the levels from general to specific, then handles the document's own style. Native styles
// are looked up without creating any, so the source document isn't changed by the export.
void zv3_export::exportLayoutToLayout(cl_string sheet, cl_string layout) {
    static const char* const levels[] = {"canvas", "rootbranch", "mainbranch", "subbranch", "subsubbranch"};
    for (int i = 0; i < 5; ++i) {
        XMLElement* native = _document->styleNodeForLevelAndLayoutCreatesIfNeeded(levels[i], sheet, false);
        // A missing native level ends the walk, whereas a level missing in the package is only
        // skipped.
        if (!native)
            break;
        // The canvas level maps to the layout's own group, which is created if needed. The other
        // four map to "Level1" to "Level4" and are filled only where the package already has them.
        XMLElement* group = i == 0 ? _packager->styleNodeForLayoutCreatesIfNeeded(layout, true)
                                   : _packager->styleNodeForLevelAndLayoutCreatesIfNeeded(
                                         CLString::stringWithFormat("Level%d", i), layout, false);
        if (!group)
            continue;
        qx_style from(native);
        zv3_node to(group);
        exportStyleToStyle(from, to);
        // The conversion is the same for every level, so the collapser type has to be taken off
        // the canvas group afterwards.
        if (i == 0)
            to.removeProperty("branch.collapsertype");
    }
    CLString* uid = _document->documentUID();
    XMLElement* native =
        cvt::isEmpty(uid) ? nullptr : _document->styleNodeForUIDAndLayoutCreatesIfNeeded(uid, sheet, false);
    if (!native)
        return;
    // The native style is found by the native document's uid but stored under the package's, as
    // the two identifiers are separate.
    XMLElement* group = _packager->styleNodeForUIDAndLayoutCreatesIfNeeded(_packager->documentUID(), layout, true);
    if (!group)
        return;
    qx_style from(native);
    zv3_node to(group);
    exportStyleToStyle(from, to);
}

// Turns a native base style path into the package's file name: "Themes/Meadow.qxstyle" becomes
// "meadow.styles". Other extensions, and names shorter than six characters, leave the package's
// base style as it is.
void zv3_export::exportBaseStyle() {
    CLString* base = _document->documentBaseStyle("document.styles");
    if (!base || !base->hasSuffix(".qxstyle"))
        return;
    CLString* name = base->lastPathComponent()->stringByDeletingPathExtension();
    if (name->length() < 6)
        return;
    _packager->setDocumentBaseStyle(name->lowercaseString()->stringByAppendingPathExtension("styles"), "common.styles");
}

void zv3_export::exportUserSettings() {
    CLMutableDictionary* settings = _document->uiSettings(false);
    // Asked for before the settings are checked, so the group is requested even when there is no
    // view to write.
    XMLElement* group =
        _packager->styleNodeForUIDAndLayoutCreatesIfNeeded(_packager->documentUID(), "user.styles", true);
    CLObject* view = settings ? settings->objectForKey(cl_string("view").clString()) : nullptr;
    if (!settings || !view || !group)
        return;
    int number = 0;
    // The view may be stored as a number or as text; any other kind of object leaves 0.
    if (auto* value = dynamic_cast<CLNumber*>(view))
        number = static_cast<int>(value->intValue());
    else if (auto* value = dynamic_cast<CLString*>(view))
        number = value->intValue();
    // The view goes out whether or not the template's group named one: the document's own group is new
    // in every export, since it carries the document's identifier.
    zv3_node node(group);
    static const char* const names[] = {"mindmap",  "topdown",  "right", "outline",
                                        "timeline", "topdown1", "left",  "gantt"};
    // View 3 gives "outline" and 7 gives "gantt"; 0 and numbers outside the table give "mindmap".
    node.setPropertyValue("document.type", number >= 1 && number <= 7 ? names[number] : "mindmap");
    if (auto* focus = dynamic_cast<CLString*>(settings->objectForKey(cl_string("focusUID").clString())))
        node.setPropertyValue("document.drawnodeoid", focus);
    auto* legend = dynamic_cast<CLNumber*>(settings->objectForKey(cl_string("QXLegendShow").clString()));
    // Always written once a view exists; a missing entry, or one that isn't a number object,
    // counts as hidden.
    node.setPropertyValue("document.showlegend", legend && legend->boolValue() ? "-1" : "0");
}
