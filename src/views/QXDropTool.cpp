/*
 * Turns what a drag carries on its pasteboard into pictures, attachments, a branch title, a link
 * or a note. While the drag moves, draggingUpdated finds the branch under the mouse, gives it a
 * drop cell with zones and answers with an operation. On release, performDragOperation finds
 * branch and zone afresh and passes the content to one handler inside an undo group. Zones 1 to 3
 * place the branch's own picture, 4 makes a floating picture, 5 an image attachment, and 0 means
 * outside the zones. The active branch and its drop cell are shared state: setActiveDropBranch
 * sets them before a zone can be read, and discardTool clears them.
 */
#include "views/QXDropTool.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchDropCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/ui/Application.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Event.h"
#include "platform/ui/Pasteboard.h"
#include "utilities/HSHyperlinkPanel.h"
#include "utilities/NSStingUUID.h"
#include "views/QXMapViewHost.h"
#include "views/QXMindMapView.h"

#include <cmath>
#include <filesystem>

using platform::DragOperationCopy;
using platform::DragOperationLink;
using platform::DragOperationNone;
using platform::Pasteboard;
using platform::Point;
using platform::Size;

namespace {

constexpr const char* MediaItemPboardType = "QXMCItemPboardType";
constexpr const char* PictureNodePboardType = "QXPictureNodePboardType";
// In bytes, so 268435456; a file of exactly this size is still read.
constexpr uintmax_t MaximumPictureFileSize = 256 * 1024 * 1024;

// One resolver is shared by the drop tools of the program. It is empty until setMediaLibrary is
// called, so callers test it before calling it.
QXDropTool::MediaResolver& mediaResolver() {
    static QXDropTool::MediaResolver resolver;
    return resolver;
}
std::function<void(const std::string&)>& mediaRecorder() {
    static std::function<void(const std::string&)> recorder;
    return recorder;
}

std::optional<QXDropTool::MediaItem> mediaItemForId(const std::string& identifier) {
    return mediaResolver() ? mediaResolver()(identifier) : std::nullopt;
}

void addToRecent(const QXDropTool::MediaItem& item) {
    if (mediaRecorder())
        mediaRecorder()(item.uniqueId);
}

// Picture data of the pasteboard: TIFF, else PNG (what other programs on the desktop usually offer).
std::optional<std::string> imageDataType(Pasteboard& pasteboard) {
    return pasteboard.availableTypeFromArray({platform::PasteboardTypeTIFF, platform::PasteboardTypePNG});
}

// Drops the folders and the last extension only: "maps/plan.v2.png" gives "plan.v2".
std::string fileTitle(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

// Folders are recognised first, since a folder's name may have an extension too. Otherwise the
// type rests on the extension alone, without its dot; the contents are not looked at here, which
// is why dropFiles also loads a file before making a picture of it.
int32_t fileType(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return QXAttachmentFolder;
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    return QXReferenceNode::referenceTypeForFileType(extension);
}

// Reads the first regular file of a picture's size; a pipe or a device would never end.
std::optional<platform::Image> imageOfFile(const std::string& path) {
    std::error_code error;
    // The size is asked for only once the path is known to be a regular file. A failed size query
    // sets the error and gives no image either.
    if (!std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) > MaximumPictureFileSize || error)
        return std::nullopt;
    return platform::Image::withContentsOfFile(path);
}

// Decodes %XX escapes byte by byte: "My%20map.png" becomes "My map.png". A percent sign without
// two hex digits after it is copied as it stands, so "100%" stays unchanged.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(uint8_t(text[i + 1])) &&
            std::isxdigit(uint8_t(text[i + 2]))) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The picture's size in its proportions, scaled down to fit 100 × 100 or up to cover 16 × 16 (the picture node's
// own adjustment averages the two scales and can leave a long picture larger than 100).
Size clampedPictureSize(Size size) {
    if (size.width <= 0 || size.height <= 0)
        return {16, 16};
    // A 400 × 200 picture takes the smaller of 0.25 and 0.5 and becomes 100 × 50. An 8 × 4 picture
    // takes the larger of 2 and 4 and becomes 32 × 16. Sizes between the limits keep the scale of
    // 1 and are only rounded.
    double scale = 1;
    if (size.width > 100 || size.height > 100)
        scale = std::min(100 / size.width, 100 / size.height);
    else if (size.width < 16 || size.height < 16)
        scale = std::max(16 / size.width, 16 / size.height);
    return {std::round(size.width * scale), std::round(size.height * scale)};
}

} // namespace

// Replaces both functions for the drop tools already made as well as for later ones. An empty
// resolver makes media item lookups fail, and an empty recorder turns off the recent list.
void QXDropTool::setMediaLibrary(MediaResolver resolver, std::function<void(const std::string&)> recorder) {
    mediaResolver() = std::move(resolver);
    mediaRecorder() = std::move(recorder);
}

QXDropTool::QXDropTool(std::string name) : QXTool(std::move(name)) {}

QXDropTool::~QXDropTool() = default;

const std::vector<std::string>& QXDropTool::draggedTypes() {
    static const std::vector<std::string> types = {
        MediaItemPboardType,          PictureNodePboardType,       platform::PasteboardTypeFileNames,
        platform::PasteboardTypeTIFF, platform::PasteboardTypePNG, platform::PasteboardTypeString,
        platform::PasteboardTypeRTFD, platform::PasteboardTypeURL};
    return types;
}

// Null when there is no context or when the context draws into something other than a mind map
// view; callers must test the result.
QXMapViewHost* QXDropTool::host() const {
    auto* view = context() ? dynamic_cast<QXMindMapView*>(context()->view()) : nullptr;
    return view ? view->host() : nullptr;
}

// Moves the drop cell from the previous branch to the given one, or just removes it for null.
// Staying on the same branch returns at once, so repeated drag updates keep the same drop cell
// instead of building a new one at each mouse move.
void QXDropTool::setActiveDropBranch(QXBranchNode* branch) {
    if (branch == m_activeDropBranch.get())
        return;
    // The old cell's drop cell is taken off only if it is still the one this tool put there, so
    // one set by somebody else stays.
    if (m_activeDropBranch && context())
        if (QXBranchCell* cell = context()->branchCellForNode(m_activeDropBranch.get());
            cell && cell->dropCell() == m_dropCell.get())
            cell->setDropCell(nullptr);
    m_dropCell.reset();
    // Holds a shared reference, so the branch cannot be destroyed while it is the active one.
    m_activeDropBranch = branch ? std::static_pointer_cast<QXBranchNode>(branch->shared_from_this()) : nullptr;
    if (!branch || !context())
        return;
    if (QXBranchCell* cell = context()->branchCellForNode(branch)) {
        m_dropCell = std::make_shared<QXBranchDropCell>(context(), cell, m_activeDropBranch);
        cell->setDropCell(m_dropCell);
    }
    if (auto* owner = context()->view())
        owner->setNeedsDisplay();
}

QXBranchDropCell* QXDropTool::activeDropBranchCell() const {
    return m_dropCell.get();
}

// Looks the cell up again at each call rather than storing a pointer to it; null if the active
// branch has no cell.
QXBranchCell* QXDropTool::activeBranchCell() const {
    return m_activeDropBranch && context() ? context()->branchCellForNode(m_activeDropBranch.get()) : nullptr;
}

// Also highlights the zone it finds, so it changes the display and is not a plain query. Without a
// drop cell it returns 0, the same value as a point outside the zones; call setActiveDropBranch
// first.
int32_t QXDropTool::dropZoneAtPoint(Point viewPoint) {
    if (!m_dropCell || !context())
        return 0;
    const int32_t zone =
        m_dropCell->highlightDropZoneAtPoint(context()->convertPointToCell(viewPoint, m_dropCell.get()));
    if (auto* owner = context()->view())
        owner->setNeedsDisplay();
    return zone;
}

// Decides whether performDragOperation works out a zone at all. A media item counts whatever its
// kind, as dropMediaItem ignores the zone for items that are not images. Files count only as a
// single picture file, because several files on a branch become attachments wherever they land.
bool QXDropTool::isImageObjectInPasteboard(Pasteboard& pasteboard) {
    if (pasteboard.availableTypeFromArray({MediaItemPboardType}))
        return true;
    if (pasteboard.availableTypeFromArray({platform::PasteboardTypeFileNames})) {
        const auto files = pasteboard.fileNames();
        if (files.size() == 1 && fileType(files.front()) == QXAttachmentPicture)
            return true;
    }
    // The pasteboard holds only the picture's identifier, so it counts only if this document has a
    // picture node with it.
    if (pasteboard.availableTypeFromArray({PictureNodePboardType}) && context() && context()->documentNode()) {
        auto node = context()->documentNode()->nodeForId(pasteboard.stringForType(PictureNodePboardType).value_or(""));
        if (node && node->isPicture())
            return true;
    }
    return imageDataType(pasteboard).has_value();
}

// The window makes the attachment. Only when that has succeeded does the picture leave the branch
// it was dragged from, so a failure loses nothing. Callers must therefore expect the source branch
// to have no picture afterwards.
bool QXDropTool::performAddAttachmentImage(const platform::Image& image, QXBranchNode* branch,
                                           const std::string& name) {
    QXMapViewHost* window = host();
    if (!window || !branch || !window->addAttachmentImage(image, branch, name))
        return false;
    if (QXBranchNode* source = context() ? context()->sourceBranch() : nullptr)
        source->removePicture();
    return true;
}

// Places a floating picture beside its branch at 70% of the branch's size, rounded up. For a 120 ×
// 40 branch this gives (84, 28); in a left layout it is (-184, 28), with 100 more to the left, and
// in a layout of the below type (84, -28). A branch without a cell counts as having no size.
Point QXDropTool::initialFloatingOffsetForBranch(QXBranchNode* branch) {
    QXBranchCell* cell = branch && context() ? context()->branchCellForNode(branch) : nullptr;
    const Size size = cell ? cell->frame().size : Size{};
    const double ox = std::ceil(float(0.7f * float(size.width)));
    const double oy = std::ceil(float(0.7f * float(size.height)));
    auto* group = cell ? dynamic_cast<QXBranchGroupCell*>(cell->parent()) : nullptr;
    const int32_t type = group ? group->layoutType() : 0;
    if (type == QXBranchLayoutLeft)
        return {-(ox + 100), oy};
    if (type == QXBranchLayoutBelow)
        return {ox, -oy};
    return {ox, oy};
}

// Adds the picture to the document, sizes it, and places it by its target: with a branch the
// offset is the branch's initial place and the drop point is ignored, without one it comes from
// the drop point. The picture must have no other owner by now, so dropPictureNode removes it from
// its old place first.
void QXDropTool::performAddFloatingPicture(const std::shared_ptr<QXPictureNode>& picture, Point viewPoint,
                                           QXBranchNode* branch) {
    QXLayoutContext* ctx = context();
    QXDocumentNode* document = ctx ? ctx->documentNode() : nullptr;
    if (!picture || !document)
        return;
    auto image = picture->image();
    // A picture whose image cannot be had still gets a place, at 16 × 16.
    Size size = image ? image->size() : Size{16, 16};
    size = clampedPictureSize(size);
    document->addPicture(picture);
    if (auto style = ctx->styleForNode(picture.get()))
        style->setPictureSize(size);
    Point offset;
    if (branch) {
        picture->setFloatingTargetNode(branch);
        offset = initialFloatingOffsetForBranch(branch);
    } else {
        const Point p = ctx->convertPointToCell(viewPoint, nullptr);
        // Half the size is taken off so that the picture is centred on the mouse: dropped at (300,
        // 200), a 100 × 25 picture gets the offset (250, 188).
        offset = {p.x - std::floor(size.width / 2), p.y - std::floor(size.height / 2)};
    }
    if (auto style = ctx->styleForNode(picture.get()))
        style->setFloatingTargetOffset(offset);
    // Replaces the selection, so a caller that adds several pictures ends with only the last one
    // selected unless it selects them itself, as dropRichText does.
    ctx->setSelection(QXSelection::selectionWithNode(picture));
}

// An external item is referred to by its file path, another by its identifier in the media
// library. The result is empty if no reference can be made.
std::string QXDropTool::targetRefForMediaItem(const MediaItem& item) {
    if (item.isExternal)
        return QXReferenceNode::targetRefWithLocationReference(QXTargetFile, item.filePath).value_or("");
    return QXReferenceNode::targetRefWithLocationReference(QXTargetMMC, item.uniqueId).value_or("");
}

// Refuses to start without a view to convert points with, and in style templates, which take no
// drops.
bool QXDropTool::activateTool() {
    if (!context() || !context()->view())
        return false;
    if (context()->documentNode() && context()->documentNode()->isStyleTemplate())
        return false;
    return QXTool::activateTool();
}

void QXDropTool::discardTool() {
    // Ending the tool may release the last reference its owner holds; this one keeps the object
    // valid until the function returns.
    auto keep = shared_from_this();
    setActiveDropBranch(nullptr);
    QXTool::discardTool();
}

// A mouse event reaching this tool means no drop is to be handled here, so the highlight is
// cleared and the tool ends. Subclasses override this to run gestures of their own.
void QXDropTool::startWithEvent(const platform::Event& /*event*/) {
    if (context())
        context()->setHighlights(nullptr);
    discardTool();
}

// Runs repeatedly while the drag is over the view and changes only the highlights, not the
// document. The checks below either settle an operation or ask for zones; the zones are shown only
// if no operation has been settled by the end.
uint64_t QXDropTool::draggingUpdated(platform::DraggingInfo& info) {
    QXLayoutContext* ctx = context();
    if (!ctx || !ctx->view())
        return DragOperationNone;
    const Point v = ctx->view()->convertPointFromWindow(info.draggingLocation());
    QXBranchNode* t = ctx->branchNodeAtPoint(v);
    Pasteboard& pasteboard = info.draggingPasteboard();
    uint64_t operation = DragOperationNone;
    bool zones = false, several = false;
    if (pasteboard.availableTypeFromArray({MediaItemPboardType})) {
        auto item = mediaItemForId(pasteboard.stringForType(MediaItemPboardType).value_or(""));
        if (t && item && item->isImage)
            zones = true;
        else
            operation = t ? DragOperationLink : DragOperationCopy;
    } else if (pasteboard.availableTypeFromArray({platform::PasteboardTypeFileNames})) {
        const auto files = pasteboard.fileNames();
        // Several files on a branch are linked as attachments, so they get neither zones nor the
        // text rule further down.
        several = t && files.size() > 1;
        if (!t)
            operation = !files.empty() && fileType(files.front()) == QXAttachmentPicture ? DragOperationCopy
                                                                                         : DragOperationNone;
        else if (several)
            operation = DragOperationLink;
        else if (!files.empty() && fileType(files.front()) == QXAttachmentPicture)
            zones = true;
        else
            operation = DragOperationLink;
    } else if (imageDataType(pasteboard)) {
        if (t)
            zones = true;
        else
            operation = DragOperationCopy;
    }
    if (pasteboard.availableTypeFromArray({PictureNodePboardType})) {
        if (t)
            zones = true;
        else
            operation = DragOperationCopy;
    } else if (!several &&
               pasteboard.availableTypeFromArray(
                   {platform::PasteboardTypeString, platform::PasteboardTypeRTFD, platform::PasteboardTypeURL})) {
        operation = DragOperationCopy;
    }
    if (zones && t && operation == DragOperationNone) {
        setActiveDropBranch(t);
        const int32_t zone = dropZoneAtPoint(v);
        ctx->setHighlights(QXSelection::selectionWithNode(t->shared_from_this()));
        // The floating picture and the attachment are shown as a link, the picture positions and
        // the space outside the zones as a copy.
        return zone == 4 || zone == 5 ? DragOperationLink : DragOperationCopy;
    }
    setActiveDropBranch(nullptr);
    ctx->setHighlights(nullptr);
    return operation;
}

// The handlers return whether they changed something, and that result decides the action's name,
// the removal of the source picture and the recent list. They run in a fixed order of types, so a
// pasteboard offering several is read only as the first match, and a handler that fails does not
// pass the content on to the next.
bool QXDropTool::performDragOperation(platform::DraggingInfo& info) {
    auto keep = shared_from_this();
    QXLayoutContext* ctx = context();
    QXDocumentNode* document = ctx ? ctx->documentNode() : nullptr;
    if (!ctx || !ctx->view() || !document) {
        discardTool();
        return false;
    }
    ctx->setHighlights(nullptr);
    const auto& current = platform::Application::shared().currentEvent();
    // Holding Option makes the drop a copy, so the source branch keeps its picture. Handlers that
    // have already dealt with the source, or reuse it, set this to false.
    bool removeSource = !(current && (current->modifierFlags() & platform::AlternateKeyMask));
    const Point v = ctx->view()->convertPointFromWindow(info.draggingLocation());
    QXBranchNode* t = ctx->branchNodeAtPoint(v);
    // Keeps the target branch alive while the handlers edit the document through the raw pointer.
    auto keepTarget = t ? t->shared_from_this() : nullptr;
    Pasteboard& pasteboard = info.draggingPasteboard();
    int32_t zone = 0;
    // The zone is computed again from the release point rather than remembered from the last
    // update. For content that is not an image it stays 0.
    if (t && isImageObjectInPasteboard(pasteboard)) {
        setActiveDropBranch(t);
        zone = dropZoneAtPoint(v);
    }

    platform::UndoManager* undo = document->undoManager();
    // From here on there must be no early return: the group has to be closed below, after a failed
    // drop too.
    if (undo)
        undo->beginUndoGrouping();
    bool done = false;
    bool imageItemAsAttachment = false;
    std::optional<MediaItem> mediaItem;
    if (pasteboard.availableTypeFromArray({MediaItemPboardType})) {
        mediaItem = mediaItemForId(pasteboard.stringForType(MediaItemPboardType).value_or(""));
        if (mediaItem) {
            done = dropMediaItem(*mediaItem, pasteboard, v, t, zone);
            // An image turned into an attachment is left out of the recent items; as a picture it
            // is recorded.
            imageItemAsAttachment = mediaItem->isImage && t && zone == 5;
        }
    } else if (pasteboard.availableTypeFromArray({platform::PasteboardTypeFileNames})) {
        done = dropFiles(pasteboard.fileNames(), v, t, zone);
    } else if (pasteboard.availableTypeFromArray({PictureNodePboardType})) {
        done = dropPictureNode(pasteboard.stringForType(PictureNodePboardType).value_or(""), v, t, zone, removeSource);
    } else if (auto type = imageDataType(pasteboard)) {
        auto data = pasteboard.dataForType(*type);
        done = data && dropImageData(*data, pasteboard, v, t, zone, removeSource);
    } else if (auto rtfd = pasteboard.dataForType(platform::PasteboardTypeRTFD)) {
        done = dropRichText(*rtfd, v, t);
    } else {
        done = dropText(pasteboard, t);
    }
    // Completes a move between branches. This comes before the group is closed, so that undo
    // brings back the source picture together with removing the new one.
    if (removeSource && done)
        if (QXBranchNode* source = ctx->sourceBranch(); source && source->picture())
            source->removePicture();
    if (undo) {
        if (done)
            undo->setActionName("Drop");
        undo->endUndoGrouping();
    }
    if (mediaItem && done && !imageItemAsAttachment)
        addToRecent(*mediaItem);
    // Comes last because the handlers need the active branch, which this clears.
    discardTool();
    return done;
}

// Works on the active branch, not on a branch passed in, so setActiveDropBranch must have run. If
// that branch has no cell or style, the position is left alone.
void QXDropTool::setBranchPicturePosition(int32_t zone) {
    QXBranchCell* cell = activeBranchCell();
    auto style = cell && context() ? context()->styleForNode(cell->node()) : nullptr;
    if (style)
        style->setBranchPicturePosition(picturePositionForDropZone(zone));
}

void QXDropTool::selectBranch(QXBranchNode* branch) {
    if (branch && context())
        context()->setSelection(QXSelection::selectionWithNode(branch->shared_from_this()));
}

// An image becomes the branch's picture in zones 1 to 3 and an attachment in zone 5. In other
// places it floats, also over a branch outside the zones, where it is attached to that branch.
// Other media can only become attachments made from their file.
bool QXDropTool::dropMediaItem(const MediaItem& item, Pasteboard& pasteboard, Point v, QXBranchNode* t, int32_t zone) {
    if (item.isImage) {
        const std::string target = targetRefForMediaItem(item);
        if (t && zone >= 1 && zone <= 3) {
            auto picture = t->addPicture();
            picture->setTargetRef(target);
            picture->setTitle(item.name);
            setBranchPicturePosition(zone);
            selectBranch(t);
            return true;
        }
        if (t && zone == 5) {
            // The attachment needs the picture's data itself, not a reference, so the drop fails
            // if the pasteboard has no readable TIFF or PNG.
            auto type = imageDataType(pasteboard);
            auto data = type ? pasteboard.dataForType(*type) : std::nullopt;
            auto image = data ? platform::Image::withData(*data) : std::nullopt;
            return image && performAddAttachmentImage(*image, t, item.name);
        }
        auto picture = std::make_shared<QXPictureNode>();
        picture->setTargetRef(target);
        picture->setTitle(item.name);
        performAddFloatingPicture(picture, v, t);
        return true;
    }
    static const std::map<std::string, int32_t> types = {{"VIDEO", QXAttachmentVideo},
                                                         {"FLASH", QXAttachmentFlash},
                                                         {"SOUND", QXAttachmentSound},
                                                         {"IMAGE", QXAttachmentPicture},
                                                         {"TEXT", QXAttachmentText}};
    const auto type = types.find(item.mediaFileType);
    if (item.filePath.empty() || type == types.end())
        return false;
    if (t) {
        auto attachment = t->addAttachmentWithType(type->second);
        attachment->setFilePath(item.filePath);
        attachment->setTitle(item.name);
        // The file path must be set before this, as it names the file to take into a packed
        // document.
        if (context()->documentNode()->isDocumentPacked())
            attachment->packResource();
    }
    return true;
}

bool QXDropTool::dropFiles(const std::vector<std::string>& files, Point v, QXBranchNode* t, int32_t zone) {
    if (files.empty())
        return false;
    // Checked for all files before the first is added, so a refused drop leaves nothing behind: a
    // picture dropped on the canvas with a text file adds neither. Folders pass this test and are
    // skipped in the loop.
    if (!t) {
        std::error_code error;
        for (const auto& file : files)
            if (std::filesystem::is_regular_file(file, error) && fileType(file) != QXAttachmentPicture)
                return false;
    }
    // Zones matter only for one file on a branch. With several files, or one outside zones 1 to 4,
    // each file goes to the attachment cases below.
    const bool single = t && files.size() == 1;
    bool added = false;
    for (const auto& file : files) {
        const int32_t type = fileType(file);
        const std::string title = fileTitle(file);
        if (single && zone >= 1 && zone <= 3) {
            // Tested before addPicture, so that an unreadable file does not cost the branch the
            // picture it has.
            if (!imageOfFile(file))
                return false;
            auto picture = t->addPicture();
            picture->setFilePath(file);
            picture->setTitle(title);
            setBranchPicturePosition(zone);
            selectBranch(t);
            added = true;
        } else if ((single && zone == 4) || !t) {
            // Only files that hold a picture become pictures; folders and others are passed over.
            if (!imageOfFile(file))
                continue;
            auto picture = std::make_shared<QXPictureNode>();
            picture->setFilePath(file);
            picture->setTitle(title);
            performAddFloatingPicture(picture, v, t);
            added = true;
        } else if (type == QXAttachmentFolder) {
            auto attachment = t->addAttachmentWithType(QXAttachmentFolder);
            attachment->setTitle(title);
            attachment->setTargetRef(QXReferenceNode::targetRefWithLocationReference(QXTargetFile, file).value_or(""));
            added = true;
        } else {
            auto attachment = t->addAttachmentWithType(type);
            attachment->setTitle(title);
            attachment->setFilePath(file);
            if (context()->documentNode()->isDocumentPacked())
                attachment->packResource();
            added = true;
        }
    }
    return added;
}

// Moves a picture node of this document, the same object with its title and data, except in zone
// 5, where a new attachment is made from its image and the node is removed.
bool QXDropTool::dropPictureNode(const std::string& identifier, Point v, QXBranchNode* t, int32_t zone,
                                 bool& removeSource) {
    QXDocumentNode* document = context()->documentNode();
    auto node = document->nodeForId(identifier);
    if (!node || !node->isPicture())
        return false;
    auto picture = std::static_pointer_cast<QXPictureNode>(node);
    // Null for a floating picture, which belongs to the document and not to a branch. That decides
    // below which of the two has to give it up.
    auto* owner = dynamic_cast<QXBranchNode*>(picture->parentNode());
    if (owner == t)
        removeSource = false;
    // Outside every zone the picture stays where it is.
    if (t && zone != 4 && zone != 5 && !(zone >= 1 && zone <= 3))
        return false;
    if (t && zone == 5) {
        auto image = picture->image();
        if (!image || !performAddAttachmentImage(*image, t, picture->title()))
            return false;
        // The picture may already be gone, because performAddAttachmentImage clears the source
        // branch; comparing first avoids removing something else.
        if (owner && owner->picture() == picture)
            owner->removePicture();
        else if (!owner)
            document->removePicture(picture);
        removeSource = false;
        selectBranch(t);
        return true;
    }
    auto keep = picture;
    if (owner)
        owner->removePicture();
    else
        document->removePicture(picture);
    // The picture has left its old place already. If it was dropped on its own branch, leaving
    // this true would let performDragOperation take the picture away again right after it was set.
    removeSource = false;
    if (!t) {
        performAddFloatingPicture(picture, v, nullptr);
    } else if (zone == 4) {
        performAddFloatingPicture(picture, v, t);
    } else {
        t->setPicture(picture);
        setBranchPicturePosition(zone);
        if (QXBranchCell* cell = activeBranchCell())
            cell->invalidateLayout();
        selectBranch(t);
    }
    return true;
}

// Handles bare picture data. In zones 1 to 3 or as a floating picture it is stored as TIFF in a
// new picture node; in zone 5 the window makes an attachment of it.
bool QXDropTool::dropImageData(const platform::Data& data, Pasteboard& pasteboard, Point v, QXBranchNode* t,
                               int32_t zone, bool& removeSource) {
    auto image = platform::Image::withData(data);
    if (!image)
        return false;
    if (t && zone == 0)
        return false;
    QXLayoutContext* ctx = context();
    // The branch's own picture was dropped back on it, so only its position changes. No second
    // picture is made, and clearing the flag keeps the caller from removing the one that moved.
    if (t && zone >= 1 && zone <= 3 && t == ctx->sourceBranch()) {
        removeSource = false;
        if (!activeBranchCell())
            return false;
        setBranchPicturePosition(zone);
        return true;
    }
    if (t && zone == 5) {
        const bool done = performAddAttachmentImage(*image, t);
        if (done)
            selectBranch(t);
        // The source picture already left its branch with the attachment.
        removeSource = false;
        return done;
    }
    // A new identifier for each drop names the stored data, so two pictures do not share an entry.
    // It also serves as the title when there is no better one.
    const std::string entry = bracketedUUID();
    const platform::Data tiff = image->tiffRepresentation();
    std::string title = pasteboard.stringForType(platform::PasteboardTypeString).value_or("");
    // The text may be an escaped path, of which only the last part is wanted: "/tmp/My%20map.png"
    // gives "My map.png". Decoding comes first, so an escaped slash separates folders as well.
    title = std::filesystem::path(percentDecoded(title)).filename().string();
    auto store = [&](QXPictureNode& picture) { picture.addPictureDataWithPictureName(tiff, entry); };
    if (t && zone >= 1 && zone <= 3) {
        auto picture = t->addPicture();
        store(*picture);
        picture->setTitle(title.empty() ? entry : title);
        if (auto style = ctx->styleForNode(picture.get())) {
            // Set here because performAddFloatingPicture, which limits the size of floating
            // pictures, is not used on this path.
            style->setPictureSize(clampedPictureSize(image->size()));
            style->setBranchPicturePosition(picturePositionForDropZone(zone));
        }
        selectBranch(t);
        return true;
    }
    auto picture = std::make_shared<QXPictureNode>();
    store(*picture);
    picture->setTitle(entry);
    performAddFloatingPicture(picture, v, t);
    return true;
}

// On a branch the text replaces the title and the embedded pictures float beside it. On empty
// canvas only the pictures are used, so text without pictures makes the drop fail.
bool QXDropTool::dropRichText(const platform::Data& data, Point v, QXBranchNode* t) {
    platform::DocumentReadingOptions options;
    auto text = platform::AttributedString::fromData(data, options);
    if (!text)
        return false;
    bool changed = false;
    if (t && !text->string().empty()) {
        // The attachment characters stay out of the title.
        std::string title = text->string();
        // Removes U+FFFC, three bytes in UTF-8, which stands for each attachment in the text. A
        // text of nothing but pictures is empty after this and leaves the title as it was.
        for (size_t at = title.find("\xEF\xBF\xBC"); at != std::string::npos; at = title.find("\xEF\xBF\xBC"))
            title.erase(at, 3);
        if (!title.empty()) {
            t->setTitle(title);
            changed = true;
        }
    }
    std::vector<std::shared_ptr<QXPictureNode>> added;
    text->enumerateAttribute(platform::Attribute::Attachment, {0, text->length()},
                             [&](const platform::AttributeValue& value, platform::Range, bool&) {
                                 const auto* ref = std::get_if<platform::AttachmentRef>(&value);
                                 // Attachments whose contents are not a readable image are passed
                                 // over without failing the drop.
                                 if (!ref || !*ref || !platform::Image::withData((*ref)->contents))
                                     return;
                                 const std::string entry = bracketedUUID();
                                 auto picture = std::make_shared<QXPictureNode>();
                                 picture->addPictureDataWithPictureName((*ref)->contents, entry);
                                 picture->setTitle(entry);
                                 performAddFloatingPicture(picture, v, t);
                                 added.push_back(picture);
                             });
    if (!added.empty()) {
        QXSelection::Nodes nodes(added.begin(), added.end());
        // Adding each picture selected it alone; this selects them all together.
        context()->setSelection(QXSelection::selectionWithArray(nodes));
    }
    // A changed title is a change too: the drop did something.
    return !added.empty() || changed;
}

// Only prepares the link or note and sets the selection; the window adds it later. A URL on the
// pasteboard is preferred to the plain text when deciding whether this is a link.
bool QXDropTool::dropText(Pasteboard& pasteboard, QXBranchNode* t) {
    std::optional<std::string> url = pasteboard.stringForType(platform::PasteboardTypeURL);
    std::optional<std::string> text = pasteboard.stringForType(platform::PasteboardTypeString);
    if (!url && !text)
        return false;
    std::string link = url.value_or(text.value_or(""));
    // Copied links often end in a line break, which would otherwise become part of the address.
    while (!link.empty() && std::isspace(uint8_t(link.back())))
        link.pop_back();
    const bool isLink = HSHyperlinkPanel::isSafeLink(link);
    // The delayed window calls below are given text but no branch, so the target is expressed
    // through the selection, which is emptied for a drop on the canvas.
    if (t)
        selectBranch(t);
    else
        context()->setSelection(QXSelection::selection());
    auto* mapView = dynamic_cast<QXMindMapView*>(context()->view());
    std::weak_ptr<platform::View> weakView = mapView ? mapView->weak_from_this() : std::weak_ptr<platform::View>();
    // The note keeps the plain text as it was, with its trailing spaces; only the link is trimmed.
    const std::string body = text.value_or(link);
    // After the drop has ended: the window may show its hyperlink panel.
    platform::RunLoop::main().performAfterDelay(
        nullptr,
        [weakView, isLink, link, body] {
            // The view may have closed before this runs, so it is held weakly and looked up again.
            // The strings are copied into the closure, as the tool and the pasteboard are finished
            // by then.
            auto view = std::dynamic_pointer_cast<QXMindMapView>(weakView.lock());
            QXMapViewHost* window = view ? view->host() : nullptr;
            if (!window)
                return;
            if (isLink)
                window->addHyperlinkAttachmentWithURL(link);
            else
                window->addTextNoteWithString(body);
        },
        0);
    // Reports success before anything has been added, and the caller closes its undo group before
    // the window's change is made.
    return true;
}
