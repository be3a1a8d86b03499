#include "canvas/QXToolManager.h"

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

} // namespace

QXToolManager& QXToolManager::sharedManager() {
    static QXToolManager manager;
    return manager;
}

void QXToolManager::registerTool(const std::string& name, Maker maker) {
    m_makers[name] = std::move(maker);
}

QXTool* QXToolManager::activateToolNamed(const std::string& name, std::shared_ptr<void> object,
                                         QXLayoutContext* context, const platform::Event& event) {
    if (m_current && m_current->name() == name && m_current->object() == object)
        return m_current.get();
    discardCurrentTool();
    auto it = m_makers.find(name);
    std::unique_ptr<QXTool> tool = it != m_makers.end() ? it->second(object, context) : nullptr;
    if (!tool)
        tool = std::make_unique<QXTool>(name, std::move(object), context);
    m_current = std::move(tool);
    m_current->start(event);
    return m_current.get();
}

void QXToolManager::discardCurrentTool() {
    if (auto tool = std::move(m_current))
        tool->resign();
}
