#pragma once

#include "platform/ui/TableHeaderView.h"

// A table header whose right click (or Control-click) pops up the clicked column's header-cell menu, validated,
// and sends the chosen item's action; it draws the columns' header cells where they have one.
class HSTableHeaderView : public platform::TableHeaderView {
public:
    using TableHeaderView::TableHeaderView;

    // The column under a point of the header (own coordinates); -1 when none.
    int64_t columnAtPoint(platform::Point point) const;
    void rightMouseDown(const platform::Event& event) override;
    void mouseDown(const platform::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;
};
