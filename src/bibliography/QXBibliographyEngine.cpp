/*
 * Runs a catalogue search on a detached thread and hands what it found to a handler. startSearch
 * claims the handler slot under m_lock and takes a new generation number; runSearch then asks the
 * current host and, while no body comes back, the mirrors, and turns the body into source nodes
 * through resultFromReply. Cancelling or finishing changes the generation, so the thread can tell
 * at the end whether its answer is still wanted. The host in use has a lock of its own and carries
 * over from one search to the next.
 */
#include "bibliography/QXBibliographyEngine.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/text/StringEncoding.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XSLTStylesheet.h"
#include "utilities/QuennixErrors.h"

#include <algorithm>
#include <cctype>
#include <thread>

namespace {

constexpr size_t MaximumProperties = 100;

// The name comes from the response and goes on to the decoder as a C string, so it is held to 40
// characters of a plain set: "ISO-8859-1" passes, "latin1//IGNORE" fails on the slash.
bool isCharsetName(const std::string& name) {
    return !name.empty() && name.size() <= 40 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':';
    });
}

// The decoded text is UTF-8 now: a declaration naming another encoding would make the parser decode it again.
std::string withUTF8Declaration(const std::string& text) {
    if (!text.starts_with("<?xml"))
        return text;
    // Everything up to the first "?>" is replaced, so other parts of the declaration, such as
    // standalone, go too. A declaration without an end is left for the parser to judge.
    const size_t end = text.find("?>");
    if (end == std::string::npos)
        return text;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + text.substr(end + 2);
}

} // namespace

// Engines must be owned by a shared_ptr, because startSearch calls shared_from_this.
std::shared_ptr<QXBibliographyEngine> QXBibliographyEngine::create(std::shared_ptr<QXBibliographyService> service) {
    return std::make_shared<QXBibliographyEngine>(service ? std::move(service)
                                                          : QXBibliographyService::fromUserDefaults());
}

QXBibliographyEngine::QXBibliographyEngine(std::shared_ptr<QXBibliographyService> service)
    : m_service(std::move(service)) {}

// After cancel this is false even while the old thread still waits for its reply, so a new search
// can start at once.
bool QXBibliographyEngine::inProgress() const {
    std::lock_guard lock(m_lock);
    return m_handler != nullptr;
}

// The new generation also disowns a search already running. The lock is recursive, so a handler
// may call back into the engine while it is being given a result.
void QXBibliographyEngine::setHandler(QXBibliographyEngineHandler* handler) {
    std::lock_guard lock(m_lock);
    if (handler && m_handler)
        platform::assertionFailure("!(handler && _handler)");
    m_handler = handler;
    ++m_generation;
}

void QXBibliographyEngine::cancel() {
    setHandler(nullptr);
}

std::string QXBibliographyEngine::currentHost() {
    std::lock_guard lock(m_hostLock);
    if (m_currentHost.empty())
        m_currentHost = m_service->hostAddress(m_hostIndex);
    return m_currentHost;
}

// The index goes from 0 (primary) to 1 and 2 and is not set back, so the next search begins at the
// host this one ended on.
std::optional<std::string> QXBibliographyEngine::nextHost() {
    std::lock_guard lock(m_hostLock);
    if (m_hostIndex >= 2 || !m_service->hasMirrors())
        return std::nullopt;
    ++m_hostIndex;
    m_currentHost = m_service->hostAddress(m_hostIndex);
    return m_currentHost;
}

bool QXBibliographyEngine::startSearch(const std::optional<std::string>& keywords,
                                       const std::optional<std::string>& language,
                                       const std::optional<std::string>& type, platform::Range range,
                                       QXBibliographyEngineHandler* handler) {
    if (!handler)
        platform::assertionFailure("Invalid parameter not satisfying: handler");
    uint64_t generation = 0;
    {
        // Checking for a handler and claiming the slot happen under one lock, so two callers
        // cannot both start a search.
        std::lock_guard lock(m_lock);
        if (!keywords || m_handler)
            return false;
        m_handler = handler;
        generation = ++m_generation;
    }
    QXBibliographySearch search;
    search.keywords = *keywords;
    search.language = language.value_or(std::string());
    if (search.language.empty())
        search.language = platform::UserDefaults::standardUserDefaults().stringForKey(kBibliographyLanguageKey);
    if (search.language.empty())
        search.language = kBibliographyLanguageDefault;
    search.type = type;
    search.range = range;
    // The thread owns a reference to the engine and a copy of the search, so both last until the
    // request ends, even if the caller lets go of the engine.
    std::thread([self = shared_from_this(), search, generation] { self->runSearch(search, generation); }).detach();
    return true;
}

bool QXBibliographyEngine::startSearch(const std::optional<std::string>& keywords,
                                       QXBibliographyEngineHandler* handler) {
    int64_t pageSize = platform::UserDefaults::standardUserDefaults().integerForKey(kBibliographyPageSizeKey);
    if (pageSize <= 0)
        pageSize = 10;
    return startSearch(keywords, std::nullopt, std::string(QXBibliographyTypeAll),
                       {0, static_cast<size_t>(pageSize)}, handler);
}

void QXBibliographyEngine::runSearch(const QXBibliographySearch& search, uint64_t generation) {
    platform::URLRequest request;
    request.timeoutInterval = m_timeoutInterval;
    request.connectionTimeoutInterval = ConnectionTimeoutInterval;
    request.maximumBodyLength = MaximumReplyLength;
    request.url = m_service->requestURL(currentHost(), search);
    platform::URLResponse response;
    platform::Error error;
    auto body = platform::URLConnection::sendSynchronousRequest(request, &response, &error);
    while (!body) {
        auto host = nextHost();
        if (!host)
            break;
        request.url = m_service->requestURL(*host, search);
        // Clears the failure of the host before, so that an answer from a mirror is not delivered
        // with an old error.
        error = platform::Error();
        body = platform::URLConnection::sendSynchronousRequest(request, &response, &error);
    }
    QXBibliographyResult result;
    if (body)
        result = resultFromReply(*body, response, m_service->styleSheetName(), &error,
                                 m_service->styleSheetParameters(search));

    std::lock_guard lock(m_lock);
    // Example: the first search has generation 1, cancel makes it 2 and a second search takes 3;
    // when the first reply comes in late, 1 does not match 3 and it is dropped.
    if (m_handler && m_generation == generation) {
        // The handler is still set during the call, so inProgress is true there and a startSearch
        // from inside it is refused.
        m_handler->bibliographyEngineResultError(*this, result, error.domain.empty() ? nullptr : &error);
        m_handler = nullptr;
        ++m_generation;
    }
}

QXBibliographyResult QXBibliographyEngine::resultFromReply(const platform::Data& body,
                                                           const platform::URLResponse& response,
                                                           const std::string& styleSheetName,
                                                           platform::Error* error,
                                                           const platform::XSLTStylesheet::Parameters& parameters) {
    QXBibliographyResult result;
    if (response.textEncodingName.empty())
        return result;
    std::optional<std::string> text;
    if (isCharsetName(response.textEncodingName))
        text = platform::decodeText(std::string_view(reinterpret_cast<const char*>(body.bytes()), body.length()),
                                    response.textEncodingName.c_str());
    if (!text) {
        platform::setError(error, errorWithFailureReason("The reply of the bibliography service cannot be read as " +
                                                         response.textEncodingName + "."));
        return result;
    }
    platform::XMLDocument reply = platform::XMLDocument::withXMLString(withUTF8Declaration(*text), 0, error);
    if (!reply)
        return result;
    const std::string path = platform::Bundle::main().pathForResource(styleSheetName, "xsl", "Bibliography");
    platform::XSLTStylesheet stylesheet = platform::XSLTStylesheet::withContentsOfFile(path, error);
    if (!stylesheet)
        return result;
    platform::XMLDocument transformed = stylesheet.transform(reply, parameters, error);
    if (!transformed)
        return result;
    auto properties = transformed.nodesForXPath("/HLDocument3/searchresult/properties.list/p", error);
    if (!properties)
        return result;
    for (const auto& node : *properties) {
        platform::XMLElement p = node.asElement();
        if (!p || result.properties.size() >= MaximumProperties)
            continue;
        const std::string name = p.attributeValue("n").value_or(std::string());
        const std::string value = p.attributeValue("v").value_or(std::string());
        // The prefix has 13 characters, so "searchresult.recordsinsearch" is stored as
        // "recordsinsearch". A repeated name keeps its last value that is not empty.
        if (name.starts_with("searchresult.") && !value.empty())
            result.properties[name.substr(13)] = value;
    }
    auto sources = transformed.nodesForXPath("/HLDocument3/searchresult/bibsearchsources.list/source", error);
    if (!sources)
        return result;
    for (const auto& node : *sources) {
        if (result.resultList.size() >= MaximumResults)
            break;
        if (auto source = QXBibliographySourceNode::withParentXMLElement(nullptr, node.asElement()))
            result.resultList.push_back(source);
    }
    return result;
}
