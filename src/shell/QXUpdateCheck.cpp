#include "shell/QXUpdateCheck.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/URLConnection.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "utilities/QXReferenceOpener.h"
#include "shell/QXAboutController.h"
#include "shell/QXUserNotifications.h"

#include <cstdlib>
#include <thread>

namespace {

int64_t alert(const std::string& title, const std::string& message, bool withCancel = false) {
    auto shown = std::make_shared<platform::Alert>();
    shown->setMessageText(platform::localizedString(title));
    shown->setInformativeText(platform::localizedString(message));
    shown->addButtonWithTitle(platform::localizedString("OK"));
    if (withCancel)
        shown->addButtonWithTitle(platform::localizedString("Cancel"));
    return shown->runModal();
}

std::string infoValue(const char* key) {
    auto info = QXAboutController::infoDictionary();
    auto found = info.find(key);
    if (found == info.end())
        return {};
    return found->second.isString() ? found->second.stringValue() : std::to_string(found->second.integerValue());
}

// The language of the user's locale ("fr" of "fr_CA.UTF-8").
std::string currentLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) {
            std::string language(value);
            return language.substr(0, language.find_first_of("_.@"));
        }
    return "en";
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

QXUpdateCheck& QXUpdateCheck::shared() {
    static QXUpdateCheck check;
    return check;
}

int64_t QXUpdateCheck::languageNumber(const std::string& languageCode) {
    // The bundle's string tables are English only.
    if (languageCode == "en" || languageCode == "C" || languageCode == "POSIX" || languageCode.empty())
        return std::atoll(infoValue("QXUpdateLocalization").c_str());
    if (languageCode == "de")
        return 49;
    if (languageCode == "fr")
        return 33;
    if (languageCode == "da")
        return 45;
    return 0;
}

std::string QXUpdateCheck::requestURL(const std::string& feed, std::string* reason) {
    const bool secure = startsWith(feed, "https://");
    const bool loopback = startsWith(feed, "http://127.0.0.1:") || startsWith(feed, "http://127.0.0.1/") ||
                          startsWith(feed, "http://localhost:") || startsWith(feed, "http://localhost/");
    if (!secure && !loopback) {
        if (reason)
            *reason = feed.empty() ? "This copy of Plexmora has no update address, so it cannot look for new versions."
                                   : "The update address must begin with https://.";
        return {};
    }
    const std::string query = "ProgName=" + platform::percentEscapedUnreserved(infoValue("QXUpdateIdentifier")) +
                              "&Build=" + platform::percentEscapedUnreserved(infoValue("CFBundleVersion")) +
                              "&Language=" + std::to_string(languageNumber(currentLanguage()));
    return feed + (feed.find('?') == std::string::npos ? "?" : "&") + query;
}

std::optional<std::string> QXUpdateCheck::updateAddressInReply(const std::string& reply) {
    size_t start = reply.find_first_not_of(" \t\r\n"), end = reply.find_last_not_of(" \t\r\n");
    if (start == std::string::npos)
        return std::nullopt;
    const std::string text = reply.substr(start, end - start + 1);
    for (unsigned char c : text)
        if (c >= 0x80 || c < 0x20)
            return std::nullopt;
    if (text == "OK" || (!startsWith(text, "https://") && !startsWith(text, "http://")) ||
        text.find(' ') != std::string::npos || text.size() <= 8)
        return std::nullopt;
    return text;
}

void QXUpdateCheck::checkAvailaibleUpdate(bool silent) {
    if (m_checking)
        return;
    m_checking = true;
    m_needsFeedback = !silent;
    std::string reason;
    platform::URLRequest request;
    request.url = requestURL(platform::UserDefaults::standardUserDefaults().stringForKey("QXUpdateFeedURL"), &reason);
    request.timeoutInterval = TimeLimit;
    request.maximumBodyLength = 4096;
    if (request.url.empty()) {
        // Without an address nothing was asked of any server: the user is told why, not that it failed.
        platform::RunLoop::main().performAfterDelay(
            this,
            [this, reason] {
                if (m_needsFeedback)
                    alert("UpdateNoAddressTitle", reason);
                m_needsFeedback = false;
                m_checking = false;
            },
            0);
        return;
    }
    std::thread([this, request] {
        platform::Error error;
        auto body = platform::URLConnection::sendSynchronousRequest(request, nullptr, &error);
        std::string reply = body ? std::string(reinterpret_cast<const char*>(body->bytes()), body->length()) : "";
        const bool succeeded = body.has_value();
        platform::RunLoop::main().performAfterDelay(
            this, [this, succeeded, reply] { finish(succeeded, reply); }, 0);
    }).detach();
}

void QXUpdateCheck::finish(bool succeeded, const std::string& reply) {
    if (succeeded) {
        if (auto url = updateAddressInReply(reply)) {
            if (m_needsFeedback) {
                m_needsFeedback = false;
                showUpdateMessage(*url);
            } else {
                notifyAboutUpdateWithURL(*url);
            }
        }
        if (m_needsFeedback)
            alert("UpdatesNotAvailableTitle", "UpdatesNotAvailableMsg");
    } else if (m_needsFeedback) {
        alert("UpdateErrorConnectionTitle", "UpdateErrorConnectionMsg");
    }
    m_needsFeedback = false;
    m_checking = false;
}

void QXUpdateCheck::showUpdateMessage(const std::string& url) {
    if (alert("UpdatesAvailableTitle", "UpdatesAvailableMsg", true) != platform::AlertFirstButtonReturn || url.empty())
        return;
    QXReferenceOpener::openURL(url, "WebBrowserNotFoundTitle", "WebBrowserNotFoundMsg");
}

void QXUpdateCheck::notifyAboutUpdateWithURL(const std::string& url) {
    if (url.empty())
        return;
    QXUserNotifications::shared().sendWithTitleAndMessageUserInfo(
        platform::localizedString("UpdatesAvailableNtfTitle"), platform::localizedString("UpdatesAvailableNtfMsg"),
        {{QXInfoUserTypeKey, platform::PropertyValue(QXUpdateUserNotification)},
         {QXInfoUserURLKey, platform::PropertyValue(url)}});
}
