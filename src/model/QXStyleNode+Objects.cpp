/*
 * Gives typed access to the style values of pictures, boundaries, floating objects, connections,
 * information frames and the outline, each held under a dotted string key. Getters hand a key and
 * a default to shared lookup helpers, and setters hand over the new value in the same way,
 * sometimes after clamping it or deriving a second dimension. Information flags work on two
 * levels: a style's own flag can show or hide a property or leave the choice to a document flag.
 * The bulk operations and the test for shown information run over one common property list, so
 * they stay in step.
 */
#include "model/QXStyleNode.h"

#include "model/QXStyleKeyAccessors.h"
#include "model/QXStyleSheetNode.h"

#include <algorithm>

namespace {

const platform::Color Grey = platform::Color::gray(0.5);
const platform::Color Blue = platform::Color::rgb(0, 0, 1);
// Property names are appended to these prefixes without a separator, so "work" gives
// "info.showwork" and "document.info.showwork".
const std::string ShowInfoPrefix = "info.show";
const std::string DocumentShowInfoPrefix = "document.info.show";

// The font is looked up on the first call instead of during program start, and whatever that call
// yields is kept for the rest of the run.
const std::optional<platform::Font>& connectionFont() {
    static const std::optional<platform::Font> font = platform::Font::withName("Helvetica", 13);
    return font;
}

// Built once, on first use, and shared by reference. Only the font and the centred alignment are
// set; the other attributes keep their default-constructed state.
const QXTextAttributes& connectionTextDefaults() {
    static const QXTextAttributes attributes = [] {
        QXTextAttributes defaults;
        defaults.font = connectionFont();
        // The paragraph style needs a value before its alignment can be written through it on the
        // next line.
        defaults.paragraphStyle = platform::ParagraphStyle{};
        defaults.paragraphStyle->alignment = platform::TextAlignment::Center;
        return defaults;
    }();
    return attributes;
}

} // namespace

// Pictures.

platform::Size QXStyleNode::pictureSize() const {
    // Width and height share this one key, so the setters for a single dimension have to write
    // both.
    return sizeValueForAttributeDefaults("picture.size", platform::Size{100, 100});
}

void QXStyleNode::setPictureSize(platform::Size value) {
    setSizeValueForAttributeDefaults(value, "picture.size", platform::Size{});
}

float QXStyleNode::pictureSizeWidth() const {
    return static_cast<float>(pictureSize().width);
}

// When the aspect is kept, the height is scaled by the ratio of new to old width: 100 by 50 set to
// width 200 gives 50 * (200 / 100) = 100, so 200 by 100 is stored. Otherwise the height stays at
// 50.
void QXStyleNode::setPictureSizeWidth(float value) {
    // This is the size as read, default included. With no size set, asking for width 200 therefore
    // works from 100 by 100 and stores 200 by 200, or 200 by 100 when the aspect is not kept.
    const platform::Size size = pictureSize();
    const double height = pictureKeepAspect() ? size.height * (value / size.width) : size.height;
    setPictureSize({value, height});
}

float QXStyleNode::pictureSizeHeight() const {
    return static_cast<float>(pictureSize().height);
}

// Mirrors setPictureSizeWidth with the roles swapped: 200 by 100 set to height 50 gives a width of
// 200 * (50 / 100) = 100.
void QXStyleNode::setPictureSizeHeight(float value) {
    const platform::Size size = pictureSize();
    const double width = pictureKeepAspect() ? size.width * (value / size.height) : size.width;
    setPictureSize({width, value});
}

// The default is true, so changing one dimension also scales the other until this is turned off.
QX_STYLE_BOOL_KEY(pictureKeepAspect, setPictureKeepAspect, "picture.keepaspect", true)

float QXStyleNode::pictureOpacity() const {
    return floatValueForAttributeDefaults(QXStyleKey("picture.opacity"), 1.0f);
}

void QXStyleNode::setPictureOpacity(float value) {
    setFloatValueForAttributeDefaults(value, "picture.opacity", 0);
}

// Boundaries.

QX_STYLE_BOOL_KEY(boundaryShow, setBoundaryShow, "boundary.show", false)
QX_STYLE_COLOR_KEY(boundaryLineColor, setBoundaryLineColor, "boundary.line.color", Black)

float QXStyleNode::boundaryLineWidth() const {
    return floatValueForAttributeDefaults(QXStyleKey("boundary.line.width"), 5.0f);
}

// Widths are limited to 0 through 6 before they are stored: 9 becomes 6 and -1 becomes 0. The
// getter itself applies no limit, so the range is kept on writing.
void QXStyleNode::setBoundaryLineWidth(float value) {
    setFloatValueForAttributeDefaults(std::clamp(value, 0.0f, 6.0f), "boundary.line.width", 5.0f);
}

float QXStyleNode::boundaryLineRoundness() const {
    return floatValueForAttributeDefaults(QXStyleKey("boundary.roundness"), 8.0f);
}

// Limited to 0 through 50 on writing, so 80 is stored as 50.
void QXStyleNode::setBoundaryLineRoundness(float value) {
    setFloatValueForAttributeDefaults(std::clamp(value, 0.0f, 50.0f), "boundary.roundness", 8.0f);
}

QX_STYLE_INT_KEY(boundaryLineDash, setBoundaryLineDash, "boundary.line.dash", 0)

int32_t QXStyleNode::boundaryFillType() const {
    return intValueForAttributeDefaults(QXStyleKey("boundary.fill.type"), 1);
}

// The second key is the one behind boundaryFillPattern. The type is written through a helper that
// knows both, so the two strings here must match the keys of the type getter and of the pattern
// accessor.
void QXStyleNode::setBoundaryFillType(int32_t value) {
    setFillTypeWithModeKey(value, "boundary.fill.type", "boundary.fill.mode");
}

QX_STYLE_INT_KEY(boundaryFillPattern, setBoundaryFillPattern, "boundary.fill.mode", 0)
QX_STYLE_COLOR_KEY(boundaryFillColor, setBoundaryFillColor, "boundary.fill.bgcolor", Clear)
QX_STYLE_COLOR_KEY(boundaryFillAltColor, setBoundaryFillAltColor, "boundary.fill.bgcolor2", Clear)

// Floating pictures and comments.

QX_STYLE_COLOR_KEY(floatingLineColor, setFloatingLineColor, "floating.line.color", Grey)
QX_STYLE_FLOAT_KEY(floatingLineWidth, setFloatingLineWidth, "floating.line.width", 1.0f)
QX_STYLE_COLOR_KEY(floatingFrameColor, setFloatingFrameColor, "floating.frame.fgcolor", Black)
QX_STYLE_COLOR_KEY(floatingFrameBackgroundColor, setFloatingFrameBackgroundColor, "floating.frame.bgcolor", Clear)
QX_STYLE_COLOR_KEY(floatingFrameBackgroundAltColor, setFloatingFrameBackgroundAltColor, "floating.frame.bgcolor2",
                   Clear)
QX_STYLE_FLOAT_KEY(floatingFrameWidth, setFloatingFrameWidth, "floating.frame.width", 1.0f)

int32_t QXStyleNode::floatingFillType() const {
    return intValueForAttributeDefaults(QXStyleKey("floating.frame.fill.type"), 1);
}

// As with boundaries, the type and pattern keys are handed over together; the pattern key is the
// one floatingFillPattern uses.
void QXStyleNode::setFloatingFillType(int32_t value) {
    setFillTypeWithModeKey(value, "floating.frame.fill.type", "floating.frame.fill.mode");
}

// The point default below needs its parentheses: the preprocessor would otherwise split it at the
// comma between the coordinates and see one macro argument too many.
QX_STYLE_INT_KEY(floatingFillPattern, setFloatingFillPattern, "floating.frame.fill.mode", 0)
QX_STYLE_FLOAT_KEY(floatingFrameFillAngle, setFloatingFrameFillAngle, "floating.frame.fill.angle", 270)
QX_STYLE_POINT_KEY(floatingTargetOffset, setFloatingTargetOffset, "floating.targetOffset", (platform::Point{16, 16}))
QX_STYLE_FLOAT_KEY(commentTextWidth, setCommentTextWidth, "comment.text.width", 0)

QXTextAttributes QXStyleNode::floatingTextAttributes() const {
    return textAttributesValueForAttributeDefaults("floating.text", std::nullopt);
}

void QXStyleNode::setFloatingTextAttributes(const QXTextAttributes& value) {
    setTextAttributesValueForAttributeDefaults(value, "floating.text", std::nullopt);
}

// No default font is supplied, unlike for connections, so callers have to be ready for an empty
// result.
std::optional<platform::Font> QXStyleNode::floatingTextFont() const {
    return fontValueForAttributeDefaults("floating.text.font", std::nullopt);
}

void QXStyleNode::setFloatingTextFont(const platform::Font& value) {
    setFontValueForAttributeDefaults(value, "floating.text.font", std::nullopt);
}

QX_STYLE_COLOR_KEY(floatingTextColor, setFloatingTextColor, "floating.text.fgcolor", Black)
QX_STYLE_COLOR_KEY(floatingTextBackgroundColor, setFloatingTextBackgroundColor, "floating.text.bgcolor", Black)
QX_STYLE_CODE_KEY(uint32_t, floatingTextAlignment, setFloatingTextAlignment, "floating.text.alignment", 0)
QX_STYLE_BOOL_KEY(floatingTextIconShow, setFloatingTextIconShow, "floating.text.icon.show", true)

// Connections.

QX_STYLE_COLOR_KEY(connectionColor, setConnectionColor, "connection.line.color", Blue)
QX_STYLE_COLOR_KEY(connectionHoverColor, setConnectionHoverColor, "connection.hover.color", Blue)
QX_STYLE_FLOAT_KEY(connectionLineWidth, setConnectionLineWidth, "connection.line.width", 1.0f)
QX_STYLE_INT_KEY(connectionLineDash, setConnectionLineDash, "connection.line.dash", 0)
QX_STYLE_INT_KEY(connectionArrowTypeStart, setConnectionArrowTypeStart, "connection.arrow.type.start", 4)
QX_STYLE_INT_KEY(connectionArrowTypeEnd, setConnectionArrowTypeEnd, "connection.arrow.type.end", 1)
QX_STYLE_POINT_KEY(connectionOffset1, setConnectionOffset1, "connection.offset1", (platform::Point{50, 50}))
QX_STYLE_POINT_KEY(connectionOffset2, setConnectionOffset2, "connection.offset2", (platform::Point{50, 50}))
QX_STYLE_BOOL_KEY(connectionLabelActive, setConnectionLabelActive, "connection.label.show", false)

QXTextAttributes QXStyleNode::connectionTextAttributes() const {
    // Falls back to the shared centred defaults, where floating text passes no default at all.
    return textAttributesValueForAttributeDefaults("connection.text", connectionTextDefaults());
}

void QXStyleNode::setConnectionTextAttributes(const QXTextAttributes& value) {
    setTextAttributesValueForAttributeDefaults(value, "connection.text", std::nullopt);
}

std::optional<platform::Font> QXStyleNode::connectionTextFont() const {
    // Uses the same font as connectionTextDefaults, so asking for the font alone and asking for
    // all attributes start from the same default.
    return fontValueForAttributeDefaults("connection.text.font", connectionFont());
}

void QXStyleNode::setConnectionTextFont(const platform::Font& value) {
    setFontValueForAttributeDefaults(value, "connection.text.font", connectionFont());
}

QX_STYLE_COLOR_KEY(connectionTextColor, setConnectionTextColor, "connection.text.fgcolor", Black)
QX_STYLE_COLOR_KEY(connectionTextBackgroundColor, setConnectionTextBackgroundColor, "connection.text.bgcolor", White)
QX_STYLE_CODE_KEY(uint32_t, connectionTextAlignment, setConnectionTextAlignment, "connection.text.alignment", 2)

// Information frames.

QX_STYLE_COLOR_KEY(infoFrameColor, setInfoFrameColor, "info.border.color", Black)
QX_STYLE_COLOR_KEY(infoFrameFillColor, setInfoFrameFillColor, "info.fillcolor1", White)
QX_STYLE_COLOR_KEY(infoFrameFillAltColor, setInfoFrameFillAltColor, "info.fillcolor2", White)
QX_STYLE_COLOR_KEY(infoFontColor, setInfoFontColor, "info.font.color", Black)

int64_t QXStyleNode::infoFillType() const {
    return integerValueForAttributeDefaults(QXStyleKey("info.frame.fill.type"), 1);
}

void QXStyleNode::setInfoFillType(int64_t value) {
    setFillTypeWithModeKey(value, "info.frame.fill.type", "info.frame.fill.mode");
}

QX_STYLE_INTEGER_KEY(infoFillPattern, setInfoFillPattern, "info.frame.fill.mode", 0)

const std::vector<std::string>& QXStyleNode::allInfoProperties() {
    // These names are the endings of both the style and the document keys. A name added here is
    // picked up by the bulk setters and removers, by showsAnyInfoReading and by time scale type 6;
    // a renamed one no longer finds values stored before. The order has no effect on whether
    // anything is shown.
    static const std::vector<std::string> properties{"startend",   "duration",      "priority",      "completion",
                                                     "resources",  "actualcost",    "remainingcost", "resourcecost",
                                                     "actualwork", "remainingwork", "work"};
    return properties;
}

// Types 5 and 6 are singled out; any other number, negative ones included, gets only "startend".
// The list is returned by value, so a caller may change its copy without touching the shared one.
std::vector<std::string> QXStyleNode::infoPropertiesForTimeScale(int32_t timeScaleType) {
    if (timeScaleType == 5)
        return {"startend", "priority", "completion", "resources"};
    if (timeScaleType == 6)
        return allInfoProperties();
    return {"startend"};
}

void QXStyleNode::setShowInfoKey(int64_t value, const std::string& key) {
    // -1 stands for "no value", so it is passed on as an empty value and not as a number. A style
    // flag without a value reads as -1 again, a document flag as 0.
    if (value == -1)
        setValueForAttributeDefaults(std::nullopt, key, std::nullopt);
    else
        setIntegerValueForAttributeDefaults(value, key, 0);
}

int64_t QXStyleNode::showInfoForProperty(const std::string& property) const {
    // The default of -1 tells a missing flag apart from a stored 0, which hides the property.
    return integerValueForAttributeDefaults(ShowInfoPrefix + property, -1);
}

// Tests the properties in turn and stops at the first one shown. The caller decides through lookup
// where values come from, and lookup returns null for a key without a value. For example, an own 0
// hides "work" even if its document flag is 1, but with no own flag that 1 makes the result true.
bool QXStyleNode::showsAnyInfoReading(const std::function<const QXStyleValue*(std::string_view)>& lookup) {
    // Asked of every branch at each layout: the keys are made once.
    static const auto keys = [] {
        std::vector<std::pair<std::string, std::string>> list;
        for (const auto& property : allInfoProperties())
            list.emplace_back(ShowInfoPrefix + property, DocumentShowInfoPrefix + property);
        return list;
    }();
    for (const auto& [own, document] : keys) {
        const QXStyleValue* value = lookup(own);
        // A missing own flag is treated like a stored -1: both leave the decision to the document
        // flag.
        const int64_t shown = value ? styleValueIntegerReading(*value) : -1;
        if (shown == 1)
            return true;
        // Only -1 reaches the document flag; an own 0 ends the matter for this property and the
        // loop moves on.
        if (shown == -1) {
            const QXStyleValue* inherited = lookup(document);
            // Here any nonzero reading counts as shown, and a missing value as hidden, in line
            // with the default of 0 in documentShowInfoForProperty.
            if (inherited && styleValueIntegerReading(*inherited) != 0)
                return true;
        }
    }
    return false;
}

// The order of the three sources matters: an attached counterpart answers in place of this node,
// then the style sheet answers for nodes that read inherited values, and only then are this node's
// keys looked up one by one.
bool QXStyleNode::showsAnyInfo() const {
    if (const QXStyleNode* attached = attachedCounterpart())
        return attached->showsAnyInfo();
    // The sheet is tested for null first, because readsInherited takes it by reference.
    if (QXStyleSheetNode* sheet = styleSheet(); sheet && readsInherited(*sheet))
        return sheet->inheritedShowsAnyInfo(m_master);
    return showsAnyInfoReading([this](std::string_view key) { return attributeValue(key); });
}

// The property is not checked against allInfoProperties; a name outside that list gets a key of
// its own, which the bulk methods and showsAnyInfo do not visit.
void QXStyleNode::setShowInfoForProperty(int64_t value, const std::string& property) {
    setShowInfoKey(value, ShowInfoPrefix + property);
}

// Clears the key directly with setValueForAttribute, whereas setting -1 goes through
// setValueForAttributeDefaults.
void QXStyleNode::removeShowInfoForProperty(const std::string& property) {
    setValueForAttribute(std::nullopt, ShowInfoPrefix + property);
}

// Passing -1 clears every listed flag, since the sign survives the widening to int64_t and
// setShowInfoKey then sees -1.
void QXStyleNode::setAllShowInfo(int32_t value) {
    for (const auto& property : allInfoProperties())
        setShowInfoForProperty(value, property);
}

void QXStyleNode::removeAllShowInfoProperties() {
    for (const auto& property : allInfoProperties())
        removeShowInfoForProperty(property);
}

// There is no further level to defer to, so a missing flag reads as 0 here and not as -1.
int64_t QXStyleNode::documentShowInfoForProperty(const std::string& property) const {
    return integerValueForAttributeDefaults(DocumentShowInfoPrefix + property, 0);
}

void QXStyleNode::setDocumentShowInfoForProperty(int64_t value, const std::string& property) {
    setShowInfoKey(value, DocumentShowInfoPrefix + property);
}

void QXStyleNode::removeDocumentShowInfoForProperty(const std::string& property) {
    setValueForAttribute(std::nullopt, DocumentShowInfoPrefix + property);
}

// Affects only the document flags; a style with an own 0 or 1 keeps its own choice.
void QXStyleNode::setAllDocumentShowInfo(int32_t value) {
    for (const auto& property : allInfoProperties())
        setDocumentShowInfoForProperty(value, property);
}

void QXStyleNode::removeAllDocumentShowInfoProperties() {
    for (const auto& property : allInfoProperties())
        removeDocumentShowInfoForProperty(property);
}

// Outline view.

QX_STYLE_COLOR_KEY(outlineTitleRowColor, setOutlineTitleRowColor, "outline.titlerowcolor", std::nullopt)
QX_STYLE_COLOR_KEY(outlineTitleRowTextColor, setOutlineTitleRowTextColor, "outline.titlerowtextcolor", std::nullopt)
QX_STYLE_COLOR_KEY(outlineLevelColor, setOutlineLevelColor, "outline.levelcolor", std::nullopt)
QX_STYLE_COLOR_KEY(outlineLevelTextColor, setOutlineLevelTextColor, "outline.leveltextcolor", std::nullopt)
QX_STYLE_COLOR_KEY(outlineGridlineColor, setOutlineGridlineColor, "outline.gridlinecolor", std::nullopt)
QX_STYLE_BOOL_KEY(outlineFontBold, setOutlineFontBold, "outline.font.bold", false)
QX_STYLE_INTEGER_KEY(outlineFontSize, setOutlineFontSize, "outline.font.size", 11)

double QXStyleNode::outlineHeaderHeight() const {
    // Two steps only: the default font size of 11 gives 28, and from 18 upwards it is 34.
    return outlineFontSize() >= 18 ? 34 : 28;
}

double QXStyleNode::outlineRowHeight() const {
    const int64_t size = outlineFontSize();
    // The larger limit has to be tested first, or sizes from 18 would stop at 24. Size 11 gives
    // 20, 14 through 17 give 24, and from 18 the row is as high as the header.
    return size >= 18 ? 34 : size >= 14 ? 24 : 20;
}
