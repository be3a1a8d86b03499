/*
 * Reads and writes the preferences in the standard user defaults, apart from any window. Two
 * property lists in the bundle supply the starting values: one is registered as a fallback, which
 * setupDefaultSettings() must do before those values are read, and the other is written as real
 * settings. The folder getters turn a stored path, or the lack of one, into a usable path. The
 * access checks test whether the folders chosen by the user can be written, and
 * grantAccessForExternalFolders() hands those folders to the file-access pane.
 */
#include "shell/QXPreferences.h"

#include "shell/QXFileAccessController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/UserDirectories.h"
#include "platform/ui/Window.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

platform::UserDefaults& preferencesDefaults() {
    return platform::UserDefaults::standardUserDefaults();
}

// A missing, unreadable or differently shaped resource gives an empty dictionary, so callers can
// loop or search without a check of their own and simply find nothing.
platform::PropertyValue::Dictionary plistResource(const std::string& name) {
    auto path = platform::Bundle::main().pathForResource(name, "plist");
    platform::PropertyValue value;
    if (path.empty() || !platform::PropertyValue::fromXMLPropertyListFile(path, value) || !value.isDictionary())
        return {};
    return value.dictionaryValue();
}

// The folder under its key, or the default folder in Documents, made when missing.
std::string userFolder(const std::string& key, const std::string& defaultName) {
    std::string path = preferencesDefaults().stringForKey(key);
    // A stored path is only expanded. It is neither checked nor created, so the folder may be
    // missing.
    if (!path.empty())
        return QXPreferences::expandTilde(path);
    path = (std::filesystem::path(platform::documentsDirectory()) / defaultName).string();
    // With an error_code these calls do not throw. The path is returned even if the folder could
    // not be made, so callers cannot count on it existing.
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        std::filesystem::create_directories(path, ignored);
    return path;
}

// An empty path removes the key, which sends the folder getters back to their default folder.
void setPath(const std::string& path, const std::string& key) {
    if (path.empty())
        preferencesDefaults().removeObjectForKey(key);
    else
        preferencesDefaults().setObjectForKey(platform::PropertyValue(path), key);
}

bool accessible(const std::string& key) {
    std::string path = preferencesDefaults().stringForKey(key);
    // With nothing stored the default folder is in use, and that counts as accessible.
    if (path.empty())
        return true;
    return QXPreferences::blokedPaths({QXPreferences::expandTilde(path)}).empty();
}

} // namespace

// Expands only the user's own home: with HOME set to "/home/me", "~" gives "/home/me" and
// "~/Styles" gives "/home/me/Styles". "~other/Styles" comes back unchanged, because the second
// character is not a slash. Without HOME, "~/Styles" becomes "/Styles".
std::string QXPreferences::expandTilde(const std::string& path) {
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/'))
        return path;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + path.substr(1);
}

// Registered values are a fallback beneath the stored ones, which is why resetPreferences() gets
// back to them by removing keys.
void QXPreferences::setupDefaultSettings() {
    preferencesDefaults().registerDefaults(initialUserDefaults());
}

platform::PropertyValue::Dictionary QXPreferences::initialUserDefaults() {
    return plistResource("UserDefaults");
}

// Unlike the registered defaults, these are written as stored values and replace what the user had
// under the same keys.
void QXPreferences::setupDefaultInterface() {
    for (const auto& [key, value] : plistResource("InterfaceDefaults"))
        preferencesDefaults().setObjectForKey(value, key);
}

// Adds the editor font attributes where none are set, for instance after cleanup(). An existing
// value is kept, and the other interface defaults are not touched.
void QXPreferences::updateSettings() {
    if (!preferencesDefaults().objectForKey("QXTextNoteEditorFontAttributes").isNull())
        return;
    auto interface = plistResource("InterfaceDefaults");
    if (auto found = interface.find("QXTextNoteEditorFontAttributes"); found != interface.end())
        preferencesDefaults().setObjectForKey(found->second, "QXTextNoteEditorFontAttributes");
}

// Goes further than resetPreferences(): it removes whatever dictionaryRepresentation() lists, so
// chosen folders and the build number go too.
void QXPreferences::cleanup() {
    for (const auto& [key, value] : preferencesDefaults().dictionaryRepresentation())
        preferencesDefaults().removeObjectForKey(key);
    preferencesDefaults().synchronize();
}

std::string QXPreferences::userTemplatesFolder() {
    return userFolder("QXUserTemplatesFolder", "Plexmora Templates");
}
std::string QXPreferences::userStylesFolder() {
    return userFolder("QXUserCustomStylesFolder", "Plexmora Styles");
}
std::string QXPreferences::userAudioNotesFolder() {
    return userFolder("QXUserAudioNoteFolderKey", "Plexmora AudioNotes");
}
void QXPreferences::setUserTemplatesFolder(const std::string& path) {
    setPath(path, "QXUserTemplatesFolder");
}
void QXPreferences::setUserStylesFolder(const std::string& path) {
    setPath(path, "QXUserCustomStylesFolder");
}
void QXPreferences::setUserAudioNotesFolder(const std::string& path) {
    setPath(path, "QXUserAudioNoteFolderKey");
}
void QXPreferences::setDefaultUserTemplate(const std::string& path) {
    setPath(path, "QXDefaultTemplateKey");
}
// Has no default to fall back on: an empty string means that no template was chosen, and a leading
// tilde is not expanded here.
std::string QXPreferences::defaultUserTemplate() {
    return preferencesDefaults().stringForKey("QXDefaultTemplateKey");
}

int32_t QXPreferences::applicationLayoutMode() {
    return int32_t(preferencesDefaults().integerForKey("QXApplicationLayoutMode"));
}
// Any number other than 0 counts as on.
bool QXPreferences::checkForUpdateOnStart() {
    return preferencesDefaults().integerForKey("QXCheckForUpdateOnStart") != 0;
}
int64_t QXPreferences::preferencesBuildNumber() {
    return preferencesDefaults().integerForKey("QXBuildNumber");
}
void QXPreferences::setPreferencesBuildNumber(int64_t number) {
    preferencesDefaults().setIntegerForKey(number, "QXBuildNumber");
}

// The type is checked so that a missing value gives 8 and not 0. A stored string such as "7" is no
// number and gives 8 as well.
float QXPreferences::hoursPerDay() {
    auto value = preferencesDefaults().objectForKey("QXProjectHoursPerDay");
    return value.isNumber() ? float(value.realValue()) : 8.0f;
}
float QXPreferences::hoursPerWeek() {
    auto value = preferencesDefaults().objectForKey("QXProjectHoursPerWeek");
    return value.isNumber() ? float(value.realValue()) : 40.0f;
}

// Lists paths that exist but cannot be written. A missing path is not reported, so a deleted
// folder does not count as blocked.
std::set<std::string> QXPreferences::blokedPaths(const std::set<std::string>& paths) {
    std::set<std::string> blocked;
    for (const auto& path : paths) {
        std::error_code error;
        if (std::filesystem::exists(path, error) && ::access(path.c_str(), W_OK) != 0)
            blocked.insert(path);
    }
    return blocked;
}

// Stricter than blokedPaths(): a missing path is reported too. For a deleted folder this set
// contains the path while the other stays empty.
std::set<std::string> QXPreferences::blokedURLs(const std::set<std::string>& paths) {
    std::set<std::string> blocked;
    for (const auto& path : paths) {
        std::error_code error;
        if (!std::filesystem::exists(path, error) || ::access(path.c_str(), W_OK) != 0)
            blocked.insert(path);
    }
    return blocked;
}

bool QXPreferences::isUserTemplateAccessible() {
    return accessible("QXUserTemplatesFolder");
}
bool QXPreferences::isUserStylesAccessible() {
    return accessible("QXUserCustomStylesFolder");
}

namespace {

// Collects the template and style folders the user has set; the audio notes folder is not among
// them. Being a set, it holds one entry when both keys name the same folder.
std::set<std::string> externalFolders() {
    std::set<std::string> paths;
    for (const char* key : {"QXUserTemplatesFolder", "QXUserCustomStylesFolder"})
        if (auto path = preferencesDefaults().stringForKey(key); !path.empty())
            paths.insert(QXPreferences::expandTilde(path));
    return paths;
}

} // namespace

bool QXPreferences::isExternalFoldersAccessible() {
    auto paths = externalFolders();
    return paths.empty() || blokedPaths(paths).empty();
}

void QXPreferences::grantAccessForExternalFolders() {
    auto paths = externalFolders();
    if (paths.empty())
        return;
    auto controller = std::make_shared<QXFileAccessController>();
    controller->window()->setTitle(platform::localizedString("Grant Access"));
    std::string text = platform::localizedString("GrantAccessExternalFolderFormatter");
    // Each round replaces the first "%@" still in the text, so the order of the values matters:
    // the button title fills the first place and the application name the second. A translation
    // with fewer places is left without the remaining values.
    for (const std::string& value : {platform::localizedString("Check Again"), std::string("Plexmora")})
        if (auto at = text.find("%@"); at != std::string::npos)
            text.replace(at, 2, value);
    controller->setDescription(text);
    controller->showModalPaneIfNeedForFolders(paths);
}
