#include "platform/foundation/ManualClock.h"

namespace platform {

void ManualClock::waitUntil(double deadline, std::unique_lock<std::mutex>&, std::condition_variable&) {
    if (deadline > m_now.load())
        m_now.store(deadline);
}

} // namespace platform
