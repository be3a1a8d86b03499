#pragma once

#include "platform/foundation/Error.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform {
class Responder;
}

class HSProgressPanel;
class QXDocumentNode;
class QXLayoutContext;

// A native package read, and its map laid out for the layout the document shows, on a worker thread while the
// program stays live: a panel shows the work with a Cancel button once it lasts, and when the worker is done
// `finished` runs on the main thread, which makes the document (or opens the file the usual way when it is no
// native package). Going away waits for the worker.
class QXBackgroundOpening : public std::enable_shared_from_this<QXBackgroundOpening> {
public:
    using Finished = std::function<void(QXBackgroundOpening&)>;
    // Starts reading the file at the absolute `path` and shows the panel.
    static std::shared_ptr<QXBackgroundOpening> start(const std::string& path, Finished finished);
    ~QXBackgroundOpening();
    QXBackgroundOpening(const QXBackgroundOpening&) = delete;
    QXBackgroundOpening& operator=(const QXBackgroundOpening&) = delete;

    const std::string& path() const { return m_path; }
    // Cancel drops the result: the panel goes at once, the worker ends in its own time.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // Once finished: whether the file was a native package, and its node or why there is none.
    bool isNative() const { return m_native; }
    std::shared_ptr<QXDocumentNode> takeNode() { return std::move(m_node); }
    // The node's map laid out (QXLayoutContext::createLaidOut), for QXDocument::withReadNode; none when the
    // document shows no map or its layout failed.
    std::shared_ptr<QXLayoutContext> takeLaidOutContext() { return std::move(m_laidOut); }
    const platform::Error& error() const { return m_error; }
    HSProgressPanel& panel() { return *m_panel; }

private:
    // Seconds the read may take before the panel shows.
    static constexpr double PanelDelay = 0.5;
    QXBackgroundOpening(std::string path, Finished finished);
    // On the worker: the map of the read node laid out for the layout its window shows first.
    void layOutMap();
    void showPanel();
    void closePanel();

    std::string m_path;
    Finished m_finished;
    std::unique_ptr<HSProgressPanel> m_panel;
    std::shared_ptr<platform::Responder> m_receiver;
    std::atomic<bool> m_cancelled{false};
    // Written by the worker before it posts its end to the main thread, read there after.
    bool m_native = false;
    std::shared_ptr<QXDocumentNode> m_node;
    std::shared_ptr<QXLayoutContext> m_laidOut;
    platform::Error m_error;
    bool m_done = false; // main thread: the worker's end was received
    std::thread m_worker;
};
