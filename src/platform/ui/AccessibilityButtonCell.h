#pragma once

#include "platform/ui/Accessibility.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ButtonCell;
class View;

// What a button cell drawn by a control view answers by default: a button titled by the cell's title, its state
// as value, enabled as the cell is, placed at its frame in the control view, pressed as a click presses it (the next
// state for a cell that keeps one, then the cell's action sent to its target with the cell as sender; in a matrix,
// the matrix's click on the cell). A cell class mixes this in beside its cell base and names itself.
class AccessibilityButtonCell : public AccessibilityElement {
public:
    // The view that draws the cell; without one the cell has no parent, window or place.
    View* accessibilityControlView() const { return m_controlView.lock().get(); }
    void setAccessibilityControlView(std::weak_ptr<View> view) { m_controlView = std::move(view); }

    bool accessibilityIsIgnored() override { return false; }
    std::vector<std::string> accessibilityAttributeNames() override;
    AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;
    std::vector<std::string> accessibilityActionNames() override { return {AccessibilityPressAction}; }
    void accessibilityPerformAction(const std::string& action) override;

protected:
    virtual ButtonCell& accessibilityButtonCell() = 0;
    // The cell's frame in the control view's coordinates, when the view knows it (a matrix does).
    virtual std::optional<Rect> accessibilityFrameInControlView();
    // Sends the cell's action to its target with the cell as sender.
    bool accessibilitySendCellAction();

private:
    std::weak_ptr<View> m_controlView;
};

} // namespace platform
