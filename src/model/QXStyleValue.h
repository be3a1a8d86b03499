#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/graphics/Color.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

// One value of a style: a number (kept in the width it was made from), text, a colour or a geometry value.
// The style node defines when two values count as equal.
using QXStyleValue = std::variant<bool, int32_t, int64_t, float, std::string, platform::Color, platform::Point,
                                  platform::Size, platform::Rect>;

// A style's own values by key ("branch.line.color").
using QXStyleAttributes = std::map<std::string, QXStyleValue, std::less<>>;

// The style attributes that a node carries while it is outside a document: for each sheet that kept a style
// for it (a layout name, ".document" or ".shared"), that style's attributes.
using QXSavedStyleAttributes = std::map<std::string, QXStyleAttributes>;
