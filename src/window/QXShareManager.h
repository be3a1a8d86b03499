#pragma once

#include "platform/ui/WindowDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Menu;
class Window;
} // namespace platform

class QXShareViewController;
class QXWindowController;

// Shares a window's document the ways the desktop offers: as e-mail attachments through xdg-email (run with an
// argument vector, never a shell), or as copies saved where the user chooses. A service first shows the options
// sheet; its confirmation writes the chosen files into a private folder of the temporary folder (mode 0700, the
// document's name made safe for a file name), which is removed at the next share and with the window.
class QXShareManager : public platform::WindowDelegate {
public:
    static constexpr const char* QXShareImageType = "QXShareImageType";
    static constexpr const char* QXShareFileType = "QXShareFileType";
    static constexpr const char* MailService = "mail";
    static constexpr const char* SaveCopyService = "saveCopy";
    // The tag of the menu item (File > Share) that validation gives the window's share menu.
    static constexpr int64_t ShareMenuItemTag = 111555;

    // What a confirmed share produced, each empty when absent.
    struct Items {
        std::string name;
        std::string mapPicture;
        std::string documentFile;
        std::string pictureFile;
        std::vector<std::string> files() const;
    };

    explicit QXShareManager(QXWindowController& controller) : m_controller(controller) {}
    ~QXShareManager() override;
    QXShareManager(const QXShareManager&) = delete;
    QXShareManager& operator=(const QXShareManager&) = delete;

    // Files always; a map picture too unless the window shows the outline, the Gantt chart or the print layout.
    std::vector<std::string> allowTypes() const;
    // The services that take items of the kinds (none: the kinds of `allowTypes`), in the kinds' order, each once.
    std::vector<std::string> servicesForTypes(const std::vector<std::string>& types) const;
    std::vector<std::string> services() const { return servicesForTypes({}); }
    static bool isServiceSupportsType(const std::string& service, const std::string& type);
    static std::string titleForService(const std::string& service);
    // The window's one share menu: an item per service sending "shareDocument:" with the service as represented
    // object and its place as tag. Its items are made again only when the services change.
    std::shared_ptr<platform::Menu> menuShareTo() const;

    void shareDocumentUsingService(const std::string& service) { showSettingsPanelForService(service); }
    // The options sheet on the window; its end produces and hands over the items.
    void showSettingsPanelForService(const std::string& service);
    QXShareViewController* settingsController() const { return m_settingsController.get(); }
    platform::Window* settingsSheet() const { return m_sheet.get(); }
    void didEndSheet(int64_t returnCode);
    // The sheet closed from its title bar ends as cancelled (the window sees to that); its options are kept as
    // for the buttons.
    void windowWillClose(platform::Window& window) override;

    // The items of the last confirmed share and the private folder holding them.
    const Items& lastItems() const { return m_lastItems; }
    const std::string& temporaryFolder() const { return m_folder; }

private:
    bool makeTemporaryFolder();
    void removeTemporaryFolder();
    Items produceItems(const std::string& type);
    std::string writeMapPicture(const std::string& base);
    std::string writePictureFile(const std::string& base);
    std::string writeDocumentFile(const std::string& base);
    bool mailItems(const Items& items);
    bool saveCopies(const Items& items);

    QXWindowController& m_controller;
    std::shared_ptr<QXShareViewController> m_settingsController;
    std::shared_ptr<platform::Window> m_sheet;
    std::string m_service;
    std::string m_folder;
    Items m_lastItems;
    mutable std::shared_ptr<platform::Menu> m_menu;
};
