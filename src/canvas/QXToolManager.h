#pragma once

#include "canvas/QXTool.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

// The one place that starts interaction tools by name: the windows register a maker per tool name, the canvas
// cells ask for a tool with the object it edits. At most one tool is current.
class QXToolManager {
public:
    using Maker = std::function<std::unique_ptr<QXTool>(std::shared_ptr<void> object, QXLayoutContext* context)>;

    static QXToolManager& sharedManager();

    void registerTool(const std::string& name, Maker maker);
    QXTool* currentTool() const { return m_current.get(); }
    // Keeps the current tool when it has that name and object; otherwise makes one, makes it current and starts
    // it with the event.
    QXTool* activateToolNamed(const std::string& name, std::shared_ptr<void> object, QXLayoutContext* context,
                              const platform::Event& event);
    void discardCurrentTool();

private:
    std::map<std::string, Maker> m_makers;
    std::unique_ptr<QXTool> m_current;
};
