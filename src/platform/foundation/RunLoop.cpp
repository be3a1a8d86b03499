#include "platform/foundation/RunLoop.h"

#include "platform/foundation/Timer.h"

#include <algorithm>
#include <cmath>

namespace platform {

RunLoop& RunLoop::main() {
    // Never destroyed, so objects that cancel their requests while the process ends find it still there.
    static RunLoop* loop = new RunLoop;
    return *loop;
}

RunLoop::RunLoop() : m_clock(Clock::system()) {}

void RunLoop::setClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(m_mutex);
    m_clock = clock ? std::move(clock) : Clock::system();
}

std::shared_ptr<Clock> RunLoop::clock() const {
    std::lock_guard lock(m_mutex);
    return m_clock;
}

double RunLoop::now() const {
    return clock()->now();
}

void RunLoop::schedule(double fireTime, Entry entry) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.emplace(fireTime, std::move(entry));
    }
    m_wake.notify_all();
}

void RunLoop::performAfterDelay(const void* target, std::function<void()> work, double seconds) {
    Entry entry;
    entry.target = target;
    entry.work = std::move(work);
    schedule(now() + std::max(0.0, std::isnan(seconds) ? 0.0 : seconds), std::move(entry));
}

void RunLoop::performAtEndOfPass(const void* target, std::function<void()> work) {
    {
        std::lock_guard lock(m_mutex);
        m_endOfPass.emplace_back(target, std::move(work));
    }
    m_wake.notify_all();
}

void RunLoop::cancelPreviousPerformRequests(const void* target) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_queue, [&](const auto& item) { return !item.second.timer && item.second.target == target; });
    std::erase_if(m_endOfPass, [&](const auto& item) { return item.first == target; });
}

void RunLoop::addTimer(std::shared_ptr<Timer> timer) {
    Entry entry;
    double interval = timer->timeInterval();
    entry.timer = std::move(timer);
    schedule(now() + interval, std::move(entry));
}

bool RunLoop::takeDueEntry(Entry& entry, double& fireTime) {
    std::lock_guard lock(m_mutex);
    double current = m_clock->now();
    for (auto it = m_queue.begin(); it != m_queue.end() && it->first <= current; ++it) {
        if (it->second.firstPass > m_pass)
            continue;
        fireTime = it->first;
        entry = std::move(it->second);
        m_queue.erase(it);
        return true;
    }
    return false;
}

void RunLoop::runUntilIdle() {
    {
        std::lock_guard lock(m_mutex);
        ++m_pass;
    }
    double fireTime = 0;
    for (;;) {
        // A fresh entry each time: the work done last goes out of scope here, outside the lock, so what it
        // held (perhaps the last reference to a document) may schedule or cancel work as it is destroyed.
        Entry entry;
        if (!takeDueEntry(entry, fireTime))
            break;
        if (!entry.timer) {
            entry.work();
            continue;
        }
        std::shared_ptr<Timer> timer = std::move(entry.timer);
        timer->fire();
        if (!timer->isValid())
            continue;
        // The next firing after now, skipping those that were missed.
        double interval = timer->timeInterval();
        double current = now();
        double next = fireTime + interval;
        if (next <= current)
            next = fireTime + interval * (std::floor((current - fireTime) / interval) + 1);
        Entry again;
        again.timer = std::move(timer);
        again.firstPass = m_pass + 1;
        schedule(next, std::move(again));
    }

    std::vector<std::pair<const void*, std::function<void()>>> endOfPass;
    {
        std::lock_guard lock(m_mutex);
        endOfPass.swap(m_endOfPass);
    }
    for (auto& [target, work] : endOfPass)
        work();
}

void RunLoop::runFor(double seconds) {
    double end = now() + std::max(0.0, seconds);
    for (;;) {
        runUntilIdle();
        std::unique_lock lock(m_mutex);
        std::shared_ptr<Clock> clock = m_clock;
        double current = clock->now();
        if (current >= end)
            return;
        double deadline = end;
        if (!m_queue.empty())
            deadline = std::min(deadline, std::max(current, m_queue.begin()->first));
        if (!m_endOfPass.empty())
            deadline = current;
        clock->waitUntil(deadline, lock, m_wake);
    }
}

} // namespace platform
