#include "inspectors/QXMindMapInspector.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXTimelineCell.h"
#include "gantt/QXGanttScaleController.h"
#include "gantt/QXGanttScrollView.h"
#include "gantt/QXGanttView.h"
#include "inspectors/QXCollectionInspector.h"
#include "inspectors/QXInspectorSections.h"
#include "inspectors/QXInspectorView.h"
#include "inspectors/QXWindowSlots.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "project/QXProjectNode.h"
#include "utilities/HSDateTimePicker.h"

#include <chrono>

namespace {

using Kind = QXObjectController::Kind;

bool isMapLayout(int layout) {
    return layout == 0 || layout == 1 || layout == 2 || layout == 5 || layout == 6;
}

std::string layoutTitle(int layout) {
    switch (layout) {
    case 0:
        return "Mind Map View";
    case 1:
        return "Top Down View";
    case 2:
        return "Left Right View";
    case 3:
        return "Outline View";
    case 4:
        return "Timeline View";
    case 5:
        return "Top Down Vertical View";
    case 6:
        return "Right Left View";
    case 7:
        return "Gantt View";
    case 9:
        return "Print Preview";
    default:
        return "View";
    }
}

// Medium date style ("Jan 5, 2026") and short time style.
std::string mediumDateShortTime(platform::Date date) {
    using namespace std::chrono;
    const sys_seconds instant{seconds(int64_t(std::floor(date.timeIntervalSince1970())))};
    const year_month_day ymd{floor<days>(instant)};
    const auto& locale = platform::Locale::current();
    const auto& months = locale.shortMonthNames();
    const unsigned month = unsigned(ymd.month());
    std::string text = (month >= 1 && month <= months.size() ? months[month - 1] : std::to_string(month)) + " " +
                       std::to_string(unsigned(ymd.day())) + ", " + std::to_string(int(ymd.year()));
    return text + " " + locale.shortTimeString(instant);
}

std::vector<std::shared_ptr<platform::View>> viewsIn(std::initializer_list<std::shared_ptr<platform::View>> list) {
    std::vector<std::shared_ptr<platform::View>> views;
    for (const auto& view : list)
        if (view)
            views.push_back(view);
    return views;
}

} // namespace

const std::vector<std::string>& QXMindMapInspector::branchDataKeys() {
    static const std::vector<std::string> keys{"startend",   "duration",      "priority",      "completion",
                                               "resources",  "actualcost",    "remainingcost", "resourcecost",
                                               "actualwork", "remainingwork", "work"};
    return keys;
}

QXMindMapInspector::QXMindMapInspector() : m_uicontroller(*this) {
    addKeys();
    addPrintKeys();
    setActionHandler(QXObjectController::BindingAction,
                     [this](platform::UserInterfaceItem* sender) { m_uicontroller.controlDidChange(sender); });
    setActionHandler("toggleDocumentView:", [this](platform::UserInterfaceItem* sender) {
        toggleDocumentView(dynamic_cast<platform::Button*>(sender));
    });
    setActionHandler("switchMapLayout:", [this](platform::UserInterfaceItem* sender) {
        if (auto* popUp = dynamic_cast<platform::PopUpButton*>(sender); popUp && controller())
            controller()->switchToView(popUp->selectedTag());
    });
    setActionHandler("printActualSizeAction:", [this](auto*) { printActualSizeAction(); });
    setActionHandler("printScaleToFitPagesAction:", [this](auto*) { printScaleToFitPagesAction(); });
    setActionHandler("addPrintPageHorizontal:", [this](auto*) { addPrintPageHorizontal(); });
    setActionHandler("addPrintPageVertical:", [this](auto*) { addPrintPageVertical(); });
    setActionHandler("delPrintPageHorizontal:", [this](auto*) { delPrintPageHorizontal(); });
    setActionHandler("delPrintPageVertical:", [this](auto*) { delPrintPageVertical(); });
    setActionHandler("changePrintLegendAlign:", [this](auto*) { changePrintLegendAlign(); });
    setActionHandler("changePrintLogoAlign:", [this](auto*) { changePrintLogoAlign(); });
    setActionHandler("changePrintInfoAlign:", [this](auto*) { changePrintInfoAlign(); });
    setActionHandler("choosePrintLogo:", [this](auto*) { choosePrintLogo(); });
}

QXMindMapInspector::~QXMindMapInspector() {
    if (!m_invalidated)
        invalidate();
}

void QXMindMapInspector::invalidate() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    setController(nullptr);
    stopObserving();
    m_uicontroller.setContent(nullptr);
    m_invalidated = true;
    m_invalidatedController = true;
}

int64_t QXMindMapInspector::activeInspectorType() const {
    return controller() ? controller()->activeInspectorType() : -1;
}

// ---- Values ----

QXInspectorValue QXMindMapInspector::styleValue(const std::function<QXInspectorValue(QXStyleNode&)>& read) const {
    if (!m_style)
        return QXInspectorValue::noSelection();
    return read(*m_style);
}

void QXMindMapInspector::writeStyle(const std::function<void(QXStyleNode&)>& write) {
    if (m_style && !isLoading())
        write(*m_style);
}

void QXMindMapInspector::addKeys() {
    auto document = [this]() -> QXDocumentNode* { return controller() ? controller()->documentNode() : nullptr; };
    auto styleBool = [this](const std::string& key, bool (QXStyleNode::*get)() const, void (QXStyleNode::*set)(bool)) {
        addKey(
            key, [this, get] { return styleValue([get](QXStyleNode& s) { return QXInspectorValue((s.*get)()); }); },
            [this, set](const QXInspectorValue& v) { writeStyle([&](QXStyleNode& s) { (s.*set)(v.boolValue()); }); });
    };
    auto styleColor = [this](const std::string& key, std::optional<platform::Color> (QXStyleNode::*get)() const,
                             void (QXStyleNode::*set)(const std::optional<platform::Color>&), bool opaque) {
        addKey(
            key,
            [this, get] {
                return styleValue([get](QXStyleNode& s) {
                    auto color = (s.*get)();
                    return color ? QXInspectorValue(*color) : QXInspectorValue();
                });
            },
            [this, set, opaque](const QXInspectorValue& v) {
                auto color = v.colorValue();
                if (color && opaque)
                    color = color->withAlpha(1.0);
                writeStyle([&](QXStyleNode& s) { (s.*set)(color); });
            });
    };
    auto styleGap = [this](const std::string& key, float (QXStyleNode::*get)() const, void (QXStyleNode::*set)(float)) {
        addKey(
            key,
            [this, get] { return styleValue([get](QXStyleNode& s) { return QXInspectorValue(int64_t((s.*get)())); }); },
            [this, set](const QXInspectorValue& v) {
                writeStyle([&](QXStyleNode& s) { (s.*set)(float(int32_t(v.integerValue()))); });
            });
    };

    addKey(
        "documentAuthor",
        [document] { return document() ? QXInspectorValue(document()->userName()) : QXInspectorValue::noSelection(); },
        [this, document](const QXInspectorValue& v) {
            if (document() && !isLoading())
                document()->setUserName(v.stringValue());
        });
    addKey("documentLastModified", [document] {
        return document() ? QXInspectorValue(mediumDateShortTime(document()->modificationDate()))
                          : QXInspectorValue::noSelection();
    });
    styleBool("documentShowsBranchConnections", &QXStyleNode::documentShowsBranchConnections,
              &QXStyleNode::setDocumentShowsBranchConnections);
    styleBool("documentWordWrap", &QXStyleNode::documentWordWrap, &QXStyleNode::setDocumentWordWrap);
    addKey(
        "documentLayoutCompact",
        [this] {
            return styleValue([](QXStyleNode& s) { return QXInspectorValue(int64_t(s.documentLayoutCompact())); });
        },
        [this](const QXInspectorValue& v) {
            writeStyle([&](QXStyleNode& s) { s.setDocumentLayoutCompact(v.boolValue()); });
            if (!m_style || isLoading() || !controller())
                return;
            if (auto* context = controller()->layoutContext()) {
                context->setCompactLayout(m_style->documentLayoutCompact());
                context->invalidateAll();
            }
        });
    styleGap("documentVerticalBranchGap", &QXStyleNode::documentGapVertical, &QXStyleNode::setDocumentGapVertical);
    styleGap("documentHorizontalBranchGap", &QXStyleNode::documentGapHorizontal,
             &QXStyleNode::setDocumentGapHorizontal);
    styleGap("documentMinimumBranchLength", &QXStyleNode::documentBranchMinLength,
             &QXStyleNode::setDocumentBranchMinLength);
    addKey(
        "documentPageColor",
        [this] {
            auto* context = controller() ? controller()->layoutContext() : nullptr;
            auto color = context ? context->documentPageColor() : std::nullopt;
            return color ? QXInspectorValue(*color) : QXInspectorValue();
        },
        [this](const QXInspectorValue& v) {
            auto* context = controller() ? controller()->layoutContext() : nullptr;
            if (auto color = v.colorValue(); color && context && !isLoading())
                context->setDocumentPageColor(*color);
        });
    styleColor("documentTextColor", &QXStyleNode::branchTextColor, &QXStyleNode::setBranchTextColor, false);
    styleColor("documentBranchFgColor", &QXStyleNode::branchLineColor, &QXStyleNode::setBranchLineColor, false);
    styleColor("documentBranchBgColor", &QXStyleNode::branchFrameFillColor, &QXStyleNode::setBranchFrameFillColor,
               true);
    styleColor("documentBranchBgColor2", &QXStyleNode::branchFrameFillAltColor,
               &QXStyleNode::setBranchFrameFillAltColor, true);
    addKey(
        "documentOrientation",
        [this] {
            return m_style ? QXInspectorValue(int64_t(m_style->documentLayoutOrientation())) : QXInspectorValue(0);
        },
        [this](const QXInspectorValue& v) {
            writeStyle([&](QXStyleNode& s) { s.setDocumentLayoutOrientation(int32_t(v.integerValue())); });
        });
    styleBool("documentLevelDisplay", &QXStyleNode::documentLayoutTimelineLevelDisplay,
              &QXStyleNode::setDocumentLayoutTimelineLevelDisplay);
    styleBool("documentShowsTitle", &QXStyleNode::documentLayoutTimelineShowTitle,
              &QXStyleNode::setDocumentLayoutTimelineShowTitle);
    styleBool("documentShowsDurationBars", &QXStyleNode::documentLayoutTimelineShowDurationBars,
              &QXStyleNode::setDocumentLayoutTimelineShowDurationBars);
    styleBool("documentShowsTimeBreaks", &QXStyleNode::documentLayoutTimelineShowTimeBreaks,
              &QXStyleNode::setDocumentLayoutTimelineShowTimeBreaks);
    auto timeline = [this]() -> QXTimelineCell* {
        auto* context = controller() ? controller()->layoutContext() : nullptr;
        return context ? context->timelineCell() : nullptr;
    };
    addKey("documentTimelineScaleMin",
           [timeline] { return QXInspectorValue(timeline() ? timeline()->timelineLengthMin() : 0.0f); });
    addKey("documentTimelineScaleMax",
           [timeline] { return QXInspectorValue(timeline() ? timeline()->timelineLengthMax() : 0.0f); });
    addKey(
        "documentTimelineScale",
        [timeline] {
            return timeline() ? QXInspectorValue(float(timeline()->timelineLength())) : QXInspectorValue::noSelection();
        },
        [this, timeline](const QXInspectorValue& v) {
            if (timeline() && !isLoading())
                timeline()->setTimelineLength(int32_t(v.floatValue()));
        });
    addKey(
        "documentTimeScale",
        [this, document] {
            if (!m_style || !document())
                return QXInspectorValue::noSelection();
            int32_t type = document()->timeScaleType();
            return QXInspectorValue(int64_t(type == 5 || type == 6 ? 0 : type));
        },
        [this](const QXInspectorValue& v) { setDocumentTimeScale(v.integerValue()); });
    addKey(
        "documentType",
        [this, document] {
            if (!m_style || !document())
                return QXInspectorValue::noSelection();
            int32_t type = document()->timeScaleType();
            return QXInspectorValue(int64_t(type == 5 || type == 6 ? type : 0));
        },
        [this](const QXInspectorValue& v) { setDocumentTimeScale(v.integerValue()); });
    addKey("allowDocumentScale", [document] {
        int32_t type = document() ? document()->timeScaleType() : 0;
        return QXInspectorValue(type != 5 && type != 6);
    });
    addKey(
        "branchNumbering",
        [document] {
            return document() ? QXInspectorValue(int64_t(document()->documentNumbering()))
                              : QXInspectorValue::noSelection();
        },
        [this, document](const QXInspectorValue& v) {
            if (document() && !isLoading())
                document()->setDocumentNumbering(v.integerValue());
        });
    addKey(
        "rootNumberingStartLevel",
        [document] {
            return document() ? QXInspectorValue(document()->documentNumberingStartLevel() == 0)
                              : QXInspectorValue::noSelection();
        },
        [this, document](const QXInspectorValue& v) {
            if (document() && !isLoading())
                document()->setDocumentNumberingStartLevel(v.boolValue() ? 0 : 1);
        });
    addKey(
        "showLegend",
        [this] {
            auto* legend = controller() ? controller()->legendInspector() : nullptr;
            return QXInspectorValue(legend && legend->isVisible());
        },
        [this](const QXInspectorValue& v) {
            auto* legend = controller() ? controller()->legendInspector() : nullptr;
            if (!legend || isLoading())
                return;
            if (v.boolValue())
                legend->show();
            else
                legend->hide();
        });
    styleColor("todayColor", &QXStyleNode::documentGanttTodayColor, &QXStyleNode::setDocumentGanttTodayColor, false);
    styleColor("criticalPathColor", &QXStyleNode::documentGanttCriticalPathColor,
               &QXStyleNode::setDocumentGanttCriticalPathColor, false);
    addKey(
        "showCriticalPath",
        [document] {
            auto project = document() ? document()->project() : nullptr;
            return QXInspectorValue(project && project->showCriticalPath());
        },
        [this, document](const QXInspectorValue& v) {
            if (auto project = document() ? document()->project() : nullptr; project && !isLoading())
                project->setShowCriticalPath(v.boolValue());
        });
    styleBool("showToday", &QXStyleNode::documentGanttShowToday, &QXStyleNode::setDocumentGanttShowToday);
    styleBool("showTaskName", &QXStyleNode::taskShowTaskName, &QXStyleNode::setTaskShowTaskName);
    styleBool("showTaskResources", &QXStyleNode::taskShowResources, &QXStyleNode::setTaskShowResources);
    styleBool("showGanttHorizontalLine", &QXStyleNode::documentGanttHorizontalLines,
              &QXStyleNode::setDocumentGanttHorizontalLines);
    styleBool("showGanttVerticalLine", &QXStyleNode::documentGanttVerticalLines,
              &QXStyleNode::setDocumentGanttVerticalLines);
    auto outlineStyle = [this]() -> std::shared_ptr<QXStyleNode> {
        auto* context = controller() ? controller()->layoutContext() : nullptr;
        auto* node = controller() ? controller()->documentNode() : nullptr;
        return context && node ? context->styleForNode(node) : nullptr;
    };
    addKey(
        "outlineFontSize",
        [outlineStyle] {
            auto style = outlineStyle();
            if (!style)
                return QXInspectorValue(0);
            int64_t size = style->outlineFontSize();
            return QXInspectorValue(size > 17 ? 2 : size >= 14 ? 1 : 0);
        },
        [this, outlineStyle](const QXInspectorValue& v) {
            auto style = outlineStyle();
            if (!style || isLoading())
                return;
            const int64_t step = v.integerValue();
            style->setOutlineFontSize(step == 1 ? 14 : step == 2 ? 18 : 11);
        });
    for (const auto& key : branchDataKeys())
        addKey(
            key, [this, key] { return QXInspectorValue(controller() && controller()->branchDataProperty(key)); },
            [this, key](const QXInspectorValue& v) {
                if (controller() && !isLoading())
                    controller()->setBranchDataProperty(v.boolValue(), key);
            });
}

// ---- Interface ----

void QXMindMapInspector::loadInterface() {
    if (m_loaded)
        return;
    m_loaded = true;
    setLoading(true);

    auto info = m_sections.make("_documentInfoViewNEW");
    m_sections.bind(*info, "Author", "documentAuthor", Kind::Text);
    auto modified =
        std::static_pointer_cast<platform::TextField>(m_sections.bind(*info, "Modified", "documentLastModified", Kind::Title));
    // A date as long as most takes the whole width under its title where the row's control cannot show it.
    modified->setStringValue(mediumDateShortTime(platform::Date::fromTimeIntervalSince1970(1798455480)));
    if (modified->fittingWidth() > modified->frame().width()) {
        const platform::Rect row = modified->frame();
        const double height = QXInspectorSections::rowHeight(modified->font());
        modified->setFrame({16, row.minY() + height, QXInspectorSections::Width - 32, row.height()});
        info->setFrameSize({QXInspectorSections::Width, info->frame().height() + height});
    }
    modified->setStringValue({});

    auto layouts = m_sections.make("_layoutsViewNEW");
    auto mapLayouts = m_sections.bind(*layouts, "Layout", {}, Kind::Tag);
    m_layoutMindMap = std::static_pointer_cast<platform::PopUpButton>(mapLayouts);
    QXInspectorSections::addItems(*mapLayouts,
               {{"Mind Map", 0}, {"Top Down", 1}, {"Left Right", 2}, {"Top Down Vertical", 5}, {"Right Left", 6}});
    mapLayouts->setAction("switchMapLayout:");
    mapLayouts->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
    const double buttonsY = layouts->frame().height();
    int index = 0;
    for (auto [title, tag] : {std::pair<const char*, int>{"Outline", 3}, {"Timeline", 4}, {"Gantt", 7}}) {
        auto button = platform::Button::buttonWithTitle(platform::localizedString(title), "toggleDocumentView:");
        button->setButtonType(platform::ButtonType::PushOnPushOff);
        button->setFrame({16.0 + 80 * index++, buttonsY + 2, 76, 20});
        button->setTag(tag);
        button->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
        layouts->addSubview(button);
        (tag == 3 ? m_layoutOutline : tag == 4 ? m_layoutTimeLine : m_layoutGantt) = button;
    }
    layouts->setFrameSize({QXInspectorSections::Width, buttonsY + QXInspectorSections::RowHeight + 4});

    auto type = m_sections.make("_documentTypeViewNEW");
    QXInspectorSections::addItems(*m_sections.bind(*type, "Document type", "documentType", Kind::Tag),
               {{"Mind Map", 0}, {"Task Management", 5}, {"Project Management", 6}});
    auto scale = m_sections.make("_documentTimeScaleViewTLNEW");
    QXInspectorSections::addItems(*m_sections.bind(*scale, "Time scale", "documentTimeScale", Kind::Tag),
               {{"Standard", 0}, {"Daily", 1}, {"Weekly", 2}, {"Historic", 3}, {"Geological", 4}});
    auto scalePM = m_sections.make("_timeScalePMViewNEW");
    m_sections.bind(*scalePM, "Time scale", "allowDocumentScale", Kind::Title);
    auto projectT = m_sections.make("_documentProjectViewTNEW");
    m_sections.bind(*projectT, "Show task names", "showTaskName", Kind::Check);
    auto projectP = m_sections.make("_documentProjectViewPNEW");
    m_sections.bind(*projectP, "Show critical path", "showCriticalPath", Kind::Check);
    m_sections.bind(*projectP, "Show task resources", "showTaskResources", Kind::Check);

    auto outline = m_sections.make("_outlineViewNEW");
    QXInspectorSections::addItems(*m_sections.bind(*outline, "Numbering", "branchNumbering", Kind::Tag),
               {{"None", 0}, {"1, 2, 3", 1}, {"I, II, III", 2}, {"A, B, C", 3}, {"a, b, c", 4}, {"Legal", 5}});
    m_sections.bind(*outline, "Number the main branch", "rootNumberingStartLevel", Kind::Check);
    auto outlineSize = m_sections.make("_outlineSizeView");
    auto sizes = std::static_pointer_cast<platform::SegmentedControl>(
        m_sections.bind(*outlineSize, "Font size", "outlineFontSize", Kind::Segment));
    sizes->setSegmentCount(3);
    for (int64_t i = 0; i < 3; ++i) {
        sizes->setLabelForSegment(i == 0 ? "S" : i == 1 ? "M" : "L", i);
        sizes->setTagForSegment(i, i);
    }

    auto timelineSection = m_sections.make("_timelineViewNEW");
    m_sections.bind(*timelineSection, "Show levels", "documentLevelDisplay", Kind::Check);
    m_sections.bind(*timelineSection, "Show title", "documentShowsTitle", Kind::Check);
    m_sections.bind(*timelineSection, "Show duration bars", "documentShowsDurationBars", Kind::Check);
    m_sections.bind(*timelineSection, "Show time breaks", "documentShowsTimeBreaks", Kind::Check);
    m_sections.bind(*timelineSection, "Length", "documentTimelineScale", Kind::Number);
    auto timelineColors = m_sections.make("_timelineColorsViewNEW");
    m_sections.bind(*timelineColors, "Text", "documentTextColor", Kind::Color);
    m_sections.bind(*timelineColors, "Lines", "documentBranchFgColor", Kind::Color);

    auto ganttItems = m_sections.make("_ganttItemsView");
    m_sections.bind(*ganttItems, "Show task names", "showTaskName", Kind::Check);
    m_sections.bind(*ganttItems, "Show resources", "showTaskResources", Kind::Check);
    m_sections.bind(*ganttItems, "Show today", "showToday", Kind::Check);
    m_sections.bind(*ganttItems, "Show critical path", "showCriticalPath", Kind::Check);
    auto colorsPM = m_sections.make("_colorsPMViewNEW");
    m_sections.bind(*colorsPM, "Today", "todayColor", Kind::Color);
    m_sections.bind(*colorsPM, "Critical path", "criticalPathColor", Kind::Color);
    auto grid = m_sections.make("_ganttGridView");
    m_sections.bind(*grid, "Horizontal lines", "showGanttHorizontalLine", Kind::Check);
    m_sections.bind(*grid, "Vertical lines", "showGanttVerticalLine", Kind::Check);

    auto schemas = m_sections.make("_schemasViewNEW");
    m_sections.bind(*schemas, "Colour scheme", {}, Kind::Title);
    m_schemesTitleHeight = schemas->frame().height();
    auto display = m_sections.make("_displayViewNEW");
    m_sections.bind(*display, "Show connections", "documentShowsBranchConnections", Kind::Check);
    m_sections.bind(*display, "Wrap words", "documentWordWrap", Kind::Check);
    m_sections.bind(*display, "Compact layout", "documentLayoutCompact", Kind::Check);
    m_sections.bind(*display, "Show legend", "showLegend", Kind::Check);
    auto spacing = m_sections.make("_spacingViewNEW");
    m_sections.bind(*spacing, "Vertical gap", "documentVerticalBranchGap", Kind::Text);
    m_sections.bind(*spacing, "Horizontal gap", "documentHorizontalBranchGap", Kind::Text);
    m_sections.bind(*spacing, "Minimum length", "documentMinimumBranchLength", Kind::Text);
    auto colors = m_sections.make("_colorsViewNEW");
    m_sections.bind(*colors, "Background", "documentPageColor", Kind::Color);
    m_sections.bind(*colors, "Text", "documentTextColor", Kind::Color);
    m_sections.bind(*colors, "Lines", "documentBranchFgColor", Kind::Color);
    m_sections.bind(*colors, "Fill", "documentBranchBgColor", Kind::Color);
    m_sections.bind(*colors, "Second fill", "documentBranchBgColor2", Kind::Color);

    auto dataTL = m_sections.make("_branchDataViewTL");
    for (const char* key : {"startend", "duration"})
        m_sections.bind(*dataTL, platform::localizedString(std::string("branchData.") + key), key, Kind::Check);
    auto dataTM = m_sections.make("_branchDataViewTM");
    for (const char* key : {"startend", "duration", "priority", "completion", "resources"})
        m_sections.bind(*dataTM, platform::localizedString(std::string("branchData.") + key), key, Kind::Check);
    auto dataPM = m_sections.make("_branchDataViewPM");
    for (const auto& key : branchDataKeys()) {
        auto check = m_sections.bind(*dataPM, platform::localizedString("branchData." + key), key, Kind::Check);
        if (key == "actualcost")
            check->setTag(555777555);
        else if (key == "actualwork")
            check->setTag(555777556);
    }

    loadPrintSection();
    setLoading(false);
}

// ---- Tabs ----

bool QXMindMapInspector::isApplicable() {
    const int64_t type = activeInspectorType();
    if (type == 0 || type == 3 || type == 100)
        return true;
    if (type == 2)
        return !selection() || selection()->isDocument();
    return false;
}

std::vector<std::string> QXMindMapInspector::inspectorTitles() {
    const int64_t type = activeInspectorType();
    const int layout = controller() ? controller()->documentLayout() : 0;
    auto localizedTitle = [](const std::string& title) {
        return std::vector<std::string>{platform::localizedString(title)};
    };
    if (type == 3)
        return localizedTitle("Document");
    if (type == 0 && selection() && selection()->isBranches() && layout != 3 && layout != 7 && layout != 9)
        return localizedTitle("Branch");
    if (type == 0 || type == 2) {
        if (selection() && selection()->isDocument())
            return localizedTitle(layoutTitle(layout));
        return {};
    }
    return {};
}

std::string QXMindMapInspector::inspectorTitle() {
    auto titles = inspectorTitles();
    return titles.empty() ? std::string() : titles.front();
}

std::vector<std::shared_ptr<platform::View>> QXMindMapInspector::inspectorViews() {
    std::vector<std::shared_ptr<platform::View>> views;
    for (const auto& title : inspectorTitles())
        if (auto view = inspectorViewForTitle(title))
            views.push_back(view);
    return views;
}

std::shared_ptr<platform::View> QXMindMapInspector::inspectorView() {
    return inspectorViewForTitle(inspectorTitle());
}

void QXMindMapInspector::appendDocumentSettings(QXInspectorView& container, int32_t timeScale) {
    container.addSubview(m_sections.section("_layoutsViewNEW"));
    container.addSubview(m_sections.section("_documentTypeViewNEW"));
    if (timeScale == 5 || timeScale == 6) {
        container.addSubview(m_sections.section("_timeScalePMViewNEW"));
        container.addSubview(m_sections.section(timeScale == 6 ? "_documentProjectViewPNEW" : "_documentProjectViewTNEW"));
    } else {
        container.addSubview(m_sections.section("_documentTimeScaleViewTLNEW"));
    }
}

void QXMindMapInspector::addGanttScaleSection(QXInspectorView& container, QXInspectedWindow* window) {
    auto pane = window ? window->ganttMapView() : nullptr;
    auto* scroll = dynamic_cast<QXGanttScrollView*>(pane.get());
    auto* chart = scroll ? dynamic_cast<QXGanttView*>(scroll->documentView()) : nullptr;
    if (!chart)
        return;
    if (!m_ganttScaleViewController)
        m_ganttScaleViewController = std::make_shared<QXGanttScaleController>();
    m_ganttScaleViewController->setGanttView(chart);
    m_ganttScaleViewController->updateUI();
    container.addSubview(m_ganttScaleViewController->view());
}

// The window's grid of colour schemes goes below the section's title.
void QXMindMapInspector::addColorSchemes(QXInspectedWindow* window) {
    auto section = m_sections.section("_schemasViewNEW");
    auto grid = window ? window->colorSchemesView() : nullptr;
    if (!section || !grid || grid->superview() == section.get())
        return;
    grid->removeFromSuperview();
    grid->setFrameOrigin({12, m_schemesTitleHeight});
    section->addSubview(grid);
    section->setFrameSize({section->frame().width(), m_schemesTitleHeight + grid->frame().height() + 8});
}

std::shared_ptr<platform::View> QXMindMapInspector::inspectorViewForTitle(const std::string& title) {
    if (title.empty())
        return nullptr;
    loadInterface();
    auto& container = m_containers[title];
    if (!container)
        container = std::make_shared<QXInspectorView>(platform::Rect{0, 0, 100, 100});
    container->setNewLook(true);
    while (!container->subviews().empty())
        container->subviews().back()->removeFromSuperview();

    auto* window = controller();
    auto* document = window ? window->documentNode() : nullptr;
    const int64_t type = activeInspectorType();
    const size_t branches = selection() ? selection()->allBranches().size() : 0;
    const int layout = window ? window->documentLayout() : 0;
    const int32_t timeScale = document ? document->timeScaleType() : 0;
    const bool styleTemplate = window && window->isStyleTemplate();
    auto add = [&](const std::string& name) { container->addSubview(m_sections.section(name)); };
    auto addPicker = [&] {
        if (auto* styles = window ? window->stylesController() : nullptr)
            container->addSubview(styles->view());
    };

    if (!styleTemplate && type == 3 && layout != 9)
        add("_documentInfoViewNEW");
    if (layout == 3) {
        if (type == 2) {
            addPicker();
            add("_outlineSizeView");
        } else if (type == 3) {
            appendDocumentSettings(*container, timeScale);
            add("_outlineViewNEW");
        }
    } else if (layout == 4) {
        if (type == 0 && branches == 0)
            add("_timelineViewNEW");
        if (type == 3)
            appendDocumentSettings(*container, timeScale);
        if (type == 2) {
            addPicker();
            add("_timelineColorsViewNEW");
        }
        if (type == 3)
            add("_outlineViewNEW");
    } else if (layout == 7) {
        if (type == 0 && timeScale == 6) {
            addGanttScaleSection(*container, window);
            add("_ganttItemsView");
        } else if (type == 2) {
            addPicker();
            add("_outlineSizeView");
            add("_colorsPMViewNEW");
            add("_ganttGridView");
        } else if (type == 3) {
            appendDocumentSettings(*container, timeScale);
            add("_outlineViewNEW");
        }
    } else if (layout == 9) {
        add("_printOptionsViewNEW");
    } else {
        if (type == 2) {
            addPicker();
            addColorSchemes(window);
            add("_schemasViewNEW");
        }
        if (type == 0 && branches == 0) {
            if (!styleTemplate)
                add("_displayViewNEW");
            add("_spacingViewNEW");
        }
        if (!styleTemplate && type == 3)
            appendDocumentSettings(*container, timeScale);
        if (type == 2)
            add("_colorsViewNEW");
        if (type == 3)
            add("_outlineViewNEW");
        if (!styleTemplate && type == 0) {
            if (timeScale == 6) {
                auto section = m_sections.section("_branchDataViewPM");
                for (int64_t tag : {555777555, 555777556})
                    if (auto* control = dynamic_cast<platform::Control*>(section->viewWithTag(tag))) {
                        control->setEnabled(true);
                        control->setHidden(false);
                    }
                add("_branchDataViewPM");
            } else {
                add(timeScale == 5 ? "_branchDataViewTM" : "_branchDataViewTL");
            }
        }
    }
    container->tile();
    return container;
}

std::string QXMindMapInspector::sectionName(const platform::View* view) const {
    if (auto name = m_sections.nameOf(view); !name.empty())
        return name;
    if (view && controller())
        if (auto* styles = const_cast<QXMindMapInspector*>(this)->controller()->stylesController();
            styles && styles->view().get() == view)
            return "stylePicker";
    return {};
}

std::shared_ptr<platform::View> QXMindMapInspector::sectionNamed(const std::string& name) {
    loadInterface();
    return m_sections.section(name);
}

std::shared_ptr<platform::Control> QXMindMapInspector::controlForKey(const std::string& key) const {
    return m_sections.controlForKey(key);
}

bool QXMindMapInspector::isApplicableForBar() {
    const int layout = controller() ? controller()->documentLayout() : 0;
    return (selection() && selection()->isDocument()) || layout == 3 || layout == 4 || layout == 7 || layout == 9;
}

std::vector<std::shared_ptr<platform::View>> QXMindMapInspector::barViews() {
    loadInterface();
    // A bar of colour wells for the keys the sections have controls for.
    auto bar = [this](const std::string& name, std::initializer_list<const char*> keys) {
        std::vector<std::string> shown;
        for (const char* key : keys)
            if (m_sections.controlForKey(key))
                shown.push_back(key);
        return m_sections.colorBar(name, shown);
    };
    setLoading(true);
    auto main = bar("_barView", {"documentPageColor"});
    auto branch = bar("_barBranchView", {"documentBranchBgColor", "documentBranchFgColor"});
    auto outline = bar("_barOutlineView", {"documentTextColor"});
    auto colorsPM = bar("_barColorsPMView", {"todayColor", "criticalPathColor"});
    auto print = bar("_barPrintView", {});
    setLoading(false);
    switch (controller() ? controller()->documentLayout() : 0) {
    case 3:
        return viewsIn({outline});
    case 4:
        return viewsIn({main, outline});
    case 7:
        return viewsIn({outline, colorsPM});
    case 9:
        return viewsIn({print});
    default:
        return viewsIn({main, branch, outline});
    }
}

// ---- Selection and refreshing ----

void QXMindMapInspector::stopObserving() {
    m_observed.stopObserving(this);
    m_style.reset();
    m_lstyles.clear();
}

void QXMindMapInspector::selectionWillChange() {
    stopObserving();
}

void QXMindMapInspector::selectionDidChange() {
    auto* window = controller();
    // Without a selection there is nothing to show (and a window being closed is not asked).
    if (window && selection() && !m_invalidated) {
        auto observe = [this](QXNode* node) { m_observed.observe(node, observerSelf()); };
        // The print layout shows the style of the layout it prints.
        auto layout = window->documentLayout() == 9 ? window->printedLayoutNode() : nullptr;
        if (!layout)
            layout = window->layoutNode();
        if (layout) {
            m_style = layout->style();
            observe(m_style.get());
            if (selection())
                for (const auto& branch : selection()->allBranches())
                    if (auto style = layout->styleSheet()->styleForNode(branch.get())) {
                        m_lstyles.push_back(style);
                        observe(style.get());
                    }
        }
        if (auto* document = window->documentNode()) {
            observe(document);
            observe(document->style().get());
            if (auto project = document->timeScaleType() == 6 ? document->project() : nullptr)
                observe(project.get());
        }
    }
    postUpdateControls();
}

void QXMindMapInspector::notifiedOfNodeDetach(QXNode* node) {
    if (node && node == m_style.get())
        setSelection(nullptr);
}

void QXMindMapInspector::updateControls() {
    m_uicontroller.setContent(nullptr);
    if (m_loaded) {
        for (const auto& button : {m_layoutOutline, m_layoutTimeLine, m_layoutGantt})
            button->setState(platform::ControlStateValue::Off);
        const int layout = controller() ? controller()->documentLayout() : 0;
        for (const auto& item : m_layoutMindMap->menu()->itemArray())
            item->setState(isMapLayout(layout) && item->tag() == layout ? platform::ControlStateValue::On
                                                                        : platform::ControlStateValue::Off);
        m_layoutMindMap->selectItemWithTag(isMapLayout(layout) ? layout : 0);
        if (layout == 7)
            m_layoutGantt->setState(platform::ControlStateValue::On);
        else if (layout == 3)
            m_layoutOutline->setState(platform::ControlStateValue::On);
        else if (layout == 4)
            m_layoutTimeLine->setState(platform::ControlStateValue::On);
    }
    m_uicontroller.setContent(this);
}

void QXMindMapInspector::toggleDocumentView(platform::Button* sender) {
    if (!sender)
        return;
    if (auto layouts = m_sections.section("_layoutsViewNEW"))
        for (const auto& view : layouts->subviews())
            if (auto* button = dynamic_cast<platform::Button*>(view.get());
                button && button != sender && typeid(*button) == typeid(platform::Button) &&
                button->action() == "toggleDocumentView:")
                button->setState(platform::ControlStateValue::Off);
    if (controller())
        controller()->switchToView(sender->tag());
}

void QXMindMapInspector::setDocumentTimeScale(int64_t type) {
    auto* window = controller();
    auto* document = window ? window->documentNode() : nullptr;
    if (!document || isLoading() || type == document->timeScaleType())
        return;
    HSDateTimePicker::dismissAllPickers();
    auto alert = std::make_shared<platform::Alert>();
    alert->setAlertStyle(platform::AlertStyle::Critical);
    alert->setMessageText(platform::localizedString("TimeScaleTypeWillChangeTitle"));
    alert->setInformativeText(platform::localizedString("TimeScaleTypeWillChangeMessage"));
    alert->addButtonWithTitle(platform::localizedString("OK"));
    alert->addButtonWithTitle(platform::localizedString("Cancel"));
    const int64_t answer = alert->runModal();
    postUpdateControls();
    if (answer != platform::AlertFirstButtonReturn)
        return;
    if (document->timeScaleType() == 6 && window->documentLayout() == 7)
        window->setDocumentLayout(3);
    document->setTimeScaleType(int32_t(type));
    for (const auto& branch : document->rootBranches())
        branch->resetDates();
    notifyInspectorViewUpdate();
}
