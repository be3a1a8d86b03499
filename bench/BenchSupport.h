#pragma once

#include "model/QXBranchNode.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

namespace bench {

// Wall-clock seconds since `start`.
inline double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The calling thread's processor seconds so far: steadier than the wall clock on a busy machine.
inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A new branch with the title.
inline std::shared_ptr<QXBranchNode> titled(const std::string& title) {
    auto branch = std::make_shared<QXBranchNode>();
    branch->setTitle(title);
    return branch;
}

} // namespace bench
