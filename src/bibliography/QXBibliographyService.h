#pragma once

#include "platform/text/Range.h"
#include "platform/xml/XSLTStylesheet.h"

#include <memory>
#include <optional>
#include <string>

// What one search asks for.
struct QXBibliographySearch {
    std::string keywords;
    std::string language = "all";
    std::optional<std::string> type; // none: any type ("All")
    platform::Range range{0, 10};    // first result and count
};

// The online catalogue that the search engine asks: where it lives and how a search becomes a request address.
// Its replies are XML that the style sheet of styleSheetName() (in the resources' "Bibliography" folder)
// turns into the search-result form that the engine reads. This base speaks the application's own service
// protocol ("<base>/Search?keywords=...&type=...&language=...&startIndex=...&count=...").
class QXBibliographyService {
public:
    // The address pattern: one "%@" inside the host name, filled with "" for the primary host and "1" or "2"
    // for the two mirrors. A pattern without "%@" has no mirrors.
    explicit QXBibliographyService(std::string hostMask) : m_hostMask(std::move(hostMask)) {}
    virtual ~QXBibliographyService() = default;

    const std::string& hostMask() const { return m_hostMask; }
    bool hasMirrors() const { return m_hostMask.find("%@") != std::string::npos; }
    // The base address of host 0 (primary), 1 or 2.
    std::string hostAddress(int index) const;

    // The request address on the base address; every value is percent-escaped, so that no search text can
    // change the host, the path or another parameter.
    virtual std::string requestURL(const std::string& base, const QXBibliographySearch& search) const;
    virtual std::string styleSheetName() const { return "bibsearch2zvbib"; }
    // The style sheet's parameters for the reply to a search.
    virtual platform::XSLTStylesheet::Parameters styleSheetParameters(const QXBibliographySearch&) const {
        return {};
    }

    // The service the user defaults choose: "BibliographyServiceProtocol" "Search" is the application's own
    // protocol at "BibliographyServiceAddress"; anything else is the public SRU catalogue at that address, or
    // at the default catalogue when the address is empty.
    static std::shared_ptr<QXBibliographyService> fromUserDefaults();

private:
    std::string m_hostMask;
};

inline constexpr const char kBibliographyServiceAddressKey[] = "BibliographyServiceAddress";
inline constexpr const char kBibliographyServiceProtocolKey[] = "BibliographyServiceProtocol";
