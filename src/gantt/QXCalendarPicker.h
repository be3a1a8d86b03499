#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"
#include "utilities/HSDateTime.h"
#include "utilities/HSObserver.h"

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QXCalendarNode;
class QXCalendarPicker;

// Told before and after every change of the picker's selection.
class QXCalendarPickerDelegate {
public:
    virtual ~QXCalendarPickerDelegate() = default;
    virtual void calendarPickerSelectionWillChange(QXCalendarPicker& picker) = 0;
    virtual void calendarPickerSelectionDidChange(QXCalendarPicker& picker) = 0;
};

// The month grid of the project calendars editor: a row of weekday buttons over six weeks of day buttons
// beginning on a Monday. It shades the days on which the shown calendar has no working time, marks every
// weekday and date whose working times differ from the default calendar, highlights today, and lets the user
// select days and whole weekdays (a header click selects its column). It never changes a calendar.
//
// Cells: row 0 are the weekdays, tag = weekday index (0 Monday .. 6 Sunday); rows 1 to 6 the days, tag =
// 10 x row + column.
class QXCalendarPicker : public platform::View, public HSObserver {
public:
    // A selected date or a whole weekday (its index).
    using Item = std::variant<HSDateTime, int64_t>;
    struct Cell {
        int64_t tag = 0;
        std::optional<HSDateTime> date;
        std::string title;
        bool selected = false;
        std::optional<platform::Color> background;
        std::optional<platform::Color> marker;
        enum class Text { Normal, Other, Today, Header } text = Text::Normal;
    };

    explicit QXCalendarPicker(platform::Rect frame = {0, 0, 139, 150});
    ~QXCalendarPicker() override;

    bool isDefaultWeekDay(int64_t weekday) const;
    bool isDefaultDay(const HSDateTime& date) const;
    int64_t currentMonth();
    int64_t currentYear();
    int64_t currentDay();
    HSDateTime currentDate();
    void setCurrentDate(const HSDateTime& date);
    const std::string& dateTitle() const { return m_dateTitle; }

    const platform::Color& noWorkColor() const { return m_noWorkColor; }
    const platform::Color& exceptionColor() const { return m_exceptionColor; }
    const platform::Color& todayColor() const { return m_todayColor; }

    void clean();
    void reload() { updateUI(); }
    const std::shared_ptr<QXCalendarNode>& workCalendar() const { return m_workCalendar; }
    void setWorkCalendar(const std::shared_ptr<QXCalendarNode>& calendar);
    const std::shared_ptr<QXCalendarNode>& defaultCalendar() const { return m_defaultCalendar; }
    void setDefaultCalendar(const std::shared_ptr<QXCalendarNode>& calendar);
    QXCalendarPickerDelegate* delegate() const { return m_delegate; }
    void setDelegate(QXCalendarPickerDelegate* delegate) { m_delegate = delegate; }
    // Sent after every click in the grid.
    void setAction(std::function<void(QXCalendarPicker&)> action) { m_action = std::move(action); }

    // Navigation; outside January 1984 to December 2049 it beeps and nothing changes. False when refused.
    void goToday();
    bool goToNextMonth();
    bool goToPreviousMonth();
    bool goToNextYear();
    bool goToPreviousYear();

    void updateUI();
    std::vector<Item> selection() const { return m_selection; }
    void setSelection(const std::vector<Item>& selection);
    std::vector<HSDateTime> selectedDates() const { return datesOf(m_selection); }
    std::vector<int64_t> selectedWeekdays() const { return weekdaysOf(m_selection); }
    // The dates and the weekday indexes of a selection, in order.
    static std::vector<HSDateTime> datesOf(const std::vector<Item>& items);
    static std::vector<int64_t> weekdaysOf(const std::vector<Item>& items);
    // A click on the cell with the tag: alone, or added to (extend) the grid's selection; then the grid's action.
    void clickCellWithTag(int64_t tag, bool extend = false);
    void calendarAction();

    const std::vector<Cell>& cells() const { return m_cells; }
    const Cell* cellWithTag(int64_t tag) const;
    // The cell under a point of the view; null when none.
    const Cell* cellAtPoint(platform::Point point) const;

    bool isFlipped() const override { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;

    void notifiedOfCalendarNodeDidChangeProperty(QXCalendarNode* node, const std::string& property) override;
    void notifiedOfProjectNodeDidChangeProperty(QXProjectNode* node, const std::string& property) override;

    static constexpr double CellWidth = 19, CellHeight = 18, Spacing = 1, TitleHeight = 22;

private:
    void buildGrid();
    bool goToMonth(int64_t year, int64_t month);
    void observe(const std::shared_ptr<QXCalendarNode>& calendar, bool on);
    platform::Rect frameOfCell(size_t index) const;

    std::vector<Cell> m_cells;
    std::string m_dateTitle;
    std::vector<Item> m_selection;
    std::optional<HSDateTime> m_currentDate;
    int64_t m_currentMonth = 0, m_currentYear = 0, m_currentDay = 0;
    std::shared_ptr<QXCalendarNode> m_workCalendar;
    std::shared_ptr<QXCalendarNode> m_observedBase;
    std::shared_ptr<QXCalendarNode> m_defaultCalendar;
    QXCalendarPickerDelegate* m_delegate = nullptr;
    platform::Color m_noWorkColor = platform::Color::gray(2.0 / 3.0);
    platform::Color m_exceptionColor = platform::Color::rgb(1, 0, 0);
    // Dark enough for white text to read on it.
    platform::Color m_todayColor = platform::Color::rgb(0, 0.38, 0.75);
    std::function<void(QXCalendarPicker&)> m_action;
};
