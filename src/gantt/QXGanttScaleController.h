#pragma once

#include "platform/ui/Popover.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>

class QXGanttTimeHolder;
class QXGanttView;
namespace platform {
class PopUpButton;
class View;
} // namespace platform

// The popover in which the user picks the Gantt header's time scale by hand: the unit and the label of the
// top tier and of the bottom tier, in four pop-up menus filled from the chart's time holder. A choice goes back
// to the time holder as a pair of labels; the chart then recomputes its scale and stores it in the document.
// Each item carries its unit or label identifier as represented object and the identifier's hash as tag.
class QXGanttScaleController : public platform::Responder,
                               public platform::PopoverDelegate,
                               public std::enable_shared_from_this<QXGanttScaleController> {
public:
    QXGanttScaleController();
    ~QXGanttScaleController() override;

    // The chart is not owned (it owns this controller while the popover shows); a chart that goes away is
    // forgotten.
    void setGanttView(QXGanttView* view);
    QXGanttView* ganttView() const;
    void updateUI();
    // The action of the four menus.
    void scaleAction(platform::UserInterfaceItem* sender);
    bool isActivePopover() const { return m_popover != nullptr; }
    void close();
    void showWithPositioningViewRectCompletionHandler(platform::View* view, const platform::Rect& rect,
                                                      std::function<void()> completion);
    void showWithPositioningView(platform::View* view) { showWithPositioningViewRectCompletionHandler(view, {}, {}); }
    void popoverDidClose(platform::Popover& popover) override;

    const std::shared_ptr<platform::View>& view();
    platform::PopUpButton& topUnitPopup() { return *m_topUnitPopup; }
    platform::PopUpButton& topLabelPopup() { return *m_topLabelPopup; }
    platform::PopUpButton& bottomUnitPopup() { return *m_bottomUnitPopup; }
    platform::PopUpButton& bottomLabelPopup() { return *m_bottomLabelPopup; }
    platform::Popover* popover() const { return m_popover.get(); }

private:
    QXGanttTimeHolder* timeHolder() const;
    void makePopoverIfNeeded();

    std::shared_ptr<platform::PopUpButton> m_topUnitPopup;
    std::shared_ptr<platform::PopUpButton> m_topLabelPopup;
    std::shared_ptr<platform::PopUpButton> m_bottomUnitPopup;
    std::shared_ptr<platform::PopUpButton> m_bottomLabelPopup;
    std::shared_ptr<platform::View> m_view;
    std::weak_ptr<platform::View> m_ganttView;
    std::shared_ptr<platform::Popover> m_popover;
    std::function<void()> m_completionHandler;
};
