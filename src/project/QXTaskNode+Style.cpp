// A task's bar appearance, read from and written to the task's own style under the keys of its kind.
#include "model/QXStyleNode.h"
#include "project/QXTaskNode.h"

namespace {

// Read when the task has no style: every getter answers its fallback.
const QXStyleNode& emptyStyle() {
    // One instance serves all tasks without a style. It is const, so it can be read but not
    // written through, and it is built at the first call.
    static const QXStyleNode style;
    return style;
}

} // namespace

// Defines a getter and a setter that choose the style key by the task's kind. Summary is tested
// before milestone, so a task that is both counts as a summary, and both methods must keep this
// order or a value would be read from another key than it was written to. The local own keeps the
// style alive while s refers to it. Without a style the setter drops the value.
#define QX_TASK_KIND_STYLE_AS(type, param, name, styleName)                                                            \
    type QXTaskNode::task##name() {                                                                                    \
        const auto own = style();                                                                                      \
        const QXStyleNode& s = own ? *own : emptyStyle();                                                              \
        return isSummary()     ? s.taskSummary##styleName()                                                            \
               : isMilestone() ? s.taskMilestone##styleName()                                                          \
                               : s.taskStandard##styleName();                                                          \
    }                                                                                                                  \
    void QXTaskNode::setTask##name(param value) {                                                                      \
        const auto s = style();                                                                                        \
        if (!s)                                                                                                        \
            return;                                                                                                    \
        if (isSummary())                                                                                               \
            s->setTaskSummary##styleName(value);                                                                       \
        else if (isMilestone())                                                                                        \
            s->setTaskMilestone##styleName(value);                                                                     \
        else                                                                                                           \
            s->setTaskStandard##styleName(value);                                                                      \
    }

// Shorthand for properties that have the same name on the task and in the style.
#define QX_TASK_KIND_STYLE(type, param, name) QX_TASK_KIND_STYLE_AS(type, param, name, name)

// For properties kept under a single key whatever the kind, so a value survives when a task turns
// into a summary or a milestone. As above, setting without a style does nothing.
#define QX_TASK_SHARED_STYLE(type, param, name)                                                                        \
    type QXTaskNode::task##name() {                                                                                    \
        const auto own = style();                                                                                      \
        return (own ? *own : emptyStyle()).task##name();                                                               \
    }                                                                                                                  \
    void QXTaskNode::setTask##name(param value) {                                                                      \
        if (const auto s = style())                                                                                    \
            s->setTask##name(value);                                                                                   \
    }

using OptionalColor = std::optional<platform::Color>;

// This line alone yields taskBorderColor and setTaskBorderColor. For a summary they use
// taskSummaryBorderColor and its setter, for a milestone the taskMilestone pair, and otherwise the
// taskStandard pair. Colours are passed by reference, numbers and flags by value.
QX_TASK_KIND_STYLE(OptionalColor, const OptionalColor&, BorderColor)
QX_TASK_KIND_STYLE(OptionalColor, const OptionalColor&, CompletionColor)
QX_TASK_KIND_STYLE(OptionalColor, const OptionalColor&, FillColor)
QX_TASK_KIND_STYLE(OptionalColor, const OptionalColor&, FillColorAlt)
QX_TASK_KIND_STYLE(OptionalColor, const OptionalColor&, InnerborderColor)
QX_TASK_KIND_STYLE(float, float, BorderCornerHeight)
QX_TASK_KIND_STYLE(float, float, BorderWidth)
QX_TASK_KIND_STYLE(float, float, InnerBorderWidth)
QX_TASK_KIND_STYLE(float, float, BarHeight)
QX_TASK_KIND_STYLE(float, float, CompletionHeight)
QX_TASK_KIND_STYLE(float, float, CompletionYPos)
QX_TASK_KIND_STYLE(int64_t, int64_t, BorderDash)
QX_TASK_KIND_STYLE(int32_t, int32_t, FillMode)
QX_TASK_KIND_STYLE(int32_t, int32_t, FillType)
QX_TASK_KIND_STYLE(int64_t, int64_t, BorderType)

QX_TASK_SHARED_STYLE(OptionalColor, const OptionalColor&, ResourceColor)
QX_TASK_SHARED_STYLE(OptionalColor, const OptionalColor&, TextColor)
QX_TASK_SHARED_STYLE(bool, bool, ShowResources)
QX_TASK_SHARED_STYLE(bool, bool, ShowTaskName)

float QXTaskNode::taskBorderCornerWidth() {
    // A milestone answers 0 whatever its style holds; the stored value can still be read through
    // taskCornerWidth.
    return isMilestone() ? 0.0f : taskCornerWidth();
}

void QXTaskNode::setTaskBorderCornerWidth(float value) {
    // A milestone ignores the value, in line with the getter, which would not show it.
    if (!isMilestone())
        setTaskCornerWidth(value);
}

// The task side is called CornerWidth because taskBorderCornerWidth is written by hand above and
// wraps this pair. In the style the keys keep the longer name, so a summary reads
// taskSummaryBorderCornerWidth.
QX_TASK_KIND_STYLE_AS(float, float, CornerWidth, BorderCornerWidth)

#undef QX_TASK_KIND_STYLE
#undef QX_TASK_KIND_STYLE_AS
#undef QX_TASK_SHARED_STYLE
