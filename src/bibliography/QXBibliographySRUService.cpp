#include "bibliography/QXBibliographySRUService.h"

#include "model/QXBibliographySourceNode.h"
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

std::string QXBibliographySRUService::materialCode(const std::string& type) {
    static const std::pair<const char*, const char*> codes[] = {
        {QXBibliographyTypeBook, "books"},
        {QXBibliographyTypeJournalArticle, "articles"},
        {QXBibliographyTypeInternetSite, "online"},
        {QXBibliographyTypeFilm, "film"},
    };
    for (const auto& [name, code] : codes)
        if (type == name)
            return code;
    return {};
}

std::string QXBibliographySRUService::query(const QXBibliographySearch& search) {
    std::string cql = "woe=" + quoted(search.keywords);
    if (search.language != "all" && isLanguageCode(search.language))
        cql += " and spr=" + search.language;
    if (search.type) {
        const std::string code = materialCode(*search.type);
        if (!code.empty())
            cql += " and mat=" + code;
    }
    return cql;
}

platform::XSLTStylesheet::Parameters QXBibliographySRUService::styleSheetParameters(
    const QXBibliographySearch& search) const {
    // Only a type the query filtered for names the records' type.
    if (search.type && !materialCode(*search.type).empty())
        return {{"type", *search.type}};
    return {};
}

std::string QXBibliographySRUService::requestURL(const std::string& base, const QXBibliographySearch& search) const {
    return base + "?version=1.1&operation=searchRetrieve&query=" + platform::percentEscapedUnreserved(query(search)) +
           "&recordSchema=oai_dc&startRecord=" + std::to_string(search.range.location + 1) +
           "&maximumRecords=" + std::to_string(search.range.length);
}
