#include "importexport/QXOPMLDocumentImporter.h"

#include <cctype>

bool QXOPMLDocumentImporter::isValidSourceData(const platform::Data& data, platform::Error* error) {
    return transformSourceData(data, "opml", OPMLDocumentType, "opml_import", false, error);
}

namespace {

// Whether the text holds an HTML tag ("<b>", "</a>") or a character reference ("&amp;", "&#39;").
bool holdsMarkup(const std::string& text) {
    for (size_t at = text.find_first_of("<&"); at != std::string::npos; at = text.find_first_of("<&", at + 1)) {
        const size_t next = at + 1;
        if (next >= text.size())
            break;
        const unsigned char c = static_cast<unsigned char>(text[next]);
        if (text[at] == '<') {
            if ((std::isalpha(c) || c == '/') && text.find('>', next) != std::string::npos)
                return true;
            continue;
        }
        size_t end = next + (c == '#');
        while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))
            ++end;
        if (end > next + (c == '#') && end < text.size() && text[end] == ';')
            return true;
    }
    return false;
}

} // namespace

std::string QXOPMLDocumentImporter::sourceTitle(const std::string& text) const {
    return holdsMarkup(text) ? plainTextOfHTML(text) : text;
}
