#include "utilities/HSPaletteColorWell.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/ui/Event.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "utilities/ColorValue.h"
#include "utilities/HSColorPickerSegmentedCell.h"

using namespace platform;

HSPaletteColorWell::HSPaletteColorWell(Rect frame) : ColorWell(frame) {
    setFrame(frame);
    auto cell = std::make_shared<HSColorPickerSegmentedCell>();
    cell->setSegmentCount(2);
    cell->setWidthForSegment(45, 0);
    cell->setWidthForSegment(23, 1);
    cell->setAction("selectedSegment:");
    cell->setToolTipForSegment(localizedString("Click to choose a color."), 0);
    cell->setToolTipForSegment(localizedString("Click to show more colors or create your own."), 1);
    cell->setCView(this);
    setCell(cell);
    addToolTipRect({0, 0, 45, 22}, cell->toolTipForSegment(0));
    addToolTipRect({45, 0, 23, 22}, cell->toolTipForSegment(1));
    setActionHandler("selectedSegment:", [this](UserInterfaceItem*) { selectedSegment(); });
    registerForDraggedTypes({HSColorPasteboardType});
}

HSColorPickerSegmentedCell& HSPaletteColorWell::segmentedCell() const {
    return static_cast<HSColorPickerSegmentedCell&>(cell());
}

void HSPaletteColorWell::setFrame(const Rect& frame) {
    ColorWell::setFrame({frame.origin, FixedSize});
}

void HSPaletteColorWell::drawRect(const Rect&) {
    auto& cell = segmentedCell();
    cell.setColor(color());
    cell.setEnabled(isEnabled());
    cell.setDrawsFocusRing(window() && window()->firstResponder() == this);
    cell.drawWithFrame(bounds(), *this);
}

std::string HSPaletteColorWell::stringForToolTip(Point point) const {
    auto& cell = segmentedCell();
    double total = 0;
    for (int64_t i = 0; i < cell.segmentCount(); ++i) {
        total += cell.widthForSegment(i);
        if (total > point.x)
            return cell.toolTipForSegment(i);
    }
    return toolTip();
}

void HSPaletteColorWell::selectedSegment() {
    auto& grid = QXColorsGridController::sharedColorController();
    auto& cell = segmentedCell();
    if (cell.selectedSegment() != 0) {
        if (grid.isActive() && grid.delegate() == this)
            grid.close();
        m_enableColorChoose = !m_enableColorChoose;
        cell.setSelectedSegment(m_enableColorChoose ? 1 : -1);
        activate(true);
        return;
    }
    if (isActive())
        deactivate();
    cell.setSelectedSegment(m_enableColorChoose ? 0 : -1);
    if (grid.isActive())
        grid.close();
    grid.setDelegate(this);
    grid.editColor(color(), *this);
}

void HSPaletteColorWell::setColor(const Color& color) {
    ColorWell::setColor(color);
    static const std::string value("value");
    propagateValueForBinding(stringWithColor(color), &value);
}

void HSPaletteColorWell::colorControllerDidChooseColor(QXColorsGridController& controller, const Color& color) {
    setColor(color);
    controller.close();
}

void HSPaletteColorWell::activate(bool exclusive) {
    ColorWell::activate(exclusive);
    segmentedCell().setSelectedSegment(1);
}

void HSPaletteColorWell::deactivate() {
    ColorWell::deactivate();
    segmentedCell().setSelectedSegment(-1);
}

void HSPaletteColorWell::mouseDown(const Event& event) {
    if (!isEnabled())
        return;
    auto& cell = segmentedCell();
    Point start = convertPointFromView(event.locationInWindow(), nullptr);
    cell.startTracking(start);
    Point last = start;
    trackMouse(event, [&](bool, Point local) {
        last = local;
        cell.continueTracking(local);
    });
    int64_t tracked = cell.saved_higlightedSegment();
    cell.stopTracking();
    // The mouse-up: the segment under the mouse becomes the selected one.
    int64_t segment = cell.segmentAtPoint(last);
    cell.setSelectedSegment(segment);
    if (segment == 0 && tracked == 0)
        cell.mouseUp();
    else if (segment == 1 && tracked == 1)
        sendAction(cell.action(), this);
}

void HSPaletteColorWell::mouseEntered(const Event&) {
    segmentedCell().mouseEntered();
}

void HSPaletteColorWell::mouseExited(const Event&) {
    segmentedCell().mouseExited();
}

uint64_t HSPaletteColorWell::draggingEntered(DraggingInfo& info) {
    return info.draggingPasteboard().stringForType(HSColorPasteboardType) ? DragOperationCopy : DragOperationNone;
}

bool HSPaletteColorWell::performDragOperation(DraggingInfo& info) {
    if (auto text = info.draggingPasteboard().stringForType(HSColorPasteboardType))
        if (auto color = colorValue(*text))
            setColor(*color);
    return true;
}

bool HSPaletteColorWell::becomeFirstResponder() {
    setNeedsDisplay(true);
    return true;
}

bool HSPaletteColorWell::resignFirstResponder() {
    setNeedsDisplay(true);
    return true;
}

void HSPaletteColorWell::propagateValueForBinding(const PropertyValue& value, const std::string* binding) {
    if (!binding)
        assertionFailure("Invalid parameter not satisfying: binding != nil");
    const BindingInfo* info = m_bindings.infoForBinding(*binding);
    if (!info)
        return;
    PropertyValue newValue = value;
    if (auto transformer = info->transformer(); transformer && transformer->allowsReverseTransformation())
        newValue = transformer->reverseTransformedValue(newValue);
    auto object = info->observedObject.lock();
    if (!object || info->keyPath.empty())
        return;
    PropertyValue current = object->valueForKeyPath(info->keyPath);
    if (!(newValue == current) || (!newValue.isNull() && current.isNull()))
        object->setValueForKeyPath(newValue, info->keyPath);
}
