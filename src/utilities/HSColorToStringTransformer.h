#pragma once

#include "platform/graphics/Color.h"

#include <optional>
#include <string>

// Turns colour text into colours and back, for bindings.
class HSColorToStringTransformer {
public:
    static bool allowsReverseTransformation() { return true; }

    // The colour of the text; black for no text or text that is no colour.
    platform::Color transformedValue(const std::optional<std::string>& value) const;
    // The text of the colour; none for no colour.
    std::optional<std::string> reverseTransformedValue(const std::optional<platform::Color>& value) const;
};
