/*
 * Turns a drag over the map into feedback on one branch and the drop into a change of the
 * document. Each drag update finds the branch under the pointer, gives its cell a drop cell and
 * marks a zone there; the drop repeats that step, then picks a handler by pasteboard type. The
 * target branch and its drop cell are set together and cleared together, and both last only from
 * one update to the next clearFeedback(). The context is held as a plain pointer, so it must
 * outlive this object, whose destructor still uses it.
 */
#include "canvas/QXMapDropHandler.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchDropCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/UndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Pasteboard.h"

#include <filesystem>
#include <sstream>

using platform::Point;

namespace {

constexpr const char* PictureNodePboardType = "QXPictureNodePboardType";
constexpr uintmax_t MaximumPictureFileSize = 256 * 1024 * 1024;

// Picture positions of zones 1 to 3: above, left and right of the title.
int32_t picturePositionForZone(int32_t zone) {
    // All three values lie within the two bits of 12, the mask placePicture() clears. Any zone
    // other than 2 or 3 gives 4.
    return zone == 2 ? 8 : zone == 3 ? 12 : 4;
}

std::string lastPathComponent(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

QXMapDropHandler::~QXMapDropHandler() {
    clearFeedback();
}

const std::vector<std::string>& QXMapDropHandler::draggedTypes() {
    // The same list admits a drag in draggingUpdated() and selects the handler in
    // performDragOperation(). The last branch there takes whatever is not named before it, now PNG
    // and TIFF, so a type added here needs a branch of its own.
    static const std::vector<std::string> types = {PictureNodePboardType, platform::PasteboardTypeFileNames,
                                                   platform::PasteboardTypePNG, platform::PasteboardTypeTIFF,
                                                   platform::PasteboardTypeString};
    return types;
}

int32_t QXMapDropHandler::zone() const {
    // Without a drop cell the zone is 0, which the picture handlers refuse.
    return m_dropCell ? m_dropCell->highlightedDropZone() : 0;
}

void QXMapDropHandler::clearFeedback() {
    if (m_dropCell) {
        // The cell is looked up afresh and loses its drop cell only if that is still ours.
        // Likewise the highlights go only if they contain our branch, so a highlight set elsewhere
        // on other nodes stays. Both checks need m_branch, which is therefore reset after them.
        if (m_context && m_branch)
            if (QXBranchCell* cell = m_context->branchCellForNode(m_branch.get());
                cell && cell->dropCell() == m_dropCell.get())
                cell->setDropCell(nullptr);
        m_dropCell.reset();
    }
    if (m_context && m_branch && m_context->highlights() && m_context->highlights()->containsNode(m_branch.get()))
        m_context->setHighlights(nullptr);
    m_branch.reset();
    if (m_context)
        if (auto* owner = m_context->view())
            owner->setNeedsDisplay();
}

uint64_t QXMapDropHandler::draggingUpdated(platform::DraggingInfo& info) {
    if (!m_context || !info.draggingPasteboard().availableTypeFromArray(draggedTypes())) {
        clearFeedback();
        return platform::DragOperationNone;
    }
    Point p = info.draggingLocation();
    if (auto* owner = m_context->view())
        p = owner->convertPointFromWindow(p);
    QXBranchNode* branch = m_context->branchNodeAtPoint(p);
    QXBranchCell* cell = branch ? m_context->branchCellForNode(branch) : nullptr;
    if (!cell) {
        clearFeedback();
        return platform::DragOperationNone;
    }
    // Feedback is rebuilt only when the pointer reaches another branch; movement within one branch
    // just updates the marked zone below. The old feedback must go first, while m_branch still
    // names the branch it belongs to.
    if (branch != m_branch.get()) {
        clearFeedback();
        m_branch = std::static_pointer_cast<QXBranchNode>(branch->shared_from_this());
        m_dropCell = std::make_shared<QXBranchDropCell>(m_context, cell, m_branch);
        cell->setDropCell(m_dropCell);
        m_context->setHighlights(QXSelection::selectionWithNode(m_branch));
    }
    m_dropCell->highlightDropZoneAtPoint(m_context->convertPointToCell(p, m_dropCell.get()));
    if (auto* owner = m_context->view())
        owner->setNeedsDisplay();
    // Only a dragged picture node is a move, matching dropPicture(), which takes it from its
    // source branch. Everything else is copied in.
    const bool move = info.draggingPasteboard().availableTypeFromArray({PictureNodePboardType}).has_value();
    return move ? platform::DragOperationMove : platform::DragOperationCopy;
}

void QXMapDropHandler::draggingExited() {
    clearFeedback();
}

bool QXMapDropHandler::performDragOperation(platform::DraggingInfo& info) {
    // Updating once more makes branch and zone match the point of the drop, even if no update came
    // just before. A nonzero result also means that one of draggedTypes() is present, which the
    // dereference of type below relies on.
    if (!draggingUpdated(info) || !m_branch) {
        clearFeedback();
        return false;
    }
    const int32_t zone = this->zone();
    auto& pasteboard = info.draggingPasteboard();
    QXDocumentNode* document = m_context->documentNode();
    platform::UndoManager* undo = document ? document->undoManager() : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    bool done = false;
    const auto type = pasteboard.availableTypeFromArray(draggedTypes());
    if (*type == PictureNodePboardType)
        done = dropPicture(pasteboard.stringForType(PictureNodePboardType).value_or(""), zone);
    else if (*type == platform::PasteboardTypeFileNames)
        done = dropFiles(pasteboard.fileNames(), zone);
    else if (*type == platform::PasteboardTypeString)
        done = dropText(pasteboard.stringForType(*type).value_or(""));
    else
        done = dropImageData(*type, zone, info);
    if (undo) {
        if (done)
            undo->setActionName("Drop");
        // The group is closed whether or not anything landed, to balance the begin above; only a
        // successful drop names it.
        undo->endUndoGrouping();
    }
    clearFeedback();
    return done;
}

void QXMapDropHandler::placePicture(const std::shared_ptr<QXPictureNode>& picture, int32_t zone) {
    if (zone == 4) {
        m_context->documentNode()->addFloatingNode(picture);
        picture->setFloatingTargetNode(m_branch.get());
        return;
    }
    m_branch->setPicture(picture);
    if (auto branchStyle = m_context->styleForNode(m_branch.get())) {
        // Only the two bits of 12 are replaced and the rest of the position is kept. With position
        // 5 and zone 3, 5 & ~12 leaves 1, and 1 | 12 gives 13.
        const int32_t position = branchStyle->branchPicturePosition();
        branchStyle->setBranchPicturePosition((position & ~12) | picturePositionForZone(zone));
    }
}

bool QXMapDropHandler::dropPicture(const std::string& identifier, int32_t zone) {
    if (zone < 1 || zone > 4 || identifier.empty() || !m_context->documentNode())
        return false;
    std::shared_ptr<QXPictureNode> picture;
    std::shared_ptr<QXBranchNode> source;
    for (const auto& branch : m_context->documentNode()->allBranches()) {
        if (branch->picture() && branch->picture()->uniqueId() == identifier) {
            picture = branch->picture();
            source = branch;
            break;
        }
    }
    if (!picture)
        return false;
    // A picture that stays on its branch in zones 1 to 3 only changes position, so it is not
    // removed. Otherwise it leaves its source before it is placed, and the local pointer keeps the
    // node alive in between.
    if (source != m_branch || zone == 4)
        source->removePicture();
    placePicture(picture, zone);
    return true;
}

bool QXMapDropHandler::dropFiles(const std::vector<std::string>& paths, int32_t zone) {
    if (paths.empty())
        return false;
    // The first file that decodes as an image ends the drop, and the remaining paths are ignored.
    // If none does, or the zone is not 1 to 4, control falls through and every path becomes an
    // attachment.
    if (zone >= 1 && zone <= 4) {
        for (const auto& path : paths) {
            // Only regular files of a picture's size are read: a pipe or a device would never end.
            std::error_code error;
            if (!std::filesystem::is_regular_file(path, error) ||
                std::filesystem::file_size(path, error) > MaximumPictureFileSize || error)
                continue;
            platform::Data data = platform::Data::contentsOfFile(path);
            if (data.size() == 0 || !platform::Image::withData(data))
                continue;
            // The data is stored once the picture is in the document.
            auto picture = std::make_shared<QXPictureNode>();
            placePicture(picture, zone);
            picture->addPictureDataWithPictureName(data, lastPathComponent(path));
            return true;
        }
    }
    for (const auto& path : paths)
        m_branch->addAttachment()->setFilePath(path);
    return true;
}

bool QXMapDropHandler::dropImageData(const std::string& type, int32_t zone, platform::DraggingInfo& info) {
    if (zone < 1 || zone > 4)
        return false;
    auto data = info.draggingPasteboard().dataForType(type);
    // The data is decoded before anything is placed, so unreadable data leaves the document as it
    // was.
    if (!data || !platform::Image::withData(*data))
        return false;
    auto picture = std::make_shared<QXPictureNode>();
    placePicture(picture, zone);
    picture->addPictureDataWithPictureName(*data, type == platform::PasteboardTypePNG ? "Picture.png" : "Picture.tiff");
    return true;
}

bool QXMapDropHandler::dropText(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    bool added = false;
    while (std::getline(lines, line)) {
        // Trimming the carriage return lets text with CRLF line ends work, as getline splits only
        // at the newline. The line "  One\r" has first 2 and last 4, giving the title "One"; a
        // line of blanks alone adds no branch.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        const size_t last = line.find_last_not_of(" \t\r");
        auto branch = std::make_shared<QXBranchNode>();
        m_branch->insertBranchAtIndex(branch, -1);
        branch->setTitle(line.substr(first, last - first + 1));
        added = true;
    }
    return added;
}
