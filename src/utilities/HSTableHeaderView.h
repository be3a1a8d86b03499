#pragma once

#include "platform/ui/TableHeaderView.h"

// A table header whose right click pops up the clicked column's header-cell menu, and which draws the
// columns' header cells where they have one.
class HSTableHeaderView : public platform::TableHeaderView {
public:
    using TableHeaderView::TableHeaderView;

    // The column under a point of the header (own coordinates); -1 when none.
    int64_t columnAtPoint(platform::Point point) const;
    void rightMouseDown(const platform::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;
};
