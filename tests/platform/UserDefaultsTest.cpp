#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Bundle.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(UserDefaults, SetValuesOverRegisteredDefaults) {
    testsupport::TemporaryFolder folder;
    UserDefaults defaults(folder.file("prefs/preferences.plist"));
    defaults.registerDefaults({{"QXCount", 3}, {"QXName", "map"}, {"QXFlag", true}});
    EXPECT_EQ(defaults.integerForKey("QXCount"), 3);
    defaults.setIntegerForKey(5, "QXCount");
    EXPECT_EQ(defaults.integerForKey("QXCount"), 5);
    defaults.removeObjectForKey("QXCount");
    EXPECT_EQ(defaults.integerForKey("QXCount"), 3);
    defaults.setObjectForKey(nullptr, "QXName");
    EXPECT_EQ(defaults.stringForKey("QXName"), "map");
    EXPECT_TRUE(defaults.objectForKey("QXMissing").isNull());
    EXPECT_EQ(defaults.dictionaryRepresentation().size(), 3u);
}

TEST(UserDefaults, TypedGettersConvertLikeThePlatform) {
    testsupport::TemporaryFolder folder;
    UserDefaults defaults(folder.file("preferences.plist"));
    defaults.registerDefaults({{"int", 42},
                               {"real", 0.1},
                               {"bool", true},
                               {"yes", "YES"},
                               {"true", "True"},
                               {"numeric", " 12 "},
                               {"big", "9007199254740993"},
                               {"word", "hello"},
                               {"data", Data(std::string_view("bytes"))},
                               {"list", PropertyValue::Array{1, 2}},
                               {"dict", PropertyValue::Dictionary{{"k", "v"}}}});
    EXPECT_EQ(defaults.stringForKey("int"), "42");
    EXPECT_EQ(defaults.stringForKey("real"), "0.1");
    EXPECT_EQ(defaults.stringForKey("bool"), "1");
    EXPECT_EQ(defaults.stringForKey("list"), "");
    EXPECT_EQ(defaults.integerForKey("real"), 0);
    EXPECT_EQ(defaults.integerForKey("numeric"), 12);
    EXPECT_EQ(defaults.integerForKey("big"), 9007199254740993);
    EXPECT_EQ(defaults.integerForKey("word"), 0);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("numeric"), 12);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("int"), 42);
    EXPECT_TRUE(defaults.boolForKey("yes"));
    EXPECT_TRUE(defaults.boolForKey("true"));
    EXPECT_TRUE(defaults.boolForKey("numeric"));
    EXPECT_FALSE(defaults.boolForKey("word"));
    EXPECT_FALSE(defaults.boolForKey("missing"));
    EXPECT_EQ(defaults.dataForKey("data").string(), "bytes");
    EXPECT_TRUE(defaults.dataForKey("word").empty());
    EXPECT_EQ(defaults.arrayForKey("list").size(), 2u);
    EXPECT_EQ(defaults.dictionaryForKey("dict").at("k").stringValue(), "v");
    EXPECT_TRUE(defaults.dictionaryForKey("list").empty());
}

TEST(UserDefaults, SynchronizeStoresOnlySetValues) {
    testsupport::TemporaryFolder folder;
    std::string path = folder.file("config/plexmora/preferences.plist");
    {
        UserDefaults defaults(path);
        defaults.registerDefaults({{"registered", 1}});
        // Stored dates keep whole seconds.
        defaults.setObjectForKey(Date(12.5), "date");
        defaults.setDoubleForKey(2.5, "real");
        defaults.setBoolForKey(false, "flag");
        ASSERT_TRUE(defaults.synchronize());
    }
    PropertyValue stored;
    ASSERT_TRUE(PropertyValue::fromXMLPropertyListFile(path, stored));
    EXPECT_EQ(stored, PropertyValue(PropertyValue::Dictionary{{"date", Date(12)}, {"real", 2.5}, {"flag", false}}));

    UserDefaults reread(path);
    EXPECT_EQ(reread.objectForKey("date").dateValue(), Date(12));
    EXPECT_FALSE(reread.boolForKey("flag"));

    // A value that a property list cannot hold fails the write and stays pending.
    reread.setObjectForKey(std::string("bell\x07"), "bad");
    Error error;
    EXPECT_FALSE(reread.synchronize(&error));
    reread.removeObjectForKey("bad");
    EXPECT_TRUE(reread.synchronize());
}

TEST(UserDefaults, UnreadableFileIsIgnored) {
    testsupport::TemporaryFolder folder;
    ASSERT_TRUE(Data(std::string_view("<plist><dict><key>a</key></dict></plist>")).writeToFile(folder.file("p.plist")));
    testsupport::LogCapture log;
    UserDefaults defaults(folder.file("p.plist"));
    EXPECT_TRUE(defaults.objectForKey("a").isNull());
    EXPECT_TRUE(log.contains("unreadable preferences"));
}

TEST(UserDefaults, RegistersDefaultsFromAResource) {
    testsupport::TemporaryFolder resources;
    ASSERT_TRUE(PropertyValue(PropertyValue::Dictionary{{"QXFromResource", "yes"}})
                    .writeXMLPropertyListFile(resources.file("Defaults.plist")));
    std::string original = Bundle::main().resourcePath();
    Bundle::main().setResourcePath(resources.path().string());
    UserDefaults defaults(resources.file("preferences.plist"));
    EXPECT_TRUE(defaults.registerDefaultsFromResource("Defaults"));
    Error error;
    EXPECT_FALSE(defaults.registerDefaultsFromResource("Missing", &error));
    Bundle::main().setResourcePath(original);
    EXPECT_TRUE(defaults.boolForKey("QXFromResource"));
    // The application's own resource is a readable dictionary.
    EXPECT_TRUE(defaults.registerDefaultsFromResource());
}
