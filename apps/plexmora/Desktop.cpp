/*
 * Starts the application on the GTK desktop, or leaves the work to an instance that is already
 * running. runDesktop makes the file paths absolute, turns a capture request into a named action
 * and sets up the action handlers before it registers as the single instance. Only the first
 * instance goes on to launch the controller and enter the run loop. performCapture is the common
 * end for actions that arrive through GTK and for this launch's own request.
 */
#include "Desktop.h"

#include "platform/ui/Application.h"
#include "media/QXCaptureController.h"
#include "shell/QXAppController.h"
#include "shell/QXPreferences.h"
#include "shell/QXTemplateController.h"
#include "shell/QXUserNotifications.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/GStreamerSupport.h"

#ifdef PLEXMORA_HAS_GTK
#include "platform/ui/gtk/GtkBackend.h"
#endif

#include <malloc.h>

#include <cstdlib>
#include <filesystem>

// A variable that is set but empty counts as no display. Only the environment is read; no
// connection is tried.
bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

namespace {

// The order must follow CaptureRequest::Kind, whose value is used as the index in runDesktop, and
// performCapture tests the first two by position.
constexpr const char* actionNames[] = {"capture-text", "capture-file", "capture-clipboard"};

// Any name but the first two captures the clipboard, and the argument is then ignored.
void performCapture(const std::string& action, const std::string& argument) {
    auto& controller = QXAppController::sharedController();
    if (action == actionNames[0])
        controller.captureText(argument);
    else if (action == actionNames[1])
        controller.captureFile(argument);
    else
        QXCaptureController::shared()->captureText();
}

} // namespace

// An empty optional means that no desktop could be started; a number is the program's exit status.
std::optional<int> runDesktop(const std::vector<std::string>& files, const std::optional<CaptureRequest>& capture) {
#ifdef PLEXMORA_HAS_GTK
    // Every thread allocates from the one arena, set before GTK starts its threads: a map read and laid out on a
    // worker thread in an arena of its own took a fifth more processor time than on the main thread.
    mallopt(M_ARENA_MAX, 1);
    if (!platform::GtkBackend::installIfDisplayAvailable())
        return std::nullopt;
    auto& application = platform::Application::shared();
    auto* gtk = dynamic_cast<platform::GtkBackend*>(&application.backend());
    std::vector<std::string> absolute;
    for (const auto& file : files) {
        // A running instance may have another working folder, so relative names are resolved here.
        // Started in /home/u, "a/../b.zvd" becomes "/home/u/b.zvd".
        std::error_code ignored;
        absolute.push_back(std::filesystem::absolute(file, ignored).lexically_normal().string());
    }
    auto& controller = QXAppController::sharedController();
    std::optional<std::pair<std::string, std::string>> action;
    if (capture) {
        const auto kind = size_t(capture->kind);
        std::string argument = capture->argument;
        // Only a file capture carries a path; other arguments are passed on unchanged.
        if (capture->kind == CaptureRequest::Kind::File) {
            std::error_code ignored;
            argument = std::filesystem::absolute(argument, ignored).lexically_normal().string();
        }
        action.emplace(actionNames[kind], argument);
    }
    for (const char* name : actionNames)
        gtk->addApplicationAction(name, [name = std::string(name)](const std::string& argument) {
            performCapture(name, argument);
        });
    gtk->addApplicationAction("notification-activated",
                              [](const std::string& identifier) { QXUserNotifications::shared().activate(identifier); });
    const bool first = gtk->registerSingleInstance(
        "org.plexmora.Plexmora", absolute,
        [](const auto& paths) {
            auto& controller = QXAppController::sharedController();
            // A launch without files makes no document: the template chooser offers a new one.
            if (paths.empty())
                QXTemplateController::sharedController().showChoosePanel();
            else
                controller.openFiles(paths);
        },
        action);
    // The files and the action were already given to registerSingleInstance, so a later launch has
    // nothing left to do.
    if (!first)
        return 0;
    // Placed after the check above so that a launch which ends there does not start GStreamer.
    platform::initializeGStreamerInBackground();
    QXCaptureController::setAudioNotesFolderProvider(&QXPreferences::userAudioNotesFolder);
    QXUserNotifications::shared().setPresenter([gtk](const QXUserNotifications::Notification& notification) {
        gtk->sendNotification(notification.identifier, notification.title, notification.informativeText);
    });
    // The interface font is known before the first window lays out its controls.
    gtk->followDesktopAppearance();
    controller.launch(absolute);
    // The zero delay queues the capture on the main run loop instead of performing it here, so it
    // comes after launch has returned. The lambda holds its own copy of the action.
    if (action)
        platform::RunLoop::main().performAfterDelay(
            &controller, [action] { performCapture(action->first, action->second); }, 0);
    gtk->followDesktopAppearance();
    application.run();
    return 0;
#else
    (void)files;
    (void)capture;
    return std::nullopt;
#endif
}
