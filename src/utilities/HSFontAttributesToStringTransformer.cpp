#include "utilities/HSFontAttributesToStringTransformer.h"

#include "platform/foundation/Format.h"
#include "platform/graphics/Font.h"
#include "platform/text/FontDescriptor.h"

#include <array>
#include <charconv>

namespace {

// A number as its shortest text ("12", "12.5"); a text stays as it is.
std::string numberText(const platform::PropertyValue& number) {
    if (number.isString())
        return number.stringValue();
    if (!number.isReal())
        return platform::format("%lld", static_cast<long long>(number.integerValue()));
    return platform::shortestNumberText(number.realValue());
}

} // namespace

platform::PropertyValue
HSFontAttributesToStringTransformer::transformedValue(const platform::PropertyValue& value) const {
    const platform::PropertyValue* name = value.find(platform::FontNameAttribute);
    if (!name || !name->isString())
        return {};
    auto font = platform::Font::withName(name->stringValue(), 12);
    std::string displayName = font ? font->displayName() : name->stringValue();
    return displayName + " - " + numberText(value[platform::FontSizeAttribute]);
}
