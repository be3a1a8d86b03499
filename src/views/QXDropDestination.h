#pragma once

#include <cstdint>

namespace platform {
class DraggingInfo;
}

// A tool that takes the drag destination calls of the map view while a drag is over it.
class QXDropDestination {
public:
    virtual ~QXDropDestination() = default;
    virtual uint64_t draggingUpdated(platform::DraggingInfo& info) = 0;
    virtual bool performDragOperation(platform::DraggingInfo& info) = 0;
};
