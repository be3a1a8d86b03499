#include "views/QXDropTool.h"

#include "canvas/QXMapDropHandler.h"
#include "platform/ui/DraggingInfo.h"

QXDropTool::QXDropTool() : QXTool("QXDropTool") {}

QXDropTool::~QXDropTool() = default;

bool QXDropTool::activateTool() {
    if (!context())
        return false;
    m_handler = std::make_unique<QXMapDropHandler>(context());
    return QXTool::activateTool();
}

void QXDropTool::discardTool() {
    if (m_handler)
        m_handler->draggingExited();
    m_handler.reset();
    QXTool::discardTool();
}

uint64_t QXDropTool::draggingUpdated(platform::DraggingInfo& info) {
    return m_handler ? m_handler->draggingUpdated(info) : platform::DragOperationNone;
}

bool QXDropTool::performDragOperation(platform::DraggingInfo& info) {
    if (!m_handler)
        return false;
    auto keep = shared_from_this();
    const bool done = m_handler->performDragOperation(info);
    discardTool();
    return done;
}
