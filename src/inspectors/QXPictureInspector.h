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

// The inspector of pictures: the pictures of the selected branches and the selected floating pictures. Name,
// export flag, size (kept in proportion or free), opacity, connection line and linked file. The branch inspector
// borrows its sections, so its lists follow every selection even while it is not applicable itself.
class QXPictureInspector : public QXInspectorController {
public:
    QXPictureInspector();
    ~QXPictureInspector() override;

    bool isApplicable() override;
    std::string inspectorTitle() override;
    std::shared_ptr<platform::View> inspectorView() override;
    bool isApplicableForBar() override;
    std::vector<std::shared_ptr<platform::View>> barViews() override;
    void selectionWillChange() override;
    void selectionDidChange() override;
    void updateControls() override;
    void invalidate() override;

    // Lets the user choose the pictures' file; the choice links every inspected picture to it.
    void browseForPictureFile();

    const std::vector<std::shared_ptr<QXNode>>& pictures() const { return m_pictures; }
    const std::vector<std::shared_ptr<QXStyleNode>>& layoutStyles() const { return m_lstyles; }
    QXInspectorSections& sections() { return m_sections; }
    QXObjectController& objectController() { return m_uicontroller; }

    void notifiedOfNodeDetach(QXNode* node) override;
    void notifiedOfPictureNodeDidChangeProperty(QXPictureNode* node, const std::string& property) override;
    void notifiedOfStyleNodeDidChangeProperty(QXStyleNode* node, const std::string& property) override;

private:
    void loadInterface();
    bool keepsAspect() const;
    bool isConnected() const;

    std::shared_ptr<QXInspectorView> m_containerView;
    std::vector<std::shared_ptr<QXNode>> m_pictures;
    std::vector<std::shared_ptr<QXStyleNode>> m_lstyles;
    std::vector<std::shared_ptr<QXStyleNode>> m_dstyles;
    QXObjectController m_uicontroller;
    QXInspectorSections m_sections;
    bool m_loaded = false;
};
