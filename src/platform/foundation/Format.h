#pragma once

#include <cstdarg>
#include <string>

namespace platform {

// printf-style formatting into a std::string, with no length limit.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args);

// The shortest decimal text that reads back to exactly the same value.
std::string shortestNumberText(double value);
std::string shortestNumberText(float value);

} // namespace platform
