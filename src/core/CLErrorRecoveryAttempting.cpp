#include "core/CLErrorRecoveryAttempting.h"

void CLErrorRecoveryAttempting::attemptRecoveryFromErrorOptionIndexDelegateDidRecoverSelectorContextInfo(
    CLError*, uint64_t, CLObject*, CLSelector, void*) {}

bool CLErrorRecoveryAttempting::attemptRecoveryFromErrorOptionIndex(CLError*, uint64_t) {
    return false;
}
