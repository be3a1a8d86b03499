#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Menu;
}

class QXWindowController;

// Shares a window's document the ways the desktop offers: as an e-mail attachment through xdg-email, or as a
// copy saved where the user chooses.
class QXShareManager {
public:
    static constexpr const char* MailService = "mail";
    static constexpr const char* SaveCopyService = "saveCopy";
    // Runs a program with its arguments (never through a shell); true when it started and succeeded.
    using Launcher = std::function<bool(const std::vector<std::string>& arguments)>;

    explicit QXShareManager(QXWindowController& controller) : m_controller(controller) {}

    static std::vector<std::string> services() { return {MailService, SaveCopyService}; }
    static std::string titleForService(const std::string& service);
    // One item per service sending "shareDocument:" with the service as represented object.
    std::shared_ptr<platform::Menu> menuShareTo() const;
    // False, with an alert, when the document could not be written or handed over.
    bool shareDocumentUsingService(const std::string& service);
    static void setLauncher(Launcher launcher);

private:
    QXWindowController& m_controller;
};
