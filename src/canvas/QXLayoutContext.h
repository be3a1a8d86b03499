#pragma once

#include "canvas/QXCellIndex.h"
#include "canvas/QXLayoutContextObserver.h"
#include "canvas/QXSelection.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GeometryTypes.h"
#include "platform/graphics/Image.h"
#include "utilities/HSObserver.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform {
class Event;
}

class QXBranchCell;
class QXBranchGroupCell;
class QXDocumentNode;
class QXFilterNode;
class QXLayoutCell;
class QXLayoutContextOwner;
class QXLayoutGroupCell;
class QXLayoutNode;
class QXShapeInk;
class QXSpellChecker;
class QXStyleNode;
class QXStyleSheetNode;
class QXTextCell;
class QXTextMeasurer;
class QXTimelineCell;

// Draw mask bits.
enum : int32_t {
    QXDrawPageBackground = 0x1,
    QXDrawFloatingPictures = 0x2,
    QXDrawBranchConnections = 0x4,
    QXDrawObjectIndicator = 0x8,
    QXDrawCommentIndicator = 0x10,
    QXDrawSelection = 0x20,
    QXDrawFloatingComments = 0x40,
    QXDrawMaskAll = 0x7fffffff,
    QXDrawMaskPrint = 0x7fffffde,
};

// The root of the map canvas for one layout of one document: four layers of cells mirroring the node tree,
// a registry from nodes to cells, the deferred reload and layout cycle driven by the document's
// change messages, the selection, highlights, filter and focus, and the draw and hit stacks.
//
// Make it with create(); end it with invalidate() before letting it go. All work runs on the main run loop, but for
// createLaidOut's.
class QXLayoutContext : public HSObserver, public std::enable_shared_from_this<QXLayoutContext> {
public:
    static std::shared_ptr<QXLayoutContext> create(const std::shared_ptr<QXDocumentNode>& document,
                                                   const std::shared_ptr<QXLayoutNode>& layout,
                                                   QXLayoutContextOwner* owner = nullptr);
    // Made and laid out on the calling thread, which may be a worker's when no other thread sees the document yet:
    // nothing is posted to the main run loop until adopt() runs there (before then, the context is the caller's
    // alone).
    static std::shared_ptr<QXLayoutContext> createLaidOut(const std::shared_ptr<QXDocumentNode>& document,
                                                          const std::shared_ptr<QXLayoutNode>& layout);
    // On the main thread: the owner takes a context made by createLaidOut, as if it had made it with create().
    void adopt(QXLayoutContextOwner* owner);
    QXLayoutContext();
    ~QXLayoutContext() override;
    QXLayoutContext(const QXLayoutContext&) = delete;
    QXLayoutContext& operator=(const QXLayoutContext&) = delete;

    void invalidate();
    void cellWillInvalidate(QXLayoutCell* cell);

    QXLayoutContextOwner* view() const { return m_view; }
    QXLayoutNode* layoutNode() const { return m_layoutNode.get(); }
    const std::string& layoutName() const { return m_layoutName; }
    QXDocumentNode* documentNode() const { return m_documentNode.get(); }
    QXStyleSheetNode* styleSheet() const { return m_styleSheet.get(); }
    bool isTimelineLayout() const { return m_timelineLayout; }
    // The branch layer's single cell in the timeline layout; none otherwise.
    QXTimelineCell* timelineCell() const { return m_timelineCell.get(); }
    bool isWindowsCompatibleLayout() const { return m_windowsCompatible; }
    void setWindowsCompatibleLayout(bool flag) { m_windowsCompatible = flag; }
    bool isCompactLayout() const { return m_compactLayout; }
    void setCompactLayout(bool flag);
    bool showSpelling() const { return m_showSpelling; }
    void setShowSpelling(bool flag) { m_showSpelling = flag; }
    bool fixAntialiasing() const { return m_fixAntialiasing; }
    void setFixAntialiasing(bool flag) { m_fixAntialiasing = flag; }
    const QXSelection::Ptr& selection() const { return m_selection; }
    const QXSelection::Ptr& highlights() const { return m_highlights; }
    // The branch a drag out of a branch cell started from, while that drag runs.
    QXBranchNode* sourceBranch() const { return m_sourceBranch.get(); }
    void setSourceBranch(std::shared_ptr<QXBranchNode> branch) { m_sourceBranch = std::move(branch); }

    // For a context that draws one picture of a map left unchanged meanwhile: the branches below the main branches
    // that have no style of their own share one style per level instead of one each.
    void setSharesLevelStyles(bool flag) { m_sharesLevelStyles = flag; }
    // For a context that draws a small picture of a map: drawRect draws each branch shape whose ink falls within a
    // pixel as its mean colour (QXShapeInk). Off by default: exports keep every shape's own pixels.
    void setAveragesTinyShapes(bool flag) { m_averagesTinyShapes = flag; }
    // The shapes averaged in the drawRect pass under way; null outside one or when the context does not average.
    QXShapeInk* shapeInk() const { return m_shapeInk.get(); }

    // Text measurement and spelling of the text cells (pango at 72 dpi and the shared checker by default).
    QXTextMeasurer& textMeasurer() const;
    void setTextMeasurer(std::shared_ptr<QXTextMeasurer> measurer);
    QXSpellChecker& spellChecker() const;
    void setSpellChecker(std::shared_ptr<QXSpellChecker> checker);

    void addObserver(const std::shared_ptr<QXLayoutContextObserver>& observer);
    void removeObserver(const QXLayoutContextObserver* observer);

    // Cell registry. A node registered is given an identifier when it has none; a node without one has no cell,
    // and a copy of a registered node (the same identifier) finds that node's cell.
    void setCellForNode(const std::shared_ptr<QXLayoutCell>& cell, QXNode* node);
    QXLayoutCell* cellForNode(QXNode* node) const;
    // The cell of the registered node with that identifier.
    QXLayoutCell* cellForIdentifier(const std::string& identifier) const;
    QXBranchGroupCell* branchGroupCellForNode(QXNode* node) const;
    QXBranchCell* branchCellForNode(QXNode* node) const;
    std::shared_ptr<QXStyleNode> styleForNode(QXNode* node) const;

    // Reload and layout.
    void postReload();
    void postReloadBranches();
    void postReloadFloatings();
    void postReloadConnections();
    void postReloadSelection();
    void invalidateAll();
    void doReload();
    void reloadBranches();
    void reloadFloatings();
    void reloadConnections();
    void reloadSelection();
    void performLayout();
    bool needsLayout() const;
    void performLayoutIfNeeded();
    void postPerformLayout();
    void layoutGroupDidLayout(QXLayoutGroupCell* group);
    QXLayoutGroupCell* branchLayer() const { return m_branchLayer.get(); }
    QXLayoutGroupCell* floatingLayer() const { return m_floatingLayer.get(); }
    QXLayoutGroupCell* connectionLayer() const { return m_connectionLayer.get(); }
    QXLayoutGroupCell* selectionLayer() const { return m_selectionLayer.get(); }

    void setSelection(QXSelection::Ptr selection);
    void setHighlights(QXSelection::Ptr highlights);

    // Model messages.
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* node, const std::string& property) override;
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) override;
    void notifiedOfTaskNodeDidChangeProperty(QXTaskNode* node, const std::string& property) override;
    void notifiedOfReferenceNodeDidChangeProperty(QXReferenceNode* node, const std::string& property) override;
    void notifiedOfPictureNodeDidChangeProperty(QXPictureNode* node, const std::string& property) override;
    void notifiedOfCommentNodeDidChangeProperty(QXCommentNode* node, const std::string& property) override;
    void notifiedOfConnectionNodeDidChangeProperty(QXConnectionNode* node, const std::string& property) override;
    void notifiedOfStyleNodeDidChangeProperty(QXStyleNode* node, const std::string& property) override;
    void notifiedOfFilterNodeDidChangeProperty(QXFilterNode* node, const std::string& property) override;
    void notifiedOfNodeDetach(QXNode* node) override;

    // Draw and hit stacks, drawing, canvas size and coordinates (QXLayoutContext+Stacks.cpp).
    int32_t drawMask() const { return m_drawMask; }
    void setDrawMask(int32_t mask);
    const std::vector<QXLayoutCell*>& drawStack();
    // How many of the draw stack's cells come before the selection's.
    size_t drawStackCellCount() {
        drawStack();
        return m_drawStackCellCount;
    }
    // The index of the draw stack's cells made with a map laid out apart (createLaidOut), once, while the stack it
    // was made for stands.
    std::optional<QXCellIndex> takePreparedCellIndex() { return std::exchange(m_preparedCellIndex, std::nullopt); }
    const std::vector<QXLayoutCell*>& hitStack();
    void reloadStacks();
    void invalidateDrawStack();
    // The selection's cells changed and no other: the stacks keep the rest.
    void invalidateSelectionStack();
    void drawRect(const platform::Rect& rect);
    void display();
    void drawBackgroundInRect(const platform::Rect& rect);
    // The background tile of that name from the resource folder "Backgrounds", cached; none when missing.
    std::optional<platform::Image> backgroundForName(const std::string& name);
    std::optional<platform::Color> documentPageColor() const;
    void setDocumentPageColor(const platform::Color& color);
    platform::Rect cellsBounds();
    // The bounds of the cells drawn but the selection's; those found on a worker (createLaidOut) are kept until
    // cells other than the selection's change.
    platform::Rect visibleCellsBounds();
    void autosizeCanvas();
    platform::Rect canvasBounds() const { return m_canvasBounds; }
    void disableCanvasAutosize() { ++m_canvasAutosizeDisableCount; }
    void enableCanvasAutosize();
    void invalidateTransform();
    const platform::AffineTransform& transCanvasToView();
    const platform::AffineTransform& transViewToCanvas();
    platform::Point convertPointToCell(platform::Point point, QXLayoutCell* cell);
    platform::Size convertSizeToCell(platform::Size size, QXLayoutCell* cell);
    platform::Rect convertRectToCell(const platform::Rect& rect, QXLayoutCell* cell);
    platform::Point convertPointFromCell(platform::Point point, QXLayoutCell* cell);
    platform::Size convertSizeFromCell(platform::Size size, QXLayoutCell* cell);
    platform::Rect convertRectFromCell(const platform::Rect& rect, QXLayoutCell* cell);
    QXTextCell* textCellAtPoint(platform::Point point);
    QXBranchCell* branchCellAtPoint(platform::Point point, const std::vector<QXLayoutCell*>* skipCells = nullptr);
    QXBranchNode* branchNodeAtPoint(platform::Point point);
    QXNode* nodeAtPoint(platform::Point point);
    // The branch cell that would become the parent of the dragged branch dropped at the view point, with the
    // child index; `index` is left alone when there is none.
    QXBranchCell* parentForBranchCell(QXBranchCell* dragged, platform::Point point, uint64_t& index);
    bool hasKeyFocus() const;
    // Mouse routing from the hosting view: moves go to the topmost cell under the pointer that accepts them (with
    // exits and entries as that cell changes); presses to the topmost cells under it until one takes the event.
    // False for a document being viewed read-only, and for a press no cell took.
    void mouseMoved(const platform::Event& event);
    bool trackMouse(const platform::Event& event);
    QXLayoutCell* cellUnderMouse() const { return m_cellUnderMouse; }

    // Filter, focus and detail level (QXLayoutContext+Filter.cpp).
    QXFilterNode* filter() const { return m_filter.get(); }
    void setFilter(const std::shared_ptr<QXFilterNode>& filter);
    void performFilter();
    bool isBranchHidden(const QXBranchNode* branch) const;
    bool isBranchMatched(const QXBranchNode* branch) const;
    QXBranchNode* focusedBranch() const;
    void setFocusedBranch(QXNode* branch);
    bool inFocus(const QXNode* node) const;
    void setFocusModeWithScale(int32_t scale);
    bool focusMode() const { return m_focusMode; }
    int32_t focusModeScale() const { return m_focusModeScale; }
    void leaveFocusMode() { m_focusMode = false; }
    void setDetailLevel(int64_t level);
    void setDetailLevelForBranch(int64_t level, QXBranchNode* branch);

private:
    static std::shared_ptr<QXLayoutContext> make(const std::shared_ptr<QXDocumentNode>& document,
                                                 const std::shared_ptr<QXLayoutNode>& layout,
                                                 QXLayoutContextOwner* owner, bool heldBack);
    void sendToObservers(const std::function<void(QXLayoutContextObserver&)>& message);
    QXLayoutGroupCell* makeLayer(std::shared_ptr<QXLayoutGroupCell>& layer);
    void forgetIdentifierIndex();
    bool isOutline() const;
    bool performFilterForNodes(const std::vector<std::shared_ptr<QXBranchNode>>& branches);
    void collapseBranch(QXBranchNode* branch, int64_t level);
    QXSelection::Ptr focusSelection();
    // The stacks without the selection's cells.
    void reloadCellStacks();
    void walkRootGroup(QXBranchGroupCell* group, bool iterateOnly, std::vector<QXLayoutCell*> lists[]);
    void walkTimeline(QXTimelineCell* timeline, std::vector<QXLayoutCell*> lists[]);
    QXLayoutCell* hitCell(platform::Point point, const std::function<bool(QXLayoutCell*)>& accept);

    std::vector<std::weak_ptr<QXLayoutContextObserver>> m_observers;
    QXLayoutContextOwner* m_view = nullptr;
    std::shared_ptr<QXLayoutNode> m_layoutNode;
    std::string m_layoutName;
    bool m_timelineLayout = false;
    std::shared_ptr<QXTimelineCell> m_timelineCell;
    bool m_windowsCompatible = false;
    bool m_compactLayout = false;
    bool m_showSpelling = false;
    bool m_fixAntialiasing = false;
    std::shared_ptr<QXDocumentNode> m_documentNode;
    std::shared_ptr<QXStyleSheetNode> m_styleSheet;
    std::shared_ptr<QXLayoutGroupCell> m_branchLayer;
    std::shared_ptr<QXLayoutGroupCell> m_floatingLayer;
    std::shared_ptr<QXLayoutGroupCell> m_connectionLayer;
    std::shared_ptr<QXLayoutGroupCell> m_selectionLayer;
    // The registry by node; a node's entry goes when its cell ends. One array probed in order from the node's
    // hash: a large map registers every branch, and an allocation per entry would cost more than the probe.
    class NamedCells {
    public:
        QXLayoutCell* find(const QXNode* node) const;
        void assign(const QXNode* node, std::shared_ptr<QXLayoutCell> cell);
        // Removes the node's entry when it holds that cell.
        bool erase(const QXNode* node, const QXLayoutCell* cell);
        void reserve(size_t count);
        size_t size() const { return m_count; }
        bool empty() const { return m_count == 0; }
        // The first cell, in no set order, for which `test(node, cell)` holds, or null.
        template <class Test> QXLayoutCell* findIf(Test&& test) const {
            for (const auto& slot : m_slots)
                if (slot.node && test(slot.node, *slot.cell))
                    return slot.cell.get();
            return nullptr;
        }

    private:
        struct Slot {
            const QXNode* node = nullptr;
            std::shared_ptr<QXLayoutCell> cell;
        };
        size_t home(const QXNode* node) const;
        // The slot of the node, or of the first empty slot after its home; the table has one.
        size_t probe(const QXNode* node) const;
        void rehash(size_t capacity);
        std::vector<Slot> m_slots; // a power of two long, or empty
        size_t m_mask = 0;         // the length less one
        size_t m_count = 0;
    };
    NamedCells m_namedCells;
    // The registered nodes by identifier, made once lookups by identifier are frequent and kept up to date from
    // then on, until the branches are reloaded. An entry is checked against the registry before it is used: a
    // node's identifier may have changed since.
    static constexpr int IdentifierWalksBeforeIndex = 4;
    mutable std::unordered_map<std::string, const QXNode*> m_nodesByIdentifier;
    mutable bool m_nodesByIdentifierMade = false;
    mutable int m_identifierWalks = 0;
    bool m_performLayoutPosted = false;
    bool m_reloadPosted = false;
    // Made by createLaidOut and not adopted yet: the work asked for is only marked.
    bool m_heldBack = false;
    bool m_needsReloadBranches = false;
    bool m_needsReloadFloatings = false;
    bool m_needsReloadConnections = false;
    bool m_needsReloadSelection = false;
    int32_t m_canvasAutosizeDisableCount = 0;
    platform::Rect m_canvasBounds;
    std::optional<platform::AffineTransform> m_transCanvasToView;
    std::optional<platform::AffineTransform> m_transViewToCanvas;
    QXSelection::Ptr m_selection = QXSelection::selection();
    QXSelection::Ptr m_highlights;
    std::shared_ptr<QXBranchNode> m_sourceBranch;
    std::shared_ptr<QXFilterNode> m_filter;
    std::unordered_set<const QXBranchNode*> m_filterHiddenNodes;
    std::vector<std::shared_ptr<QXBranchNode>> m_filterMatchedNodes; // in classification order
    std::unordered_set<const QXBranchNode*> m_filterMatchedSet;
    bool m_focusMode = false;
    int32_t m_focusModeScale = 0;
    std::optional<std::vector<QXLayoutCell*>> m_drawStack;
    std::vector<QXLayoutCell*> m_hitStack;
    // The stacks' cells before the selection's, and whether the selection's are on them.
    size_t m_drawStackCellCount = 0, m_hitStackCellCount = 0;
    std::optional<QXCellIndex> m_preparedCellIndex;
    std::optional<platform::Rect> m_preparedVisibleCellsBounds;
    bool m_selectionStacked = false;
    QXLayoutCell* m_cellUnderMouse = nullptr;
    int32_t m_drawMask = QXDrawMaskAll;
    std::shared_ptr<QXTextMeasurer> m_textMeasurer;
    bool m_sharesLevelStyles = false;
    bool m_averagesTinyShapes = false;
    std::unique_ptr<QXShapeInk> m_shapeInk;
    // By master index, one for each of the QXStyleType_Last masters.
    mutable std::array<std::shared_ptr<QXStyleNode>, 10> m_levelStyles;
    std::shared_ptr<QXSpellChecker> m_spellChecker;
    std::unordered_map<std::string, std::optional<platform::Image>> m_cachedTile;
    bool m_valid = false;
};
