/*
 * Drives the project panel the way its window would and checks what arrives in the project, the
 * document and the resource list. Values enter by string key, by table cell, by time field or by
 * file, and most checks read the model directly, so they show the write and not just the panel's
 * own echo. Calendar edits depend on the order of calls: first the calendar, then the selected
 * days, then the action. The file test moves data between two independent fixtures and ends by
 * saving and resetting the default calendar.
 */
#include "PanelTestSupport.h"

#include "gantt/QXProjectInfoManager.h"
#include "gantt/QXResourceList.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Data.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"
#include "project/QXTaskResourceNode.h"
#include "project/QXTimeSpanFormatter.h"
#include "project/QXWeekDayNode.h"
#include "project/QXWorkingTimeNode.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Two equal calendars still differ in their identifiers, so exports are compared without them. The
// blank before uid is part of the match: <day uid="4" type="1"> becomes <day type="1">, and a
// longer attribute name that merely ends in uid is left alone.
std::string withoutUid(const std::string& text) {
    return std::regex_replace(text, std::regex(" uid=\"[^\"]*\""), "");
}

// The base part is built before the panel and destroyed after it, so the window is there when the
// controller is set and still there when the panel is invalidated.
struct ProjectPanel : PanelFixture {
    std::shared_ptr<QXProjectInfoManager> panel = QXProjectInfoManager::manager();
    ProjectPanel() { panel->setController(&window); }
    ~ProjectPanel() { panel->invalidate(); }
    std::shared_ptr<QXWorkingTimeNode> range(int h1, int m1, int h2, int m2) {
        return QXWorkingTimeNode::workingTimeWithStartEndTime(timeOfDay(h1, m1), timeOfDay(h2, m2));
    }
    // Gives minutes since midnight in stored order, so 8:00 reads as 480. A null day and a day
    // without ranges both come back empty; where that difference matters, check the day itself as
    // well.
    std::vector<std::pair<int64_t, int64_t>> rangesOf(const std::shared_ptr<QXWeekDayNode>& day) {
        std::vector<std::pair<int64_t, int64_t>> out;
        if (day)
            for (const auto& t : day->workingTimes())
                out.emplace_back(t->startSeconds() / 60, t->endSeconds() / 60);
        return out;
    }
};

} // namespace

TEST(QXProjectInfoManagerTest, GeneralKeysWriteTheProjectAndTheDocumentStyle) {
    ProjectPanel f;
    struct Case {
        double hours;
        int64_t minutes;
    };
    // Hours become whole minutes by rounding to the nearest: 7.49 * 60 = 449.4 gives 449, while
    // 7.9917 * 60 = 479.502 gives 480, which cutting off the fraction would turn into 479.
    for (const Case& c : {Case{7.5, 450}, Case{7.49, 449}, Case{8, 480}, Case{7.9917, 480}}) {
        f.panel->setValueForKey(c.hours, "hoursPerDay");
        EXPECT_EQ(f.project->workingTimePerDay(), c.minutes) << c.hours;
    }
    // 37.5 * 60 = 2250 minutes are stored; reading the key turns them back into hours.
    f.panel->setValueForKey(37.5, "hoursPerWeek");
    EXPECT_EQ(f.project->workingTimePerWeek(), 2250);
    EXPECT_FLOAT_EQ(float(f.panel->valueForKey("hoursPerWeek").doubleValue()), 37.5f);

    // Currency samples in the four placements.
    f.panel->setValueForKey("€", "currencySymbol");
    f.panel->setValueForKey(2, "currencyDigits");
    EXPECT_EQ(f.panel->currencyPlacements(), (std::vector<std::string>{"€1.00", "1.00€", "€ 1.00", "1.00 €"}));
    f.panel->setValueForKey(0, "currencyDigits");
    EXPECT_EQ(f.panel->currencyPlacements(), (std::vector<std::string>{"€1", "1€", "€ 1", "1 €"}));
    // The index follows the order of the samples above, so 3 is the sign after the amount with a
    // blank between. It is stored in the document's style, not in the project.
    f.panel->setValueForKey(3, "currencyPlacementIndex");
    EXPECT_EQ(f.document->style()->documentCurrencyMode(), 3);

    // The duration unit keeps the elapsed and estimated properties of the old format.
    f.project->setDefaultDurationFormat(QXTimeSpanFormatter::formatForScale(2, true, true));
    // The key carries just the scale, 1, while the project stores a whole format. The write has to
    // merge the new scale into the old format, and the read has to take the scale out again.
    f.panel->setValueForKey(1, "defaultDurationFormat");
    EXPECT_EQ(f.project->defaultDurationFormat(), QXTimeSpanFormatter::formatForScale(1, true, true));
    EXPECT_EQ(f.panel->valueForKey("defaultDurationFormat").integerValue(), 1);
    // An unknown key reads as nil; it does not throw.
    EXPECT_TRUE(f.panel->valueForKey("noSuchKey").isNil());
}

TEST(QXProjectInfoManagerTest, SchedulingFromTheStartAnchorsTheEarliestStart) {
    ProjectPanel f;
    auto early = f.addBranch("Early");
    // Starting from the opposite mode makes the later write a real change.
    f.project->setScheduleFromStart(false);
    f.taskOf(*early)->setDuration(HSTimeSpanTask(8 * 3600.0));
    f.taskOf(*early)->setBeginDate(at(2, 8));
    // The project start is put a week after the task's begin on purpose. Only if the switch moves
    // it back to the earliest task does the day read 2 and not 9.
    f.project->setProjectStartDate(at(9, 8));
    f.panel->setValueForKey(1, "scheduleFromStart");
    EXPECT_TRUE(f.project->scheduleFromStart());
    EXPECT_EQ(f.project->projectStartDate().day(), 2);
    EXPECT_EQ(f.panel->valueForKey("scheduleFromStart").integerValue(), 1);
}

TEST(QXProjectInfoManagerTest, ResourcesTableAddsEditsAndDeletes) {
    ProjectPanel f;
    using T = QXProjectInfoManager::Table;
    // An empty document still shows one row, the adding row. Its index equals the number of
    // resources, so it moves down by one with each resource added.
    EXPECT_EQ(f.panel->numberOfRows(T::Resources), 1);
    // Row 0 is the adding row here, so the write creates Ann. From then on row 0 is Ann and row 1
    // adds.
    f.panel->setObjectValue(T::Resources, "Ann", PResourcesColumnName, 0);
    f.panel->setObjectValue(T::Resources, "Ann", PResourcesColumnName, 1); // the adding row again: no second
    f.panel->setObjectValue(T::Resources, "  \n", PResourcesColumnName, 1); // blanks: nothing
    ASSERT_EQ(f.document->taskResources().size(), 1u);
    auto ann = f.document->taskResources()[0];
    // The type decides what the label and rate columns mean. With 1 the label is an address and
    // the rate has a time unit; Sand below has type 0 and gets a material label and a plain rate.
    ann->setType(1);

    // Rates: a number from its first digit, the unit after the last slash.
    struct Rate {
        const char* text;
        int64_t format;
        double value;
    };
    // "$45.50/d" gives 45.5 with format 3. "45" has no slash and gets format 2. "-.5 €/mo" is read
    // from its first digit, so the minus and the point are skipped and the value is 5, not 0.5.
    for (const Rate& r : {Rate{"$45.50/d", 3, 45.5}, Rate{"45", 2, 45}, Rate{"-.5 €/mo", 5, 5}}) {
        f.panel->setObjectValue(T::Resources, r.text, PResourcesColumnRate, 0);
        EXPECT_EQ(ann->standardRateFormat(), r.format) << r.text;
        EXPECT_NEAR(ann->standardRateUsingFormat(), r.value, 1e-9) << r.text;
    }
    // No number, or a unit word that names no time: nothing changes (the work resource stays one).
    f.panel->setObjectValue(T::Resources, "free", PResourcesColumnRate, 0);
    // There is a valid number before the slash, yet the unknown unit rejects the whole entry.
    // Format 5 is still the one left by the last case of the loop.
    f.panel->setObjectValue(T::Resources, "12/parsec", PResourcesColumnRate, 0);
    EXPECT_EQ(ann->type(), 1);
    EXPECT_EQ(ann->standardRateFormat(), 5);

    // Addresses: a bad one is refused with the alert, clearing is accepted.
    f.panel->setObjectValue(T::Resources, "ann@example.org", PResourcesColumnLabel, 0);
    f.panel->setObjectValue(T::Resources, "not an address", PResourcesColumnLabel, 0);
    // One alert for both writes: the good address raised none, and the refused one left the good
    // one in place.
    EXPECT_EQ(f.alerts, 1);
    EXPECT_EQ(ann->address().value_or(""), "ann@example.org");
    f.panel->setObjectValue(T::Resources, "", PResourcesColumnLabel, 0);
    EXPECT_EQ(ann->address().value_or(""), "");

    // A material resource: its label, and a plain rate with format 8.
    f.panel->setObjectValue(T::Resources, "Sand", PResourcesColumnName, 1);
    auto sand = QXResourceList::taskResourceForName(*f.document, "Sand");
    ASSERT_TRUE(sand);
    sand->setType(0);
    f.panel->setObjectValue(T::Resources, "t", PResourcesColumnLabel, 1);
    EXPECT_EQ(sand->materialLabel().value_or(""), "t");
    // The same text without a unit gives format 8 here, whereas "45" gave Ann format 2, because
    // the resource type is looked at first.
    f.panel->setObjectValue(T::Resources, "12", PResourcesColumnRate, 1);
    EXPECT_EQ(sand->standardRateFormat(), 8);
    EXPECT_NEAR(sand->standardRate(), 12, 1e-9);

    // Deleting: the adding row selected beeps and removes nothing; resource rows go in one undo step.
    EXPECT_TRUE(f.panel->shouldEdit(T::Resources, PResourcesColumnName, 2));
    EXPECT_FALSE(f.panel->shouldEdit(T::Resources, PResourcesColumnRate, 2));
    EXPECT_FALSE(f.panel->shouldEdit(T::Resources, PResourcesColumnType, 0));
    // Row 2 is the adding row. Its presence stops the whole deletion, so Ann in row 0 stays too.
    f.panel->setSelectedRows(T::Resources, {0, 2});
    f.panel->buttonsAction(QXProjectInfoManager::DeleteResources);
    EXPECT_EQ(f.document->taskResources().size(), 2u);
    platform::RunLoop::main().runUntilIdle(); // the edits above form their own undo step
    f.panel->setSelectedRows(T::Resources, {0, 1});
    EXPECT_TRUE(f.panel->valueForKey("shouldDeleteResource").boolValue());
    f.panel->buttonsAction(QXProjectInfoManager::DeleteResources);
    EXPECT_TRUE(f.document->taskResources().empty());
    // A single undo has to bring back both rows, which works only if they were deleted in one step
    // that is separate from the edits before it.
    f.undo->undo();
    EXPECT_EQ(f.document->taskResources().size(), 2u);
}

TEST(QXProjectInfoManagerTest, TimeFieldsMergeOverlappingRanges) {
    ProjectPanel f;
    // A selection entry is either a weekday column, given as an int64_t counted from Monday, or a
    // date. The cast selects the first kind.
    f.panel->setSelectionDates({int64_t(0)}); // Monday's column
    f.panel->timeFieldAction(0, f.range(8, 0, 12, 0));
    // 11:00 to 13:00 overlaps the first range, which ends at 720. The second range keeps its end
    // at 780 and has its start moved to 721, a minute after the first one ends.
    f.panel->timeFieldAction(1, f.range(11, 0, 13, 0));
    EXPECT_EQ(f.rangesOf(f.project->defaultDay(0)),
              (std::vector<std::pair<int64_t, int64_t>>{{480, 720}, {721, 780}}));
    // 10:00 to 10:30 lies wholly inside the first range. The start moves to 721 again, and as the
    // end would then lie before it, the end becomes 722, leaving one minute and not an inverted
    // range.
    f.panel->timeFieldAction(1, f.range(10, 0, 10, 30));
    EXPECT_EQ(f.rangesOf(f.project->defaultDay(0)),
              (std::vector<std::pair<int64_t, int64_t>>{{480, 720}, {721, 722}}));
    // The fields show the ranges and one empty field for a further range.
    const auto& fields = f.panel->timeFields();
    EXPECT_TRUE(fields[0].enabled && fields[0].value);
    EXPECT_TRUE(fields[1].enabled && fields[1].value);
    EXPECT_TRUE(fields[2].enabled && !fields[2].value);
    EXPECT_FALSE(fields[3].enabled);

    // Monday's column and a Wednesday: the weekday entry changes and the Wednesday gets an exception; a Monday
    // date with the Monday column changes only the weekday.
    f.panel->setSelectionDates({int64_t(0), at(4), at(9)});
    // 9:00 to 15:00 is 540 to 900 minutes and replaces both earlier ranges of Monday.
    f.panel->applyWorkingTimes({f.range(9, 0, 15, 0)});
    EXPECT_EQ(f.rangesOf(f.project->defaultDay(0)), (std::vector<std::pair<int64_t, int64_t>>{{540, 900}}));
    EXPECT_TRUE(f.project->day(at(4), true));
    EXPECT_FALSE(f.project->day(at(9), true));

    // Clearing the ranges makes the selected days non-working.
    f.panel->setSelectionDates({at(5)});
    f.panel->timeFieldAction(0, nullptr);
    EXPECT_TRUE(f.project->isWorkingDay(at(5)));
    // Field 0 is cleared twice. After the first time the day still works, so a range was left and
    // now stands in field 0; only when that one goes too does the day become non-working.
    f.panel->timeFieldAction(0, nullptr);
    EXPECT_FALSE(f.project->isWorkingDay(at(5)));
}

TEST(QXProjectInfoManagerTest, TheLastWorkingWeekdayCannotBeCleared) {
    ProjectPanel f;
    // Monday to Thursday can go because Friday, column 4, still works. The refusal below shows
    // that no other weekday is left by then.
    f.panel->setSelectionDates({int64_t(0), int64_t(1), int64_t(2), int64_t(3)});
    EXPECT_TRUE(f.panel->clearSelectedWorkingDays());
    f.panel->setSelectionDates({int64_t(4)});
    // The refusal is reported by the return value. Friday keeps its ranges, and the picker's
    // selection is emptied.
    EXPECT_FALSE(f.panel->clearSelectedWorkingDays());
    EXPECT_TRUE(f.project->defaultDay(4)->isWorkingDay());
    EXPECT_TRUE(f.panel->calendarPicker().selection().empty());
}

TEST(QXProjectInfoManagerTest, ResettingSelectedDaysChangesOnlyTheEditedCalendar) {
    ProjectPanel f;
    auto resource = QXResourceList::addTaskResourceForName(*f.document, "Ann");
    resource->setType(1);
    auto calendar = f.project->addCalendarForResource(resource);
    ASSERT_TRUE(calendar);
    // A Monday of 6:00 to 7:00, 360 to 420 minutes, makes the project's calendar recognisable. If
    // the reset hit the wrong calendar, these numbers would be gone.
    f.project->defaultDay(0)->setWorkingTimes({f.range(6, 0, 7, 0)});
    EXPECT_EQ(f.panel->calendarList().size(), 1 + f.project->calendars().size());
    // Index 0 of the list is the project's own calendar and the further calendars follow it. With
    // n of them the list has 1 + n entries, and index n is the last one, here the resource's.
    f.panel->setCurrentCalendar(int64_t(f.project->calendars().size()));
    ASSERT_EQ(f.panel->selectedCalendar(), f.project->calendars().back());
    f.panel->setSelectionDates({int64_t(0)});
    f.panel->resetToDefaultsSelectedWorkingDays();
    // The resource calendar got the default Monday; the project's own Monday stayed as it was.
    EXPECT_EQ(f.rangesOf(f.panel->selectedCalendar()->defaultDay(0)),
              f.rangesOf(f.panel->defaultCalendar()->defaultDay(0)));
    EXPECT_EQ(f.rangesOf(f.project->defaultDay(0)), (std::vector<std::pair<int64_t, int64_t>>{{360, 420}}));
}

TEST(QXProjectInfoManagerTest, CalendarAndResourceFilesRoundTrip) {
    testsupport::TemporaryFolder folder;
    // The default calendar saved at the end lands in the temporary folder and not in the user's
    // own data. It is declared before the fixtures so that the setting outlives them.
    testsupport::ScopedEnvironment data("XDG_DATA_HOME", folder.file("data"));
    ProjectPanel f;
    // An exception day and a changed weekday, so that both kinds of entry have to survive the
    // trip.
    f.project->addDayForDate(at(10))->setWorkingTimes({f.range(10, 0, 11, 0)});
    f.project->defaultDay(2)->setWorkingTimes({f.range(7, 0, 9, 0)});
    const std::string calendarFile = folder.file("calendar.xml");
    ASSERT_TRUE(f.panel->exportWorkCalendarToPath(*f.project, calendarFile, nullptr));

    // Into another project: weekdays and exception days equal, the name kept.
    ProjectPanel other;
    const std::string name = other.project->name();
    platform::Error error;
    ASSERT_TRUE(other.panel->importWorkCalendarFromPath(calendarFile, &error)) << error.localizedDescription();
    EXPECT_EQ(withoutUid(other.project->standaloneCalendarData().string()),
              withoutUid(f.project->standaloneCalendarData().string()));
    EXPECT_EQ(other.project->name(), name);
    // Not a calendar: refused with the invalid-calendar texts.
    const std::string notCalendar = folder.file("other.xml");
    // The text is well-formed XML with the wrong root element, so it is the content that is
    // refused, not the syntax.
    platform::Data::fromString("<taskresources/>").writeToFile(notCalendar);
    EXPECT_FALSE(other.panel->importWorkCalendarFromPath(notCalendar, &error));
    EXPECT_EQ(error.description, "Invalid calendar document");

    // Resources: no identifiers or calendar links in the file; a second import adds nothing.
    auto ann = QXResourceList::addTaskResourceForName(*f.document, "Ann");
    ann->setType(1);
    ann->setAddress("ann@example.org");
    f.project->addCalendarForResource(ann);
    QXResourceList::addTaskResourceForName(*f.document, "Sand");
    const std::string resourcesFile = folder.file("resources.xml");
    ASSERT_TRUE(f.panel->exportTaskResourcesToPath(resourcesFile, nullptr));
    const std::string text = platform::Data::contentsOfFile(resourcesFile).string();
    EXPECT_EQ(text.find("uid="), std::string::npos);
    EXPECT_EQ(text.find("calendar.ref"), std::string::npos);
    // The outside check for well-formed XML runs only where the tool is installed. The quotes keep
    // a path with blanks in one piece.
    if (testsupport::hasTool("xmllint")) {
        EXPECT_EQ(std::system(("xmllint --noout --nonet '" + resourcesFile + "'").c_str()), 0);
    }
    ASSERT_TRUE(other.panel->importTaskResourcesFromPath(resourcesFile, &error)) << error.localizedDescription();
    ASSERT_EQ(other.document->taskResources().size(), 2u);
    EXPECT_EQ(other.document->taskResources()[0]->address().value_or(""), "ann@example.org");
    // Importing what is already there counts as success, even though the list stays at two.
    EXPECT_TRUE(other.panel->importTaskResourcesFromPath(resourcesFile, &error));
    EXPECT_EQ(other.document->taskResources().size(), 2u);

    // A bad element is reported by name and the rest imported; colliding identifiers get new ones.
    const std::string mixed = folder.file("mixed.xml");
    // Bob's entry claims the identifier of a resource that already exists, which forces the
    // collision.
    const std::string existingId = other.document->taskResources()[0]->uniqueId();
    platform::Data::fromString("<?xml version=\"1.0\" encoding=\"UTF-8\"?><taskresources>"
                               "<taskresource name=\"Bob\" type=\"1\" uid=\"" + existingId + "\"/>"
                               "<taskresource name=\"Broken\" type=\"9\"/>"
                               "<taskresource name=\"Cat\" type=\"0\"/></taskresources>")
        .writeToFile(mixed);
    // False does not mean that nothing changed: type 9 rejects Broken, but Bob and Cat are added,
    // giving 2 + 2 = 4 resources.
    EXPECT_FALSE(other.panel->importTaskResourcesFromPath(mixed, &error));
    EXPECT_NE(error.failureReason.find("Broken"), std::string::npos);
    ASSERT_EQ(other.document->taskResources().size(), 4u);
    EXPECT_NE(QXResourceList::taskResourceForName(*other.document, "Bob")->uniqueId(), existingId);
    // A damaged file imports nothing.
    const std::string damaged = folder.file("damaged.xml");
    // The closing root tag is missing. Dan's element is complete in itself and is still not
    // imported, unlike the good neighbours of a bad element above.
    platform::Data::fromString("<taskresources><taskresource name=\"Dan\" type=\"1\"/>").writeToFile(damaged);
    EXPECT_FALSE(other.panel->importTaskResourcesFromPath(damaged, &error));
    EXPECT_FALSE(QXResourceList::taskResourceForName(*other.document, "Dan"));

    // The default calendar: saved from the edited one, then reset to the application's.
    const auto bundled = f.panel->defaultCalendar()->standaloneCalendarData().string();
    ASSERT_TRUE(f.panel->saveAsDefault());
    EXPECT_TRUE(std::filesystem::exists(QXCalendarNode::userCalendarPath()));
    EXPECT_EQ(f.panel->calendarPicker().defaultCalendar()->defaultDays().size(), f.project->defaultDays().size());
    // Weekday 2 was set to 7:00 to 9:00 at the top of the test, so equality here shows that the
    // default now comes from the saved file.
    EXPECT_EQ(f.rangesOf(f.panel->defaultCalendar()->defaultDay(2)), f.rangesOf(f.project->defaultDay(2)));
    f.panel->resetDefaultCalendarFile();
    EXPECT_FALSE(std::filesystem::exists(QXCalendarNode::userCalendarPath()));
    EXPECT_EQ(withoutUid(f.panel->calendarPicker().defaultCalendar()->standaloneCalendarData().string()),
              withoutUid(bundled));
}
