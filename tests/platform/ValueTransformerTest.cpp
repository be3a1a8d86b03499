#include "platform/foundation/ValueTransformer.h"

#include "platform/foundation/Exception.h"

#include <algorithm>
#include <gtest/gtest.h>

using platform::PropertyValue;
using platform::ValueTransformer;

namespace {

class Doubling : public ValueTransformer {
public:
    bool allowsReverseTransformation() const override { return true; }
    PropertyValue transformedValue(const PropertyValue& value) const override { return value.integerValue() * 2; }
    PropertyValue reverseTransformedValue(const PropertyValue& value) const override {
        return value.integerValue() / 2;
    }
};

} // namespace

TEST(ValueTransformer, BaseAndReverse) {
    ValueTransformer identity;
    EXPECT_EQ(identity.transformedValueClass(), ValueTransformer::ValueClass::Object);
    EXPECT_FALSE(identity.allowsReverseTransformation());
    EXPECT_EQ(identity.transformedValue("text"), PropertyValue("text"));
    EXPECT_THROW(identity.reverseTransformedValue(1), platform::InternalInconsistencyException);

    Doubling doubling;
    const ValueTransformer& base = doubling;
    EXPECT_EQ(base.transformedValue(21), PropertyValue(42));
    EXPECT_EQ(base.reverseTransformedValue(42), PropertyValue(21));
}

TEST(ValueTransformer, RegistryByName) {
    EXPECT_EQ(ValueTransformer::valueTransformerForName("TestDoubling"), nullptr);
    auto doubling = std::make_shared<Doubling>();
    ValueTransformer::setValueTransformerForName(doubling, "TestDoubling");
    EXPECT_EQ(ValueTransformer::valueTransformerForName("TestDoubling"), doubling);
    EXPECT_EQ(ValueTransformer::valueTransformerForName("testdoubling"), nullptr);

    auto replacement = std::make_shared<Doubling>();
    ValueTransformer::setValueTransformerForName(replacement, "TestDoubling");
    EXPECT_EQ(ValueTransformer::valueTransformerForName("TestDoubling"), replacement);
    auto names = ValueTransformer::valueTransformerNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "TestDoubling"), names.end());

    ValueTransformer::setValueTransformerForName(nullptr, "TestDoubling");
    EXPECT_EQ(ValueTransformer::valueTransformerForName("TestDoubling"), nullptr);
}
