#pragma once

#include "inspectors/QXFontControls.h"
#include "inspectors/QXInspectorController.h"
#include "inspectors/QXInspectorSections.h"
#include "inspectors/QXObjectController.h"
#include "utilities/HSDateTime.h"
#include "platform/ui/TokenField.h"
#include "utilities/HSDateTimePicker.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HSDateTimeField;
class QXBranchNode;
class QXInspectorView;
class QXPictureInspector;
class QXStyleNode;
class QXTaskNode;
class QXTaskResourceNode;

// The inspector of the selected branches: their title, comment, export flag and dates, their styles (text,
// frame, fill, shadow, branch line, boundary, picture position, font) and, in task and project documents, their
// durations, completion, priority, task bar styles and resources. Sections are built in code and chosen per
// layout, inspector type, selection and document type.
class QXBranchInspector : public QXInspectorController,
                          public HSDateTimePickerDelegate,
                          public platform::TokenFieldDelegate {
public:
    QXBranchInspector();
    ~QXBranchInspector() override;

    bool isApplicable() override;
    std::string inspectorTitle() override;
    std::shared_ptr<platform::View> inspectorView() override;
    bool isApplicableForBar() override;
    std::vector<std::shared_ptr<platform::View>> barViews() override;
    void selectionWillChange() override;
    void selectionDidChange() override;
    void updateControls() override;
    void invalidate() override;

    // The picture inspector whose sections the view borrows for the branches' pictures; one of its own when unset.
    void setPictureInspector(std::shared_ptr<QXPictureInspector> inspector) { m_pictureInspector = std::move(inspector); }
    std::shared_ptr<QXPictureInspector> pictureInspector();

    // ---- Fonts ----
    std::optional<platform::Font> branchTitleFont() const;
    void setBranchTitleFont(const platform::Font& font);
    QXFontControls& fontControls() { return m_fonts; }

    // ---- Actions ----
    void swapBranchColors();
    void swapBoundaryColors();
    void swapTaskColors();
    void beginDateAction();
    void endDateAction();
    // The date fields' texts as typed, then the action (what a user does in the fields).
    HSDateTimeField* beginDateField() const { return m_beginDateField.get(); }
    HSDateTimeField* endDateField() const { return m_endDateField.get(); }
    void setupTimescale();

    // ---- Resources ----
    std::vector<std::shared_ptr<QXTaskResourceNode>> selectedTaskResources() const;
    std::vector<std::shared_ptr<QXTaskResourceNode>> allowResources() const;
    // The names of the resources that may still be added beginning with the substring (case- and
    // diacritic-insensitive); kept as `matches`.
    std::vector<std::string> completionsForSubstring(const std::string& substring);
    const std::vector<std::string>& matches() const { return m_matches; }
    // A typed token: the selected resource of that name, else the document's, else a new one added to the
    // document; every selected branch then refers to the selected resources and that one.
    std::shared_ptr<QXTaskResourceNode> representedObjectForEditingString(const std::string& name);
    // The end of editing of a token field holding these resources.
    void resourcesDidEndEditing(const std::vector<std::shared_ptr<QXTaskResourceNode>>& resources);
    platform::TokenField* resourcesField() const;
    // The completion combo box: 0, 10, ... 100; a completed string ends with "%".
    static int64_t numberOfCompletionItems() { return 11; }
    static int64_t completionItemAtIndex(int64_t index) { return index * 10; }
    static std::string completedCompletionString(const std::string& text);

    // ---- Token fields ----
    std::vector<std::string> completionsForSubstring(platform::TokenField&, const std::string& substring,
                                                     size_t) override {
        return completionsForSubstring(substring);
    }
    std::any representedObjectForEditingString(platform::TokenField&, const std::string& text) override;
    std::optional<std::string> displayStringForRepresentedObject(platform::TokenField&, const std::any& object) override;

    // ---- Date picker ----
    void dateTimePickerWillBeginEditingForCell(HSDateTimePicker& picker, HSDateTimeCell& cell) override;
    void dateTimePickerDidEndEditingForCell(HSDateTimePicker& picker, HSDateTimeCell& cell) override;
    // A pick with the end-time option: the next end date entered snaps to the end of its working day.
    void setEndTimeOptionPicked(bool picked) { m_snapEndDate = picked; }

    // ---- For the sidebar and tests ----
    const std::vector<std::shared_ptr<QXBranchNode>>& branches() const { return m_branches; }
    const std::vector<std::shared_ptr<QXStyleNode>>& layoutStyles() const { return m_lstyles; }
    bool hasRootBranches() const { return m_hasRootBranches; }
    bool hasBoundary() const { return m_hasBoundary; }
    QXInspectorSections& sections() { return m_sections; }
    QXObjectController& objectController() { return m_uicontroller; }
    // The section names of the container, in order.
    std::vector<std::string> sectionNames();
    int64_t activeInspectorType() const;
    // The end of the working day of the date in the project's calendar (the start of the day without working
    // time); the date itself without a project.
    std::optional<HSDateTime> endOfWorkingDay(const HSDateTime& date) const;

    void notifiedOfNodeDetach(QXNode* node) override;
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* node, const std::string& property) override;
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) override;
    void notifiedOfTaskNodeDidChangeProperty(QXTaskNode*, const std::string&) override { postUpdateControls(); }
    void notifiedOfStyleNodeDidChangeProperty(QXStyleNode* node, const std::string& property) override;

private:
    // The shape chooser of the Format tab marks the selected branches' shape.
    void markShapeChooser();
    void addKeys();
    void addTaskKeys();
    void loadInterface();
    bool isProjectDocument() const;
    bool isTaskDocument() const;
    QXStyleNode* taskLayoutStyle(const std::shared_ptr<QXNode>& task) const;
    std::shared_ptr<QXStyleNode> contextStyle(QXNode* node) const;
    bool readHasBoundary() const;
    bool branchHasFrame() const;
    int64_t branchShadowType() const;
    void updateDateFields();

    std::vector<std::shared_ptr<QXBranchNode>> m_branches;
    std::vector<std::shared_ptr<QXStyleNode>> m_lstyles;
    std::vector<std::shared_ptr<QXStyleNode>> m_dstyles;
    std::vector<std::shared_ptr<QXNode>> m_tasks;
    struct TaskStyles {
        std::shared_ptr<QXStyleNode> layout, document;
    };
    std::map<std::string, TaskStyles> m_taskstyles;
    bool m_hasRootBranches = false;
    bool m_hasBoundary = false;
    // The task shapes the Gantt Format tab shows (0 standard, 1 summary, -1 none) and those the selection wants.
    int m_shownTaskShapes = -1;
    int taskShapesWanted() const;

    std::shared_ptr<QXInspectorView> m_containerView;
    QXObjectController m_uicontroller;
    QXInspectorSections m_sections;
    QXFontControls m_fonts;
    std::shared_ptr<HSDateTimeField> m_beginDateField, m_endDateField;
    std::shared_ptr<platform::TokenField> m_resourcesField, m_resourcesPMField;
    std::optional<std::vector<std::string>> m_resourcesKeywords;
    std::vector<std::string> m_matches;
    std::shared_ptr<QXPictureInspector> m_pictureInspector;
    bool m_loaded = false;
    bool m_snapEndDate = false;
};
