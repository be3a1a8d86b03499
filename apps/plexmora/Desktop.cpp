#include "Desktop.h"

#include "platform/ui/Application.h"
#include "media/QXCaptureController.h"
#include "shell/QXAppController.h"
#include "shell/QXPreferences.h"

#ifdef PLEXMORA_HAS_GTK
#include "platform/ui/gtk/GtkBackend.h"
#endif

#include <cstdlib>
#include <filesystem>

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::optional<int> runDesktop(const std::vector<std::string>& files) {
#ifdef PLEXMORA_HAS_GTK
    if (!platform::GtkBackend::installIfDisplayAvailable())
        return std::nullopt;
    auto& application = platform::Application::shared();
    auto* gtk = dynamic_cast<platform::GtkBackend*>(&application.backend());
    std::vector<std::string> absolute;
    for (const auto& file : files) {
        std::error_code ignored;
        absolute.push_back(std::filesystem::absolute(file, ignored).lexically_normal().string());
    }
    auto& controller = QXAppController::sharedController();
    const bool first = gtk->registerSingleInstance("org.plexmora.Plexmora", absolute, [](const auto& paths) {
        auto& controller = QXAppController::sharedController();
        if (paths.empty())
            controller.openUntitledDocument();
        else
            controller.openFiles(paths);
    });
    if (!first)
        return 0;
    QXCaptureController::setAudioNotesFolderProvider(&QXPreferences::userAudioNotesFolder);
    controller.launch(absolute);
    gtk->followDesktopAppearance();
    application.run();
    return 0;
#else
    (void)files;
    return std::nullopt;
#endif
}
