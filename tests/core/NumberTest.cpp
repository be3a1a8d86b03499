#include "CoreTestSupport.h"

#include "core/CLNumber.h"
#include "core/CLString.h"
#include "core/CLValue.h"

#include <cstdint>
#include <cstring>

namespace {

class NumberTest : public CoreTest {};

std::string text(CLString* string) {
    return string->UTF8String();
}

} // namespace

TEST_F(NumberTest, AccessorsAcrossTypes) {
    struct Case {
        CLNumber* number;
        char type;
        int intValue;
        unsigned unsignedIntValue;
        long longValue;
        long long longLongValue;
        char charValue;
        bool boolValue;
        const char* stringValue;
        const char* description;
    };
    const Case cases[] = {
        {CLNumber::numberWithInt(-1), 'i', -1, 4294967295u, -1, -1, -1, true, "-1", "-1"},
        {CLNumber::numberWithUnsignedLongLong(UINT64_MAX), 'Q', -1, 4294967295u, -1L, -1, -1, true,
         "18446744073709551615", "-1"},
        {CLNumber::numberWithLongLong(5000000000LL), 'q', 705032704, 705032704u, 705032704L, 5000000000LL, 0, true,
         "5000000000", "705032704"},
        {CLNumber::numberWithDouble(2.5), 'd', 2, 2u, 2, 2, 2, true, "2.5", "2"},
        {CLNumber::numberWithDouble(-0.5), 'd', 0, 0u, 0, 0, 0, false, "-0.5", "0"},
        {CLNumber::numberWithDouble(0.6), 'd', 1, 1u, 1, 1, 0, true, "0.6", "1"},
        {CLNumber::numberWithBool(true), 'B', 1, 1u, 1, 1, 1, true, "1", "1"},
        {CLNumber::numberWithChar(65), 'c', 65, 65u, 65, 65, 65, true, "A", "65"},
        {CLNumber::numberWithUnsignedShort(65535), 'S', 65535, 65535u, 65535, 65535, -1, true, "65535", "65535"},
        {CLNumber::numberWithShort(-2), 's', -2, 4294967294u, -2, -2, -2, true, "-2", "-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stringValue);
        CLNumber* n = c.number;
        EXPECT_EQ(*n->objCType(), c.type);
        EXPECT_EQ(n->intValue(), c.intValue);
        EXPECT_EQ(n->unsignedIntValue(), c.unsignedIntValue);
        EXPECT_EQ(n->longValue(), c.longValue);
        EXPECT_EQ(n->longLongValue(), c.longLongValue);
        EXPECT_EQ(n->charValue(), c.charValue);
        EXPECT_EQ(n->boolValue(), c.boolValue);
        EXPECT_EQ(text(n->stringValue()), c.stringValue);
        EXPECT_EQ(text(n->description()), c.description);
    }
    EXPECT_EQ(text(CLNumber::numberWithDouble(1e20)->stringValue()), "1e+20");
    EXPECT_EQ(CLNumber::numberWithUnsignedLong(4294967296UL + 7)->unsignedLongValue(), 7ul);
    EXPECT_NEAR(CLNumber::numberWithUnsignedLongLong(UINT64_MAX)->doubleValue(), 1.8446744073709552e19, 1e5);
}

TEST_F(NumberTest, GetValueWritesTheTypesWidth) {
    uint8_t bytes[8];
    memset(bytes, 0xAA, sizeof(bytes));
    CLNumber::numberWithBool(true)->getValue(bytes);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0xAA);
    float f = 0;
    CLNumber* tenth = CLNumber::numberWithFloat(0.1f);
    tenth->getValue(&f);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(tenth->doubleValue(), static_cast<double>(0.1f));
    EXPECT_NE(tenth->doubleValue(), 0.1);
    int64_t wide = 0;
    CLNumber::numberWithLong(-3)->getValue(&wide);
    EXPECT_EQ(wide, -3);
}

TEST_F(NumberTest, ComparisonIsNumericButIdentityStays) {
    CLNumber* three = CLNumber::numberWithInt(3);
    CLNumber* threePointZero = CLNumber::numberWithDouble(3.0);
    EXPECT_EQ(three->compare(threePointZero), CLOrderedSame);
    EXPECT_TRUE(three->isEqualToNumber(threePointZero));
    EXPECT_EQ(three->compare(CLNumber::numberWithInt(4)), CLOrderedAscending);
    EXPECT_EQ(three->compare(CLNumber::numberWithInt(2)), CLOrderedDescending);
    EXPECT_FALSE(three->isEqual(CLNumber::numberWithInt(3)));
    EXPECT_EQ(three->copy(), three);
    three->release();
}

TEST_F(NumberTest, PlaceholderAndValues) {
    EXPECT_EQ(CLNumber::alloc(), CLNumber::alloc());
    EXPECT_EQ(CLNumber::alloc()->init(), nullptr);
    CLNumber* number = CLNumber::numberWithInt(1);
    EXPECT_EQ(raisedText([&] { number->initWithInt(2); }), invalidArgument("_isPlaceholderNumber()"));
    EXPECT_EQ(printFormatForCType('Q'), 'u');
    EXPECT_EQ(printFormatForCType('f'), 'g');
    EXPECT_EQ(printFormatForCType('x'), 'i');
    int value = 5;
    CLValue* boxed = CLValue::valueWithBytesObjCType(&value, "i");
    EXPECT_STREQ(boxed->objCType(), "i");
    EXPECT_STREQ(boxed->description()->UTF8String(), "i");
    EXPECT_TRUE(isAssertion(raisedText([&] { boxed->getValue(&value); }), "Not implemented"));
}
