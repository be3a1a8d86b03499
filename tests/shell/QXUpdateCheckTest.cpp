/*
 * Drives QXUpdateCheck against a loopback HTTP server and checks what the user would get: an
 * alert, a notification or an opened address. The fixture answers modal windows with the first
 * button and records alert texts and opened addresses. The tests store a feed address in the user
 * defaults, start a check and run the main loop until it has ended; only then are the recorded
 * lists read. The checker, the notifications and the defaults are shared by the whole process, so
 * TearDown clears the feed address and the delivered notifications.
 */
#include "shell/ShellTestSupport.h"

#include "bibliography/LoopbackHTTPServer.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/Workspace.h"
#include "shell/QXUpdateCheck.h"
#include "shell/QXUserNotifications.h"

#include <chrono>
#include <thread>

using bibliographytest::LoopbackHTTPServer;

namespace {

struct UpdateCheckTest : shelltest::TemporaryHome {
    void SetUp() override {
        TemporaryHome::SetUp();
        // Stands in for the user, since a modal alert would otherwise wait for a click. The text
        // is recorded before the button is pressed; a window that is not an alert gets the same
        // answer but leaves no record.
        platform::Application::shared().setModalResponder([this](platform::Window& window) -> std::optional<int64_t> {
            if (auto* alert = platform::Alert::alertOfWindow(window))
                alerts.push_back(alert->messageText());
            return platform::AlertFirstButtonReturn;
        });
        // Takes the place of the real opener, so an address is only noted and reported as opened.
        platform::Workspace::shared().setOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // Both callbacks hold a pointer to this fixture, so they are taken out before it is
        // destroyed; a later alert would otherwise write into a list that is gone.
        platform::Application::shared().setModalResponder(nullptr);
        platform::Workspace::shared().setOpener(nullptr);
        defaults().removeObjectForKey("QXUpdateFeedURL");
        // The loop walks a copy, because each removal changes the delivered list.
        for (const auto& note : std::vector(QXUserNotifications::shared().deliveredNotifications()))
            QXUserNotifications::shared().removeDeliveredNotification(note.identifier);
        TemporaryHome::TearDown();
    }
    platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
    void waitForTheCheck() {
        auto& check = QXUpdateCheck::shared();
        // Sleeps at most 400 times 25 ms, about ten seconds. The main run loop is run between
        // sleeps because this thread is the one that must do the work queued on it.
        for (int i = 0; i < 400 && check.isChecking(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            platform::RunLoop::main().runUntilIdle();
        }
        ASSERT_FALSE(check.isChecking());
    }
    std::vector<std::string> alerts, opened;
};

} // namespace

TEST_F(UpdateCheckTest, ACheckOnRequestAlwaysAnswers) {
    std::string reply;
    // The handler reads `reply` by reference when a request comes, so one server serves all the
    // cases as long as `reply` is assigned before the check starts.
    LoopbackHTTPServer server("127.0.0.1", [&](const std::string&) {
        return LoopbackHTTPServer::Reply{200, "text/plain", reply};
    });
    ASSERT_TRUE(server.listening());
    const std::string feed = "http://127.0.0.1:" + std::to_string(server.port()) + "/update/updatecheck";
    // `reachable` chooses between the server above and a port that should refuse, `alert` is the
    // key of the expected localized title, and a null `opens` means that no address may be opened.
    struct Case {
        const char* name;
        std::string reply;
        bool reachable;
        const char* alert;
        const char* opens;
    } cases[] = {
        {"newer", "https://plexmora.example/download\r\n", true, "UpdatesAvailableTitle",
         "https://plexmora.example/download"},
        {"same", "OK", true, "UpdatesNotAvailableTitle", nullptr},
        {"malformed", "<html>\x80\x81</html>", true, "UpdatesNotAvailableTitle", nullptr},
        {"not an address", "javascript:alert(1)", true, "UpdatesNotAvailableTitle", nullptr},
        {"unreachable", "", false, "UpdateErrorConnectionTitle", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        opened.clear();
        reply = c.reply;
        // Port 1 of the loopback address normally has no listener, so the connection fails without
        // any outside network.
        defaults().setObjectForKey(platform::PropertyValue(c.reachable ? feed : "http://127.0.0.1:1/update"),
                                   "QXUpdateFeedURL");
        QXUpdateCheck::shared().checkAvailaibleUpdate(false);
        // A second request while one runs is ignored without an answer.
        QXUpdateCheck::shared().checkAvailaibleUpdate(false);
        waitForTheCheck();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], platform::localizedString(c.alert));
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.opens} : std::vector<std::string>{});
    }
    // Without an address that may be asked, no server is asked and the answer says so.
    const size_t asked = server.paths().size();
    // The second address is plain http like the feed above, but its host is not the loopback one,
    // which is what makes it unacceptable.
    for (const char* address : {"", "http://updates.example/check"}) {
        SCOPED_TRACE(address);
        alerts.clear();
        defaults().setObjectForKey(platform::PropertyValue(address), "QXUpdateFeedURL");
        QXUpdateCheck::shared().checkAvailaibleUpdate(false);
        waitForTheCheck();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], "Updates cannot be checked");
    }
    EXPECT_EQ(server.paths().size(), asked);
    // The request names the program, the build and the language.
    ASSERT_FALSE(server.paths().empty());
    // The last path recorded comes from the "not an address" case: the unreachable case and the
    // two refused addresses after it never got to this server.
    EXPECT_NE(server.paths().back().find("ProgName=PlexmoraLinux&Build="), std::string::npos);
    EXPECT_NE(server.paths().back().find("&Language="), std::string::npos);
}

TEST_F(UpdateCheckTest, TheSilentCheckOnlyNotifiesAndTheClickOpensTheAddress) {
    LoopbackHTTPServer server("127.0.0.1", [](const std::string&) {
        return LoopbackHTTPServer::Reply{200, "text/plain", "https://plexmora.example/new"};
    });
    defaults().setObjectForKey(platform::PropertyValue("http://127.0.0.1:" + std::to_string(server.port()) + "/u"),
                               "QXUpdateFeedURL");
    // The argument true makes the check silent: a newer version is announced by a notification
    // instead of an alert.
    QXUpdateCheck::shared().checkAvailaibleUpdate(true);
    waitForTheCheck();
    EXPECT_TRUE(alerts.empty());
    auto& notifications = QXUserNotifications::shared();
    ASSERT_EQ(notifications.deliveredNotifications().size(), 1u);
    // The note is copied because activating it takes it out of the delivered list, while its
    // fields are still needed here.
    const auto note = notifications.deliveredNotifications().front();
    EXPECT_EQ(note.title, platform::localizedString("UpdatesAvailableNtfTitle"));
    notifications.activate(note.identifier);
    EXPECT_EQ(opened, std::vector<std::string>{"https://plexmora.example/new"});
    EXPECT_TRUE(notifications.deliveredNotifications().empty());

    // Other notifications stay when clicked.
    notifications.sendWithTitleAndMessage("Hello", "World");
    // The list was empty before this message was sent, so the front entry is the "Hello" one.
    notifications.activate(notifications.deliveredNotifications().front().identifier);
    EXPECT_EQ(notifications.deliveredNotifications().size(), 1u);

    // A silent check that fails says nothing.
    defaults().setObjectForKey(platform::PropertyValue("http://127.0.0.1:1/u"), "QXUpdateFeedURL");
    QXUpdateCheck::shared().checkAvailaibleUpdate(true);
    waitForTheCheck();
    // The list is not cleared within this test, so this covers both silent checks.
    EXPECT_TRUE(alerts.empty());
}

TEST_F(UpdateCheckTest, OnlySecureOrLoopbackAddressesAreAskedAndLanguagesHaveTheirNumbers) {
    std::string reason;
    // An empty result means that the address was refused. The reason is optional, and the file
    // address below is refused without asking for one.
    EXPECT_TRUE(QXUpdateCheck::requestURL("http://updates.example/check", &reason).empty());
    EXPECT_EQ(reason, "The update address must begin with https://.");
    EXPECT_TRUE(QXUpdateCheck::requestURL("", &reason).empty());
    EXPECT_TRUE(QXUpdateCheck::requestURL("file:///etc/passwd").empty());
    // rfind from position 0 that gives 0 is a test for a prefix. The address already has a query,
    // so the parameters are joined with & rather than a second question mark.
    EXPECT_EQ(QXUpdateCheck::requestURL("https://updates.example/check?x=1")
                  .rfind("https://updates.example/check?x=1&ProgName=", 0),
              0u);
    EXPECT_EQ(QXUpdateCheck::languageNumber("fr"), 33);
    EXPECT_EQ(QXUpdateCheck::languageNumber("de"), 49);
    EXPECT_EQ(QXUpdateCheck::languageNumber("da"), 45);
    EXPECT_EQ(QXUpdateCheck::languageNumber("ja"), 0);
    EXPECT_EQ(QXUpdateCheck::languageNumber("en"), 44);
    // With no address set, a check on request says that updates cannot be checked, and asks no server.
    QXUpdateCheck::shared().checkAvailaibleUpdate(false);
    waitForTheCheck();
    // Comparing the whole list also proves that there was exactly one alert.
    EXPECT_EQ(alerts, std::vector<std::string>{"Updates cannot be checked"});
}
