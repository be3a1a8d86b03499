#pragma once

#include "canvas/QXLayoutCell.h"
#include "canvas/QXSelectionCell_Resizing.h"
#include "platform/ui/Pasteboard.h"

#include <array>
#include <optional>

class QXBranchGroupCell;
struct QXShapeAttributes;
class QXIconsCell;
class QXNumberingCell;
class QXPictureCell;
class QXTaskInfoCell;
class QXTextCell;

// The body of one branch: the frame shape around the title row (icons, number, title, note, attachment and
// outline indicators), the branch picture inside or outside the shape, and the task information strip below.
class QXBranchCell : public QXLayoutCell, public QXSelectionCell_Resizing, public platform::PasteboardOwner {
public:
    // Accessibility (QXLayoutCell+Accessibility.cpp).
    bool isAccessibilityCellActive() override { return true; }
    std::optional<std::string> accessibilityCellTitle() override;
    std::string accessibilityRoleTitle() override;
    QXBranchCell(QXLayoutContext* context, QXLayoutCell* parent, std::shared_ptr<QXNode> node);
    ~QXBranchCell() override;

    void reload();
    void layout() override;
    platform::Rect boxFrame() {
        performLayoutIfNeeded();
        return m_boxFrame;
    }
    platform::Rect bodyFrame();
    QXTextCell* titleCell() const { return m_titleCell.get(); }
    QXPictureCell* pictureCell() const { return m_parts ? m_parts->picture.get() : nullptr; }
    QXLayoutCell* commentCell() const { return m_parts ? m_parts->comment.get() : nullptr; }
    QXLayoutCell* attachmentsCell() const { return m_parts ? m_parts->attachments.get() : nullptr; }
    QXLayoutCell* outlineCell() const { return m_parts ? m_parts->outline.get() : nullptr; }
    QXIconsCell* iconsCell() const { return m_parts ? m_parts->icons.get() : nullptr; }
    QXNumberingCell* numberingCell() const { return m_parts ? m_parts->numbering.get() : nullptr; }
    QXTaskInfoCell* taskInfoCell() const { return m_parts ? m_parts->taskInfo.get() : nullptr; }
    QXLayoutCell* dropCell() const { return m_parts ? m_parts->drop.get() : nullptr; }
    void setDropCell(const std::shared_ptr<QXLayoutCell>& cell);
    QXBranchGroupCell* branchGroupCell() const;
    bool showTaskInfo() const { return m_showTaskInfo; }
    std::vector<std::shared_ptr<QXLayoutCell>> subcells() const override;
    bool hitTest(platform::Point point) override { return bounds().contains(point); }
    void invalidate() override;
    void invalidateLayout() override;
    void transformDidInvalidate() override;
    void display() override;
    void draw() override;
    bool isPictureInsideBounds();
    // Whether the branch's shape has a frame (laid out, as the layout found it: drawing asks it of every group).
    bool isFramed() { return needsLayout() ? hasFrameType() : m_framed; }

    // Mouse handling (QXBranchCell+Mouse.cpp). Presses select, toggle, start the title editor or a branch
    // drag, open the indicators' pop-ups, add a sub-branch on a double press and drag the picture out; the
    // pointer resting on the attachment or note indicator opens its pop-up after 0.2 s.
    bool trackMouse(const platform::Event& event) override;
    bool acceptsMouseMoves(const platform::Event& /*event*/) override { return true; }
    void mouseMoved(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    // Selects the branch alone and starts editing its title; without an event, with the current one.
    void startTitleEditing(const platform::Event* event = nullptr);
    void cleanupDelayedShows();
    bool showAttachmentPosted() const { return m_showAttachmentPosted; }
    bool showCommentPosted() const { return m_showCommentPosted; }
    void showAttachments(const platform::Event& event);
    void showComment(const platform::Event& event);
    void showOutline(const platform::Event& event);
    // The picture's TIFF data for a drag of it.
    void pasteboardProvideDataForType(platform::Pasteboard& pasteboard, const std::string& type) override;

    // Resizing by the selection outline: the text width and the picture size.
    QXResizingState resizing_state() override;
    void resizing_setState(const QXResizingState& state) override;
    void resizing_setFrame(const platform::Rect& frame, int tracksX, int tracksY) override;

private:
    void selectAlone();
    void startBranchDrag(const platform::Event& event);
    void dragPicture(const platform::Event& event);
    void postShow(bool attachments, const platform::Event& event);

    bool isPictureInsideBoundsForPosition(int32_t position);
    bool hasFrameType() const;
    // The frame the branch's shape is drawn in, with the attributes it is drawn with.
    platform::Rect shapeFrame(const QXStyleNode& own, QXShapeAttributes& attributes);
    // The cell's own drawing, under its transform: QXLayoutCell::display unless its shape is drawn as one averaged
    // pixel with nothing over it.
    void displayOwn();
    // Fixed lists (null where a cell is not made): asked for by every layout and hit test of a branch.
    std::array<QXLayoutCell*, 9> contentCells() const;
    std::array<QXLayoutCell*, 6> rowCells() const;

    // The cells few branches have, apart from the title's: a large map's cells stay small without them.
    struct Parts {
        std::shared_ptr<QXNumberingCell> numbering;
        std::shared_ptr<QXIconsCell> icons;
        std::shared_ptr<QXLayoutCell> attachments;
        std::shared_ptr<QXLayoutCell> comment;
        std::shared_ptr<QXLayoutCell> outline;
        std::shared_ptr<QXPictureCell> picture;
        std::shared_ptr<QXLayoutCell> drop;
        std::shared_ptr<QXTaskInfoCell> taskInfo;
    };
    // Made when the first of them is.
    Parts& parts();
    template <class Cell> void dropPart(std::shared_ptr<Cell> Parts::*slot) {
        if (m_parts)
            QXDropCell(m_parts.get()->*slot);
    }

    std::shared_ptr<QXTextCell> m_titleCell;
    std::unique_ptr<Parts> m_parts;
    platform::Rect m_boxFrame;
    bool m_showAttachmentPosted = false;
    bool m_showCommentPosted = false;
    bool m_showTaskInfo = false;
    // isPictureInsideBounds as the last layout found it.
    bool m_pictureInside = false;
    // isFramed as the last layout found it.
    bool m_framed = false;
    // While display() draws the cell: whether its picture lies inside its bounds, as display() found it.
    std::optional<bool> m_displayedInside;
};
