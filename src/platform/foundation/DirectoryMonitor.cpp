#include "platform/foundation/DirectoryMonitor.h"

#include "platform/foundation/RunLoop.h"

#include <gio/gio.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// One thread runs a GLib main loop on its own context for every monitor of the process.
class MonitorThread {
public:
    static MonitorThread& shared() {
        static MonitorThread* thread = new MonitorThread();
        return *thread;
    }
    // Runs the work on the monitor thread and waits for it.
    void runSync(std::function<void()> work) {
        struct Call {
            std::function<void()> work;
            std::mutex mutex;
            std::condition_variable done;
            bool finished = false;
        } call{std::move(work), {}, {}, false};
        g_main_context_invoke(
            m_context,
            [](gpointer data) -> gboolean {
                auto* c = static_cast<Call*>(data);
                c->work();
                std::lock_guard lock(c->mutex);
                c->finished = true;
                c->done.notify_all();
                return G_SOURCE_REMOVE;
            },
            &call);
        std::unique_lock lock(call.mutex);
        call.done.wait(lock, [&] { return call.finished; });
    }

private:
    MonitorThread() : m_context(g_main_context_new()), m_loop(g_main_loop_new(m_context, FALSE)) {
        std::thread([this] {
            g_main_context_push_thread_default(m_context);
            g_main_loop_run(m_loop);
        }).detach();
    }
    GMainContext* m_context;
    GMainLoop* m_loop;
};

} // namespace

struct DirectoryMonitor::State {
    std::function<void()> changed;
    GFileMonitor* monitor = nullptr;
    gulong handler = 0;
    std::atomic<bool> posted = false;
    std::atomic<bool> alive = true;
};

namespace {

void onChanged(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer data) {
    auto* weak = static_cast<std::weak_ptr<DirectoryMonitor::State>*>(data);
    auto state = weak->lock();
    if (!state || state->posted.exchange(true))
        return;
    // A burst of events becomes one call, a moment later, on the main thread.
    RunLoop::main().performAfterDelay(
        state.get(),
        [weak = *weak] {
            auto state = weak.lock();
            if (!state || !state->alive)
                return;
            state->posted = false;
            state->changed();
        },
        0.2);
}

} // namespace

std::shared_ptr<DirectoryMonitor> DirectoryMonitor::withPath(const std::string& path, std::function<void()> changed) {
    auto state = std::make_shared<State>();
    state->changed = std::move(changed);
    bool started = false;
    MonitorThread::shared().runSync([&] {
        GFile* file = g_file_new_for_path(path.c_str());
        state->monitor = g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
        g_object_unref(file);
        if (!state->monitor)
            return;
        auto* weak = new std::weak_ptr<State>(state);
        state->handler = g_signal_connect_data(
            state->monitor, "changed", G_CALLBACK(onChanged), weak,
            [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<State>*>(data); }, GConnectFlags(0));
        started = true;
    });
    if (!started)
        return nullptr;
    return std::shared_ptr<DirectoryMonitor>(new DirectoryMonitor(path, std::move(state)));
}

DirectoryMonitor::DirectoryMonitor(std::string path, std::shared_ptr<State> state)
    : m_path(std::move(path)), m_state(std::move(state)) {}

DirectoryMonitor::~DirectoryMonitor() {
    m_state->alive = false;
    RunLoop::main().cancelPreviousPerformRequests(m_state.get());
    GFileMonitor* monitor = m_state->monitor;
    MonitorThread::shared().runSync([monitor] {
        g_file_monitor_cancel(monitor);
        g_object_unref(monitor);
    });
}

} // namespace platform
