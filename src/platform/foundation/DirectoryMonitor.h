#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Watches one folder (its entries, not below) through GIO's file monitor and calls the handler on the main run
// loop, once per burst of changes. The monitors run on a GLib main context of their own thread, so they work
// with and without a windowing backend. Watching stops when the monitor goes.
class DirectoryMonitor {
public:
    static std::shared_ptr<DirectoryMonitor> withPath(const std::string& path, std::function<void()> changed);
    ~DirectoryMonitor();
    DirectoryMonitor(const DirectoryMonitor&) = delete;
    DirectoryMonitor& operator=(const DirectoryMonitor&) = delete;

    const std::string& path() const { return m_path; }

    struct State;

private:
    DirectoryMonitor(std::string path, std::shared_ptr<State> state);
    std::string m_path;
    std::shared_ptr<State> m_state;
};

} // namespace platform
