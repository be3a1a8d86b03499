#include "bibliography/QXBibliographyService.h"

#include "bibliography/QXBibliographySRUService.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/URLConnection.h"

std::string QXBibliographyService::hostAddress(int index) const {
    std::string address = m_hostMask;
    if (size_t at = address.find("%@"); at != std::string::npos)
        address.replace(at, 2, index > 0 ? std::to_string(index) : std::string());
    return address;
}

std::string QXBibliographyService::requestURL(const std::string& base, const QXBibliographySearch& search) const {
    using platform::percentEscapedUnreserved;
    return base + "/Search?keywords=" + percentEscapedUnreserved(search.keywords) +
           "&type=" + percentEscapedUnreserved(search.type.value_or("All")) +
           "&language=" + percentEscapedUnreserved(search.language) +
           "&startIndex=" + std::to_string(search.range.location) + "&count=" + std::to_string(search.range.length);
}

std::shared_ptr<QXBibliographyService> QXBibliographyService::fromUserDefaults() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    const std::string address = defaults.stringForKey(kBibliographyServiceAddressKey);
    if (defaults.stringForKey(kBibliographyServiceProtocolKey) == "Search" && !address.empty())
        return std::make_shared<QXBibliographyService>(address);
    return std::make_shared<QXBibliographySRUService>(address.empty() ? QXBibliographySRUService::DefaultAddress
                                                                      : address);
}
