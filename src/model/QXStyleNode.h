#pragma once

#include "model/QXNode.h"
#include "model/QXStyleValue.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QXStyleSheetNode;

// A set of text attributes as the style keys describe it: each entry is present only when the keys give one.
struct QXTextAttributes {
    std::optional<platform::Font> font;
    std::optional<platform::ParagraphStyle> paragraphStyle;
    std::optional<platform::Color> foregroundColor;
    std::optional<platform::Color> backgroundColor;
    int underlineStyle = 0;
    int strikethroughStyle = 0;
};

// Value rules of styles: numbers equal by numeric value whatever their width, texts by characters, colours and
// geometry by kind and components; values of different kinds never equal.
bool isEqualStyleValue(const QXStyleValue& a, const QXStyleValue& b);
// The text written for a value: decimal integers, "1"/"0" for flags, the shortest float text, the colour and
// geometry text forms, text unchanged.
std::string styleValueDescription(const QXStyleValue& value);
// Readings of a stored value: numbers converted, text read from its leading number (0 without one).
int64_t styleValueIntegerReading(const QXStyleValue& value);
float styleValueFloatReading(const QXStyleValue& value);

// Whether two style keys have the same text: compared in words, for the short keys styles are read by.
inline bool sameStyleKey(std::string_view a, std::string_view b) {
    const size_t size = a.size();
    if (size != b.size())
        return false;
    const auto word = [](const char* at) {
        uint64_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    if (size < sizeof(uint64_t))
        return std::equal(a.begin(), a.end(), b.begin());
    // Whole words, the last one ending with the keys (overlapping the one before).
    for (size_t i = 0; i + sizeof(uint64_t) < size; i += sizeof(uint64_t))
        if (word(a.data() + i) != word(b.data() + i))
            return false;
    return word(a.data() + size - sizeof(uint64_t)) == word(b.data() + size - sizeof(uint64_t));
}

// A style key written as a literal: the text lies at one place for the program's run and is hashed when
// compiling, so a style that remembers its answers finds one by where the text lies.
class QXStyleKey {
public:
    static constexpr int SlotBits = 7;
    template <size_t N>
    explicit consteval QXStyleKey(const char (&text)[N])
        : m_text(text), m_size(uint32_t(N - 1)), m_slot(uint32_t(slotOf(text, N - 1))) {}
    std::string_view text() const { return {m_text, m_size}; }
    const char* data() const { return m_text; }
    size_t size() const { return m_size; }
    size_t slot() const { return m_slot; }

private:
    // Reading the text here also rules out a key in writable memory.
    static consteval size_t slotOf(const char* text, size_t size) {
        uint64_t hash = 14695981039346656037ull;
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ uint8_t(text[i])) * 1099511628211ull;
        return size_t(hash >> (64 - SlotBits));
    }
    // Two words, passed in registers.
    const char* m_text;
    uint32_t m_size;
    uint32_t m_slot;
};

// One style: dotted keys ("branch.line.color") to values, placed in its sheet as a master style (type 1 to 9)
// or as the custom style of one node (ref id = the node's identifier, master = the master it inherits from).
// Getters answer the effective value, found through the sheets; setters store only a value that differs from
// what the style already shows, with undo ("_style") and a change message, and send a change to a shared or
// master style where the sheets say so.
class QXStyleNode : public QXNode {
public:
    QXStyleNode() = default;
    // A copy holding the same values; type, master index and ref id are not copied.
    QXStyleNode(const QXStyleNode& other);
    std::shared_ptr<QXNode> copy() const override { return std::make_shared<QXStyleNode>(*this); }

    // Shared-layout and master rules.
    static const std::vector<std::string>& sharedLayouts();
    static const std::set<std::string>& forbiddenAttributesForMaster();
    static const std::set<std::string>& forbiddenAttributesForSharedLayout(const std::string& layoutName);
    static bool canApplyForMaster(const std::string& key);
    static bool canApplyAttrubuteForSharedLayout(std::string_view key, const std::string& layoutName);
    // False for keys holding "offset" (any case): positions survive a reset.
    static bool isAttributeResettable(const std::string& key);

    // Turns old ".filltype" keys into ".fill.type" (value + 1), directly.
    void fixOldProperties();
    std::string description() const;

    // The sheet holding the style, or for a detached style the sheet that answered it.
    QXStyleSheetNode* styleSheet() const;
    // Whether the style was answered for a node without a style of its own and is in no sheet yet. It reads
    // through its sheet as an attached style does (through the node's attached style once one is made), and its
    // first change attaches it, or goes to the attached style.
    bool isDetached() const { return m_detached != nullptr; }
    void notifyPropertyChange(const std::string& key);
    int32_t type() const { return m_type; }
    void setType(int32_t type) {
        m_type = type;
        forgetAnswers();
    }
    int32_t master() const;
    void setMaster(int32_t master) {
        m_master = master;
        forgetAnswers();
    }
    // Counts changes to any style's values, and to a sheet's masters (their values and master indexes): what a
    // sheet remembers of its masters holds until it changes.
    static uint64_t valuesEpoch() { return s_valuesEpoch; }
    static void valuesDidChange() {
        ++s_valuesEpoch;
        ++s_answersEpoch;
    }
    const std::string& refId() const { return m_refId; }
    void setRefId(const std::string& refId) {
        m_refId = refId;
        m_inheritedSheet = nullptr;
        forgetAnswers();
    }
    void setParentNode(QXNode* parent) override {
        forgetAnswers();
        QXNode::setParentNode(parent);
    }
    // Makes the style remember what its reads answered, until a style value or the sheets change: for a style
    // that many cells read (the one a picture's branches of a level share). Off by default: a remembered answer
    // takes room, which a style read by one branch does not repay.
    void setRemembersAnswers(bool flag);
    bool remembersAnswers() const { return m_answers != nullptr; }

    static std::shared_ptr<QXStyleNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                             platform::Error* error = nullptr) {
        return readNode<QXStyleNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    // A null element for a style without values; the sheet names the element and adds "ref".
    platform::XMLElement XMLElement() const override;

    // Raw access: no inheritance, undo or notification.
    const QXStyleValue* _attribute(std::string_view key) const;
    QXStyleValue valueForAttributeDefaults(std::string_view key, const QXStyleValue& value) const;
    // The own values (empty while nothing was stored).
    const QXStyleAttributes& attributes() const;
    void removeAttributes(const std::vector<std::string>& keys);
    bool isApplicableAttribute(const std::string& /*key*/) const { return true; }

    // The effective value through the sheets; none when nothing is found.
    std::optional<QXStyleValue> attribute(std::string_view key) const;
    // Stores (or with none removes) an own value with undo and notification, redirected to a master style while
    // a style template is edited, or to the shared sheet for shared keys of a map layout.
    void setValueForAttribute(const std::optional<QXStyleValue>& value, const std::string& key);
    // Stores nothing when the value equals the effective value, or the default when nothing is found.
    void setValueForAttributeDefaults(const std::optional<QXStyleValue>& value, const std::string& key,
                                      const std::optional<QXStyleValue>& defaultValue);
    // setValueForAttribute for every entry, in key order.
    void setAttributes(const QXStyleAttributes& attributes);
    // Removes every own value whose key is resettable, each as one undoable change.
    void clearAttributes();

    // Typed accessors: the getters answer the default when nothing is found; the setters hand a default to the
    // unchanged-value test (none for a zero, false or zero-geometry default).
    // The same for a literal key (the getters of fixed keys read these).
    // The number getters answer a remembered reading where they are called (defined below).
    [[gnu::always_inline]] bool boolValueForAttributeDefaults(QXStyleKey key, bool value) const;
    [[gnu::always_inline]] int32_t intValueForAttributeDefaults(QXStyleKey key, int32_t value) const;
    [[gnu::always_inline]] int64_t integerValueForAttributeDefaults(QXStyleKey key, int64_t value) const;
    [[gnu::always_inline]] float floatValueForAttributeDefaults(QXStyleKey key, float value) const;
    platform::Point pointValueForAttributeDefaults(QXStyleKey key, platform::Point value) const;
    std::optional<std::string> stringValueForAttributeDefaults(QXStyleKey key,
                                                               const std::optional<std::string>& value) const;
    std::optional<platform::Color> colorValueForAttributeDefaults(QXStyleKey key,
                                                                  const std::optional<platform::Color>& value) const;
    bool boolValueForAttributeDefaults(std::string_view key, bool value) const;
    void setBoolValueForAttributeDefaults(bool value, const std::string& key, bool defaultValue);
    int32_t intValueForAttributeDefaults(std::string_view key, int32_t value) const;
    void setIntValueForAttributeDefaults(int32_t value, const std::string& key, int32_t defaultValue);
    int64_t integerValueForAttributeDefaults(std::string_view key, int64_t value) const;
    void setIntegerValueForAttributeDefaults(int64_t value, const std::string& key, int64_t defaultValue);
    float floatValueForAttributeDefaults(std::string_view key, float value) const;
    void setFloatValueForAttributeDefaults(float value, const std::string& key, float defaultValue);
    platform::Point pointValueForAttributeDefaults(std::string_view key, platform::Point value) const;
    void setPointValueForAttributeDefaults(platform::Point value, const std::string& key, platform::Point defaultValue);
    platform::Size sizeValueForAttributeDefaults(std::string_view key, platform::Size value) const;
    void setSizeValueForAttributeDefaults(platform::Size value, const std::string& key, platform::Size defaultValue);
    platform::Rect rectValueForAttributeDefaults(std::string_view key, const platform::Rect& value) const;
    void setRectValueForAttributeDefaults(const platform::Rect& value, const std::string& key,
                                          const platform::Rect& defaultValue);
    std::optional<std::string> stringValueForAttributeDefaults(std::string_view key,
                                                               const std::optional<std::string>& value) const;
    void setStringValueForAttributeDefaults(const std::optional<std::string>& value, const std::string& key,
                                            const std::optional<std::string>& defaultValue);
    std::optional<platform::Color> colorValueForAttributeDefaults(std::string_view key,
                                                                  const std::optional<platform::Color>& value) const;
    void setColorValueForAttributeDefaults(const std::optional<platform::Color>& value, const std::string& key,
                                           const std::optional<platform::Color>& defaultValue);
    // Five keys under the prefix: ".size", ".name", ".family", ".bold", ".italic".
    std::optional<platform::Font> fontValueForAttributeDefaults(const std::string& prefix,
                                                                const std::optional<platform::Font>& font) const;
    void setFontValueForAttributeDefaults(const platform::Font& font, const std::string& prefix,
                                          const std::optional<platform::Font>& defaultFont);
    // One key: prefix + ".alignment" (0 left, 1 right, 2 centre, 3 justified, 4 natural).
    std::optional<platform::ParagraphStyle>
    paragraphStyleValueForAttributeDefaults(const std::string& prefix,
                                            const std::optional<platform::ParagraphStyle>& style) const;
    void setParagraphStyleValueForAttributeDefaults(const platform::ParagraphStyle& style, const std::string& prefix,
                                                    const std::optional<platform::ParagraphStyle>& defaultStyle);
    // Font (".font"), alignment, ".fgcolor", ".bgcolor", ".underline" and ".strike" under the prefix. Colours
    // with alpha 0.1 or less are left out. Underline and strike-through are never written.
    QXTextAttributes textAttributesValueForAttributeDefaults(const std::string& prefix,
                                                             const std::optional<QXTextAttributes>& value) const;
    void setTextAttributesValueForAttributeDefaults(const QXTextAttributes& value, const std::string& prefix,
                                                    const std::optional<QXTextAttributes>& defaultValue);

    // Document keys.
    std::optional<platform::Color> documentPageColor() const;
    void setDocumentPageColor(const platform::Color& color);
    std::optional<std::string> documentPageTile() const;
    void setDocumentPageTile(const std::optional<std::string>& tile);
    std::optional<std::string> documentBaseStyle() const;
    void setDocumentBaseStyle(const std::optional<std::string>& name);
    // Read by every title laid out: answered where they are asked (defined below).
    [[gnu::always_inline]] bool documentWordWrap() const;
    void setDocumentWordWrap(bool value);
    float documentGapVertical() const;
    void setDocumentGapVertical(float value);
    float documentGapHorizontal() const;
    void setDocumentGapHorizontal(float value);
    [[gnu::always_inline]] float documentBranchMinLength() const;
    void setDocumentBranchMinLength(float value);
    bool documentShowsBranchConnections() const;
    void setDocumentShowsBranchConnections(bool value);
    int32_t documentLayout() const;
    void setDocumentLayout(int32_t value);
    int64_t documentLayoutOrientation() const;
    void setDocumentLayoutOrientation(int64_t value);
    bool documentLayoutCustom() const;
    void setDocumentLayoutCustom(bool value);
    bool documentLayoutCompact() const;
    void setDocumentLayoutCompact(bool value);
    bool documentLayoutTimelineLevelDisplay() const;
    void setDocumentLayoutTimelineLevelDisplay(bool value);
    bool documentLayoutTimelineShowTitle() const;
    void setDocumentLayoutTimelineShowTitle(bool value);
    bool documentLayoutTimelineShowDurationBars() const;
    void setDocumentLayoutTimelineShowDurationBars(bool value);
    bool documentLayoutTimelineShowTimeBreaks() const;
    void setDocumentLayoutTimelineShowTimeBreaks(bool value);
    int32_t documentLayoutTimelineScale() const;
    void setDocumentLayoutTimelineScale(int32_t value);
    uint32_t printPageOrientation() const;
    void setPrintPageOrientation(uint32_t value);
    int32_t printPageSpreadVertical() const;
    void setPrintPageSpreadVertical(int32_t value);
    int32_t printPageSpreadHorizontal() const;
    void setPrintPageSpreadHorizontal(int32_t value);
    float printMapScale() const;
    void setPrintMapScale(float value);
    float printMapOffsetX() const;
    void setPrintMapOffsetX(float value);
    float printMapOffsetY() const;
    void setPrintMapOffsetY(float value);
    bool printShowDocInfo() const;
    void setPrintShowDocInfo(bool value);
    int32_t printDocInfoAlign() const;
    void setPrintDocInfoAlign(int32_t value);
    bool printLegendShow() const;
    void setPrintLegendShow(bool value);
    int32_t printLegendAlignment() const;
    void setPrintLegendAlignment(int32_t value);
    float printLegendScale() const;
    void setPrintLegendScale(float value);
    bool printLogoShow() const;
    void setPrintLogoShow(bool value);
    int32_t printLogoAlignment() const;
    void setPrintLogoAlignment(int32_t value);
    float printLogoScale() const;
    void setPrintLogoScale(float value);
    int32_t documentBranchNumbering() const;
    void setDocumentBranchNumbering(int64_t value);
    int64_t documentNumberingStartLevel() const;
    void setDocumentNumberingStartLevel(int64_t value);
    int64_t documentCurrencyDecimals() const;
    void setDocumentCurrencyDecimals(int64_t value);
    int32_t documentCurrencyMode() const;
    void setDocumentCurrencyMode(int32_t value);
    // The stored symbol, else the user default "QXCurrencySymbol"; none otherwise. Reading stores nothing.
    std::optional<std::string> documentCurrencySymbols() const;
    void setDocumentCurrencySymbols(const std::optional<std::string>& symbol);
    // The stored flag, else the user default "QXEffortDriven"; false otherwise. Reading stores nothing.
    bool documentDefaultTaskEffortDriven() const;
    void setDocumentDefaultTaskEffortDriven(bool value);
    int32_t documentDefaultTaskSchedulingMode() const;
    void setDocumentDefaultTaskSchedulingMode(int32_t value);
    bool documentDefaultTaskMode() const;
    void setDocumentDefaultTaskMode(bool value);
    // The branch's numbering label followed by a space, or none.
    std::optional<std::string> documentBranchNumberForNode(const QXNode* branch) const;
    // The label without the space: one part per level, each followed by ".".
    std::optional<std::string> _numbering(const std::string& pattern, const QXNode* branch) const;

    // Branch keys.
    int32_t branchLayoutType() const;
    void setBranchLayoutType(int32_t value);
    int32_t branchLayout() const;
    int32_t branchFrameType() const;
    void setBranchFrameType(int32_t value);
    float branchFrameLineWidth() const;
    void setBranchFrameLineWidth(float value);
    std::optional<platform::Color> branchFrameLineColor() const;
    void setBranchFrameLineColor(const std::optional<platform::Color>& value);
    float branchFrameLineRoundness() const;
    void setBranchFrameLineRoundness(float value);
    std::optional<platform::Color> branchFrameInnerColor() const;
    void setBranchFrameInnerColor(const std::optional<platform::Color>& value);
    float branchFrameInnerWidth() const;
    void setBranchFrameInnerWidth(float value);
    int32_t branchFillType() const;
    void setBranchFillType(int32_t value);
    int32_t branchFillPattern() const;
    void setBranchFillPattern(int32_t value);
    float branchFrameFillAngle() const;
    void setBranchFrameFillAngle(float value);
    std::optional<platform::Color> branchFrameFillColor() const;
    void setBranchFrameFillColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> branchFrameFillAltColor() const;
    void setBranchFrameFillAltColor(const std::optional<platform::Color>& value);
    int32_t branchFrameFillColorCount() const;
    // Stops beyond the count wrap around; none for a count of 0.
    std::optional<platform::Color> branchFrameFillColorAtIndex(int32_t index) const;
    int32_t branchShadowType() const;
    void setBranchShadowType(int32_t value);
    std::optional<platform::Color> branchFrameShadowColor() const;
    void setBranchFrameShadowColor(const std::optional<platform::Color>& value);
    float branchFrameShadowWidth() const;
    void setBranchFrameShadowWidth(float value);
    float branchFrameShadowOffset() const;
    void setBranchFrameShadowOffset(float value);
    float branchFrameShadowAngle() const;
    void setBranchFrameShadowAngle(float value);
    float branchLineWidth() const;
    void setBranchLineWidth(float value);
    int32_t branchLineType() const;
    void setBranchLineType(int32_t value);
    int32_t branchLineDash() const;
    void setBranchLineDash(int32_t value);
    std::optional<platform::Color> branchLineColor() const;
    void setBranchLineColor(const std::optional<platform::Color>& value);
    int32_t branchConnectionCap() const;
    int32_t branchBaseline() const;
    void setBranchBaseline(int32_t value);
    int32_t branchPicturePosition() const;
    void setBranchPicturePosition(int32_t value);
    QXTextAttributes branchTextAttributes() const;
    // The same when the style reads what its level inherits: the sheet's one copy for the level. Null otherwise.
    std::shared_ptr<const QXTextAttributes> inheritedBranchTextAttributes() const;
    void setBranchTextAttributes(const QXTextAttributes& value);
    std::optional<platform::Font> branchTextFont() const;
    void setBranchTextFont(const platform::Font& value);
    std::optional<platform::Color> branchTextColor() const;
    void setBranchTextColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> branchTextBackgroundColor() const;
    void setBranchTextBackgroundColor(const std::optional<platform::Color>& value);
    uint32_t branchTextAlignment() const;
    void setBranchTextAlignment(uint32_t value);
    float branchTextWidth() const;
    void setBranchTextWidth(float value);
    bool branchCollapsed() const;
    void setBranchCollapsed(bool value);
    platform::Point branchParentOffset() const;
    void setBranchParentOffset(platform::Point value);
    int32_t branchCollapserType() const;
    void setBranchCollapserType(int32_t value);
    std::optional<platform::Color> branchCollapserFillColor() const;
    void setBranchCollapserFillColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> branchCollapserFillAltColor() const;
    void setBranchCollapserFillAltColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> branchCollapserLineColor() const;
    void setBranchCollapserLineColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> branchCollapserColor() const;
    void setBranchCollapserColor(const std::optional<platform::Color>& value);

    // Picture keys.
    platform::Size pictureSize() const;
    void setPictureSize(platform::Size value);
    float pictureSizeWidth() const;
    void setPictureSizeWidth(float value);
    float pictureSizeHeight() const;
    void setPictureSizeHeight(float value);
    bool pictureKeepAspect() const;
    void setPictureKeepAspect(bool value);
    float pictureOpacity() const;
    void setPictureOpacity(float value);

    // Boundary keys.
    bool boundaryShow() const;
    void setBoundaryShow(bool value);
    std::optional<platform::Color> boundaryLineColor() const;
    void setBoundaryLineColor(const std::optional<platform::Color>& value);
    float boundaryLineWidth() const;
    void setBoundaryLineWidth(float value);
    float boundaryLineRoundness() const;
    void setBoundaryLineRoundness(float value);
    int32_t boundaryLineDash() const;
    void setBoundaryLineDash(int32_t value);
    int32_t boundaryFillType() const;
    void setBoundaryFillType(int32_t value);
    int32_t boundaryFillPattern() const;
    void setBoundaryFillPattern(int32_t value);
    std::optional<platform::Color> boundaryFillColor() const;
    void setBoundaryFillColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> boundaryFillAltColor() const;
    void setBoundaryFillAltColor(const std::optional<platform::Color>& value);

    // Floating picture and comment keys.
    std::optional<platform::Color> floatingLineColor() const;
    void setFloatingLineColor(const std::optional<platform::Color>& value);
    float floatingLineWidth() const;
    void setFloatingLineWidth(float value);
    std::optional<platform::Color> floatingFrameColor() const;
    void setFloatingFrameColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> floatingFrameBackgroundColor() const;
    void setFloatingFrameBackgroundColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> floatingFrameBackgroundAltColor() const;
    void setFloatingFrameBackgroundAltColor(const std::optional<platform::Color>& value);
    float floatingFrameWidth() const;
    void setFloatingFrameWidth(float value);
    int32_t floatingFillType() const;
    void setFloatingFillType(int32_t value);
    int32_t floatingFillPattern() const;
    void setFloatingFillPattern(int32_t value);
    float floatingFrameFillAngle() const;
    void setFloatingFrameFillAngle(float value);
    platform::Point floatingTargetOffset() const;
    void setFloatingTargetOffset(platform::Point value);
    float commentTextWidth() const;
    void setCommentTextWidth(float value);
    QXTextAttributes floatingTextAttributes() const;
    void setFloatingTextAttributes(const QXTextAttributes& value);
    std::optional<platform::Font> floatingTextFont() const;
    void setFloatingTextFont(const platform::Font& value);
    std::optional<platform::Color> floatingTextColor() const;
    void setFloatingTextColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> floatingTextBackgroundColor() const;
    void setFloatingTextBackgroundColor(const std::optional<platform::Color>& value);
    uint32_t floatingTextAlignment() const;
    void setFloatingTextAlignment(uint32_t value);
    bool floatingTextIconShow() const;
    void setFloatingTextIconShow(bool value);

    // Connection keys.
    std::optional<platform::Color> connectionColor() const;
    void setConnectionColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> connectionHoverColor() const;
    void setConnectionHoverColor(const std::optional<platform::Color>& value);
    float connectionLineWidth() const;
    void setConnectionLineWidth(float value);
    int32_t connectionLineDash() const;
    void setConnectionLineDash(int32_t value);
    int32_t connectionArrowTypeStart() const;
    void setConnectionArrowTypeStart(int32_t value);
    int32_t connectionArrowTypeEnd() const;
    void setConnectionArrowTypeEnd(int32_t value);
    platform::Point connectionOffset1() const;
    void setConnectionOffset1(platform::Point value);
    platform::Point connectionOffset2() const;
    void setConnectionOffset2(platform::Point value);
    bool connectionLabelActive() const;
    void setConnectionLabelActive(bool value);
    QXTextAttributes connectionTextAttributes() const;
    void setConnectionTextAttributes(const QXTextAttributes& value);
    std::optional<platform::Font> connectionTextFont() const;
    void setConnectionTextFont(const platform::Font& value);
    std::optional<platform::Color> connectionTextColor() const;
    void setConnectionTextColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> connectionTextBackgroundColor() const;
    void setConnectionTextBackgroundColor(const std::optional<platform::Color>& value);
    uint32_t connectionTextAlignment() const;
    void setConnectionTextAlignment(uint32_t value);

    // Information frame keys.
    std::optional<platform::Color> infoFrameColor() const;
    void setInfoFrameColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> infoFrameFillColor() const;
    void setInfoFrameFillColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> infoFrameFillAltColor() const;
    void setInfoFrameFillAltColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> infoFontColor() const;
    void setInfoFontColor(const std::optional<platform::Color>& value);
    int64_t infoFillType() const;
    void setInfoFillType(int64_t value);
    int64_t infoFillPattern() const;
    void setInfoFillPattern(int64_t value);
    static const std::vector<std::string>& allInfoProperties();
    static std::vector<std::string> infoPropertiesForTimeScale(int32_t timeScaleType);
    int64_t showInfoForProperty(const std::string& property) const;
    // Whether any info property shows: on here (1), or inherited (-1) and on in the document.
    bool showsAnyInfo() const;
    // showsAnyInfo for a style whose values the lookup gives.
    static bool showsAnyInfoReading(const std::function<const QXStyleValue*(std::string_view)>& lookup);
    // -1 removes the setting.
    void setShowInfoForProperty(int64_t value, const std::string& property);
    void removeShowInfoForProperty(const std::string& property);
    void setAllShowInfo(int32_t value);
    void removeAllShowInfoProperties();
    int64_t documentShowInfoForProperty(const std::string& property) const;
    void setDocumentShowInfoForProperty(int64_t value, const std::string& property);
    void removeDocumentShowInfoForProperty(const std::string& property);
    void setAllDocumentShowInfo(int32_t value);
    void removeAllDocumentShowInfoProperties();

    // Outline keys.
    std::optional<platform::Color> outlineTitleRowColor() const;
    void setOutlineTitleRowColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> outlineTitleRowTextColor() const;
    void setOutlineTitleRowTextColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> outlineLevelColor() const;
    void setOutlineLevelColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> outlineLevelTextColor() const;
    void setOutlineLevelTextColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> outlineGridlineColor() const;
    void setOutlineGridlineColor(const std::optional<platform::Color>& value);
    bool outlineFontBold() const;
    void setOutlineFontBold(bool value);
    int64_t outlineFontSize() const;
    void setOutlineFontSize(int64_t value);
    double outlineHeaderHeight() const;
    double outlineRowHeight() const;

    // Task bar keys: "task.standard.", "task.summery." and "task.milestone." per kind of task, and a few
    // shared ones. The fill-type setters first turn a fill mode of 4 or more into 1 when the type becomes 2.
    std::optional<platform::Color> taskStandardBorderColor() const;
    void setTaskStandardBorderColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskStandardCompletionColor() const;
    void setTaskStandardCompletionColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskStandardFillColor() const;
    void setTaskStandardFillColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskStandardFillColorAlt() const;
    void setTaskStandardFillColorAlt(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskStandardInnerborderColor() const;
    void setTaskStandardInnerborderColor(const std::optional<platform::Color>& value);
    float taskStandardBorderCornerHeight() const;
    void setTaskStandardBorderCornerHeight(float value);
    float taskStandardBorderCornerWidth() const;
    void setTaskStandardBorderCornerWidth(float value);
    float taskStandardBorderWidth() const;
    void setTaskStandardBorderWidth(float value);
    float taskStandardInnerBorderWidth() const;
    void setTaskStandardInnerBorderWidth(float value);
    float taskStandardBarHeight() const;
    void setTaskStandardBarHeight(float value);
    float taskStandardCompletionHeight() const;
    void setTaskStandardCompletionHeight(float value);
    float taskStandardCompletionYPos() const;
    void setTaskStandardCompletionYPos(float value);
    int64_t taskStandardBorderDash() const;
    void setTaskStandardBorderDash(int64_t value);
    int32_t taskStandardFillMode() const;
    void setTaskStandardFillMode(int32_t value);
    int32_t taskStandardFillType() const;
    void setTaskStandardFillType(int32_t value);
    int64_t taskStandardBorderType() const;
    void setTaskStandardBorderType(int64_t value);
    std::optional<platform::Color> taskSummaryBorderColor() const;
    void setTaskSummaryBorderColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskSummaryCompletionColor() const;
    void setTaskSummaryCompletionColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskSummaryFillColor() const;
    void setTaskSummaryFillColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskSummaryFillColorAlt() const;
    void setTaskSummaryFillColorAlt(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskSummaryInnerborderColor() const;
    void setTaskSummaryInnerborderColor(const std::optional<platform::Color>& value);
    float taskSummaryBorderCornerHeight() const;
    void setTaskSummaryBorderCornerHeight(float value);
    float taskSummaryBorderCornerWidth() const;
    void setTaskSummaryBorderCornerWidth(float value);
    float taskSummaryBorderWidth() const;
    void setTaskSummaryBorderWidth(float value);
    float taskSummaryInnerBorderWidth() const;
    void setTaskSummaryInnerBorderWidth(float value);
    float taskSummaryBarHeight() const;
    void setTaskSummaryBarHeight(float value);
    float taskSummaryCompletionHeight() const;
    void setTaskSummaryCompletionHeight(float value);
    float taskSummaryCompletionYPos() const;
    void setTaskSummaryCompletionYPos(float value);
    int64_t taskSummaryBorderDash() const;
    void setTaskSummaryBorderDash(int64_t value);
    int32_t taskSummaryFillMode() const;
    void setTaskSummaryFillMode(int32_t value);
    int32_t taskSummaryFillType() const;
    void setTaskSummaryFillType(int32_t value);
    int64_t taskSummaryBorderType() const;
    void setTaskSummaryBorderType(int64_t value);
    std::optional<platform::Color> taskMilestoneBorderColor() const;
    void setTaskMilestoneBorderColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskMilestoneCompletionColor() const;
    void setTaskMilestoneCompletionColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskMilestoneFillColor() const;
    void setTaskMilestoneFillColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskMilestoneFillColorAlt() const;
    void setTaskMilestoneFillColorAlt(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskMilestoneInnerborderColor() const;
    void setTaskMilestoneInnerborderColor(const std::optional<platform::Color>& value);
    float taskMilestoneBorderCornerHeight() const;
    void setTaskMilestoneBorderCornerHeight(float value);
    float taskMilestoneBorderCornerWidth() const;
    void setTaskMilestoneBorderCornerWidth(float value);
    float taskMilestoneBorderWidth() const;
    void setTaskMilestoneBorderWidth(float value);
    float taskMilestoneInnerBorderWidth() const;
    void setTaskMilestoneInnerBorderWidth(float value);
    float taskMilestoneBarHeight() const;
    void setTaskMilestoneBarHeight(float value);
    float taskMilestoneCompletionHeight() const;
    void setTaskMilestoneCompletionHeight(float value);
    float taskMilestoneCompletionYPos() const;
    void setTaskMilestoneCompletionYPos(float value);
    int64_t taskMilestoneBorderDash() const;
    void setTaskMilestoneBorderDash(int64_t value);
    int32_t taskMilestoneFillMode() const;
    void setTaskMilestoneFillMode(int32_t value);
    int32_t taskMilestoneFillType() const;
    void setTaskMilestoneFillType(int32_t value);
    int64_t taskMilestoneBorderType() const;
    void setTaskMilestoneBorderType(int64_t value);
    std::optional<platform::Color> taskResourceColor() const;
    void setTaskResourceColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskTextColor() const;
    void setTaskTextColor(const std::optional<platform::Color>& value);
    bool taskShowResources() const;
    void setTaskShowResources(bool value);
    bool taskShowTaskName() const;
    void setTaskShowTaskName(bool value);
    bool taskHidden() const;
    void setTaskHidden(bool value);

    // Gantt chart keys ("document.gantt."; QXStyleNode+Gantt.cpp). The unit and label identifiers and the flags
    // are read from this style's own values only and compared with what they read; numbers and colours are
    // inherited.
    std::string documentGanttTopUnitId() const;
    void setDocumentGanttTopUnitId(const std::string& value);
    std::string documentGanttTopLabelId() const;
    void setDocumentGanttTopLabelId(const std::string& value);
    std::string documentGanttBottomUnitId() const;
    void setDocumentGanttBottomUnitId(const std::string& value);
    std::string documentGanttBottomLabelId() const;
    void setDocumentGanttBottomLabelId(const std::string& value);
    bool documentGanttHorizontalLines() const;
    void setDocumentGanttHorizontalLines(bool value);
    bool documentGanttVerticalLines() const;
    void setDocumentGanttVerticalLines(bool value);
    bool documentGanttShowToday() const;
    void setDocumentGanttShowToday(bool value);
    int32_t documentGanttWorkFillType() const;
    void setDocumentGanttWorkFillType(int32_t value);
    int32_t documentGanttNoWorkFillType() const;
    void setDocumentGanttNoWorkFillType(int32_t value);
    std::optional<platform::Color> documentGanttTodayColor() const;
    void setDocumentGanttTodayColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttCriticalPathColor() const;
    void setDocumentGanttCriticalPathColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttWorkColor1() const;
    void setDocumentGanttWorkColor1(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttWorkColor2() const;
    void setDocumentGanttWorkColor2(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttNoWorkColor1() const;
    void setDocumentGanttNoWorkColor1(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttNoWorkColor2() const;
    void setDocumentGanttNoWorkColor2(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttGridColor() const;
    void setDocumentGanttGridColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttTier1WorkTextColor() const;
    void setDocumentGanttTier1WorkTextColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttTier1NoWorkTextColor() const;
    void setDocumentGanttTier1NoWorkTextColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttTier1WorkColor1() const;
    void setDocumentGanttTier1WorkColor1(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttTier1WorkColor2() const;
    void setDocumentGanttTier1WorkColor2(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttTier1NoWorkColor1() const;
    void setDocumentGanttTier1NoWorkColor1(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttTier1NoWorkColor2() const;
    void setDocumentGanttTier1NoWorkColor2(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttTier2WorkTextColor() const;
    void setDocumentGanttTier2WorkTextColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttTier2NoWorkTextColor() const;
    void setDocumentGanttTier2NoWorkTextColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttTier2WorkColor1() const;
    void setDocumentGanttTier2WorkColor1(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttTier2WorkColor2() const;
    void setDocumentGanttTier2WorkColor2(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttTier2NoWorkColor1() const;
    void setDocumentGanttTier2NoWorkColor1(const std::optional<platform::Color>& value);
    std::optional<platform::Color> documentGanttTier2NoWorkColor2() const;
    void setDocumentGanttTier2NoWorkColor2(const std::optional<platform::Color>& value);

private:
    // The fill-type rule shared by branches, boundaries, floating objects and information frames.
    void setFillTypeWithModeKey(int64_t type, const std::string& typeKey, const std::string& modeKey);
    void setShowInfoKey(int64_t value, const std::string& key);
    void setTaskFillTypeWithModeKey(int32_t type, const std::string& typeKey, const std::string& modeKey);
    // Own-value keys: the stored value or the default, and a setter that compares with that.
    std::string ownStringValue(const std::string& key, const std::string& value) const;
    void setOwnValue(const QXStyleValue& value, const std::string& key, const QXStyleValue& defaultValue);
    // The layout name of this style's sheet, or empty when the sheet belongs to no layout.
    std::string layoutName() const;

    friend class QXStyleSheetNode;
    // What a detached style knows of where it came from.
    struct Detached {
        std::weak_ptr<QXNode> sheet;
        QXStyleSheetNode* sheetPointer = nullptr; // the sheet while `sheet` has not expired
        std::weak_ptr<QXNode> node;
        uint64_t generation = UINT64_MAX; // the sheet's generation last seen
        uint64_t release = 0;             // the sheet's count of forgetting its detached styles, when answered
        QXStyleNode* attached = nullptr;  // the node's style in the sheet, as of that generation
    };
    // A detached style's attached counterpart in its sheet, or null; brings the master index up to date when the
    // sheet changed since last asked.
    QXStyleNode* attachedCounterpart() const;
    // attribute's answer where it stands in the sheets, or null.
    const QXStyleValue* attributeValue(std::string_view key) const;
    // attributeValue found through the sheets, not remembered.
    const QXStyleValue* lookUpAttributeValue(std::string_view key) const;
    // Whether the style reads what its sheet's inheritedAttribute answers: a custom style (attached or detached)
    // without values whose node has no style in the other sheets read. Known as of a sheets epoch.
    bool readsInherited(QXStyleSheetNode& sheet) const;

    std::optional<QXStyleAttributes> m_attributes;
    std::string m_refId;
    int32_t m_type = 0;
    int32_t m_master = 0;
    mutable std::unique_ptr<Detached> m_detached;
    mutable const QXStyleSheetNode* m_inheritedSheet = nullptr; // the sheet readsInherited last answered for
    mutable uint64_t m_inheritedEpoch = 0;                      // and the sheets epoch it answered at
    mutable bool m_readsInherited = false;
    // The answers remembered, in slots chosen by where a literal key lies, or by the hash of its text. A slot
    // answers only the literal it was given for, or a key of the same text. All hold as of the answers epoch they
    // were given at, while the style's own type, master, ref id and place stay.
    struct RememberedAnswers {
        struct Slot {
            const char* literal = nullptr; // the literal key asked, when one was
            uint32_t size = 0;             // of the key; 0 for none
            std::array<char, 44> key;
            const QXStyleValue* value = nullptr;
            // The value's number readings once read: a value read from a file is text.
            bool integerKnown = false;
            bool realKnown = false;
            int64_t integer = 0;
            float real = 0;
            bool answers(std::string_view asked) const {
                return size == asked.size() && sameStyleKey(std::string_view(key.data(), size), asked);
            }
        };
        uint64_t epoch = UINT64_MAX;
        std::array<Slot, size_t(1) << QXStyleKey::SlotBits> slots;
        // inheritedBranchTextAttributes's answer once known: every title of the level asks it.
        bool branchTextKnown = false;
        std::shared_ptr<const QXTextAttributes> branchText;
        // Forgets every answer given at another epoch.
        void keepCurrent() {
            if (epoch == s_answersEpoch)
                return;
            for (auto& remembered : slots)
                remembered.size = 0;
            branchTextKnown = false;
            branchText.reset();
            epoch = s_answersEpoch;
        }
        static size_t slotFor(std::string_view key) {
            const uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(key.data())) ^ (uint64_t(key.size()) << 48);
            return size_t((bits * 0x9E3779B97F4A7C15ull) >> (64 - QXStyleKey::SlotBits));
        }
    };
    mutable std::unique_ptr<RememberedAnswers> m_answers;
    void forgetAnswers() const {
        if (m_answers)
            m_answers->epoch = UINT64_MAX;
    }
    // attributeValue for a literal key: the remembered answer, found by where the key lies.
    const QXStyleValue* attributeValue(QXStyleKey key) const {
        if (const auto* slot = rememberedSlot(key))
            return slot->value;
        return rememberAttributeValue(key.text(), key.slot(), key.data());
    }
    // The slot remembering the answer for a literal key, or null.
    RememberedAnswers::Slot* rememberedSlot(QXStyleKey key) const {
        if (m_answers && m_answers->epoch == s_answersEpoch)
            if (auto& slot = m_answers->slots[key.slot()]; slot.literal == key.data() && slot.size == key.size())
                return &slot;
        return nullptr;
    }
    // The integer and float readings of a literal key's value, remembered with it; none where no value is found.
    // A reading remembered already is answered here, in the getter that asks: the layout asks for every cell.
    [[gnu::always_inline]] std::optional<int64_t> integerAttribute(QXStyleKey key) const {
        if (const auto* slot = rememberedSlot(key); slot && (slot->integerKnown || !slot->value))
            return slot->value ? std::optional<int64_t>(slot->integer) : std::nullopt;
        return readIntegerAttribute(key);
    }
    [[gnu::always_inline]] std::optional<float> floatAttribute(QXStyleKey key) const {
        if (const auto* slot = rememberedSlot(key); slot && (slot->realKnown || !slot->value))
            return slot->value ? std::optional<float>(slot->real) : std::nullopt;
        return readFloatAttribute(key);
    }
    // integerAttribute and floatAttribute where no reading is remembered yet.
    std::optional<int64_t> readIntegerAttribute(QXStyleKey key) const;
    std::optional<float> readFloatAttribute(QXStyleKey key) const;
    // attributeValue where no remembered answer answers; remembers the answer in the slot when the style
    // remembers answers.
    const QXStyleValue* rememberAttributeValue(std::string_view key, size_t slot, const char* literal) const;
    // The keys and defaults of the getters defined below.
    static constexpr char DocumentWordWrapKey[] = "document.word.wrap";
    static constexpr bool DocumentWordWrapDefault = true;
    static constexpr char DocumentBranchMinLengthKey[] = "document.branch.minlength";
    static constexpr float DocumentBranchMinLengthDefault = 40;
    // Counts every change that may alter what a style answers: values, sheets, the custom styles a sheet keeps and
    // the levels of branches.
    inline static uint64_t s_answersEpoch = 0;
    inline static uint64_t s_valuesEpoch = 0;
};

inline bool QXStyleNode::boolValueForAttributeDefaults(QXStyleKey key, bool value) const {
    const auto found = integerAttribute(key);
    return found ? *found != 0 : value;
}

inline int32_t QXStyleNode::intValueForAttributeDefaults(QXStyleKey key, int32_t value) const {
    const auto found = integerAttribute(key);
    return found ? static_cast<int32_t>(*found) : value;
}

inline int64_t QXStyleNode::integerValueForAttributeDefaults(QXStyleKey key, int64_t value) const {
    return integerAttribute(key).value_or(value);
}

inline float QXStyleNode::floatValueForAttributeDefaults(QXStyleKey key, float value) const {
    return floatAttribute(key).value_or(value);
}

inline bool QXStyleNode::documentWordWrap() const {
    return boolValueForAttributeDefaults(QXStyleKey(DocumentWordWrapKey), DocumentWordWrapDefault);
}

inline float QXStyleNode::documentBranchMinLength() const {
    return floatValueForAttributeDefaults(QXStyleKey(DocumentBranchMinLengthKey), DocumentBranchMinLengthDefault);
}

