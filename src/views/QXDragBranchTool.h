#pragma once

#include "canvas/QXTool.h"
#include "platform/foundation/Geometry.h"

#include <memory>
#include <vector>

class QXBranchCell;
class QXBranchNode;

// Moves branches with the mouse. Over another branch the selected branches become its sub-branches where the
// placeholder marks; a root branch (or a main branch of a custom layout) over empty canvas follows the mouse by
// its offset from its parent. The gesture runs in startWithEvent and ends the tool.
class QXDragBranchTool : public QXTool {
public:
    QXDragBranchTool();
    ~QXDragBranchTool() override;

    std::shared_ptr<void> editedObject() const override;
    void setEditedObject(std::shared_ptr<void> object) override;
    QXBranchCell* branchCell() const { return m_cell.get(); }

    bool activateTool() override;
    void discardTool() override;
    void startWithEvent(const platform::Event& event) override;

    // The drop on a branch: the branches (leaving out the parent and its ancestors) move under the parent from
    // the index on (-1 appends), in their order; each loses its custom offset and takes the side the placeholder
    // type gives (2 left, 3 right, else automatic). A root branch leaves the root branches first.
    void moveBranches(const std::vector<std::shared_ptr<QXBranchNode>>& branches, QXBranchNode* parent, int64_t index,
                      int32_t placeholderType);

private:
    std::shared_ptr<QXBranchCell> m_cell;
};
