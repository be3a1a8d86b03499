// The private copies of packed files handed to other programs: their names, their folder, and their removal.
#include "utilities/QXReferenceOpener.h"

#include "platform/foundation/Data.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(QXReferenceOpenerTest, CopyNamesStayInsideTheirFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"notes.txt", "notes.txt"}, {"Resources/a.png", "a.png"}, {"../../etc/passwd", "passwd"},
        {"..", "attachment"},       {".", "attachment"},          {"", "attachment"},
        {"dir/", "attachment"},     {"{A1-B2}", "{A1-B2}"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(QXReferenceOpener::sanitizedFileName(name), expected) << name;
}

TEST(QXReferenceOpenerTest, OldCopiesGoAtStartAndAllAtQuit) {
    testsupport::TemporaryFolder home;
    testsupport::ScopedEnvironment cache("XDG_CACHE_HOME", home.file("cache"));
    const platform::Data bytes(std::string_view("bytes"));
    auto copy = [&](const std::string& folder) {
        return QXReferenceOpener::writePrivateCopy(bytes, QXReferenceOpener::privateCopyFolder(folder), "a.txt");
    };
    const std::string old = copy("old"), fresh = copy("fresh"), edited = copy("edited");
    ASSERT_FALSE(old.empty());
    EXPECT_TRUE(old.starts_with(home.file("cache") + "/plexmora/Opened/old/")) << old;
    const auto twoDaysAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(old, twoDaysAgo);
    fs::last_write_time(fs::path(old).parent_path(), twoDaysAgo);
    // A copy the user still edits keeps its old folder.
    fs::last_write_time(fs::path(edited).parent_path(), twoDaysAgo);

    QXReferenceOpener::removePrivateCopies(std::chrono::hours(24));
    EXPECT_FALSE(fs::exists(fs::path(old).parent_path()));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(edited));

    QXReferenceOpener::removePrivateCopies();
    EXPECT_FALSE(fs::exists(QXReferenceOpener::privateCopiesRoot()));
    // Nothing to remove is no fault.
    QXReferenceOpener::removePrivateCopies(std::chrono::hours(24));
    QXReferenceOpener::removePrivateCopies();
}
