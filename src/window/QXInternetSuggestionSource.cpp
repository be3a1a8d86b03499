/*
 * Gets suggestions by querying a web address and picking words out of the answer with two
 * expressions. wordsForBase puts the escaped base into the address template, fetch runs the
 * request on a detached thread and waits a limited time, and QXSuggestionsTool makes the list from
 * the decoded text. An answer that comes after the wait goes into a shared cache under its
 * address, where a later query for the same address takes it. In editor mode the wait outlasts the
 * transfer timeout, and the answer and its capture ranges are kept for display.
 */
#include "window/QXInternetSuggestionSource.h"

#include "platform/foundation/Locale.h"
#include "platform/network/URLConnection.h"
#include "platform/text/StringEncoding.h"
#include "platform/text/TextUtilities.h"
#include "window/QXSuggestionsTool.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <sys/utsname.h>
#include <thread>

namespace {

// Answers by query address: those that came after their request stopped waiting serve the next one.
struct AnswerCache {
    std::mutex mutex;
    std::deque<std::pair<std::string, std::optional<std::string>>> answers;
    static constexpr size_t Capacity = 32;

    void put(const std::string& url, std::optional<std::string> text) {
        std::lock_guard lock(mutex);
        answers.emplace_back(url, std::move(text));
        // The oldest answers go first once there are more than Capacity, so addresses that are not
        // asked for again cannot pile up.
        while (answers.size() > Capacity)
            answers.pop_front();
    }
    // Removes the entry it returns, so a kept answer serves one query and the next one goes to the
    // network. The outer optional is empty when the address has no entry; the inner one is empty
    // when the late request itself failed.
    std::optional<std::optional<std::string>> take(const std::string& url) {
        std::lock_guard lock(mutex);
        for (auto at = answers.begin(); at != answers.end(); ++at)
            if (at->first == url) {
                auto text = std::move(at->second);
                answers.erase(at);
                return text;
            }
        return std::nullopt;
    }
};

AnswerCache& answerCache() {
    // The cache is never destroyed, so a detached request thread can still store its answer while
    // the program's statics are being torn down.
    static AnswerCache* cache = new AnswerCache();
    return *cache;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Four hexadecimal digits at the offset; -1 when they are not.
int32_t hex4(const std::string& text, size_t at) {
    // Four digits give at most 0xFFFF, so -1 cannot be mistaken for a value. "00e9" gives 14 * 16
    // + 9 = 233.
    if (at + 4 > text.size())
        return -1;
    int32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        int digit = hexValue(text[at + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

std::string unescapeBackslashU(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'u' || text[i + 1] == 'U')) {
            int32_t unit = hex4(text, i + 2);
            if (unit >= 0) {
                char32_t code = char32_t(unit);
                size_t used = 6;
                // A high surrogate needs a second escape right after it, whose last digit is at i
                // + 11. D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and all
                // twelve characters are consumed.
                if (unit >= 0xD800 && unit <= 0xDBFF && i + 11 < text.size() && text[i + 6] == '\\' &&
                    (text[i + 7] == 'u' || text[i + 7] == 'U')) {
                    int32_t low = hex4(text, i + 8);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        code = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
                        used = 12;
                    }
                }
                // A surrogate left without its partner has no UTF-8 form, so the replacement
                // character stands in for it.
                if (code >= 0xD800 && code <= 0xDFFF)
                    code = 0xFFFD;
                platform::appendUtf8(out, code);
                i += used;
                continue;
            }
        }
        // An escape without four hexadecimal digits also ends up here and is copied as it stands.
        out += text[i++];
    }
    return out;
}

} // namespace

std::optional<std::string> QXInternetSuggestionSource::urlStr() const {
    auto found = dictionary().find(QXSuggestionSourceURL);
    if (found == dictionary().end() || !found->second.isString())
        return std::nullopt;
    return found->second.stringValue();
}

std::optional<std::string> QXInternetSuggestionSource::urlForBase(const std::string& base) const {
    auto templateText = urlStr();
    if (!templateText || templateText->empty())
        return std::nullopt;
    // The base goes in literally; nothing else of the template is read as a directive.
    std::string url = *templateText;
    // Only the first "%@" is replaced; "a b" goes in as "a%20b". Escaping also turns ":" and "/"
    // into percent codes, so the base cannot supply the "://" looked for below.
    if (auto at = url.find("%@"); at != std::string::npos)
        url.replace(at, 2, platform::percentEscapedUnreserved(base));
    const auto scheme = url.find("://");
    if (scheme == std::string::npos)
        return "https://" + url;
    std::string name = platform::lowercaseString(url.substr(0, scheme));
    if (name != "http" && name != "https")
        return std::nullopt;
    return url;
}

const std::string& QXInternetSuggestionSource::agent() {
    if (m_agent.empty()) {
        int major = 0, minor = 0, patch = 0;
        struct utsname system {};
        // Two numbers are enough: "5.10-rc1" gives 5, 10 and a patch of 0. With fewer, all three
        // are set again, since sscanf may already have written the major number.
        if (uname(&system) != 0 || std::sscanf(system.release, "%d.%d.%d", &major, &minor, &patch) < 2)
            major = 6, minor = 1, patch = 0;
        std::string language = platform::Locale::current().identifier();
        language = language.substr(0, language.find_first_of("_-@."));
        m_agent = "Harlowin SuggestionManager.1 (Linux " + std::to_string(major) + "." + std::to_string(minor) + "." +
                  std::to_string(patch) + ", " + language + ")";
    }
    return m_agent;
}

std::optional<std::string> QXInternetSuggestionSource::decodeAnswer(const std::string& body,
                                                                    const std::string& charset) {
    auto text = platform::decodeText(body, charset.empty() ? "UTF-8" : charset.c_str());
    if (!text)
        return std::nullopt;
    if (text->find("\\u00") != std::string::npos || text->find("\\U00") != std::string::npos)
        return unescapeBackslashU(*text);
    return text;
}

std::optional<std::string> QXInternetSuggestionSource::fetch(const std::string& url) {
    if (auto kept = answerCache().take(url))
        return *kept;
    struct Exchange {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
        std::optional<std::string> text;
    };
    // The thread shares ownership of the exchange and does not capture this object, so it can
    // finish after fetch has returned.
    auto exchange = std::make_shared<Exchange>();
    platform::URLRequest request{url, TransferTimeout, MaximumAnswerLength};
    request.userAgent = agent();
    std::thread([exchange, request] {
        platform::URLResponse response;
        auto body = platform::URLConnection::sendSynchronousRequest(request, &response);
        std::optional<std::string> text;
        if (body)
            text = decodeAnswer(body->string(), response.textEncodingName);
        std::lock_guard lock(exchange->mutex);
        exchange->finished = true;
        // The flag is read under the same mutex that guards setting it, so the answer goes either
        // to the waiting caller or to the cache, never to both.
        if (exchange->abandoned)
            answerCache().put(request.url, std::move(text));
        else
            exchange->text = std::move(text);
        exchange->done.notify_all();
    }).detach();
    std::unique_lock lock(exchange->mutex);
    // The extra second lets a transfer that runs into its own timeout report back before the
    // editor gives up.
    const auto wait = std::chrono::duration<double>(m_editor ? TransferTimeout + 1 : CompletionWait);
    if (!exchange->done.wait_for(lock, wait, [&] { return exchange->finished; })) {
        exchange->abandoned = true;
        return std::nullopt;
    }
    return std::move(exchange->text);
}

std::vector<std::string> QXInternetSuggestionSource::wordsForBase(const std::string& base) {
    const std::string first = regex(), second = regexSub();
    auto url = urlForBase(base);
    // Cleared before the early returns, so a failed query does not leave the previous answer and
    // ranges behind.
    m_ranges.reset();
    m_response.reset();
    if (!url)
        return {};
    auto answer = fetch(*url);
    if (!answer || first.empty())
        return {};
    platform::PropertyValue::Dictionary* ranges = nullptr;
    // Outside editor mode the pointer stays null and no ranges are kept.
    if (m_editor) {
        m_ranges.emplace();
        m_response = *answer;
        ranges = &*m_ranges;
    }
    return QXSuggestionsTool::listFromString(*answer, first, second, ranges);
}
