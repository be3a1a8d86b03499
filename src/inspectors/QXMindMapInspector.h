#pragma once

#include "inspectors/QXInspectorController.h"
#include "inspectors/QXInspectorSections.h"
#include "inspectors/QXObjectController.h"
#include "model/QXObservedNodes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QXGanttScaleController;

namespace platform {
class Button;
class Image;
class PopUpButton;
class SegmentedControl;
class View;
} // namespace platform

class QXInspectorView;
class QXStyleNode;

// The inspector of the map as a whole: document information, the layout shown, document type and time scale,
// spacing and colours, timeline, outline and Gantt settings, the task fields the branches show and, in the
// print layout, the page-setup options. Its sections are built in code; each control is bound to one key of
// the inspector, whose getter and setter read and write the current layout's style, the document node, the
// project node and the window.
class QXMindMapInspector : public QXInspectorController {
public:
    // The task fields branches can show, which the window reads and writes.
    static const std::vector<std::string>& branchDataKeys();
    static constexpr float PrintMapScaleMin = 0.1f, PrintMapScaleMax = 4.0f;

    QXMindMapInspector();
    ~QXMindMapInspector() override;

    bool isApplicable() override;
    std::vector<std::string> inspectorTitles() override;
    std::string inspectorTitle() override;
    std::vector<std::shared_ptr<platform::View>> inspectorViews() override;
    std::shared_ptr<platform::View> inspectorView() override;
    std::shared_ptr<platform::View> inspectorViewForTitle(const std::string& title);
    bool isApplicableForBar() override;
    std::vector<std::shared_ptr<platform::View>> barViews() override;
    void selectionWillChange() override;
    void selectionDidChange() override;
    void updateControls() override;
    void invalidate() override;

    // The window's active inspector type; -1 without a controller.
    int64_t activeInspectorType() const;

    // The name of a section view ("_spacingViewNEW", ...) or of a picker view; empty for another view.
    std::string sectionName(const platform::View* view) const;
    std::shared_ptr<platform::View> sectionNamed(const std::string& name);
    // The control of a section bound to the key, once the interface is loaded.
    std::shared_ptr<platform::Control> controlForKey(const std::string& key) const;
    QXObjectController& objectController() { return m_uicontroller; }
    const std::shared_ptr<QXStyleNode>& currentStyle() const { return m_style; }

    // Actions.
    void toggleDocumentView(platform::Button* sender);
    void setDocumentTimeScale(int64_t type);
    void printActualSizeAction();
    void printScaleToFitPagesAction();
    void addPrintPageHorizontal();
    void addPrintPageVertical();
    void delPrintPageHorizontal();
    void delPrintPageVertical();
    void changePrintLegendAlign();
    void changePrintLogoAlign();
    void changePrintInfoAlign();
    void choosePrintLogo();
    void dropComplete(const std::string& path);
    // The alignment code of a horizontal and a vertical segment choice.
    static int64_t alignmentCode(int64_t horizontalTag, int64_t verticalTag) { return horizontalTag + verticalTag; }
    // The printer names and paper names offered (CUPS when it answers, else the standard papers).
    std::vector<std::string> printers() const;
    std::vector<std::string> papers() const;
    void setCurrentPrinterName(const std::string& name);
    void setCurrentPaperName(const std::string& name);
    platform::SegmentedControl* alignControl(const std::string& name) const;
    // Why a map scale is refused; none for a scale inside the bounds.
    static std::optional<std::string> mapScaleRefusal(double scale);

    // Observer messages.
    void notifiedOfStyleNodeDidChangeProperty(QXStyleNode*, const std::string&) override { postUpdateControls(); }
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string&) override { postUpdateControls(); }
    void notifiedOfProjectNodeDidChangeProperty(QXProjectNode*, const std::string&) override { postUpdateControls(); }
    void notifiedOfNodeDetach(QXNode* node) override;

private:
    void addKeys();
    void addPrintKeys();
    void loadInterface();
    void loadPrintSection();
    // The papers of the print information's printer: (name, localized name), CUPS's when it knows the
    // printer, else the standard papers.
    std::vector<std::pair<std::string, std::string>> paperList() const;
    void appendDocumentSettings(QXInspectorView& container, int32_t timeScale);
    void addGanttScaleSection(QXInspectorView& container, QXInspectedWindow* window);
    void addColorSchemes(QXInspectedWindow* window);
    QXStyleNode* style() const { return m_style.get(); }
    // A style key: the marker without a style.
    QXInspectorValue styleValue(const std::function<QXInspectorValue(QXStyleNode&)>& read) const;
    void writeStyle(const std::function<void(QXStyleNode&)>& write);
    void stopObserving();

    std::shared_ptr<QXStyleNode> m_style;
    std::vector<std::shared_ptr<QXStyleNode>> m_lstyles;
    QXObservedNodes m_observed;
    std::map<std::string, std::shared_ptr<QXInspectorView>> m_containers;
    double m_schemesTitleHeight = 0;
    QXObjectController m_uicontroller;
    bool m_loaded = false;
    // The sections built in code and the controls bound to keys.
    QXInspectorSections m_sections{*this, m_uicontroller};
    // The Gantt time-scale section: the chart's tier chooser, attached to the window's chart.
    std::shared_ptr<QXGanttScaleController> m_ganttScaleViewController;
    std::shared_ptr<platform::PopUpButton> m_layoutMindMap;
    std::shared_ptr<platform::Button> m_layoutOutline, m_layoutTimeLine, m_layoutGantt;
    std::map<std::string, std::shared_ptr<platform::SegmentedControl>> m_alignControls;
    bool m_invalidated = false;
};
