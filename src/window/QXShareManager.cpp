#include "window/QXShareManager.h"

#include "document/QXDocument.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/SavePanel.h"
#include "window/QXWindowController.h"

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

QXShareManager::Launcher& launcherSlot() {
    static QXShareManager::Launcher launcher;
    return launcher;
}

bool run(const std::vector<std::string>& arguments) {
    if (auto& launcher = launcherSlot())
        return launcher(arguments);
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void failed(const std::string& message, const std::string& detail) {
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(platform::localizedString(message));
    alert->setInformativeText(detail);
    alert->addButtonWithTitle(platform::localizedString("OK"));
    alert->runModal();
}

// A name for a file: the document's name without path separators.
std::string fileBaseName(const std::string& name) {
    std::string base;
    for (char c : name)
        base += c == '/' ? '-' : c;
    return base.empty() || base == "." || base == ".." ? std::string("Untitled") : base;
}

} // namespace

void QXShareManager::setLauncher(Launcher launcher) {
    launcherSlot() = std::move(launcher);
}

std::string QXShareManager::titleForService(const std::string& service) {
    return platform::localizedString(service == MailService ? "Send by E-mail..." : "Save a Copy...");
}

std::shared_ptr<platform::Menu> QXShareManager::menuShareTo() const {
    auto menu = std::make_shared<platform::Menu>(platform::localizedString("Share"));
    int64_t tag = 0;
    for (const auto& service : services()) {
        auto item = menu->addItemWithTitle(titleForService(service), "shareDocument:");
        item->setRepresentedObject(platform::PropertyValue(service));
        item->setTag(tag++);
    }
    return menu;
}

bool QXShareManager::shareDocumentUsingService(const std::string& service) {
    auto* document = m_controller.qxDocument();
    if (!document)
        return false;
    const std::string name = fileBaseName(document->displayName());
    std::string path;
    if (service == SaveCopyService) {
        auto panel = std::make_shared<platform::SavePanel>();
        panel->setAllowedFileTypes({"zvd"});
        panel->setNameFieldStringValue(name + ".zvd");
        if (panel->runModal() != platform::ModalResponseOK)
            return false;
        path = panel->URL();
    } else if (service == MailService) {
        // A folder of its own in the temporary folder: the mail program reads the file after this returns.
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/Plexmora Share-XXXXXX";
        if (!mkdtemp(folder.data())) {
            failed("Failed to create the document for sharing", {});
            return false;
        }
        path = folder + "/" + name + ".zvd";
    } else {
        return false;
    }
    platform::Error error;
    if (!document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::SaveTo, &error)) {
        failed("Failed to create the document for sharing", error.failureReason);
        return false;
    }
    if (service == MailService && !run({"xdg-email", "--subject", document->displayName(), "--attach", path})) {
        failed("The mail program could not be started.", {});
        return false;
    }
    return true;
}
