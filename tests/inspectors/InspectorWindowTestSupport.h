#pragma once
// The fixture of the inspector tests in a real document window on a virtual X display (run by run-under-xvfb.sh).
#include "window/WindowTestSupport.h"

#ifdef PLEXMORA_HAS_GTK

#include "support/TestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "shell/QXAppController.h"

#include <filesystem>
#include <string>

class InspectorGtkTest : public windowtest::GtkWindowTest {
protected:
    // Opens a copy of the welcome map in the folder as the application does; its window controller once the
    // window has laid out its map, none when it did not within ten seconds.
    QXWindowController* openWelcomeCopy(const testsupport::TemporaryFolder& folder) {
        const std::string path = folder.file("welcome.zvd");
        std::filesystem::copy_file("examples/welcome.zvd", path);
        QXAppController::initialize();
        auto& app = QXAppController::sharedController();
        platform::Application::shared().setMainMenu(app.editorMainMenu());
        app.openFiles({path});
        QXWindowController* controller = nullptr;
        gtk->runUntil(
            [&] {
                for (auto& window : platform::Application::shared().windows())
                    if (auto* found = dynamic_cast<QXWindowController*>(window->windowController()))
                        controller = found;
                return controller && controller->layoutContext();
            },
            10);
        return controller && controller->layoutContext() ? controller : nullptr;
    }
};

#endif
