#include "core/CLMutex.h"

#include "core/CLAssertionHandler.h"

#include <pthread.h>

namespace {

pthread_mutex_t* _mutex(CLMutexId mutex) {
    return reinterpret_cast<pthread_mutex_t*>(mutex);
}

pthread_cond_t* _condition(CLConditionId condition) {
    return reinterpret_cast<pthread_cond_t*>(condition);
}

} // namespace

CLMutexId CLMutexCreate() {
    auto* mutex = new pthread_mutex_t;
    if (pthread_mutex_init(mutex, nullptr) != 0) {
        delete mutex;
        CL_ASSERTION_FAILURE("failed to create mutex");
        return 0;
    }
    return reinterpret_cast<CLMutexId>(mutex);
}

void CLMutexDestroy(CLMutexId mutex) {
    if (!mutex)
        return;
    pthread_mutex_destroy(_mutex(mutex));
    delete _mutex(mutex);
}

bool CLMutexTryLock(CLMutexId mutex, int64_t) {
    return pthread_mutex_trylock(_mutex(mutex)) == 0;
}

void CLMutexLock(CLMutexId mutex) {
    if (pthread_mutex_lock(_mutex(mutex)) != 0)
        CL_ASSERTION_FAILURE("failed to lock mutex");
}

void CLMutexUnlock(CLMutexId mutex) {
    if (pthread_mutex_unlock(_mutex(mutex)) != 0)
        CL_ASSERTION_FAILURE("failed to unlock mutex");
}

CLConditionId CLConditionCreate() {
    auto* condition = new pthread_cond_t;
    if (pthread_cond_init(condition, nullptr) != 0) {
        delete condition;
        CL_ASSERTION_FAILURE("failed to create condition");
        return 0;
    }
    return reinterpret_cast<CLConditionId>(condition);
}

void CLConditionDestroy(CLConditionId condition) {
    if (!condition)
        return;
    pthread_cond_destroy(_condition(condition));
    delete _condition(condition);
}

void CLConditionBroadcast(CLConditionId condition) {
    if (pthread_cond_broadcast(_condition(condition)) != 0)
        CL_ASSERTION_FAILURE("failed to broadcast condition");
}

void CLConditionWait(CLConditionId condition, CLMutexId mutex) {
    if (pthread_cond_wait(_condition(condition), _mutex(mutex)) != 0)
        CL_ASSERTION_FAILURE("failed to wait on condition");
}

void CLConditionSignal(CLConditionId condition) {
    if (pthread_cond_signal(_condition(condition)) != 0)
        CL_ASSERTION_FAILURE("failed to signal condition");
}

void CLConditionReset(CLConditionId) {}
