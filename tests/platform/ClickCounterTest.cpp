/*
 * Replays sequences of presses and checks when a press continues the running click and when it
 * falls back to 1. Table rows go through counts(), which feeds them to one counter and gathers
 * what each press returns. A second test reads the count between presses. The interval and the
 * distance are handed over with each press.
 */
#include "platform/ui/ClickCounter.h"

#include <gtest/gtest.h>

#include <vector>

using platform::ClickCounter;
using platform::Point;

namespace {

struct Press {
    int64_t button;
    double time;
    Point at;
};

// Interval 0.4 s, distance 5 points.
std::vector<int64_t> counts(const std::vector<Press>& presses) {
    // A fresh counter for each sequence, so a row cannot continue the click of the row before it.
    ClickCounter counter;
    std::vector<int64_t> result;
    for (const Press& p : presses)
        result.push_back(counter.press(p.button, p.time, p.at, 0.4, 5));
    return result;
}

} // namespace

TEST(ClickCounterTest, APressContinuesTheClickOnlyForTheSameButtonSoonAndNear) {
    struct Case {
        const char* what;
        std::vector<Press> presses;
        std::vector<int64_t> expected;
    };
    // In doubles 10.4 - 10.0 comes out slightly above 0.4, so the second row fails if the counter
    // merely compares that difference with the interval.
    const Case cases[] = {
        {"double and triple", {{1, 10.0, {5, 5}}, {1, 10.2, {5, 5}}, {1, 10.4, {6, 4}}}, {1, 2, 3}},
        {"just within the interval", {{1, 10.0, {5, 5}}, {1, 10.4, {5, 5}}}, {1, 2}},
        {"just past the interval", {{1, 10.0, {5, 5}}, {1, 10.401, {5, 5}}}, {1, 1}},
        {"the interval counts from the last press", {{1, 10.0, {5, 5}}, {1, 10.3, {5, 5}}, {1, 10.6, {5, 5}}},
         {1, 2, 3}},
        {"another button starts anew", {{1, 10.0, {5, 5}}, {3, 10.1, {5, 5}}, {1, 10.2, {5, 5}}}, {1, 1, 1}},
        {"too far on one axis", {{1, 10.0, {5, 5}}, {1, 10.1, {5, 11}}}, {1, 1}},
        {"the distance counts from the first press", {{1, 10.0, {0, 0}}, {1, 10.1, {4, 0}}, {1, 10.2, {8, 0}}},
         {1, 2, 1}},
        // A time that goes back (another device's clock, a wrapped counter) starts anew.
        {"a time before the last press", {{1, 10.0, {5, 5}}, {1, 9.9, {5, 5}}}, {1, 1}},
        {"the first press is 1 at time 0", {{1, 0.0, {0, 0}}, {1, 0.1, {0, 0}}}, {1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(counts(c.presses), c.expected) << c.what;
}

TEST(ClickCounterTest, TheReleaseCarriesTheCountOfItsPress) {
    ClickCounter counter;
    EXPECT_EQ(counter.count(), 0);
    counter.press(1, 1.0, {0, 0}, 0.4, 5);
    EXPECT_EQ(counter.count(), 1);
    counter.press(1, 1.1, {0, 0}, 0.4, 5);
    EXPECT_EQ(counter.count(), 2);
}
