/*
 * Builds a window of controls in fixed places and offers the measurements that tests make on its
 * painted bitmap. makeControlGallery() lays the controls out but does not paint them, so a caller
 * displays the window before reading its backing bitmap. One group of helpers compares a whole
 * picture with a stored reference, another judges the colours inside a box. LookScope changes the
 * application-wide control look, so it has to be alive while the controls are painted.
 */
#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SplitView.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace uitest {

using namespace platform;

// A window holding each basic control in each of its states, laid out from the top-left.
inline std::shared_ptr<Window> makeControlGallery() {
    // Tests sample fixed points of this layout: (30, 211), for example, must fall inside the first
    // colour well at {10, 198, 50, 26}. Moving a frame therefore means changing those tests and
    // the reference picture too.
    auto window = std::make_shared<Window>(Rect{100, 100, 460, 330}, Window::Titled | Window::Closable);
    window->setTitle("Control gallery");
    auto content = std::make_shared<View>();
    content->setFlipped(true);
    window->setContentView(content);
    auto place = [&](std::shared_ptr<View> view, Rect frame) {
        view->setFrame(frame);
        content->addSubview(view);
    };

    auto push = Button::buttonWithTitle("Push");
    place(push, {10, 10, 90, 24});
    auto pressed = Button::buttonWithTitle("Pressed");
    pressed->highlight(true);
    place(pressed, {110, 10, 90, 24});
    auto disabled = Button::buttonWithTitle("Disabled");
    disabled->setEnabled(false);
    place(disabled, {210, 10, 90, 24});
    auto toggle = Button::buttonWithTitle("Toggle");
    toggle->setButtonType(ButtonType::Toggle);
    toggle->setState(ControlStateValue::On);
    place(toggle, {310, 10, 90, 24});

    double x = 10;
    // The three boxes land at x = 10, 110 and 210, which leaves 310 for the dimmed one.
    for (auto state : {ControlStateValue::Off, ControlStateValue::On, ControlStateValue::Mixed}) {
        auto box = Button::checkboxWithTitle(state == ControlStateValue::Off  ? "Off"
                                             : state == ControlStateValue::On ? "On"
                                                                              : "Mixed");
        box->setAllowsMixedState(true);
        box->setState(state);
        place(box, {x, 44, 90, 20});
        x += 100;
    }
    auto dimBox = Button::checkboxWithTitle("Dim");
    dimBox->setState(ControlStateValue::On);
    dimBox->setEnabled(false);
    place(dimBox, {310, 44, 90, 20});

    auto radioOff = Button::radioButtonWithTitle("Radio", "pick:");
    place(radioOff, {10, 72, 90, 20});
    auto radioOn = Button::radioButtonWithTitle("Chosen", "pick:");
    radioOn->setState(ControlStateValue::On);
    place(radioOn, {110, 72, 90, 20});
    place(TextField::labelWithString("A label"), {210, 72, 90, 20});

    place(TextField::textFieldWithString("Text field"), {10, 100, 140, 22});
    auto placeholder = TextField::textFieldWithString("");
    placeholder->setPlaceholderString("Placeholder");
    place(placeholder, {160, 100, 140, 22});
    auto dimField = TextField::textFieldWithString("Disabled");
    dimField->setEnabled(false);
    place(dimField, {310, 100, 140, 22});

    auto popup = std::make_shared<PopUpButton>();
    popup->addItemsWithTitles({"First", "Second"});
    popup->selectItemAtIndex(1);
    place(popup, {10, 132, 120, 24});
    auto segmented = std::make_shared<SegmentedControl>();
    segmented->setSegmentCount(3);
    for (int i = 0; i < 3; ++i)
        segmented->setLabelForSegment(std::string(1, char('A' + i)), i);
    segmented->setSelectedSegment(1);
    segmented->setEnabledForSegment(false, 2);
    place(segmented, {140, 132, 150, 24});
    auto stepper = std::make_shared<Stepper>();
    place(stepper, {300, 130, 19, 28});

    auto slider = std::make_shared<Slider>();
    slider->setNumberOfTickMarks(5);
    slider->setDoubleValue(0.3);
    place(slider, {10, 166, 200, 24});
    auto progress = std::make_shared<ProgressIndicator>();
    // The bar runs from 0 to 100, so 40 fills about 80 of its 200 points, up to x = 300. The pixel
    // test samples x = 232 as filled and x = 400 as empty.
    progress->setDoubleValue(40);
    place(progress, {220, 168, 200, 20});

    auto well = std::make_shared<ColorWell>();
    well->setColor(Color::rgb(0.9, 0.2, 0.1));
    place(well, {10, 198, 50, 26});
    auto active = std::make_shared<ColorWell>();
    active->setColor(Color::rgb(0.1, 0.6, 0.3));
    active->activate(false);
    place(active, {70, 198, 50, 26});
    auto imageWell = std::make_shared<ImageView>();
    imageWell->setImageFrameStyle(ImageFrameStyle::GrayBezel);
    imageWell->setImage(Image::withSize({24, 24}, false, [](const Rect& r) {
        Color::rgb(0.2, 0.4, 0.9).setFill();
        BezierPath::withOval(r).fill();
    }));
    place(imageWell, {130, 194, 40, 40});
    auto prototype = std::make_shared<ButtonCell>("Cell");
    prototype->setButtonType(ButtonType::Radio);
    auto matrix = std::make_shared<Matrix>(Rect{}, MatrixMode::Radio, prototype, 2, 2);
    matrix->setCellSize({60, 20});
    matrix->selectCellAtRowColumn(1, 1);
    // Two columns of 60 and two rows of 20 leave one point over in each direction of the 121 by 41
    // frame.
    place(matrix, {180, 194, 121, 41});
    matrix->sizeToCells();

    auto scroll = std::make_shared<ScrollView>();
    scroll->setHasVerticalScroller(true);
    place(scroll, {10, 244, 200, 76});
    // Taller than the 76 points of the scroll view, so there is something to scroll. The width of
    // 185 leaves 15 of the 200 points to the vertical scroller.
    auto document = std::make_shared<View>(Rect{0, 0, 185, 300});
    scroll->setDocumentView(document);
    auto split = std::make_shared<SplitView>();
    split->setVertical(true);
    // Two panes of 100 and a divider do not fit into 200 points. adjustSubviews() below shares out
    // the real width, so it has to come after place() has set the frame.
    split->addSubview(std::make_shared<View>(Rect{0, 0, 100, 76}));
    split->addSubview(std::make_shared<View>(Rect{0, 0, 100, 76}));
    place(split, {220, 244, 200, 76});
    split->adjustSubviews();
    return window;
}

// The share of pixels whose colour channels differ by more than `tolerance` (of 255).
inline double differingFraction(const BitmapImageRep& a, const BitmapImageRep& b, int tolerance = 2) {
    // Pictures of different sizes count as wholly different, which also keeps the loops inside
    // both bitmaps.
    if (a.pixelsWide() != b.pixelsWide() || a.pixelsHigh() != b.pixelsHigh())
        return 1;
    size_t differing = 0;
    for (int y = 0; y < a.pixelsHigh(); ++y)
        for (int x = 0; x < a.pixelsWide(); ++x) {
            uint32_t p = a.pixelValue(x, y), q = b.pixelValue(x, y);
            // Compares the three low bytes of the pixel value and leaves the top byte out. The
            // bytes become int before the subtraction, since an unsigned difference such as 3 - 5
            // would wrap to a huge number.
            for (int shift = 0; shift < 24; shift += 8) {
                if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > tolerance) {
                    ++differing;
                    // One differing channel is enough; going on could count the same pixel up to
                    // three times.
                    break;
                }
            }
        }
    return double(differing) / (double(a.pixelsWide()) * a.pixelsHigh());
}

// The share of pixels differing from the reference picture `fixture` (1 when it cannot be read).
// PLEXMORA_UPDATE_REFERENCE=1 rewrites the reference after a deliberate change of the look.
inline double differenceFromReference(const BitmapImageRep& painted, const std::string& fixture) {
    // The presence of the variable decides, whatever its value. A rewriting run goes on to read
    // the new file back and compare it, so a picture that cannot be written or decoded still shows
    // up as a difference.
    std::string path = testsupport::fixturePath(fixture);
    if (std::getenv("PLEXMORA_UPDATE_REFERENCE"))
        Image::encode(painted, Image::FileType::PNG).writeToFile(path);
    auto reference = Image::withContentsOfFile(path);
    auto rep = reference ? reference->bestRepresentationForScale(1) : nullptr;
    return rep ? differingFraction(painted, *rep) : 1;
}

// Each channel may be off by just under 0.02, about 5 steps of 255. Alpha is not compared.
inline bool nearColor(const Color& c, const Color& expected) {
    return std::abs(c.redComponent() - expected.redComponent()) < 0.02 &&
           std::abs(c.greenComponent() - expected.greenComponent()) < 0.02 &&
           std::abs(c.blueComponent() - expected.blueComponent()) < 0.02;
}

// The light or the dark look for the scope; the rest of the desktop's look is kept.
struct LookScope {
    // Initialised before the constructor's body runs, so it holds the look from before the change,
    // which the destructor puts back.
    controlLook::Appearance original = controlLook::appearance();
    explicit LookScope(bool dark) {
        controlLook::Appearance look = original;
        look.dark = dark;
        controlLook::setAppearance(look);
    }
    ~LookScope() { controlLook::setAppearance(original); }
    // A copy would restore the saved look a second time, at the end of its own life.
    LookScope(const LookScope&) = delete;
    LookScope& operator=(const LookScope&) = delete;
};

// Pixels of a box in a light grey (luminance above 0.35, channels close): the light look's faces and lines, which
// the dark look should not show.
inline int lightGreyPixels(const BitmapImageRep& painted, Rect box) {
    int light = 0;
    // The box is cut to the bitmap, so one that sticks out is counted for its visible part.
    for (int y = std::max(0, int(box.minY())); y < std::min(painted.pixelsHigh(), int(box.maxY())); ++y)
        for (int x = std::max(0, int(box.minX())); x < std::min(painted.pixelsWide(), int(box.maxX())); ++x) {
            const Color c = painted.colorAtPixel(x, y).toRGB();
            const double high = std::max({c.redComponent(), c.greenComponent(), c.blueComponent()});
            const double low = std::min({c.redComponent(), c.greenComponent(), c.blueComponent()});
            // The comparison adds 0 or 1. A strong colour such as (0.9, 0.2, 0.1) has a spread of
            // 0.8 between its channels and does not count, however bright it is.
            light += high - low < 0.1 && systemColor::luminance(c) > 0.35;
        }
    return light;
}

// A box holding text: its background (the commonest colour) and the ink that stands out from it most.
struct TextInk {
    // Both start out white, so a box without pixels yields an ink equal to its background.
    Color background = Color::whiteColor();
    Color ink = Color::whiteColor();
    double contrast() const { return systemColor::contrast(ink, background); }
};
inline TextInk textInk(const BitmapImageRep& painted, Rect box) {
    // Pixels are grouped by their exact value, so each shade of a smoothed glyph edge is an entry
    // of its own. try_emplace adds a colour with count 0 when it is first seen and otherwise finds
    // the existing entry; the increment then applies to both cases. Unlike in lightGreyPixels(),
    // the box is not cut to the bitmap.
    std::map<uint32_t, std::pair<int, Color>> counts;
    for (int y = int(box.minY()); y < int(box.maxY()); ++y)
        for (int x = int(box.minX()); x < int(box.maxX()); ++x)
            ++counts.try_emplace(painted.pixelValue(x, y), 0, painted.colorAtPixel(x, y)).first->second.first;
    TextInk found;
    if (counts.empty())
        return found;
    // The largest count wins; on a tie max_element keeps the first entry, the one with the lower
    // pixel value.
    found.background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                           return a.second.first < b.second.first;
                       })->second.second;
    // The search starts from the background itself. contrast() is worked out anew from the current
    // ink at each step, so the loop keeps a running maximum.
    found.ink = found.background;
    for (const auto& [value, seen] : counts)
        if (systemColor::contrast(seen.second, found.background) > found.contrast())
            found.ink = seen.second;
    return found;
}

} // namespace uitest
