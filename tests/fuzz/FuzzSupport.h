#pragma once

#include "platform/foundation/Log.h"

#include <string>

namespace fuzz {

// Readers log what they refuse; under the fuzzer that is noise.
inline void silenceLog() {
    static const bool silenced = [] {
        platform::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)silenced;
}

} // namespace fuzz
