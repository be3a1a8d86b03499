#pragma once

#include "platform/foundation/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class Timer;

// The main thread's queue of work: work performed after a delay, timers, and work run at the end of each
// pass. Nothing here waits for a person: tests and the application drive it with runUntilIdle() and
// runFor(). Work may be posted and cancelled from any thread; running is for the main thread only.
class RunLoop {
public:
    // The main thread's run loop; it lives until the process ends.
    static RunLoop& main();

    RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Replace the clock before scheduling anything: times already scheduled were read from the old clock.
    void setClock(std::shared_ptr<Clock> clock);
    std::shared_ptr<Clock> clock() const;
    double now() const;

    // Runs `work` on this loop `seconds` from now (0: in the current or next pass). `target` identifies the
    // requester for cancelPreviousPerformRequests and may be null.
    void performAfterDelay(const void* target, std::function<void()> work, double seconds);
    // Runs `work` once, at the end of the current or next pass.
    void performAtEndOfPass(const void* target, std::function<void()> work);
    // Drops every pending request of `target` made through the two calls above.
    void cancelPreviousPerformRequests(const void* target);
    // Schedules a timer to first fire one interval from now (see Timer::scheduledTimer).
    void addTimer(std::shared_ptr<Timer> timer);

    // One pass: runs everything that is due now, including work due now that is posted while running (a
    // repeating timer fires at most once per pass), then the end-of-pass work.
    void runUntilIdle();
    // Passes until `seconds` have gone by on the clock, firing work as it comes due; a manual clock jumps
    // from one due time to the next, the system clock waits.
    void runFor(double seconds);

private:
    struct Entry {
        uint64_t firstPass = 0;
        const void* target = nullptr;
        std::function<void()> work;
        std::shared_ptr<Timer> timer;
    };

    bool takeDueEntry(Entry& entry, double& fireTime);
    void schedule(double fireTime, Entry entry);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<Clock> m_clock;
    std::multimap<double, Entry> m_queue;
    std::vector<std::pair<const void*, std::function<void()>>> m_endOfPass;
    uint64_t m_pass = 0;
};

} // namespace platform
