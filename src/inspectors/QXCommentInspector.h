#pragma once

#include "inspectors/QXFontControls.h"
#include "inspectors/QXInspectorController.h"
#include "inspectors/QXInspectorSections.h"
#include "inspectors/QXObjectController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXInspectorView;
class QXNode;
class QXStyleNode;

// The inspector of the selected floating comments: name, export flag, text alignment and colours, frame, fill,
// connection line and font.
class QXCommentInspector : public QXInspectorController {
public:
    QXCommentInspector();
    ~QXCommentInspector() override;

    bool isApplicable() override;
    std::string inspectorTitle() override;
    std::shared_ptr<platform::View> inspectorView() override;
    bool isApplicableForBar() override { return !m_comments.empty(); }
    std::vector<std::shared_ptr<platform::View>> barViews() override;
    void selectionWillChange() override;
    void selectionDidChange() override;
    void updateControls() override;
    void invalidate() override;

    std::optional<platform::Font> floatingTitleFont() const;
    void setFloatingTitleFont(const platform::Font& font);
    void swapCommentColors();

    const std::vector<std::shared_ptr<QXNode>>& comments() const { return m_comments; }
    QXInspectorSections& sections() { return m_sections; }
    QXFontControls& fontControls() { return m_fonts; }
    std::vector<std::string> sectionNames() const;

    void notifiedOfNodeDetach(QXNode* node) override;
    void notifiedOfCommentNodeDidChangeProperty(QXCommentNode* node, const std::string& property) override;
    void notifiedOfStyleNodeDidChangeProperty(QXStyleNode* node, const std::string& property) override;

private:
    void loadInterface();
    bool isConnected() const;

    std::shared_ptr<QXInspectorView> m_containerView;
    std::vector<std::shared_ptr<QXNode>> m_comments;
    std::vector<std::shared_ptr<QXStyleNode>> m_lstyles;
    std::vector<std::shared_ptr<QXStyleNode>> m_dstyles;
    QXObjectController m_uicontroller;
    QXInspectorSections m_sections;
    QXFontControls m_fonts;
    bool m_loaded = false;
};
