#pragma once

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// A map of `count` branches: one root, `firstLevel` main branches and the rest spread evenly below them, every
// title of ordinary length.
inline std::shared_ptr<QXDocumentNode> generatedMap(size_t count, size_t firstLevel = 100) {
    auto document = std::make_shared<QXDocumentNode>();
    auto root = titled("Generated map");
    document->addRootBranch(root);
    std::vector<std::shared_ptr<QXBranchNode>> mains;
    for (size_t i = 0; i < firstLevel; ++i)
        mains.push_back(titled("Area " + std::to_string(i)));
    root->setBranches(mains);
    const size_t perArea = (count - 1 - firstLevel) / firstLevel;
    for (size_t area = 0; area < firstLevel; ++area) {
        std::vector<std::shared_ptr<QXBranchNode>> children;
        for (size_t i = 0; i < perArea; ++i)
            children.push_back(titled("Topic " + std::to_string(area) + "." + std::to_string(i) +
                                      " with a title of some ordinary length"));
        mains[area]->setBranches(children);
    }
    return document;
}

// generatedMap(count) saved as a native file in the temporary folder; the files go when the program ends.
inline const std::string& savedMap(size_t count) {
    static struct Files : std::map<size_t, std::string> {
        ~Files() {
            for (const auto& [count, path] : *this)
                std::filesystem::remove(path);
        }
    } files;
    if (auto found = files.find(count); found != files.end())
        return found->second;
    platform::Error error;
    auto zip = generatedMap(count)->zipData(&error);
    if (!zip)
        std::abort();
    std::string path = (std::filesystem::temp_directory_path() /
                        ("plexmora-bench-" + std::to_string(::getpid()) + "-" + std::to_string(count) + ".zvd"))
                           .string();
    if (!zip->writeToFile(path, true, &error))
        std::abort();
    return files[count] = path;
}

} // namespace bench
