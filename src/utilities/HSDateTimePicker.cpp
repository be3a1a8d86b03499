/*
 * Runs one shared pop-up panel that edits the date in a text cell through sliders, steppers, check
 * boxes or a calendar. Attaching a cell picks the view for its format type, places the panel
 * beside the cell and observes the field's text. The value being edited lives in the editor's
 * text: a control action reads that text, changes the date and writes it back, and the controls
 * are then refreshed by reading the text again. Ending the edit reads the text a last time, stores
 * the result in the cell, tells the delegate and drops the pointers to the cell and its field. An
 * optional strip below the view remembers, per calendar unit, whether an end date includes its
 * last year, month, week or day.
 */
#include "utilities/HSDateTimePicker.h"

#include "utilities/HSDateTimeCell.h"
#include "utilities/HSDateTimePickerWindow.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/Screen.h"

#include <algorithm>
#include <cmath>
#include <ctime>

using namespace platform;

namespace {

// The pickers' width with the label column at its narrowest.
constexpr double baseWidth = 260;
// The least label width. A longer label widens the views by the difference, so translated titles
// do not eat into the sliders.
constexpr double baseLabel = 70;
constexpr double rowHeight = 24;
constexpr double margin = 8;

// Today in the user's calendar, as a calendar date.
HSDateTime today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. No time is set, so
    // the result is a plain date.
    return HSDateTime::withYearsMonthDay(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// An exponent of 0 gives 1, so a formatter without a year scale multiplies and divides by 1. The
// picker itself sets 3 and 6; anything above 18 would overflow the 64-bit result.
int64_t power10(int32_t exponent) {
    int64_t result = 1;
    for (int32_t i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// Sliders without tick marks rest between whole numbers, so the position is rounded and not cut
// off: 1999.6 gives 2000, and -2.5 gives -3.
int64_t sliderInteger(const Slider& slider) {
    return int64_t(std::llround(slider.doubleValue()));
}

bool isOn(const Button& box) {
    return box.cell().state() == ControlStateValue::On;
}

void setOn(Button& box, bool on) {
    box.cell().setState(on ? ControlStateValue::On : ControlStateValue::Off);
    box.setNeedsDisplay(true);
}

// Midnight counts as no time: 00:00:00 cannot be told apart from a date without a time here.
bool pickerHasTime(const HSDateTime& value) {
    return value.hour() != 0 || value.minute() != 0 || value.second() != 0;
}

// Lays a picker view out from the top: each row is a label or check box at the left and its controls.
class Rows {
public:
    // The row count must match the calls of next() that follow, because the height is fixed here.
    // Eight rows give 8 * 2 + 24 * 8 = 208 points; a ninth call would land below the view's bottom
    // edge.
    Rows(HSDateTimePicker::PickerView& picker, int rows, double width) : m_picker(picker), m_width(width) {
        m_height = margin * 2 + rowHeight * rows;
        picker.view = std::make_shared<View>(Rect{0, 0, width, m_height});
    }
    Rect next(double x = margin) { return next(x, m_width - 2 * margin); }
    // Moves on to a new row with every call. The y axis points up, so rows count down from the
    // height: in a 208 point view the first row starts at 208 - 8 - 24 = 176, and its control sits
    // at 178 with a height of 20.
    Rect next(double x, double width) {
        double top = m_height - margin - rowHeight * double(++m_row);
        return {x, top + 2, width, rowHeight - 4};
    }
    // Gives a frame in the row that next() opened last, for controls that share a line with their
    // label. It does not advance, so next() has to come first.
    Rect same(double x, double width) const {
        double top = m_height - margin - rowHeight * double(m_row);
        return {x, top + 2, width, rowHeight - 4};
    }
    // Hands the view back with its concrete type, so that callers can keep it in a PickerView
    // field while the parent view holds it too.
    template <typename T> std::shared_ptr<T> add(std::shared_ptr<T> view, Rect frame) {
        view->setFrame(frame);
        m_picker.view->addSubview(view);
        return view;
    }

private:
    HSDateTimePicker::PickerView& m_picker;
    double m_width;
    double m_height;
    int m_row = 0;
};

// With tick marks the slider stops on the marks alone. The callers pass one mark per whole number,
// such as 1 to 12 with 12 marks, so every stop is a valid month, day, hour, minute or second.
std::shared_ptr<Slider> slider(double minimum, double maximum, int64_t ticks = 0) {
    auto s = std::make_shared<Slider>();
    s->setMinValue(minimum);
    s->setMaxValue(maximum);
    if (ticks > 0) {
        s->setNumberOfTickMarks(ticks);
        s->setAllowsTickMarkValuesOnly(true);
    }
    s->setContinuous(true);
    return s;
}

std::shared_ptr<HSFlexibleSlider> flexibleSlider(double minimum, double maximum) {
    auto s = std::make_shared<HSFlexibleSlider>();
    s->setMinValue(minimum);
    s->setMaxValue(maximum);
    return s;
}

// Serves as a direction switch and not as a counter. It rests at 1 in a range of 0 to 2, a click
// takes it to 0 or 2, and the action handler reads anything below 1 as down and puts it back to 1.
std::shared_ptr<Stepper> stepper() {
    auto s = std::make_shared<Stepper>();
    s->setMinValue(0);
    s->setMaxValue(2);
    s->setIncrement(1);
    s->setDoubleValue(1);
    return s;
}

} // namespace

HSDateTimePicker& HSDateTimePicker::sharedPicker() {
    // Held by a shared_ptr because buildViews() calls shared_from_this(), which needs an owning
    // pointer to exist already.
    static std::shared_ptr<HSDateTimePicker> picker(new HSDateTimePicker);
    return *picker;
}

// One shared picker serves all cells, so closing it covers every open edit. Nothing happens when
// no cell is being edited.
void HSDateTimePicker::dismissAllPickers() {
    sharedPicker().closeAction();
}

std::shared_ptr<Window> HSDateTimePicker::makeWindow() {
    if (!m_pickerWindow)
        m_pickerWindow = std::make_shared<HSDateTimePickerWindow>();
    return m_pickerWindow;
}

HSDateTimePickerWindow& HSDateTimePicker::pickerWindow() {
    // Called for its effect: the window has to be created through makeWindow() before
    // m_pickerWindow can be dereferenced.
    window();
    return *m_pickerWindow;
}

void HSDateTimePicker::windowDidLoad() {
    buildViews();
    if (!m_ce.view)
        assertionFailure("Invalid parameter not satisfying: _cePickerView");
    registerActions();
    // The starting answers for the end-time strip. With it in use, an end of May 2010 moves on to
    // June 2010, while a bare 2010 stays as it is until the user ticks the box. Later answers are
    // kept from one edit to the next.
    m_endTimeMonth = m_endTimeWeek = m_endTimeDay = true;
    m_endTimeYear = false;
}

void HSDateTimePicker::buildViews() {
    // The label column is as wide as the longest label or check box asks with the interface font, and the pickers
    // grow by as much.
    auto fitted = [](const std::shared_ptr<Control>& control) {
        // The 4 points added below are slack between the label and the control to its right.
        control->sizeToFit();
        return control->frame().width() + 4;
    };
    double label = baseLabel;
    for (const char* title : {"Year", "Week", "Day"})
        label = std::max(label, fitted(TextField::labelWithString(localizedString(title))));
    // These two labels are indented by 16 points under the time box, so they need that much more
    // column width.
    for (const char* title : {"Minute", "Second"})
        label = std::max(label, 16 + fitted(TextField::labelWithString(localizedString(title))));
    for (const char* title : {"Month", "Day", "Time"})
        label = std::max(label, fitted(Button::checkboxWithTitle(localizedString(title), "")));
    label = std::ceil(label);
    const double viewWidth = baseWidth + label - baseLabel;
    // The label width cancels out: 260 + label - 70 - 16 - label leaves 174 points for the
    // controls, whatever the language.
    const double wide = viewWidth - 2 * margin - label, stepWidth = 19;
    auto box = [](const char* title, const char* action) {
        return Button::checkboxWithTitle(localizedString(title), action);
    };
    auto preview = [&](Rows& rows, PickerView& picker, const char* placeholder) {
        picker.previewField = rows.add(TextField::labelWithString({}), rows.next());
        picker.previewField->setPlaceholderString(localizedString(placeholder));
    };
    // The prefix forms the action names, so "ceYear" yields ceYearSliderAction: and
    // ceYearStepperAction:. They must match the names in registerActions(), or the control does
    // nothing. The same helper also builds the week row and the day count row.
    auto yearRow = [&](Rows& rows, std::shared_ptr<HSFlexibleSlider>& slider, std::shared_ptr<Stepper>& step,
                       const char* title, double minimum, double maximum, const std::string& prefix) {
        rows.add(TextField::labelWithString(localizedString(title)), rows.next(margin, label));
        slider = rows.add(flexibleSlider(minimum, maximum), rows.same(margin + label, wide - stepWidth - 4));
        slider->setAction(prefix + "SliderAction:");
        slider->setAccessibilityLabel(localizedString(title));
        step = rows.add(stepper(), rows.same(viewWidth - margin - stepWidth, stepWidth));
        step->setAction(prefix + "StepperAction:");
        step->setAccessibilityLabel(localizedString(title));
    };
    // The check box says whether the unit is part of the date at all, and the slider holds its
    // number. Both take their action names from the prefix, as in yearRow.
    auto boxRow = [&](Rows& rows, std::shared_ptr<Button>& checkBox, std::shared_ptr<Slider>& control,
                      const char* title, const std::string& prefix, std::shared_ptr<Slider> made) {
        checkBox = rows.add(box(title, ""), rows.next(margin, label));
        checkBox->setAction(prefix + "CheckBoxAction:");
        control = rows.add(std::move(made), rows.same(margin + label, wide));
        control->setAction(prefix + "SliderAction:");
        control->setAccessibilityLabel(localizedString(title));
    };
    auto timeRows = [&](Rows& rows, PickerView& p, const std::string& prefix) {
        boxRow(rows, p.timeCheckBox, p.hourSlider, "Time", prefix + "Time", slider(0, 23, 24));
        // boxRow has just named this action after the time box, and no handler goes by that name.
        // The slider sets the hour, so it gets the hour action instead.
        p.hourSlider->setAction(prefix + "HourSliderAction:");
        rows.add(TextField::labelWithString(localizedString("Minute")), rows.next(margin + 16, label - 16));
        p.minuteSlider = rows.add(slider(0, 59, 60), rows.same(margin + label, wide));
        p.minuteSlider->setAccessibilityLabel(localizedString("Minute"));
        p.minuteSlider->setAction(prefix + "MinuteSliderAction:");
        rows.add(TextField::labelWithString(localizedString("Second")), rows.next(margin + 16, label - 16));
        p.secondSlider = rows.add(slider(0, 59, 60), rows.same(margin + label, wide));
        p.secondSlider->setAccessibilityLabel(localizedString("Second"));
        p.secondSlider->setAction(prefix + "SecondSliderAction:");
    };

    {
        Rows rows(m_ce, 8, viewWidth);
        preview(rows, m_ce, "Enter date/time or use sliders below");
        yearRow(rows, m_ce.yearSlider, m_ce.yearStepper, "Year", 1, 2999, "ceYear");
        boxRow(rows, m_ce.monthCheckBox, m_ce.monthSlider, "Month", "ceMonth", slider(1, 12, 12));
        // Thirty-one days is the starting range; updateView() shortens it to the length of the
        // month shown.
        boxRow(rows, m_ce.dayCheckBox, m_ce.daySlider, "Day", "ceDay", slider(1, 31, 31));
        timeRows(rows, m_ce, "ce");
        m_ce.switchButton = rows.add(Button::buttonWithTitle(localizedString("Calendar"), "ceSwitchViewAction:"),
                                     rows.next(viewWidth - margin - 80, 80));
    }
    {
        Rows rows(m_ns, 3, viewWidth);
        preview(rows, m_ns, "Enter date/time or use calendar below");
        m_ns.datePicker = rows.add(std::make_shared<DatePicker>(), rows.next(margin, wide + label - 70));
        m_ns.datePicker->setAction("nsDatePickerAction:");
        m_ns.switchButton = rows.add(Button::buttonWithTitle(localizedString("Sliders"), "nsSwitchViewAction:"),
                                     rows.next(viewWidth - margin - 80, 80));
    }
    {
        // This view has a fixed size and no preview field, switch button or check boxes.
        // updateView() therefore tests for the preview field before using it.
        m_task.view = std::make_shared<View>(Rect{0, 0, 200, 170});
        m_task.datePicker = std::make_shared<DatePicker>(Rect{margin, margin, 200 - 2 * margin, 170 - 2 * margin});
        m_task.datePicker->setDatePickerStyle(DatePicker::Style::ClockAndCalendar);
        m_task.datePicker->setDatePickerElements(DatePicker::YearMonthDay);
        m_task.datePicker->setAction("taskDatePickerAction:");
        m_task.view->addSubview(m_task.datePicker);
    }
    {
        Rows rows(m_hs, 4, viewWidth);
        preview(rows, m_hs, "Enter date or use sliders below");
        yearRow(rows, m_hs.yearSlider, m_hs.yearStepper, "Year", -5000000, 3000, "hsYear");
        boxRow(rows, m_hs.monthCheckBox, m_hs.monthSlider, "Month", "hsMonth", slider(1, 12, 12));
        boxRow(rows, m_hs.dayCheckBox, m_hs.daySlider, "Day", "hsDay", slider(1, 31, 31));
    }
    {
        Rows rows(m_gl, 3, viewWidth);
        preview(rows, m_gl, "Enter year or use slider below");
        yearRow(rows, m_gl.yearSlider, m_gl.yearStepper, "Year", -20000000, 20000000, "glYear");
        auto prototype = std::make_shared<ButtonCell>();
        prototype->setButtonType(ButtonType::Radio);
        m_gl.scaleMatrix =
            rows.add(std::make_shared<Matrix>(rows.next(margin + label, wide), MatrixMode::Radio, prototype, 1, 2),
                     rows.same(margin + label, wide));
        m_gl.scaleMatrix->cellAtRowColumn(0, 0)->setTitle(localizedString("Thousands"));
        // The tags link the radio cells to year scales: 1 means a power of 3 and 2 a power of 6.
        // glScaleMatrixAction: and updateGeologicalControls() both depend on this pairing.
        m_gl.scaleMatrix->cellAtRowColumn(0, 0)->setTag(1);
        m_gl.scaleMatrix->cellAtRowColumn(0, 1)->setTitle(localizedString("Millions"));
        m_gl.scaleMatrix->cellAtRowColumn(0, 1)->setTag(2);
        m_gl.scaleMatrix->setCellSize({wide / 2, rowHeight - 4});
        m_gl.scaleMatrix->setAction("glScaleMatrixAction:");
    }
    {
        Rows rows(m_wk, 6, viewWidth);
        preview(rows, m_wk, "Enter week/day/time or use sliders below");
        yearRow(rows, m_wk.weekSlider, m_wk.weekStepper, "Week", -100000, 100000, "wkWeek");
        boxRow(rows, m_wk.dayCheckBox, m_wk.daySlider, "Day", "wkDay", slider(1, 7, 7));
        timeRows(rows, m_wk, "wk");
    }
    {
        Rows rows(m_dl, 5, viewWidth);
        preview(rows, m_dl, "Enter day/time or use sliders below");
        yearRow(rows, m_dl.dayCountSlider, m_dl.dayStepper, "Day", -1000000, 1000000, "dlDay");
        timeRows(rows, m_dl, "dl");
    }
    {
        // The end-time strip is a view of its own, so installPickerView() can put it under any of
        // the pickers.
        m_et.view = std::make_shared<View>(Rect{0, 0, viewWidth, rowHeight + 4});
        m_et.checkBox = Button::checkboxWithTitle({}, "etCheckBoxAction:");
        m_et.checkBox->setFrame({margin, 4, viewWidth - 2 * margin, rowHeight - 4});
        m_et.view->addSubview(m_et.checkBox);
    }
    // The year, week and day sliders show a window of 100 around their value.
    for (auto* s : {m_ce.yearSlider.get(), m_hs.yearSlider.get(), m_gl.yearSlider.get(), m_wk.weekSlider.get(),
                    m_dl.dayCountSlider.get()})
        s->setFlexible(true);
    // Every control sends its action to the picker.
    std::weak_ptr<Responder> self = std::static_pointer_cast<Responder>(shared_from_this());
    // The picker owns these views, so the controls get it as a weak target and form no ownership
    // cycle. The loop visits direct subviews; a control nested deeper would be left without a
    // target.
    for (PickerView* p : {&m_ce, &m_ns, &m_hs, &m_gl, &m_wk, &m_dl, &m_task, &m_et}) {
        for (auto& subview : p->view->subviews())
            if (auto* control = dynamic_cast<Control*>(subview.get()))
                control->setTarget(self);
    }
}

// Loads the window first, since the views are built in windowDidLoad(). For the common era the
// answer depends on m_usingStandardView, which outlasts a single edit, so the user's last choice
// of calendar or sliders comes back.
HSDateTimePicker::PickerView& HSDateTimePicker::viewForType(int32_t type) {
    window();
    switch (type) {
    case 0:
        return m_usingStandardView ? m_ns : m_ce;
    case 5:
        return m_task;
    case 1:
        return m_hs;
    case 2:
        return m_gl;
    case 3:
        return m_wk;
    case 4:
        return m_dl;
    default:
        assertionFailure("invalid date format");
    }
}

const HSDateTimePicker::PickerView& HSDateTimePicker::pickerViewForFormatType(int32_t type) {
    return viewForType(type);
}

const HSDateTimePicker::PickerView& HSDateTimePicker::endTimeView() {
    window();
    return m_et;
}

// A delegate passed with the cell wins. Otherwise the text field's target is used if it implements
// the delegate interface; the cast yields null if not, so callers have to test the result.
HSDateTimePickerDelegate* HSDateTimePicker::delegateForEditing() const {
    if (m_currentDelegate)
        return m_currentDelegate;
    if (m_currentView)
        return dynamic_cast<HSDateTimePickerDelegate*>(m_currentView->target().get());
    return nullptr;
}

void HSDateTimePicker::editCell(HSDateTimeCell& cell, const Rect& frame, TextField& view, TextView* editor,
                                HSDateTimePickerDelegate* delegate) {
    attachCell(cell, frame, view, editor, delegate);
    showPickerPanel();
}

// Differs from editCell() in that a field that is not editable gets attached without showing the
// panel. textDidBeginEditing() can still bring it up later.
void HSDateTimePicker::selectCell(HSDateTimeCell& cell, const Rect& frame, TextField& view, TextView* editor,
                                  HSDateTimePickerDelegate* delegate) {
    attachCell(cell, frame, view, editor, delegate);
    if (view.isEditable())
        showPickerPanel();
}

void HSDateTimePicker::attachCell(HSDateTimeCell& cell, const Rect& frame, TextField& view, TextView* editor,
                                  HSDateTimePickerDelegate* delegate) {
    // One edit at a time: endEditing() must have cleared the previous editor before another cell
    // is attached.
    if (m_currentEditor)
        assertionFailure("Invalid parameter not satisfying: !_currentEditor");
    window();
    if (!m_pickerWindow)
        assertionFailure("Invalid parameter not satisfying: _pickerWindow");
    // Plain pointers that own nothing. The cell, field, editor and delegate have to stay alive
    // until endEditing() clears them.
    m_currentCell = &cell;
    m_currentView = &view;
    m_currentEditor = editor;
    m_currentDelegate = delegate;
    m_cellWindow = view.window();
    // A null view means window coordinates. installPickerView() turns them into screen coordinates
    // each time it lays the panel out.
    m_cellWindowRect = view.convertRectToView(frame, nullptr);
    if (HSDateTimePickerDelegate* d = delegateForEditing())
        d->dateTimePickerWillBeginEditingForCell(*this, cell);

    // Read after the delegate was told, so a format type that the delegate sets on the formatter
    // decides which view opens.
    int32_t type = cell.dateFormatter()->formatType();
    PickerView& picker = viewForType(type);
    std::optional<HSDateTime> value;
    if (auto* date = std::get_if<HSDateTime>(&cell.objectValue()))
        value = *date;
    // An empty common-era or task cell shows today in the controls. The editor's text is left
    // alone, so closing without a choice does not store today's date. The other kinds have no such
    // default and keep the value empty.
    if (!value && (type == 0 || type == 5))
        value = today();
    // Has to come before updateControlsWithDate(), which works on the m_currentPicker set here.
    installPickerView(picker);
    auto& center = NotificationCenter::defaultCenter();
    // The observers listen to this one field. Their tokens are kept so that endEditing() can
    // remove them; otherwise the callbacks would go on reacting to a field that is no longer
    // attached.
    m_observers = {
        center.addObserver(this, ControlTextDidBeginEditingNotification, &view,
                           [this](auto&) { textDidBeginEditing(); }),
        center.addObserver(this, ControlTextDidEndEditingNotification, &view, [this](auto&) { textDidEndEditing(); }),
        center.addObserver(this, ControlTextDidChangeNotification, &view, [this](auto&) { textDidChange(); }),
    };
    updateControlsWithDate(value);
}

void HSDateTimePicker::installPickerView(PickerView& picker) {
    if (!m_pickerWindow)
        assertionFailure("Invalid parameter not satisfying: _pickerWindow");
    auto content = m_pickerWindow->contentView();
    // Walks a copy of the list, because removing a view changes the content view's own list during
    // the loop.
    for (auto subviews = content->subviews(); auto& subview : subviews)
        subview->removeFromSuperview();
    m_currentPicker = &picker;
    double W = picker.view->frame().width(), H = picker.view->frame().height();
    double E = m_usingEndTime ? m_et.view->frame().height() : 0;
    Rect S = m_cellWindowRect;
    if (m_cellWindow)
        S.origin = m_cellWindow->convertPointToScreen(S.origin);
    // The main screen is the fallback. The screen that holds the origin of the cell's window takes
    // precedence, so the panel stays on the display where the user is typing.
    Rect V = Screen::mainScreen().visibleFrame();
    if (m_cellWindow) {
        for (const Screen& screen : Screen::screens())
            if (screen.frame().contains(m_cellWindow->frame().origin)) {
                V = screen.visibleFrame();
                break;
            }
    }
    // Centres the panel under the cell with a gap of 4 points. A 60 point cell at x 300 with a 260
    // point panel gives 300 - floor(200 / 2) = 200, so both have their middle at 330.
    double x = S.minX() - std::floor((W - S.width()) / 2);
    double y = S.minY() - (H + E) - 4;
    // Without enough room below, the panel goes above the cell with the same gap.
    if (y < V.minY())
        y = S.maxY() + 4;
    // Keeps 4 points free at the sides of the screen. The left edge is tested first and wins.
    if (x < V.minX() + 4)
        x = V.minX() + 4;
    else if (x + W > V.maxX() - 4)
        x = V.maxX() - 4 - W;
    m_pickerWindow->setFrame({x, y, W, H + E}, false);
    // The y axis points up, so the picker is raised by the strip's height E and the strip takes
    // the space from 0 to E. Without the strip E is 0.
    picker.view->setFrameOrigin({0, E});
    content->addSubview(picker.view);
    if (m_usingEndTime) {
        // The strip takes the width of the current picker, since the task view is 200 points wide
        // and the others are at least 260.
        m_et.view->setFrame({0, 0, W, E});
        content->addSubview(m_et.view);
    }
    content->setNeedsDisplay(true);
}

void HSDateTimePicker::showPickerPanel() {
    if (!m_cellWindow)
        return;
    // As a child window the panel moves with the cell's window and stays above it.
    m_cellWindow->addChildWindow(m_pickerWindow, View::Ordering::Above);
    m_pickerWindow->orderFront();
}

void HSDateTimePicker::textDidBeginEditing() {
    if (m_cellWindow && !m_pickerWindow->isVisible())
        showPickerPanel();
}

void HSDateTimePicker::textDidEndEditing() {
    endEditing();
}

// Typing moves the controls and the preview but does not rewrite the text, so the user's insertion
// point is left where it is.
void HSDateTimePicker::textDidChange() {
    updateControls();
}

// Gives the date that a control action starts from. An empty text reads successfully but holds no
// date, so it reaches the defaults below just like an unreadable one. Moving the week slider over
// an empty text thus starts from week 0 without a day.
HSDateTime HSDateTimePicker::currentDate() const {
    if (!m_currentCell || !m_currentEditor)
        return today();
    auto formatter = m_currentCell->dateFormatter();
    HSFormatterValue value;
    if (formatter->getObjectValueForString(&value, m_currentEditor->string()))
        if (auto* date = std::get_if<HSDateTime>(&value))
            return *date;
    switch (formatter->formatType()) {
    case 1:
        // Year alone, so that month and day stay unset until their boxes are ticked.
        return HSDateTime::withYears(today().year());
    case 2:
        return HSDateTime::withYears(0);
    case 3:
        return HSDateTime::withWeeksDay(0, 0);
    case 4:
        return HSDateTime::withDays(0);
    default:
        return today();
    }
}

// Writes the editing form of the date and selects it, so the next keystroke replaces it. The
// controls are then refreshed from the text and not from the value passed in, so they show what
// the text really says.
void HSDateTimePicker::updateEditorWithDate(const HSDateTime& value) {
    if (!m_currentEditor || !m_currentCell)
        return;
    m_currentEditor->setString(m_currentCell->dateFormatter()->editingStringForObjectValue(value));
    m_currentEditor->selectAll();
    if (m_currentView)
        m_currentView->setNeedsDisplay(true);
    updateControls();
}

void HSDateTimePicker::updateControls() {
    if (!m_currentCell || !m_currentEditor || !m_currentPicker)
        return;
    auto formatter = m_currentCell->dateFormatter();
    HSFormatterValue read;
    std::string message;
    std::optional<HSDateTime> value;
    if (formatter->getObjectValueForString(&read, m_currentEditor->string(), &message)) {
        // A reader can succeed and still describe a refused part of the text. The value built so
        // far is what counts, so the description is dropped and the preview shows that value.
        message.clear();
        if (auto* date = std::get_if<HSDateTime>(&read))
            value = *date;
    } else if (message.empty()) {
        message = localizedString("Invalid date entered");
    }
    int32_t type = formatter->formatType();
    // Unreadable text also ends up here without a value. The controls then show today, while the
    // preview still shows the message, because updateView() puts a message first.
    if (!value && (type == 0 || type == 5))
        value = today();
    updateView(*m_currentPicker, value, message);
    if (m_usingEndTime)
        updateEndTimeDefsWithDate(value);
}

// Used when a cell is attached, with the cell's stored value. Later refreshes go through
// updateControls() and read the editor's text.
void HSDateTimePicker::updateControlsWithDate(const std::optional<HSDateTime>& value) {
    if (!m_currentPicker)
        return;
    updateView(*m_currentPicker, value, {});
    if (m_usingEndTime)
        updateEndTimeDefsWithDate(value);
}

// Sets the controls from a value, choosing the branch by which PickerView was passed. Month, day
// and time depend on each other: a missing month switches off day and time, and a missing day
// switches off time.
void HSDateTimePicker::updateView(PickerView& p, const std::optional<HSDateTime>& value, const std::string& message) {
    auto formatter = m_currentCell ? m_currentCell->dateFormatter() : nullptr;
    if (p.previewField) {
        std::string preview = message;
        if (preview.empty() && value && formatter)
            preview = formatter->stringForObjectValue(*value);
        p.previewField->setStringValue(preview);
    }
    // The time box follows a value's time; a value without time leaves it as it is.
    auto updateTime = [&](const HSDateTime& v) {
        // The historic view has no time box, so this test comes before the sliders are touched.
        if (!p.timeCheckBox || !pickerHasTime(v))
            return;
        setOn(*p.timeCheckBox, true);
        p.hourSlider->setDoubleValue(double(v.hour()));
        p.minuteSlider->setDoubleValue(v.minute());
        p.secondSlider->setDoubleValue(v.second());
    };
    auto allOff = [&](std::initializer_list<Button*> boxes) {
        for (Button* box : boxes)
            if (box)
                setOn(*box, false);
    };
    // Without a value the boxes go off but the sliders keep their positions, and ticking a box
    // later takes its slider's number. The geological view has no boxes and stays untouched. Views
    // pass null for boxes they lack, which allOff skips.
    if (!value) {
        if (&p == &m_gl)
            return;
        allOff({p.monthCheckBox.get(), p.dayCheckBox.get(), p.timeCheckBox.get()});
        return;
    }
    const HSDateTime& v = *value;
    if (&p == &m_ns || &p == &m_task) {
        // A calendar needs a full date, so a missing month or day, stored as 0, becomes 1: the
        // year 2010 alone shows as 1 January 2010.
        DateComponents date{v.year(), int(std::max<int64_t>(v.month(), 1)), int(std::max<int64_t>(v.day(), 1))};
        if (&p == &m_ns) {
            date.hour = int(v.hour());
            date.minute = v.minute();
            date.second = v.second();
        }
        p.datePicker->setDateValue(date);
    } else if (&p == &m_ce || &p == &m_hs) {
        p.yearSlider->setDoubleValue(double(v.year()));
        // Month 0 means that the date is a whole year.
        if (v.month() < 1) {
            allOff({p.monthCheckBox.get(), p.dayCheckBox.get(), p.timeCheckBox.get()});
            return;
        }
        setOn(*p.monthCheckBox, true);
        p.monthSlider->setDoubleValue(double(v.month()));
        if (v.day() < 1) {
            allOff({p.dayCheckBox.get(), p.timeCheckBox.get()});
            return;
        }
        setOn(*p.dayCheckBox, true);
        // The slider's range is set before its value. Going from a February with 28 days to 31
        // January the other way round would meet the old limit of 28.
        int32_t days = v.daysInMonth();
        p.daySlider->setMaxValue(days);
        p.daySlider->setNumberOfTickMarks(days);
        p.daySlider->setDoubleValue(double(v.day()));
        updateTime(v);
    } else if (&p == &m_gl) {
        updateGeologicalControls(p, v);
    } else if (&p == &m_wk) {
        p.weekSlider->setDoubleValue(double(v.week()));
        // Day 0 means the whole week, so no weekday or time applies.
        if (v.day() < 1) {
            allOff({p.dayCheckBox.get(), p.timeCheckBox.get()});
            return;
        }
        setOn(*p.dayCheckBox, true);
        p.daySlider->setDoubleValue(double(v.day()));
        updateTime(v);
    } else if (&p == &m_dl) {
        p.dayCountSlider->setDoubleValue(double(v.day()));
        updateTime(v);
    }
}

void HSDateTimePicker::updateGeologicalControls(PickerView& p, const HSDateTime& value) {
    auto formatter = m_currentCell->dateFormatter();
    // Scale 0 means that no unit has been chosen in this edit, as endEditing() resets it. Years
    // above 999,999 that divide by 1000 open in millions, the rest in thousands: 65,000,000 gets
    // scale 6 and 12,000 gets scale 3. Once set, the scale stays until the user picks the other
    // radio cell.
    if (formatter->yearScale() == 0) {
        bool millions = value.year() > 999999 && value.year() % 1000 == 0;
        int32_t scale = millions ? 6 : 3;
        formatter->setYearScaleSuffix(scale, localizedString(millions ? " my" : " ty"));
        p.scaleMatrix->selectCellWithTag(millions ? 2 : 1);
        // The span is 20 billion years to either side, in the chosen unit: 20,000,000 thousands or
        // 20,000 millions.
        double limit = 20000000000.0 / double(power10(scale));
        if (p.yearSlider->maxValue() != limit) {
            p.yearSlider->setMinValue(-limit);
            p.yearSlider->setMaxValue(limit);
        }
    }
    // Whole-number division drops the rest, so 12,500 in thousands puts the slider at 12. The date
    // itself is not changed here.
    p.yearSlider->setDoubleValue(double(value.year() / power10(formatter->yearScale())));
}

void HSDateTimePicker::updateEndTimeDefsWithDate(const std::optional<HSDateTime>& value) {
    window();
    std::string title = localizedString("(end time definitions is not applicable)");
    // Points to the one flag that matches the finest unit of the date, or is null when there is
    // nothing to include. The check box writes through this pointer, and
    // applyEndTimeOptionToDate() compares it to learn the unit.
    m_endTimeOption = nullptr;
    // Puts a name in place of %@, which is not a printf conversion and so cannot go through
    // format(). A text without the mark comes back unchanged.
    auto replaceName = [](std::string text, const std::string& name) {
        if (auto at = text.find("%@"); at != std::string::npos)
            text.replace(at, 2, name);
        return text;
    };
    if (value) {
        const HSDateTime& v = *value;
        const Locale& locale = Locale::current();
        // A date with a time names an exact moment, so there is no unit left to include and the
        // title stays at not applicable.
        if (v.isYears() && !pickerHasTime(v)) {
            if (v.year() != 0 && v.month() < 1) {
                m_endTimeOption = &m_endTimeYear;
                title = format(localizedString("Include %d year in the period").c_str(), int(v.year()));
            } else if (v.month() >= 1 && v.day() < 1) {
                m_endTimeOption = &m_endTimeMonth;
                // Months count from 1 and the names from 0, so May, month 5, is at index 4.
                title = replaceName(localizedString("Include %@ in the period"),
                                    locale.monthNames()[size_t(v.month() - 1)]);
            } else if (v.month() >= 1 && v.day() >= 1) {
                m_endTimeOption = &m_endTimeDay;
                title = localizedString("Include the day in the period");
            }
        } else if (v.isWeeks() && !pickerHasTime(v)) {
            if (v.day() < 1) {
                m_endTimeOption = &m_endTimeWeek;
                title = format(localizedString("Include %d week in the period").c_str(), int(v.week()));
            } else {
                m_endTimeOption = &m_endTimeDay;
                // Weekday 1 is Monday; the names start on Sunday.
                title = replaceName(localizedString("Include %@ in the period"),
                                    locale.weekdayNames()[size_t(v.day() % 7)]);
            }
        } else if (v.isDays() && !pickerHasTime(v)) {
            m_endTimeOption = &m_endTimeDay;
            title = format(localizedString("Include %d day in the period").c_str(), int(v.day()));
        }
    }
    Button& box = *m_et.checkBox;
    box.cell().setTitle(title);
    // With no unit to include, the box is disabled and shown unticked. The flags keep their values
    // for the next date that uses them.
    box.setEnabled(m_endTimeOption != nullptr);
    setOn(box, m_endTimeOption && *m_endTimeOption);
}

// Turns an end that includes its last unit into the start of the next one: with the day flag on,
// 31 December 2020 becomes 1 January 2021. The option was chosen for the date last shown, so the
// unit tests below guard against a value of another kind.
HSDateTime HSDateTimePicker::applyEndTimeOptionToDate(const HSDateTime& value) const {
    HSDateTime copy = value;
    if (!m_usingEndTime || !m_endTimeOption || !*m_endTimeOption)
        return copy;
    try {
        if (m_endTimeOption == &m_endTimeYear && copy.isYears()) {
            copy.setYear(copy.year() + 1);
        } else if (m_endTimeOption == &m_endTimeMonth && copy.isYears()) {
            // December wraps to January of the following year.
            if (copy.month() == 12) {
                copy.setMonth(1);
                copy.setYear(copy.year() + 1);
            } else {
                copy.setMonth(copy.month() + 1);
            }
        } else if (m_endTimeOption == &m_endTimeWeek && copy.isWeeks()) {
            copy.setWeek(copy.week() + 1);
        } else if (m_endTimeOption == &m_endTimeDay) {
            if (copy.isYears()) {
                if (copy.day() < copy.daysInMonth()) {
                    copy.setDay(copy.day() + 1);
                } else if (copy.month() < 12) {
                    // The day goes back to 1 before the month moves, so 31 January passes through
                    // 1 January to 1 February and does not stand as 31 February in between.
                    copy.setDay(1);
                    copy.setMonth(copy.month() + 1);
                } else {
                    copy.setDay(1);
                    copy.setMonth(1);
                    copy.setYear(copy.year() + 1);
                }
            } else if (copy.isWeeks()) {
                // Day 7 is the last of the week, so the next day is day 1 of the following week.
                if (copy.day() >= 7) {
                    copy.setDay(1);
                    copy.setWeek(copy.week() + 1);
                } else {
                    copy.setDay(copy.day() + 1);
                }
            } else if (copy.isDays()) {
                copy.setDay(copy.day() + 1);
            }
        }
    } catch (const Exception&) {
        // A setter may refuse after others have already changed the copy. Returning the argument
        // avoids handing out a half-moved date.
        return value;
    }
    return copy;
}

// Ends the edit whether the user left the field or the panel was closed. A second call finds no
// editor and does nothing.
void HSDateTimePicker::endEditing() {
    if (!m_currentEditor)
        return;
    HSDateTimeCell& cell = *m_currentCell;
    auto formatter = cell.dateFormatter();
    HSFormatterValue value;
    // The text is read while the year scale used during the edit is still set. The scale is reset
    // right afterwards, so the cell shows plain years again and the next edit chooses its own
    // unit.
    bool read = formatter->getObjectValueForString(&value, m_currentEditor->string());
    formatter->setYearScaleSuffix(0, std::nullopt);
    // Unreadable text leaves the cell's old value in place. An empty text reads successfully as
    // none and clears the cell.
    if (read)
        cell.setObjectValue(value);
    // The delegate hears of it after the cell has its new value and before the pointers are
    // cleared, because delegateForEditing() may need the current view.
    if (HSDateTimePickerDelegate* d = delegateForEditing())
        d->dateTimePickerDidEndEditingForCell(*this, cell);
    // Cleared before the panel is taken down, so that any call arriving meanwhile finds no editor
    // and returns at once.
    m_currentEditor = nullptr;
    if (Window* parent = m_pickerWindow->parentWindow())
        parent->removeChildWindow(m_pickerWindow.get());
    m_pickerWindow->orderOut();
    // Removed by token, as the next attached cell registers its own three observers.
    for (auto token : m_observers)
        NotificationCenter::defaultCenter().removeObserverWithToken(token);
    m_observers.clear();
    m_currentCell = nullptr;
    m_currentView = nullptr;
    m_currentDelegate = nullptr;
    m_cellWindow = nullptr;
}

void HSDateTimePicker::closeAction() {
    if (!m_currentCell || !m_currentEditor)
        return;
    // The field ends its edit, which comes back here through the cell.
    if (m_currentView && m_currentView->window() && m_currentView->window()->firstResponder() == m_currentView) {
        m_currentView->window()->makeFirstResponder(nullptr);
        // Giving up first responder can run endEditing() through the field's notification, which
        // clears the cell as well as the editor. Going on would then dereference a null cell.
        if (!m_currentEditor)
            return;
    }
    m_currentCell->endEditing(m_currentEditor);
}

void HSDateTimePicker::setUpCommonEraView(bool standard) {
    // Remembered even without an open edit, so that viewForType() uses it for the next cell.
    m_usingStandardView = standard;
    if (!m_currentEditor)
        return;
    installPickerView(standard ? m_ns : m_ce);
    // The new view is filled from the editor's text, so a date typed or picked in the other view
    // carries over.
    updateControls();
}

// The path by which the date controls change the text: read the date, apply the edit, write it
// back. If a setter refuses, the changed date is discarded, the text stays and the controls jump
// back to what it says.
void HSDateTimePicker::change(const std::function<void(HSDateTime&)>& edit) {
    if (!m_currentEditor)
        return;
    HSDateTime value = currentDate();
    try {
        edit(value);
    } catch (const Exception&) {
        updateControls();
        return;
    }
    updateEditorWithDate(value);
}

// Performs a click and does not merely set the state, so the box's own action runs and writes its
// unit into the text. A later change() in the same handler then reads a date that already has that
// unit.
void HSDateTimePicker::clickOn(Button& box) {
    if (!isOn(box))
        box.performClick();
}

// The names here must match those that buildViews() puts together from prefixes. Handlers look at
// their controls when they run, so they use the positions of that moment.
void HSDateTimePicker::registerActions() {
    auto on = [this](const std::string& action, std::function<void(UserInterfaceItem*)> handler) {
        setActionHandler(action, std::move(handler));
    };
    // A time of zero is how this picker expresses that a date has no time.
    auto zeroTime = [](HSDateTime& v) {
        v.setHour(0);
        v.setMinute(0);
        v.setSecond(0);
    };
    auto setTimeFromSliders = [](PickerView& p, HSDateTime& v) {
        v.setHour(sliderInteger(*p.hourSlider));
        // The sliders run from 0 to 59, so the value fits into 8 bits.
        v.setMinute(int8_t(sliderInteger(*p.minuteSlider)));
        v.setSecond(int8_t(sliderInteger(*p.secondSlider)));
    };
    // Year sliders and steppers of the common-era and historic views.
    for (const auto& entry : {std::pair{std::string("ce"), &m_ce}, std::pair{std::string("hs"), &m_hs}}) {
        const std::string& prefix = entry.first;
        auto* p = entry.second; // a plain variable: lambdas capture it
        on(prefix + "YearSliderAction:",
           [=, this](auto*) { change([&](HSDateTime& v) { v.setYear(sliderInteger(*p->yearSlider)); }); });
        on(prefix + "YearStepperAction:", [=, this](auto*) {
            // The direction is read before the stepper returns to its middle; reversed, each click
            // would count as up.
            bool down = p->yearStepper->doubleValue() < 1;
            p->yearStepper->setDoubleValue(1);
            change([&](HSDateTime& v) { v.setYear(v.year() + (down ? -1 : 1)); });
        });
        on(prefix + "MonthSliderAction:", [=, this](auto*) {
            change([&](HSDateTime& v) {
                v.setMonth(sliderInteger(*p->monthSlider));
                // A day beyond the end of the new month is cut back to its last day, so 31 becomes
                // 30 for April. The month box needs no click, since updateView() ticks it once the
                // text has a month.
                if (v.day() > v.daysInMonth())
                    v.setDay(v.daysInMonth());
            });
        });
        on(prefix + "DaySliderAction:", [=, this](auto*) {
            // A day needs a month, so the month box is clicked first. That writes the month
            // slider's number into the text, which change() then reads.
            clickOn(*p->monthCheckBox);
            change([&](HSDateTime& v) { v.setDay(sliderInteger(*p->daySlider)); });
        });
    }
    on("ceMonthCheckBoxAction:", [=, this](auto*) {
        bool checked = isOn(*m_ce.monthCheckBox);
        change([&](HSDateTime& v) {
            if (checked) {
                v.setMonth(sliderInteger(*m_ce.monthSlider));
                return;
            }
            // Cleared from the finest unit to the coarsest, so no step leaves a day without a
            // month or a time without a day.
            zeroTime(v);
            v.setDay(0);
            v.setMonth(0);
        });
    });
    on("hsMonthCheckBoxAction:", [=, this](auto*) {
        bool checked = isOn(*m_hs.monthCheckBox);
        change([&](HSDateTime& v) {
            if (checked) {
                v.setMonth(sliderInteger(*m_hs.monthSlider));
                return;
            }
            // The historic view offers no time, so only day and month are cleared.
            v.setDay(0);
            v.setMonth(0);
        });
    });
    on("ceDayCheckBoxAction:", [=, this](auto*) {
        bool checked = isOn(*m_ce.dayCheckBox);
        if (checked)
            clickOn(*m_ce.monthCheckBox);
        change([&](HSDateTime& v) {
            if (checked) {
                v.setDay(sliderInteger(*m_ce.daySlider));
                return;
            }
            zeroTime(v);
            v.setDay(0);
        });
    });
    on("hsDayCheckBoxAction:", [=, this](auto*) {
        bool checked = isOn(*m_hs.dayCheckBox);
        if (checked)
            clickOn(*m_hs.monthCheckBox);
        change([&](HSDateTime& v) { v.setDay(checked ? sliderInteger(*m_hs.daySlider) : 0); });
    });
    // Time boxes and sliders of the common-era, weekly and daily views.
    for (const auto& entry : {std::pair{std::string("ce"), &m_ce}, std::pair{std::string("wk"), &m_wk},
                              std::pair{std::string("dl"), &m_dl}}) {
        const std::string& prefix = entry.first;
        auto* p = entry.second; // a plain variable: lambdas capture it
        on(prefix + "TimeCheckBoxAction:", [=, this](auto*) {
            // The state is saved first, because clicking the month box for a bare year refreshes
            // the controls with no day set and switches this box off again.
            bool checked = isOn(*p->timeCheckBox);
            if (checked && p->monthCheckBox)
                clickOn(*p->monthCheckBox);
            // The month box exists in the common-era view, the day box there and in the weekly
            // view, and the daily view has neither. The tests let one handler serve all three.
            if (checked && p->dayCheckBox)
                clickOn(*p->dayCheckBox);
            change([&](HSDateTime& v) { checked ? setTimeFromSliders(*p, v) : zeroTime(v); });
        });
        // Builds the handler for one time slider. Clicking the box first brings in the missing
        // larger units and the numbers of all three time sliders; the setter then applies the
        // slider that moved.
        auto timeSlider = [=, this](std::function<void(HSDateTime&)> set) {
            return [=, this](auto*) {
                clickOn(*p->timeCheckBox);
                change(set);
            };
        };
        on(prefix + "HourSliderAction:", timeSlider([p](HSDateTime& v) { v.setHour(sliderInteger(*p->hourSlider)); }));
        on(prefix + "MinuteSliderAction:",
           timeSlider([p](HSDateTime& v) { v.setMinute(int8_t(sliderInteger(*p->minuteSlider))); }));
        on(prefix + "SecondSliderAction:",
           timeSlider([p](HSDateTime& v) { v.setSecond(int8_t(sliderInteger(*p->secondSlider))); }));
    }
    // Geological years, in the formatter's scale.
    auto scaleFactor = [this] { return power10(m_currentCell ? m_currentCell->dateFormatter()->yearScale() : 0); };
    on("glYearSliderAction:", [=, this](auto*) {
        // The slider counts in units: at 65 with a scale of 6 the year becomes 65,000,000.
        change([&](HSDateTime& v) { v.setYear(sliderInteger(*m_gl.yearSlider) * scaleFactor()); });
    });
    on("glYearStepperAction:", [=, this](auto*) {
        bool down = m_gl.yearStepper->doubleValue() < 1;
        m_gl.yearStepper->setDoubleValue(1);
        // One click is one unit and keeps the rest that the slider cannot show: 12,500 goes up to
        // 13,500 in thousands.
        change([&](HSDateTime& v) { v.setYear(v.year() + (down ? -scaleFactor() : scaleFactor())); });
    });
    on("glScaleMatrixAction:", [this](auto*) {
        if (!m_currentCell)
            return;
        auto selected = m_gl.scaleMatrix->selectedCell();
        int64_t tag = selected ? selected->tag() : 1;
        m_currentCell->dateFormatter()->setYearScaleSuffix(tag == 2 ? 6 : 3, localizedString(tag == 2 ? " my" : " ty"));
        updateEditorWithDate(currentDate());
    });
    // Weeks.
    on("wkWeekSliderAction:",
       [this](auto*) { change([&](HSDateTime& v) { v.setWeek(sliderInteger(*m_wk.weekSlider)); }); });
    on("wkWeekStepperAction:", [this](auto*) {
        bool down = m_wk.weekStepper->doubleValue() < 1;
        m_wk.weekStepper->setDoubleValue(1);
        change([&](HSDateTime& v) { v.setWeek(v.week() + (down ? -1 : 1)); });
    });
    on("wkDayCheckBoxAction:", [=, this](auto*) {
        bool checked = isOn(*m_wk.dayCheckBox);
        change([&](HSDateTime& v) {
            if (checked) {
                v.setDay(sliderInteger(*m_wk.daySlider));
                return;
            }
            // Without a weekday there is no place for a time, so the time goes first.
            zeroTime(v);
            v.setDay(0);
        });
    });
    on("wkDaySliderAction:",
       [this](auto*) { change([&](HSDateTime& v) { v.setDay(sliderInteger(*m_wk.daySlider)); }); });
    // Day counts.
    on("dlDaySliderAction:",
       [this](auto*) { change([&](HSDateTime& v) { v.setDay(sliderInteger(*m_dl.dayCountSlider)); }); });
    on("dlDayStepperAction:", [this](auto*) {
        bool down = m_dl.dayStepper->doubleValue() < 1;
        m_dl.dayStepper->setDoubleValue(1);
        change([&](HSDateTime& v) { v.setDay(v.day() + (down ? -1 : 1)); });
    });
    // The standard and task date pickers; a date-only picker ends the editing at once.
    auto pickDate = [this](UserInterfaceItem* sender, bool withTime) {
        auto* datePicker = dynamic_cast<DatePicker*>(sender);
        DateComponents d = datePicker ? datePicker->dateValue() : DateComponents{};
        // Replaces the whole date, so unlike the sliders it takes over nothing from the text. The
        // task picker leaves the time out.
        change([&](HSDateTime& v) {
            v = withTime ? HSDateTime::withYearsMonthDayHoursMinutesSeconds(d.year, d.month, d.day, d.hour, d.minute,
                                                                            d.second)
                         : HSDateTime::withYearsMonthDay(d.year, d.month, d.day);
        });
        // Comes after change(), since closing reads the text that change() has just written. A
        // picker that shows a time stays open so the user can still set it.
        if (!datePicker || !datePicker->showsTime())
            closeAction();
    };
    // The handlers hold copies of pickDate, as the local one is gone when registerActions()
    // returns.
    on("nsDatePickerAction:", [=](UserInterfaceItem* sender) { pickDate(sender, true); });
    on("taskDatePickerAction:", [=](UserInterfaceItem* sender) { pickDate(sender, false); });
    on("ceSwitchViewAction:", [this](auto*) { setUpCommonEraView(true); });
    on("nsSwitchViewAction:", [this](auto*) { setUpCommonEraView(false); });
    // The end-time box.
    on("etCheckBoxAction:", [this](auto*) {
        // Writes to the flag of the unit now shown, so the answer is kept for later dates of that
        // unit.
        if (m_endTimeOption)
            *m_endTimeOption = isOn(*m_et.checkBox);
        updateControls();
    });
}
