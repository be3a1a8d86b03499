#pragma once

#include "core/CLObject.h"
#include "core/cl_string.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <pthread.h>

class CLMutableArray;
class CLMutableDictionary;
class CLNotificationCenter;
class CLNotificationQueue;

using CLThreadFunction = int64_t (*)(void*);

// A thread that runs a plain function or a selector on a target, and the per-thread state of the
// library: the autorelease-pool stack, a notification centre and queue, a dictionary and a name.
class CLThread : public CLObject {
public:
    static CLThread* alloc();
    static CLThread* currentThread();
    static CLThread* mainThread();
    static CLThread* detachNewThreadWithTargetSelector(CLObject* target, CLSelector selector, CLObject* argument);
    static CLThread* detachNewThreadWithFunction(CLThreadFunction function, void* argument);

    void dealloc() override;
    ~CLThread() override;

    virtual CLThread* initWithFunction(CLThreadFunction function, void* argument);
    virtual CLThread* initWithTargetSelector(CLObject* target, CLSelector selector, CLObject* argument);
    virtual void start();
    virtual bool isRunning();
    virtual CLMutableArray* autoreleasePools();
    virtual CLNotificationCenter* notificationCenter();
    virtual CLNotificationQueue* notificationQueue();
    virtual CLMutableDictionary* threadDictionary();
    virtual CLString* name();
    virtual void setName(cl_string name);

    // The body's result: -1 after an exception or with nothing to run.
    int64_t result() const { return _result.load(std::memory_order_acquire); }
    // Waits until the started thread has ended, its body's last release included; returns at once when it was
    // never started, was joined before, or is the calling thread. The caller holds the object. A thread nobody
    // joins is detached when its object goes.
    void join();

private:
    struct StartRecord {
        CLThread* thread = nullptr;
        CLThreadFunction function = nullptr;
        void* functionArgument = nullptr;
        CLObject* target = nullptr;
        CLSelector selector = nullptr;
        CLObject* argument = nullptr;
    };

    CLThread() = default;
    static void* _body(void* record);
    static CLThread* _adoptCallingThread(bool running);

    StartRecord _start;
    std::atomic<bool> _running = false;
    std::atomic<int64_t> _result = -1;
    pthread_t _handle = 0;
    // A started thread not yet joined or detached.
    bool _joinable = false;
    std::mutex _handleLock;
    CLString* _name = nullptr;
    CLMutableArray* _pools = nullptr;
    CLNotificationCenter* _notificationCenter = nullptr;
    CLNotificationQueue* _notificationQueue = nullptr;
    CLMutableDictionary* _dictionary = nullptr;
};

// Sleeps whole seconds first, then the rest as microseconds.
void CLSleep(int32_t milliseconds);
pthread_t CLThreadSelf();
pthread_t CLThreadMain();
