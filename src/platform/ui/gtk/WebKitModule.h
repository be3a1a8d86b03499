#pragma once

#include <string>

struct PlexmoraWebKitCalls;

namespace platform {

// The web view module (WebKitCalls.h): loaded once, on the first web view, from the program's own library folder, so
// that the program, its command line and windows without web pages never load WebKit.
class WebKitModule {
public:
    // The module's calls, loading it on the first call; null when it cannot be loaded, `reason` then says why.
    static const PlexmoraWebKitCalls* calls(std::string& reason);
    // The module of this program, found from the program's own path and never from the environment: in the build
    // tree for a program built there, else in the library folder that lies beside the program's folder as installed.
    static std::string path();
    // Loads the module at `path`: its calls, or null with `reason`.
    static const PlexmoraWebKitCalls* load(const std::string& path, std::string& reason);
};

} // namespace platform
