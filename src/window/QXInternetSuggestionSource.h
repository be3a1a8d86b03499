#pragma once

#include "window/QXSuggestionSource.h"

#include <optional>

// Words from a web query: the typed base, percent-escaped, takes the place of "%@" in the URL template (https
// unless the template says http), and the answer is scanned with two regular expressions
// (QXSuggestionsTool). The query runs on a thread of its own with a time limit and a size cap; a request that
// does not answer in time gives no words now, and its answer is kept for the next request of the same query.
class QXInternetSuggestionSource : public QXSuggestionSource {
public:
    // The longest a completion waits for an answer, and the transfer's own limit.
    static constexpr double CompletionWait = 2.0;
    static constexpr double TransferTimeout = 10.0;
    static constexpr size_t MaximumAnswerLength = 2 * 1024 * 1024;

    explicit QXInternetSuggestionSource(platform::PropertyValue::Dictionary settings)
        : QXSuggestionSource(std::move(settings)) {}

    std::optional<std::string> urlStr() const;
    void setUrlStr(const std::string& url) { setString(QXSuggestionSourceURL, url); }
    // The query address for a base; none without a template or for a scheme other than http and https.
    std::optional<std::string> urlForBase(const std::string& base) const;
    // Keeps the whole address (scheme, host, path and query).
    void setURL(const std::string& url) { setUrlStr(url); }
    std::string regex() const { return string(QXSuggestionSourceReg); }
    void setRegex(const std::string& regex) { setString(QXSuggestionSourceReg, regex); }
    std::string regexSub() const { return string(QXSuggestionSourceRegSub); }
    void setRegexSub(const std::string& regex) { setString(QXSuggestionSourceRegSub, regex); }

    // While set (an editor tests the source), the last answer and its capture ranges are kept, and a query
    // waits for its whole time limit.
    bool editor() const { return m_editor; }
    void setEditor(bool editor) { m_editor = editor; }
    const std::optional<platform::PropertyValue::Dictionary>& ranges() const { return m_ranges; }
    const std::optional<std::string>& response() const { return m_response; }
    const std::string& agent();

    std::vector<std::string> wordsForBase(const std::string& base) override;
    // The text of an answer: decoded with its character set (UTF-8 without one), with backslash-u escapes
    // turned into characters.
    static std::optional<std::string> decodeAnswer(const std::string& body, const std::string& charset);

private:
    std::optional<std::string> fetch(const std::string& url);

    std::optional<platform::PropertyValue::Dictionary> m_ranges;
    std::optional<std::string> m_response;
    std::string m_agent;
    bool m_editor = false;
};
