#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/gtk/GtkBackend.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

// Draws the thumbnails of the predefined site templates: the map is exported as a site with each template by the
// program's own exporter, the site's start page is shown in a web view of a window, and what the view shows is
// written, at twice the size the template grid shows it (118 by 89 points), as FOLDER/NAME_tn.jpg.
// Usage: maketemplatethumbnails PLEXMORA MAP FOLDER (on a display, e.g. under xvfb-run).
namespace {

constexpr const char* Templates[] = {"Standard", "Levels", "Tree", "Buttons"};
constexpr double ThumbnailWidth = 236, ThumbnailHeight = 178;

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PLEXMORA MAP FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path program = std::filesystem::absolute(argv[1]), map = std::filesystem::absolute(argv[2]),
                                folder = argv[3];
    auto backend = platform::GtkBackend::make();
    if (!backend) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    auto* gtk = backend.get();
    platform::Application::shared().setBackend(std::move(backend));
    const auto sites = std::filesystem::temp_directory_path() / ("template-thumbnails-" + std::to_string(::getpid()));
    int status = 0;
    for (const char* name : Templates) {
        const auto site = sites / name;
        const std::string command = quoted(program.string()) + " " + quoted(map.string()) + " --export " +
                                    quoted(site.string()) + " --type html --template " + name + " >/dev/null";
        const auto start = site / "index.htm";
        if (std::system(command.c_str()) != 0 || !std::filesystem::exists(start)) {
            std::fprintf(stderr, "%s: the site was not exported\n", name);
            status = 1;
            continue;
        }
        // The page at the size of a small browser window, a third of which the thumbnail shows across.
        auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 708, 534}, platform::Window::Titled);
        window->setTitle(name);
        auto web = std::make_shared<platform::WebView>(window->contentView()->bounds());
        window->contentView()->addSubview(web);
        bool loaded = false, ended = false;
        web->setLoadHandler([&](platform::WebView&, bool ok) {
            loaded = ok;
            ended = true;
        });
        window->makeKeyAndOrderFront();
        web->loadURL("file://" + std::filesystem::absolute(start).string());
        std::optional<platform::Image> shot;
        // The picture once the page has loaded and shows something other than an empty page.
        gtk->runUntil(
            [&] {
                if (!ended)
                    return false;
                shot = web->snapshot();
                return shot && shot->isValid() && shot->size().width > 0;
            },
            30);
        window->close();
        if (!loaded || !shot) {
            std::fprintf(stderr, "%s: the start page was not shown\n", name);
            status = 1;
            continue;
        }
        const auto thumbnail = platform::Image::withSize(
            {ThumbnailWidth, ThumbnailHeight}, false,
            [&](const platform::Rect& rect) { shot->drawInRect(rect); });
        const auto data = thumbnail.jpegRepresentation(0.85);
        const auto file = folder / (std::string(name) + "_tn.jpg");
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.bytes()), std::streamsize(data.length()));
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", name, file.c_str());
            status = 1;
        }
        std::printf("%s\n", file.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(sites, ignored);
    platform::RunLoop::main().runUntilIdle();
    platform::Application::shared().setBackend(nullptr);
    return status;
}
