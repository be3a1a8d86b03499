/*
 * Builds a small media catalog on disk and points the application's resource path and XDG
 * variables at it for the length of one test. The free functions write property lists and
 * one-colour pictures, and the fixture strings them together into a root list and one package.
 * Order matters: the files are written first, then the bundle's resource path is switched, then
 * the shared storage is unloaded so that it does not go on with an earlier catalog. TearDown
 * unloads again and puts the old resource path back.
 */
#pragma once

#include "support/TestSupport.h"

#include "media/QXMCStorage.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace mediatest {

namespace fs = std::filesystem;
using Dictionary = platform::PropertyValue::Dictionary;
using Array = platform::PropertyValue::Array;

inline void writePlist(const fs::path& path, const platform::PropertyValue& value) {
    fs::create_directories(path.parent_path());
    // A failed ASSERT leaves this helper but not its caller, so a test goes on after a failed
    // write unless it checks for fatal failures itself.
    ASSERT_TRUE(value.writeXMLPropertyListFile(path.string()));
}

inline platform::PropertyValue readPlist(const fs::path& path) {
    platform::PropertyValue value;
    // Nothing is checked here; a caller that needs the file to exist has to look at the value it
    // gets.
    platform::PropertyValue::fromXMLPropertyListFile(path.string(), value);
    return value;
}

// A PNG of w × h pixels in one colour.
inline void writePicture(const fs::path& path, int w, int h, platform::Color color = platform::Color::rgb(1, 0, 0)) {
    fs::create_directories(path.parent_path());
    auto image = platform::Image::withSize(platform::Size(w, h), false, [&](const platform::Rect& rect) {
        platform::Graphics::current()->setFillColor(color);
        platform::Graphics::current()->fillRect(rect);
    });
    ASSERT_TRUE(image.pngRepresentation().writeToFile(path.string()));
}

inline Dictionary entry(const char* type, const char* parent, Dictionary attributes) {
    Dictionary result{{"Type", type}, {"Attributes", attributes}};
    // A null parent leaves the key out altogether, as the root items need.
    if (parent)
        result["Parent"] = parent;
    return result;
}

// A catalog in a temporary folder: the application's resources (root list, a package), a shared folder with a
// package, and the user's folder; every XDG folder points inside it.
struct CatalogFixture : ::testing::Test {
    // Declared first because the paths below are built from it, and destroyed last, after the
    // environment objects.
    testsupport::TemporaryFolder folder;
    fs::path resources = folder.path() / "resources";
    fs::path shared = folder.path() / "shared";
    // Lies under the "data" folder that SetUp gives to XDG_DATA_HOME. SetUp does not create it.
    fs::path user = folder.path() / "data" / "plexmora" / "mmc";
    std::unique_ptr<testsupport::ScopedEnvironment> dataHome, dataDirs, cacheHome, configHome;
    // Stays empty until SetUp has read the real path; TearDown uses that to tell whether there is
    // anything to undo.
    std::string savedResources;

    void SetUp() override {
        dataHome = std::make_unique<testsupport::ScopedEnvironment>("XDG_DATA_HOME", (folder.path() / "data").string());
        // The fixture's folder comes first; the two system folders stay on the list behind it.
        dataDirs = std::make_unique<testsupport::ScopedEnvironment>("XDG_DATA_DIRS",
                                                                    shared.string() + ":/usr/local/share:/usr/share");
        cacheHome =
            std::make_unique<testsupport::ScopedEnvironment>("XDG_CACHE_HOME", (folder.path() / "cache").string());
        configHome =
            std::make_unique<testsupport::ScopedEnvironment>("XDG_CONFIG_HOME", (folder.path() / "config").string());
        // Read before the path is switched: the file type list and the images still come from the
        // real resources.
        savedResources = platform::Bundle::main().resourcePath();
        fs::create_directories(resources);
        fs::copy_file(fs::path(savedResources) / "RefFileTypes.plist", resources / "RefFileTypes.plist");
        fs::create_directory_symlink(fs::path(savedResources) / "images", resources / "images");
        // Virtual, so a derived fixture can write another catalog here. The resources folder
        // already exists at this point.
        writeBundle();
        platform::Bundle::main().setResourcePath(resources.string());
        QXMCStorage::sharedInstance().unload();
    }
    static QXMCStorage& storage() { return QXMCStorage::sharedInstance(); }
    void TearDown() override {
        // A derived fixture that skipped before this SetUp ran leaves the bundle as it found it.
        if (savedResources.empty())
            return;
        QXMCStorage::sharedInstance().unload();
        platform::Bundle::main().setResourcePath(savedResources);
    }

    // Two plain sections, three smart sections and the table that names the smart ones as default
    // roots, then one package with five items under ANIMALS.
    virtual void writeBundle() {
        writePlist(
            resources / "qxmcroot.plist",
            Dictionary{
                {"Root Items",
                 Dictionary{{"AREA-CLIP", entry("Section", nullptr, {{"Name", "Clipart"}, {"Order", 0}})},
                            {"AREA-USER", entry("Section", nullptr, {{"Name", "User"}, {"Order", 1}})},
                            {"SMART-RECENT", entry("SmartSection", nullptr, {{"Name", "Recent"}, {"Order", 2}})},
                            {"SMART-FAV", entry("SmartSection", nullptr, {{"Name", "Favorites"}, {"Order", 3}})},
                            {"SMART-SEARCH", entry("SmartSection", nullptr, {{"Name", "Search"}, {"Order", 4}})}}},
                {"Default Roots",
                 Dictionary{{"RECENT", "SMART-RECENT"}, {"FAVORITES", "SMART-FAV"}, {"SEARCH", "SMART-SEARCH"}}}});
        // A second name for AREA-USER, beside "User" in the root list, lets a test see which one
        // is shown.
        writePlist(resources / "qxmcroot_attributes.plist",
                   Dictionary{{"AREA-USER", Dictionary{{"Name", "My Items"}}}});
        fs::path animals = resources / "mmc" / "Animals.qxmc";
        // ESCAPE names a file outside its package: from resources/mmc/Animals.qxmc,
        // ../../secret.png leads to resources/secret.png, which is written below so that the path
        // does lead to a real picture. SOUND has no file name at all.
        writePlist(
            animals / "content.plist",
            Dictionary{
                {"ANIMALS", entry("Section", "AREA-CLIP", {{"Name", "Animals"}})},
                {"CAT", entry("Image", "ANIMALS", {{"Name", "Wildcat"}, {"FileName", "Animals/cat.png"}})},
                {"DOG", entry("Image", "ANIMALS",
                              {{"Name", "Dog"}, {"FileName", "Animals/dog.png"}, {"Keywords", "pets cats friend"}})},
                {"BIRD", entry("Image", "ANIMALS", {{"Name", "Bird"}, {"FileName", "Animals/bird.png"}})},
                {"ESCAPE", entry("Image", "ANIMALS", {{"Name", "Escape"}, {"FileName", "../../secret.png"}})},
                {"SOUND", entry("Media", "ANIMALS", {{"Name", "Meow"}, {"MediaFileType", "SOUND"}})}});
        // Localized attributes: BIRD is "Bird" in content.plist and "Robin" here.
        writePlist(animals / "en.lproj" / "attributes.plist", Dictionary{{"BIRD", Dictionary{{"Name", "Robin"}}}});
        // One wide, one tall and one small square picture, red by default.
        writePicture(animals / "Animals" / "cat.png", 40, 20);
        writePicture(animals / "Animals" / "dog.png", 20, 40);
        writePicture(animals / "Animals" / "bird.png", 8, 8);
        writePicture(resources / "secret.png", 8, 8);
    }
};

} // namespace mediatest
