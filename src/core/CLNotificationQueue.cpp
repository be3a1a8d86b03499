#include "core/CLNotificationQueue.h"

#include "core/CLAssertionHandler.h"
#include "core/CLThread.h"

CLNotificationQueue* CLNotificationQueue::alloc() {
    return new CLNotificationQueue();
}

CLNotificationQueue* CLNotificationQueue::defaultQueue() {
    return CLThread::currentThread()->notificationQueue();
}

CLNotificationQueue* CLNotificationQueue::init() {
    CLObject::init();
    return this;
}

void CLNotificationQueue::dealloc() {
    CLObject::dealloc();
}

CLNotificationQueue* CLNotificationQueue::retain() {
    return static_cast<CLNotificationQueue*>(CLObject::retain());
}

CLNotificationQueue* CLNotificationQueue::autorelease() {
    return static_cast<CLNotificationQueue*>(CLObject::autorelease());
}

CLNotificationQueue* CLNotificationQueue::initWithNotificationCenter(CLNotificationCenter*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

void CLNotificationQueue::enqueueNotificationPostingStyle(CLNotification*, CLPostingStyle) {
    CL_NOT_IMPLEMENTED();
}

void CLNotificationQueue::enqueueNotificationPostingStyleCoalesceMaskForModes(CLNotification*, CLPostingStyle, unsigned,
                                                                              CLArray*) {
    CL_NOT_IMPLEMENTED();
}

void CLNotificationQueue::dequeueNotificationsMatchingCoalesceMask(CLNotification*, unsigned) {
    CL_NOT_IMPLEMENTED();
}
