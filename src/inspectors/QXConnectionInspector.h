#pragma once

#include "inspectors/QXInspectorController.h"
#include "inspectors/QXInspectorSections.h"
#include "inspectors/QXObjectController.h"

#include <memory>
#include <string>
#include <vector>

class QXInspectorView;
class QXNode;
class QXStyleNode;

// The inspector of the selected connections: their name and export flag, and their line style, which is always
// edited in the document's style sheet (the current layout's styles are only observed).
class QXConnectionInspector : public QXInspectorController {
public:
    QXConnectionInspector();
    ~QXConnectionInspector() override;

    bool isApplicable() override;
    std::string inspectorTitle() override;
    std::shared_ptr<platform::View> inspectorView() override;
    bool isApplicableForBar() override { return !m_connections.empty(); }
    std::vector<std::shared_ptr<platform::View>> barViews() override;
    void selectionWillChange() override;
    void selectionDidChange() override;
    void updateControls() override;
    void invalidate() override;

    const std::vector<std::shared_ptr<QXNode>>& connections() const { return m_connections; }
    const std::vector<std::shared_ptr<QXStyleNode>>& documentStyles() const { return m_dstyles; }
    QXInspectorSections& sections() { return m_sections; }
    QXObjectController& objectController() { return m_uicontroller; }

    void notifiedOfNodeDetach(QXNode* node) override;
    void notifiedOfConnectionNodeDidChangeProperty(QXConnectionNode*, const std::string&) override {
        postUpdateControls();
    }
    void notifiedOfStyleNodeDidChangeProperty(QXStyleNode*, const std::string&) override { postUpdateControls(); }

private:
    // Marks the chooser's style that the selected connections show.
    void markStyleChooser();
    void loadInterface();

    std::shared_ptr<QXInspectorView> m_containerView;
    std::vector<std::shared_ptr<QXNode>> m_connections;
    std::vector<std::shared_ptr<QXStyleNode>> m_lstyles;
    std::vector<std::shared_ptr<QXStyleNode>> m_dstyles;
    QXObjectController m_uicontroller;
    QXInspectorSections m_sections;
    bool m_loaded = false;
};
