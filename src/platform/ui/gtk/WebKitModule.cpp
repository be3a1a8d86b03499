/*
 * Finds the shared library that holds the web view code, loads it and hands out its table of
 * calls. `calls` is the usual way in: its first use runs `path` and then `load`, and the outcome,
 * good or bad, is kept for later callers.
 */
#include "platform/ui/gtk/WebKitModule.h"

#include "platform/ui/gtk/WebKitCalls.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace platform {

std::string WebKitModule::path() {
    std::error_code code;
    const fs::path program = fs::read_symlink("/proc/self/exe", code);
    // The empty path is not absolute, so `load` refuses it with a reason.
    if (code)
        return {};
    const fs::path build = fs::weakly_canonical(PLEXMORA_BUILD_DIR, code);
    // Compares whole path components: with a build folder /a/build, /a/build/bin/x matches but
    // /a/build2/x does not.
    const auto end = std::mismatch(build.begin(), build.end(), program.begin(), program.end()).first;
    if (!code && !build.empty() && end == build.end())
        return PLEXMORA_BUILD_WEBKIT_MODULE;
    return (program.parent_path() / PLEXMORA_INSTALLED_WEBKIT_MODULE).lexically_normal().string();
}

const PlexmoraWebKitCalls* WebKitModule::load(const std::string& path, std::string& reason) {
    auto fail = [&](const std::string& why) -> const PlexmoraWebKitCalls* {
        reason = "the web view module " + path + " cannot be used (" + why + "): pages are written but not shown";
        return nullptr;
    };
    // Only an absolute path: dlopen searches no folder for it.
    if (!fs::path(path).is_absolute())
        return fail("not an absolute path");
    // RTLD_NOW makes a missing WebKit symbol fail here, with a message, instead of at some later
    // call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror();
        return fail(error ? error : "not loaded");
    }
    using Entry = const PlexmoraWebKitCalls* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(module, PLEXMORA_WEBKIT_ENTRY));
    const PlexmoraWebKitCalls* calls = entry ? entry() : nullptr;
    if (!calls || calls->version != PLEXMORA_WEBKIT_CALLS_VERSION) {
        dlclose(module);
        // `calls` may point into unmapped memory after dlclose, so it is only compared with null
        // here.
        return fail(calls ? "a module of another version" : "no " PLEXMORA_WEBKIT_ENTRY);
    }
    // Kept loaded for the life of the process: web views and WebKit's own threads use it to the end.
    return calls;
}

const PlexmoraWebKitCalls* WebKitModule::calls(std::string& reason) {
    static std::once_flag once;
    static const PlexmoraWebKitCalls* loaded = nullptr;
    static std::string why;
    // A failure is not tried again: later callers get the same null and the same `why`.
    std::call_once(once, [] { loaded = load(path(), why); });
    if (!loaded)
        reason = why;
    return loaded;
}

} // namespace platform
