#include "ControlTestSupport.h"
#include "platform/ControlGallery.h"

#include "utilities/DragDropImageView.h"
#include "utilities/HSDateTimeCell.h"
#include "utilities/HSFlexibleSlider.h"
#include "utilities/HSIKImageView.h"
#include "utilities/HSIKScrollView.h"
#include "utilities/HSZoomSlider.h"

#include "platform/LocaleScope.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/DatePicker.h"

using namespace platform;

namespace {

// A date cell drawn on its own, as a table column draws it.
class DateCellView : public View {
public:
    DateCellView(HSFormatterValue value, bool enabled, int32_t formatType = 0) : m_enabled(enabled) {
        m_cell.dateFormatter()->setFormatType(formatType);
        m_cell.setObjectValue(std::move(value));
    }
    void drawRect(const Rect&) override { m_cell.drawWithFrame(bounds(), *this, m_enabled); }

private:
    HSDateTimeCell m_cell;
    bool m_enabled;
};

Image checkerPicture() {
    auto rep = std::make_shared<BitmapImageRep>(16, 16);
    {
        auto graphics = Graphics::withBitmap(rep);
        Graphics::CurrentScope scope(*graphics);
        Color::rgb(0.2, 0.6, 0.3).setFill();
        BezierPath::fillRect({0, 0, 16, 16});
        Color::rgb(0.9, 0.8, 0.1).setFill();
        BezierPath::fillRect({0, 0, 8, 8});
        BezierPath::fillRect({8, 8, 8, 8});
    }
    Image image(Size{16, 16});
    image.addRepresentation(rep);
    return image;
}

// Every state of the sliders, image wells, date picker and date cell in one window, against a reference.
TEST(UtilityControlsPixelTest, GalleryMatchesTheReference) {
    testsupport::LocaleScope english("en_US");
    auto window = std::make_shared<Window>(Rect{0, 0, 520, 420}, Window::Titled);
    auto add = [&](std::shared_ptr<View> view, Rect frame) {
        view->setFrame(frame);
        window->contentView()->addSubview(view);
    };

    // Zoom sliders: centred at 100 % and at 250 %, and plain.
    for (int i = 0; i < 3; ++i) {
        auto zoom = std::make_shared<HSZoomSlider>();
        add(zoom, {10, 390 - 26.0 * i, 216, 20});
        zoom->setMinValue(10);
        zoom->setMaxValue(400);
        zoom->setDoubleValue(100);
        if (i < 2)
            zoom->setCentered(true);
        zoom->setDoubleValue(i == 1 ? 250 : 100);
    }
    // Flexible sliders: in the middle and near each end of the real range, and one not flexible.
    const double values[] = {500, 20, 980, 500};
    for (int i = 0; i < 4; ++i) {
        auto flexible = std::make_shared<HSFlexibleSlider>();
        add(flexible, {10, 300 - 26.0 * i, 216, 20});
        flexible->setMinValue(0);
        flexible->setMaxValue(1000);
        flexible->setDoubleValue(values[i]);
        if (i < 3)
            flexible->setFlexible(true);
    }
    // Image wells: empty, empty and disabled, holding a picture.
    for (int i = 0; i < 3; ++i) {
        auto well = std::make_shared<DragDropImageView>();
        add(well, {10 + 170.0 * i, 110, 160, 80});
        if (i == 1)
            well->setEnabled(false);
        if (i == 2)
            well->setImage(checkerPicture());
    }
    // A picture view turned a quarter left and zoomed twice, in its scroll view.
    auto scroll = std::make_shared<HSIKScrollView>(Rect{0, 0, 60, 60});
    auto pictureView = std::make_shared<HSIKImageView>();
    pictureView->setImage(checkerPicture());
    pictureView->setZoomFactor(2);
    pictureView->rotateImageLeft();
    scroll->setDocumentView(pictureView);
    add(scroll, {470, 10, 40, 40});
    // Date pickers: text with time, focused on its month; a calendar.
    auto text = std::make_shared<DatePicker>();
    add(text, {250, 390, 180, 22});
    text->setDateValue({2011, 1, 31, 14, 5, 0});
    text->selectField(DatePicker::Month);
    auto calendar = std::make_shared<DatePicker>();
    add(calendar, {250, 200, 210, 170});
    calendar->setDatePickerStyle(DatePicker::Style::ClockAndCalendar);
    calendar->setDatePickerElements(DatePicker::YearMonthDay);
    calendar->setDateValue({2012, 2, 10});
    // Date cells: a date, a date and time, disabled, empty.
    add(std::make_shared<DateCellView>(HSDateTime::withYearsMonthDay(2012, 3, 3), true), {10, 70, 200, 18});
    add(std::make_shared<DateCellView>(HSDateTime::withYearsMonthDayHoursMinutesSeconds(2012, 3, 3, 14, 5, 0), true),
        {10, 50, 200, 18});
    add(std::make_shared<DateCellView>(HSDateTime::withWeeksDay(5, 3), false, 3), {10, 30, 200, 18});
    add(std::make_shared<DateCellView>(HSFormatterValue{}, true), {10, 10, 200, 18});

    window->makeKeyAndOrderFront();
    window->makeFirstResponder(text.get());
    window->display();
    const auto& painted = *window->backingBitmap();
    EXPECT_LT(uitest::differenceFromReference(painted, "ui/utility-controls.png"), 0.002);
    uitest::closeAllWindows();
}

} // namespace
