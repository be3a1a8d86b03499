#pragma once

#include "platform/ui/Event.h"

#include <functional>
#include <map>
#include <string>

namespace platform {

class MenuItem;
class ToolbarItem;
class UserInterfaceItem;

// The base of everything that takes part in event and action routing. Event messages a responder does
// not handle go to its next responder. Actions are strings ("copy:"): a responder handles those it
// registered with setActionHandler, or overrides respondsToAction and performAction; it enables menu
// items, toolbar items and controls that send them through validateUserInterfaceItem.
class Responder {
public:
    Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    virtual ~Responder() = default;

    // A non-owning link: views link their superview, a window its window controller.
    Responder* nextResponder() const { return m_nextResponder; }
    void setNextResponder(Responder* responder) { m_nextResponder = responder; }

    virtual bool acceptsFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    virtual void mouseDown(const Event& event) { forward(&Responder::mouseDown, event); }
    virtual void mouseUp(const Event& event) { forward(&Responder::mouseUp, event); }
    virtual void mouseDragged(const Event& event) { forward(&Responder::mouseDragged, event); }
    virtual void mouseMoved(const Event& event) { forward(&Responder::mouseMoved, event); }
    virtual void mouseEntered(const Event& event) { forward(&Responder::mouseEntered, event); }
    virtual void mouseExited(const Event& event) { forward(&Responder::mouseExited, event); }
    virtual void rightMouseDown(const Event& event) { forward(&Responder::rightMouseDown, event); }
    virtual void rightMouseUp(const Event& event) { forward(&Responder::rightMouseUp, event); }
    virtual void rightMouseDragged(const Event& event) { forward(&Responder::rightMouseDragged, event); }
    virtual void otherMouseDown(const Event& event) { forward(&Responder::otherMouseDown, event); }
    virtual void otherMouseUp(const Event& event) { forward(&Responder::otherMouseUp, event); }
    virtual void otherMouseDragged(const Event& event) { forward(&Responder::otherMouseDragged, event); }
    virtual void scrollWheel(const Event& event) { forward(&Responder::scrollWheel, event); }
    virtual void magnifyWithEvent(const Event& event) { forward(&Responder::magnifyWithEvent, event); }
    virtual void keyDown(const Event& event) { forward(&Responder::keyDown, event); }
    virtual void keyUp(const Event& event) { forward(&Responder::keyUp, event); }
    virtual void flagsChanged(const Event& event) { forward(&Responder::flagsChanged, event); }
    virtual void cursorUpdate(const Event& event) { forward(&Responder::cursorUpdate, event); }
    // Key equivalents reach views before the key view; true when handled.
    virtual bool performKeyEquivalent(const Event&) { return false; }

    // Actions by name. performAction returns false when the responder does not handle the action.
    using ActionHandler = std::function<void(UserInterfaceItem* sender)>;
    void setActionHandler(const std::string& action, ActionHandler handler);
    virtual bool respondsToAction(const std::string& action) const;
    virtual bool performAction(const std::string& action, UserInterfaceItem* sender);
    // Performs the action here or along the next responders; false when none handles it.
    bool tryToPerform(const std::string& action, UserInterfaceItem* sender);

    // Whether an item sending one of this responder's actions is enabled; true unless overridden.
    virtual bool validateUserInterfaceItem(const UserInterfaceItem& item);
    // Menu items validate here first (by default through validateUserInterfaceItem).
    virtual bool validateMenuItem(MenuItem& item);
    // Toolbar items likewise.
    virtual bool validateToolbarItem(ToolbarItem& item);

    // Events that reach the end of the chain.
    virtual void noResponderFor(const Event&) {}

private:
    void forward(void (Responder::*message)(const Event&), const Event& event);

    Responder* m_nextResponder = nullptr;
    std::map<std::string, ActionHandler> m_actions;
};

} // namespace platform
