#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace platform {
class ScrollView;
class TextView;
} // namespace platform

class QXBranchTitleTool;
class QXLayoutCell;

// The in-place title editor laid over a branch's title cell inside the map view: a field editor in a
// borderless scroll view whose clip view draws the text at the canvas's zoom. It widens about its centre as
// the text grows, up to a maximum, and shows a small vertical scroll bar above the maximum height.
class QXBranchTitleView : public platform::View {
public:
    explicit QXBranchTitleView(platform::Rect frame = {0, 0, 100, 100});
    ~QXBranchTitleView() override;

    void setTool(QXBranchTitleTool* tool);
    QXBranchTitleTool* tool() const { return m_tool; }
    platform::TextView* textView() const { return m_textView.get(); }
    platform::ScrollView* scrollView() const { return m_scrollView.get(); }
    void cleanUp();

    // The covered cell, in the tool's context.
    virtual QXLayoutCell* layoutCell();
    // Places the editor over the cell (map-view coordinates) at the canvas's zoom.
    void adjustToDocumentView();
    // Fits the editor to its text after a zero delay.
    void adjustFrameView();
    void adjustFrameViewNow();
    // The covered cell's bounds in the map view, grown by 10 left and right and 4 above and below.
    platform::Rect cellRect() const { return m_cellRect; }
    // The scale the text is drawn at: the canvas's zoom, at least 0.5.
    double textScale() const { return m_scale; }
    // The width of the text on one line and the height it takes, in the editor's coordinates.
    platform::Size textSize() const;
    std::optional<platform::Color> backColor() const { return m_backColor; }

    bool isFlipped() const override { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;
    void keyDown(const platform::Event& event) override;

private:
    QXBranchTitleTool* m_tool = nullptr;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<platform::TextView> m_textView;
    platform::Rect m_cellRect;
    double m_scale = 1;
    bool m_needsAdjustFrameView = false;
    std::optional<platform::Color> m_backColor;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The same editor over a floating comment's cell.
class QXCommentTitleView : public QXBranchTitleView {
public:
    using QXBranchTitleView::QXBranchTitleView;
    QXLayoutCell* layoutCell() override;
};
