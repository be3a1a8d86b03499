#include "utilities/HTMLConverter.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> excludedElements(bool useXHTML, bool useStrictRules) {
    std::vector<std::string> elements;
    if (!useXHTML)
        elements.push_back("XML");
    if (useStrictRules)
        elements.insert(elements.end(),
                        {"APPLET", "BASEFONT", "CENTER", "DIR", "FONT", "ISINDEX", "MENU", "S", "STRIKE", "U"});
    elements.insert(elements.end(),
                    {"STYLE", "Apple-converted-space", "Apple-converted-tab", "Apple-interchange-newline"});
    return elements;
}

} // namespace

std::optional<platform::Data> htmlWithEncoding(const platform::AttributedString& text,
                                               platform::StringEncoding encoding, bool useXHTML, bool useStrictRules) {
    platform::DocumentAttributes attributes;
    attributes.documentType = platform::DocumentType::HTML;
    attributes.excludedElements = excludedElements(useXHTML, useStrictRules);
    attributes.characterEncoding = encoding;
    attributes.prefixSpaces = 2;
    return text.dataFromRange(text.fullRange(), attributes);
}

std::string htmlStringWithEncoding(const platform::AttributedString& text, platform::StringEncoding encoding,
                                   bool useXHTML, bool useStrictRules) {
    std::optional<platform::Data> html = htmlWithEncoding(text, encoding, useXHTML, useStrictRules);
    if (!html)
        return {};
    std::optional<std::string> decoded = platform::decodeText(html->view(), platform::iconvNameOfEncoding(encoding));
    if (!decoded)
        return {};
    size_t body = decoded->find("<body>");
    if (body == std::string::npos)
        return *decoded;
    body += 6;
    size_t end = decoded->find("</body>", body);
    if (end == std::string::npos)
        return *decoded;
    return decoded->substr(body, end - body);
}
