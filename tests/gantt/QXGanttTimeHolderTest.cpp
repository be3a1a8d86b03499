/*
 * Loads the chart's time scale from property lists, then zooms, fits and chooses tiers on the
 * result. Several tests start from a small valid dictionary, some of them damaging or extending
 * it, write it to a temporary plist and load it through the same call that reads the shipped
 * resource. The last test uses the built-in holder, which needs no file from the caller. Tests
 * that count change notifications register a local counter as observer for one holder and remove
 * it before the counter goes out of scope.
 */
#include "gantt/QXGanttTimeHolder.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyValue.h"
#include "project/HSTimeSpanTask.h"
#include "project/QXTaskHelper.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using platform::PropertyValue;

namespace {

// Labels get the ids L0, L1 and so on by position, and both default labels point at L0, so the
// list needs at least one entry for the section to load. The id also serves as UnitLabel.
PropertyValue::Dictionary unit(const std::string& id, const std::string& span, std::vector<std::string> labels,
                               const std::string& bottomTiers = "", const std::string& defBottomTier = "") {
    PropertyValue::Dictionary d{
        {"ID", id}, {"UnitLabel", id}, {"DefTopLabel", "L0"}, {"Span", span}, {"DefBottomLabel", "L0"}};
    // An empty tier argument leaves its key out of the section, which is how Hours ends up without
    // bottom tiers.
    if (!bottomTiers.empty())
        d["BottomTiers"] = bottomTiers;
    if (!defBottomTier.empty())
        d["DefBottomTier"] = defBottomTier;
    for (size_t i = 0; i < labels.size(); ++i)
        d["L" + std::to_string(i)] = labels[i];
    return d;
}

// Weeks over days (weeks 30 wide, days 20) and hours, zooming weeks/days then days/hours.
PropertyValue::Dictionary smallDefinition() {
    // Units are numbered from 0 without a gap because reading stops at the first missing number.
    // The middle field of a label line is a width to which the loader adds 6: 24 makes weeks 30
    // wide, 14 makes days and hours 20. Zoom and Fit lines name the top unit first, then the
    // bottom unit.
    PropertyValue::Dictionary root{
        {"Unit0", unit("Weeks", "1W", {"%W#24#W"}, "Days", "Days")},
        {"Unit1", unit("Days", "1D", {"%D#14#D"}, "Hours", "Hours")},
        {"Unit2", unit("Hours", "1H", {"%h#14#H"})},
        {"General", PropertyValue::Dictionary{{"DefaultTopUnit", "Weeks"},
                                              {"Zoom0", "Weeks#Days"},
                                              {"Zoom1", "Days#Hours"},
                                              {"Fit0", "Weeks#Days"},
                                              {"Fit1", "Days#Hours"}}},
    };
    return root;
}

struct Loaded {
    bool ok;
    std::string reason;
};

// Writes the dictionary to a real file first, so each test covers reading the plist as well as
// interpreting its sections.
Loaded load(QXGanttTimeHolder& holder, const PropertyValue::Dictionary& root) {
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("GanttTime.plist");
    // An ASSERT would not compile here, since it returns without a value and this function has to
    // return one.
    EXPECT_TRUE(PropertyValue(root).writeXMLPropertyListFile(path));
    platform::Error error;
    const bool ok = holder.loadFromFile(path, &error);
    return {ok, error.failureReason};
}

} // namespace

// Each case breaks a valid definition in one place, so the reported reason can come from that
// change alone. Weeks#Hours shows that pairing does not carry over: weeks pair with days and days
// with hours, yet weeks over hours is refused.
TEST(QXGanttTimeHolderTest, LoaderErrorsNameTheSectionAndTheMissingValue) {
    struct Case {
        const char* name;
        std::function<void(PropertyValue::Dictionary&)> damage;
        const char* reason;
    } cases[] = {
        {"unit label", [](auto& r) { r["Unit1"].mutableDictionary().erase("UnitLabel"); },
         "Section Unit1 is missing value for UnitLabel"},
        {"top label", [](auto& r) { r["Unit0"].mutableDictionary().erase("DefTopLabel"); },
         "Section Unit0 is missing value for DefTopLabel"},
        {"bottom label", [](auto& r) { r["Unit2"].mutableDictionary().erase("DefBottomLabel"); },
         "Section Unit2 is missing value for DefBottomLabel"},
        {"span", [](auto& r) { r["Unit1"].mutableDictionary().erase("Span"); },
         "Section Unit1 is missing value for Span"},
        {"no labels", [](auto& r) { r["Unit1"].mutableDictionary().erase("L0"); }, "Section Unit1 has no labels"},
        {"unknown top", [](auto& r) { r["General"].mutableDictionary()["Zoom1"] = "Decades#Hours"; },
         "Zoom section has unknown top tier on line : Zoom1"},
        {"unknown bottom", [](auto& r) { r["General"].mutableDictionary()["Fit0"] = "Weeks#Fortnights"; },
         "Zoom section has unknown bottom tier on line : Fit0"},
        {"two-field label", [](auto& r) { r["Unit0"].mutableDictionary()["L0"] = "%W#24"; },
         "Section Unit0 has a label line L0 without three fields"},
        {"one-field zoom", [](auto& r) { r["General"].mutableDictionary()["Zoom0"] = "Weeks"; },
         "Zoom section has a line without two tiers : Zoom0"},
        {"unpairable units", [](auto& r) { r["General"].mutableDictionary()["Zoom0"] = "Weeks#Hours"; },
         "Zoom section pairs tiers of different base units on line : Zoom0"},
    };
    // The root and the holder are made anew for each case, so one damage cannot leak into the
    // next. EXPECT lets the loop go on after a failure, and the streamed name tells which case it
    // was.
    for (const auto& c : cases) {
        auto root = smallDefinition();
        c.damage(root);
        QXGanttTimeHolder holder;
        auto result = load(holder, root);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
    }
    QXGanttTimeHolder holder;
    platform::Error error;
    EXPECT_FALSE(holder.loadFromFile("/nonexistent/GanttTime.plist", &error));
    EXPECT_NE(error.failureReason.find("not a readable property list"), std::string::npos);
}

// Separates three outcomes: a missing number ends the reading, a section without an ID is passed
// over, and an empty General section still lets the load succeed.
TEST(QXGanttTimeHolderTest, SectionsAreReadInOrderUntilTheFirstGapAndLabelsAreSixWider) {
    auto root = smallDefinition();
    root["Unit4"] = unit("Years", "1Y", {"%Y#30#Y"}); // after the gap at 3: never read
    root["Unit1"].mutableDictionary().erase("ID");    // skipped, reading goes on
    root["General"] = PropertyValue::Dictionary{};
    QXGanttTimeHolder holder;
    ASSERT_TRUE(load(holder, root).ok);
    std::vector<std::string> ids;
    // Unit1 lost its ID and Unit4 lies behind the gap, which leaves Unit0 and Unit2, in file
    // order.
    for (const auto& u : holder.unitList())
        ids.push_back(u->uid());
    EXPECT_EQ(ids, (std::vector<std::string>{"Weeks", "Hours"}));
    EXPECT_EQ(holder.unitWithId("Weeks")->labelForId("L0")->minWidth(), 30);
    // Days stays in the list although its own section was skipped: loading does not check that a
    // bottom tier id has a unit.
    EXPECT_EQ(holder.unitWithId("Weeks")->bottomTiersList(), std::vector<std::string>{"Days"});
    // A default top unit that is missing leaves no current labels.
    EXPECT_FALSE(holder.topTierLabel());
    EXPECT_FALSE(holder.zoomIn());
}

// Follows the current pair through both ends of the zoom list, then shows that a fit drops the
// pair, so the next zoom has to choose by scale.
TEST(QXGanttTimeHolderTest, ZoomWalksOnePairAtATimeAndFitStartsAfresh) {
    auto root = smallDefinition();
    auto& general = root["General"].mutableDictionary();
    general["DefaultTopUnit"] = "Weeks";
    QXGanttTimeHolder holder;
    ASSERT_TRUE(load(holder, root).ok);
    // The default top unit is Weeks, and its DefBottomTier supplies the bottom unit.
    ASSERT_EQ(holder.bottomUnit()->uid(), "Days");
    int posted = 0;
    // The counter's address is the observer's identity, needed again for the removal at the end,
    // because the handler holds a reference to this local variable.
    platform::NotificationCenter::defaultCenter().addObserver(&posted, QXGanttTimeHolderDidChangeNotification, &holder,
                                                              [&](const platform::Notification&) { ++posted; });

    // No zoom yet: the first pair finer than days per 20 points is days/hours.
    EXPECT_TRUE(holder.canZoomIn());
    EXPECT_TRUE(holder.zoomIn());
    EXPECT_EQ(holder.bottomUnit()->uid(), "Hours");
    EXPECT_EQ(holder.topUnit()->uid(), "Days");
    EXPECT_FALSE(holder.zoomIn()); // the last pair
    EXPECT_EQ(holder.bottomUnit()->uid(), "Hours");
    EXPECT_TRUE(holder.zoomOut());
    EXPECT_EQ(holder.bottomUnit()->uid(), "Days");
    EXPECT_FALSE(holder.zoomOut()); // the first pair
    // One step in and one step out were posted; the two refused steps at the ends of the list were
    // not.
    EXPECT_EQ(posted, 2);

    // Fit of 10 days into 300 points: days need 11 x 20 = 220, hours 241 x 20 = 4820.
    holder.setUnitsTopBottom(holder.zoomList()[1]->top(), holder.zoomList()[1]->bottom());
    // The scale was just set to days over hours, so ending on days proves that the fit changed it:
    // 220 points go into 300, 4820 do not.
    EXPECT_TRUE(holder.fitToScreenWidth(HSTimeSpanTask(10 * 86400.0), 300));
    EXPECT_EQ(holder.bottomUnit()->uid(), "Days");
    // No pair is current after a fit, although weeks over days is also the first line of the zoom
    // list.
    EXPECT_FALSE(holder.currentPair());
    // Too narrow for every candidate: nothing changes, still YES.
    EXPECT_TRUE(holder.fitToScreenWidth(HSTimeSpanTask(10 * 86400.0), 100));
    EXPECT_EQ(holder.bottomUnit()->uid(), "Days");
    // After the fit, zooming compares scales again: out from days finds nothing coarser than days in the list
    // but weeks/days itself, which is not coarser.
    EXPECT_FALSE(holder.canZoomOut());
    // Days at 20 points are 86400 / 20 = 4320 seconds per point, hours 3600 / 20 = 180, so
    // days/hours is the finer pair to zoom to.
    EXPECT_TRUE(holder.zoomIn());
    EXPECT_EQ(holder.bottomUnit()->uid(), "Hours");
    platform::NotificationCenter::defaultCenter().removeObserver(&posted);
}

// Starts from weeks over days and checks both what each call returns and whether it posts a
// change.
TEST(QXGanttTimeHolderTest, ChoosingTiers) {
    QXGanttTimeHolder holder;
    ASSERT_TRUE(load(holder, smallDefinition()).ok);
    int posted = 0;
    platform::NotificationCenter::defaultCenter().addObserver(&posted, QXGanttTimeHolderDidChangeNotification, &holder,
                                                              [&](const platform::Notification&) { ++posted; });
    // L0 is the only label of the day unit and already in use, so the call succeeds without a
    // notification.
    EXPECT_TRUE(holder.setBottomUnitBottomLabel("", "L0"));
    EXPECT_EQ(posted, 0);
    EXPECT_FALSE(holder.setBottomUnitBottomLabel("Decades", ""));
    EXPECT_FALSE(holder.setTopUnitTopLabel("Decades", ""));
    // A unit without a default bottom tier sets the top label alone and posts nothing.
    EXPECT_TRUE(holder.setTopUnitTopLabel("Hours", "L7"));
    // Hours has no label L7, so an unknown label, unlike an unknown unit, does not make the call
    // fail.
    EXPECT_EQ(holder.topUnit()->uid(), "Hours");
    EXPECT_EQ(holder.bottomUnit()->uid(), "Days");
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(holder.setTopUnitTopLabel("Weeks", ""));
    // Weeks has a default bottom tier, so this choice sets both tiers and is posted once.
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(holder.setUnitsTopBottom(nullptr, holder.bottomTierLabel()));
    platform::NotificationCenter::defaultCenter().removeObserver(&posted);
}

// Tests the data of the shipped resource for consistency between its units, beyond what a
// successful load already guarantees.
TEST(QXGanttTimeHolderTest, TheShippedDefinitionLoadsAndPairsOnlyUnitsOfOneBase) {
    const std::string path = platform::Bundle::main().pathForResource("GanttTime", "plist");
    ASSERT_FALSE(path.empty());
    QXGanttTimeHolder holder;
    platform::Error error;
    ASSERT_TRUE(holder.loadFromFile(path, &error)) << error.failureReason;
    ASSERT_TRUE(holder.unitWithId("Years"));
    // L5 and L24 are the labels that the test of the built-in scale below selects by id.
    ASSERT_TRUE(holder.unitWithId("Weeks") && holder.unitWithId("Weeks")->labelForId("L5"));
    ASSERT_TRUE(holder.unitWithId("Days") && holder.unitWithId("Days")->labelForId("L24"));
    EXPECT_EQ(holder.defaultTopUnit(), "Years");
    for (const auto& unit : holder.unitList()) {
        // Since loading keeps bottom tier ids unchecked, a misspelt id or a pair of unlike units
        // in the resource has to be caught here.
        for (const auto& bottom : unit->bottomTiersList()) {
            ASSERT_TRUE(holder.unitWithId(bottom)) << unit->uid() << " " << bottom;
            EXPECT_TRUE(QXGanttTimeHolder::canPairUnits(*unit, *holder.unitWithId(bottom))) << unit->uid() << bottom;
        }
        // A default bottom tier must be one of the unit's own bottom tiers, or choosing the unit
        // would set a pair it does not list.
        if (!unit->defBottomTier().empty()) {
            EXPECT_TRUE(unit->hasBottomTierForId(unit->defBottomTier())) << unit->uid();
        }
        // Every label formats without an unknown code.
        for (const auto& label : unit->labelList())
            EXPECT_NO_THROW(QXTaskHelper::formatTimeTimeMinTimeMaxFormat(
                HSDateTime::withYearsMonthDayHoursMinutesSeconds(2026, 3, 2, 14, 15, 0),
                HSDateTime::withYearsMonthDay(2026, 1, 1), HSDateTime::withYearsMonthDay(2027, 1, 1), label->format()))
                << unit->uid() << " " << label->uid();
    }
    // The zoom list runs from coarse to fine.
    ASSERT_GE(holder.zoomList().size(), 2u);
    // The comparison is strict, so neighbours of equal scale fail too. Counting starts at 1
    // because each pair is held against the one before it.
    for (size_t i = 1; i < holder.zoomList().size(); ++i)
        EXPECT_LT(QXGanttTimeHolder::secondsPerPixel(*holder.zoomList()[i]->bottom()),
                  QXGanttTimeHolder::secondsPerPixel(*holder.zoomList()[i - 1]->bottom()));
    EXPECT_FALSE(holder.fitToScreenList().empty());
}

TEST(QXGanttTimeHolderTest, TheBuiltInScaleHasTheDocumentDefaults) {
    auto holder = QXGanttTimeHolder::defaultTimeHolder();
    EXPECT_TRUE(holder->setTopUnitTopLabel("Weeks", "L5"));
    EXPECT_TRUE(holder->setBottomUnitBottomLabel("Days", "L24"));
    // The ids have to be checked as well, since setTopUnitTopLabel also returns true for a label
    // that the unit lacks.
    EXPECT_EQ(holder->topTierLabel()->uid(), "L5");
    EXPECT_EQ(holder->bottomTierLabel()->uid(), "L24");
    // Weeks over days must lie inside the zoom list, with a finer and a coarser pair to go to.
    EXPECT_TRUE(holder->canZoomIn());
    EXPECT_TRUE(holder->canZoomOut());
}
