#include "shell/QXAboutController.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextField.h"
#include "plexmora/Version.h"

#include <cmath>
#include <initializer_list>

using platform::PropertyValue;
using platform::Rect;

namespace {

constexpr double CopyrightTop = 150, CopyrightHeight = 36, Margin = 20;

std::string infoString(const char* key) {
    auto info = QXAboutController::infoDictionary();
    auto found = info.find(key);
    return found != info.end() && found->second.isString() ? found->second.stringValue() : std::string();
}

// The pattern with each "%@" in turn replaced by the next part; a translation's other "%" stay text.
std::string withParts(std::string line, std::initializer_list<std::string> parts) {
    size_t from = 0;
    for (const std::string& part : parts) {
        const size_t at = line.find("%@", from);
        if (at == std::string::npos)
            break;
        line.replace(at, 2, part);
        from = at + part.size();
    }
    return line;
}

} // namespace

PropertyValue::Dictionary QXAboutController::infoDictionary() {
    PropertyValue::Dictionary info;
    PropertyValue value;
    auto path = platform::Bundle::main().pathForResource("Info", "plist");
    if (!path.empty() && PropertyValue::fromXMLPropertyListFile(path, value) && value.isDictionary())
        info = value.dictionaryValue();
    info["CFBundleShortVersionString"] = PropertyValue(PLEXMORA_VERSION);
    info["CFBundleVersion"] = PropertyValue(PLEXMORA_VERSION);
    return info;
}

std::string QXAboutController::versionString() {
    return withParts(platform::localizedString("Version %@ (%@) %@"),
                     {infoString("CFBundleShortVersionString"), infoString("CFBundleVersion"),
                      platform::localizedString("Desktop Edition")});
}

std::string QXAboutController::appInfoString() {
    return withParts(platform::localizedString("%@ version %@ (%@) %@"),
                     {appName(), infoString("CFBundleShortVersionString"), infoString("CFBundleVersion"),
                      platform::localizedString("Desktop Edition")});
}

std::string QXAboutController::bundleIdentifier() {
    return infoString("CFBundleIdentifier");
}

std::string QXAboutController::copyright() {
    return infoString("NSHumanReadableCopyright");
}

std::string QXAboutController::appName() {
    return infoString("CFBundleDisplayName");
}

std::shared_ptr<platform::Window> QXAboutController::makeWindow() {
    auto panel = std::make_shared<platform::Panel>(Rect{0, 0, Width, Height},
                                                   platform::Window::Titled | platform::Window::Closable);
    panel->setTitle(platform::localizedString("About") + " " + appName());
    auto content = std::make_shared<platform::View>(Rect{0, 0, Width, Height});
    content->setFlipped(true);
    panel->setContentView(content);
    m_icon = std::make_shared<platform::ImageView>(Rect{Width / 2 - 32, 16, 64, 64});
    m_name = platform::TextField::labelWithString("");
    m_name->setFrame({Margin, 88, Width - 2 * Margin, 24});
    m_name->setFont(platform::Font::boldSystemFont(16));
    m_version = platform::TextField::labelWithString("");
    m_version->setFrame({Margin, 116, Width - 2 * Margin, 20});
    m_version->setAction("versionAction:");
    m_copyright = platform::TextField::labelWithString("");
    m_copyright->setFrame({Margin, CopyrightTop, Width - 2 * Margin, CopyrightHeight});
    m_copyright->setAutoresizingMask(platform::View::WidthSizable | platform::View::HeightSizable);
    for (const auto& view :
         {std::static_pointer_cast<platform::View>(m_icon), std::static_pointer_cast<platform::View>(m_name),
          std::static_pointer_cast<platform::View>(m_version), std::static_pointer_cast<platform::View>(m_copyright)})
        content->addSubview(view);
    for (const auto& field : {m_name, m_version, m_copyright})
        field->setAlignment(platform::TextAlignment::Center);
    setActionHandler("versionAction:", [this](platform::UserInterfaceItem*) { versionAction(); });
    return panel;
}

void QXAboutController::windowDidLoad() {
    m_icon->setImage(platform::Image::named("plexmora"));
    m_name->setStringValue(appName());
    m_version->setStringValue(versionString());
    m_copyright->setStringValue(copyright());
    adjustWindowSize();
}

void QXAboutController::adjustWindowSize() {
    const Rect field = m_copyright->frame();
    platform::TextAttributes attributes;
    attributes.font = platform::fontDescriptorForFont(m_copyright->font());
    platform::AttributedString text(m_copyright->stringValue(), attributes);
    const auto needed = platform::sizeOfAttributedString(text, field.width());
    const double dw = 0.0, dh = std::ceil(needed.height) + 4 - field.height();
    if (dh <= 0 && dw <= 0)
        return;
    auto shown = window();
    Rect frame = shown->frame();
    frame.size.width += std::max(0.0, dw);
    frame.size.height += std::max(0.0, dh);
    frame.origin.y -= std::max(0.0, dh);
    shown->setFrame(frame, false);
}

void QXAboutController::versionAction() {
    m_version->setStringValue(versionString());
}

void QXAboutController::show() {
    auto shown = window();
    shown->center();
    shown->makeKeyAndOrderFront();
}
