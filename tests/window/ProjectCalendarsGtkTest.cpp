// The project's calendars reached from the Gantt chart's menu in a real document window under a window manager (run by
// run-under-xvfb.sh with PLEXMORA_WM=openbox): the month picker is clicked with the pointer, its selection made a day
// off with the sheet's button, and the day shown shaded on the screen; the saved file keeps the day off.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "gantt/QXCalendarPicker.h"
#include "gantt/QXGanttView.h"
#include "gantt/QXProjectInfoManager.h"
#include "model/QXDocumentNode.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/Button.h"
#include "platform/ui/gtk/GtkScreenCapture.h"
#include "project/QXProjectNode.h"
#include "window/QXGanttChartPane.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class ProjectCalendarsGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    // The middle of a picker cell on the screen.
    std::optional<Point> cellOnScreen(QXCalendarPicker& picker, int64_t tag) {
        for (const auto& cell : picker.cells())
            if (cell.tag == tag) {
                const size_t index = size_t(&cell - picker.cells().data());
                const Rect frame{double(index % 7) * (QXCalendarPicker::CellWidth + QXCalendarPicker::Spacing),
                                 QXCalendarPicker::TitleHeight +
                                     double(index / 7) * (QXCalendarPicker::CellHeight + QXCalendarPicker::Spacing),
                                 QXCalendarPicker::CellWidth, QXCalendarPicker::CellHeight};
                const Rect inWindow = picker.convertRectToView(frame, nullptr);
                return picker.window() ? gtk->screenPointOfWindowPoint(*picker.window(), {inWindow.midX(),
                                                                                          inWindow.midY()})
                                       : std::nullopt;
            }
        return std::nullopt;
    }
    // The pixel the X server shows a little inside a cell's corner, away from the day's digits in its middle.
    static std::optional<uint32_t> colourNear(Point middle) {
        auto rep = grabRootWindowRect(int(middle.x) - 7, int(middle.y) - 6, 1, 1);
        if (!rep)
            return std::nullopt;
        return rep->pixelValue(0, 0);
    }
};

} // namespace

TEST_F(ProjectCalendarsGtkTest, ADayClickedInThePickerBecomesADayOffShownShaded) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path().string(), "examples/project.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+alt+8"));
    QXGanttView* chart = nullptr;
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            auto* pane = dynamic_cast<QXGanttChartPane*>(controller->ganttMapView().get());
            chart = pane && pane->window() == window.get() && pane->ganttView().isReloaded() ? &pane->ganttView()
                                                                                              : nullptr;
            return chart != nullptr;
        },
        10))
        << "Ctrl+Alt+8 did not show the Gantt chart";
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *window));

    // A right click on the chart below its last row: its menu's Project Calendars... opens the sheet.
    const Rect last = chart->rectOfRow(chart->numberOfRows() - 1);
    const Rect visible = chart->visibleRect();
    const Point below{visible.midX(), std::min(last.maxY() + 3 * chart->rowHeight(), visible.maxY() - 5)};
    auto at = gtk->screenPointOfWindowPoint(*window, chart->convertPointToView(below, nullptr));
    ASSERT_TRUE(at);
    {
        windowtest::MenuEntryClick calendars(*gtk, *window, "Project Calendars...");
        ASSERT_TRUE(clickOnScreen(*at, 3));
        ASSERT_TRUE(gtk->runUntil([&] { return calendars.clicked() && window->attachedSheet() != nullptr; }, uitest::hangBound))
            << "the chart's menu did not open the project's calendars";
    }
    Window& sheet = *window->attachedSheet();
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, sheet));
    auto* picker = windowtest::shownView<QXCalendarPicker>(*sheet.contentView());
    ASSERT_TRUE(picker) << "the sheet shows no month picker";
    auto* manager = dynamic_cast<QXProjectInfoManager*>(picker->delegate());
    ASSERT_TRUE(manager);

    // The second week's Wednesday (a working day in the project's calendar), clicked with the pointer.
    const int64_t wednesday = 22;
    const QXCalendarPicker::Cell* cell = picker->cellWithTag(wednesday);
    ASSERT_TRUE(cell && cell->date);
    const HSDateTime date = *cell->date;
    auto project = controller->qxDocument()->documentNode()->project();
    ASSERT_TRUE(project);
    ASSERT_TRUE(project->isWorkingDay(date));
    EXPECT_FALSE(cell->background) << "a working day is drawn shaded";
    auto point = cellOnScreen(*picker, wednesday);
    ASSERT_TRUE(point);
    const auto working = colourNear(*point);
    ASSERT_TRUE(clickOnScreen(*point));
    ASSERT_TRUE(gtk->runUntil([&] { return manager->selectedDates() == std::vector<HSDateTime>{date}; }, uitest::hangBound))
        << "the click did not select the day";
    EXPECT_TRUE(picker->cellWithTag(wednesday)->selected);

    // "Non-working Time" makes the selected day a day off; the picker shades and marks it.
    Button* dayOff = windowtest::shownButton(sheet, "Non-working Time");
    ASSERT_TRUE(dayOff);
    ASSERT_TRUE(clickView(*dayOff));
    ASSERT_TRUE(gtk->runUntil([&] { return !project->isWorkingDay(date); }, uitest::hangBound))
        << "Non-working Time did not make the day a day off";
    // Another day clicked takes the selection, so the day off shows its own shading.
    auto thursday = cellOnScreen(*picker, wednesday + 1);
    ASSERT_TRUE(thursday && clickOnScreen(*thursday));
    ASSERT_TRUE(gtk->runUntil([&] { return !picker->cellWithTag(wednesday)->selected; }, uitest::hangBound));
    cell = picker->cellWithTag(wednesday);
    EXPECT_TRUE(cell->background) << "the day off is not shaded";
    EXPECT_TRUE(cell->marker) << "the day off is not marked as differing from the default calendar";
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, sheet));
    const auto dayOffColour = colourNear(*point);
    ASSERT_TRUE(working && dayOffColour);
    EXPECT_NE(*working, *dayOffColour) << "the day off looks as it did while a working day";

    // Done closes the sheet; the saved file keeps the day off.
    Button* done = windowtest::shownButton(sheet, "Done");
    ASSERT_TRUE(done);
    ASSERT_TRUE(clickView(*done));
    ASSERT_TRUE(gtk->runUntil([&] { return window->attachedSheet() == nullptr; }, uitest::hangBound)) << "Done left the sheet";
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+s"));
    ASSERT_TRUE(gtk->runUntil([&] { return !controller->qxDocument()->isDocumentEdited(); }, uitest::hangBound)) << "Ctrl+S saved nothing";
    Error error;
    auto reopened = QXDocument::withContentsOfFile(controller->qxDocument()->fileURL(), &error);
    ASSERT_TRUE(reopened) << error.failureReason;
    auto saved = reopened->documentNode()->project();
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->isWorkingDay(date)) << "the saved file lost the day off";
}

#endif
