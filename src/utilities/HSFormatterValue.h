#pragma once

#include "utilities/HSDateTime.h"

#include <cstdint>
#include <string>
#include <variant>

// The object value that a formatter writes as text and reads back: none, a text, an integer or
// floating number, or a date.
using HSFormatterValue = std::variant<std::monostate, std::string, int64_t, double, HSDateTime>;
