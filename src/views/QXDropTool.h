#pragma once

#include "canvas/QXTool.h"
#include "views/QXDropDestination.h"

#include <memory>

class QXMapDropHandler;

// Takes a drag over the map view: the branch under the pointer shows its drop zones, and the drop lands by
// zone as one undo step (QXMapDropHandler). The tool ends with the drop.
class QXDropTool : public QXTool, public QXDropDestination {
public:
    QXDropTool();
    ~QXDropTool() override;

    bool activateTool() override;
    void discardTool() override;
    uint64_t draggingUpdated(platform::DraggingInfo& info) override;
    bool performDragOperation(platform::DraggingInfo& info) override;

private:
    std::unique_ptr<QXMapDropHandler> m_handler;
};
