#include "utilities/HSRangedValue.h"

#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

namespace {
using Records = std::vector<std::tuple<int, int, float>>;

Records records(const HSRangedValue& v) {
    Records out;
    for (const auto& r : v.records())
        out.emplace_back(r.start, r.end, r.value);
    return out;
}

HSRangedValue make(const Records& rs) {
    HSRangedValue v;
    for (auto [s, e, value] : rs)
        v.setValue(value, s, e - s);
    return v;
}
} // namespace

TEST(HSRangedValue, NewContourIsEmpty) {
    HSRangedValue v;
    EXPECT_EQ(v.valuesCount(), 0u);
    EXPECT_EQ(v.minOffset(), 0);
    EXPECT_EQ(v.maxOffset(), 0);
    EXPECT_EQ(v.minValue(), 0);
    EXPECT_EQ(v.maxValue(), 0);
    float value = -1;
    int32_t length = 7;
    EXPECT_FALSE(v.getValueAtOffset(value, 3, length));
    EXPECT_EQ(length, 7);
    EXPECT_FALSE(v.getMaxValue(value, 0, 10));
    EXPECT_EQ(value, -1);
}

TEST(HSRangedValue, AssignmentSplitsTrimsAndReplaces) {
    struct Case {
        Records before;
        float value;
        int offset, length;
        Records after;
        float minVal, maxVal;
    } cases[] = {
        {{{0, 8, 4}, {12, 20, 6}}, 1, 5, 10, {{0, 5, 4}, {5, 15, 1}, {15, 20, 6}}, 1, 6},
        {{{0, 10, 9}}, 2, 0, 10, {{0, 10, 2}}, 2, 2},                      // replaced: extremes recomputed
        {{{0, 10, 5}}, 7, 3, 2, {{0, 3, 5}, {3, 5, 7}, {5, 10, 5}}, 5, 7}, // split around
        {{{0, 2, 1}, {3, 4, 2}, {5, 6, 3}}, 0, 0, 10, {{0, 10, 0}}, 0, 0}, // covers all
        {{{10, 20, 1}}, 3, 0, 5, {{0, 5, 3}, {10, 20, 1}}, 1, 3},          // before, in a gap
        {{{0, 5, 1}}, 4, 5, 5, {{0, 5, 1}, {5, 10, 4}}, 1, 4},             // appended
    };
    for (const auto& c : cases) {
        HSRangedValue v = make(c.before);
        v.setValue(c.value, c.offset, c.length);
        EXPECT_EQ(records(v), c.after) << c.value;
        EXPECT_EQ(v.minValue(), c.minVal) << c.value;
        EXPECT_EQ(v.maxValue(), c.maxVal) << c.value;
    }
    HSRangedValue v;
    try {
        v.setValue(1, 0, 0);
        FAIL();
    } catch (const platform::InternalInconsistencyException& e) {
        EXPECT_EQ(e.reason(), "Invalid parameter not satisfying: len > 0");
    }
}

TEST(HSRangedValue, RaisingAndLowering) {
    HSRangedValue v;
    v.setMaxValue(5, 0, 10);
    EXPECT_EQ(records(v), (Records{{0, 10, 5}}));
    v.setMaxValue(3, 2, 4);
    EXPECT_EQ(records(v), (Records{{0, 10, 5}}));
    v.setMaxValue(8, 2, 4);
    EXPECT_EQ(records(v), (Records{{0, 2, 5}, {2, 6, 8}, {6, 10, 5}}));

    HSRangedValue gap = make({{0, 2, 5}, {6, 8, 5}});
    gap.setMinValue(9, 0, 8); // fills the gap only
    EXPECT_EQ(records(gap), (Records{{0, 2, 5}, {2, 6, 9}, {6, 8, 5}}));
    // Lowered record piece by record piece; equal neighbours are not merged.
    gap.setMinValue(1, 1, 6);
    EXPECT_EQ(records(gap), (Records{{0, 1, 5}, {1, 2, 1}, {2, 6, 1}, {6, 7, 1}, {7, 8, 5}}));
    gap.setMinValue(0, 3, 0); // an empty range changes nothing
    EXPECT_EQ(gap.valuesCount(), 5u);

    HSRangedValue merged = make({{0, 4, 1}});
    merged.setMaxValues(make({{2, 6, 3}}), 10, 2);
    EXPECT_EQ(records(merged), (Records{{0, 4, 1}, {12, 16, 5}}));
    merged.setMaxValues(merged); // itself: nothing changes
    EXPECT_EQ(merged.valuesCount(), 2u);
}

TEST(HSRangedValue, Lookups) {
    HSRangedValue v = make({{0, 4, 1}, {10, 12, 7}, {12, 15, 3}});
    float value = 0;
    int32_t length = 100;
    EXPECT_TRUE(v.getValueAtOffset(value, 2, length));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(length, 2);
    length = 100;
    EXPECT_FALSE(v.getValueAtOffset(value, 5, length));
    EXPECT_EQ(length, 5);
    length = 100;
    EXPECT_FALSE(v.getValueAtOffset(value, 20, length));
    EXPECT_EQ(length, 100);

    EXPECT_TRUE(v.getMaxValue(value, 2, 12));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(v.getMinValue(value, 11, 4));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(v.getMaxValue(value, 5, 10)); // starts in a gap
}

TEST(HSRangedValue, NonOverlappingDistance) {
    // No shared offset: the sum of the spans.
    HSRangedValue below = make({{0, 5, 2}, {5, 10, 6}});
    HSRangedValue above = make({{20, 25, 1}, {25, 30, 4}});
    EXPECT_EQ(below.calcNonOverlappingDistanceWithValuesAbove(&above, 0), 7);
    // Where A is at its minimum (1) and S at its maximum (6) the contours touch.
    EXPECT_EQ(below.calcNonOverlappingDistanceWithValuesAbove(&above, 15), 0);
    // A 1 over S 2 gives (1 - 1) + (6 - 2) = 4, A 4 over S 6 gives (4 - 1) + (6 - 6) = 3.
    EXPECT_EQ(below.calcNonOverlappingDistanceWithValuesAbove(&above, 20), 3);
    // Only A 4 over S 2: (4 - 1) + (6 - 2) = 7.
    EXPECT_EQ(below.calcNonOverlappingDistanceWithValuesAbove(&above, 25), 7);
    HSRangedValue flat = make({{0, 5, 2}});
    EXPECT_EQ(flat.calcNonOverlappingDistanceWithValuesAbove(&flat, 0), 0); // no span
    EXPECT_THROW(below.calcNonOverlappingDistanceWithValuesAbove(nullptr, 0), platform::InternalInconsistencyException);
}

TEST(HSRangedValue, IncrementCleanAndDescription) {
    HSRangedValue v = make({{0, 10, 5}, {10, 12, 7}});
    EXPECT_EQ(v.description(), "2 [0 12] (5 7) | 0 10 5 | 10 12 7");
    HSRangedValue w = make({{0, 1, 1}, {1, 2, 3}});
    w.increment(2);
    EXPECT_EQ(records(w), (Records{{0, 1, 3}, {1, 2, 5}}));
    EXPECT_EQ(w.minValue(), 3);
    EXPECT_EQ(w.maxValue(), 5);
    w.clean();
    EXPECT_EQ(w.description(), "0 [0 0] (0 0)");
    EXPECT_EQ(w.maxValue(), 0);
}
