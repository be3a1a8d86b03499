#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <vector>

class QXReferenceInfoCell;

// A flipped view that stacks its rows at full width with a margin around and a gap between them, draws them,
// sends each mouse press to the row under it and scrolls a row into view. Tiling is deferred: changes mark it
// and one pass runs on the next turn of the run loop, or earlier when drawn or asked to scroll.
class QXCellListView : public platform::View {
public:
    explicit QXCellListView(platform::Rect frame = {});
    ~QXCellListView() override;

    void addCell(const std::shared_ptr<QXReferenceInfoCell>& cell);
    const std::vector<std::shared_ptr<QXReferenceInfoCell>>& cells() const { return m_cells; }
    std::shared_ptr<QXReferenceInfoCell> cellAtIndex(int32_t index) const;
    void removeAllCells();
    void setSpacing(float spacing);
    float spacing() const { return m_spacing; }
    void setNeedsTile();
    bool needsTile() const { return m_needsTile; }
    void tile();
    // The rectangle of a row from the last tiling; empty for a cell not in the list.
    platform::Rect rectOfCell(const QXReferenceInfoCell* cell) const;
    void scrollToCell(const QXReferenceInfoCell* cell);
    // Ends the edit of a row's field in progress.
    void endEditing();

    bool isFlipped() const override { return true; }
    bool acceptsFirstMouse(const platform::Event&) const override { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    void rightMouseDown(const platform::Event& event) override { mouseDown(event); }

private:
    std::vector<std::shared_ptr<QXReferenceInfoCell>> m_cells;
    std::vector<platform::Rect> m_rects;
    float m_spacing = 0;
    bool m_needsTile = false;
};
