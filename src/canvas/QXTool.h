#pragma once

#include <memory>
#include <string>

namespace platform {
class Event;
}

class QXLayoutContext;

// An interaction tool: it edits one object (a node or a cell) in one layout context and takes over the mouse and
// keyboard from the event that started it until it ends. Tools are made by name through QXToolManager; a name
// with no registered kind makes a plain tool that only records what it was given.
class QXTool {
public:
    QXTool(std::string name, std::shared_ptr<void> object, QXLayoutContext* context)
        : m_name(std::move(name)), m_object(std::move(object)), m_context(context) {}
    virtual ~QXTool() = default;
    QXTool(const QXTool&) = delete;
    QXTool& operator=(const QXTool&) = delete;

    const std::string& name() const { return m_name; }
    const std::shared_ptr<void>& object() const { return m_object; }
    QXLayoutContext* context() const { return m_context; }

    virtual void start(const platform::Event& /*event*/) {}
    // True while the tool edits text.
    virtual bool isEditing() const { return false; }
    // Ends the tool, keeping what it changed when it can, discarding it otherwise.
    virtual void resign() {}

private:
    std::string m_name;
    std::shared_ptr<void> m_object;
    QXLayoutContext* m_context;
};
