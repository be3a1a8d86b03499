#include "GanttTestSupport.h"

#include "gantt/QXGanttTierCell.h"
#include "gantt/QXGanttTimeHolder.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/ui/View.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

using platform::Rect;

TEST(QXGanttTierHolderCellTest, TheReferenceTierSetsTheScale) {
    GanttFixture f;
    f.addTask("A", at(2, 8), 8);
    f.attach();
    auto* tiers = f.view->tierHolder();
    auto* holder = tiers->timeHolder();
    // Weeks labelled 30 wide over days labelled 20 wide: days are the reference, a week is 140 points.
    ASSERT_EQ(holder->unitWithId("Weeks")->labelForId("L1")->minWidth(), 30);
    ASSERT_EQ(holder->unitWithId("Days")->labelForId("L24")->minWidth(), 20);
    holder->setUnitsTopBottom(holder->unitWithId("Weeks")->labelForId("L1"),
                              holder->unitWithId("Days")->labelForId("L24"));
    EXPECT_EQ(tiers->baseUnit(), "D");
    EXPECT_DOUBLE_EQ(tiers->pixelsPerSecond(), 20.0 / 86400);
    const HSDateTime monday = at(2);
    EXPECT_DOUBLE_EQ(tiers->positionForTimeReferenceTime(at(9), monday), 140);

    // Months 60 wide over weeks 10 wide: the months are the reference, a month 60 points and a week 14.
    auto* months = holder->addUnit("M60", "Months", "1M", "W10", "W10", "L0", "L0");
    holder->addLabel(months, "L0", "%M1", "Jan", 60);
    auto* weeks = holder->addUnit("W10", "Weeks", "1W", "", "", "L0", "L0");
    holder->addLabel(weeks, "L0", "%W", "5", 10);
    holder->setUnitsTopBottom(months->labelForId("L0"), weeks->labelForId("L0"));
    EXPECT_DOUBLE_EQ(tiers->pixelsPerUnit(), 2);
    EXPECT_DOUBLE_EQ(tiers->positionForTimeReferenceTime(at(1, 0, 0, 4), at(2)), 60);
    EXPECT_DOUBLE_EQ(tiers->positionForTimeReferenceTime(at(9), at(2)), 14);

    // Hours over quarter hours count in minutes.
    ASSERT_TRUE(holder->setTopUnitTopLabel("Hours", ""));
    EXPECT_EQ(tiers->baseUnit(), "MIN");
    EXPECT_EQ(tiers->timeSpan(), "15MIN");

    // Positions from the start, and one second added before truncating an x back to a time.
    EXPECT_EQ(tiers->positionForTime(*tiers->startTime()), 0);
    EXPECT_EQ(tiers->timeForX(0)->baseSeconds(), tiers->startTime()->baseSeconds() + 1);
    EXPECT_DOUBLE_EQ(tiers->timeIntervalForPixels(0), 1);
}

TEST(QXGanttTierHolderCellTest, AFreshTierHolderNeverHasAZeroScale) {
    GanttFixture f;
    f.attach();
    auto made = std::make_shared<QXGanttTierHolderCell>(f.view->layoutContext());
    auto& cell = *made;
    EXPECT_EQ(cell.pixelsPerSecond(), 1.0);
    EXPECT_EQ(cell.baseUnit(), "D");
    EXPECT_NO_THROW(cell.timeForX(10));
    // A label without width cannot stop the axis.
    auto* holder = cell.timeHolder();
    auto* unit = holder->addUnit("Flat", "Flat", "1D", "", "", "L0", "L0");
    holder->addLabel(unit, "L0", "%D", "", -6);
    holder->setUnitsTopBottom(unit->labelForId("L0"), unit->labelForId("L0"));
    EXPECT_GT(cell.pixelsPerSecond(), 0);
    cell.invalidate();
}

TEST(QXGanttTierHolderCellTest, WorkingTimeAnswersAreCachedUntilTheScaleChanges) {
    GanttFixture f;
    f.addTask("A", at(2, 8), 8);
    f.attach();
    auto* tiers = f.view->tierHolder();
    const HSTimeSpanTask day(86400.0);
    EXPECT_TRUE(tiers->hasWorkingTimeSpan(at(11), day));
    EXPECT_FALSE(tiers->hasWorkingTimeSpan(at(14), day)); // Saturday
    // Changing the calendar without a message to the chart: the cached answer stays.
    f.document->removeFromObservers(f.view.get());
    f.project->addDayForDate(at(11))->setWorkingTimes({});
    EXPECT_TRUE(tiers->hasWorkingTimeSpan(at(11), day));
    // A new scale asks the calendar again.
    tiers->updateFromTimeHolder();
    EXPECT_FALSE(tiers->hasWorkingTimeSpan(at(11), day));
}

TEST(QXGanttTierHolderCellTest, TiersAndTheirCells) {
    GanttFixture f;
    f.addTask("A", at(2, 8), 8);
    f.attach();
    auto* tiers = f.view->tierHolder();
    ASSERT_EQ(tiers->tierCount(), 2u);
    EXPECT_EQ(tiers->cellSizeForBounds({}), (platform::Size{double(tiers->tierWidth()), 28}));
    auto* top = tiers->tierAtIndex(0);
    auto* bottom = tiers->tierAtIndex(1);
    EXPECT_EQ(top->uid(), "tier1");
    EXPECT_EQ(top->alignment(), 0u);
    EXPECT_EQ(bottom->alignment(), 2u);
    EXPECT_EQ(top->unitTimeSpan(), "1W");
    EXPECT_EQ(bottom->unitTimeSpan(), "1D");
    EXPECT_EQ(bottom->formatString(), "%D");
    for (auto [size, font] : {std::pair{17.0, 11.0}, {18.0, 13.0}}) {
        bottom->setBaseFontSize(size);
        EXPECT_EQ(bottom->tierFontSize(), font);
    }
    // A cell cut by the left edge keeps its label readable.
    EXPECT_EQ(QXGanttTierCell::labelRectForCell({-30, 0, 80, 14}), (Rect{1, 0, 48, 14}));
    EXPECT_EQ(QXGanttTierCell::labelRectForCell({100, 0, 21, 14}), (Rect{101, 0, 19, 14}));
    // The maximum time ignores dates outside the task years.
    const auto kept = bottom->maxTime();
    bottom->setMaxTime(HSDateTime::withYearsMonthDay(2050, 1, 1));
    EXPECT_EQ(bottom->maxTime()->baseSeconds(), kept->baseSeconds());
}

TEST(QXGanttTierHolderCellTest, AnUnflippedHeaderDrawsTheTopTierAboveTheBottomTier) {
    GanttFixture f;
    f.addTask("A", at(2, 8), 8);
    f.attach();
    auto* tiers = f.view->tierHolder();
    // Mark the tiers apart: the top tier's working fill red, the bottom tier's blue.
    f.view->style()->setDocumentGanttTier1WorkColor1(platform::Color::rgb(1, 0, 0));
    f.view->style()->setDocumentGanttTier2WorkColor1(platform::Color::rgb(0, 0, 1));
    f.view->reloadData();
    for (bool flipped : {false, true}) {
        auto bitmap = platform::BitmapImageRep::make(300, 28);
        {
            auto graphics = platform::Graphics::withBitmap(bitmap, flipped);
            platform::Graphics::CurrentScope scope(*graphics);
            tiers->drawWithFrameInView({0, 0, 300, 28}, nullptr);
        }
        // Row 0 is the top of the picture. The week's label sits at its start, Tuesday's day label in its middle.
        const int week = int(std::nearbyint(tiers->positionForTime(at(8)))) + 5;
        const int tuesday = int(std::nearbyint(tiers->positionForTime(at(3)))) + 3;
        auto topPixel = bitmap->colorAtPixel(week, 4);
        auto bottomPixel = bitmap->colorAtPixel(tuesday, 22);
        EXPECT_GT(topPixel.redComponent(), 0.9) << flipped;
        EXPECT_GT(bottomPixel.blueComponent(), 0.9) << flipped;
        EXPECT_LT(bottomPixel.redComponent(), 0.1) << flipped;
    }
}

TEST(QXGanttTierHolderCellTest, AMissingDefinitionGivesAClearErrorAndTheBuiltInScale) {
    GanttFixture f;
    f.addTask("A", at(2, 8), 8);
    testsupport::TemporaryFolder empty;
    const std::string resources = platform::Bundle::main().resourcePath();
    platform::Bundle::main().setResourcePath(empty.path().string());
    testsupport::LogCapture log;
    f.attach();
    platform::Bundle::main().setResourcePath(resources);
    auto* tiers = f.view->tierHolder();
    ASSERT_TRUE(tiers);
    ASSERT_TRUE(tiers->loadError());
    EXPECT_EQ(tiers->loadError()->failureReason, "The time scale definition \"GanttTime.plist\" is missing.");
    EXPECT_TRUE(log.contains("built-in time scale"));
    // The chart still shows weeks over days, as the document style asks.
    ASSERT_TRUE(f.view->isReloaded());
    EXPECT_EQ(f.view->timeHolder()->bottomUnit()->uid(), "Days");
    EXPECT_EQ(f.view->timeHolder()->topUnit()->uid(), "Weeks");
    EXPECT_DOUBLE_EQ(tiers->pixelsPerSecond(), 20.0 / 86400);
}

// The strip-image path draws what the direct path draws, rendering each 256-point strip once: a later change of
// colour does not reach strips already cached.
TEST(QXGanttTierHolderCellTest, TheStripImagePathDrawsWhatTheDirectPathDrawsFromItsCache) {
    GanttFixture f;
    f.addTask("A", at(2, 8), 8);
    f.attach();
    auto* tier = f.view->tierHolder()->tierAtIndex(1);
    ASSERT_TRUE(tier);
    {
        QXGanttTierCell fresh(nullptr, nullptr);
        EXPECT_THROW(fresh.cachedIndexesForRange(0, 10), platform::InternalInconsistencyException);
        EXPECT_THROW(fresh.cacheObjectAtIndex(0), platform::InternalInconsistencyException);
    }
    const int width = 700, height = 14;
    auto visible = std::make_shared<platform::View>(Rect{0, 0, double(width), double(height)});
    auto draw = [&](bool strips) {
        auto bitmap = platform::BitmapImageRep::make(width, height);
        auto graphics = platform::Graphics::withBitmap(bitmap, true);
        platform::Graphics::CurrentScope scope(*graphics);
        const Rect frame{0, 0, double(width), double(height)};
        strips ? tier->drawWithFrame2InView(frame, visible.get()) : tier->drawWithFrameInView(frame, nullptr);
        return bitmap;
    };
    const auto direct = draw(false), strips = draw(true);
    int differing = 0;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const auto a = direct->colorAtPixel(x, y), b = strips->colorAtPixel(x, y);
            differing += std::abs(a.redComponent() - b.redComponent()) + std::abs(a.greenComponent() - b.greenComponent()) +
                             std::abs(a.blueComponent() - b.blueComponent()) >
                         0.15;
        }
    EXPECT_LT(differing, width * height / 100) << "the strips differ from the direct drawing";
    // Three strips cover 700 points; each was rendered and kept.
    EXPECT_EQ(tier->cachedIndexesForRange(0, 700), (std::pair<int64_t, int64_t>{0, 2}));
    for (int64_t i = 0; i < 3; ++i)
        EXPECT_TRUE(tier->cacheObjectAtIndex(i)) << i;
    EXPECT_FALSE(tier->cacheObjectAtIndex(3));
    tier->setCacheObjectForIndex(*tier->cacheObjectAtIndex(0), 9);
    EXPECT_FALSE(tier->cacheObjectAtIndex(9));
    // Drawn again after a change of colour: the cached strips, not the new colour.
    const auto before = draw(true)->colorAtPixel(width / 2, height / 2);
    tier->setBackgroundColorWork1(platform::Color::rgb(1, 0, 0));
    tier->setBackgroundColorNoWork1(platform::Color::rgb(1, 0, 0));
    const auto after = draw(true)->colorAtPixel(width / 2, height / 2);
    EXPECT_EQ(before, after);
    EXPECT_GT(draw(false)->colorAtPixel(width / 2, height / 2).redComponent(), 0.9);
}
