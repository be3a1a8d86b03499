/*
 * Brings text, pictures and screenshots from outside the application to QXCaptureController, and
 * ties the capture commands to global hot keys and menu items. One table of hot keys drives their
 * registration, the answer to a key press and the keys shown in menus. Text and files are checked
 * first, then put on a pasteboard of their own and sent through plexmoraCapture, while pictures go
 * straight to captureImages. The screenshot watch records what the folders already hold before it
 * reacts to changes, so that old files are not captured. Hot keys accepted by the backend and
 * screenshot paths already seen are remembered between calls.
 */
#include "shell/QXAppController.h"

#include "media/QXCaptureController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/DirectoryMonitor.h"
#include "platform/foundation/UserDirectories.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Pasteboard.h"
#include "utilities/NSEventEx.h"
#include "window/QXWindowController.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace {

// Files given on the command line are read whole; larger ones are refused.
constexpr uintmax_t captureFileLimit = 64ull << 20;

// keyCode and modifiers name entries of the user defaults, not the values themselves. The
// identifier comes back from the backend on a key press and has to be unique in the table, because
// hotKeyPressed finds the action by it.
struct HotKeyPreference {
    const char* keyCode;
    const char* modifiers;
    uint32_t identifier;
    const char* action;
    const char* description;
};

const HotKeyPreference hotKeys[] = {
    {kHotKeyScreenRegion, kModCodeScreenRegion, 1, "captureScreenRegion:", "Capture a screen region"},
    {kHotKeyScreenShot, kModCodeScreenShot, 2, "captureScreen:", "Capture the whole screen"},
};

// A missing or non-numeric entry gives the fallback, so callers can tell "not set" from a stored 0
// by passing a fallback that is no valid value.
int64_t integerDefault(const char* key, int64_t fallback) {
    auto value = platform::UserDefaults::standardUserDefaults().objectForKey(key);
    return value.isNumber() ? value.integerValue() : fallback;
}

// The extension keeps its dot: "Shot.PNG" gives ".png", and a name without an extension gives an
// empty string. Callers compare with the dot included.
std::string lowercaseExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char of a non-ASCII name can have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

bool isValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence. For the euro sign, E2 82 AC, E2 >> 4 is
        // 0xE and the length is 3; a stray continuation byte such as 82 matches no pattern and
        // gives 0, which ends the check.
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (!length || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    // A NUL byte is well-formed UTF-8 but is refused here, which keeps binary data from passing as
    // text.
    return text.find('\0') == std::string::npos;
}

// The alert of a capture that cannot be made; "%@" in the message stands for the path.
void showCaptureFailure(const std::string& key, const std::string& path = {}) {
    // The path goes in after translation, so a translated message has to keep "%@" to show it.
    // Just the first "%@" is replaced, and a message without one ignores the path.
    std::string informative = platform::localizedString(key);
    if (auto at = informative.find("%@"); at != std::string::npos)
        informative.replace(at, 2, path);
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(platform::localizedString("Capturing is impossible."));
    alert->setInformativeText(informative);
    alert->addButtonWithTitle(platform::localizedString("OK"));
    alert->runModal();
}

// Where the desktop saves its screenshots.
std::vector<std::string> screenshotFolders() {
    const std::string pictures = platform::userDirectory("PICTURES", "Pictures");
    return {pictures + "/Screenshots", pictures};
}

// What comes from outside goes, unless the user picks another, to the document window in front.
std::shared_ptr<QXCaptureController> captureIntoFrontWindow() {
    // An active editor keeps the window it already has. When no document window is found, the
    // controller's current target is also left alone.
    auto capture = QXCaptureController::shared();
    if (!capture->isEditorActive())
        if (auto* window = QXAppController::activeWindowController())
            capture->setCurrentController(window);
    return capture;
}

} // namespace

// ---- Global hot keys ----

void QXAppController::registerGlobalShortcuts() {
    auto& backend = platform::Application::shared().backend();
    for (const auto& key : hotKeys) {
        // The fallback is negative because 0 is an accepted key code. The upper bound keeps the
        // cast to uint16_t below from cutting a larger number down to some other key.
        const int64_t code = integerDefault(key.keyCode, -999);
        if (code == -999 || code < 0 || code > 0xFFFF)
            continue;
        const auto modifiers = uint64_t(integerDefault(key.modifiers, 0));
        const bool registered = backend.registerGlobalHotKey(
            key.identifier, platform::localizedString(key.description), uint16_t(code), modifiers,
            [](uint32_t identifier) { QXAppController::sharedController().hotKeyPressed(identifier); });
        // Only accepted keys are remembered, so unregisterGlobalShortcuts does not release one
        // that the backend refused.
        if (registered)
            m_registeredHotKeys.insert(key.identifier);
    }
}

void QXAppController::unregisterGlobalShortcuts() {
    auto& backend = platform::Application::shared().backend();
    for (uint32_t identifier : m_registeredHotKeys)
        backend.unregisterGlobalHotKey(identifier);
    m_registeredHotKeys.clear();
}

// Runs the same action as the menu command, with neither target nor sender. An identifier that is
// not in the table does nothing.
void QXAppController::hotKeyPressed(uint32_t identifier) {
    for (const auto& key : hotKeys)
        if (key.identifier == identifier)
            platform::Application::shared().sendAction(key.action, nullptr, nullptr);
}

void QXAppController::showHotKeyInMenuItem(platform::MenuItem& item) {
    for (const auto& key : hotKeys) {
        if (item.action() != key.action)
            continue;
        const int64_t code = integerDefault(key.keyCode, -999);
        const int64_t modifiers = integerDefault(key.modifiers, 0);
        // Unlike registration, this also asks for a modifier: a code stored without one leaves the
        // menu item with no key shown.
        if (code != -999 && modifiers != 0 && code >= 0 && code <= 0xFFFF) {
            item.setKeyEquivalent(keyEquivalentForCode(uint16_t(code)));
            item.setKeyEquivalentModifierMask(uint64_t(modifiers));
        } else {
            // Clearing matters when the item showed a key earlier and the preference has since
            // been removed.
            item.setKeyEquivalent("");
            item.setKeyEquivalentModifierMask(0);
        }
    }
}

// Walks the submenus recursively, handling an item before what lies below it.
void QXAppController::showHotKeysInMenu(platform::Menu& menu) {
    for (const auto& item : menu.itemArray()) {
        showHotKeyInMenuItem(*item);
        if (item->submenu())
            showHotKeysInMenu(*item->submenu());
    }
}

// ---- Capture from other programs ----

bool QXAppController::plexmoraCapture(platform::Pasteboard& pasteboard) {
    // No script tells this application the title and address of what another program shows: the text comes
    // without metadata.
    return captureIntoFrontWindow()->captureTextFromPasteboardMeta(pasteboard, nullptr);
}

bool QXAppController::captureText(const std::string& text) {
    if (text.empty() || !isValidUtf8(text)) {
        showCaptureFailure("There is no text to capture.");
        return false;
    }
    // The text travels on a uniquely named pasteboard, so it takes the same path as other
    // pasteboard captures.
    auto pasteboard = platform::Pasteboard::pasteboardWithUniqueName();
    pasteboard->declareTypes({platform::PasteboardTypeString}, nullptr);
    pasteboard->setStringForType(text, platform::PasteboardTypeString);
    return plexmoraCapture(*pasteboard);
}

// Tests run from cheap to costly: file type, size, then reading. The content is tried as a picture
// before the extension is looked at, so a picture with a wrong extension is still captured as one.
bool QXAppController::captureFile(const std::string& path) {
    std::error_code error;
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, error)) {
        showCaptureFailure("\"%@\" is not a file that can be read.", path);
        return false;
    }
    // On failure file_size returns the largest uintmax_t, so a size that cannot be read also ends
    // here. A file of exactly 67108864 bytes still passes.
    if (std::filesystem::file_size(file, error) > captureFileLimit || error) {
        showCaptureFailure("\"%@\" is too large to capture.", path);
        return false;
    }
    platform::Data data;
    if (!platform::Data::readFile(path, data)) {
        showCaptureFailure("\"%@\" is not a file that can be read.", path);
        return false;
    }
    if (auto image = platform::Image::withData(data)) {
        captureIntoFrontWindow()->captureImages({{*image, file.stem().string()}});
        return true;
    }
    const std::string extension = lowercaseExtension(file);
    auto pasteboard = platform::Pasteboard::pasteboardWithUniqueName();
    // RTF and HTML are handed over as raw bytes under their own type, without the UTF-8 check that
    // plain text has to pass.
    if (extension == ".rtf") {
        pasteboard->declareTypes({platform::PasteboardTypeRTF}, nullptr);
        pasteboard->setDataForType(data, platform::PasteboardTypeRTF);
    } else if (extension == ".html" || extension == ".htm") {
        pasteboard->declareTypes({platform::PasteboardTypeHTML}, nullptr);
        pasteboard->setDataForType(data, platform::PasteboardTypeHTML);
    } else if (const std::string text = data.string(); !text.empty() && isValidUtf8(text)) {
        pasteboard->declareTypes({platform::PasteboardTypeString}, nullptr);
        pasteboard->setStringForType(text, platform::PasteboardTypeString);
    } else {
        showCaptureFailure("\"%@\" holds neither a picture nor text.", path);
        return false;
    }
    return plexmoraCapture(*pasteboard);
}

// ---- Screenshots the desktop saves ----

void QXAppController::startScreenshotWatch() {
    // The scan comes before the monitor. A file that arrives between the two is not yet known, so
    // the next change reported for the folder picks it up.
    for (const auto& folder : screenshotFolders()) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            m_knownScreenshots.insert(entry.path().string());
        // The callback holds a bare this, so the monitors must not outlive the controller, which
        // keeps them in its own list.
        if (auto monitor = platform::DirectoryMonitor::withPath(folder, [this, folder] { screenshotsChanged(folder); }))
            m_screenshotMonitors.push_back(monitor);
    }
}

void QXAppController::screenshotsChanged(const std::string& folder) {
    std::vector<QXCaptureImage> images;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string path = entry.path().string();
        // The path is recorded before the preference is read. Screenshots saved while the
        // preference is off therefore count as known and do not all arrive at once when it is
        // turned on.
        if (!entry.is_regular_file(error) || !m_knownScreenshots.insert(path).second)
            continue;
        if (!platform::UserDefaults::standardUserDefaults().boolForKey("QXCaptureSysScreenshots"))
            continue;
        const std::string extension = lowercaseExtension(entry.path());
        if (extension != ".png" && extension != ".jpg" && extension != ".jpeg")
            continue;
        if (auto image = platform::Image::withContentsOfFile(path))
            images.push_back({*image, entry.path().stem().string()});
    }
    // New pictures found in one pass go over in a single call.
    if (!images.empty())
        captureIntoFrontWindow()->captureImages(images);
}

// ---- Application-level capture commands ----

void QXAppController::registerCaptureActions() {
    // Turns a member function of the capture controller into an action handler. The shared
    // controller is looked up when the action runs, not when it is registered.
    auto capture = [](void (QXCaptureController::*entry)()) {
        return [entry](platform::UserInterfaceItem*) { (QXCaptureController::shared().get()->*entry)(); };
    };
    setActionHandler("captureScreenRegion:", [](auto*) { QXCaptureController::shared()->captureScreenshotRegion(); });
    setActionHandler("captureScreen:", [](auto*) { QXCaptureController::shared()->captureScreenshot(); });
    setActionHandler("captureScreenshotRegionAndHide:", capture(&QXCaptureController::captureScreenshotRegionAndHide));
    setActionHandler("captureScreenshotAndHide:", capture(&QXCaptureController::captureScreenshotAndHide));
    setActionHandler("addPhoto:", capture(&QXCaptureController::capturePhoto));
    setActionHandler("capturePasteboard:", capture(&QXCaptureController::captureText));
}
