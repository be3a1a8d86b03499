#pragma once

#include <functional>
#include <string>

namespace platform {

// Diagnostics: one line to standard error, or to a sink that tests install to read what was logged.
void log(const std::string& line);
void logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string&)>;
// Replaces the sink; an empty sink restores standard error. Returns the previous sink.
LogSink setLogSink(LogSink sink);

} // namespace platform
