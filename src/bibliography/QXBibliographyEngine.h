#pragma once

#include "bibliography/QXBibliographyService.h"
#include "model/QXBibliographySourceNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/network/URLConnection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Search languages.
inline constexpr const char QXBibliographyLanguageAll[] = "all";
inline constexpr const char QXBibliographyLanguageGerman[] = "ger";
inline constexpr const char QXBibliographyLanguageFrench[] = "fre";
inline constexpr const char QXBibliographyLanguageDanish[] = "dan";
inline constexpr const char QXBibliographyLanguageEnglish[] = "eng";
inline constexpr const char QXBibliographyLanguageSpanish[] = "spa";

// User defaults of the search (no "QX" prefix).
inline constexpr const char kBibliographyPageSizeKey[] = "BibliographyPageSize";
inline constexpr const char kBibliographyLanguageKey[] = "BibliographyLanguage";
inline constexpr const char kBibliographyLanguageDefault[] = "all";

// What a search found: the sources in reply order ("resultList") and the reply's properties by name, among
// them "recordsinsearch", the number of matches in all. Empty when nothing could be read.
struct QXBibliographyResult {
    std::vector<std::shared_ptr<QXBibliographySourceNode>> resultList;
    std::map<std::string, std::string> properties;
    bool empty() const { return resultList.empty() && properties.empty(); }
};

class QXBibliographyEngine;

class QXBibliographyEngineHandler {
public:
    virtual ~QXBibliographyEngineHandler() = default;
    // Called on the search thread, with the engine's lock held; `error` is null on success.
    virtual void bibliographyEngineResultError(QXBibliographyEngine& engine, const QXBibliographyResult& result,
                                               const platform::Error* error) = 0;
};

// Runs one online source search at a time on a thread of its own: the request goes to the service's primary
// host and, when that cannot be reached, to its two mirrors (the engine stays on the mirror that answered);
// the XML reply is transformed by the service's style sheet and its sources are read as source nodes without
// a parent. The handler is not owned: clear it (cancel) before it goes away; cancel waits for a delivery in
// progress. Replies are outside input: their size is capped, and an answer never changes the request address.
class QXBibliographyEngine : public std::enable_shared_from_this<QXBibliographyEngine> {
public:
    static constexpr double DefaultTimeoutInterval = 60.0;
    // A catalogue that does not answer within this time counts as unreachable, so the user hears of it soon.
    static constexpr double ConnectionTimeoutInterval = 8.0;
    static constexpr size_t MaximumReplyLength = 4 * 1024 * 1024;
    static constexpr size_t MaximumResults = 1000;

    // The service of the user defaults when none is given.
    static std::shared_ptr<QXBibliographyEngine> create(std::shared_ptr<QXBibliographyService> service = nullptr);

    const QXBibliographyService& service() const { return *m_service; }
    bool inProgress() const;
    // Setting a handler while one is set is a programming error.
    void setHandler(QXBibliographyEngineHandler* handler);
    // Forgets the handler: the running search completes its request but delivers nothing.
    void cancel();
    std::string currentHost();
    // The next mirror's base address, or none once mirror 2 is in use (or the service has no mirrors).
    std::optional<std::string> nextHost();

    // Starts a search; false (and nothing changes) without keywords or while a search runs. A null handler is a
    // programming error. No language: "BibliographyLanguage" or "all".
    bool startSearch(const std::optional<std::string>& keywords, const std::optional<std::string>& language,
                     const std::optional<std::string>& type, platform::Range range,
                     QXBibliographyEngineHandler* handler);
    // A first page with the defaults: type "All", "BibliographyPageSize" results (10 when missing or not above 0).
    bool startSearch(const std::optional<std::string>& keywords, QXBibliographyEngineHandler* handler);

    void setTimeoutInterval(double seconds) { m_timeoutInterval = seconds; }
    double timeoutInterval() const { return m_timeoutInterval; }

    // Reads a reply: decoded in the response's character set (none: an empty result and no error), parsed,
    // transformed by the style sheet with the parameters given, and read. What was read before a failure stays
    // in the result.
    static QXBibliographyResult resultFromReply(const platform::Data& body, const platform::URLResponse& response,
                                                const std::string& styleSheetName, platform::Error* error,
                                                const platform::XSLTStylesheet::Parameters& parameters = {});

    explicit QXBibliographyEngine(std::shared_ptr<QXBibliographyService> service);

private:
    void runSearch(const QXBibliographySearch& search, uint64_t generation);

    std::shared_ptr<QXBibliographyService> m_service;
    double m_timeoutInterval = DefaultTimeoutInterval;
    mutable std::recursive_mutex m_lock; // guards the handler and its generation
    QXBibliographyEngineHandler* m_handler = nullptr;
    uint64_t m_generation = 0;
    std::mutex m_hostLock;
    std::string m_currentHost;
    int m_hostIndex = 0;
};
