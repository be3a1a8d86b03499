#pragma once

#include "platform/ui/View.h"

// Stacks its subviews top to bottom and sizes itself to them; tiling waits for the next run-loop pass, so
// many changes in one pass tile once.
class QXListView : public platform::View {
public:
    explicit QXListView(platform::Rect frame = {}) : View(frame) {}
    ~QXListView() override;

    bool isFlipped() const override { return true; }
    void tile();
    void needsTile();
    bool isTilePending() const { return m_needsTile; }
    void didAddSubview(platform::View* subview) override;
    void willRemoveSubview(platform::View* subview) override;
    void resizeSubviewsWithOldSize(platform::Size oldSize) override;
    // The list view keeps its own size whatever its superview does.
    void resizeWithOldSuperviewSize(platform::Size) override {}
    void removeAllSubviews();

private:
    void delayedTile();

    bool m_needsTile = false;
    bool m_tiling = false;
};
