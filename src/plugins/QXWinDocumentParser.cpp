/*
 * Collects a package's properties, object texts and notes from its XML data part into the
 * attribute map. The package stays open throughout, because the XML only names the note entries
 * and their contents are read from the archive afterwards. Storing properties and notes and
 * converting notes to plain text are left to QXDocumentParser, so both formats fill the same keys.
 */
#include "plugins/QXWinDocumentParser.h"

#include "platform/xml/XMLElement.h"
#include "plugins/PlexmoraWinExt.h"
#include "plugins/QXDocumentParser.h"
#include "plugins/QXPackageReader.h"

#include <algorithm>
#include <array>

using platform::XMLElement;
using platform::XMLNode;

namespace {

// The properties that carry an object's text, in the order they are asked.
constexpr std::array kTextProperties = {
    "branchtext.text", "branchrelation.text", "branchpicture.text",   "branch.comment",      "hyperlink.text",
    "attachment.text", "floatingtext.text",   "floatingpicture.text", "branchtextnote.text",
};

// Gives the first property that is present, so the order of the list decides when an element
// carries several.
std::optional<std::string> firstTextProperty(const XMLElement& element) {
    for (const char* name : kTextProperties)
        if (auto value = propertyValue(element, name))
            return value;
    return std::nullopt;
}

} // namespace

bool QXWinDocumentParser::parseDocument(const std::string& path, QXMetadataAttributes& attributes) {
    auto package = QXPackageReader::withFilePath(path);
    auto parsed = package ? package->rootElementByName("PlexmoraData") : std::nullopt;
    // Only a missing or refused part fails here. A null root goes on and reaches the storing of
    // the empty text below.
    if (!parsed)
        return false;
    const XMLElement& root = *parsed;
    std::string text;
    std::vector<std::string> notes;
    if (root) {
        auto documents = root.elementsForName("document");
        if (!documents.empty()) {
            // When there are several document elements, the last one supplies the properties.
            const XMLElement& properties = documents.back();
            QXDocumentParser::storeDocumentProperties(
                attributes, propertyValue(properties, "document.author"), propertyValue(properties, "document.company"),
                propertyValue(properties, "document.title"), propertyValue(properties, "document.keywords"));
        }
        // The list's parent is the object that owns the text. A query that fails counts as one
        // without matches.
        for (const XMLNode& list : root.nodesForXPath("//*/properties.list").value_or(std::vector<XMLNode>{})) {
            XMLElement owner = list.parent().asElement();
            std::string value = owner ? firstTextProperty(owner).value_or("") : "";
            // Each text brings its own leading line feed, so A and B give a line feed, A, a line
            // feed, B. Empty values add no blank line.
            if (!value.empty())
                text += "\n" + value;
        }
        for (const XMLNode& note : root.nodesForXPath("//branchtextnote").value_or(std::vector<XMLNode>{})) {
            std::string stream = stringValueForAttributeName(note.asElement(), "rtfstream").value_or("");
            // Zip paths are separated by forward slashes, so notes\a.rtf has to become notes/a.rtf
            // before the lookup.
            std::ranges::replace(stream, '\\', '/');
            // A note whose entry is not found, is refused or does not convert is left out, and the
            // others are still read.
            if (auto data = package->dataByPath(stream))
                if (auto noteText = QXDocumentParser::plainTextOfNote(*data, stream))
                    notes.push_back(std::move(*noteText));
        }
    }
    attributes[kMDItemTextContent] = std::move(text);
    QXDocumentParser::storeNotes(attributes, std::move(notes));
    return true;
}
