/*
 * Keeps the single current tool and moves it through activation, replacement and discard.
 * activateToolNamed finds a context, reuses or makes a tool, attaches it and hands it to
 * makeCurrentTool, which first gets the old tool to resign. Events and actions from the
 * application are passed to whichever tool is current. Tools can end themselves during these
 * calls, so methods hold a local shared pointer and look at the current tool again afterwards.
 */
#include "canvas/QXToolManager.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "model/QXToolActivation.h"
#include "platform/ui/Event.h"

namespace {

// A branch's fix for a missing attachment starts the attachments tool here.
const bool toolActivationInstalled = [] {
    QXSetToolActivation([](const std::string& name, std::shared_ptr<void> object) {
        QXToolManager::sharedManager().activateToolNamed(name, std::move(object), nullptr, platform::Event());
    });
    return true;
}();

QXToolManager::ContextProvider& contextProvider() {
    // Constructed on first use, so the provider can be set even while other static objects are
    // still being initialized.
    static QXToolManager::ContextProvider provider;
    return provider;
}

} // namespace

QXToolManager& QXToolManager::sharedManager() {
    static QXToolManager manager;
    return manager;
}

void QXToolManager::registerTool(const std::string& name, Maker maker) {
    m_makers[name] = std::move(maker);
}

void QXToolManager::setActiveContextProvider(ContextProvider provider) {
    contextProvider() = std::move(provider);
}

QXTool* QXToolManager::activateToolNamed(const std::string& name, std::shared_ptr<void> object,
                                         QXLayoutContext* context, const platform::Event& event) {
    if (!context && contextProvider())
        context = contextProvider()();
    auto it = m_makers.find(name);
    const bool registered = it != m_makers.end();
    if (registered && !context)
        return nullptr;
    // A reused tool is returned as it is: it is neither attached to the given context nor started
    // with the event.
    if (m_current && m_current->name() == name && m_current->editedObject() == object)
        return m_current.get();
    if (context && context->view())
        context->view()->makeFirstResponder();
    std::shared_ptr<QXTool> tool = registered ? it->second(object, context) : nullptr;
    if (!tool)
        tool = std::make_shared<QXTool>(name);
    // Asked before the current tool is touched, so a refusal here leaves that tool in place.
    if (!tool->shouldBeActivateInContext(context))
        return nullptr;
    tool->setContext(context);
    if (object)
        tool->setEditedObject(object);
    if (!makeCurrentTool(tool)) {
        tool->setContext(nullptr);
        tool->setEditedObject(nullptr);
        return nullptr;
    }
    if (!QXTool::isNoEvent(event))
        tool->startWithEvent(event);
    // Starting with the event may already have ended or replaced the tool, in which case the
    // caller gets null.
    return m_current == tool ? tool.get() : nullptr;
}

bool QXToolManager::makeCurrentTool(const std::shared_ptr<QXTool>& tool) {
    if (m_current && m_current != tool) {
        auto old = m_current;
        if (!old->resignCurrentTool()) {
            platform::Application::shared().beep();
            return false;
        }
        // The base resignation already empties the slot through discardTool; this covers a tool
        // that resigns without doing so.
        if (m_current == old)
            m_current.reset();
    }
    if (!tool || !tool->becomeCurrentTool())
        return false;
    m_current = tool;
    return true;
}

bool QXToolManager::commitCurrentTool() {
    auto tool = m_current;
    return tool ? tool->commitTool() : true;
}

void QXToolManager::discardCurrentTool() {
    // The slot is emptied before the tool resigns. Its discardTool then no longer finds itself
    // current and does not call back here.
    auto tool = std::move(m_current);
    m_current.reset();
    if (tool && !tool->resignCurrentTool())
        tool->discardTool();
}

void QXToolManager::finalizeCurrentTool() {
    if (!m_current)
        return;
    // The result is not needed: discardCurrentTool asks for a commit again through
    // resignCurrentTool and discards the tool if that is refused.
    commitCurrentTool();
    discardCurrentTool();
}

void QXToolManager::installEventHooks() {
    platform::Application::shared().setEventInterceptor(this);
}

bool QXToolManager::onNextEvent(const platform::Event& event) {
    auto tool = m_current;
    return tool && tool->onNextEvent(event);
}

bool QXToolManager::onSendEvent(const platform::Event& event) {
    auto tool = m_current;
    return tool && tool->onSendEvent(event);
}

platform::Responder* QXToolManager::targetForAction(const std::string& action) {
    return m_current && m_current->respondsToAction(action) ? m_current.get() : nullptr;
}
