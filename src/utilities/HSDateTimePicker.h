#pragma once

#include "utilities/HSDateTime.h"
#include "utilities/HSFlexibleSlider.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WindowController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class HSDateTimeCell;
class HSDateTimePicker;
class HSDateTimePickerWindow;

// Told when the picker takes a cell over and when it has stored the edited value. Owners use the first
// to show the end-time box for end dates.
class HSDateTimePickerDelegate {
public:
    virtual ~HSDateTimePickerDelegate() = default;
    virtual void dateTimePickerWillBeginEditingForCell(HSDateTimePicker&, HSDateTimeCell&) {}
    virtual void dateTimePickerDidEndEditingForCell(HSDateTimePicker&, HSDateTimeCell&) {}
};

// The panel that opens under a date field while it is edited: for the cell's format type a view of
// sliders, steppers and check boxes with a preview line of how the typed text reads. Moving a control
// rewrites the text in the field's editor; typing moves the controls; when editing ends the text is read
// back through the cell's formatter into the cell. An optional end-time box says that an end date
// includes its whole year, month, week or day.
class HSDateTimePicker : public platform::WindowController {
public:
    // The controls of one format type's view, by role; absent roles are null.
    struct PickerView {
        std::shared_ptr<platform::View> view;
        std::shared_ptr<platform::TextField> previewField;
        std::shared_ptr<HSFlexibleSlider> yearSlider;
        std::shared_ptr<platform::Stepper> yearStepper;
        std::shared_ptr<platform::Button> monthCheckBox;
        std::shared_ptr<platform::Slider> monthSlider;
        std::shared_ptr<HSFlexibleSlider> weekSlider;
        std::shared_ptr<platform::Stepper> weekStepper;
        std::shared_ptr<platform::Button> dayCheckBox;
        std::shared_ptr<platform::Slider> daySlider;
        std::shared_ptr<HSFlexibleSlider> dayCountSlider;
        std::shared_ptr<platform::Stepper> dayStepper;
        std::shared_ptr<platform::Button> timeCheckBox;
        std::shared_ptr<platform::Slider> hourSlider;
        std::shared_ptr<platform::Slider> minuteSlider;
        std::shared_ptr<platform::Slider> secondSlider;
        std::shared_ptr<platform::Matrix> scaleMatrix;
        std::shared_ptr<platform::Button> checkBox;
        std::shared_ptr<platform::DatePicker> datePicker;
        std::shared_ptr<platform::Button> switchButton;
    };

    static HSDateTimePicker& sharedPicker();
    // Ends any editing (sent when a document's time scale changes).
    static void dismissAllPickers();

    // Attach to the cell being edited in `view` through `editor`, then show the panel (select: only when
    // the editor's field is editable).
    void editCell(HSDateTimeCell& cell, const platform::Rect& frame, platform::TextField& view,
                  platform::TextView* editor, HSDateTimePickerDelegate* delegate);
    void selectCell(HSDateTimeCell& cell, const platform::Rect& frame, platform::TextField& view,
                    platform::TextView* editor, HSDateTimePickerDelegate* delegate);
    // Reads the editor's text into the cell and closes the panel; nothing when idle.
    void endEditing();
    // Asks the current cell to end editing.
    void closeAction();

    void setShowsEndTimeOption(bool shows) { m_usingEndTime = shows; }
    bool showsEndTimeOption() const { return m_usingEndTime; }
    // A copy moved to the start of the next period when the end-time box is on.
    HSDateTime applyEndTimeOptionToDate(const HSDateTime& value) const;

    // The value of the editor's text, or the format type's default.
    HSDateTime currentDate() const;
    void updateControls();
    void updateControlsWithDate(const std::optional<HSDateTime>& value);
    void updateEditorWithDate(const HSDateTime& value);
    void updateEndTimeDefsWithDate(const std::optional<HSDateTime>& value);

    bool isAttached() const { return m_currentEditor != nullptr; }
    HSDateTimeCell* currentCell() const { return m_currentCell; }
    HSDateTimePickerWindow& pickerWindow();
    // The view on show, and each format type's view: 0 common era (the sliders, or the standard date
    // picker while that is chosen), 1 historic, 2 geological, 3 weekly, 4 daily, 5 task dates, and the
    // end-time view.
    const PickerView* currentPickerView() const { return m_currentPicker; }
    const PickerView& pickerViewForFormatType(int32_t type);
    const PickerView& endTimeView();

    // Notification receivers.
    void textDidBeginEditing();
    void textDidEndEditing();
    void textDidChange();

protected:
    std::shared_ptr<platform::Window> makeWindow() override;
    void windowDidLoad() override;

private:
    HSDateTimePicker() = default;
    void attachCell(HSDateTimeCell& cell, const platform::Rect& frame, platform::TextField& view,
                    platform::TextView* editor, HSDateTimePickerDelegate* delegate);
    void installPickerView(PickerView& picker);
    void showPickerPanel();
    HSDateTimePickerDelegate* delegateForEditing() const;
    PickerView& viewForType(int32_t type);
    void buildViews();
    void updateView(PickerView& picker, const std::optional<HSDateTime>& value, const std::string& message);
    void updateGeologicalControls(PickerView& picker, const HSDateTime& value);
    void registerActions();
    // Runs a control action on the current value: the change, then the editor rewritten. A change that the
    // date refuses leaves the editor as it was.
    void change(const std::function<void(HSDateTime&)>& edit);
    // Turns a check box on through its own action, as a click would.
    void clickOn(platform::Button& box);
    // Shows the standard date picker or the sliders for common-era dates.
    void setUpCommonEraView(bool standard);

    std::shared_ptr<HSDateTimePickerWindow> m_pickerWindow;
    HSDateTimeCell* m_currentCell = nullptr;
    platform::TextField* m_currentView = nullptr;
    platform::TextView* m_currentEditor = nullptr;
    HSDateTimePickerDelegate* m_currentDelegate = nullptr;
    platform::Window* m_cellWindow = nullptr;
    platform::Rect m_cellWindowRect;
    bool m_usingStandardView = false;
    bool m_usingEndTime = false;
    bool m_endTimeYear = false, m_endTimeMonth = true, m_endTimeWeek = true, m_endTimeDay = true;
    bool* m_endTimeOption = nullptr;
    std::vector<platform::NotificationCenter::Token> m_observers;

    PickerView m_ce, m_ns, m_hs, m_gl, m_wk, m_dl, m_task, m_et;
    PickerView* m_currentPicker = nullptr;
};
