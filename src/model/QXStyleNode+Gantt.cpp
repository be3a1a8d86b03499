// The Gantt chart keys of the document style.
#include "model/QXStyleNode.h"

#include "model/QXStyleKeyAccessors.h"

namespace {

// Fallbacks for the colour keys further down, used when a style has no value for the key. Red
// serves both the today colour and the critical path colour, so changing it here changes both.
const platform::Color GrayHalf = platform::Color::gray(0.5, 0.5);
const platform::Color Red = platform::Color::rgb(1, 0, 0);
const platform::Color Grid = platform::Color::gray(0.8);

// Any nonzero integer reading counts as true, so a stored 2 or -1 is as true as 1. The fallback is
// used only when there is no value at all; a stored 0 stays false even if the fallback is true.
bool truthValue(const QXStyleValue* value, bool fallback) {
    return value ? styleValueIntegerReading(*value) != 0 : fallback;
}

} // namespace

// The second argument is the default to return, not a value to store. An own value is turned into
// text by its description, so the result is always a string whatever kind of value the key holds.
std::string QXStyleNode::ownStringValue(const std::string& key, const std::string& value) const {
    const QXStyleValue* own = _attribute(key);
    return own ? styleValueDescription(*own) : value;
}

// Text and flag keys read the style's own value; comparing with the inherited value instead would make a value
// held by a master style impossible to override.
void QXStyleNode::setOwnValue(const QXStyleValue& value, const std::string& key, const QXStyleValue& defaultValue) {
    // A missing own value is treated as the default in the comparison, so setting the default on a
    // style that lacks the key writes nothing.
    const QXStyleValue* own = _attribute(key);
    // Take the top unit, whose default is "Weeks". With nothing stored, setting "Weeks" returns
    // here, while setting "Days" goes on and is stored.
    if (isEqualStyleValue(own ? *own : defaultValue, value))
        return;
    // Going back to the default later is stored too, not removed: with "Days" held, "Weeks"
    // differs from it and becomes an explicit own value.
    setValueForAttribute(value, key);
}

// Defines the getter and setter of one text key. Both take the same default, so a write is skipped
// exactly when the unset key already reads as that text. The literal is wrapped in std::string to
// give it the same type as the new value it is compared with.
#define QX_GANTT_TEXT_KEY(name, key, value)                                                                            \
    std::string QXStyleNode::documentGantt##name() const {                                                             \
        return ownStringValue(key, value);                                                                             \
    }                                                                                                                  \
    void QXStyleNode::setDocumentGantt##name(const std::string& v) {                                                   \
        setOwnValue(v, key, std::string(value));                                                                       \
    }

// Defines the getter and setter of one flag whose default is fixed to true. The setter compares
// truth, not stored values: with 2 stored, setting true leaves the 2 alone. With nothing stored,
// setting true writes nothing and setting false stores false.
#define QX_GANTT_BOOL_KEY(name, key)                                                                                   \
    bool QXStyleNode::documentGantt##name() const {                                                                    \
        return truthValue(_attribute(key), true);                                                                      \
    }                                                                                                                  \
    void QXStyleNode::setDocumentGantt##name(bool v) {                                                                 \
        const QXStyleValue* own = _attribute(key);                                                                     \
        if (truthValue(own, true) != v)                                                                                \
            setValueForAttribute(v, key);                                                                              \
    }

// Since a default set on an unset key is not stored, changing one of these literals also changes
// how such styles read afterwards. The key strings are the lookup names, so renaming one leaves
// values held under the old name unread.
QX_GANTT_TEXT_KEY(TopUnitId, "document.gantt.topunit", "Weeks")
QX_GANTT_TEXT_KEY(TopLabelId, "document.gantt.toplabel", "L5")
QX_GANTT_TEXT_KEY(BottomUnitId, "document.gantt.bottomunit", "Days")
QX_GANTT_TEXT_KEY(BottomLabelId, "document.gantt.bottomlabel", "L24")
QX_GANTT_BOOL_KEY(HorizontalLines, "document.gantt.hrzlines")
QX_GANTT_BOOL_KEY(VerticalLines, "document.gantt.vrtlines")
QX_GANTT_BOOL_KEY(ShowToday, "document.gantt.showtoday")

#undef QX_GANTT_TEXT_KEY
#undef QX_GANTT_BOOL_KEY

QX_STYLE_INT_KEY(documentGanttWorkFillType, setDocumentGanttWorkFillType, "document.gantt.work.fill.type", 1)
QX_STYLE_INT_KEY(documentGanttNoWorkFillType, setDocumentGanttNoWorkFillType, "document.gantt.nowork.fill.type", 3)
QX_STYLE_COLOR_KEY(documentGanttTodayColor, setDocumentGanttTodayColor, "document.gantt.todaycolor", Red)
QX_STYLE_COLOR_KEY(documentGanttCriticalPathColor, setDocumentGanttCriticalPathColor, "document.gantt.critpathcolor",
                   Red)
QX_STYLE_COLOR_KEY(documentGanttWorkColor1, setDocumentGanttWorkColor1, "document.gantt.work.color1", White)
QX_STYLE_COLOR_KEY(documentGanttWorkColor2, setDocumentGanttWorkColor2, "document.gantt.work.color2", White)
QX_STYLE_COLOR_KEY(documentGanttNoWorkColor1, setDocumentGanttNoWorkColor1, "document.gantt.nowork.color1", GrayHalf)
QX_STYLE_COLOR_KEY(documentGanttNoWorkColor2, setDocumentGanttNoWorkColor2, "document.gantt.nowork.color2", White)
QX_STYLE_COLOR_KEY(documentGanttGridColor, setDocumentGanttGridColor, "document.gantt.gridlinecolor", Grid)
QX_STYLE_COLOR_KEY(documentGanttTier1WorkTextColor, setDocumentGanttTier1WorkTextColor,
                   "document.gantt.tier1.work.fontcolor", Black)
QX_STYLE_COLOR_KEY(documentGanttTier1NoWorkTextColor, setDocumentGanttTier1NoWorkTextColor,
                   "document.gantt.tier1.nowork.fontcolor", Black)
QX_STYLE_COLOR_KEY(documentGanttTier1WorkColor1, setDocumentGanttTier1WorkColor1, "document.gantt.tier1.work.bgcolor1",
                   White)
QX_STYLE_COLOR_KEY(documentGanttTier1WorkColor2, setDocumentGanttTier1WorkColor2, "document.gantt.tier1.work.bgcolor2",
                   Gray)
QX_STYLE_COLOR_KEY(documentGanttTier1NoWorkColor1, setDocumentGanttTier1NoWorkColor1,
                   "document.gantt.tier1.nowork.bgcolor1", White)
QX_STYLE_COLOR_KEY(documentGanttTier1NoWorkColor2, setDocumentGanttTier1NoWorkColor2,
                   "document.gantt.tier1.nowork.bgcolor2", Gray)
QX_STYLE_COLOR_KEY(documentGanttTier2WorkTextColor, setDocumentGanttTier2WorkTextColor,
                   "document.gantt.tier2.work.fontcolor", Black)
QX_STYLE_COLOR_KEY(documentGanttTier2NoWorkTextColor, setDocumentGanttTier2NoWorkTextColor,
                   "document.gantt.tier2.nowork.fontcolor", Black)
QX_STYLE_COLOR_KEY(documentGanttTier2WorkColor1, setDocumentGanttTier2WorkColor1, "document.gantt.tier2.work.bgcolor1",
                   White)
QX_STYLE_COLOR_KEY(documentGanttTier2WorkColor2, setDocumentGanttTier2WorkColor2, "document.gantt.tier2.work.bgcolor2",
                   Gray)
QX_STYLE_COLOR_KEY(documentGanttTier2NoWorkColor1, setDocumentGanttTier2NoWorkColor1,
                   "document.gantt.tier2.nowork.bgcolor1", White)
QX_STYLE_COLOR_KEY(documentGanttTier2NoWorkColor2, setDocumentGanttTier2NoWorkColor2,
                   "document.gantt.tier2.nowork.bgcolor2", Gray)
