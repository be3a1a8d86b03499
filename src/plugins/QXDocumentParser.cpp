/*
 * Fills a metadata dictionary from a document package. parseDocument() opens the package, takes
 * the properties from the attributes of the root of contents.xml, joins the titles into the text
 * content, and follows each note's target to another package entry, which is converted to plain
 * text.
 */
#include "plugins/QXDocumentParser.h"

#include "platform/text/AttributedString.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/xml/XMLElement.h"
#include "plugins/QXPackageReader.h"

#include <algorithm>
#include <cctype>

using platform::Data;
using platform::XMLElement;

namespace {

// Only the last path component counts: "a.b/Page.HTML" gives "html", while "a.b/Page" and ".html"
// give an empty string.
std::string lowercasePathExtension(const std::string& name) {
    size_t slash = name.rfind('/');
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    size_t dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    std::string extension = last.substr(dot + 1);
    // The unsigned parameter matters: tolower is undefined for negative values, which bytes above
    // 127 can be as plain char.
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

} // namespace

void QXDocumentParser::storeDocumentProperties(QXMetadataAttributes& attributes,
                                               const std::optional<std::string>& author,
                                               const std::optional<std::string>& company,
                                               const std::optional<std::string>& title,
                                               const std::optional<std::string>& keywords) {
    // An absent value leaves its key untouched. Keywords and author are stored as one-item lists,
    // with the string kept whole.
    if (title)
        attributes[kMDItemTitle] = *title;
    if (company)
        attributes[kMDItemOrganizations] = *company;
    if (keywords)
        attributes[kMDItemKeywords] = std::vector<std::string>{*keywords};
    if (author)
        attributes[kMDItemAuthors] = std::vector<std::string>{*author};
}

std::optional<std::string> QXDocumentParser::plainTextOfNote(const Data& data, const std::string& entryName) {
    platform::DocumentReadingOptions options;
    // Any extension other than "html", even "htm" or none, is read as RTF.
    options.documentType =
        lowercasePathExtension(entryName) == "html" ? platform::DocumentType::HTML : platform::DocumentType::RTF;
    auto text = platform::AttributedString::fromData(data, options);
    if (!text || text->string().empty())
        return std::nullopt;
    return text->string();
}

void QXDocumentParser::storeNotes(QXMetadataAttributes& attributes, std::vector<std::string> notes) {
    // Without notes the key is not set, unlike the text content, which is stored even when empty.
    if (!notes.empty())
        attributes[PlexmoraDocumentTextNotesType] = std::move(notes);
}

bool QXDocumentParser::parseDocument(const std::string& path, QXMetadataAttributes& attributes) {
    auto package = QXPackageReader::withFilePath(path);
    auto parsed = package ? package->rootElementByName("contents.xml") : std::nullopt;
    if (!parsed)
        return false;
    const XMLElement& root = *parsed;
    // A null root is not a failure: the properties and queries are skipped, and the result is
    // still true with empty text.
    if (root)
        storeDocumentProperties(attributes, root.attributeValue("author"), root.attributeValue("company"),
                                root.attributeValue("title"), root.attributeValue("keywords"));

    std::string text;
    std::vector<std::string> notes;
    if (root) {
        for (const auto& title : root.nodesForXPath("//title").value_or(std::vector<platform::XMLNode>{})) {
            std::string value = title.stringValue();
            // Each title brings its own leading newline, so "A" and "B" give "\nA\nB".
            if (!value.empty())
                text += "\n" + value;
        }
        for (const auto& note : root.nodesForXPath("//note").value_or(std::vector<platform::XMLNode>{})) {
            std::string target = note.asElement().attributeValue("target").value_or("");
            // Removes the six characters of the prefix: "local:n/1.rtf" names the entry "n/1.rtf".
            if (target.starts_with("local:"))
                target.erase(0, 6);
            // A note whose entry is missing, unreadable or empty is left out without failing the
            // document.
            if (auto data = package->dataByName(target))
                if (auto noteText = plainTextOfNote(*data, target))
                    notes.push_back(std::move(*noteText));
        }
    }
    attributes[kMDItemTextContent] = std::move(text);
    storeNotes(attributes, std::move(notes));
    return true;
}
