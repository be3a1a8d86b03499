/*
 * Defines the accessors for task styling: three families of keys for standard, summary and
 * milestone tasks, followed by a few keys common to tasks in general. The families offer the same
 * set of colours, sizes, border settings and fill settings, but each has its own key prefix and
 * its own defaults, so a value set for one does not affect the others. Most accessors come
 * straight from the shared macros. The fill type setters are written out because they pass through
 * one helper that may also reset the fill mode of the same family.
 */
#include "model/QXStyleNode.h"

#include "model/QXStyleKeyAccessors.h"

namespace {

// The literals must stay floating point: 1 / 3 would be an integer division and give 0.
const platform::Color DarkGray = platform::Color::gray(1.0 / 3.0);
const platform::Color LightGray = platform::Color::gray(2.0 / 3.0);

} // namespace

// Stores a fill type and keeps the fill mode compatible with it: type 2 is combined only with
// modes below 4. With mode 5 held, setting type 2 first puts the mode back to 1; with mode 3 held,
// the mode stays. Setting another type leaves the mode alone, and a mode reset earlier is not
// brought back.
void QXStyleNode::setTaskFillTypeWithModeKey(int32_t type, const std::string& typeKey, const std::string& modeKey) {
    // An unset mode reads as 1 and so never triggers the reset. For types other than 2 the mode is
    // not read at all.
    if (type == 2 && intValueForAttributeDefaults(modeKey, 1) >= 4)
        setIntValueForAttributeDefaults(1, modeKey, 1);
    // Written after the mode, so the new type is never stored while an unsuitable mode is still
    // waiting to be reset.
    setIntValueForAttributeDefaults(type, typeKey, 1);
}

QX_STYLE_COLOR_KEY(taskStandardBorderColor, setTaskStandardBorderColor, "task.standard.border.color", DarkGray)
QX_STYLE_COLOR_KEY(taskStandardCompletionColor, setTaskStandardCompletionColor, "task.standard.completioncolor", Black)
QX_STYLE_COLOR_KEY(taskStandardFillColor, setTaskStandardFillColor, "task.standard.fillcolor1", LightGray)
QX_STYLE_COLOR_KEY(taskStandardFillColorAlt, setTaskStandardFillColorAlt, "task.standard.fillcolor2", Gray)
QX_STYLE_COLOR_KEY(taskStandardInnerborderColor, setTaskStandardInnerborderColor, "task.standard.innerborder.color",
                   DarkGray)
QX_STYLE_FLOAT_KEY(taskStandardBorderCornerHeight, setTaskStandardBorderCornerHeight,
                   "task.standard.border.cornerheight", 0)
QX_STYLE_FLOAT_KEY(taskStandardBorderCornerWidth, setTaskStandardBorderCornerWidth, "task.standard.border.cornerwidth",
                   0)
QX_STYLE_FLOAT_KEY(taskStandardBorderWidth, setTaskStandardBorderWidth, "task.standard.border.width", 1)
QX_STYLE_FLOAT_KEY(taskStandardInnerBorderWidth, setTaskStandardInnerBorderWidth, "task.standard.innerborder.width", 0)
QX_STYLE_FLOAT_KEY(taskStandardBarHeight, setTaskStandardBarHeight, "task.standard.barheight", 10)
QX_STYLE_FLOAT_KEY(taskStandardCompletionHeight, setTaskStandardCompletionHeight, "task.standard.completionheight", 4)
QX_STYLE_FLOAT_KEY(taskStandardCompletionYPos, setTaskStandardCompletionYPos, "task.standard.completionypos", 3)
QX_STYLE_INTEGER_KEY(taskStandardBorderDash, setTaskStandardBorderDash, "task.standard.border.dashtype", 0)
QX_STYLE_INT_KEY(taskStandardFillMode, setTaskStandardFillMode, "task.standard.fillmode", 1)
int32_t QXStyleNode::taskStandardFillType() const {
    // The default of 1 is the same one the helper passes when it writes the type; keep the two
    // equal.
    return intValueForAttributeDefaults(QXStyleKey("task.standard.fill.type"), 1);
}

// The second key is the one behind taskStandardFillMode, so setting the type can change what that
// getter returns.
void QXStyleNode::setTaskStandardFillType(int32_t value) {
    setTaskFillTypeWithModeKey(value, "task.standard.fill.type", "task.standard.fillmode");
}

// The default border type differs by family: 1 here, 3 for summary tasks and 0 for milestones.
QX_STYLE_INTEGER_KEY(taskStandardBorderType, setTaskStandardBorderType, "task.standard.border.type", 1)

QX_STYLE_COLOR_KEY(taskSummaryBorderColor, setTaskSummaryBorderColor, "task.summery.border.color", DarkGray)
QX_STYLE_COLOR_KEY(taskSummaryCompletionColor, setTaskSummaryCompletionColor, "task.summery.completioncolor", Black)
QX_STYLE_COLOR_KEY(taskSummaryFillColor, setTaskSummaryFillColor, "task.summery.fillcolor1", Gray)
QX_STYLE_COLOR_KEY(taskSummaryFillColorAlt, setTaskSummaryFillColorAlt, "task.summery.fillcolor2", LightGray)
QX_STYLE_COLOR_KEY(taskSummaryInnerborderColor, setTaskSummaryInnerborderColor, "task.summery.innerborder.color", Black)
QX_STYLE_FLOAT_KEY(taskSummaryBorderCornerHeight, setTaskSummaryBorderCornerHeight, "task.summery.border.cornerheight",
                   4)
QX_STYLE_FLOAT_KEY(taskSummaryBorderCornerWidth, setTaskSummaryBorderCornerWidth, "task.summery.border.cornerwidth", 0)
QX_STYLE_FLOAT_KEY(taskSummaryBorderWidth, setTaskSummaryBorderWidth, "task.summery.border.width", 1)
QX_STYLE_FLOAT_KEY(taskSummaryInnerBorderWidth, setTaskSummaryInnerBorderWidth, "task.summery.innerborder.width", 0)
QX_STYLE_FLOAT_KEY(taskSummaryBarHeight, setTaskSummaryBarHeight, "task.summery.barheight", 12)
QX_STYLE_FLOAT_KEY(taskSummaryCompletionHeight, setTaskSummaryCompletionHeight, "task.summery.completionheight", 3)
QX_STYLE_FLOAT_KEY(taskSummaryCompletionYPos, setTaskSummaryCompletionYPos, "task.summery.completionypos", 2)
QX_STYLE_INTEGER_KEY(taskSummaryBorderDash, setTaskSummaryBorderDash, "task.summery.border.dashtype", 0)
QX_STYLE_INT_KEY(taskSummaryFillMode, setTaskSummaryFillMode, "task.summery.fillmode", 1)
int32_t QXStyleNode::taskSummaryFillType() const {
    // The keys of this family are spelled "task.summery" throughout, although the accessors say
    // Summary. The string has to match the one used by the setter exactly.
    return intValueForAttributeDefaults(QXStyleKey("task.summery.fill.type"), 1);
}

// Resets only this family's mode: with summary mode 4 and standard mode 4 held, setting type 2
// here turns the summary mode into 1 and leaves the standard one at 4.
void QXStyleNode::setTaskSummaryFillType(int32_t value) {
    setTaskFillTypeWithModeKey(value, "task.summery.fill.type", "task.summery.fillmode");
}

QX_STYLE_INTEGER_KEY(taskSummaryBorderType, setTaskSummaryBorderType, "task.summery.border.type", 3)

QX_STYLE_COLOR_KEY(taskMilestoneBorderColor, setTaskMilestoneBorderColor, "task.milestone.border.color", Black)
QX_STYLE_COLOR_KEY(taskMilestoneCompletionColor, setTaskMilestoneCompletionColor, "task.milestone.completioncolor",
                   Black)
QX_STYLE_COLOR_KEY(taskMilestoneFillColor, setTaskMilestoneFillColor, "task.milestone.fillcolor1", Black)
QX_STYLE_COLOR_KEY(taskMilestoneFillColorAlt, setTaskMilestoneFillColorAlt, "task.milestone.fillcolor2", Black)
QX_STYLE_COLOR_KEY(taskMilestoneInnerborderColor, setTaskMilestoneInnerborderColor, "task.milestone.innerborder.color",
                   DarkGray)
QX_STYLE_FLOAT_KEY(taskMilestoneBorderCornerHeight, setTaskMilestoneBorderCornerHeight,
                   "task.milestone.border.cornerheight", 4)
QX_STYLE_FLOAT_KEY(taskMilestoneBorderCornerWidth, setTaskMilestoneBorderCornerWidth,
                   "task.milestone.border.cornerwidth", 1)
QX_STYLE_FLOAT_KEY(taskMilestoneBorderWidth, setTaskMilestoneBorderWidth, "task.milestone.border.width", 1)
QX_STYLE_FLOAT_KEY(taskMilestoneInnerBorderWidth, setTaskMilestoneInnerBorderWidth, "task.milestone.innerborder.width",
                   0)
QX_STYLE_FLOAT_KEY(taskMilestoneBarHeight, setTaskMilestoneBarHeight, "task.milestone.barheight", 4)
QX_STYLE_FLOAT_KEY(taskMilestoneCompletionHeight, setTaskMilestoneCompletionHeight, "task.milestone.completionheight",
                   1)
QX_STYLE_FLOAT_KEY(taskMilestoneCompletionYPos, setTaskMilestoneCompletionYPos, "task.milestone.completionypos", 1)
QX_STYLE_INTEGER_KEY(taskMilestoneBorderDash, setTaskMilestoneBorderDash, "task.milestone.border.dashtype", 0)
QX_STYLE_INT_KEY(taskMilestoneFillMode, setTaskMilestoneFillMode, "task.milestone.fillmode", 1)
int32_t QXStyleNode::taskMilestoneFillType() const {
    return intValueForAttributeDefaults(QXStyleKey("task.milestone.fill.type"), 1);
}

// Follows the same rule as the other families, with the mode key shared with
// taskMilestoneFillMode.
void QXStyleNode::setTaskMilestoneFillType(int32_t value) {
    setTaskFillTypeWithModeKey(value, "task.milestone.fill.type", "task.milestone.fillmode");
}

QX_STYLE_INTEGER_KEY(taskMilestoneBorderType, setTaskMilestoneBorderType, "task.milestone.border.type", 0)

QX_STYLE_COLOR_KEY(taskResourceColor, setTaskResourceColor, "task.resourcecolor", Black)
QX_STYLE_COLOR_KEY(taskTextColor, setTaskTextColor, "task.textcolor", Black)
QX_STYLE_BOOL_KEY(taskShowResources, setTaskShowResources, "task.showresources", false)
QX_STYLE_BOOL_KEY(taskShowTaskName, setTaskShowTaskName, "task.showtaskname", false)
QX_STYLE_BOOL_KEY(taskHidden, setTaskHidden, "task.hidden", false)
