#pragma once

#include "project/HSTimeSpanTask.h"

#include <memory>

// The engine's span. A value made from a shared span object keeps sharing it, so += changes that
// object; copies hold a copy of the other value's span.
class CTimeSpanTask {
public:
    CTimeSpanTask() : m_span(std::make_shared<HSTimeSpanTask>()) {}
    // Keeps the span object itself; none becomes a new span of 0 seconds.
    explicit CTimeSpanTask(std::shared_ptr<HSTimeSpanTask> span)
        : m_span(span ? std::move(span) : std::make_shared<HSTimeSpanTask>()) {}
    explicit CTimeSpanTask(double seconds) : m_span(std::make_shared<HSTimeSpanTask>(seconds)) {}
    CTimeSpanTask(int64_t days, int64_t hours, int64_t minutes, int64_t seconds)
        : m_span(std::make_shared<HSTimeSpanTask>(days, hours, minutes, seconds)) {}
    CTimeSpanTask(const CTimeSpanTask& other) : m_span(std::make_shared<HSTimeSpanTask>(*other.m_span)) {}
    CTimeSpanTask& operator=(const CTimeSpanTask& other) {
        if (this != &other)
            m_span = std::make_shared<HSTimeSpanTask>(*other.m_span);
        return *this;
    }

    CTimeSpanTask& operator+=(const CTimeSpanTask& other) {
        m_span->addTimeSpan(*other.m_span);
        return *this;
    }
    operator double() const { return m_span->duration(); }
    const std::shared_ptr<HSTimeSpanTask>& getHSTimeSpanTask() const { return m_span; }

private:
    std::shared_ptr<HSTimeSpanTask> m_span;
};
