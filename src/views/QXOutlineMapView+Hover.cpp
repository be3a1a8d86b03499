/*
 * Gives the outline's cells their hover behaviour and composes the texts shown for tasks and
 * pictures. Visible cells in four columns that have a node to show get a tracking area, remembered
 * with its node, branch and column in m_hoverRects. When the mouse enters such an area, the entry
 * is found again by the area's address and leads either to the shared info tag or to a canvas
 * tool. The rectangles are a snapshot, so a hover checks its nodes and looks up row and column
 * anew before showing anything.
 */
#include "views/QXOutlineMapView.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/text/TextAttachment.h"
#include "platform/ui/Event.h"
#include "platform/ui/TrackingArea.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "utilities/HSDateTimeFormatter.h"
#include "utilities/HSInfoTag.h"
#include "views/QXImageTextCell.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

using platform::Rect;

namespace {

// Fills the "%@" places of a localized format in order.
std::string filledFormat(const std::string& key, std::initializer_list<std::string> values) {
    // Inserted values are not scanned again, so a "%@" inside a value stays as text. With the
    // format "%@: %@" and the values "A" and "B" the result is "A: B"; a place without a value
    // left is copied as it stands, and surplus values are dropped.
    std::string format = platform::localizedString(key), text;
    auto value = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 2, "%@") == 0 && value != values.end()) {
            text += *value++;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

// A missing date becomes an empty text, so the place in the format is still used up and later
// values keep their positions.
std::string taskDateText(const std::optional<HSDateTime>& date) {
    return date ? HSDateTimeFormatter().stringForTaskDate(*date) : std::string();
}

} // namespace

std::string QXOutlineMapView::constraintName(int32_t type) {
    // The constraint type is the index into this table, so the order of the names must not change:
    // type 2 gives "Must Start On". The English names double as localization keys.
    static const char* const names[] = {"As Soon As Possible",   "As Late As Possible",    "Must Start On",
                                        "Must Finish On",        "Start No Earlier Than",  "Start No Later Than",
                                        "Finish No Earlier Than", "Finish No Later Than"};
    return type >= 0 && type < 8 ? platform::localizedString(names[type]) : std::string();
}

// Tests the same conditions that add a paragraph in taskInformationText. Change both together, or
// a cell gets a hover rectangle with nothing to say, or has a text that never appears.
bool QXOutlineMapView::hasTaskInformation(QXBranchNode* branch) {
    auto task = taskOf(branch);
    return task && (!task->active() || branch->complete() == 100 || task->constraintDate() || task->deadline());
}

std::string QXOutlineMapView::taskInformationText(QXBranchNode* branch) {
    auto task = taskOf(branch);
    if (!task)
        return {};
    std::vector<std::string> parts;
    if (!task->active())
        parts.push_back(platform::localizedString("IDS_TASKINACTIVE_INFO"));
    // A completed task reports only its end date; constraint and deadline are left out even when
    // they are set.
    if (branch->complete() == 100) {
        parts.push_back(filledFormat("IDS_TASKCOMPLETED_INFO", {taskDateText(task->endDate())}));
    } else {
        if (task->constraintDate()) {
            std::string text = filledFormat("IDS_TASKCONSTRAINT_INFO", {constraintName(task->constraintType()),
                                                                        taskDateText(task->constraintDate())});
            // The warning is joined to the constraint's own paragraph, not pushed as a separate
            // part, so no blank line comes between them.
            if (!task->isLinksEnforced())
                text += platform::localizedString("IDS_CONSTRAINT_OVERRIDE_WARNING");
            parts.push_back(text);
        }
        if (task->deadline())
            parts.push_back(
                filledFormat("IDS_TASKDEADLINE_INFO", {taskDateText(task->endDate()), taskDateText(task->deadline())}));
    }
    std::string text;
    // The separator is put in front of a part only when text is already there: two parts give one
    // blank line between them and none at either end.
    for (const auto& part : parts)
        text += (text.empty() ? "" : "\n\n") + part;
    return text;
}

// ---- Hover rectangles

void QXOutlineMapView::resetCursorRects() {
    // The window asks on every move of the mouse; the rectangles are rebuilt only when what they cover changed.
    if (m_hoverRectsStale || visibleRect() != m_hoverVisibleRect)
        resetHoverRects();
}

// The areas are taken off the view while the list still holds them; once it is cleared, nothing
// here could name them for removal.
void QXOutlineMapView::removeHoverRects() {
    for (const auto& hover : m_hoverRects)
        removeTrackingArea(hover.area.get());
    m_hoverRects.clear();
}

void QXOutlineMapView::resetHoverRects() {
    removeHoverRects();
    if (m_infoTag)
        m_infoTag->hide();
    // Both values are recorded before the early returns, so a view without a document or hover
    // columns is not rebuilt at each call of resetCursorRects.
    m_hoverRectsStale = false;
    m_hoverVisibleRect = visibleRect();
    if (!m_documentNode)
        return;
    const char* const hoverColumns[] = {QXOutlineColumnPicture, QXOutlineColumnComment, QXOutlineColumnAttachment,
                                        QXOutlineColumnIndicators};
    // Column indexes are looked up once for all rows; a negative index means the table has no such
    // column at present.
    std::vector<std::pair<int64_t, std::string>> columns;
    for (const char* id : hoverColumns)
        if (int64_t column = columnWithIdentifier(id); column >= 0)
            columns.emplace_back(column, id);
    if (columns.empty())
        return;
    auto [first, count] = rowsInRect(m_hoverVisibleRect);
    for (int64_t row = first; row < first + count; ++row) {
        auto* branch = branchAtRow(row);
        if (!branch)
            continue;
        for (const auto& [column, id] : columns) {
            std::shared_ptr<QXNode> node;
            if (id == QXOutlineColumnPicture)
                node = branch->picture();
            else if (id == QXOutlineColumnComment)
                node = branch->comment();
            else if (id == QXOutlineColumnAttachment) {
                // The last reference only marks the cell as having attachments; on hover the tool
                // receives the branch, not this reference.
                auto references = branch->allReferences();
                if (!references.empty())
                    node = references.back();
            } else if (hasTaskInformation(branch)) {
                node = taskOf(branch);
            }
            if (!node)
                continue;
            // Only the visible part of a cell is tracked: a cell from y 90 to 110 in a view that
            // shows up to 100 gets an area from 90 to 100.
            const Rect rect = frameOfCellAtColumnRow(column, row).intersection(m_hoverVisibleRect);
            if (rect.isEmpty())
                continue;
            auto area = std::make_shared<platform::TrackingArea>(
                rect, platform::TrackingArea::MouseEnteredAndExited | platform::TrackingArea::ActiveInKeyWindow, this);
            addTrackingArea(area);
            m_hoverRects.push_back({area, node, std::static_pointer_cast<QXBranchNode>(branch->shared_from_this()),
                                    id, row});
        }
    }
}

HSInfoTag& QXOutlineMapView::infoTag() {
    if (!m_infoTag) {
        m_infoTag = std::make_unique<HSInfoTag>();
        // The light highlight colour of controls.
        m_infoTag->setBackgroundColor(platform::Color::whiteColor());
    }
    return *m_infoTag;
}

// Entries for areas that are not in m_hoverRects belong to the base class and are passed on.
void QXOutlineMapView::mouseEntered(const platform::Event& event) {
    auto it = std::find_if(m_hoverRects.begin(), m_hoverRects.end(),
                           [&](const HoverRect& hover) { return hover.area.get() == event.trackingArea(); });
    if (it == m_hoverRects.end()) {
        platform::OutlineView::mouseEntered(event);
        return;
    }
    // The previous cell's text goes first, so the early returns below cannot leave it on screen.
    if (m_infoTag)
        m_infoTag->hide();
    else
        infoTag();
    // The entry does not keep its nodes alive. Either may be gone by now, or the branch may have
    // moved to another document.
    auto node = it->node.lock();
    auto branch = it->branch.lock();
    if (!node || !branch || branch->documentNode() != m_documentNode)
        return;
    // Rows and columns may have shifted since the rectangles were built, so the cell is located
    // again from the branch and the column's identifier.
    const int64_t column = columnWithIdentifier(it->column);
    const int64_t row = rowForBranch(branch.get());
    if (column < 0 || row < 0)
        return;
    const Rect cellRect = frameOfCellAtColumnRow(column, row);
    if (node == taskOf(branch.get())) {
        const std::string text = taskInformationText(branch.get());
        if (text.empty())
            return;
        platform::TextAttributes attributes;
        attributes.font = platform::fontDescriptorForFont(HSInfoTag::defaultFont());
        const platform::AttributedString title(text, attributes);
        infoTag().setAttributedTitle(title);
        // The measured width is capped at 1000 and 20 is added for the tag: a text 240 wide gives
        // 260, a very long one wraps in a tag of 1020.
        const double width = std::min(1000.0, platform::sizeOfAttributedString(title, 1000).width);
        infoTag().sizeToMaxWidth(float(width + 20));
        infoTag().showTaggedToTopRightOfRect(cellRect, *this);
        return;
    }
    if (node == branch->picture()) {
        infoTag().setAttributedTitle(picturePreviewText(*branch->picture()));
        infoTag().sizeToMaxWidth(float(previewSize(*branch->picture()).width + 8));
        infoTag().showTaggedToTopRightOfRect(cellRect, *this);
        return;
    }
    // Task and picture texts need no layout context, but the two tools below do, hence the check
    // only here.
    if (!m_context)
        return;
    if (node == branch->comment())
        QXToolManager::sharedManager().activateToolNamed("QXYellowNoteTool", node, m_context.get(), event);
    else
        QXToolManager::sharedManager().activateToolNamed("QXAttachmentsTool", branch, m_context.get(), event);
}

void QXOutlineMapView::mouseExited(const platform::Event& event) {
    if (m_infoTag)
        m_infoTag->hideWithFadeOutEffect();
    platform::OutlineView::mouseExited(event);
}

// The picture scaled to fit into 100 x 100 points, keeping its proportions.
platform::Size QXOutlineMapView::previewSize(QXPictureNode& picture) {
    // A missing image or a side of zero gives an empty size, which also avoids the division by
    // zero below.
    auto image = picture.image();
    if (!image || image->size().width <= 0 || image->size().height <= 0)
        return {};
    const platform::Size size = image->size();
    // The smaller factor wins: 400 x 200 gives min(0.25, 0.5) and so 100 x 50. Small pictures are
    // enlarged too: 20 x 10 also becomes 100 x 50.
    const double scale = std::min(100 / size.width, 100 / size.height);
    return {std::round(size.width * scale), std::round(size.height * scale)};
}

// Builds the title, the preview and a closing line break. Without a drawable image the title and
// the breaks remain.
platform::AttributedString QXOutlineMapView::picturePreviewText(QXPictureNode& picture) {
    platform::TextAttributes attributes;
    attributes.font = platform::fontDescriptorForFont(HSInfoTag::defaultFont());
    platform::MutableAttributedString text(platform::AttributedString(picture.title() + "\n", attributes));
    const platform::Size size = previewSize(picture);
    if (auto image = picture.image(); image && size.width > 0 && size.height > 0) {
        // The picture drawn at its fitted size by an attachment cell, carried as the attachment's bytes.
        QXImageTextAttachmentCell cell(image);
        cell.setSize(size);
        const platform::Size drawn = cell.cellSize();
        platform::Image preview = platform::Image::withSize(
            drawn, true,
            [&](const Rect& bounds) {
                // The cell draws into a view, so a temporary one with the image's bounds stands
                // in. Capturing the cell by reference works because only the PNG bytes leave this
                // scope.
                platform::View canvas(bounds);
                cell.drawWithFrame(bounds, canvas);
            },
            2);
        auto attachment = std::make_shared<platform::TextAttachment>(
            platform::TextAttachment::withContents("preview.png", preview.pngRepresentation()));
        attachment->width = drawn.width;
        attachment->height = drawn.height;
        platform::TextAttributes withAttachment = attributes;
        withAttachment.attachment = attachment;
        // These bytes are U+FFFC, the object replacement character, the place in the text that the
        // attachment occupies.
        text.appendAttributedString(platform::AttributedString("\xEF\xBF\xBC", withAttachment));
    }
    text.appendAttributedString(platform::AttributedString("\n", attributes));
    return text;
}
