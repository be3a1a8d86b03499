/*
 * Builds a zoom strip and its pop-over and keeps one percentage in step across the slider, the
 * presets, the typed field and the button's title. The controls send their actions to a small
 * target object, which forwards them to the controller, where the sender's identity decides what
 * happens. Slider, preset and typed values go through setZoomValue, which clamps, refreshes the
 * controls with update and then tells the delegate. Zoom-in, zoom-out and fit only call the
 * delegate, so the size of a step is the delegate's choice.
 */
#include "views/QXZoomViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/UserInterfaceItem.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/TextField.h"
#include "utilities/HSZoomSlider.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The strip's background: the window background with a line along its top.
class ZoomStripView : public platform::View {
public:
    using View::View;
    // With y growing downwards, minY is the top edge, and the pop-over's rows can be placed from
    // the top down.
    bool isFlipped() const override { return true; }
    void drawRect(const platform::Rect& dirty) override {
        platform::controlLook::windowBackground().setFill();
        platform::BezierPath::fillRect(dirty);
        platform::systemColor::separator().setFill();
        platform::BezierPath::fillRect({bounds().minX(), bounds().minY(), bounds().width(), 1});
    }
};

// Sends the strip's and the pop-over's actions to the controller.
class ZoomTarget : public platform::Responder {
public:
    // The handlers keep a plain reference to the controller, so no action may arrive through this
    // target once the controller is gone.
    explicit ZoomTarget(QXZoomViewController& controller) {
        // A sender that is not a view turns into null here and matches no branch of zoomAction.
        setActionHandler("zoomAction:", [&controller](platform::UserInterfaceItem* sender) {
            controller.zoomAction(dynamic_cast<const platform::View*>(sender));
        });
        setActionHandler("fitAction:", [&controller](auto*) { controller.fitAction(); });
    }
};

} // namespace

// The eight values fill the matrix of two rows by four exactly; another count needs another matrix
// shape in the constructor.
const std::vector<int>& QXZoomViewController::presets() {
    static const std::vector<int> values = {25, 50, 75, 100, 125, 150, 200, 400};
    return values;
}

// The target must exist before the controls that point to it, and update comes last because it
// writes to the slider, the matrix and the field.
QXZoomViewController::QXZoomViewController() {
    m_target = std::make_shared<ZoomTarget>(*this);
    m_zoomView = std::make_shared<ZoomStripView>(platform::Rect{0, 0, 200, height()});
    auto button = [&](const std::string& title, const std::string& action) {
        auto b = platform::Button::buttonWithTitle(title, action);
        b->buttonCell().setBezelStyle(platform::BezelStyle::SmallSquare);
        b->setTarget(m_target);
        m_zoomView->addSubview(b);
        return b;
    };
    m_zoomOutButton = button("\u2212", "zoomAction:");
    // Only a placeholder with the widest title; the update at the end of the constructor replaces
    // it with "100%".
    m_zoomButton = button("1000%", "zoomAction:");
    m_zoomButton->setFont(platform::Font::systemFont(11));
    m_zoomInButton = button("+", "zoomAction:");
    m_zoomFit = button("Fit", "fitAction:");
    layoutStrip();
    // The desktop's font may change, or be read only after the strip was made.
    m_appearanceToken = platform::NotificationCenter::defaultCenter().addObserver(
        nullptr, platform::controlLook::AppearanceDidChangeNotification, nullptr, [this](const auto&) {
            // The font decides the strip's height as well as its width, so the strip is laid out
            // first and the scroll view around it, if there is one, is tiled afterwards to the new
            // size.
            layoutStrip();
            if (auto* scroll = dynamic_cast<platform::ScrollView*>(m_zoomView->superview()))
                scroll->tile();
        });

    // The pop-over: the slider on top, the presets in two rows of four, the field at the bottom.
    const double unit = platform::controlLook::scaled(22);
    // Four cells of 52, three gaps of 4 and a margin of 8 on either side: 208 + 12 + 16 = 236,
    // which leaves 220 for each row's content.
    const double width = 4 * 52 + 3 * 4 + 16;
    // The sum follows the steps of y below. With a unit of 22 the slider starts at 8, the matrix
    // at 38 and the field at 94, and the panel is 124 high.
    m_zoomPanel = std::make_shared<ZoomStripView>(platform::Rect{0, 0, width, 8 + unit + 8 + 2 * unit + 4 + 8 + unit + 8});
    double y = 8;
    m_zoomSlider = std::make_shared<HSZoomSlider>(platform::Rect{8, y, width - 16, unit});
    m_zoomSlider->setMinValue(m_minZoomValue);
    m_zoomSlider->setMaxValue(m_maxZoomValue);
    m_zoomSlider->setCentered(true);
    m_zoomSlider->setAction("zoomAction:");
    m_zoomSlider->setTarget(m_target);
    m_zoomPanel->addSubview(m_zoomSlider);
    y += unit + 8;
    auto prototype = std::make_shared<platform::ButtonCell>();
    prototype->setButtonType(platform::ButtonType::PushOnPushOff);
    prototype->setBezelStyle(platform::BezelStyle::SmallSquare);
    m_zoomMatrix = std::make_shared<platform::Matrix>(platform::Rect{8, y, width - 16, 2 * unit + 4},
                                                      platform::MatrixMode::Radio, prototype, 2, 4);
    // A value such as 110 matches no preset, so the matrix must be able to show no selection.
    m_zoomMatrix->setAllowsEmptySelection(true);
    m_zoomMatrix->setIntercellSpacing({4, 4});
    m_zoomMatrix->setCellSize({52, unit});
    for (size_t i = 0; i < presets().size(); ++i) {
        // Row by row: index 5, the preset 150, lands in row 1, column 1. The tag carries the
        // percentage that zoomAction reads back.
        auto cell = m_zoomMatrix->cellAtRowColumn(int64_t(i / 4), int64_t(i % 4));
        cell->setTitle(std::to_string(presets()[i]) + "%");
        cell->setTag(presets()[i]);
        cell->setEnabled(true);
    }
    m_zoomMatrix->setAction("zoomAction:");
    m_zoomMatrix->setTarget(m_target);
    m_zoomPanel->addSubview(m_zoomMatrix);
    y += 2 * unit + 4 + 8;
    m_zoomField = platform::TextField::textFieldWithString("100");
    m_zoomField->setFrame({8, y, width - 16, unit});
    m_zoomField->setAction("zoomAction:");
    m_zoomField->setTarget(m_target);
    m_zoomPanel->addSubview(m_zoomField);
    m_zoomPopover = std::make_shared<platform::Popover>();
    m_zoomPopover->setContentView(m_zoomPanel);
    m_zoomPopover->setContentSize(m_zoomPanel->frame().size);
    m_zoomPopover->setBehavior(platform::Popover::Behavior::Transient);
    update();
}

// Each control as wide as its text needs in the interface font, never narrower than its usual width; the strip as
// high as the font asks.
void QXZoomViewController::layoutStrip() {
    // The left edge of the next control; place moves it on by the width used plus a gap of 2. A
    // text 45.3 wide asks for 46 + 12 = 58, which then wins over a usual width of 52.
    double x = 4;
    auto place = [&](platform::Button& b, double width) {
        width = std::max(width, std::ceil(platform::controlLook::labelWidth(b.title(), b.font())) + 12);
        b.setFrame({x, 2, width, height() - 4});
        x += width + 2;
    };
    const std::string shown = m_zoomButton->title();
    // Measured with its widest title, so the button keeps its width while the value changes; the
    // title shown is put back right after.
    m_zoomButton->setTitle("1000%");
    place(*m_zoomOutButton, 24);
    place(*m_zoomButton, 52);
    m_zoomButton->setTitle(shown);
    place(*m_zoomInButton, 24);
    x += 2;
    place(*m_zoomFit, 36);
    // With the usual widths x ends at 150, so the minimum of 200 applies; wider texts stretch the
    // strip.
    m_zoomView->setFrameSize({std::max(200.0, x + 2), height()});
}

QXZoomViewController::~QXZoomViewController() {
    // The observer's handler captures this controller and must not outlive it.
    platform::NotificationCenter::defaultCenter().removeObserverWithToken(m_appearanceToken);
    if (m_zoomPopover && m_zoomPopover->isShown())
        m_zoomPopover->close();
}

void QXZoomViewController::zoomAction(const platform::View* sender) {
    if (sender == m_zoomButton.get()) {
        m_zoomPopover->showRelativeToRect(m_zoomButton->bounds(), *m_zoomButton, platform::RectEdge::MinY);
    } else if (sender == m_zoomSlider.get()) {
        // The slider rounds to whole percents, 87.6 to 88, while the typed field below drops the
        // fraction and gives 87.
        setZoomValue(std::round(m_zoomSlider->doubleValue()));
    } else if (sender == m_zoomInButton.get()) {
        if (m_delegate)
            m_delegate->zoomIn();
    } else if (sender == m_zoomOutButton.get()) {
        if (m_delegate)
            m_delegate->zoomOut();
    } else if (sender == m_zoomMatrix.get()) {
        if (auto cell = m_zoomMatrix->selectedCell())
            setZoomValue(double(cell->tag()));
    } else if (sender == m_zoomField.get()) {
        const std::string text = m_zoomField->stringValue();
        char* end = nullptr;
        // Reads the leading number only, so "150%" gives 150. If nothing could be read, end stays
        // at the start of the text and update restores the current value in the field.
        const double value = std::strtod(text.c_str(), &end);
        if (end != text.c_str())
            setZoomValue(std::trunc(value));
        else
            update();
        if (m_zoomPopover->isShown())
            m_zoomPopover->close();
    }
}

void QXZoomViewController::fitAction() {
    if (m_delegate)
        m_delegate->scaleToFit();
}

double QXZoomViewController::height() {
    return platform::controlLook::scaled(22);
}

void QXZoomViewController::setZoomValue(double value) {
    // The same value refreshes the controls without telling the delegate. That turns a typed
    // "100.9" back into "100", and it ends the loop when a delegate sets the value it has just
    // been told.
    if (value == m_zoomValue) {
        update();
        return;
    }
    // With the default limits 5 becomes 10 and 900 becomes 400. The delegate is told last, when
    // value and controls already agree.
    m_zoomValue = std::clamp(value, m_minZoomValue, m_maxZoomValue);
    update();
    if (m_delegate)
        m_delegate->zoomViewControllerValueDidChange(*this);
}

void QXZoomViewController::update() {
    const auto value = int64_t(m_zoomValue);
    // The limit setters only store their number; the slider learns of new limits here.
    m_zoomSlider->setMaxValue(m_maxZoomValue);
    m_zoomSlider->setMinValue(m_minZoomValue);
    m_zoomSlider->setDoubleValue(m_zoomValue);
    // Cleared first so that an earlier preset does not stay selected when the value has no
    // matching tag.
    m_zoomMatrix->deselectAllCells();
    m_zoomMatrix->selectCellWithTag(value);
    m_zoomField->setStringValue(std::to_string(value));
    m_zoomButton->setTitle(std::to_string(value) + "%");
    // Compared after rounding: at 399.6 with a maximum of 400, zoom-in is already disabled.
    m_zoomInButton->setEnabled(m_maxZoomValue > std::round(m_zoomValue));
    m_zoomOutButton->setEnabled(std::round(m_zoomValue) > m_minZoomValue);
}
