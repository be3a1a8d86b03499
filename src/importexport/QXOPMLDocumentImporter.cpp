/*
 * Reads an outline in two passes: validation looks at the first element and keeps the prepared
 * text in m_source, then generation streams that text again and builds branches as it goes.
 * readOutlines keeps a stack with one frame for each open element, and a finished outline moves
 * from its frame to its parent's list of children or, directly under the body, to the list of main
 * branches. Generation needs a successful validation before it and uses m_source up.
 */
#include "importexport/QXOPMLDocumentImporter.h"

#include "importexport/QXIntermediateXML.h"
#include "utilities/QuennixErrors.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/xml/XMLStreamReader.h"

#include <cctype>

using namespace QXIntermediateXML;

namespace {

// Whether the text holds an HTML tag ("<b>", "</a>") or a character reference ("&amp;", "&#39;").
bool holdsMarkup(const std::string& text) {
    // The search resumes one character further on, so a "<" that opens no tag hides nothing after
    // it: in "a < b &amp; c" the "<" is passed over and "&amp;" is still found.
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
        // Starts behind the "#" of a numeric reference, so that "&#39;" and "&amp;" share the loop
        // below.
        size_t end = next + (c == '#');
        while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))
            ++end;
        // At least one letter or digit and a closing ";" are needed, so "AT&T" and "&;" count as
        // plain text.
        if (end > next + (c == '#') && end < text.size() && text[end] == ';')
            return true;
    }
    return false;
}


// The text without HTML tags: a "<" followed by a letter, "/" or "!" opens a tag that ends at the next ">"; any
// other "<" stays.
std::string opmlWithoutTags(const std::string& text) {
    std::string out;
    size_t at = 0;
    // Everything before "at" is already copied or dropped: "a<b>c</b>" gives "ac", while "1 < 2"
    // stays whole because a space follows the "<".
    for (size_t open = text.find('<'); open != std::string::npos; open = text.find('<', at)) {
        out.append(text, at, open - at);
        const size_t next = open + 1;
        const size_t close = text.find('>', next);
        const unsigned char first = next < text.size() ? static_cast<unsigned char>(text[next]) : 0;
        // The test against 0x80 keeps bytes of UTF-8 sequences away from isalpha, whose answer for
        // them depends on the locale.
        if (close != std::string::npos && first < 0x80 && (std::isalpha(first) || first == '/' || first == '!')) {
            at = close + 1;
        } else {
            out += '<';
            at = next;
        }
    }
    out.append(text, at, std::string::npos);
    return out;
}

// Where an element lies: the root, the body, an outline read as a branch, or anything else, which is passed over
// with what it holds.
enum class OPMLPlace { Root, Body, Outline, Other };

// One open element of the stream. The branch is set for outlines only; the children collect here
// until the end tag, when they are attached in one go.
struct OPMLFrame {
    OPMLPlace place;
    std::shared_ptr<QXBranchNode> branch;
    std::vector<std::shared_ptr<QXBranchNode>> children;
};

platform::XMLElement opmlElement(const std::string& name) {
    return platform::XMLElement(qualifiedName(name));
}

} // namespace

bool QXOPMLDocumentImporter::isValidSourceData(const platform::Data& data, platform::Error* error) {
    // Results of an earlier call go first, so a refusal below leaves no old text for generation to
    // read.
    m_sourceRepairs.clear();
    m_source.reset();
    if (refusedByRootName(data, "opml", OPMLDocumentType, error))
        return false;
    auto prepared = preparedSourceXML(data, error, &m_sourceRepairs);
    if (!prepared)
        return false;
    platform::XMLStreamReader reader(*prepared);
    const auto first = reader.next();
    // A reader error is passed on as it is; a text that ends or holds something else before the
    // first element gets the general message.
    if (first != platform::XMLStreamReader::Event::StartElement) {
        if (error)
            *error = first == platform::XMLStreamReader::Event::Error
                         ? reader.error()
                         : errorWithFailureReason("The document is not XML.");
        return false;
    }
    if (reader.name() != "opml") {
        setLastError(wrongFormatError(OPMLDocumentType));
        if (error)
            *error = lastError();
        return false;
    }
    m_source = std::move(prepared);
    return true;
}

std::shared_ptr<QXDocumentNode> QXOPMLDocumentImporter::generateDocumentNode() {
    if (isGenerated())
        return documentNode();
    if (!m_source)
        return failGeneration("Format cannot be converted.");
    // The document starts from a root without branches; readOutlines adds them afterwards.
    platform::XMLElement root(qualifiedName(RootName));
    root.setAttribute("Time", "Standard");
    beginDocument(root);
    auto failure = readOutlines();
    // The text is released on success and on failure alike, before the document is finished.
    m_source.reset();
    if (failure) {
        setLastError(*failure);
        setStatus(-1);
        return nullptr;
    }
    return finishDocument();
}

std::optional<platform::Error> QXOPMLDocumentImporter::readOutlines() {
    platform::XMLStreamReader reader(*m_source);
    std::vector<OPMLFrame> path;
    std::vector<std::shared_ptr<QXBranchNode>> roots;
    size_t read = 0;
    for (;;) {
        switch (reader.next()) {
        case platform::XMLStreamReader::Event::Error:
            return reader.error();
        case platform::XMLStreamReader::Event::End:
            // Siblings are attached as one list, each with its subtree already below it.
            document().setBranches(roots);
            return std::nullopt;
        case platform::XMLStreamReader::Event::StartElement: {
            const OPMLPlace parent = path.empty() ? OPMLPlace::Other : path.back().place;
            // Elements in a namespace are never taken for the body or an outline, whatever their
            // name.
            const bool plain = !reader.hasNamespace();
            OPMLPlace place = OPMLPlace::Other;
            if (path.empty())
                place = OPMLPlace::Root;
            else if (parent == OPMLPlace::Root && plain && reader.name() == "body")
                place = OPMLPlace::Body;
            else if ((parent == OPMLPlace::Body || parent == OPMLPlace::Outline) && plain && reader.name() == "outline")
                place = OPMLPlace::Outline;
            // Elements passed over get a frame too, since every end tag pops one. Their place also
            // shuts out what they hold: an "outline" below an unknown element has the parent Other
            // and is not read.
            path.push_back({place, nullptr, {}});
            if (place == OPMLPlace::Outline)
                path.back().branch = outlineBranch(reader.attributes());
            // Progress and cancelling are looked at once in 4096 elements to keep the loop cheap.
            // Reading covers 0.4 to 0.9 of the bar: half of the text read gives 0.65.
            if (++read % 4096 == 0) {
                setProgress(0.4 + 0.5 * reader.fractionRead());
                if (isCancelled())
                    return errorWithFailureReason("The import was cancelled.");
            }
            break;
        }
        case platform::XMLStreamReader::Event::EndElement: {
            OPMLFrame frame = std::move(path.back());
            path.pop_back();
            if (frame.place != OPMLPlace::Outline)
                break;
            if (!frame.children.empty())
                frame.branch->setBranches(frame.children);
            // An outline's frame always lies on top of the body's or another outline's, so the
            // path is not empty here.
            if (path.back().place == OPMLPlace::Body)
                roots.push_back(std::move(frame.branch));
            else
                path.back().children.push_back(std::move(frame.branch));
            break;
        }
        }
    }
}

std::shared_ptr<QXBranchNode>
QXOPMLDocumentImporter::outlineBranch(const std::vector<std::pair<std::string, std::string>>& attributes) {
    // These point into the caller's attribute list, which outlives the call. The first link in the
    // order of the attributes wins, not a preferred name.
    const std::string *text = nullptr, *title = nullptr, *link = nullptr;
    std::vector<const std::string*> notes;
    for (const auto& [name, value] : attributes) {
        if (name == "text")
            text = &value;
        else if (name == "title")
            title = &value;
        else if (name == "_note" || name == "description")
            notes.push_back(&value);
        else if (!link && (name == "url" || name == "htmlUrl" || name == "xmlUrl"))
            link = &value;
    }
    // An empty "text" still goes before "title", since presence is tested and not content. Tags
    // are stripped from "text" first, so sourceTitle mostly meets the character references that
    // are left.
    auto branch = plainBranch(sourceTitle(text ? opmlWithoutTags(*text) : title ? *title : std::string()));
    if (notes.empty() && !link)
        return branch;
    // Notes and the link go through the intermediate XML's own items.
    auto element = opmlElement("Branch");
    auto resources = opmlElement("BranchResources");
    // Wraps each note or link in its own "ResourceItem", the form handed to importResources.
    auto add = [&](platform::XMLElement item) {
        auto holder = opmlElement("ResourceItem");
        holder.addChild(item);
        resources.addChild(holder);
    };
    for (const auto* note : notes) {
        auto ascii = opmlElement("ASCIIText");
        ascii.setAttribute("Name", "Note");
        ascii.setStringValue(*note);
        add(ascii);
    }
    if (link) {
        auto hyperlink = opmlElement("Hyperlink");
        hyperlink.setAttribute("Url", *link);
        hyperlink.setAttribute("Name", *link);
        add(hyperlink);
    }
    element.addChild(resources);
    importResources(element, *branch);
    return branch;
}

// Text without markup skips the HTML conversion and is kept character for character.
std::string QXOPMLDocumentImporter::sourceTitle(const std::string& text) const {
    return holdsMarkup(text) ? plainTextOfHTML(text) : text;
}
