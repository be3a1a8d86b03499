/*
 * Presents the properties of the selected branches and their tasks as named keys, and builds the
 * view sections whose controls are bound to those keys. selectionDidChange fills the lists of
 * branches, styles and tasks; the keys read these lists for display and write user input back to
 * their nodes. Changed nodes report through the notifiedOf methods, which refresh the controls or
 * ask for the view to be built again. Layout, inspector type and time scale decide which sections
 * inspectorView adds. selectionWillChange has to run before selectionDidChange, to stop observing
 * and empty the lists.
 */
#include "inspectors/QXBranchInspector.h"

#include "canvas/QXLayoutContext.h"
#include "inspectors/QXCollectionInspector.h"
#include "inspectors/QXInspectorView.h"
#include "inspectors/QXPictureInspector.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskResourceNode.h"
#include "project/QXTimeSpanFormatter.h"
#include "project/QXWeekDayNode.h"
#include "utilities/HSDateTimeField.h"
#include "utilities/HSDateTimeFormatter.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace {

using Kind = QXObjectController::Kind;
using Color = std::optional<platform::Color>;

// Case- and accent-insensitive prefix test over ASCII letters; other characters compare as they are.
bool beginsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    // A longer prefix can't match, and past this test the loop may index text freely. An empty
    // prefix matches every name, so completing an empty text lists them all.
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The kinds a task bar is styled by; the style node has separate fill and border properties for
// each.
enum class TaskKind { Summary, Milestone, Standard };

// Summary is tested first, so a task that is both a summary and a milestone is styled as a
// summary. A node that is not a task counts as standard.
TaskKind kindOf(const QXNode& node) {
    auto* task = dynamic_cast<const QXTaskNode*>(&node);
    if (!task)
        return TaskKind::Standard;
    return task->isSummary() ? TaskKind::Summary : task->isMilestone() ? TaskKind::Milestone : TaskKind::Standard;
}

// The style operations of a task bar property per kind of task.
template <typename T> struct TaskProperty {
    // Pointers to the three getters of one property. A key is declared once with them, and the
    // kind is looked up for the task at hand when the key is read.
    T (QXStyleNode::*summary)() const;
    T (QXStyleNode::*milestone)() const;
    T (QXStyleNode::*standard)() const;
    T get(const QXStyleNode& style, TaskKind kind) const {
        return (style.*(kind == TaskKind::Summary ? summary : kind == TaskKind::Milestone ? milestone : standard))();
    }
};

// The writing side of TaskProperty. The parameter type A is separate from T because colours are
// passed by const reference and numbers by value.
template <typename T, typename A> struct TaskSetter {
    void (QXStyleNode::*summary)(A);
    void (QXStyleNode::*milestone)(A);
    void (QXStyleNode::*standard)(A);
    void set(QXStyleNode& style, TaskKind kind, const T& value) const {
        (style.*(kind == TaskKind::Summary ? summary : kind == TaskKind::Milestone ? milestone : standard))(value);
    }
};

} // namespace

// The title font is reached through two callbacks, so the font controls need not know how branches
// and styles are stored. The keys are added once, here, and serve later selections too, because
// list keys hold the address of a member list and a new selection refills that list in place.
QXBranchInspector::QXBranchInspector()
    : m_uicontroller(*this), m_sections(*this, m_uicontroller),
      m_fonts([this] { return branchTitleFont(); }, [this](const platform::Font& font) { setBranchTitleFont(font); }) {
    m_branches.reserve(20);
    setActionHandler(QXObjectController::BindingAction,
                     [this](platform::UserInterfaceItem* sender) { m_uicontroller.controlDidChange(sender); });
    setActionHandler("swapBranchColors:", [this](auto*) { swapBranchColors(); });
    setActionHandler("swapBoundaryColors:", [this](auto*) { swapBoundaryColors(); });
    setActionHandler("swapTaskColors:", [this](auto*) { swapTaskColors(); });
    setActionHandler("fontListAction:", [this](auto*) { m_fonts.fontListAction(); });
    setActionHandler("fontFaceAction:", [this](auto*) { m_fonts.fontFaceAction(); });
    setActionHandler("fontSizeAction:", [this](auto*) { m_fonts.fontSizeAction(); });
    setActionHandler("beginDateAction:", [this](auto*) { beginDateAction(); });
    setActionHandler("endDateAction:", [this](auto*) { endDateAction(); });
    setActionHandler("resourcesAction:", [this](platform::UserInterfaceItem* sender) {
        auto* field = dynamic_cast<platform::TokenField*>(sender);
        if (!field)
            return;
        std::vector<std::shared_ptr<QXTaskResourceNode>> resources;
        // Tokens that hold something other than a resource are left out. any_cast matches the
        // exact stored type, so a token must carry a shared_ptr to QXTaskResourceNode and not to
        // its base class.
        for (const auto& token : field->objectValues())
            if (auto* resource = std::any_cast<std::shared_ptr<QXTaskResourceNode>>(&token))
                resources.push_back(*resource);
        resourcesDidEndEditing(resources);
    });
    addKeys();
    addTaskKeys();
}

QXBranchInspector::~QXBranchInspector() {
    // Observed nodes can outlive the inspector, so they must not be left reporting to it.
    m_sections.stopObserving();
}

void QXBranchInspector::invalidate() {
    m_sections.invalidate();
    m_invalidatedController = true;
}

// The -1 given without a window equals none of the inspector types tested here, so isApplicable()
// is false then.
int64_t QXBranchInspector::activeInspectorType() const {
    return controller() ? controller()->activeInspectorType() : -1;
}

// Time scale 6 is the case in which selectionDidChange collects tasks, so keys that work on
// m_tasks have something to act on here alone.
bool QXBranchInspector::isProjectDocument() const {
    return controller() && controller()->documentNode() && controller()->documentNode()->timeScaleType() == 6;
}

// Time scale 5 shows completion, priority and resources from the branches themselves, as m_tasks
// stays empty.
bool QXBranchInspector::isTaskDocument() const {
    return controller() && controller()->documentNode() && controller()->documentNode()->timeScaleType() == 5;
}

// Asks the layout context at the time of the call, whereas m_lstyles and m_taskstyles are taken
// from the layout's style sheet when the selection changes. The result is null without a context,
// a node or a style, so callers test it.
std::shared_ptr<QXStyleNode> QXBranchInspector::contextStyle(QXNode* node) const {
    auto* context = controller() ? controller()->layoutContext() : nullptr;
    return context && node ? context->styleForNode(node) : nullptr;
}

// Looks up the entry cached by selectionDidChange. A task outside the selection, or one without a
// layout style, gives null. The raw pointer is meant for use at once, since selectionWillChange
// empties the cache.
QXStyleNode* QXBranchInspector::taskLayoutStyle(const std::shared_ptr<QXNode>& task) const {
    auto found = task ? m_taskstyles.find(task->uniqueId()) : m_taskstyles.end();
    return found == m_taskstyles.end() ? nullptr : found->second.layout.get();
}

// ---- Keys ----

void QXBranchInspector::addKeys() {
    QXAddListKey(*this, "branchTitle", &m_branches,
                 QXGetter<QXBranchNode, std::string>("title", [](QXBranchNode& b) { return b.title(); }),
                 QXSetter<QXBranchNode, std::string>("setTitle:",
                                                     [](QXBranchNode& b, std::string title) { b.setTitle(title); }));
    // A branch without a comment reads as an empty text.
    QXAddListKey(*this, "branchComment", &m_branches,
                 QXGetter<QXBranchNode, std::string>(
                     "commentText", [](QXBranchNode& b) { return b.commentText().value_or(std::string()); }),
                 QXSetter<QXBranchNode, std::string>(
                     "setCommentText:", [](QXBranchNode& b, std::string text) { b.setCommentText(text); }));
    QXAddListKey(*this, "branchIncludeInExport", &m_branches,
                 QXGetter<QXBranchNode, bool>("includeInExport", &QXBranchNode::includeInExport),
                 QXSetter<QXBranchNode, bool>("setIncludeInExport:", &QXBranchNode::setIncludeInExport));
    // The branches have no collapse property: it reads as not applicable and writes nothing.
    addKey("branchCollapsed", [] { return QXInspectorValue::notApplicable(); }, [](const QXInspectorValue&) {});

    // This helper and the two after it tie a key to a getter and a setter of the layout styles.
    // The colour setter is wrapped in a lambda because the style takes a const reference while the
    // key's setter passes the colour by value.
    auto color = [this](const char* key, const char* getter, Color (QXStyleNode::*get)() const, const char* setter,
                        void (QXStyleNode::*set)(const Color&)) {
        QXAddListKey(*this, key, &m_lstyles, QXGetter<QXStyleNode, Color>(getter, get),
                     QXSetter<QXStyleNode, Color>(setter, [set](QXStyleNode& s, Color c) { (s.*set)(c); }));
    };
    auto integer = [this](const char* key, const char* getter, int32_t (QXStyleNode::*get)() const,
                          const char* setter, void (QXStyleNode::*set)(int32_t)) {
        QXAddListKey(*this, key, &m_lstyles, QXGetter<QXStyleNode, int32_t>(getter, get),
                     QXSetter<QXStyleNode, int32_t>(setter, set));
    };
    auto real = [this](const char* key, const char* getter, float (QXStyleNode::*get)() const, const char* setter,
                       void (QXStyleNode::*set)(float)) {
        QXAddListKey(*this, key, &m_lstyles, QXGetter<QXStyleNode, float>(getter, get),
                     QXSetter<QXStyleNode, float>(setter, set));
    };
    QXAddListKey(*this, "branchTextAlignment", &m_lstyles,
                 QXGetter<QXStyleNode, uint32_t>("branchTextAlignment", &QXStyleNode::branchTextAlignment),
                 QXSetter<QXStyleNode, uint32_t>("setBranchTextAlignment:", &QXStyleNode::setBranchTextAlignment));
    color("branchTextFgColor", "branchTextColor", &QXStyleNode::branchTextColor, "setBranchTextColor:",
          &QXStyleNode::setBranchTextColor);
    color("branchTextBgColor", "branchTextBackgroundColor", &QXStyleNode::branchTextBackgroundColor,
          "setBranchTextBackgroundColor:", &QXStyleNode::setBranchTextBackgroundColor);
    // Key and property names differ here: fill colour 1 is the style's fill colour and fill colour
    // 2 its alternate one, which the gradient and hatch sections show.
    color("branchFrameFillColor1", "branchFrameFillColor", &QXStyleNode::branchFrameFillColor,
          "setBranchFrameFillColor:", &QXStyleNode::setBranchFrameFillColor);
    // The frame colours do not apply to branches without a frame.
    for (const char* key : {"branchFrameColor", "branchFrameFillColor2"}) {
        // The key is a C string, so one side is made a std::string to compare the text and not the
        // pointers.
        const bool line = key == std::string("branchFrameColor");
        auto get = line ? &QXStyleNode::branchFrameLineColor : &QXStyleNode::branchFrameFillAltColor;
        auto set = line ? &QXStyleNode::setBranchFrameLineColor : &QXStyleNode::setBranchFrameFillAltColor;
        addKey(
            key,
            [this, get, key] {
                // The frame test guards reading alone; a write goes to the styles whether or not
                // they have a frame.
                if (!branchHasFrame())
                    return QXInspectorValue::notApplicable();
                return mixedAttributeForObjects(&m_lstyles, QXGetter<QXStyleNode, Color>(key, get));
            },
            [this, set](const QXInspectorValue& value) {
                setAttributeForObjects(
                    m_lstyles, QXSetter<QXStyleNode, Color>("set", [set](QXStyleNode& s, Color c) { (s.*set)(c); }),
                    value);
            });
    }
    integer("branchFillMode", "branchFillType", &QXStyleNode::branchFillType, "setBranchFillType:",
            &QXStyleNode::setBranchFillType);
    // Gradient direction and hatch share the style's branchFillPattern, so the direction Vertical
    // and the hatch with index 2 are both stored as 2. This key reads through
    // QXLastValueWhenMixed, while the hatch key below is a plain list key.
    addKey(
        "branchGradientPattern",
        [this] {
            return QXLastValueWhenMixed(
                *this, m_lstyles, QXGetter<QXStyleNode, int32_t>("branchFillPattern", &QXStyleNode::branchFillPattern));
        },
        [this](const QXInspectorValue& value) {
            setAttributeForObjects(
                m_lstyles, QXSetter<QXStyleNode, int32_t>("setBranchFillPattern:", &QXStyleNode::setBranchFillPattern),
                value);
        });
    integer("branchHatchPattern", "branchFillPattern", &QXStyleNode::branchFillPattern, "setBranchFillPattern:",
            &QXStyleNode::setBranchFillPattern);
    color("branchLineColor", "branchLineColor", &QXStyleNode::branchLineColor, "setBranchLineColor:",
          &QXStyleNode::setBranchLineColor);
    real("branchLineWidth", "branchLineWidth", &QXStyleNode::branchLineWidth, "setBranchLineWidth:",
         &QXStyleNode::setBranchLineWidth);
    QXAddListKey(*this, "branchBoundaryShow", &m_lstyles,
                 QXGetter<QXStyleNode, bool>("boundaryShow", &QXStyleNode::boundaryShow),
                 QXSetter<QXStyleNode, bool>("setBoundaryShow:", &QXStyleNode::setBoundaryShow));
    integer("boundaryFillMode", "boundaryFillType", &QXStyleNode::boundaryFillType, "setBoundaryFillType:",
            &QXStyleNode::setBoundaryFillType);
    integer("boundaryHatchPattern", "boundaryFillPattern", &QXStyleNode::boundaryFillPattern,
            "setBoundaryFillPattern:", &QXStyleNode::setBoundaryFillPattern);
    color("boundaryLineColor", "boundaryLineColor", &QXStyleNode::boundaryLineColor, "setBoundaryLineColor:",
          &QXStyleNode::setBoundaryLineColor);
    color("boundaryFillColor", "boundaryFillColor", &QXStyleNode::boundaryFillColor, "setBoundaryFillColor:",
          &QXStyleNode::setBoundaryFillColor);
    color("boundaryFillColor2", "boundaryFillAltColor", &QXStyleNode::boundaryFillAltColor,
          "setBoundaryFillAltColor:", &QXStyleNode::setBoundaryFillAltColor);
    integer("boundaryLineStyle", "boundaryLineDash", &QXStyleNode::boundaryLineDash, "setBoundaryLineDash:",
            &QXStyleNode::setBoundaryLineDash);
    real("boundaryLineWidth", "boundaryLineWidth", &QXStyleNode::boundaryLineWidth, "setBoundaryLineWidth:",
         &QXStyleNode::setBoundaryLineWidth);
    real("boundaryLineRoundness", "boundaryLineRoundness", &QXStyleNode::boundaryLineRoundness,
         "setBoundaryLineRoundness:", &QXStyleNode::setBoundaryLineRoundness);
    color("branchFrameShadowColor", "branchFrameShadowColor", &QXStyleNode::branchFrameShadowColor,
          "setBranchFrameShadowColor:", &QXStyleNode::setBranchFrameShadowColor);
    integer("branchShadowType", "branchShadowType", &QXStyleNode::branchShadowType, "setBranchShadowType:",
            &QXStyleNode::setBranchShadowType);
    real("branchFrameShadowWidth", "branchFrameShadowWidth", &QXStyleNode::branchFrameShadowWidth,
         "setBranchFrameShadowWidth:", &QXStyleNode::setBranchFrameShadowWidth);
    real("branchFrameShadowOffset", "branchFrameShadowOffset", &QXStyleNode::branchFrameShadowOffset,
         "setBranchFrameShadowOffset:", &QXStyleNode::setBranchFrameShadowOffset);
    real("branchFrameShadowAngle", "branchFrameShadowAngle", &QXStyleNode::branchFrameShadowAngle,
         "setBranchFrameShadowAngle:", &QXStyleNode::setBranchFrameShadowAngle);

    // The keys from here to the maximum offset have no setter: they are worked out from the styles
    // on each read. For shadow type 2, Spot Shadow, the two fields are called Width and Offset
    // with limits of 20 and 10. Other types, and a mixed selection, give Blur and Distance with
    // limits of 10 and 20.
    addKey("branchHasFrame", [this] { return QXInspectorValue(branchHasFrame()); });
    addKey("branchFrameShadowTitle1",
           [this] { return QXInspectorValue(platform::localizedString(branchShadowType() == 2 ? "Width" : "Blur")); });
    addKey("branchFrameShadowTitle2", [this] {
        return QXInspectorValue(platform::localizedString(branchShadowType() == 2 ? "Offset" : "Distance"));
    });
    addKey("branchFrameShadowMaxWidth", [this] { return QXInspectorValue(branchShadowType() == 2 ? 20.0 : 10.0); });
    addKey("branchFrameShadowMaxOffset", [this] { return QXInspectorValue(branchShadowType() == 2 ? 10.0 : 20.0); });
    addKey(
        "branchTitleFontSize",
        [this] {
            auto font = branchTitleFont();
            return font ? QXInspectorValue(font->pointSize()) : QXInspectorValue();
        },
        [this](const QXInspectorValue& value) {
            // A marker or a nil value is not a size and leaves the fonts alone.
            if (value.holds<double>() || value.holds<float>() || value.holds<int64_t>() || value.holds<std::string>())
                m_fonts.setFontSize(value.doubleValue());
        });
    // One stored number holds two choices: mask 12 picks out the position (0, 4, 8 or 12) and mask
    // 3 the frame layout (0 to 3). The last style in the list is the one read and written.
    auto position = [this](int32_t mask) {
        if (m_branches.empty() || m_lstyles.empty())
            return QXInspectorValue(4);
        return QXInspectorValue(int64_t(m_lstyles.back()->branchPicturePosition() & mask));
    };
    auto setPosition = [this](int32_t keep) {
        return [this, keep](const QXInspectorValue& value) {
            if (m_lstyles.empty() || isLoading())
                return;
            auto& style = *m_lstyles.back();
            // Keeps the bits of the other choice: with 9 stored, which is Right with layout 1,
            // choosing Bottom gives 12 | (9 & 3) = 13. The new value must stay within its own
            // bits, since it is not masked here.
            style.setBranchPicturePosition(int32_t(value.integerValue()) | (style.branchPicturePosition() & keep));
        };
    };
    // A key reads with its own mask and is given the other mask as the bits to keep, so 12 pairs
    // with 3 and 3 with 12.
    addKey("picturePosition", [position] { return position(12); }, setPosition(3));
    addKey("pictureFrameLayout", [position] { return position(3); }, setPosition(12));
    addKey("isEditable", [] { return QXInspectorValue(true); });
}

// The keys added here draw on three sources: branch values through m_branches, task flags through
// m_tasks, and bar styles through either the layout context or the styles cached per task. The
// last two have nothing to show unless the time scale is 6.
void QXBranchInspector::addTaskKeys() {
    QXAddListKey(*this, "priority", &m_branches, QXGetter<QXBranchNode, int64_t>("priority", &QXBranchNode::priority),
                 QXSetter<QXBranchNode, int64_t>("setPriority:", &QXBranchNode::setPriority));
    addKey(
        "completion",
        [this] {
            // With time scale 5 the last branch speaks for the selection, in steps of ten.
            // Otherwise the value is read from all the branches, unrounded.
            if (isTaskDocument()) {
                if (m_branches.empty())
                    return QXInspectorValue::notApplicable();
                // Rounded to a multiple of 10, halves to even.
                const int saved = std::fegetround();
                std::fesetround(FE_TONEAREST);
                // A value of 47 becomes 4.7, rounds to 5 and shows as 50. A value of 45 becomes
                // 4.5 and goes to the even 4, so it shows as 40, while 55 goes to 6 and shows as
                // 60.
                const double tens = std::nearbyint(double(m_branches.back()->complete()) * 0.1);
                // nearbyint follows the thread's rounding mode, so the mode found on entry is put
                // back for the rest of the program.
                std::fesetround(saved);
                return QXInspectorValue(int64_t(tens) * 10);
            }
            return mixedAttributeForObjects(&m_branches,
                                            QXGetter<QXBranchNode, int64_t>("complete", &QXBranchNode::complete));
        },
        [this](const QXInspectorValue& value) {
            setAttributeForObjects(m_branches, QXSetter<QXBranchNode, int64_t>("setComplete:", &QXBranchNode::setComplete),
                                   value);
        });
    // Returns the working time by value, and callers hand on a pointer to their own local copy,
    // which is good until their lambda returns. Without a project they pass null.
    auto workingTime = [this]() -> std::optional<QXProjectWorkingTime> {
        auto* document = controller() ? controller()->documentNode() : nullptr;
        auto project = document ? document->project() : nullptr;
        return project ? std::optional(project->workingTime()) : std::nullopt;
    };
    addKey(
        "duration",
        [this, workingTime] {
            if (m_branches.empty())
                return QXInspectorValue(std::string());
            // The first branch speaks for the selection, and both the number and the text use that
            // branch's own unit.
            auto& first = *m_branches.front();
            const int32_t format = first.durationFormat();
            auto time = workingTime();
            const double value =
                QXTimeSpanFormatter::valueForDuration(first.duration(), format, time ? &*time : nullptr);
            return QXInspectorValue(QXTimeSpanFormatter::stringForDuration(value, format));
        },
        [this, workingTime](const QXInspectorValue& text) {
            if (m_branches.empty() || isLoading())
                return;
            double value = 0;
            // The typed text supplies both the number and the unit. The duration is worked out
            // before anything is written, so the change of format below can't affect it.
            const int32_t format = QXTimeSpanFormatter::formatForString(text.stringValue(), &value);
            auto time = workingTime();
            const double seconds = QXTimeSpanFormatter::durationForValue(value, format, time ? &*time : nullptr);
            if (format != m_branches.front()->durationFormat())
                setAttributeForObjects(
                    m_branches, QXSetter<QXBranchNode, int32_t>("setDurationFormat:", &QXBranchNode::setDurationFormat),
                    QXInspectorValue(format));
            setAttributeForObjects(m_branches, QXSetter<QXBranchNode, double>("setDuration:", &QXBranchNode::setDuration),
                                   QXInspectorValue(seconds));
        });
    addKey(
        "durationFormat",
        [this] {
            // The menu works in scales, from 0 for minutes to 4 for months, while the branch
            // stores a format; scaleForFormat and formatForScale convert between the two. Without
            // a selection the menu shows 2, Days.
            if (m_branches.empty())
                return QXInspectorValue(2);
            return QXInspectorValue(int64_t(QXTimeSpanFormatter::scaleForFormat(m_branches.front()->durationFormat())));
        },
        [this, workingTime](const QXInspectorValue& unit) {
            if (m_branches.empty() || isLoading())
                return;
            auto& first = *m_branches.front();
            const int32_t newFormat = QXTimeSpanFormatter::formatForScale(int32_t(unit.integerValue()), false, false);
            const int32_t oldFormat = first.durationFormat();
            // Choosing the first branch's present unit again writes nothing, so the other branches
            // keep their durations too.
            if (newFormat == oldFormat)
                return;
            auto time = workingTime();
            const auto* project = time ? &*time : nullptr;
            // The same number in the new unit: 5 days become 5 weeks.
            const double number = QXTimeSpanFormatter::valueForDuration(first.duration(), oldFormat, project);
            // Both conversions come before the writes, since the number depends on the old
            // duration and the old unit. The first branch's number then goes to all the selected
            // branches.
            const double seconds = QXTimeSpanFormatter::durationForValue(number, newFormat, project);
            setAttributeForObjects(
                m_branches, QXSetter<QXBranchNode, int32_t>("setDurationFormat:", &QXBranchNode::setDurationFormat),
                QXInspectorValue(newFormat));
            setAttributeForObjects(m_branches, QXSetter<QXBranchNode, double>("setDuration:", &QXBranchNode::setDuration),
                                   QXInspectorValue(seconds));
        });
    addKey("canChangeDuration", [this] {
        // Outside time scale 6 a duration is free to edit. Within it the last branch decides, and
        // an empty selection allows no change.
        if (!isProjectDocument())
            return QXInspectorValue(true);
        return QXInspectorValue(!m_branches.empty() && m_branches.back()->canChangeDuration());
    });
    QXAddListKey(*this, "isActiveTask", &m_tasks, QXGetter<QXTaskNode, bool>("active", &QXTaskNode::active),
                 QXSetter<QXTaskNode, bool>("setActive:", &QXTaskNode::setActive));
    QXAddListKey(*this, "isHiddenTask", &m_tasks, QXGetter<QXTaskNode, bool>("hidden", &QXTaskNode::hidden),
                 QXSetter<QXTaskNode, bool>("setHidden:", &QXTaskNode::setHidden));

    // Task bar styles through the layout context's style of each task, by its kind.
    auto taskColor = [this](const char* key, TaskProperty<Color> get, TaskSetter<Color, const Color&> set) {
        // Reading takes the first task and its kind. Writing picks the property by each task's own
        // kind, so one colour given to a summary and a standard task lands in the summary colour
        // of the one and the standard colour of the other.
        addKey(
            key,
            [this, get] {
                if (m_tasks.empty())
                    return QXInspectorValue();
                auto style = contextStyle(m_tasks.front().get());
                auto color = style ? get.get(*style, kindOf(*m_tasks.front())) : std::nullopt;
                return color ? QXInspectorValue(*color) : QXInspectorValue();
            },
            [this, set](const QXInspectorValue& value) {
                // A value that arrives while the interface is loading is not user input and must
                // not reach the styles.
                if (isLoading())
                    return;
                for (const auto& task : m_tasks)
                    if (auto style = contextStyle(task.get()))
                        set.set(*style, kindOf(*task), value.colorValue());
            });
    };
    taskColor("taskFillColor",
              {&QXStyleNode::taskSummaryFillColor, &QXStyleNode::taskMilestoneFillColor,
               &QXStyleNode::taskStandardFillColor},
              {&QXStyleNode::setTaskSummaryFillColor, &QXStyleNode::setTaskMilestoneFillColor,
               &QXStyleNode::setTaskStandardFillColor});
    taskColor("taskFillAltColor",
              {&QXStyleNode::taskSummaryFillColorAlt, &QXStyleNode::taskMilestoneFillColorAlt,
               &QXStyleNode::taskStandardFillColorAlt},
              {&QXStyleNode::setTaskSummaryFillColorAlt, &QXStyleNode::setTaskMilestoneFillColorAlt,
               &QXStyleNode::setTaskStandardFillColorAlt});
    taskColor("taskBorderColor",
              {&QXStyleNode::taskSummaryBorderColor, &QXStyleNode::taskMilestoneBorderColor,
               &QXStyleNode::taskStandardBorderColor},
              {&QXStyleNode::setTaskSummaryBorderColor, &QXStyleNode::setTaskMilestoneBorderColor,
               &QXStyleNode::setTaskStandardBorderColor});
    const TaskProperty<float> borderWidth{&QXStyleNode::taskSummaryBorderWidth, &QXStyleNode::taskMilestoneBorderWidth,
                                          &QXStyleNode::taskStandardBorderWidth};
    const TaskSetter<float, float> setBorderWidth{&QXStyleNode::setTaskSummaryBorderWidth,
                                                  &QXStyleNode::setTaskMilestoneBorderWidth,
                                                  &QXStyleNode::setTaskStandardBorderWidth};
    // Follows the same rule as the task colours: shown from the first task, written to the
    // property of each task's kind.
    addKey(
        "taskBorderWidth",
        [this, borderWidth] {
            auto style = m_tasks.empty() ? nullptr : contextStyle(m_tasks.front().get());
            return style ? QXInspectorValue(borderWidth.get(*style, kindOf(*m_tasks.front()))) : QXInspectorValue();
        },
        [this, setBorderWidth](const QXInspectorValue& value) {
            if (isLoading())
                return;
            for (const auto& task : m_tasks)
                if (auto style = contextStyle(task.get()))
                    setBorderWidth.set(*style, kindOf(*task), value.floatValue());
        });
    // For colours that have one property for all kinds of task, so no kind is looked up. The
    // styles are collected first and then written together through setAttributeForObjects.
    auto sharedColor = [this](const char* key, Color (QXStyleNode::*get)() const, void (QXStyleNode::*set)(const Color&)) {
        addKey(
            key,
            [this, get] {
                auto style = m_tasks.empty() ? nullptr : contextStyle(m_tasks.front().get());
                auto color = style ? ((*style).*get)() : std::nullopt;
                return color ? QXInspectorValue(*color) : QXInspectorValue();
            },
            [this, set](const QXInspectorValue& value) {
                std::vector<std::shared_ptr<QXStyleNode>> styles;
                for (const auto& task : m_tasks)
                    if (auto style = contextStyle(task.get()))
                        styles.push_back(style);
                setAttributeForObjects(styles,
                                       QXSetter<QXStyleNode, Color>("set", [set](QXStyleNode& s, Color c) { (s.*set)(c); }),
                                       value);
            });
    };
    sharedColor("taskTextColor", &QXStyleNode::taskTextColor, &QXStyleNode::setTaskTextColor);
    sharedColor("taskResourcesColor", &QXStyleNode::taskResourceColor, &QXStyleNode::setTaskResourceColor);
    const TaskProperty<int32_t> fillType{&QXStyleNode::taskSummaryFillType, &QXStyleNode::taskMilestoneFillType,
                                         &QXStyleNode::taskStandardFillType};
    const TaskSetter<int32_t, int32_t> setFillType{&QXStyleNode::setTaskSummaryFillType,
                                                   &QXStyleNode::setTaskMilestoneFillType,
                                                   &QXStyleNode::setTaskStandardFillType};
    const TaskProperty<int32_t> fillMode{&QXStyleNode::taskSummaryFillMode, &QXStyleNode::taskMilestoneFillMode,
                                         &QXStyleNode::taskStandardFillMode};
    const TaskSetter<int32_t, int32_t> setFillMode{&QXStyleNode::setTaskSummaryFillMode,
                                                   &QXStyleNode::setTaskMilestoneFillMode,
                                                   &QXStyleNode::setTaskStandardFillMode};
    // The names cross here: this key works on the style's fill type (none, solid, gradient or
    // hatch), and taskHatchPattern below on its fill mode. Both use the style cached from the
    // layout's sheet, not the context's style as the colours do.
    addKey(
        "taskFillMode",
        [this, fillType] {
            auto* style = m_tasks.empty() ? nullptr : taskLayoutStyle(m_tasks.front());
            // Without a task or a cached style the 0 selects No Fill.
            return QXInspectorValue(int64_t(style ? fillType.get(*style, kindOf(*m_tasks.front())) : 0));
        },
        [this, setFillType](const QXInspectorValue& value) {
            if (isLoading())
                return;
            for (const auto& task : m_tasks)
                if (auto* style = taskLayoutStyle(task))
                    setFillType.set(*style, kindOf(*task), int32_t(value.integerValue()));
            postUpdateControls();
        });
    addKey(
        "taskHatchPattern",
        [this, fillMode] {
            auto* style = m_tasks.empty() ? nullptr : taskLayoutStyle(m_tasks.front());
            // The -1 matches no hatch item, as their tags start at 0.
            return QXInspectorValue(int64_t(style ? fillMode.get(*style, kindOf(*m_tasks.front())) : -1));
        },
        [this, setFillMode](const QXInspectorValue& value) {
            if (isLoading())
                return;
            for (const auto& task : m_tasks)
                if (auto* style = taskLayoutStyle(task))
                    setFillMode.set(*style, kindOf(*task), int32_t(value.integerValue()));
        });
}

// Styles with different frame types count as framed, because at least one of them must then be
// other than 0, and the frame controls stay within reach for a mixed selection. Nil and the other
// markers count as unframed.
bool QXBranchInspector::branchHasFrame() const {
    auto value = mixedAttributeForObjects(&m_lstyles,
                                          QXGetter<QXStyleNode, int32_t>("branchFrameType", &QXStyleNode::branchFrameType));
    if (value.marker() == QXInspectorValue::Marker::MultipleValues)
        return true;
    if (value.isMarker() || value.isNil())
        return false;
    return value.integerValue() != 0;
}

// The -1 means that there is no single type, as in a mixed selection. Callers compare with 0 and
// 2, so -1 leads to the full shadow section and to the titles Blur and Distance.
int64_t QXBranchInspector::branchShadowType() const {
    auto value = mixedAttributeForObjects(
        &m_lstyles, QXGetter<QXStyleNode, int32_t>("branchShadowType", &QXStyleNode::branchShadowType));
    return value.holds<int64_t>() ? value.integerValue() : -1;
}

// A mixed selection reads as having no boundary, which keeps the boundary's fill and line sections
// out of the view until the switch is on for all the styles.
bool QXBranchInspector::readHasBoundary() const {
    auto value =
        mixedAttributeForObjects(&m_lstyles, QXGetter<QXStyleNode, bool>("boundaryShow", &QXStyleNode::boundaryShow));
    return value.holds<bool>() && value.boolValue();
}

// ---- Fonts ----

std::optional<platform::Font> QXBranchInspector::branchTitleFont() const {
    // The last branch speaks for the selection, through its style in the layout context. Helvetica
    // 20 stands in when there is no style or the style names no font.
    if (m_branches.empty())
        return std::nullopt;
    auto style = contextStyle(m_branches.back().get());
    auto font = style ? style->branchTextFont() : std::nullopt;
    if (!font)
        font = platform::Font::withName("Helvetica", 20);
    return font;
}

// The font travels in the lambda's capture; the string value is a filler that the setter ignores.
// The write goes to the cached layout styles, not through the context that branchTitleFont reads.
void QXBranchInspector::setBranchTitleFont(const platform::Font& font) {
    setAttributeForObjects(m_lstyles,
                           QXSetter<QXStyleNode, std::string>(
                               "setBranchTextFont:", [font](QXStyleNode& s, std::string) { s.setBranchTextFont(font); }),
                           QXInspectorValue(std::string()));
}

// ---- Interface ----

void QXBranchInspector::loadInterface() {
    // The sections are built once and then reused by inspectorView and barViews, which both call
    // this first.
    if (m_loaded)
        return;
    m_loaded = true;
    // Setters that test isLoading() drop their values while the controls are being made. The flag
    // has to be cleared at the end, or those keys would stay unable to write.
    setLoading(true);
    // The tags equal the style's fill type and also the digit in the section names: type 2,
    // Gradient, goes with "_frameFillSet2View". A new fill type needs all three changed together.
    auto fills = [](platform::Control& popUp) {
        QXInspectorSections::addItems(popUp, {{"No Fill", 0}, {"Solid", 1}, {"Gradient", 2}, {"Hatch", 3}});
    };
    auto gradients = [](platform::Control& popUp) {
        QXInspectorSections::addItems(popUp, {{"Horizontal", 1}, {"Vertical", 2}, {"Diagonal", 3}});
    };
    auto hatches = [](platform::Control& popUp) {
        const auto& names = hatchPatternList();
        // A hatch is stored as its index in the pattern list, so reordering that list would change
        // which name a stored number shows. The cast requires a pop-up button, so this helper must
        // be given just controls of that class.
        for (size_t i = 0; i < names.size(); ++i) {
            auto& button = static_cast<platform::PopUpButton&>(popUp);
            button.addItemWithTitle(names[i]);
            button.lastItem()->setTag(int64_t(i));
        }
    };
    // Date and token fields take the inspector itself as their target, which requires it to be
    // owned by a shared_ptr by now.
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());

    auto styles = m_sections.make("_stylesViewNEW");
    QXInspectorSections::addItems(*m_sections.bind(*styles, "Alignment", "branchTextAlignment", Kind::Tag),
                                  {{"Left", 0}, {"Right", 1}, {"Centre", 2}, {"Justified", 3}});
    m_sections.bind(*styles, "Text colour", "branchTextFgColor", Kind::Color);
    m_sections.bind(*styles, "Text background", "branchTextBgColor", Kind::Color);
    auto font = m_sections.make("_fontViewNEW");
    m_fonts.addToSection(*font, self);
    auto frame = m_sections.make("_frameViewNEW");
    m_sections.bind(*frame, "Frame colour", "branchFrameColor", Kind::Color);
    // Gets no controls: inspectorView adds this section in place of the frame sections when the
    // selection has no frame.
    m_sections.make("_frameNoBorderViewNEW");
    auto frameFill = m_sections.make("_frameFillView");
    fills(*m_sections.bind(*frameFill, "Fill", "branchFillMode", Kind::Tag));
    auto fill1 = m_sections.make("_frameFillSet1View");
    m_sections.bind(*fill1, "Colour", "branchFrameFillColor1", Kind::Color);
    // The three fill sets have controls of their own but share keys, so colour 1 picked for a
    // solid fill is still there after a change to a gradient.
    auto fill2 = m_sections.make("_frameFillSet2View");
    m_sections.bind(*fill2, "Colour", "branchFrameFillColor1", Kind::Color);
    m_sections.bind(*fill2, "Second colour", "branchFrameFillColor2", Kind::Color);
    gradients(*m_sections.bind(*fill2, "Direction", "branchGradientPattern", Kind::Tag));
    m_sections.button(*fill2, "Swap Colours", "swapBranchColors:");
    auto fill3 = m_sections.make("_frameFillSet3View");
    m_sections.bind(*fill3, "Foreground", "branchFrameFillColor1", Kind::Color);
    m_sections.bind(*fill3, "Background", "branchFrameFillColor2", Kind::Color);
    hatches(*m_sections.bind(*fill3, "Hatch", "branchHatchPattern", Kind::Tag));
    // Both sections hold the shadow menu. The second one has the menu alone, and inspectorView
    // picks it for shadow type 0, so the fields go away while the menu stays to turn the shadow on
    // again.
    for (const char* name : {"_shadowViewNEW", "_shadowViewNEWnone"}) {
        auto shadow = m_sections.make(name);
        QXInspectorSections::addItems(*m_sections.bind(*shadow, "Shadow", "branchShadowType", Kind::Tag),
                                      {{"No Shadow", 0}, {"Drop Shadow", 1}, {"Spot Shadow", 2}});
        if (name == std::string("_shadowViewNEW")) {
            m_sections.bind(*shadow, "Shadow colour", "branchFrameShadowColor", Kind::Color);
            // The two titles are bound to keys because their wording depends on the shadow type.
            m_sections.bind(*shadow, "", "branchFrameShadowTitle1", Kind::Title);
            m_sections.bind(*shadow, "", "branchFrameShadowWidth", Kind::Text);
            m_sections.bind(*shadow, "", "branchFrameShadowTitle2", Kind::Title);
            m_sections.bind(*shadow, "", "branchFrameShadowOffset", Kind::Text);
            m_sections.bind(*shadow, "Angle", "branchFrameShadowAngle", Kind::Text);
        }
    }
    auto line = m_sections.make("_branchLineViewNEW");
    m_sections.bind(*line, "Line colour", "branchLineColor", Kind::Color);
    m_sections.bind(*line, "Line width", "branchLineWidth", Kind::Text);
    auto boundarySwitch = m_sections.make("_boundarySwitchView");
    m_sections.bind(*boundarySwitch, "Boundary", "branchBoundaryShow", Kind::Check);
    auto boundaryFill = m_sections.make("_boundaryFillView");
    fills(*m_sections.bind(*boundaryFill, "Fill", "boundaryFillMode", Kind::Tag));
    auto boundary1 = m_sections.make("_boundaryFillSet1View");
    m_sections.bind(*boundary1, "Colour", "boundaryFillColor", Kind::Color);
    auto boundary2 = m_sections.make("_boundaryFillSet2View");
    m_sections.bind(*boundary2, "Colour", "boundaryFillColor", Kind::Color);
    m_sections.bind(*boundary2, "Second colour", "boundaryFillColor2", Kind::Color);
    m_sections.button(*boundary2, "Swap Colours", "swapBoundaryColors:");
    auto boundary3 = m_sections.make("_boundaryFillSet3View");
    m_sections.bind(*boundary3, "Foreground", "boundaryFillColor", Kind::Color);
    m_sections.bind(*boundary3, "Background", "boundaryFillColor2", Kind::Color);
    hatches(*m_sections.bind(*boundary3, "Hatch", "boundaryHatchPattern", Kind::Tag));
    auto boundaryLine = m_sections.make("_boundaryLineView");
    m_sections.bind(*boundaryLine, "Line colour", "boundaryLineColor", Kind::Color);
    m_sections.bind(*boundaryLine, "Line width", "boundaryLineWidth", Kind::Text);
    QXInspectorSections::addItems(*m_sections.bind(*boundaryLine, "Dash", "boundaryLineStyle", Kind::Tag),
                                  {{"Solid", 0}, {"Dashed", 1}, {"Dotted", 2}});
    m_sections.bind(*boundaryLine, "Roundness", "boundaryLineRoundness", Kind::Text);

    auto options = m_sections.make("_optionsViewNEW");
    m_sections.bind(*options, "Title", "branchTitle", Kind::Text);
    m_sections.bind(*options, "Include in export", "branchIncludeInExport", Kind::Check);
    // The tags are the values left by mask 12 in the picturePosition key, hence the steps of 4.
    QXInspectorSections::addItems(*m_sections.bind(*options, "Picture position", "picturePosition", Kind::Tag),
                                  {{"Left", 0}, {"Top", 4}, {"Right", 8}, {"Bottom", 12}});

    auto timeinfo = m_sections.make("_timeinfoViewNEW");
    for (int i = 0; i < 2; ++i) {
        // The section's present height is where the next row goes, and setFrameSize at the end of
        // the pass grows the section by that row. Without that step the End row would land on the
        // Begin row.
        const double y = timeinfo->frame().height();
        auto label = platform::TextField::labelWithString(platform::localizedString(i == 0 ? "Begin" : "End"));
        const auto row = QXInspectorSections::rowAt(y, label.get());
        label->setFrame(row.label);
        auto field = std::make_shared<HSDateTimeField>(row.control);
        field->setAccessibilityLabel(label->stringValue());
        field->setAlignment(platform::TextAlignment::Right);
        field->setAction(i == 0 ? "beginDateAction:" : "endDateAction:");
        field->setTarget(self);
        // The picker reports to the inspector when editing begins and ends, which is where the
        // end-of-day option is handled.
        field->setPickerDelegate(this);
        timeinfo->addSubview(label);
        timeinfo->addSubview(field);
        timeinfo->setFrameSize({QXInspectorSections::Width, y + row.height});
        (i == 0 ? m_beginDateField : m_endDateField) = field;
    }
    auto duration = m_sections.make("_durationViewNEW");
    m_sections.bind(*duration, "Duration", "duration", Kind::Text);
    // The tags are scales, which the durationFormat key turns into stored formats and back.
    QXInspectorSections::addItems(*m_sections.bind(*duration, "Unit", "durationFormat", Kind::Tag),
                                  {{"Minutes", 0}, {"Hours", 1}, {"Days", 2}, {"Weeks", 3}, {"Months", 4}});
    auto project = m_sections.make("_projectViewNEW");
    m_sections.bind(*project, "Completion", "completion", Kind::Text);
    m_sections.bind(*project, "Priority", "priority", Kind::Text);
    m_sections.bind(*project, "Active", "isActiveTask", Kind::Check);
    m_sections.bind(*project, "Hidden", "isHiddenTask", Kind::Check);
    auto task = m_sections.make("_taskViewNEW");
    m_sections.bind(*task, "Completion", "completion", Kind::Text);
    m_sections.bind(*task, "Priority", "priority", Kind::Text);
    // Each of the two sections needs a token field of its own, since a view has a single parent.
    // updateDateFields fills the one that belongs to the document's time scale.
    for (auto* section : {project.get(), task.get()}) {
        const double y = section->frame().height();
        const auto row = QXInspectorSections::rowAt(y, nullptr);
        auto field = std::make_shared<platform::TokenField>(row.check);
        field->setTokenDelegate(this);
        field->setAction("resourcesAction:");
        field->setTarget(self);
        section->addSubview(field);
        section->setFrameSize({QXInspectorSections::Width, y + row.height});
        (section == project.get() ? m_resourcesPMField : m_resourcesField) = field;
    }
    m_sections.make("_outlineView");
    auto taskBar = m_sections.make("_taskBarViewNEW");
    m_sections.bind(*taskBar, "Border colour", "taskBorderColor", Kind::Color);
    m_sections.bind(*taskBar, "Border width", "taskBorderWidth", Kind::Text);
    m_sections.bind(*taskBar, "Text colour", "taskTextColor", Kind::Color);
    m_sections.bind(*taskBar, "Resources colour", "taskResourcesColor", Kind::Color);
    // The task fill sets follow the same numbering from 1 to 3 as the branch ones, as
    // inspectorView makes their names from the fill type too.
    auto taskFill = m_sections.make("_taskFillView");
    fills(*m_sections.bind(*taskFill, "Fill", "taskFillMode", Kind::Tag));
    auto taskFill1 = m_sections.make("_taskFillSet1View");
    m_sections.bind(*taskFill1, "Colour", "taskFillColor", Kind::Color);
    auto taskFill2 = m_sections.make("_taskFillSet2View");
    m_sections.bind(*taskFill2, "Colour", "taskFillColor", Kind::Color);
    m_sections.bind(*taskFill2, "Second colour", "taskFillAltColor", Kind::Color);
    m_sections.button(*taskFill2, "Swap Colours", "swapTaskColors:");
    auto taskFill3 = m_sections.make("_taskFillSet3View");
    m_sections.bind(*taskFill3, "Foreground", "taskFillColor", Kind::Color);
    m_sections.bind(*taskFill3, "Background", "taskFillAltColor", Kind::Color);
    hatches(*m_sections.bind(*taskFill3, "Hatch", "taskHatchPattern", Kind::Tag));
    auto comment = m_sections.make("_commentViewNEW");
    m_sections.bind(*comment, "Comment", "branchComment", Kind::Text);

    // The bars are bound to the same keys as the full sections, so both act on the same styles.
    // barViews chooses between them.
    m_sections.colorBar("_barView", {"branchFrameFillColor1", "branchLineColor", "branchTextFgColor"});
    m_sections.colorBar("_barBoundaryView", {"boundaryFillColor", "boundaryLineColor"});
    m_sections.colorBar("_barTaskView", {"taskFillColor", "taskBorderColor"});
    auto exportBar = m_sections.makeBar("_barExportView");
    m_sections.bind(*exportBar, "Include in export", "branchIncludeInExport", Kind::Check);
    setLoading(false);
}

bool QXBranchInspector::isApplicable() {
    const int64_t type = activeInspectorType();
    return (type == 0 || type == 2 || type == 100) && !m_branches.empty();
}

// Layout 7 speaks of a task whatever the inspector type. "Root Branch" needs type 100 and exactly
// one branch, so a root selected together with others is called "Branch".
std::string QXBranchInspector::inspectorTitle() {
    if (controller() && controller()->documentLayout() == 7)
        return platform::localizedString("Task");
    if (activeInspectorType() == 100 && m_hasRootBranches && m_branches.size() == 1)
        return platform::localizedString("Root Branch");
    return platform::localizedString("Branch");
}

// Asks the selection and not m_branches, so the answer does not depend on the lists having been
// filled.
bool QXBranchInspector::isApplicableForBar() {
    return selection() && selection()->isBranches();
}

std::vector<std::shared_ptr<platform::View>> QXBranchInspector::barViews() {
    // Sections exist once the interface is loaded, so this comes before the lookups below.
    loadInterface();
    const int layout = controller() ? controller()->documentLayout() : 0;
    std::vector<std::shared_ptr<platform::View>> views;
    if (layout == 7) {
        views.push_back(m_sections.section("_barTaskView"));
    } else {
        views.push_back(m_sections.section("_barView"));
        // Boundary colours are left out in layout 3 and as soon as one root branch is among the
        // selected ones.
        if (layout != 3 && !m_hasRootBranches)
            views.push_back(m_sections.section("_barBoundaryView"));
    }
    views.push_back(m_sections.section("_barExportView"));
    return views;
}

std::shared_ptr<QXPictureInspector> QXBranchInspector::pictureInspector() {
    // Made on first need with the window and selection of that moment. Later changes reach it
    // through selectionWillChange and selectionDidChange.
    if (!m_pictureInspector) {
        m_pictureInspector = std::make_shared<QXPictureInspector>();
        m_pictureInspector->setController(controller());
        m_pictureInspector->setSelection(selection());
    }
    return m_pictureInspector;
}

std::shared_ptr<platform::View> QXBranchInspector::inspectorView() {
    loadInterface();
    if (!m_containerView)
        m_containerView = std::make_shared<QXInspectorView>(platform::Rect{0, 0, 100, 100});
    // The container is kept and refilled on each call. The order of the add calls below is the
    // order of its subviews.
    QXRemoveSubviews(*m_containerView);
    m_containerView->setNewLook(true);
    auto* window = controller();
    auto* document = window ? window->documentNode() : nullptr;
    const int layout = window ? window->documentLayout() : 0;
    const int32_t timeScale = document ? document->timeScaleType() : 0;
    const int64_t type = activeInspectorType();
    const bool styleTemplate = window && window->isStyleTemplate();
    // A name for which there is no section is passed over.
    auto add = [this](const std::string& name) {
        if (auto section = m_sections.section(name))
            m_containerView->addSubview(section);
    };
    // Time scale 6 brings the duration and project sections, 5 the shorter task section, and other
    // scales neither.
    auto addTaskSections = [&] {
        if (timeScale == 6) {
            add("_durationViewNEW");
            add("_projectViewNEW");
        } else if (timeScale == 5) {
            add("_taskViewNEW");
        }
    };
    // Turns a fill type into a section name: 2 with the prefix "_frameFillSet" gives
    // "_frameFillSet2View". No fill, a mixed selection or a number outside 1 to 3 gives an empty
    // name.
    auto fillSet = [](const QXInspectorValue& value, const std::string& prefix) -> std::string {
        if (!value.holds<int64_t>())
            return {};
        const int64_t fill = value.integerValue();
        return fill >= 1 && fill <= 3 ? prefix + std::to_string(fill) + "View" : std::string();
    };

    if (layout == 7) {
        if (type == 0)
            add("_timeinfoViewNEW");
        if (type == 2) {
            auto branches = selection() ? selection()->allBranches() : std::vector<std::shared_ptr<QXBranchNode>>{};
            // The first branch's task stands for the whole selection in this tab: its kind chooses
            // both the shapes and the fill set.
            std::shared_ptr<QXNode> task = branches.empty() ? nullptr : branches.front()->task();
            // Remembered so that selectionDidChange can tell whether the next selection needs
            // other shapes. The window can't be null in this branch, as layout 7 was read from it.
            m_shownTaskShapes = taskShapesWanted();
            if (m_shownTaskShapes >= 0)
                if (auto* shapes = window->taskShapesControllerForSum(m_shownTaskShapes == 1, "Shapes"))
                    m_containerView->addSubview(shapes->view());
            add("_taskBarViewNEW");
            add("_taskFillView");
            // Relies on the styles cached by selectionDidChange. Without a cached layout style no
            // fill set is added.
            if (auto* style = task ? taskLayoutStyle(task) : nullptr) {
                const TaskKind kind = kindOf(*task);
                const int32_t fill = kind == TaskKind::Summary    ? style->taskSummaryFillType()
                                     : kind == TaskKind::Standard ? style->taskStandardFillType()
                                                                  : style->taskMilestoneFillType();
                if (fill >= 1 && fill <= 3)
                    add("_taskFillSet" + std::to_string(fill) + "View");
            }
        }
        if (type == 0) {
            // Layout 7 is expected to come with time scale 6 alone; the sections are still chosen
            // by the actual scale.
            if (timeScale != 6)
                platform::assertionFailure("Should not be possible");
            addTaskSections();
        }
    } else if (layout == 3) {
        // Layout 3 has sections of its own for type 0 alone. Picture sections and the comment can
        // still follow further down.
        if (type == 0) {
            add("_timeinfoViewNEW");
            add("_outlineView");
            addTaskSections();
        }
    } else {
        if (type == 2) {
            if (auto* shapes = window ? window->branchStylesControllerForRoot(m_hasRootBranches, "Shapes") : nullptr)
                m_containerView->addSubview(shapes->view());
            add("_stylesViewNEW");
            add("_fontViewNEW");
            if (branchHasFrame()) {
                add("_frameViewNEW");
                add("_frameFillView");
                add(fillSet(mixedAttributeForObjects(
                                &m_lstyles, QXGetter<QXStyleNode, int32_t>("branchFillType", &QXStyleNode::branchFillType)),
                            "_frameFillSet"));
                add(branchShadowType() == 0 ? "_shadowViewNEWnone" : "_shadowViewNEW");
            } else {
                add("_frameNoBorderViewNEW");
            }
        }
        if (type == 0 && !styleTemplate)
            add("_optionsViewNEW");
        // Line and boundary sections need a selection without roots: a single root branch removes
        // them. Time and task sections are added either way for type 0, unless the window holds a
        // style template.
        if (!m_hasRootBranches) {
            if (type == 2)
                add("_branchLineViewNEW");
            if (type == 0 && !styleTemplate) {
                add("_timeinfoViewNEW");
                addTaskSections();
            }
            if (type == 2) {
                add("_boundarySwitchView");
                // Uses the cached flag, the same one that notifiedOfStyleNodeDidChangeProperty
                // compares to decide whether this view has to be built again.
                if (m_hasBoundary) {
                    add("_boundaryFillView");
                    add(fillSet(mixedAttributeForObjects(&m_lstyles, QXGetter<QXStyleNode, int32_t>(
                                                                         "boundaryFillType", &QXStyleNode::boundaryFillType)),
                                "_boundaryFillSet"));
                    add("_boundaryLineView");
                }
            }
        } else if (type == 0 && !styleTemplate) {
            add("_timeinfoViewNEW");
            addTaskSections();
        }
    }
    // Branches with pictures show the picture sections too, acting on those pictures.
    if (selection() && selection()->allPictures().size() > selection()->allFloatingPictures().size())
        if (auto pictures = pictureInspector()->inspectorView()) {
            // Works on a copy of the list, because moving a view out of its parent changes the
            // subviews being walked.
            auto subviews = pictures->subviews();
            for (const auto& view : subviews) {
                view->removeFromSuperview();
                m_containerView->addSubview(view);
            }
        }
    if (type == 0 && !styleTemplate)
        add("_commentViewNEW");
    // Laid out once, after the last section is in.
    m_containerView->tile();
    return m_containerView;
}

std::vector<std::string> QXBranchInspector::sectionNames() {
    std::vector<std::string> names;
    // Empty until inspectorView() has run. Views known to neither this inspector nor the picture
    // inspector, such as the shape choosers, are listed as "?".
    if (!m_containerView)
        return names;
    for (const auto& view : m_containerView->subviews()) {
        std::string name = m_sections.nameOf(view.get());
        if (name.empty() && m_pictureInspector)
            name = m_pictureInspector->sections().nameOf(view.get());
        names.push_back(name.empty() ? "?" : name);
    }
    return names;
}

// ---- Selection ----

void QXBranchInspector::selectionWillChange() {
    // Observing stops while the lists still hold the nodes, since observe() is given raw pointers.
    m_sections.stopObserving();
    m_branches.clear();
    m_tasks.clear();
    m_lstyles.clear();
    m_dstyles.clear();
    m_taskstyles.clear();
    m_hasRootBranches = false;
    m_hasBoundary = false;
    if (m_pictureInspector)
        m_pictureInspector->setSelection(nullptr);
}

void QXBranchInspector::selectionDidChange() {
    // The style and task lists are appended to below, so leftovers of an earlier selection would
    // be edited along with the new one.
    if (!m_branches.empty())
        platform::assertionFailure("Invalid parameter not satisfying: [_branches count] == 0");
    auto* window = controller();
    if (m_pictureInspector) {
        m_pictureInspector->setController(window);
        m_pictureInspector->setSelection(selection());
    }
    // Without a selection nothing is asked of the window (it may be closing).
    if (!window || !selection() || window->documentLayout() == 9)
        return;
    auto layout = window->layoutNode();
    if (layout)
        m_branches = selection()->allBranches();
    if (m_branches.empty())
        return;
    const bool project = isProjectDocument();
    auto layoutSheet = layout ? layout->styleSheet() : nullptr;
    auto* document = window->documentNode();
    auto documentSheet = document ? document->styleSheet() : nullptr;
    // A branch without a style adds nothing, so m_lstyles and m_dstyles can be shorter than
    // m_branches. An index into one list must not be used in another.
    for (const auto& branch : m_branches) {
        if (layoutSheet)
            if (auto style = layoutSheet->styleForNode(branch.get()))
                m_lstyles.push_back(style);
        if (documentSheet)
            if (auto style = documentSheet->styleForNode(branch.get()))
                m_dstyles.push_back(style);
        // Level 0 marks a root, and one root is enough to set the flag for the whole selection.
        if (branch->level() == 0)
            m_hasRootBranches = true;
        if (project)
            if (auto task = branch->task()) {
                // Both styles are kept under the task's id, so that taskLayoutStyle finds them
                // without asking the sheets again. Either of them can be null.
                m_tasks.push_back(task);
                TaskStyles styles;
                if (layoutSheet)
                    styles.layout = layoutSheet->styleForNode(task.get());
                if (documentSheet)
                    styles.document = documentSheet->styleForNode(task.get());
                m_taskstyles[task->uniqueId()] = styles;
            }
    }
    // Read after m_lstyles is filled and before observing starts, so that the first style notice
    // is compared with the state of this selection.
    m_hasBoundary = readHasBoundary();
    for (const auto& branch : m_branches)
        m_sections.observe(branch.get());
    for (const auto& style : m_lstyles)
        m_sections.observe(style.get());
    for (const auto& style : m_dstyles)
        m_sections.observe(style.get());
    for (const auto& task : m_tasks)
        m_sections.observe(task.get());
    for (const auto& [uid, styles] : m_taskstyles) {
        m_sections.observe(styles.layout.get());
        m_sections.observe(styles.document.get());
    }
    // The Gantt Format tab shows the shapes of the first task's kind: another kind wants the tab built again.
    if (window->documentLayout() == 7 && activeInspectorType() == 2 && taskShapesWanted() != m_shownTaskShapes)
        notifyInspectorViewUpdate();
    postUpdateControls();
}

// The result is 1 for the summary shapes, 0 for the standard ones and -1 for no chooser, which
// covers both a milestone and a missing task.
int QXBranchInspector::taskShapesWanted() const {
    auto branches = selection() ? selection()->allBranches() : std::vector<std::shared_ptr<QXBranchNode>>{};
    std::shared_ptr<QXNode> task = branches.empty() ? nullptr : branches.front()->task();
    if (!task || kindOf(*task) == TaskKind::Milestone)
        return -1;
    return kindOf(*task) == TaskKind::Summary ? 1 : 0;
}

void QXBranchInspector::updateControls() {
    // The content is taken off while the fields are set by hand, and put back at the end, when the
    // bound controls get their object again.
    m_uicontroller.setContent(nullptr);
    if (m_loaded) {
        setupTimescale();
        updateDateFields();
        // Without a branch there is no font to show, so the font controls are left as they are.
        if (!m_branches.empty())
            m_fonts.show(branchTitleFont(), false);
        markShapeChooser();
    }
    m_uicontroller.setContent(this);
}

void QXBranchInspector::markShapeChooser() {
    auto* window = controller();
    const int layout = window ? window->documentLayout() : 0;
    // The chooser is added to the view for type 2 alone, and layouts 3 and 9 have none, so there
    // is nothing to mark in the other cases.
    if (!window || m_branches.empty() || activeInspectorType() != 2 || layout == 3 || layout == 9)
        return;
    if (layout == 7) {
        // The task shapes of the first task's kind: marked when every selected task of that kind shows the shape.
        if (m_tasks.empty())
            return;
        const TaskKind kind = kindOf(*m_tasks.front());
        if (kind == TaskKind::Milestone)
            return;
        auto* shapes = window->taskShapesControllerForSum(kind == TaskKind::Summary, "Shapes");
        if (!shapes)
            return;
        // Tasks of another kind are left out, as their shapes belong to another chooser. A task
        // without cached styles goes in as null, so the list has one place for each task of this
        // kind.
        std::vector<std::shared_ptr<QXStyleNode>> styles;
        for (const auto& task : m_tasks)
            if (kindOf(*task) == kind) {
                auto found = m_taskstyles.find(task->uniqueId());
                styles.push_back(found == m_taskstyles.end() ? nullptr : found->second.layout);
            }
        shapes->markCellsShownByStyles(styles);
        return;
    }
    auto* shapes = window->branchStylesControllerForRoot(m_hasRootBranches, "Shapes");
    if (!shapes)
        return;
    // The frame type serves as the tag of a shape. Differing types pass no tag, so no one shape is
    // put forward for a mixed selection.
    const auto shape = mixedAttributeForObjects(
        &m_lstyles, QXGetter<QXStyleNode, int32_t>("branchFrameType", &QXStyleNode::branchFrameType));
    shapes->markCellsWithTag(shape.holds<int64_t>() ? std::optional<int64_t>(shape.integerValue()) : std::nullopt);
}

// Losing one selected branch drops the whole selection, as the lists and keys would otherwise go
// on editing a detached node.
void QXBranchInspector::notifiedOfNodeDetach(QXNode* node) {
    if (QXInspectorSections::contains(m_branches, node))
        setSelection(nullptr);
}

void QXBranchInspector::notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string& property) {
    // The completion names are the document's resources less those on the first branch. They are
    // thrown away here and gathered again at the next completion.
    if (property == "taskResources") {
        m_resourcesKeywords.reset();
        m_matches.clear();
    }
}

void QXBranchInspector::notifiedOfBranchNodeDidChangeProperty(QXBranchNode*, const std::string& property) {
    // A branch's own resources are left out of the completion names, so a change to them makes the
    // cached names out of date as well.
    if (property == "taskResourceReferences") {
        m_resourcesKeywords.reset();
        m_matches.clear();
    }
    postUpdateControls();
}

void QXBranchInspector::notifiedOfStyleNodeDidChangeProperty(QXStyleNode*, const std::string& property) {
    // The old value is saved before the flag is read again, since the difference between the two
    // decides on a rebuild.
    const bool hadBoundary = m_hasBoundary;
    m_hasBoundary = readHasBoundary();
    // The size test comes first because size() - 10 would wrap round for a shorter name. The
    // suffix has 10 characters, and any property whose name ends with it counts as a fill type.
    const bool fillType = property.size() >= 10 && property.compare(property.size() - 10, 10, ".fill.type") == 0;
    // These changes alter which sections belong in the view, so refreshing the controls would not
    // be enough.
    if (hadBoundary != m_hasBoundary || property == "branch.frame.shadow.type" || fillType)
        notifyInspectorViewUpdate();
    postUpdateControls();
}

// ---- Actions ----

void QXBranchInspector::swapBranchColors() {
    // Swaps within each style, so branches with different pairs keep their own two colours. Both
    // colours are read before either is written, or the first would be lost.
    for (const auto& style : m_lstyles) {
        auto first = style->branchFrameFillColor();
        auto second = style->branchFrameFillAltColor();
        style->setBranchFrameFillColor(second);
        style->setBranchFrameFillAltColor(first);
    }
}

void QXBranchInspector::swapBoundaryColors() {
    for (const auto& style : m_lstyles) {
        auto first = style->boundaryFillColor();
        auto second = style->boundaryFillAltColor();
        style->setBoundaryFillColor(second);
        style->setBoundaryFillAltColor(first);
    }
}

// Works through the keys: the pair is read from the first task and written to every selected task
// that has a style. With red and blue on the first task and green and yellow on the second, both
// end up with blue and red.
void QXBranchInspector::swapTaskColors() {
    auto first = valueForKey("taskFillColor");
    auto second = valueForKey("taskFillAltColor");
    setValueForKey(second, "taskFillColor");
    setValueForKey(first, "taskFillAltColor");
}

// ---- Dates ----

void QXBranchInspector::setupTimescale() {
    if (!m_beginDateField || !m_endDateField)
        return;
    auto* document = controller() ? controller()->documentNode() : nullptr;
    // Both fields share one format, chosen by the document's time scale, so begin and end show the
    // same amount of detail. Scale 0 is used without a document.
    const int32_t format = HSDateTimeFormatter::formatTypeForScale(document ? document->timeScaleType() : 0);
    m_beginDateField->dateCell().dateFormatter()->setFormatType(format);
    m_endDateField->dateCell().dateFormatter()->setFormatType(format);
}

void QXBranchInspector::updateDateFields() {
    if (!m_beginDateField)
        return;
    bool beginsDiffer = false, endsDiffer = false;
    std::optional<HSDateTime> begin, end;
    if (!m_branches.empty()) {
        // The first branch is the yardstick for the others. The loop below stops as soon as both
        // dates are known to differ.
        begin = m_branches.front()->beginDate();
        end = m_branches.front()->endDate();
    }
    for (const auto& branch : m_branches) {
        if (branch->beginDate() != begin)
            beginsDiffer = true;
        if (branch->endDate() != end)
            endsDiffer = true;
        if (beginsDiffer && endsDiffer)
            break;
    }
    const std::string multiple = platform::localizedString("Multiple Values");
    m_beginDateField->setEditable(beginsDiffer || !m_branches.empty());
    m_beginDateField->setPlaceholderString(beginsDiffer ? multiple : std::string());
    // Begin dates of 1 May and 3 May leave the field empty with the placeholder on view, so that
    // neither is taken for a common value.
    m_beginDateField->setDateValue(beginsDiffer || !begin ? HSFormatterValue() : HSFormatterValue(*begin));
    // An end needs a begin: when the ends agree, the field is locked until the first branch has a
    // begin date. Ends that differ keep it open, so that one date can be given to all.
    const bool endEditable = endsDiffer || (!m_branches.empty() && begin);
    m_endDateField->setEditable(endEditable);
    m_endDateField->setEnabled(endEditable);
    m_endDateField->setPlaceholderString(endsDiffer ? multiple : std::string());
    m_endDateField->setDateValue(endsDiffer || !end ? HSFormatterValue() : HSFormatterValue(*end));
    // The time scale decides which token field is on view; scales other than 5 and 6 have none to
    // fill. The tokens come from the first branch.
    auto* field = isProjectDocument() ? m_resourcesPMField.get() : isTaskDocument() ? m_resourcesField.get() : nullptr;
    if (field) {
        std::vector<std::any> tokens;
        // A token holds the shared pointer to the resource itself, the type that
        // displayStringForRepresentedObject and the resources action cast to.
        for (const auto& resource : selectedTaskResources())
            tokens.emplace_back(resource);
        field->setObjectValues(std::move(tokens));
    }
}

namespace {
// Gives no date when the field is missing or its cell holds something other than a date.
std::optional<HSDateTime> dateOf(HSDateTimeField* field) {
    if (!field)
        return std::nullopt;
    if (auto* date = std::get_if<HSDateTime>(&field->dateCell().objectValue()))
        return *date;
    return std::nullopt;
}

void resignInspectorWindow(QXInspectorController& inspector) {
    // Taking the first responder away ends editing in the field once its value has been applied.
    if (auto window = inspector.window())
        window->makeFirstResponder(nullptr);
}
} // namespace

void QXBranchInspector::beginDateAction() {
    // An emptied field gives no date, and the empty value is handed to the branches just like a
    // real one.
    auto date = dateOf(m_beginDateField.get());
    if (selection())
        for (const auto& branch : selection()->allBranches())
            branch->setBeginDate(date);
    resignInspectorWindow(*this);
}

std::optional<HSDateTime> QXBranchInspector::endOfWorkingDay(const HSDateTime& date) const {
    auto* document = controller() ? controller()->documentNode() : nullptr;
    // A project is looked up for time scale 6 alone; with another scale the date comes back as it
    // was.
    auto project = document && document->timeScaleType() == 6 ? document->project() : nullptr;
    if (!project || !date.date())
        return date;
    auto day = project->day(date, false);
    // The calendar day of the date at the end of its working time (its start without working time).
    const int64_t seconds = day && day->isWorkingDay() ? day->endWorkingSeconds() : 0;
    // Splits the seconds of the day: 63000 gives 63000 / 3600 = 17 hours, 1050 % 60 = 30 minutes
    // and 0 seconds, so 17:30:00. A day without working time gives 0 and so midnight at its start.
    return HSDateTime::withYearsMonthDayHoursMinutesSeconds(date.year(), date.month(), date.day(), seconds / 3600,
                                                            int8_t(seconds / 60 % 60), int8_t(seconds % 60));
}

void QXBranchInspector::endDateAction() {
    auto begin = dateOf(m_beginDateField.get());
    auto end = dateOf(m_endDateField.get());
    // Equal dates pass, and so does a missing one. An end before the begin is refused with an
    // alert: the field is emptied and the branches are not written to.
    if (begin && end && begin->compare(end) > 0) {
        auto alert = std::make_shared<platform::Alert>();
        alert->setAlertStyle(platform::AlertStyle::Critical);
        alert->setMessageText(platform::localizedString("The value can not be applied"));
        alert->setInformativeText(platform::localizedString("The date is invalid or out of range."));
        alert->addButtonWithTitle(platform::localizedString("OK"));
        alert->runModal();
        m_endDateField->setDateValue(HSFormatterValue());
        return;
    }
    // Only the pick that asked for the end of the working day snaps.
    if (m_snapEndDate && end)
        end = endOfWorkingDay(*end);
    // Cleared after use, so that an end date typed later is taken as it stands.
    m_snapEndDate = false;
    if (selection())
        for (const auto& branch : selection()->allBranches())
            branch->setEndDate(end);
    resignInspectorWindow(*this);
}

void QXBranchInspector::dateTimePickerWillBeginEditingForCell(HSDateTimePicker& picker, HSDateTimeCell& cell) {
    setupTimescale();
    // The cells are told apart by address. Just the end field's picker offers the option, as
    // beginDateAction does no snapping.
    picker.setShowsEndTimeOption(m_endDateField && &cell == &m_endDateField->dateCell());
}

void QXBranchInspector::dateTimePickerDidEndEditingForCell(HSDateTimePicker& picker, HSDateTimeCell&) {
    // Has to run before endDateAction, which reads this flag and then clears it.
    m_snapEndDate = picker.showsEndTimeOption();
}

// ---- Resources ----

std::vector<std::shared_ptr<QXTaskResourceNode>> QXBranchInspector::selectedTaskResources() const {
    std::vector<std::shared_ptr<QXTaskResourceNode>> resources;
    if (m_branches.empty())
        return resources;
    auto* document = controller() ? controller()->documentNode() : nullptr;
    for (const auto& reference : m_branches.front()->taskResourceReferences()) {
        // References that don't lead to a task resource are skipped, so the result can be shorter
        // than the list of references.
        auto target = reference->targetValueWithDocumentNode(document);
        if (auto* node = std::get_if<std::shared_ptr<QXNode>>(&target))
            if (auto resource = std::dynamic_pointer_cast<QXTaskResourceNode>(*node))
                resources.push_back(resource);
    }
    return resources;
}

std::vector<std::shared_ptr<QXTaskResourceNode>> QXBranchInspector::allowResources() const {
    std::vector<std::shared_ptr<QXTaskResourceNode>> allowed;
    auto* document = controller() ? controller()->documentNode() : nullptr;
    if (!document)
        return allowed;
    // The search compares pointers and not names, so two resources with the same name are told
    // apart. The document's order is kept.
    const auto selected = selectedTaskResources();
    for (const auto& resource : document->taskResources())
        if (std::find(selected.begin(), selected.end(), resource) == selected.end())
            allowed.push_back(resource);
    return allowed;
}

std::vector<std::string> QXBranchInspector::completionsForSubstring(const std::string& substring) {
    // Names are gathered on the first request and reused while typing goes on. A resource without
    // a name enters as an empty text, which just an empty substring can match.
    if (!m_resourcesKeywords) {
        m_resourcesKeywords.emplace();
        for (const auto& resource : allowResources())
            m_resourcesKeywords->push_back(resource->name().value_or(std::string()));
    }
    m_matches.clear();
    // The text must stand at the start of the name: "pa" finds "Painter" but not "Repair".
    for (const auto& name : *m_resourcesKeywords)
        if (beginsWithIgnoringCase(name, substring))
            m_matches.push_back(name);
    return m_matches;
}

std::shared_ptr<QXTaskResourceNode> QXBranchInspector::representedObjectForEditingString(const std::string& name) {
    // A name already on the first branch is returned at once, and nothing is written.
    auto selected = selectedTaskResources();
    for (const auto& resource : selected)
        if (resource->name() == name)
            return resource;
    auto* document = controller() ? controller()->documentNode() : nullptr;
    if (!document || name.empty())
        return nullptr;
    std::shared_ptr<QXTaskResourceNode> found;
    for (const auto& resource : document->taskResources())
        if (resource->name() == name) {
            found = resource;
            break;
        }
    // An unknown name makes a new resource. It joins the document before the branches refer to it,
    // since selectedTaskResources resolves references through the document.
    if (!found) {
        found = QXTaskResourceNode::taskResourceWithName(name);
        document->addTaskResource(found);
    }
    // The selected branches all get the first branch's resources plus the one found: if the first
    // has A and the second B, entering C leaves both with A and C.
    std::vector<std::shared_ptr<QXNode>> resources(selected.begin(), selected.end());
    resources.push_back(found);
    for (const auto& branch : m_branches)
        branch->setTaskReferencesForResources(resources);
    // The refresh waits until this call has handed its result back, because updateControls
    // replaces the tokens of the very field that is asking. The weak pointer allows the inspector
    // to go away in the meantime without a call on a destroyed object.
    platform::RunLoop::main().performAfterDelay(
        this,
        [weak = weak_from_this()] {
            if (auto self = std::dynamic_pointer_cast<QXBranchInspector>(weak.lock()))
                self->updateControls();
        },
        0);
    return found;
}

std::any QXBranchInspector::representedObjectForEditingString(platform::TokenField&, const std::string& text) {
    auto resource = representedObjectForEditingString(text);
    // A missing resource becomes an empty any and not one that holds a null pointer, which
    // displayStringForRepresentedObject would dereference.
    return resource ? std::any(resource) : std::any();
}

std::optional<std::string> QXBranchInspector::displayStringForRepresentedObject(platform::TokenField&,
                                                                                const std::any& object) {
    if (auto* resource = std::any_cast<std::shared_ptr<QXTaskResourceNode>>(&object))
        return (*resource)->name().value_or(std::string());
    return std::nullopt;
}

void QXBranchInspector::resourcesDidEndEditing(const std::vector<std::shared_ptr<QXTaskResourceNode>>& resources) {
    // The comparison covers identity and order, so a reordered list is written and an unchanged
    // one is not. Ending an edit without a change therefore leaves the other branches with their
    // own resources.
    if (resources == selectedTaskResources())
        return;
    // A vector of derived pointers does not convert to one of base pointers, so the list is copied
    // into the type the branches take.
    std::vector<std::shared_ptr<QXNode>> nodes(resources.begin(), resources.end());
    for (const auto& branch : m_branches)
        branch->setTaskReferencesForResources(nodes);
}

// Unlike updateDateFields, this gives the task section's field for any time scale other than 6.
// Both fields are null until loadInterface has run.
platform::TokenField* QXBranchInspector::resourcesField() const {
    return isProjectDocument() ? m_resourcesPMField.get() : m_resourcesField.get();
}

std::string QXBranchInspector::completedCompletionString(const std::string& text) {
    // Adds the sign just when it is missing: "50" becomes "50%", and "50%" stays as it is.
    return !text.empty() && text.back() == '%' ? text : text + "%";
}
