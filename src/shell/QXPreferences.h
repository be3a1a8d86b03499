#pragma once

#include "platform/foundation/PropertyValue.h"

#include <set>
#include <string>

// The application's preference keys: the registered defaults from the bundle's "UserDefaults.plist", the
// interface settings of "InterfaceDefaults.plist", the three user folders and the checks whether they can be
// written. The application runs outside any sandbox, so the folders are plain paths in the preferences.
class QXPreferences {
public:
    static void setupDefaultSettings();
    static platform::PropertyValue::Dictionary initialUserDefaults();
    static void setupDefaultInterface();
    static void updateSettings();
    // Forgets every preference the user set.
    static void cleanup();

    static bool isSandboxed() { return false; }
    static std::string userTemplatesFolder();
    static std::string userStylesFolder();
    static std::string userAudioNotesFolder();
    // An empty path removes the key.
    static void setUserTemplatesFolder(const std::string& path);
    static void setUserStylesFolder(const std::string& path);
    static void setUserAudioNotesFolder(const std::string& path);
    static void setDefaultUserTemplate(const std::string& path);
    static std::string defaultUserTemplate();

    static int32_t applicationLayoutMode();
    static bool checkForUpdateOnStart();
    static int64_t preferencesBuildNumber();
    static void setPreferencesBuildNumber(int64_t number);
    static float hoursPerDay();
    static float hoursPerWeek();

    // The paths that exist and cannot be written.
    static std::set<std::string> blokedPaths(const std::set<std::string>& paths);
    // The paths that do not exist or cannot be written.
    static std::set<std::string> blokedURLs(const std::set<std::string>& paths);
    static bool isUserTemplateAccessible();
    static bool isUserStylesAccessible();
    static bool isExternalFoldersAccessible();

    // "~" at the start becomes the home folder.
    static std::string expandTilde(const std::string& path);
};
