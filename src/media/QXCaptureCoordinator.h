#pragma once

#include "media/QXCaptureSourceItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Responder.h"
#include "platform/ui/SplitView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Document;
class View;
} // namespace platform
class QXCaptureTarget;

inline constexpr const char QXCaptureCoordinatorSourceDidChangeNotification[] =
    "QXCaptureCoordinatorSourceDidChangeNotificationName";
inline constexpr const char QXCaptureCoordinatorTargetDidChangeNotification[] =
    "QXCaptureCoordinatorTargetDidChangeNotificationName";
inline constexpr const char kDocumentGroup[] = "documents";
inline constexpr const char kSelectionGroup[] = "selection";

// The sources of the current capture edit and where the edited item goes: the source, the target window
// and the kind of target (0 text note .. 5 attachment, -1 none). Its view is the editor's sidebar: an
// outline of the sources grouped by "image" and "text" above an outline of the open documents and the
// kinds the chosen window and source allow.
class QXCaptureCoordinator : public platform::Responder,
                             public platform::OutlineViewDataSource,
                             public platform::OutlineViewDelegate,
                             public platform::SplitViewDelegate,
                             public std::enable_shared_from_this<QXCaptureCoordinator> {
public:
    QXCaptureCoordinator();
    ~QXCaptureCoordinator() override;

    // The sidebar, made on first use.
    std::shared_ptr<platform::View> view();
    platform::OutlineView& sourcesView();
    platform::OutlineView& targetsView();

    // Starts observing document and selection changes (both reload).
    void activateCoordinator();
    void resetCoordinator();
    void reload();
    // Adds the item unless it is a source already.
    void addSourceResource(const std::shared_ptr<QXCaptureSourceItem>& item);
    const std::vector<std::shared_ptr<QXCaptureSourceItem>>& sources() const { return m_sources; }

    QXCaptureSourceItem* selectedResource() const { return m_selectedResource; }
    std::shared_ptr<QXCaptureSourceItem> selectedResourceItem() const;
    // Only one of the sources, and only a change.
    void setSelectedResource(QXCaptureSourceItem* item);
    QXCaptureTarget* selectedController() const;
    // Only a window of an open document, and only a change.
    void setSelectedController(QXCaptureTarget* controller);
    int selectedTargetType() const { return m_selectedTargetType; }
    void setSelectedTargetType(int type) { m_selectedTargetType = type; }

    // The first window of the document that takes captures.
    static QXCaptureTarget* controllerForDocument(platform::Document* document);
    static std::string titleForFormat(const std::string& format);
    static std::string imageForFormat(const std::string& format);
    static std::optional<std::string> titleForTargetResourceType(int kind);

    // Actions: a kind row's check box (the kind as tag) and a double click in the targets outline.
    void targetAction(int kind);
    void doubleClick();

    // The check box of a kind (0 .. 5); shown over the kind's row while the targets outline lists the kind.
    platform::Button& kindCheck(int kind);
    // Puts each listed kind's check box over its row, on for the selected kind, and hides the others.
    void placeKindChecks();
    // Rows as the outlines show them: group headers, then "title" rows (a kind row's title is its check box's).
    std::vector<std::string> rowTexts(platform::OutlineView& view);

    // Outline data source and delegate.
    int64_t numberOfChildrenOfItem(platform::OutlineView& view, platform::OutlineItem item) override;
    platform::OutlineItem child(platform::OutlineView& view, int64_t index, platform::OutlineItem item) override;
    bool isItemExpandable(platform::OutlineView& view, platform::OutlineItem item) override;
    platform::PropertyValue objectValueForTableColumnByItem(platform::OutlineView& view, platform::TableColumn&,
                                                            platform::OutlineItem item) override;
    void willDisplayCell(platform::OutlineView& view, platform::Cell& cell, platform::TableColumn&,
                         platform::OutlineItem item) override;
    bool shouldEditTableColumn(platform::OutlineView&, platform::TableColumn&, platform::OutlineItem) override {
        return false;
    }
    bool shouldSelectItem(platform::OutlineView& view, platform::OutlineItem item) override;
    bool shouldCollapseItem(platform::OutlineView&, platform::OutlineItem) override { return false; }
    void outlineViewSelectionDidChange(platform::OutlineView& view) override;
    double constrainMinCoordinate(platform::SplitView&, double, int64_t) override { return 150; }
    double constrainMaxCoordinate(platform::SplitView& split, double, int64_t) override;

    // The allowed kinds for the selected window and source.
    std::vector<int> allowedTargets() const;

private:
    struct Group {
        std::string key;
        std::vector<QXCaptureSourceItem*> items;
    };
    const std::vector<Group>& sourceGroups();
    std::vector<platform::Document*> documents() const;
    const std::vector<int>& targetKinds();
    void dropCaches();
    bool isKind(platform::OutlineItem item) const;
    bool isSource(platform::OutlineItem item) const;
    void makeView();

    std::shared_ptr<platform::View> m_view;
    // The kinds' check boxes, by kind, laid over the kind rows of the targets outline.
    std::vector<std::shared_ptr<platform::Button>> m_kindChecks;
    std::shared_ptr<platform::OutlineView> m_sourcesView, m_targetsView;
    std::optional<std::vector<Group>> m_sourcesTopLevel;
    std::optional<std::vector<int>> m_targetsTopLevel;
    std::vector<std::shared_ptr<QXCaptureSourceItem>> m_sources;
    QXCaptureSourceItem* m_selectedResource = nullptr;
    std::weak_ptr<platform::Document> m_selectedDocument;
    QXCaptureTarget* m_selectedController = nullptr;
    int m_selectedTargetType = -1;
    bool m_observing = false;
    bool m_reloading = false;
};
