#pragma once

#include "core/CLObject.h"

class CLArray;
class CLNotification;
class CLNotificationCenter;

enum CLPostingStyle { CLPostWhenIdle = 1, CLPostASAP = 2, CLPostNow = 3 };

// A per-thread queue object; no queueing is provided.
class CLNotificationQueue : public CLObject {
public:
    static CLNotificationQueue* alloc();
    // The calling thread's queue.
    static CLNotificationQueue* defaultQueue();

    CLNotificationQueue* init() override;
    void dealloc() override;
    CLNotificationQueue* retain() override;
    CLNotificationQueue* autorelease() override;

    CLNotificationQueue* initWithNotificationCenter(CLNotificationCenter* center);
    void enqueueNotificationPostingStyle(CLNotification* notification, CLPostingStyle style);
    void enqueueNotificationPostingStyleCoalesceMaskForModes(CLNotification* notification, CLPostingStyle style,
                                                             unsigned coalesceMask, CLArray* modes);
    void dequeueNotificationsMatchingCoalesceMask(CLNotification* notification, unsigned coalesceMask);

private:
    CLNotificationQueue() = default;
};
