#pragma once

#include "canvas/QXLayoutContextObserver.h"
#include "platform/ui/Responder.h"

#include <memory>
#include <string>

namespace platform {
class Event;
class TextView;
} // namespace platform

class QXLayoutContext;

// An interaction tool: it turns mouse and keyboard input on a document view into selection changes and edits of
// one object in one layout context. Tools are made by name through QXToolManager, which holds the one current
// tool of the application; a name with no registered kind makes a plain tool that only records its object.
//
// Life: made by the manager, attached to a context (setContext), given its object (setEditedObject), made
// current (becomeCurrentTool → activateTool), started with the event that caused it; it ends by discardTool,
// after committing (commitTool) when its gesture ends, another tool takes over (resignCurrentTool) or the
// window finalizes it. While it edits in place (beginEditing … endEditing) a save commits it first.
class QXTool : public platform::Responder,
               public QXLayoutContextObserver,
               public std::enable_shared_from_this<QXTool> {
public:
    explicit QXTool(std::string name, std::shared_ptr<void> object = nullptr);
    ~QXTool() override;
    QXTool(const QXTool&) = delete;
    QXTool& operator=(const QXTool&) = delete;

    const std::string& name() const { return m_name; }
    // The edited object as the base records it (what a plain tool was given).
    const std::shared_ptr<void>& object() const { return m_object; }

    bool isActive() const { return m_isActive; }
    virtual bool isEditing() const { return m_isEditing; }
    QXLayoutContext* context() const { return m_context.get(); }
    // Moves the tool to another context (null detaches): an active tool is discarded first.
    void setContext(QXLayoutContext* context);
    void notifiedOfLayoutContextWillInvalidate(QXLayoutContext* context) override;

    // What the tool edits; the manager reuses the current tool when class and object match.
    virtual std::shared_ptr<void> editedObject() const { return m_object; }
    virtual void setEditedObject(std::shared_ptr<void> object) { m_object = std::move(object); }
    // The field editor of tools that edit text in place.
    virtual platform::TextView* textView() const { return nullptr; }

    // False in a style-template document.
    virtual bool shouldBeActivateInContext(QXLayoutContext* context);
    virtual bool becomeCurrentTool() { return activateTool(); }
    // Commits, then discards; false (and nothing changed) when the commit fails.
    virtual bool resignCurrentTool();

    void beginEditing() { m_isEditing = true; }
    void endEditing() { m_isEditing = false; }
    void discardEditing();
    bool commitEditing();

    virtual void contextWillChange() {}
    virtual void contextDidChange() {}
    virtual bool activateTool();
    // True when the pending change is applied (or nothing must survive); a tool that answers false stays current.
    virtual bool commitTool() { return true; }
    // Inactive, detached and no longer current afterwards.
    virtual void discardTool();
    virtual void startWithEvent(const platform::Event& /*event*/) {}
    // True swallows an event fetched from the queue.
    virtual bool onNextEvent(const platform::Event& /*event*/) { return false; }
    // True consumes an event about to be dispatched.
    virtual bool onSendEvent(const platform::Event& /*event*/) { return false; }

    // Whether an event stands for "no event" (a tool activated by a command).
    static bool isNoEvent(const platform::Event& event);

protected:
    // Swaps the context (observers, contextWillChange/DidChange) without discarding an active tool.
    void moveToContext(QXLayoutContext* context);

private:
    std::string m_name;
    std::shared_ptr<void> m_object;
    std::shared_ptr<QXLayoutContext> m_context;
    bool m_isActive = false;
    bool m_isEditing = false;
};
