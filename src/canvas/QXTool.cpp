/*
 * Holds the state interaction tools share: the attached context, an active flag and an editing
 * flag. A change of context goes through setContext, which discards an active tool before
 * moveToContext swaps the observer registration. discardTool clears both flags, detaches the tool
 * and has the shared manager drop it if it is still current.
 */
#include "canvas/QXTool.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Event.h"

QXTool::QXTool(std::string name, std::shared_ptr<void> object) : m_name(std::move(name)), m_object(std::move(object)) {}

QXTool::~QXTool() {
    if (m_isEditing || m_context)
        platform::log("Tool " + m_name + " released while editing or attached");
}

void QXTool::setContext(QXLayoutContext* context) {
    if (context == m_context.get())
        return;
    if (m_isActive)
        discardTool();
    if (m_isEditing)
        endEditing();
    moveToContext(context);
}

void QXTool::moveToContext(QXLayoutContext* context) {
    if (context == m_context.get())
        return;
    if (m_context)
        m_context->removeObserver(this);
    contextWillChange();
    m_context = context ? context->shared_from_this() : nullptr;
    contextDidChange();
    // The aliasing pointer shares the tool's own reference count, so a shared_ptr must already own
    // the tool when it is attached.
    if (m_context)
        m_context->addObserver(std::shared_ptr<QXLayoutContextObserver>(shared_from_this(), this));
}

void QXTool::notifiedOfLayoutContextWillInvalidate(QXLayoutContext* /*context*/) {
    auto keep = shared_from_this();
    setContext(nullptr);
    discardTool();
}

bool QXTool::shouldBeActivateInContext(QXLayoutContext* context) {
    return !(context && context->documentNode() && context->documentNode()->isStyleTemplate());
}

bool QXTool::resignCurrentTool() {
    if (!commitTool())
        return false;
    discardTool();
    endEditing();
    return true;
}

void QXTool::discardEditing() {
    endEditing();
    discardTool();
}

bool QXTool::commitEditing() {
    if (!commitTool())
        return false;
    endEditing();
    return true;
}

bool QXTool::activateTool() {
    m_isActive = true;
    return true;
}

void QXTool::discardTool() {
    // The manager may hold the last other reference and drop it below; this one keeps the object
    // alive until the method returns.
    auto keep = shared_from_this();
    // Must be cleared before setContext, which discards a tool that is still active and would call
    // back into this method.
    m_isActive = false;
    if (m_isEditing)
        endEditing();
    setContext(nullptr);
    auto& manager = QXToolManager::sharedManager();
    if (manager.currentTool() == this)
        manager.discardCurrentTool();
}

bool QXTool::isNoEvent(const platform::Event& event) {
    return event.type() == platform::EventType::ApplicationDefined && !event.window();
}
