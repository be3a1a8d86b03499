#include "core/CLThread.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLLog.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNotificationCenter.h"
#include "core/CLNotificationQueue.h"
#include "core/CLString.h"
#include "core/cl_exception.h"

#include <ctime>
#include <exception>
#include <unistd.h>

namespace {

// The thread that ran the program's static initialisation.
const pthread_t _main_thread_id = pthread_self();

// The CLThread registered for the calling thread.
thread_local CLThread* _context = nullptr;

// Releases the object adopted for a thread the library did not start when that thread ends.
struct AdoptedThread {
    CLThread* thread = nullptr;
    ~AdoptedThread() {
        if (thread)
            thread->release();
    }
};
thread_local AdoptedThread _adopted;

CLThread* _mainThreadObject = nullptr;

} // namespace

void CLSleep(int32_t milliseconds) {
    if (milliseconds > 999)
        sleep(static_cast<unsigned>(milliseconds / 1000));
    usleep(static_cast<useconds_t>(milliseconds % 1000) * 1000);
}

pthread_t CLThreadSelf() {
    return pthread_self();
}

pthread_t CLThreadMain() {
    return _main_thread_id;
}

CLThread* CLThread::alloc() {
    return new CLThread();
}

CLThread* CLThread::currentThread() {
    if (pthread_equal(pthread_self(), _main_thread_id))
        return mainThread();
    if (_context)
        return _context;
    return _adoptCallingThread(false);
}

CLThread* CLThread::mainThread() {
    if (_context)
        return _context;
    if (!pthread_equal(pthread_self(), _main_thread_id))
        return nullptr;
    // Kept for the process.
    _mainThreadObject = _adoptCallingThread(true);
    _mainThreadObject->setName("MainThread");
    return _mainThreadObject;
}

CLThread* CLThread::_adoptCallingThread(bool running) {
    CLThread* thread = static_cast<CLThread*>(CLThread::alloc()->init());
    thread->_handle = pthread_self();
    thread->_running = running;
    _context = thread;
    if (!running)
        _adopted.thread = thread;
    return thread;
}

CLThread* CLThread::detachNewThreadWithTargetSelector(CLObject* target, CLSelector selector, CLObject* argument) {
    CLThread* thread = CLThread::alloc()->initWithTargetSelector(target, selector, argument);
    thread->start();
    return static_cast<CLThread*>(thread->autorelease());
}

CLThread* CLThread::detachNewThreadWithFunction(CLThreadFunction function, void* argument) {
    CLThread* thread = CLThread::alloc()->initWithFunction(function, argument);
    thread->start();
    return static_cast<CLThread*>(thread->autorelease());
}

CLThread::~CLThread() = default;

void CLThread::dealloc() {
    {
        // Unjoined: the system frees the thread when it ends (it may be the calling thread, ending now).
        std::lock_guard<std::mutex> guard(_handleLock);
        if (_joinable)
            pthread_detach(_handle);
        _joinable = false;
    }
    CLRelease(_start.target);
    CLRelease(_start.argument);
    CLRelease(_dictionary);
    CLRelease(_notificationCenter);
    CLRelease(_notificationQueue);
    CLRelease(_name);
    CLRelease(_pools);
    CLObject::dealloc();
}

CLThread* CLThread::initWithFunction(CLThreadFunction function, void* argument) {
    init();
    _start.thread = this;
    _start.function = function;
    _start.functionArgument = argument;
    return this;
}

CLThread* CLThread::initWithTargetSelector(CLObject* target, CLSelector selector, CLObject* argument) {
    CL_INIT_PARAMETER_ASSERT(target, "target");
    CL_INIT_PARAMETER_ASSERT(selector, "selector");
    init();
    _start.thread = this;
    _start.target = target->retain();
    _start.selector = selector;
    _start.argument = argument ? argument->retain() : nullptr;
    return this;
}

void CLThread::start() {
    std::lock_guard<std::mutex> guard(_handleLock);
    if (_handle)
        return;
    retain();
    _running = true;
    pthread_t handle;
    if (pthread_create(&handle, nullptr, _body, &_start) != 0) {
        // Nothing runs: undo what start did.
        _running = false;
        CLObject::release();
        return;
    }
    _handle = handle;
    _joinable = true;
}

void CLThread::join() {
    pthread_t handle;
    {
        std::lock_guard<std::mutex> guard(_handleLock);
        if (!_joinable || pthread_equal(_handle, pthread_self()))
            return;
        _joinable = false;
        handle = _handle;
    }
    pthread_join(handle, nullptr);
}

void* CLThread::_body(void* record) {
    auto* start = static_cast<StartRecord*>(record);
    CLThread* thread = start->thread;
    CLSleep(1);
    bool valid;
    {
        std::lock_guard<std::mutex> guard(thread->_handleLock);
        valid = pthread_equal(thread->_handle, pthread_self());
    }
    int64_t result = -1;
    try {
        if (!valid)
            CL_ASSERTION_FAILURE("CLThread starts with invalid context");
        _context = thread;
        if (start->function)
            result = start->function(start->functionArgument);
        else if (start->target && start->argument)
            result = start->target->performSelectorWithObject(start->selector, start->argument);
        else if (start->target)
            result = start->target->performSelector(start->selector);
    } catch (const cl_exception& exception) {
        CLLog("exception during thread execution: %s", exception.what());
        result = -1;
    } catch (...) {
        CLLog("unknown exception during thread execution");
        result = -1;
    }
    _context = nullptr;
    thread->_result.store(result, std::memory_order_release);
    thread->_running.store(false, std::memory_order_release);
    thread->release();
    return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

bool CLThread::isRunning() {
    return _running.load(std::memory_order_acquire);
}

CLMutableArray* CLThread::autoreleasePools() {
    if (!_pools)
        _pools = CLMutableArray::alloc()->init();
    return _pools;
}

CLNotificationCenter* CLThread::notificationCenter() {
    if (!_notificationCenter)
        _notificationCenter = CLNotificationCenter::alloc()->init();
    return _notificationCenter;
}

CLNotificationQueue* CLThread::notificationQueue() {
    if (!_notificationQueue)
        _notificationQueue = CLNotificationQueue::alloc()->init();
    return _notificationQueue;
}

CLMutableDictionary* CLThread::threadDictionary() {
    if (!_dictionary)
        _dictionary = CLMutableDictionary::alloc()->init();
    return _dictionary;
}

CLString* CLThread::name() {
    return _name;
}

void CLThread::setName(cl_string name) {
    CLString* object = name.clString();
    if (object && object == _name)
        return;
    CLRelease(_name);
    if (object)
        _name = object->copy();
}
