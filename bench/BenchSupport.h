#pragma once

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/text/AttributedString.h"

#include <benchmark/benchmark.h>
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

// The processor seconds of every thread of the process so far: for work that hands part of itself to other threads.
inline double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Merges the small blocks the allocator keeps aside after free() into its free lists, work it defers to the next
// large request. Called at the start and at the end of a timed region, so that each side of a comparison pays for
// merging its own freed blocks and none of the other side's.
inline void settleFreedBlocks() {
    // A request above the small-block caches merges the deferred blocks first.
    void* large = std::malloc(4096);
    benchmark::DoNotOptimize(large);
    std::free(large);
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

// A Project XML file: a project summary task, then chains of a summary task and 99 subtasks, finish-to-start links
// along each chain and from each chain's fifth subtask to the next chain's sixth; a note on every tenth task, a
// resource assignment on every third.
inline std::string generatedProject(size_t taskCount) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Project xmlns=\"http://schemas.microsoft.com/"
                      "project\"><Name>Generated</Name><StartDate>2026-03-02T08:00:00</StartDate><MinutesPerDay>480"
                      "</MinutesPerDay><MinutesPerWeek>2400</MinutesPerWeek><DaysPerMonth>20</DaysPerMonth><Tasks>"
                      "<Task><UID>0</UID><ID>0</ID><Name>Generated</Name><OutlineLevel>0</OutlineLevel></Task>";
    constexpr size_t kChain = 100;
    for (size_t i = 0; i < taskCount; ++i) {
        const std::string uid = std::to_string(i + 1);
        const bool summary = i % kChain == 0;
        xml += "<Task><UID>" + uid + "</UID><ID>" + uid + "</ID><Name>Task " + uid + "</Name><OutlineLevel>" +
               (summary ? "1" : "2") + "</OutlineLevel><Start>2026-03-02T08:00:00</Start><Finish>2026-03-02T17:00:00"
               "</Finish><Duration>PT8H0M0S</Duration><DurationFormat>7</DurationFormat>";
        if (!summary && i % kChain > 1)
            xml += "<PredecessorLink><PredecessorUID>" + std::to_string(i) + "</PredecessorUID><Type>1</Type>"
                   "</PredecessorLink>";
        if (i % kChain == 6 && i > kChain)
            xml += "<PredecessorLink><PredecessorUID>" + std::to_string(i - kChain) + "</PredecessorUID><Type>1"
                   "</Type></PredecessorLink>";
        if (i % 10 == 0)
            xml += "<Notes>Note on task " + uid + "</Notes>";
        xml += "</Task>";
    }
    xml += "</Tasks><Resources><Resource><UID>1</UID><ID>1</ID><Name>Ann</Name></Resource><Resource><UID>2</UID>"
           "<ID>2</ID><Name>Bob</Name></Resource></Resources><Assignments>";
    for (size_t i = 0; i < taskCount; i += 3)
        xml += "<Assignment><UID>" + std::to_string(i) + "</UID><TaskUID>" + std::to_string(i + 1) +
               "</TaskUID><ResourceUID>" + std::to_string(1 + i % 2) + "</ResourceUID><Units>1</Units></Assignment>";
    return xml + "</Assignments></Project>";
}

// The package of a map shaped as imports make them (a root, 100 main branches and the rest below them, a note on
// every tenth branch, every tenth main branch folded), built as the importers build (loading, undo off) and saved
// without a layout.
inline platform::Data importedPackage(size_t branchCount) {
    constexpr size_t firstLevel = 100;
    auto document = std::make_shared<QXDocumentNode>();
    document->observers();
    document->setLoading(true);
    document->disableUndo();
    auto root = titled("Imported map");
    document->addRootBranch(root);
    std::vector<std::shared_ptr<QXBranchNode>> mains;
    for (size_t i = 0; i < firstLevel; ++i)
        mains.push_back(titled("Area " + std::to_string(i)));
    root->setBranches(mains);
    size_t made = 1 + firstLevel;
    const size_t perArea = (branchCount - made) / firstLevel;
    for (size_t area = 0; area < firstLevel; ++area) {
        const size_t count = area + 1 == firstLevel ? branchCount - made : perArea;
        std::vector<std::shared_ptr<QXBranchNode>> children;
        for (size_t i = 0; i < count; ++i)
            children.push_back(titled("Topic " + std::to_string(area) + "." + std::to_string(i) + " of the map"));
        mains[area]->setBranches(children);
        for (size_t i = 0; i < count; i += 10)
            children[i]->addTextnote()->setText(platform::AttributedString("Note " + std::to_string(i)));
        if (area % 10 == 0)
            mains[area]->style()->setBranchCollapsed(true);
        made += count;
    }
    document->enableUndo();
    document->setLoading(false);
    auto zip = document->zipData(nullptr);
    if (!zip || document->countOfBranches() != static_cast<int64_t>(branchCount))
        std::abort();
    return *zip;
}

} // namespace bench
