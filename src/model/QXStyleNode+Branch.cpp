/*
 * Gives the attributes below "branch." their typed accessors: layout, frame, fill, shadow, line,
 * text and collapser. Most come from the accessor macros; those written out have a default that
 * depends on another attribute, touch two keys or adjust the value first. Text attributes take a
 * longer path, since they are read often: an attached counterpart answers if there is one, then
 * the answer shared through the style sheet, and the node's own keys are read last. What the sheet
 * answered is remembered in m_answers and holds while its epoch matches s_answersEpoch.
 */
#include "model/QXStyleNode.h"

#include "model/QXStyleKeyAccessors.h"
#include "model/QXStyleSheetNode.h"

#include <cmath>
#include <numbers>

namespace {

const std::optional<platform::Font>& defaultBranchFont() {
    // Made at the first call and kept for the rest of the program, so the reference handed out
    // stays valid. It is an optional because the font accessors take their default in that form.
    static const std::optional<platform::Font> font = platform::Font::withName("Helvetica", 14);
    return font;
}

} // namespace

void QXStyleNode::setFillTypeWithModeKey(int64_t type, const std::string& typeKey, const std::string& modeKey) {
    // Type 2 does not go with modes from 4 up: setting type 2 over mode 5 first puts the mode back
    // to 0, over mode 3 it leaves it. An unset mode reads as -1 and is not written.
    if (type == 2 && intValueForAttributeDefaults(modeKey, -1) >= 4)
        setIntegerValueForAttributeDefaults(0, modeKey, 0);
    // The default 1 has to equal the one branchFillType reads with.
    setIntegerValueForAttributeDefaults(type, typeKey, 1);
}

QX_STYLE_INT_KEY(branchLayoutType, setBranchLayoutType, "branch.layout.type", 0)

int32_t QXStyleNode::branchLayout() const {
    return intValueForAttributeDefaults(QXStyleKey("branch.layout"), 0);
}

QX_STYLE_INT_KEY(branchFrameType, setBranchFrameType, "branch.frame.type", 0)
QX_STYLE_FLOAT_KEY(branchFrameLineWidth, setBranchFrameLineWidth, "branch.frame.line.width", 1.0f)
QX_STYLE_COLOR_KEY(branchFrameLineColor, setBranchFrameLineColor, "branch.frame.line.color", Black)
QX_STYLE_FLOAT_KEY(branchFrameLineRoundness, setBranchFrameLineRoundness, "branch.frame.line.roundness", 5.0f)
QX_STYLE_COLOR_KEY(branchFrameInnerColor, setBranchFrameInnerColor, "branch.frame.innerborder.color", std::nullopt)
QX_STYLE_FLOAT_KEY(branchFrameInnerWidth, setBranchFrameInnerWidth, "branch.frame.innerborder.width", 0)

int32_t QXStyleNode::branchFillType() const {
    return intValueForAttributeDefaults(QXStyleKey("branch.frame.fill.type"), 1);
}

void QXStyleNode::setBranchFillType(int32_t value) {
    setFillTypeWithModeKey(value, "branch.frame.fill.type", "branch.frame.fill.mode");
}

// This mode can change without its own setter being called, because setBranchFillType may put it
// back to 0.
QX_STYLE_INT_KEY(branchFillPattern, setBranchFillPattern, "branch.frame.fill.mode", 0)
QX_STYLE_FLOAT_KEY(branchFrameFillAngle, setBranchFrameFillAngle, "branch.frame.fill.angle", 270)
QX_STYLE_COLOR_KEY(branchFrameFillColor, setBranchFrameFillColor, "branch.frame.fill.bgcolor1", Clear)
QX_STYLE_COLOR_KEY(branchFrameFillAltColor, setBranchFrameFillAltColor, "branch.frame.fill.bgcolor2", Clear)

int32_t QXStyleNode::branchFrameFillColorCount() const {
    return intValueForAttributeDefaults(QXStyleKey("branch.frame.fill.bgcolor.count"), 0);
}

std::optional<platform::Color> QXStyleNode::branchFrameFillColorAtIndex(int32_t index) const {
    const int32_t count = branchFrameFillColorCount();
    // Leaves before the remainder below, which would divide by zero for a count of 0.
    if (count <= 0)
        return std::nullopt;
    // Wraps the index round the list in both directions. With 3 colours, 4 becomes 1, and -1
    // becomes 2: the remainder is -1, adding 3 gives 2. The second remainder brings sums of 3 or
    // more back into range.
    if (index >= count || index < 0)
        index = ((index % count) + count) % count;
    // The position is part of the key, as in "branch.frame.fill.bgcolor.[2]". A gap in the list
    // reads as no colour.
    return colorValueForAttributeDefaults("branch.frame.fill.bgcolor.[" + std::to_string(index) + "]", std::nullopt);
}

QX_STYLE_INT_KEY(branchShadowType, setBranchShadowType, "branch.frame.shadow.type", 0)
QX_STYLE_COLOR_KEY(branchFrameShadowColor, setBranchFrameShadowColor, "branch.frame.shadow.color",
                   platform::Color::rgb(0.5, 0.5, 0.5, 0.8))
QX_STYLE_FLOAT_KEY(branchFrameShadowWidth, setBranchFrameShadowWidth, "branch.frame.shadow.width", 0)
QX_STYLE_FLOAT_KEY(branchFrameShadowOffset, setBranchFrameShadowOffset, "branch.frame.shadow.offset", 0)

float QXStyleNode::branchFrameShadowAngle() const {
    // Radians, about a quarter turn. The setter must pass the same number as its default.
    return floatValueForAttributeDefaults(QXStyleKey("branch.frame.shadow.angle"), 1.57f);
}

void QXStyleNode::setBranchFrameShadowAngle(float value) {
    constexpr double turn = 2 * std::numbers::pi;
    double angle = value;
    // Only angles above one full turn are reduced, to the nearest equivalent round zero: 7 becomes
    // about 0.72 and 10 about -2.57. Smaller and negative angles are kept as given.
    if (angle > turn)
        angle -= turn * std::round(angle / turn);
    setFloatValueForAttributeDefaults(static_cast<float>(angle), "branch.frame.shadow.angle", 1.57f);
}

QX_STYLE_FLOAT_KEY(branchLineWidth, setBranchLineWidth, "branch.line.width", 1.0f)
QX_STYLE_INT_KEY(branchLineType, setBranchLineType, "branch.line.type", 4)
QX_STYLE_INT_KEY(branchLineDash, setBranchLineDash, "branch.line.dash", 0)
QX_STYLE_COLOR_KEY(branchLineColor, setBranchLineColor, "branch.line.color", Black)

int32_t QXStyleNode::branchConnectionCap() const {
    return intValueForAttributeDefaults(QXStyleKey("branch.connection.cap"), 0);
}

// The default follows the frame: framed branches sit on their baseline.
int32_t QXStyleNode::branchBaseline() const {
    // Read for every branch placed: the frame is read only where no baseline is set.
    if (const auto baseline = integerAttribute(QXStyleKey("branch.baseline")))
        return static_cast<int32_t>(*baseline);
    return branchFrameType() != 0 ? 1 : 0;
}

void QXStyleNode::setBranchBaseline(int32_t value) {
    // Computes the default by the getter's rule from the frame type at the time of the call, so
    // the frame should be set before the baseline.
    setIntValueForAttributeDefaults(value, "branch.baseline", branchFrameType() != 0 ? 1 : 0);
}

QX_STYLE_INT_KEY(branchPicturePosition, setBranchPicturePosition, "branch.picture.position", 0)

QXTextAttributes QXStyleNode::branchTextAttributes() const {
    // Read for every title laid out: most branches read what their level inherits, known once per level.
    if (const QXStyleNode* attached = attachedCounterpart())
        return attached->branchTextAttributes();
    // Null means that the sheet has no answer for this node, not that the text has no attributes;
    // the node's own keys are then read.
    if (auto inherited = inheritedBranchTextAttributes())
        return *inherited;
    return textAttributesValueForAttributeDefaults("branch.text", std::nullopt);
}

std::shared_ptr<const QXTextAttributes> QXStyleNode::inheritedBranchTextAttributes() const {
    // The flag is tested apart from the pointer because null is a valid remembered answer.
    if (m_answers && m_answers->epoch == s_answersEpoch && m_answers->branchTextKnown)
        return m_answers->branchText;
    if (const QXStyleNode* attached = attachedCounterpart())
        return attached->inheritedBranchTextAttributes();
    // Kept as a lambda because it runs with and without remembering. The sheet gets the master and
    // a way to compute the attributes from this node, which it can call when it holds no answer
    // yet.
    const auto read = [this]() -> std::shared_ptr<const QXTextAttributes> {
        if (QXStyleSheetNode* sheet = styleSheet(); sheet && readsInherited(*sheet))
            return sheet->inheritedBranchTextAttributes(
                m_master, [this] { return textAttributesValueForAttributeDefaults("branch.text", std::nullopt); });
        return nullptr;
    };
    if (!m_answers)
        return read();
    // Remembered as rememberAttributeValue remembers a value: a detached style whose sheet is gone remembers
    // nothing.
    if (m_detached && m_detached->sheet.expired()) {
        // An epoch no ordinary count reaches makes the test at the top fail, so older answers are
        // not used again.
        m_answers->epoch = UINT64_MAX;
        return read();
    }
    m_answers->keepCurrent();
    auto inherited = read();
    // Reading may have made masters or the shared sheet: what was read holds from there on.
    m_answers->keepCurrent();
    // Set even where the result is null, so that a node with text keys of its own does not repeat
    // the sheet test at each reading.
    m_answers->branchTextKnown = true;
    m_answers->branchText = inherited;
    return inherited;
}

void QXStyleNode::setBranchTextAttributes(const QXTextAttributes& value) {
    setTextAttributesValueForAttributeDefaults(value, "branch.text", std::nullopt);
}

std::optional<platform::Font> QXStyleNode::branchTextFont() const {
    // Reads the keys branchTextAttributes uses for its font, but falls back to Helvetica 14, where
    // that method reports no font.
    return fontValueForAttributeDefaults("branch.text.font", defaultBranchFont());
}

void QXStyleNode::setBranchTextFont(const platform::Font& value) {
    setFontValueForAttributeDefaults(value, "branch.text.font", defaultBranchFont());
}

// Shares its key with the text attributes, yet an unset colour reads as black here and as none
// there.
QX_STYLE_COLOR_KEY(branchTextColor, setBranchTextColor, "branch.text.fgcolor", Black)
QX_STYLE_COLOR_KEY(branchTextBackgroundColor, setBranchTextBackgroundColor, "branch.text.bgcolor", White)
QX_STYLE_CODE_KEY(uint32_t, branchTextAlignment, setBranchTextAlignment, "branch.text.alignment", 0)
QX_STYLE_FLOAT_KEY(branchTextWidth, setBranchTextWidth, "branch.text.width", 0)
QX_STYLE_BOOL_KEY(branchCollapsed, setBranchCollapsed, "branch.collapsed", false)
QX_STYLE_POINT_KEY(branchParentOffset, setBranchParentOffset, "branch.parentOffset", platform::Point())
QX_STYLE_INT_KEY(branchCollapserType, setBranchCollapserType, "branch.collapser.type", 2)
QX_STYLE_COLOR_KEY(branchCollapserFillColor, setBranchCollapserFillColor, "branch.collapser.fill.bgcolor1", White)
QX_STYLE_COLOR_KEY(branchCollapserFillAltColor, setBranchCollapserFillAltColor, "branch.collapser.fill.bgcolor2", White)
QX_STYLE_COLOR_KEY(branchCollapserLineColor, setBranchCollapserLineColor, "branch.collapser.line.color", Black)
QX_STYLE_COLOR_KEY(branchCollapserColor, setBranchCollapserColor, "branch.collapser.color", Black)
