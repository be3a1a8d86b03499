/*
 * Routes events and named actions along the chain of next responders. Events travel one link at a
 * time through forward, while tryToPerform walks the chain itself and stops at the first responder
 * that claims the action.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/MenuItem.h"
#include "platform/ui/ToolbarItem.h"

namespace platform {

void Responder::forward(void (Responder::*message)(const Event&), const Event& event) {
    if (m_nextResponder)
        (m_nextResponder->*message)(event);
    else
        noResponderFor(event);
}

void Responder::setActionHandler(const std::string& action, ActionHandler handler) {
    if (handler)
        m_actions[action] = std::move(handler);
    else
        m_actions.erase(action);
}

bool Responder::respondsToAction(const std::string& action) const {
    return m_actions.count(action) != 0;
}

bool Responder::performAction(const std::string& action, UserInterfaceItem* sender) {
    auto it = m_actions.find(action);
    if (it == m_actions.end())
        return false;
    // A copy: the handler may replace itself.
    ActionHandler handler = it->second;
    handler(sender);
    return true;
}

bool Responder::tryToPerform(const std::string& action, UserInterfaceItem* sender) {
    for (Responder* responder = this; responder; responder = responder->nextResponder()) {
        // The search ends here even if performAction returns false.
        if (responder->respondsToAction(action))
            return responder->performAction(action, sender);
    }
    return false;
}

bool Responder::validateUserInterfaceItem(const UserInterfaceItem&) {
    return true;
}

bool Responder::validateMenuItem(MenuItem& item) {
    return validateUserInterfaceItem(item);
}

bool Responder::validateToolbarItem(ToolbarItem& item) {
    return validateUserInterfaceItem(item);
}

} // namespace platform
