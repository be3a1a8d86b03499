#pragma once

#include "model/QXBranchNode.h"

#include <chrono>
#include <memory>
#include <string>

namespace bench {

// Wall-clock seconds since `start`.
inline double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A new branch with the title.
inline std::shared_ptr<QXBranchNode> titled(const std::string& title) {
    auto branch = std::make_shared<QXBranchNode>();
    branch->setTitle(title);
    return branch;
}

} // namespace bench
