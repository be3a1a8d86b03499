#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class DraggingInfo;
}

class QXBranchDropCell;
class QXBranchNode;
class QXLayoutContext;

// Drops of content onto the branches of a map: the view hosting a layout context forwards its drag
// destination calls here. While a drag is over a branch the branch is highlighted and shows its drop zones with
// the one under the pointer marked; the drop then lands by zone, as one undo step:
// - a picture dragged out of a branch (its identifier as "QXPictureNodePboardType"): zones 1 to 3 make it the
//   branch's picture above, left or right of the title, zone 4 a floating picture attached to the branch;
// - files: zones 1 to 4 with an image file make a picture of the first image as above; otherwise, and in zone 5,
//   each file becomes an attachment;
// - picture data (PNG or TIFF): a picture as above;
// - text: a sub-branch per non-empty line.
class QXMapDropHandler {
public:
    explicit QXMapDropHandler(QXLayoutContext* context) : m_context(context) {}
    ~QXMapDropHandler();
    QXMapDropHandler(const QXMapDropHandler&) = delete;
    QXMapDropHandler& operator=(const QXMapDropHandler&) = delete;

    static const std::vector<std::string>& draggedTypes();
    // The feedback for the drag at its location; the operation the drop would make (0 for none).
    uint64_t draggingUpdated(platform::DraggingInfo& info);
    void draggingExited();
    // Lands the drop; false, with nothing changed, when there is no branch or nothing the zone takes.
    bool performDragOperation(platform::DraggingInfo& info);

    QXBranchNode* targetBranch() const { return m_branch.get(); }
    int32_t zone() const;

private:
    void clearFeedback();
    bool dropPicture(const std::string& identifier, int32_t zone);
    bool dropFiles(const std::vector<std::string>& paths, int32_t zone);
    bool dropImageData(const std::string& type, int32_t zone, platform::DraggingInfo& info);
    bool dropText(const std::string& text);
    void placePicture(const std::shared_ptr<class QXPictureNode>& picture, int32_t zone);

    QXLayoutContext* m_context;
    std::shared_ptr<QXBranchNode> m_branch;
    std::shared_ptr<QXBranchDropCell> m_dropCell;
};
