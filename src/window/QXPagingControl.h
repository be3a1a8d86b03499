#pragma once

#include "platform/ui/SegmentedControl.h"

// A segmented control drawn as a row of page dots: one segment per page, the selected segment the current page.
// Its cell (QXPagingControlCell) draws the dots.
class QXPagingControl : public platform::SegmentedControl {
public:
    explicit QXPagingControl(platform::Rect frame = {});

    void drawRect(const platform::Rect& dirtyRect) override;
};
