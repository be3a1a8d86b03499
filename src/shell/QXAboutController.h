#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/ui/WindowController.h"

#include <memory>
#include <string>

namespace platform {
class ImageView;
class TextField;
} // namespace platform

// The application's own About window: its icon, name, version line and copyright text. The window grows
// to fit a long copyright text and never shrinks below its own size.
class QXAboutController : public platform::WindowController {
public:
    static constexpr double Width = 360, Height = 220;

    // The bundle's information: "Info.plist" of the resources, with the version of the build.
    static platform::PropertyValue::Dictionary infoDictionary();
    static std::string versionString();
    // "<name> version <short version> (<version>) <edition>", the application's line in a support request.
    static std::string appInfoString();
    static std::string bundleIdentifier();
    static std::string copyright();
    static std::string appName();

    // Makes the window when needed, centres it and shows it.
    void show();
    // Grows the window by what the copyright text needs beyond its field.
    void adjustWindowSize();
    // Action of the version field: shows the version line again.
    void versionAction();

    platform::TextField& nameField() const { return *m_name; }
    platform::TextField& versionField() const { return *m_version; }
    platform::TextField& copyrightField() const { return *m_copyright; }

protected:
    std::shared_ptr<platform::Window> makeWindow() override;
    void windowDidLoad() override;

private:
    std::shared_ptr<platform::ImageView> m_icon;
    std::shared_ptr<platform::TextField> m_name, m_version, m_copyright;
};
