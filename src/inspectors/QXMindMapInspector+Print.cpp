#include "inspectors/QXMindMapInspector.h"

#include "inspectors/QXInspectorSections.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/Printers.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace {

using Kind = QXObjectController::Kind;
constexpr int MaximumPages = 20;

std::optional<std::vector<platform::PrinterDescription>> printersFromSystem() {
    static auto printers = platform::localPrinters();
    return printers;
}

} // namespace

std::optional<std::string> QXMindMapInspector::mapScaleRefusal(double scale) {
    if (scale >= double(PrintMapScaleMin) - 1e-6 && scale <= double(PrintMapScaleMax) + 1e-6)
        return std::nullopt;
    return platform::format("The map scale %g is outside the range from %g to %g.", scale, double(PrintMapScaleMin),
                            double(PrintMapScaleMax));
}

void QXMindMapInspector::addPrintKeys() {
    auto styleInt = [this](const std::string& key, auto get, auto set) {
        addKey(
            key,
            [this, get] { return styleValue([get](QXStyleNode& s) { return QXInspectorValue(int64_t((s.*get)())); }); },
            [this, set](const QXInspectorValue& v) {
                writeStyle([&](QXStyleNode& s) { (s.*set)(decltype((s.*get)())(v.integerValue())); });
            });
    };
    auto styleFloat = [this](const std::string& key, float (QXStyleNode::*get)() const,
                             void (QXStyleNode::*set)(float)) {
        addKey(
            key, [this, get] { return styleValue([get](QXStyleNode& s) { return QXInspectorValue((s.*get)()); }); },
            [this, set](const QXInspectorValue& v) { writeStyle([&](QXStyleNode& s) { (s.*set)(v.floatValue()); }); });
    };
    auto styleFlag = [this](const std::string& key, bool (QXStyleNode::*get)() const, void (QXStyleNode::*set)(bool),
                            bool asInteger) {
        addKey(
            key,
            [this, get, asInteger] {
                return styleValue([get, asInteger](QXStyleNode& s) {
                    return asInteger ? QXInspectorValue(int64_t((s.*get)())) : QXInspectorValue((s.*get)());
                });
            },
            [this, set](const QXInspectorValue& v) { writeStyle([&](QXStyleNode& s) { (s.*set)(v.boolValue()); }); });
    };
    addKey(
        "printingArea", [this] { return QXInspectorValue(controller() ? controller()->printingArea() : 0); },
        [this](const QXInspectorValue& v) {
            if (controller() && !isLoading())
                controller()->setPrintingArea(v.integerValue());
        });
    addKey("printingAreaEnabled",
           [this] { return QXInspectorValue(controller() && controller()->printingAreaEnabled()); });
    // Without a style the legend switch reads NO rather than no selection.
    addKey(
        "printLegendShow", [this] { return QXInspectorValue(m_style && m_style->printLegendShow()); },
        [this](const QXInspectorValue& v) {
            writeStyle([&](QXStyleNode& s) { s.setPrintLegendShow(v.boolValue()); });
        });
    addKey(
        "printPageOrientation",
        [this] {
            return styleValue([](QXStyleNode& s) { return QXInspectorValue(int64_t(s.printPageOrientation())); });
        },
        [this](const QXInspectorValue& v) {
            writeStyle([&](QXStyleNode& s) { s.setPrintPageOrientation(uint32_t(v.integerValue())); });
        });
    styleInt("printPageHorizontalCount", &QXStyleNode::printPageSpreadHorizontal,
             &QXStyleNode::setPrintPageSpreadHorizontal);
    styleInt("printPageVerticalCount", &QXStyleNode::printPageSpreadVertical, &QXStyleNode::setPrintPageSpreadVertical);
    addKey("shouldAddPrintPageHorizontal",
           [this] { return QXInspectorValue(m_style && m_style->printPageSpreadHorizontal() < MaximumPages); });
    addKey("shouldAddPrintPageVertical",
           [this] { return QXInspectorValue(m_style && m_style->printPageSpreadVertical() < MaximumPages); });
    // One page is the least a printout has: removing is offered above one page only.
    addKey("shouldDelPrintPageHorizontal",
           [this] { return QXInspectorValue(m_style && m_style->printPageSpreadHorizontal() > 1); });
    addKey("shouldDelPrintPageVertical",
           [this] { return QXInspectorValue(m_style && m_style->printPageSpreadVertical() > 1); });
    styleFloat("printLegendScale", &QXStyleNode::printLegendScale, &QXStyleNode::setPrintLegendScale);
    styleFloat("printLogoScale", &QXStyleNode::printLogoScale, &QXStyleNode::setPrintLogoScale);
    addKey(
        "printMapScale",
        [this] { return styleValue([](QXStyleNode& s) { return QXInspectorValue(s.printMapScale()); }); },
        [this](const QXInspectorValue& v) {
            if (!m_style || isLoading())
                return;
            const float scale = v.floatValue();
            if (auto refusal = mapScaleRefusal(scale)) {
                platform::log(*refusal);
                auto* window = controller() ? controller()->inspectedWindow() : nullptr;
                if (window && window->isVisible()) {
                    auto alert = std::make_shared<platform::Alert>();
                    alert->setMessageText(platform::localizedString("The map scale cannot be used."));
                    alert->setInformativeText(*refusal);
                    alert->beginSheetModalForWindow(*window, [](int64_t) {});
                }
                postUpdateControls();
                return;
            }
            m_style->setPrintMapScale(scale);
        });
    addKey("printMapScaleMin", [] { return QXInspectorValue(PrintMapScaleMin); });
    addKey("printMapScaleMax", [] { return QXInspectorValue(PrintMapScaleMax); });
    styleFlag("printShowDocumentInfo", &QXStyleNode::printShowDocInfo, &QXStyleNode::setPrintShowDocInfo, true);
    styleFlag("printLogoShow", &QXStyleNode::printLogoShow, &QXStyleNode::setPrintLogoShow, true);
    addKey("hasLegend", [this] {
        auto* document = controller() ? controller()->documentNode() : nullptr;
        return QXInspectorValue(document && !document->legend().empty());
    });
    auto alignment = [this](const std::string& horizontal, const std::string& vertical,
                            int32_t (QXStyleNode::*get)() const) {
        addKey(
            horizontal, [this, get] { return QXInspectorValue(m_style ? int64_t((*m_style.*get)() / 10) : 0); },
            [](const QXInspectorValue&) {});
        addKey(
            vertical, [this, get] { return QXInspectorValue(m_style ? int64_t((*m_style.*get)() % 10) : 0); },
            [](const QXInspectorValue&) {});
    };
    alignment("alignHorizontal", "alignVertical", &QXStyleNode::printLegendAlignment);
    alignment("alignLogoHorizontal", "alignLogoVertical", &QXStyleNode::printLogoAlignment);
    alignment("alignInfoHorizontal", "alignInfoVertical", &QXStyleNode::printDocInfoAlign);
    addKey("printers", [this] {
        platform::PropertyValue::Array names;
        for (const auto& name : printers())
            names.emplace_back(name);
        return QXInspectorValue(platform::PropertyValue(names));
    });
    addKey(
        "currentPrinterName",
        [this] {
            auto* info = controller() ? controller()->documentPrintInfo() : nullptr;
            return info ? QXInspectorValue(info->printerName()) : QXInspectorValue();
        },
        [this](const QXInspectorValue& v) { setCurrentPrinterName(v.stringValue()); });
    addKey("papers", [this] {
        platform::PropertyValue::Array names;
        for (const auto& name : papers())
            names.emplace_back(name);
        return QXInspectorValue(platform::PropertyValue(names));
    });
    addKey(
        "currentPaperName",
        [this] {
            auto* info = controller() ? controller()->documentPrintInfo() : nullptr;
            if (!info)
                return QXInspectorValue();
            for (const auto& [name, label] : paperList())
                if (name == info->paperName())
                    return QXInspectorValue(label);
            return QXInspectorValue(info->paperName());
        },
        [this](const QXInspectorValue& v) { setCurrentPaperName(v.stringValue()); });
}

void QXMindMapInspector::loadPrintSection() {
    auto print = m_sections.make("_printOptionsViewNEW");
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    auto area =
        std::static_pointer_cast<platform::PopUpButton>(m_sections.bind(*print, "Print", "printingArea", Kind::Tag));
    area->addItemWithTitle(platform::localizedString("Whole map"));
    area->lastItem()->setTag(0);
    area->addItemWithTitle(platform::localizedString("Focused branch or filter"));
    area->lastItem()->setTag(1);
    auto button = [&](const std::string& title, const std::string& action, platform::Rect frame) {
        auto made = platform::Button::buttonWithTitle(platform::localizedString(title), action);
        made->setFrame(frame);
        made->setTarget(self);
        print->addSubview(made);
        return made;
    };
    auto addButtons = [&](const char* add, const char* remove, const char* addEnabled, const char* removeEnabled) {
        const double y = print->frame().height() - 24;
        m_uicontroller.bind(button("+", add, {216, y + 2, 20, 20}), {}, Kind::Title);
        auto plus = std::static_pointer_cast<platform::Control>(print->subviews().back());
        auto minus = button("-", remove, {238, y + 2, 20, 20});
        m_sections.keepControl(addEnabled, plus);
        m_sections.keepControl(removeEnabled, minus);
    };
    m_sections.bind(*print, "Pages across", "printPageHorizontalCount", Kind::Title);
    addButtons("addPrintPageHorizontal:", "delPrintPageHorizontal:", "shouldAddPrintPageHorizontal",
               "shouldDelPrintPageHorizontal");
    m_sections.bind(*print, "Pages down", "printPageVerticalCount", Kind::Title);
    addButtons("addPrintPageVertical:", "delPrintPageVertical:", "shouldAddPrintPageVertical",
               "shouldDelPrintPageVertical");
    m_sections.bind(*print, "Map scale", "printMapScale", Kind::Text);
    {
        const double y = print->frame().height();
        button("Actual Size", "printActualSizeAction:", {16, y + 2, 116, 20});
        button("Fit to Pages", "printScaleToFitPagesAction:", {136, y + 2, 120, 20});
        print->setFrameSize({print->frame().width(), y + 24});
    }
    auto alignRow = [&](const std::string& name, const char* action) {
        const double y = print->frame().height();
        for (int vertical = 0; vertical < 2; ++vertical) {
            auto control =
                std::make_shared<platform::SegmentedControl>(platform::Rect{vertical ? 140.0 : 16.0, y + 2, 116, 20});
            control->setSegmentCount(3);
            for (int64_t i = 0; i < 3; ++i) {
                control->setTagForSegment(vertical ? i : i * 10, i);
                control->setLabelForSegment(vertical ? (i == 0   ? "Top"
                                                        : i == 1 ? "Middle"
                                                                 : "Bottom")
                                                     : (i == 0   ? "Left"
                                                        : i == 1 ? "Center"
                                                                 : "Right"),
                                            i);
            }
            control->setAction(action);
            control->setTarget(self);
            print->addSubview(control);
            m_alignControls[name + (vertical ? "V" : "H")] = control;
        }
        print->setFrameSize({print->frame().width(), y + 24});
    };
    m_sections.bind(*print, "Print legend", "printLegendShow", Kind::Check);
    alignRow("legend", "changePrintLegendAlign:");
    m_sections.bind(*print, "Legend scale", "printLegendScale", Kind::Text);
    m_sections.bind(*print, "Print logo", "printLogoShow", Kind::Check);
    alignRow("logo", "changePrintLogoAlign:");
    m_sections.bind(*print, "Logo scale", "printLogoScale", Kind::Text);
    {
        const double y = print->frame().height();
        button("Choose Logo...", "choosePrintLogo:", {16, y + 2, 140, 20});
        print->setFrameSize({print->frame().width(), y + 24});
    }
    m_sections.bind(*print, "Print document info", "printShowDocumentInfo", Kind::Check);
    alignRow("info", "changePrintInfoAlign:");
    m_sections.bind(*print, "Printer", "currentPrinterName", Kind::Title);
    m_sections.bind(*print, "Paper", "currentPaperName", Kind::Title);
}

platform::SegmentedControl* QXMindMapInspector::alignControl(const std::string& name) const {
    auto found = m_alignControls.find(name);
    return found == m_alignControls.end() ? nullptr : found->second.get();
}

// ---- Actions ----

void QXMindMapInspector::printActualSizeAction() {
    if (controller())
        controller()->printActualSize();
}

void QXMindMapInspector::printScaleToFitPagesAction() {
    if (controller())
        controller()->printScaleToFitPages();
}

void QXMindMapInspector::addPrintPageHorizontal() {
    if (m_style && m_style->printPageSpreadHorizontal() <= MaximumPages - 1)
        m_style->setPrintPageSpreadHorizontal(m_style->printPageSpreadHorizontal() + 1);
}

void QXMindMapInspector::addPrintPageVertical() {
    if (m_style && m_style->printPageSpreadVertical() <= MaximumPages - 1)
        m_style->setPrintPageSpreadVertical(m_style->printPageSpreadVertical() + 1);
}

void QXMindMapInspector::delPrintPageHorizontal() {
    if (m_style && m_style->printPageSpreadHorizontal() >= 2)
        m_style->setPrintPageSpreadHorizontal(m_style->printPageSpreadHorizontal() - 1);
}

void QXMindMapInspector::delPrintPageVertical() {
    if (m_style && m_style->printPageSpreadVertical() >= 2)
        m_style->setPrintPageSpreadVertical(m_style->printPageSpreadVertical() - 1);
}

namespace {
int64_t selectedTag(platform::SegmentedControl* control) {
    return control && control->selectedSegment() >= 0 ? control->selectedSegmentTag() : 0;
}
} // namespace

void QXMindMapInspector::changePrintLegendAlign() {
    if (m_style)
        m_style->setPrintLegendAlignment(
            int32_t(alignmentCode(selectedTag(alignControl("legendH")), selectedTag(alignControl("legendV")))));
}

void QXMindMapInspector::changePrintLogoAlign() {
    if (m_style)
        m_style->setPrintLogoAlignment(
            int32_t(alignmentCode(selectedTag(alignControl("logoH")), selectedTag(alignControl("logoV")))));
}

void QXMindMapInspector::changePrintInfoAlign() {
    if (m_style)
        m_style->setPrintDocInfoAlign(
            int32_t(alignmentCode(selectedTag(alignControl("infoH")), selectedTag(alignControl("infoV")))));
}

void QXMindMapInspector::choosePrintLogo() {
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes(QXInspectorSections::imageFileTypes());
    panel->setMessage(platform::localizedString("Select Picture"));
    const std::string folder = platform::UserDefaults::standardUserDefaults().stringForKey("QXLastPictureFolder");
    bool isDirectory = false;
    if (!folder.empty() && platform::FileManager::defaultManager().fileExists(folder, &isDirectory) && isDirectory)
        panel->setDirectoryURL(folder);
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return;
    auto image = platform::Image::withContentsOfFile(panel->URLs().front());
    if (image && controller())
        controller()->setPrintLogoImage(*image);
}

void QXMindMapInspector::dropComplete(const std::string& path) {
    auto image = platform::Image::withContentsOfFile(path);
    if (!image) {
        platform::Application::shared().beep();
        return;
    }
    if (controller())
        controller()->setPrintLogoImage(*image);
}

// ---- Printers and papers ----

std::vector<std::string> QXMindMapInspector::printers() const {
    std::vector<std::string> names;
    if (auto system = printersFromSystem())
        for (const auto& printer : *system)
            names.push_back(printer.name);
    return names;
}

std::vector<std::pair<std::string, std::string>> QXMindMapInspector::paperList() const {
    std::vector<std::pair<std::string, std::string>> list;
    auto* info = controller() ? controller()->documentPrintInfo() : nullptr;
    if (auto system = printersFromSystem(); system && info)
        for (const auto& printer : *system)
            if (printer.name == info->printerName() && !printer.papers.empty()) {
                for (const auto& paper : printer.papers)
                    list.emplace_back(paper.ppdName, paper.localizedName);
                return list;
            }
    for (const auto& paper : platform::PrintInfo::papers())
        list.emplace_back(paper.name, paper.localizedName);
    return list;
}

std::vector<std::string> QXMindMapInspector::papers() const {
    std::vector<std::string> names;
    for (const auto& [name, label] : paperList())
        names.push_back(label);
    return names;
}

void QXMindMapInspector::setCurrentPrinterName(const std::string& name) {
    auto* info = controller() ? controller()->documentPrintInfo() : nullptr;
    if (!info || isLoading())
        return;
    info->setPrinterName(name);
    controller()->reloadPrintInfo();
}

void QXMindMapInspector::setCurrentPaperName(const std::string& name) {
    auto* info = controller() ? controller()->documentPrintInfo() : nullptr;
    if (!info || isLoading())
        return;
    std::optional<std::string> chosen;
    for (const auto& [paper, label] : paperList())
        if (label == name)
            chosen = paper;
    if (chosen)
        info->setPaperName(*chosen);
    controller()->reloadPrintInfo();
    printScaleToFitPagesAction();
}
