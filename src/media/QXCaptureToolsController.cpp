/*
 * Offers capture commands as a column of buttons in a popover and passes the chosen one to a
 * document window. A button's action reaches forwardAction() through the handlers set in the
 * constructor; that looks up the command to send, finds the window and queues the command on the
 * main run loop. The buttons are built once, from titles() and commandTable() taken in step.
 */
#include "media/QXCaptureToolsController.h"

#include "media/QXCaptureTarget.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

QXCaptureToolsController::QXCaptureToolsController() {
    // An action registered here still needs a row in commandTable(); without one forwardAction()
    // only closes the popover.
    for (const char* action : {"captureScreenRegion:", "captureScreen:", "addPhoto:", "capturePasteboard:",
                               "attachAudioNote:", "attachFile:", "attachHyperlink:"})
        setActionHandler(action, [this, name = std::string(action)](platform::UserInterfaceItem*) {
            forwardAction(name);
        });
}

const std::vector<std::pair<std::string, std::string>>& QXCaptureToolsController::commands() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"captureScreenRegion:", "captureScreenRegion:"},
        {"captureScreen:", "captureScreen:"},
        {"addPhoto:", "addPhoto:"},
        {"capturePasteboard:", "capturePasteboard:"},
    };
    return table;
}

std::vector<std::string> QXCaptureToolsController::titles() const {
    // Matched to the command table by position, so a change of order or an insertion must be made
    // in both.
    return {"Screen Region", "Screen", "Photo", "Pasteboard"};
}

// Only a document window takes the command: the one the popover belongs to (the popover's own window is key).
// The popover closes in any case, before the command runs.
void QXCaptureToolsController::forwardAction(const std::string& action) {
    std::string command;
    for (const auto& [known, sent] : commandTable())
        if (known == action)
            command = sent;
    platform::Window* owner = popover() && popover()->window() ? popover()->window()->parentWindow() : nullptr;
    if (!owner)
        owner = platform::Application::shared().keyWindow();
    auto* controller = owner ? owner->windowController() : nullptr;
    if (!command.empty() && dynamic_cast<QXCaptureTarget*>(controller)) {
        // A weak reference, because the window may be gone by the time the queued command runs;
        // then nothing is sent. The closure copies the command and does not capture this
        // controller.
        std::weak_ptr<platform::WindowController> target = controller->shared_from_this();
        // The zero delay leaves the command to the run loop, so close() below is called first.
        platform::RunLoop::main().performAfterDelay(
            nullptr,
            [target, command] {
                if (auto window = target.lock())
                    window->tryToPerform(command, nullptr);
            },
            0);
    }
    close();
}

std::shared_ptr<platform::View> QXCaptureToolsController::toolsView() {
    if (view())
        return view();
    auto names = titles();
    const auto& table = commandTable();
    const double width = 180, rowHeight = 32;
    auto content = std::make_shared<platform::View>(platform::Rect(0, 0, width, rowHeight * double(names.size()) + 8));
    // Needs this controller to be owned by a shared_ptr already.
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    // Stops at the shorter list, so a title without a command gets no button.
    for (size_t index = 0; index < names.size() && index < table.size(); ++index) {
        auto button = platform::Button::buttonWithTitle(platform::localizedString(names[index], "Capture_Localizable"),
                                                        table[index].first);
        // Counts down from the top: four titles give a height of 136 and button origins at y 100,
        // 68, 36 and 4.
        button->setFrame({8, content->frame().height() - 4 - rowHeight * double(index + 1), width - 16, 28});
        button->setTarget(self);
        content->addSubview(button);
    }
    setView(content);
    return content;
}
