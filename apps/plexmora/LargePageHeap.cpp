#include "LargePageHeap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Set on the restarted program: "=" and GLIBC_TUNABLES as it was, or "-" when it was not set.
constexpr const char* RestartMark = "PLEXMORA_HEAP_RESTART";
constexpr const char* HugeHeapSetting = "glibc.malloc.hugetlb=1";
// A restart costs about as much processor time as laying out a map of 10,000 branches gains from it.
constexpr off_t WorthyFileSize = 128 * 1024;

void restoreTunables(const char* mark) {
    if (mark[0] == '=')
        setenv("GLIBC_TUNABLES", mark + 1, 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

// Whether large pages come only to the heaps that ask: "[madvise]" in the system's setting.
bool largePagesOnRequest() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    const std::string text((std::istreambuf_iterator<char>(setting)), std::istreambuf_iterator<char>());
    return text.find("[madvise]") != std::string::npos;
}

bool namesLargeFile(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        struct stat status {};
        if (argv[i][0] != '-' && stat(argv[i], &status) == 0 && S_ISREG(status.st_mode) &&
            status.st_size >= WorthyFileSize)
            return true;
    }
    return false;
}

// The restart, when `wanted` (the restarted program only takes its mark off).
void restart(char** argv, bool wanted) {
    if (const char* mark = std::getenv(RestartMark)) {
        const std::string kept = mark;
        restoreTunables(kept.c_str());
        unsetenv(RestartMark);
        return;
    }
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const std::string given = tunables ? tunables : "";
    if (std::getenv("PLEXMORA_SMALL_PAGES") || given.find("glibc.malloc.hugetlb") != std::string::npos ||
        !wanted || !largePagesOnRequest())
        return;
    const std::string mark = tunables ? "=" + given : "-";
    setenv(RestartMark, mark.c_str(), 1);
    setenv("GLIBC_TUNABLES", given.empty() ? HugeHeapSetting : (given + ":" + HugeHeapSetting).c_str(), 1);
    execv("/proc/self/exe", argv);
    // Not restarted: go on as started.
    restoreTunables(mark.c_str());
    unsetenv(RestartMark);
}

} // namespace

void restartWithLargePageHeapIfWorthIt(int argc, char** argv) {
    restart(argv, namesLargeFile(argc, argv));
}

void restartWithLargePageHeap(char** argv) {
    restart(argv, true);
}
