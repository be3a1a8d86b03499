#include "importexport/QXFreeMindDocumentImporter.h"

#include <cctype>

bool QXFreeMindDocumentImporter::isValidSourceData(const platform::Data& data, platform::Error* error) {
    return transformSourceData(data, "map", FreeMindDocumentType, "freemind", false, error);
}

std::string QXFreeMindDocumentImporter::sourceTitle(const std::string& text) const {
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || text.size() - start < 5)
        return text;
    std::string head = text.substr(start, 5);
    for (char& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head == "<html" ? plainTextOfHTML(text) : text;
}
