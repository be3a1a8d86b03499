/*
 * Gives each shell test a home folder of its own, and offers helpers that build template files and
 * read files back. TemporaryHome points the environment at the new folder before it resets the
 * template storage, and closes the open documents while the folder still exists. A fixture that
 * overrides SetUp or TearDown has to call the ones here. The text from templatesPlist can be
 * handed to writeZip as one of its entries.
 */
#pragma once

#include "support/TestSupport.h"

#include "platform/foundation/PropertyValue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "shell/QXTemplateStorage.h"
#include "utilities/HSZipArchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace shelltest {

// A temporary home: HOME and the XDG folders point into it, the template store is loaded anew, and the
// preferences the test sets are taken out again.
struct TemporaryHome : ::testing::Test {
    // Declared before `variables`, so it is destroyed after them: the old environment is back
    // before the folder is removed.
    testsupport::TemporaryFolder home;
    std::unique_ptr<testsupport::ScopedEnvironment> variables[4];
    void SetUp() override {
        std::filesystem::create_directories(home.path() / "Documents");
        const char* names[] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"};
        // Paired with the names by index, so XDG_DATA_HOME becomes the "data" folder in the
        // temporary home. Only "Documents" is created here.
        const char* folders[] = {"", "data", "cache", "config"};
        for (int i = 0; i < 4; ++i)
            variables[i] =
                std::make_unique<testsupport::ScopedEnvironment>(names[i], (home.path() / folders[i]).string());
        // Must follow the environment changes, or the storage could still be using the previous
        // home.
        QXTemplateStorage::reset();
    }
    void TearDown() override {
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        // The list is fixed: a test that sets another key has to remove it itself, as the update
        // check tests do with their feed address.
        for (const char* key :
             {"QXDefaultTemplateKey", "QXUserTemplatesFolder", "QXConvertTimelineScale", "QXDontShowTemplateChooser",
              "QXCurrencySymbol", "QXCurrencyDecimalDigits", "QXProjectHoursPerDay"})
            defaults.removeObjectForKey(key);
        // A copy, because closing a document may change the controller's own list.
        auto documents = platform::DocumentController::sharedDocumentController().documents();
        for (auto& document : documents)
            document->close();
        // Lets work queued by the closing finish before the storage is reset and the folder goes.
        platform::RunLoop::main().runUntilIdle();
        QXTemplateStorage::reset();
    }
    std::string path(const std::string& name) const { return (home.path() / name).string(); }
};

// A zip file holding the entries (name to contents).
inline std::string writeZip(const std::string& path, const std::map<std::string, std::string>& entries) {
    HSZipArchive archive;
    for (const auto& [name, contents] : entries)
        archive.setDataForFilePath(platform::Data::fromString(contents), name);
    archive.getZipData().take().writeToFile(path, false);
    return path;
}

// The text of a "templates.plist": templates (id to name and file) and categories (id to name and ids).
inline std::string
templatesPlist(const std::map<std::string, std::pair<std::string, std::string>>& templates,
               const std::map<std::string, std::pair<std::string, std::vector<std::string>>>& categories) {
    using platform::PropertyValue;
    // A template "t1" with the pair "Plan" and "plan.x" becomes the record "t1" with Name "Plan"
    // and FileName "plan.x".
    PropertyValue::Dictionary records, groups;
    for (const auto& [id, value] : templates)
        records[id] = PropertyValue(
            PropertyValue::Dictionary{{"Name", PropertyValue(value.first)}, {"FileName", PropertyValue(value.second)}});
    for (const auto& [id, value] : categories) {
        PropertyValue::Array ids;
        for (const auto& member : value.second)
            ids.push_back(PropertyValue(member));
        groups[id] = PropertyValue(
            PropertyValue::Dictionary{{"Name", PropertyValue(value.first)}, {"Templates", PropertyValue(ids)}});
    }
    platform::Data data;
    PropertyValue(
        PropertyValue::Dictionary{{"Templates", PropertyValue(records)}, {"Categories", PropertyValue(groups)}})
        .toXMLPropertyList(data);
    return std::string(reinterpret_cast<const char*>(data.bytes()), data.length());
}

inline std::string fileContents(const std::string& path) {
    platform::Data data;
    platform::Data::readFile(path, data);
    // The length is passed along, so contents with zero bytes come back whole.
    return std::string(reinterpret_cast<const char*>(data.bytes()), data.length());
}

} // namespace shelltest
