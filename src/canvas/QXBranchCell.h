#pragma once

#include "canvas/QXLayoutCell.h"

class QXBranchGroupCell;
class QXIconsCell;
class QXNumberingCell;
class QXPictureCell;
class QXTaskInfoCell;
class QXTextCell;

// The body of one branch: the frame shape around the title row (icons, number, title, note, attachment and
// outline indicators), the branch picture inside or outside the shape, and the task information strip below.
class QXBranchCell : public QXLayoutCell {
public:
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
    QXPictureCell* pictureCell() const { return m_pictureCell.get(); }
    QXLayoutCell* commentCell() const { return m_commentCell.get(); }
    QXLayoutCell* attachmentsCell() const { return m_attachmentsCell.get(); }
    QXLayoutCell* outlineCell() const { return m_outlineCell.get(); }
    QXIconsCell* iconsCell() const { return m_iconsCell.get(); }
    QXNumberingCell* numberingCell() const { return m_numberingCell.get(); }
    QXTaskInfoCell* taskInfoCell() const { return m_taskInfoCell.get(); }
    QXLayoutCell* dropCell() const { return m_dropCell.get(); }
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

private:
    bool isPictureInsideBoundsForPosition(int32_t position);
    std::vector<QXLayoutCell*> contentCells() const;
    std::vector<QXLayoutCell*> rowCells() const;

    std::shared_ptr<QXNumberingCell> m_numberingCell;
    std::shared_ptr<QXTextCell> m_titleCell;
    std::shared_ptr<QXIconsCell> m_iconsCell;
    std::shared_ptr<QXLayoutCell> m_attachmentsCell;
    std::shared_ptr<QXLayoutCell> m_commentCell;
    std::shared_ptr<QXLayoutCell> m_outlineCell;
    std::shared_ptr<QXPictureCell> m_pictureCell;
    std::shared_ptr<QXLayoutCell> m_dropCell;
    std::shared_ptr<QXTaskInfoCell> m_taskInfoCell;
    platform::Rect m_boxFrame;
    bool m_showAttachmentPosted = false;
    bool m_showCommentPosted = false;
    bool m_showTaskInfo = false;
};
