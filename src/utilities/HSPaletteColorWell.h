#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/ColorWell.h"
#include "utilities/QXColorsGridController.h"

#include <memory>
#include <string>

class HSColorPickerSegmentedCell;

// Colours dragged between the application's wells, in their text form.
inline constexpr const char* HSColorPasteboardType = "application/x-plexmora-color";

// The colour well of the inspectors: 68 x 22, its left segment showing the colour and opening the shared
// palette popover below the well, its right segment activating the well for the system colour panel. A
// chosen colour goes back through the "value" binding (a colour travels as its text form).
class HSPaletteColorWell : public platform::ColorWell, public QXColorsGridControllerDelegate {
public:
    static constexpr platform::Size FixedSize{68, 22};

    explicit HSPaletteColorWell(platform::Rect frame = {});

    HSColorPickerSegmentedCell& segmentedCell() const;
    // Any size asked for becomes 68 x 22.
    void setFrame(const platform::Rect& frame) override;
    void drawRect(const platform::Rect& dirtyRect) override;
    // The tool tip of the segment under the point; past the last one, the well's own.
    std::string stringForToolTip(platform::Point point) const;

    bool enableColorChoose() const { return m_enableColorChoose; }
    void setEnableColorChoose(bool enable) { m_enableColorChoose = enable; }
    const std::shared_ptr<platform::Popover>& popover() const { return m_popover; }
    void setPopover(std::shared_ptr<platform::Popover> popover) { m_popover = std::move(popover); }
    const std::string& myKey() const { return m_myKey; }
    void setMyKey(std::string key) { m_myKey = std::move(key); }

    // The cell's action.
    void selectedSegment();
    // Sets the colour and pushes it through the "value" binding.
    void setColor(const platform::Color& color);
    void colorControllerDidChooseColor(QXColorsGridController& controller, const platform::Color& color) override;
    void activate(bool exclusive);
    void deactivate();

    void mouseDown(const platform::Event& event) override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    uint64_t draggingEntered(platform::DraggingInfo& info) override;
    bool performDragOperation(platform::DraggingInfo& info) override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    platform::Bindings& bindings() { return m_bindings; }
    // Writes the value to the bound object when it differs from the bound value (or that value is none).
    void propagateValueForBinding(const platform::PropertyValue& value, const std::string* binding);

private:
    bool m_enableColorChoose = false;
    std::shared_ptr<platform::Popover> m_popover;
    std::string m_myKey;
    platform::Bindings m_bindings;
};
