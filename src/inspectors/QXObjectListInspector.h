#pragma once

#include "inspectors/QXInspectorController.h"

#include <memory>
#include <vector>

class QXBranchNode;
class QXCellListView;
class QXInspectorView;
class QXReferenceNode;

namespace platform {
class Button;
class View;
} // namespace platform

// Every reference of the selected branches (text notes, connections, attachments) as one row each, in which
// the user renames references, edits paths and links, chooses link types and export options, deletes and opens
// references, and includes all of them in the export at once. The "Objects" tab of the sidebar.
class QXObjectListInspector : public QXInspectorController {
public:
    QXObjectListInspector();
    ~QXObjectListInspector() override;

    std::string inspectorTitle() override;
    bool isApplicable() override;
    std::shared_ptr<platform::View> inspectorView() override;
    void selectionWillChange() override;
    void selectionDidChange() override;
    void updateControls() override;
    void reconstruct();
    void updateIncludeInExport();
    // The include-all box after a click: on or mixed includes every reference, off excludes every one.
    void includeAllInExportAction();
    void deleteObject(const std::shared_ptr<QXReferenceNode>& reference);
    void executeObject(const std::shared_ptr<QXReferenceNode>& reference);
    void activateViewForReference(const QXReferenceNode* reference, bool startEditing);

    const std::vector<std::shared_ptr<QXBranchNode>>* branches() const { return m_branches ? &*m_branches : nullptr; }
    const std::vector<std::shared_ptr<QXReferenceNode>>& references() const { return m_references; }
    QXCellListView& listView() const { return *m_propertyListView; }
    platform::Button& includeAllButton() const { return *m_includeAllButton; }
    platform::View& exportView() const { return *m_exportView; }

    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) override;
    void notifiedOfReferenceNodeDidChangeProperty(QXReferenceNode* node, const std::string& property) override;

private:
    void loadInterface();
    int64_t activeInspectorType() const;

    std::optional<std::vector<std::shared_ptr<QXBranchNode>>> m_branches;
    std::vector<std::shared_ptr<QXReferenceNode>> m_references;
    bool m_dontUpdateIncludeInExport = false;
    bool m_loaded = false;
    std::shared_ptr<QXInspectorView> m_containerView;
    std::shared_ptr<QXCellListView> m_propertyListView;
    std::shared_ptr<platform::View> m_attachView, m_exportView;
    std::shared_ptr<platform::Button> m_includeAllButton;
};
