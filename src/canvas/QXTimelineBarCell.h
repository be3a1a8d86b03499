#pragma once

#include "canvas/QXLayoutCell.h"
#include "platform/graphics/GeometryTypes.h"

#include <string>

class QXBranchNode;

// The duration of one dated branch on the timeline: a shaded box below the axis from the begin date to the
// second end date, with the branch title above a line with its dates. A click selects the branch.
class QXTimelineBarCell : public QXLayoutCell {
public:
    using QXLayoutCell::QXLayoutCell;

    QXBranchNode* branchNode() const;
    // By the nodes' begin dates, then by their end dates.
    int compare(const QXTimelineBarCell& other) const;
    // The texts drawn: the title and "begin - end" (or the begin date alone) in the document's time scale.
    std::string titleText() const;
    std::string datesText() const;

    void invalidate() override;
    void invalidateLayout() override;
    bool hitTest(platform::Point point) override;
    void draw() override;
    bool trackMouse(const platform::Event& event) override;
    // Resting on the bar for half a second shows "title (dates)" beside the pointer through the hosting view.
    bool acceptsMouseMoves(const platform::Event& /*event*/) override { return true; }
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    bool isTooltipPosted() const { return m_showTooltipPosted; }

private:
    void cleanupDelayedShows();
    void showTooltip(platform::Point windowLocation);

    bool m_showTooltipPosted = false;
};
