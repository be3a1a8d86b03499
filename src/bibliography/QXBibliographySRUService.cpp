#include "bibliography/QXBibliographySRUService.h"

#include "platform/network/URLConnection.h"

#include <algorithm>
#include <cctype>

namespace {

// A CQL string in quotes: backslashes and quotes escaped.
std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + "\"";
}

bool isLanguageCode(const std::string& code) {
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::islower(c); });
}

} // namespace

std::string QXBibliographySRUService::query(const QXBibliographySearch& search) {
    std::string cql = "woe=" + quoted(search.keywords);
    if (search.language != "all" && isLanguageCode(search.language))
        cql += " and spr=" + search.language;
    return cql;
}

std::string QXBibliographySRUService::requestURL(const std::string& base, const QXBibliographySearch& search) const {
    return base + "?version=1.1&operation=searchRetrieve&query=" + platform::percentEscapedUnreserved(query(search)) +
           "&recordSchema=oai_dc&startRecord=" + std::to_string(search.range.location + 1) +
           "&maximumRecords=" + std::to_string(search.range.length);
}
