#pragma once

#include "canvas/QXTool.h"
#include "platform/ui/Application.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

// The one place that starts interaction tools by name: the views register a maker per tool name, the canvas
// cells, views and windows ask for a tool with the object it edits. At most one tool is current in the
// application; the application offers it every event and action first (installEventHooks).
class QXToolManager : public platform::EventInterceptor {
public:
    using Maker = std::function<std::shared_ptr<QXTool>(std::shared_ptr<void> object, QXLayoutContext* context)>;
    // The layout context of the active window controller, for activations that name none.
    using ContextProvider = std::function<QXLayoutContext*()>;

    static QXToolManager& sharedManager();

    void registerTool(const std::string& name, Maker maker);
    bool hasToolNamed(const std::string& name) const { return m_makers.count(name) != 0; }
    static void setActiveContextProvider(ContextProvider provider);

    QXTool* currentTool() const { return m_current.get(); }
    // The current tool when it has that name and edits that object; otherwise a new tool attached to the
    // context, given the object, made current and started with the event (none for a default Event). Null when
    // no context can be found for a registered tool, when the tool refuses the context, or when the current
    // tool refuses to resign.
    QXTool* activateToolNamed(const std::string& name, std::shared_ptr<void> object, QXLayoutContext* context,
                              const platform::Event& event);
    QXTool* activateToolNamed(const std::string& name, QXLayoutContext* context, const platform::Event& event) {
        return activateToolNamed(name, nullptr, context, event);
    }
    // Asks the current tool to resign (beeping and failing when it refuses), then the new one to become current.
    bool makeCurrentTool(const std::shared_ptr<QXTool>& tool);
    bool commitCurrentTool();
    // Forgets the current tool, then asks it to resign, discarding it when it refuses.
    void discardCurrentTool();
    // Commits, then discards the current tool; sent before the window changes branches.
    void finalizeCurrentTool();

    // Makes the application offer events and actions to the current tool first.
    void installEventHooks();
    bool onNextEvent(const platform::Event& event) override;
    bool onSendEvent(const platform::Event& event) override;
    platform::Responder* targetForAction(const std::string& action) override;

private:
    std::map<std::string, Maker> m_makers;
    std::shared_ptr<QXTool> m_current;
};
