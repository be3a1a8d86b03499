#pragma once

#include "core/CLObject.h"

#include <cstdint>

class CLError;

class CLErrorRecoveryAttempting {
public:
    void attemptRecoveryFromErrorOptionIndexDelegateDidRecoverSelectorContextInfo(
        CLError* error, uint64_t recoveryOptionIndex, CLObject* delegate, CLSelector selector, void* contextInfo);
    bool attemptRecoveryFromErrorOptionIndex(CLError* error, uint64_t recoveryOptionIndex);
};
