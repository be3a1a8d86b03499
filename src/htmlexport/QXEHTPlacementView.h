#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/ui/View.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QXBranchNode;
class QXDocumentNode;
class QXNode;

namespace platform {
class Menu;
}

inline constexpr const char* QXEHTPlacementViewLayoutChangedNotification =
    "QXEHTPlacementViewLayoutChangedNotification";
inline constexpr const char* QXHTMLExportPlacementItemKey = "QXHTMLExportPlacementItemKey";

// Where a branch's objects stand on its exported page: rows of cells with relative widths, alignments and
// visibility, kept in the document's option set "export.html.placement" under the branch's unique id. As a
// view it edits one branch's placement: objects are dragged between rows and positions, the gaps between
// them dragged to share the width, and a context menu hides, shows and aligns them or deletes spacers.
class QXEHTPlacementView : public platform::View {
public:
    // One element of the last layout: a cell, a gap between rows or a gap between cells.
    struct LayoutEntry {
        platform::Rect frame;
        std::shared_ptr<QXNode> object;
        int index = 0; // a position in "index"
        int row = 0;
        bool item = false;
        bool rowGap = false;
        bool columnGap = false;
        bool hasLeft = false;
        bool hasRight = false;
        bool active = false;
    };

    QXEHTPlacementView();
    ~QXEHTPlacementView() override;
    bool isFlipped() const override { return true; }

    // The branch's placement brought up to date for the export options (through one shared off-screen view).
    static platform::PropertyValue::Dictionary& placementForNode(QXBranchNode* branch,
                                                                 const platform::PropertyValue::Dictionary& options);

    void setExportOptions(const platform::PropertyValue::Dictionary& options);
    const platform::PropertyValue::Dictionary& exportOptions() const { return m_options; }
    // The branch to edit, or none; collects its objects and lays the view out.
    void setBranchNode(const std::shared_ptr<QXBranchNode>& branch);
    const std::shared_ptr<QXBranchNode>& branchNode() const { return m_branchNode; }
    // The branch's placement dictionary (in the document's option set); an empty one without a branch.
    platform::PropertyValue::Dictionary& placement();
    // Normalises the placement, then lays the cells out.
    void performLayout();

    // Whether the object is exported under the options (the object of an entry key).
    bool isObjectExported(const QXNode& object) const;
    const std::vector<LayoutEntry>& layoutEntries() const { return m_layout; }
    int selectedIndex() const { return m_selectedIndex; }
    // The entry a dragged key would drop on at a point (view coordinates), shown selected; -1 for none.
    int dropTargetForKey(const std::string& key, platform::Point point);
    // Drops the dragged key on a layout entry; false when refused.
    bool dropKeyOnEntry(const std::string& key, int entry);
    // Dragging an active column gap: begins (false when it cannot), follows the pointer, ends.
    bool beginGapDrag(int entry);
    void dragGapTo(double x);
    void endGapDrag();
    // The context menu of a cell (none elsewhere); its items send "placementMenuAction:" with their tag.
    std::shared_ptr<platform::Menu> menuForEntry(int entry);
    // What a context-menu item does, by its action and the entry's position in "index".
    void performMenuAction(const std::string& action, int position);

    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void rightMouseDown(const platform::Event& event) override;
    void resetCursorRects() override;
    uint64_t draggingEntered(platform::DraggingInfo& info) override;
    void draggingExited(platform::DraggingInfo* info) override;
    bool performDragOperation(platform::DraggingInfo& info) override;
    void concludeDragOperation(platform::DraggingInfo& info) override;
    void viewDidMoveToWindow() override;
    void viewDidMoveToSuperview() override;

private:
    platform::PropertyValue::Array& index();
    void collectObjects();
    void adjustObjectsRowsAndWidths();
    void layOut();
    int entryAtPoint(platform::Point point) const;
    int entryForIndex(int position, bool item) const;
    platform::Image cellImage(const LayoutEntry& entry) const;
    void drawEntryContent(const LayoutEntry& entry, const platform::Rect& rect) const;
    void postLayoutChanged();

    platform::PropertyValue::Dictionary m_options;
    std::shared_ptr<QXBranchNode> m_branchNode;
    std::map<std::string, std::shared_ptr<QXNode>> m_objects;
    platform::PropertyValue::Dictionary m_emptyPlacement;
    std::vector<LayoutEntry> m_layout;
    int m_selectedIndex = -1;
    bool m_trackingMouse = false;
    int m_gapLeft = -1, m_gapRight = -1;
    bool m_offscreen = false;
    std::map<std::string, int> m_include;
    platform::NotificationCenter::Token m_frameObserver = 0;
};
