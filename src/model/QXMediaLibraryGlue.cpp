#include "model/QXMediaLibraryGlue.h"

#include <mutex>

namespace {

std::mutex& glueMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<QXMediaLibraryGlue>& installedGlue() {
    static std::shared_ptr<QXMediaLibraryGlue> glue = std::make_shared<QXMediaLibraryGlue>();
    return glue;
}

} // namespace

QXMediaLibraryGlue& QXMediaLibraryGlue::installed() {
    std::lock_guard lock(glueMutex());
    return *installedGlue();
}

void QXMediaLibraryGlue::install(std::shared_ptr<QXMediaLibraryGlue> glue) {
    std::lock_guard lock(glueMutex());
    installedGlue() = glue ? std::move(glue) : std::make_shared<QXMediaLibraryGlue>();
}
