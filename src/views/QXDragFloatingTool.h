#pragma once

#include "views/QXDropTool.h"

#include <memory>
#include <vector>

class QXLayoutCell;
class QXNode;

// Drags the selected floating pictures and comments. Over empty canvas they follow the mouse; over a branch they
// attach to it without moving on screen; a single floating picture can instead land on a branch's drop zones (its
// picture, a floating picture at the branch's initial place, or an image attachment). Shift ignores branches;
// Option keeps the objects' targets. The gesture runs in startWithEvent and is one undo step.
class QXDragFloatingTool : public QXDropTool {
public:
    // One gesture: the dragged objects (pictures, then comments) with their targets and offsets at the start.
    struct DragContext {
        std::vector<std::shared_ptr<QXNode>> nodes;
        std::vector<QXNode*> initialTargets;
        std::vector<platform::Point> initialOffsets;
        QXBranchCell* hoverCell = nullptr;
        QXBranchNode* hoverBranch = nullptr;
        QXBranchNode* attachBranch = nullptr;
        platform::Point startPoint;
        platform::Point currentPoint;
    };

    QXDragFloatingTool();
    ~QXDragFloatingTool() override;

    std::shared_ptr<void> editedObject() const override;
    void setEditedObject(std::shared_ptr<void> object) override;
    QXLayoutCell* layoutCell() const { return m_cell.get(); }

    // The offset O from the centre of `from` (canvas origin without one) re-expressed from the centre of `to`.
    platform::Point convertOffset(platform::Point offset, QXLayoutCell* from, QXLayoutCell* to);

    bool activateTool() override;
    void discardTool() override;
    void startWithEvent(const platform::Event& event) override;

private:
    void initDragContext(DragContext& drag);
    void performDrag(DragContext& drag, uint64_t flags);
    void completeDrag(DragContext& drag, uint64_t flags);
    // Puts each object back to its initial target and offset without recording undo.
    void restoreInitial(DragContext& drag, size_t i);

    std::shared_ptr<QXLayoutCell> m_cell;
};
