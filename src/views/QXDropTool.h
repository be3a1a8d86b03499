#pragma once

#include "canvas/QXTool.h"
#include "platform/foundation/Geometry.h"
#include "views/QXDropDestination.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Data;
class Image;
class Pasteboard;
} // namespace platform

class QXBranchCell;
class QXBranchDropCell;
class QXBranchNode;
class QXMapViewHost;
class QXPictureNode;

// The drag destination of the map: while something is dragged over a map it chooses the operation and shows
// the drop zones of the branch under the pointer; the drop turns media-library items, files, pictures dragged out
// of branches, picture data, rich text, text and web addresses into pictures, floating pictures, attachments,
// hyperlinks and text notes (one undo step). The tool ends with the drop.
class QXDropTool : public QXTool, public QXDropDestination {
public:
    // A media-library item as the drop sees it (the library lives above the views).
    struct MediaItem {
        bool isImage = false;
        bool isExternal = false;
        std::string filePath;
        std::string uniqueId;
        std::string name;
        std::string mediaFileType;
    };
    using MediaResolver = std::function<std::optional<MediaItem>(const std::string& identifier)>;
    // Installed by the window: finds library items by identifier and records them as recently used.
    static void setMediaLibrary(MediaResolver resolver, std::function<void(const std::string&)> addToRecent);

    explicit QXDropTool(std::string name = "QXDropTool");
    ~QXDropTool() override;

    // The pasteboard types the map takes.
    static const std::vector<std::string>& draggedTypes();

    void setActiveDropBranch(QXBranchNode* branch);
    QXBranchNode* activeDropBranch() const { return m_activeDropBranch.get(); }
    QXBranchDropCell* activeDropBranchCell() const;
    QXBranchCell* activeBranchCell() const;
    bool isImageObjectInPasteboard(platform::Pasteboard& pasteboard);

    // An image attachment of the branch through the window; only once it is made, the picture being dragged out
    // of the context's source branch leaves that branch. Whether an attachment was made.
    bool performAddAttachmentImage(const platform::Image& image, QXBranchNode* branch, const std::string& name = {});
    platform::Point initialFloatingOffsetForBranch(QXBranchNode* branch);
    // Adds the picture to the document's floating pictures, sized within 16..100, attached to the branch or
    // centred on the view point, and selects it.
    void performAddFloatingPicture(const std::shared_ptr<QXPictureNode>& picture, platform::Point viewPoint,
                                   QXBranchNode* branch);
    static int32_t picturePositionForDropZone(int32_t zone) { return zone >= 1 && zone <= 3 ? zone * 4 : 0; }
    static std::string targetRefForMediaItem(const MediaItem& item);

    bool activateTool() override;
    void discardTool() override;
    void startWithEvent(const platform::Event& event) override;
    uint64_t draggingUpdated(platform::DraggingInfo& info) override;
    bool performDragOperation(platform::DraggingInfo& info) override;

protected:
    QXMapViewHost* host() const;
    // The drop zone of the active branch under a view point (0 for none), highlighted.
    int32_t dropZoneAtPoint(platform::Point viewPoint);

private:
    bool dropMediaItem(const MediaItem& item, platform::Pasteboard& pasteboard, platform::Point v, QXBranchNode* t,
                       int32_t zone);
    bool dropFiles(const std::vector<std::string>& files, platform::Point v, QXBranchNode* t, int32_t zone);
    bool dropPictureNode(const std::string& identifier, platform::Point v, QXBranchNode* t, int32_t zone,
                         bool& removeSource);
    bool dropImageData(const platform::Data& data, platform::Pasteboard& pasteboard, platform::Point v, QXBranchNode* t,
                       int32_t zone, bool& removeSource);
    bool dropRichText(const platform::Data& data, platform::Point v, QXBranchNode* t);
    bool dropText(platform::Pasteboard& pasteboard, QXBranchNode* t);
    void setBranchPicturePosition(int32_t zone);
    void selectBranch(QXBranchNode* branch);

    std::shared_ptr<QXBranchNode> m_activeDropBranch;
    std::shared_ptr<QXBranchDropCell> m_dropCell;
};
