#pragma once

#include <cstdint>

// Handles of heap-allocated system mutexes and condition variables; failures are assertion failures.
using CLMutexId = uintptr_t;
using CLConditionId = uintptr_t;

CLMutexId CLMutexCreate();
void CLMutexDestroy(CLMutexId mutex);
bool CLMutexTryLock(CLMutexId mutex, int64_t unused);
void CLMutexLock(CLMutexId mutex);
void CLMutexUnlock(CLMutexId mutex);
CLConditionId CLConditionCreate();
void CLConditionDestroy(CLConditionId condition);
void CLConditionBroadcast(CLConditionId condition);
void CLConditionWait(CLConditionId condition, CLMutexId mutex);
void CLConditionSignal(CLConditionId condition);
void CLConditionReset(CLConditionId condition);
