/*
 * Checks how completion words are found: by regular expression in a text, by XPath in XML files
 * and zipped parts, by HTTP request, and merged from several sources by the shared controller. A
 * source is set up through its concrete type and then asked with wordsForBase, which takes the
 * beginning of a word. File and controller tests use a fixture that resets the stored source list
 * around each test, since the defaults and the controller are shared by the whole process. Tests
 * that need a web answer get it from a loopback server, which also records the paths requested.
 */
#include "bibliography/LoopbackHTTPServer.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestSupport.h"
#include "window/QXInternetSuggestionSource.h"
#include "window/QXSuggestionController.h"
#include "window/QXSuggestionSource.h"
#include "window/QXSuggestionsTool.h"
#include "window/QXXMLSuggesionSource.h"
#include "window/QXZipXMLSuggesionSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

using bibliographytest::LoopbackHTTPServer;
using Words = std::vector<std::string>;

namespace {

// Binary mode keeps the bytes as given. The stream is a temporary, so the file is closed and
// complete when the function returns, and an existing file is replaced.
void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The cast relies on withType returning the class that belongs to XMLType. The source is enabled
// unless the caller says otherwise, because the merge takes words from enabled sources.
std::shared_ptr<QXSuggestionSource> xmlSource(const std::string& path, const std::string& xpath, bool enabled = true) {
    auto source = QXSuggestionSource::withType(QXSuggestionSource::XMLType);
    auto& xml = static_cast<QXXMLSuggesionSource&>(*source);
    xml.setFilepath(path);
    xml.setXpath(xpath);
    xml.setEnable(enabled);
    return source;
}

struct SuggestionDefaults : ::testing::Test {
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(QXSuggestionSources);
        // The reload has to follow the removal: with no stored list the controller goes back to
        // the system source alone, and sources added by an earlier test are dropped.
        QXSuggestionController::sharedInstance().reload();
    }
};

} // namespace

TEST(QXSuggestionsToolTest, ExpressionsExtractWordsInOrder) {
    const std::string html = "<ul><li>red apple</li><li>Green Pear</li><li>red apple</li></ul>";
    // Words come from the capture group of the first expression, so a pattern without a group
    // gives none, and neither does one that is empty or does not compile. A second expression runs
    // inside each capture: "red apple" with (\w+) becomes "red" and "apple". Empty matches give no
    // word, but the scan still moves on: (\w*) on "aé b" gives "a", passes "é" and the space, then
    // gives "b".
    struct Case {
        const char* what;
        std::string text, first, second;
        Words expected;
    } cases[] = {
        {"items in order, duplicates kept", html, "<li>([^<]*)</li>", "", {"red apple", "Green Pear", "red apple"}},
        {"words inside each item",
         html,
         "<li>([^<]*)</li>",
         "(\\w+)",
         {"red", "apple", "Green", "Pear", "red", "apple"}},
        {"lazy and lookahead, ECMAScript style", "ab1;b22;c333;", "([a-z]+?)(?=\\d+;)", "", {"ab", "b", "c"}},
        {"no capture group", html, "<li>[^<]*</li>", "", {}},
        {"an expression that does not compile", html, "<li>(", "", {}},
        {"an empty first expression", html, "", "", {}},
        {"an empty-matching expression ends", "abc", "(x*)", "", {}},
        {"an empty-matching group steps over characters", "aé b", "(\\w*)", "", {"a", "b"}},
        {"accented letters are whole", "é à ü", "(.)", "", {"é", " ", "à", " ", "ü"}},
        {"invalid UTF-8 is matched around", std::string("ok\xff\xfez"), "([a-z]+)", "", {"ok", "z"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXSuggestionsTool::listFromString(c.text, c.first, c.second), c.expected) << c.what;
}

TEST(QXSuggestionsToolTest, RangesCountBytesAndNestInsideTheirCapture) {
    platform::PropertyValue::Dictionary ranges;
    auto words = QXSuggestionsTool::listFromString("[é one two][x y]", "\\[([^\\]]*)\\]", "([^ ]+)", &ranges);
    EXPECT_EQ(words, (Words{"é", "one", "two", "x", "y"}));
    ASSERT_EQ(ranges.size(), 2u);
    // Outer keys are the captures of the first expression. The bracket is byte 0, so "é one two"
    // starts at 1 and takes 2+1+3+1+3 = 10 bytes. Inner keys count from the start of their
    // capture: "one" is at 3 there, although it is byte 4 of the text.
    const auto& first = ranges.at("{1, 10}").dictionaryValue();
    EXPECT_EQ(first.size(), 3u);
    EXPECT_TRUE(first.contains("{0, 2}")); // "é" is two bytes
    EXPECT_TRUE(first.contains("{3, 3}"));
    EXPECT_TRUE(first.contains("{7, 3}"));
    // The first capture ends at byte 10 and the two brackets between are bytes 11 and 12, so "x y"
    // starts at 13.
    EXPECT_EQ(ranges.at("{13, 3}").dictionaryValue().size(), 2u);
}

TEST(QXSuggestionsToolTest, APathologicalPatternGivesUpInsteadOfHanging) {
    const std::string text(40, 'a');
    // Nested repeats can divide forty letters in exponentially many ways, and every one fails
    // because "b" follows and not "c". The list would be empty in any case; what matters is that
    // the call returns.
    EXPECT_EQ(QXSuggestionsTool::listFromString(text + "b", "((a+)+)+c", ""), Words{});
}

TEST_F(SuggestionDefaults, XMLSourcesOfferWordsOfTheirPathAndPickUpAFileCreatedLater) {
    testsupport::TemporaryFolder folder;
    const auto path = folder.path() / "words.xml";
    auto source = xmlSource(path.string(), "//w");
    // The empty result for a missing file is not kept, so the same source reads the file once it
    // exists.
    EXPECT_EQ(source->wordsForBase("a"), Words{}); // no file yet
    writeFile(path, "<!DOCTYPE l [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                    "<l><w>apple</w><w>apricot</w><w>Avocado</w><w>banana</w><w>&e;x</w></l>");
    EXPECT_EQ(source->wordsForBase("ap"), (Words{"apple", "apricot"}));
    // Words match by their beginning and by letter case: "A" leaves out "apple" and "apricot".
    EXPECT_EQ(source->wordsForBase("A"), Words{"Avocado"});
    // The external entity is not loaded.
    for (const auto& word : source->wordsForBase(""))
        EXPECT_EQ(word.find("root:"), std::string::npos);
    // Once read, the list stays until the sources are made again.
    writeFile(path, "<l><w>cherry</w></l>");
    EXPECT_EQ(source->wordsForBase("c"), Words{});
    // A copy takes over the path and the XPath but not the words already read, so it sees the new
    // file.
    EXPECT_EQ(source->copy()->wordsForBase("c"), Words{"cherry"});
}

TEST_F(SuggestionDefaults, ZipSourcesReadAPartOfAPackageInAnyLetterCase) {
    testsupport::TemporaryFolder folder;
    writeFile(folder.path() / "contents.xml", "<map><branch title=\"Planning\"/><branch title=\"Plants\"/></map>");
    const auto package = folder.path() / "map.zip";
    // Changing into the folder first stores the part as plain "contents.xml", without a directory
    // in its name. The test needs a zip command on the machine.
    const std::string command = "cd '" + folder.path().string() + "' && zip -q map.zip contents.xml";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto source = QXSuggestionSource::withType(QXSuggestionSource::ZipXMLType);
    auto& zip = static_cast<QXZipXMLSuggesionSource&>(*source);
    zip.setFilepath(package.string());
    zip.setPart("CONTENTS.XML");
    zip.setXpath("//branch/@title");
    EXPECT_EQ(zip.wordsForBase("Plan"), (Words{"Planning", "Plants"}));
    // The copy is still a zip source with the same package and XPath, so only the part differs. A
    // part that is not in the package gives no words.
    auto missing = std::static_pointer_cast<QXZipXMLSuggesionSource>(source->copy());
    missing->setPart("other.xml");
    EXPECT_EQ(missing->wordsForBase("Plan"), Words{});
}

TEST_F(SuggestionDefaults, TheListStartsWithTheSystemSourceAndMergesEnabledSourcesInOrder) {
    auto& controller = QXSuggestionController::sharedInstance();
    const auto& sources = controller.suggestionSources();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0]->uid(), "QXSuggestionSystem");
    EXPECT_TRUE(sources[0]->enable());
    EXPECT_FALSE(QXSuggestionController::canRemoveSource("QXSuggestionSystem"));
    EXPECT_FALSE(QXSuggestionController::canEditSource("QXSuggestionSystem"));
    // SetUp removed the stored list and this test has not called synchronize, yet an array is
    // there again once the controller has loaded.
    EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().objectForKey(QXSuggestionSources).isArray());

    testsupport::TemporaryFolder folder;
    // "planet" is also among the platform words passed in below, and "plan b" is in both files, so
    // the merge meets a duplicate of either kind.
    writeFile(folder.path() / "one.xml", "<l><w>planet</w><w>plan b</w></l>");
    writeFile(folder.path() / "two.xml", "<l><w>plan b</w><w>plaza</w></l>");
    auto added = controller.addSourceWithType(QXSuggestionSource::XMLType, 99); // past the end: appended
    ASSERT_EQ(controller.suggestionSources().back(), added);
    // Adding by type gives a source that is not set up yet; the configured one then takes its
    // place at the same index.
    controller.replaceSourceAtIndex(1, xmlSource((folder.path() / "one.xml").string(), "//w"));
    controller.addSourceWithType(QXSuggestionSource::XMLType, 2);
    controller.replaceSourceAtIndex(2, xmlSource((folder.path() / "two.xml").string(), "//w"));
    controller.addSourceWithType(QXSuggestionSource::XMLType, 3); // disabled, named after its kind

    // Word mode: the platform's words first (the system source comes first), each word once.
    EXPECT_EQ(controller.completions("pla", {0, 3}, {"plain", "planet"}, false),
              (Words{"plain", "planet", "plan b", "plaza"}));
    // Phrase mode: no platform words; the first letter of each phrase in upper case.
    EXPECT_EQ(controller.completions("pla", {0, 3}, {"plain"}, true), (Words{"Planet", "Plan b", "Plaza"}));

    // The list must be written before it is read back. Four sources return: the system one, the
    // two files and the disabled one, which the active list leaves out.
    controller.synchronize();
    controller.reload();
    EXPECT_EQ(controller.suggestionSources().size(), 4u);
    EXPECT_EQ(controller.activeSuggessionSources().size(), 3u);
    // The identifier is copied, because the source it comes from may be gone after the removal.
    const std::string uid = controller.suggestionSources()[3]->uid();
    controller.removeSourceWithUID(uid);
    EXPECT_EQ(controller.suggestionForUID(uid), nullptr);
    EXPECT_EQ(controller.suggestionSources().size(), 3u);
}

TEST(QXInternetSuggestionSourceTest, TheQueryCarriesTheEscapedBaseAndTheAnswerIsScanned) {
    LoopbackHTTPServer server("127.0.0.1", [](const std::string&) {
        return LoopbackHTTPServer::Reply{200, "text/html; charset=utf-8",
                                         "<ul><li>caf\\u00e9 noir</li><li>caf\\u00e9 au lait</li></ul>"};
    });
    ASSERT_TRUE(server.listening());
    auto source = QXSuggestionSource::withType(QXSuggestionSource::InternetType);
    auto& web = static_cast<QXInternetSuggestionSource&>(*source);
    const std::string address = "http://127.0.0.1:" + std::to_string(server.port());
    // A template with a per-cent escape of its own keeps it; only "%@" takes the base.
    web.setURL(address + "/suggest?x=%20&q=%@");
    web.setRegex("<li>([^<]*)</li>");
    EXPECT_EQ(web.urlStr(), address + "/suggest?x=%20&q=%@");
    // With the editor flag set, the answer and the ranges of its words can be read back after the
    // request, as is done below.
    web.setEditor(true);
    EXPECT_EQ(web.wordsForBase("café"), (Words{"café noir", "café au lait"}));
    auto paths = server.paths();
    ASSERT_EQ(paths.size(), 1u);
    // "é" is the two bytes C3 A9 in UTF-8, each escaped on its own. The %20 of the template is not
    // escaped a second time.
    EXPECT_EQ(paths[0], "/suggest?x=%20&q=caf%C3%A9");
    ASSERT_TRUE(web.response());
    ASSERT_TRUE(web.ranges());
    EXPECT_EQ(web.ranges()->size(), 2u);

    // Without "%@" the same request goes out for every base.
    web.setUrlStr(address + "/fixed");
    web.wordsForBase("one");
    web.wordsForBase("two");
    paths = server.paths();
    // One request from before and one for each base: the answer for "one" is not used again for
    // "two", although the address is the same.
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths.back(), "/fixed");
    EXPECT_EQ(paths[paths.size() - 2], "/fixed");
}

TEST(QXInternetSuggestionSourceTest, AddressesAreHttpsUnlessHttpIsTypedAndOtherSchemesAreRefused) {
    auto source = QXSuggestionSource::withType(QXSuggestionSource::InternetType);
    auto& web = static_cast<QXInternetSuggestionSource&>(*source);
    // The space in "a b" goes in as %20. A typed scheme keeps its letter case, and an address that
    // is refused or empty gives no value instead of an empty string.
    struct Case {
        const char* url;
        std::optional<std::string> expected;
    } cases[] = {
        {"example.org/s?q=%@", "https://example.org/s?q=a%20b"},
        {"http://example.org/%@", "http://example.org/a%20b"},
        {"HTTPS://example.org/%@", "HTTPS://example.org/a%20b"},
        {"file:///etc/%@", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        web.setUrlStr(c.url);
        EXPECT_EQ(web.urlForBase("a b"), c.expected) << c.url;
    }
}

TEST(QXInternetSuggestionSourceTest, AnswersDecodeTheirCharacterSetAndEscapes) {
    // The single byte E9 is "é" in ISO-8859-1 but not valid UTF-8, so the named character set must
    // be used.
    EXPECT_EQ(QXInternetSuggestionSource::decodeAnswer("caf\xe9", "ISO-8859-1"), "café");
    // The last two escapes are a surrogate pair for one character: 0x10000 + (0x3D << 10) + 0x200
    // = 0x1F600.
    EXPECT_EQ(QXInternetSuggestionSource::decodeAnswer("na\\u00efve \\ud83d\\ude00", ""), "naïve 😀");
    // An unknown character set gives no text at all, even where the bytes are plain ASCII.
    EXPECT_EQ(QXInternetSuggestionSource::decodeAnswer("plain", "no-such-charset"), std::nullopt);
}

TEST(QXInternetSuggestionSourceTest, ARefusedConnectionGivesNoWords) {
    auto source = QXSuggestionSource::withType(QXSuggestionSource::InternetType);
    auto& web = static_cast<QXInternetSuggestionSource&>(*source);
    web.setUrlStr("http://127.0.0.1:1/%@");
    // The pattern would take words from nearly any text, so it is not what keeps the list empty.
    web.setRegex("(.*)");
    EXPECT_EQ(web.wordsForBase("x"), Words{});
}

TEST(QXInternetSuggestionSourceTest, ASlowAnswerDoesNotHoldTheCompletionAndServesTheNextRequest) {
    // The server answers one second after the source has stopped waiting, so the first call must
    // come back without words.
    LoopbackHTTPServer server("127.0.0.1", [](const std::string&) {
        return LoopbackHTTPServer::Reply{200, "text/plain", "<w>slow</w>",
                                         QXInternetSuggestionSource::CompletionWait + 1};
    });
    ASSERT_TRUE(server.listening());
    auto source = QXSuggestionSource::withType(QXSuggestionSource::InternetType);
    auto& web = static_cast<QXInternetSuggestionSource&>(*source);
    web.setUrlStr("http://127.0.0.1:" + std::to_string(server.port()) + "/q/%@");
    web.setRegex("<w>([^<]*)</w>");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(web.wordsForBase("s"), Words{});
    // The bound lies 0.1 seconds below the server's delay, so a call that sat through the whole
    // answer would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::duration<double>(QXInternetSuggestionSource::CompletionWait + 0.9));
    // The answer is due about one second after the first call gave up; two seconds leave it time
    // to arrive.
    std::this_thread::sleep_for(std::chrono::duration<double>(2.0));
    EXPECT_EQ(web.wordsForBase("s"), Words{"slow"});
    // The late answer was kept and served the second call for the same base, so the server saw a
    // single request.
    EXPECT_EQ(server.paths().size(), 1u);
}
