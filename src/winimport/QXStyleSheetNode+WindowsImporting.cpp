/*
 * Translates the style groups of a Windows document into a style sheet. Each level's property map
 * is walked, and every named value passes through a table that gives its expected kind and the
 * target style property. The value is converted to that kind, wrapped in a variant and handed to
 * the setter of that property name. Unknown names, values that do not convert and attributes
 * without a target leave the style as it was.
 */
#include "winimport/WindowsImporting.h"

#include "winimport/QXWINComVariant.h"
#include "winimport/QXWINNamedProperty.h"
#include "winimport/QXWINPropertyMap.h"
#include "winimport/QXWINStyleGroup.h"

#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "utilities/QXFontInfo.h"
#include "utilities/RawRepresentation.h"

#include <functional>
#include <map>
#include <variant>

namespace {

// Selects the conversion in setWinComVariantForWinAttributeName and with it the alternative stored
// in StyleValue.
enum class Kind { Color, Int, String, Font };

// The property must match a key in setStyleValue letter for letter; a name without a setter there
// is dropped silently.
struct Attribute {
    Kind kind;
    std::string property;
};

// Windows attribute names with their value kind and the style property they set ("" for none).
const std::map<std::string, Attribute>& sheetAttributes() {
    // Several names can share one target, such as BranchTextColor and FontColor, or Font and
    // FontInfo. If a map holds both, the one applied later stays.
    static const std::map<std::string, Attribute> table = {
        {"LineColor", {Kind::Color, "boundaryLineColor"}},
        {"LineThickness", {Kind::Int, "boundaryLineWidth"}},
        {"LineDashStyle", {Kind::Int, "boundaryLineDash"}},
        {"LineRoundness", {Kind::Int, "boundaryLineRoundness"}},
        {"FillColor", {Kind::Color, "boundaryFillColor"}},
        {"BranchOutlineColor", {Kind::Color, "boundaryFillColor"}},
        {"BranchFillColor", {Kind::Color, "branchFrameFillColor"}},
        {"BranchFillColor1", {Kind::Color, "branchFrameFillAltColor"}},
        {"BranchLineColor", {Kind::Color, "branchFrameLineColor"}},
        {"BorderColor", {Kind::Color, "branchLineColor"}},
        {"BorderRoundness", {Kind::Int, "branchFrameLineRoundness"}},
        {"BranchTextBackgroundColor", {Kind::Color, "branchTextBackgroundColor"}},
        {"BranchTextColor", {Kind::Color, "branchTextColor"}},
        {"FontColor", {Kind::Color, "branchTextColor"}},
        {"Font", {Kind::Font, "branchTextFont"}},
        {"FontInfo", {Kind::Font, "branchTextFont"}},
        {"BranchLineShape", {Kind::Int, "branchLineType"}},
        {"BranchLineWidth", {Kind::Int, "branchLineWidth"}},
        {"BranchShape", {Kind::Int, "branchFrameType"}},
        {"CollapserShape", {Kind::Int, "branchCollapserType"}},
        {"FillGradientHrz", {Kind::Int, "branchFrameFillAngle"}},
        {"PageColor", {Kind::Color, "documentPageColor"}},
        {"VerticalGap", {Kind::Int, "documentGapVertical"}},
        {"HorizontalGap", {Kind::Int, "documentGapHorizontal"}},
        // Known, but set nothing.
        {"ImageViewGap", {Kind::Int, ""}},
        {"DefaultPageColor", {Kind::Color, ""}},
        {"DropShadowColor", {Kind::Color, ""}},
        {"BorderWidth", {Kind::Int, ""}},
        {"ContainerColumnsGap", {Kind::Int, ""}},
        {"LimitWidthToNodeWidth", {Kind::Int, ""}},
        {"MinWidth", {Kind::Int, ""}},
        {"Layout", {Kind::String, ""}},
    };
    return table;
}

// Numbers of storage labels that int attributes may hold as text.
const std::map<std::string, int32_t>& labelNumbers() {
    // The lookup ignores which attribute is being set, so a label gives the same number for each
    // of them, and different labels may share a number.
    static const std::map<std::string, int32_t> table = {
        {"SubNodeMM", 0},
        {"CShapeSimpleNodeView", 0},
        {"CShapeSubSquare", 1},
        {"MapStyle4RootNodeMM", 1},
        {"CSubNodeHandDrawn", 2},
        {"MapStyle3RootNodeMM", 2},
        {"CSquareRoundCollapsedView", 2},
        {"CCrossCurvedBranchView", 3},
        {"MapStyle2RootNodeMM", 3},
        {"CCurvedLineBranch", 4},
        {"MapStyle1RootNodeMM", 4},
        {"CArrowBranchView1", 5},
        {"MapStyle5RootNodeMM", 5},
        {"CArrowBranchView", 6},
        {"MapStyle6RootNodeMM", 6},
        {"MapStyle7RootNodeMM", 7},
        {"MapStyle8RootNodeMM", 8},
        {"MapStyle9RootNodeMM", 9},
        {"MapStyle10RootNodeMM", 10},
    };
    return table;
}

using StyleValue = std::variant<platform::Color, int32_t, std::string, platform::Font>;

// The style setters reached by property name; numbers become the setter's float or int.
void setStyleValue(QXStyleNode& style, const std::string& property, const StyleValue& value) {
    // std::get throws when the variant holds another alternative, so the kind given in
    // sheetAttributes has to agree with the setter that reads the value.
    auto color = [&]() { return std::get<platform::Color>(value); };
    auto number = [&]() { return std::get<int32_t>(value); };
    using Setter = std::function<void()>;
    // The table is rebuilt on every call because its lambdas capture this call's style and value
    // by reference. They must not outlive the function.
    const std::map<std::string, Setter> setters = {
        {"boundaryLineColor", [&] { style.setBoundaryLineColor(color()); }},
        {"boundaryLineWidth", [&] { style.setBoundaryLineWidth(static_cast<float>(number())); }},
        {"boundaryLineDash", [&] { style.setBoundaryLineDash(number()); }},
        {"boundaryLineRoundness", [&] { style.setBoundaryLineRoundness(static_cast<float>(number())); }},
        {"boundaryFillColor", [&] { style.setBoundaryFillColor(color()); }},
        {"branchFrameFillColor", [&] { style.setBranchFrameFillColor(color()); }},
        {"branchFrameFillAltColor", [&] { style.setBranchFrameFillAltColor(color()); }},
        {"branchFrameLineColor", [&] { style.setBranchFrameLineColor(color()); }},
        {"branchLineColor", [&] { style.setBranchLineColor(color()); }},
        {"branchFrameLineRoundness", [&] { style.setBranchFrameLineRoundness(static_cast<float>(number())); }},
        {"branchTextBackgroundColor", [&] { style.setBranchTextBackgroundColor(color()); }},
        {"branchTextColor", [&] { style.setBranchTextColor(color()); }},
        {"branchTextFont", [&] { style.setBranchTextFont(std::get<platform::Font>(value)); }},
        {"branchLineType", [&] { style.setBranchLineType(number()); }},
        {"branchLineWidth", [&] { style.setBranchLineWidth(static_cast<float>(number())); }},
        {"branchFrameType", [&] { style.setBranchFrameType(number()); }},
        {"branchCollapserType", [&] { style.setBranchCollapserType(number()); }},
        {"branchFrameFillAngle", [&] { style.setBranchFrameFillAngle(static_cast<float>(number())); }},
        {"documentPageColor", [&] { style.setDocumentPageColor(color()); }},
        {"documentGapVertical", [&] { style.setDocumentGapVertical(static_cast<float>(number())); }},
        {"documentGapHorizontal", [&] { style.setDocumentGapHorizontal(static_cast<float>(number())); }},
    };
    auto found = setters.find(property);
    if (found != setters.end())
        found->second();
}

} // namespace

void setWinComVariantForWinAttributeName(QXStyleNode& style, const QXWINComVariant& value, const std::string& name) {
    auto found = sheetAttributes().find(name);
    if (found == sheetAttributes().end() || found->second.property.empty())
        return;
    const Attribute& attribute = found->second;
    // Conversion works on a copy, so the text fallback for int attributes can still read the type
    // and string of the original value.
    QXWINComVariant variant = value;
    std::optional<StyleValue> result;
    switch (attribute.kind) {
    case Kind::Color:
        // Colours travel as signed 32-bit numbers, negative once the top alpha bit is set. The
        // cast keeps the bits: -16776961 becomes 0xFF0000FF.
        if (variant.convertToType(QXWINComVariant::VT_I4))
            result = colorWithRawARGB(static_cast<uint32_t>(variant.intValue()));
        break;
    case Kind::Int:
        if (variant.convertToType(QXWINComVariant::VT_I4)) {
            const int32_t number = variant.intValue();
            // The gradient attribute acts as a switch here, not as an angle: 0 stays 0, while 1 or
            // another non-zero number becomes 90 degrees.
            result = attribute.property == "branchFrameFillAngle" ? (number != 0 ? 90 : 0) : number;
        } else if (value.type() == QXWINComVariant::VT_BSTR) {
            // Reached only when the text did not convert to a number. "CSubNodeHandDrawn" becomes
            // 2; a label missing from the table sets nothing.
            auto label = labelNumbers().find(value.stringValue().value_or(std::string()));
            if (label != labelNumbers().end())
                result = label->second;
        }
        break;
    case Kind::String:
        if (variant.convertToType(QXWINComVariant::VT_BSTR))
            result = variant.stringValue().value_or(std::string());
        break;
    case Kind::Font:
        // Text that yields no font leaves the result empty, and so the present font in place.
        if (variant.convertToType(QXWINComVariant::VT_BSTR))
            if (auto font = fontWithStringFontInfo(variant.stringValue().value_or(std::string())))
                result = *font;
        break;
    }
    if (result)
        setStyleValue(style, attribute.property, *result);
}

// A null map is accepted and adds nothing, which styleSheetNodeWithWindowsStyleGroup relies on.
void addValuesFromWindowsPropertyMap(QXStyleNode& style, const QXWINPropertyMap* map) {
    if (!map)
        return;
    for (const auto& [name, object] : map->properties()) {
        // Entries that are not named properties, or that carry no value, are passed over without
        // stopping the rest.
        auto property = std::dynamic_pointer_cast<QXWINNamedProperty>(object);
        if (property && property->propertyValue())
            setWinComVariantForWinAttributeName(style, *property->propertyValue(), name);
    }
}

// The result is never null: without a group it is the sheet as constructed.
std::shared_ptr<QXStyleSheetNode> styleSheetNodeWithWindowsStyleGroup(const QXWINStyleGroup* group) {
    auto sheet = std::make_shared<QXStyleSheetNode>();
    if (!group)
        return sheet;
    const auto levels = group->styles();
    // Only the first five levels are taken. Level 0 fills master 2 and level 4 fills master 6;
    // shorter groups leave the remaining masters as they were constructed.
    for (size_t i = 0; i < levels.size() && i <= 4; ++i) {
        // An entry of another class casts to null here, which skips that level but not those after
        // it.
        auto map = std::dynamic_pointer_cast<QXWINPropertyMap>(levels[i]);
        if (auto master = sheet->styleForMaster(static_cast<int32_t>(i) + 2))
            addValuesFromWindowsPropertyMap(*master, map.get());
    }
    return sheet;
}
