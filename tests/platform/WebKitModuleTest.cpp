// The web view module: where a program finds it, and the clear refusal of a module that is missing or not ours.
#ifdef PLEXMORA_HAS_GTK

#include "support/TestSupport.h"

#include "platform/ui/gtk/WebKitModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using platform::WebKitModule;

namespace {

// A program of the build tree takes the module built beside it.
TEST(WebKitModule, AProgramOfTheBuildFindsTheBuiltModule) {
    const std::string path = WebKitModule::path();
    EXPECT_EQ(std::filesystem::path(path).filename(), "plexmora-webkit.so");
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    std::string reason;
    const PlexmoraWebKitCalls* calls = WebKitModule::calls(reason);
    ASSERT_TRUE(calls) << reason;
    EXPECT_EQ(WebKitModule::calls(reason), calls);
}

TEST(WebKitModule, AModuleMissingOrNotOursIsRefusedWithItsReason) {
    testsupport::TemporaryFolder folder;
    { std::ofstream(folder.file("text.so")) << "not a library"; }
    const struct {
        std::string path, reason;
    } cases[] = {
        {folder.file("missing/plexmora-webkit.so"), "No such file"},
        {"plexmora-webkit.so", "not an absolute path"},
        {folder.file("text.so"), "text.so"},
        {"/lib/x86_64-linux-gnu/libz.so.1", "no plexmora_webkit_calls"},
    };
    for (const auto& each : cases) {
        std::string reason;
        EXPECT_FALSE(WebKitModule::load(each.path, reason)) << each.path;
        EXPECT_NE(reason.find("the web view module " + each.path + " cannot be used"), std::string::npos) << reason;
        EXPECT_NE(reason.find(each.reason), std::string::npos) << reason;
        EXPECT_NE(reason.find("pages are written but not shown"), std::string::npos) << reason;
    }
}

} // namespace

#endif
