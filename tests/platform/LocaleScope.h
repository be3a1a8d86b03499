#pragma once

#include "platform/foundation/Locale.h"

#include <string>

namespace testsupport {

// Makes `identifier` the current locale while this lives; English (United States) afterwards.
class LocaleScope {
public:
    explicit LocaleScope(const std::string& identifier) { platform::Locale::setCurrent(identifier); }
    ~LocaleScope() { platform::Locale::setCurrent("en_US"); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;
};

} // namespace testsupport
