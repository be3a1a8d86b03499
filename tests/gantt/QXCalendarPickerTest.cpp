#include "project/ProjectTestSupport.h"

#include "gantt/QXCalendarPicker.h"
#include "project/QXWeekDayNode.h"
#include "project/QXWorkingTimeNode.h"
#include "utilities/ViewPixels.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct PickerFixture : ProjectFixture {
    std::shared_ptr<QXCalendarPicker> picker = std::make_shared<QXCalendarPicker>();
    std::shared_ptr<QXCalendarNode> defaults = std::static_pointer_cast<QXCalendarNode>(project->copy());
    PickerFixture() {
        picker->setWorkCalendar(project);
        picker->setCurrentDate(at(1)); // March 2026 begins on a Sunday
    }
    std::vector<std::string> row(int64_t r) {
        std::vector<std::string> titles;
        for (int64_t c = 0; c < 7; ++c)
            titles.push_back(picker->cellWithTag(r == 0 ? c : 10 * r + c)->title);
        return titles;
    }
};

} // namespace

TEST(QXCalendarPickerTest, TheGridBeginsOnTheMondayOnOrBeforeTheFirst) {
    PickerFixture f;
    EXPECT_EQ(f.row(1), (std::vector<std::string>{"23", "24", "25", "26", "27", "28", "01"}));
    EXPECT_EQ(f.picker->cellWithTag(10)->text, QXCalendarPicker::Cell::Text::Other);
    EXPECT_EQ(f.picker->cellWithTag(16)->text, QXCalendarPicker::Cell::Text::Normal);
    // The weekend is shaded as non-working.
    EXPECT_TRUE(f.picker->cellWithTag(16)->background);
    EXPECT_FALSE(f.picker->cellWithTag(20)->background);
    EXPECT_EQ(f.row(0)[0].size(), 2u);
    // June 2026 begins on a Monday.
    f.picker->setCurrentDate(at(15, 0, 0, 6));
    EXPECT_EQ(f.row(1), (std::vector<std::string>{"01", "02", "03", "04", "05", "06", "07"}));
    EXPECT_EQ(f.picker->dateTitle(), HSDateTime::monthName(6) + " 2026");
}

TEST(QXCalendarPickerTest, MarkersShowWhatDiffersFromTheDefaultCalendar) {
    PickerFixture f;
    // No default calendar: no marker anywhere.
    f.project->defaultDay(0)->setWorkingTimes({});
    for (const auto& cell : f.picker->cells())
        EXPECT_FALSE(cell.marker) << cell.tag;
    f.picker->setDefaultCalendar(f.defaults);
    EXPECT_TRUE(f.picker->cellWithTag(0)->marker);  // Monday differs
    EXPECT_FALSE(f.picker->cellWithTag(1)->marker); // Tuesday does not
    EXPECT_TRUE(f.picker->cellWithTag(20)->marker); // a Monday date, through its weekday
    // An exception day equal to the default calendar's day: no marker; a different one: a marker.
    f.project->addDayForDate(at(4))->setWorkingTimes(f.defaults->day(at(4), false)->workingTimes());
    f.project->addDayForDate(at(5))->setWorkingTimes({});
    f.picker->reload();
    EXPECT_FALSE(f.picker->cellWithTag(22)->marker); // Wednesday 4 March
    EXPECT_TRUE(f.picker->cellWithTag(23)->marker);  // Thursday 5 March
}

TEST(QXCalendarPickerTest, AWeekdayClickSelectsItsColumn) {
    PickerFixture f;
    int willChange = 0, didChange = 0;
    struct Delegate : QXCalendarPickerDelegate {
        int& will;
        int& did;
        Delegate(int& w, int& d) : will(w), did(d) {}
        void calendarPickerSelectionWillChange(QXCalendarPicker&) override { ++will; }
        void calendarPickerSelectionDidChange(QXCalendarPicker&) override { ++did; }
    } delegate(willChange, didChange);
    f.picker->setDelegate(&delegate);
    f.picker->clickCellWithTag(0);
    EXPECT_EQ(f.picker->selectedWeekdays(), (std::vector<int64_t>{0}));
    const auto dates = f.picker->selectedDates();
    ASSERT_EQ(dates.size(), 6u);
    for (const auto& date : dates)
        EXPECT_EQ(date.weekdayType(), 0);
    EXPECT_EQ(willChange, 1);
    EXPECT_EQ(didChange, 1);
    // Days are added to the selection with the extend modifier; while the header stays selected its column does.
    f.picker->clickCellWithTag(16, true);
    EXPECT_EQ(f.picker->selectedDates().size(), 7u);
    f.picker->clickCellWithTag(10, true);
    EXPECT_EQ(f.picker->selectedDates().size(), 7u);
    // Alone, a date of the neighbouring month is selectable like the others.
    f.picker->clickCellWithTag(15);
    EXPECT_EQ(f.picker->selectedDates().size(), 1u);
    EXPECT_EQ(f.picker->selectedDates()[0].month(), 2);
    f.picker->setDelegate(nullptr);
}

// A selection given to the picker is the one its grid marks, as a click would have left it.
TEST(QXCalendarPickerTest, ASelectionSetInCodeMarksItsCells) {
    PickerFixture f;
    const auto selectedTags = [&] {
        std::vector<int64_t> tags;
        for (const auto& cell : f.picker->cells())
            if (cell.selected)
                tags.push_back(cell.tag);
        return tags;
    };
    using Item = QXCalendarPicker::Item;
    const struct {
        const char* what;
        std::vector<Item> selection;
        std::vector<int64_t> marked;
    } cases[] = {
        {"a date in the afternoon", {at(4, 15)}, {22}},
        {"a weekday and a date of February", {int64_t(2), HSDateTime::withYearsMonthDay(2026, 2, 25)}, {2, 12}},
        {"a date of another month shown nowhere", {HSDateTime::withYearsMonthDay(2026, 7, 1)}, {}},
        {"none", {}, {}},
    };
    f.picker->clickCellWithTag(30);
    for (const auto& c : cases) {
        f.picker->setSelection(c.selection);
        EXPECT_EQ(selectedTags(), c.marked) << c.what;
        EXPECT_EQ(f.picker->selection().size(), c.selection.size()) << c.what;
    }
    // A click extends what was set.
    f.picker->setSelection({at(4)});
    f.picker->clickCellWithTag(23, true);
    EXPECT_EQ(selectedTags(), (std::vector<int64_t>{22, 23}));
    EXPECT_EQ(f.picker->selectedDates().size(), 2u);
}

TEST(QXCalendarPickerTest, NavigationStaysWithinTheTaskYears) {
    PickerFixture f;
    f.picker->setCurrentDate(HSDateTime::withYearsMonthDay(2049, 12, 1));
    f.picker->clickCellWithTag(30);
    EXPECT_FALSE(f.picker->goToNextMonth());
    EXPECT_FALSE(f.picker->goToNextYear());
    EXPECT_EQ(f.picker->currentMonth(), 12);
    EXPECT_FALSE(f.picker->selection().empty()); // a refused move keeps the selection
    EXPECT_TRUE(f.picker->goToPreviousMonth());
    EXPECT_EQ(f.picker->currentMonth(), 11);
    EXPECT_TRUE(f.picker->selection().empty());
    f.picker->setCurrentDate(HSDateTime::withYearsMonthDay(1984, 1, 10));
    EXPECT_FALSE(f.picker->goToPreviousMonth());
    EXPECT_FALSE(f.picker->goToPreviousYear());
    EXPECT_TRUE(f.picker->goToNextMonth());
    EXPECT_EQ(f.picker->currentMonth(), 2);
    EXPECT_EQ(f.picker->currentYear(), 1984);
    // The same work calendar again keeps the selection.
    f.picker->clickCellWithTag(30);
    f.picker->setWorkCalendar(f.project);
    EXPECT_FALSE(f.picker->selection().empty());
}

// Every text of the grid reads on what it is drawn on, with a contrast of 4.5 at least, in the light and the dark
// look: the month's title, the weekdays, the days of the month and of the months around it, today, selected days and
// days off; in the dark look no day shows a light face. The grid lies on the window's background.
TEST(QXCalendarPickerTest, TextsReadInEitherLookAndNoFaceIsLightInTheDarkLook) {
    using platform::Rect;
    using Text = QXCalendarPicker::Cell::Text;
    PickerFixture f;
    f.picker->setFrameSize({7 * (QXCalendarPicker::CellWidth + QXCalendarPicker::Spacing),
                            QXCalendarPicker::TitleHeight + 7 * (QXCalendarPicker::CellHeight + QXCalendarPicker::Spacing)});
    std::set<std::string> seen;
    for (bool dark : {false, true}) {
        uitest::LookScope look(dark);
        // March 2026 with a working day, a day off and a day of February selected; then the month of today.
        for (bool thisMonth : {false, true}) {
            if (thisMonth)
                f.picker->goToday();
            else
                f.picker->setCurrentDate(at(1));
            if (!thisMonth)
                for (int64_t tag : {22, 26, 11}) // Wednesday 4 March, Sunday 8 March, Tuesday 24 February
                    f.picker->clickCellWithTag(tag, tag != 22);
            const auto painted = uitest::paintView(f.picker, platform::controlLook::windowBackground());
            const uitest::TextInk title =
                uitest::textInk(*painted, {0, 0, f.picker->frame().width(), QXCalendarPicker::TitleHeight});
            EXPECT_GE(title.contrast(), platform::systemColor::ReadableContrast) << "the title";
            const auto& cells = f.picker->cells();
            for (size_t i = 0; i < cells.size(); ++i) {
                const auto& cell = cells[i];
                const std::string kind = cell.text == Text::Header  ? "weekday"
                                         : cell.text == Text::Today ? "today"
                                         : cell.selected            ? "selected"
                                         : cell.background          ? (cell.text == Text::Other ? "other month's day off" : "day off")
                                         : cell.text == Text::Other ? "other month"
                                                                    : "day";
                seen.insert(kind);
                SCOPED_TRACE(kind + " " + cell.title + (dark ? ", dark" : ", light"));
                // The cell without its corner marker.
                const double x = double(i % 7) * (QXCalendarPicker::CellWidth + QXCalendarPicker::Spacing);
                const double y = QXCalendarPicker::TitleHeight +
                                 double(i / 7) * (QXCalendarPicker::CellHeight + QXCalendarPicker::Spacing);
                const uitest::TextInk ink =
                    uitest::textInk(*painted, Rect{x + 1, y + 1, QXCalendarPicker::CellWidth - 7,
                                                   QXCalendarPicker::CellHeight - 2});
                EXPECT_GE(ink.contrast(), platform::systemColor::ReadableContrast);
                if (dark) {
                    EXPECT_LT(platform::systemColor::luminance(ink.background), 0.2) << "a light face";
                }
            }
        }
    }
    EXPECT_EQ(seen, (std::set<std::string>{"weekday", "today", "selected", "day off", "other month's day off",
                                           "other month", "day"}));
}
