#pragma once

#include "platform/foundation/Error.h"

#include <optional>
#include <string>

// The check for a newer build. The address of the update feed is the preference "QXUpdateFeedURL" (none by
// default: no check is made); it is asked with GET and the program, build and language numbers as query
// parameters, over https (plain http only on the loopback address), off the main thread and within a time
// limit. The reply is "OK" (no update) or the address of the update. A check on request answers with an
// alert in every case; the silent check at launch only notifies when an update exists.
class QXUpdateCheck {
public:
    static constexpr double TimeLimit = 15;

    static QXUpdateCheck& shared();
    // Starts a check unless one runs; `silent` for the check at launch.
    void checkAvailaibleUpdate(bool silent);
    bool isChecking() const { return m_checking; }

    // The language number sent: that of the bundle for a language it has, else 49, 33, 45 or 0.
    static int64_t languageNumber(const std::string& languageCode);
    // The request's address; empty with the reason when the feed address is not allowed.
    static std::string requestURL(const std::string& feed, std::string* reason = nullptr);
    // The update's address in a reply, or none ("OK", not text, or not a web address).
    static std::optional<std::string> updateAddressInReply(const std::string& reply);

    void showUpdateMessage(const std::string& url);
    void notifyAboutUpdateWithURL(const std::string& url);

private:
    void finish(bool succeeded, const std::string& reply);

    bool m_checking = false;
    bool m_needsFeedback = false;
};
