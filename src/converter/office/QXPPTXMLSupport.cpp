/*
 * Gives the PowerPoint code small std::string functions over the core XML, resource and file
 * classes. XPath queries run through nodes, on which last and then lastString build; text becomes
 * XML through parse, and parseElement hands out a detached copy of its root. resolvePath and
 * relativePath compare paths part by part as plain text, while availablePath asks the file system.
 * A failed query, lookup or parse comes back as null, an empty string or an empty array, and no
 * state is kept between calls.
 */
#include "converter/office/QXPPTXMLSupport.h"

#include "converter/CVTUtilities.h"
#include "converter/QXConverter.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLError.h"
#include "core/CLFileManager.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLString.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cstdio>
#include <cstring>

namespace pptx {

std::string namespaceDeclarations() {
    return std::string(" xmlns:a=\"") + DrawingMLNamespace + "\" xmlns:r=\"" + RelationshipsNamespace +
           "\" xmlns:p=\"" + PresentationMLNamespace + "\"";
}

CLDictionary* namespaces() {
    CLMutableDictionary* map = CLMutableDictionary::dictionaryWithCapacity(3);
    map->setObjectForKey(CLString::stringWithCString(DrawingMLNamespace), CLString::stringWithCString("a"));
    map->setObjectForKey(CLString::stringWithCString(RelationshipsNamespace), CLString::stringWithCString("r"));
    map->setObjectForKey(CLString::stringWithCString(PresentationMLNamespace), CLString::stringWithCString("p"));
    return map;
}

CLArray* nodes(XMLNode* context, const std::string& xpath, bool* failed, bool prefixMap) {
    if (failed)
        *failed = false;
    CLError* error = nullptr;
    CLArray* found = nullptr;
    if (context) {
        found = prefixMap ? context->nodesForXPathNameSpacesError(xpath.c_str(), namespaces(), &error)
                          : context->nodesForXPathError(xpath.c_str(), &error);
    }
    // A null context counts as no match and leaves the flag false; a query on a real node that
    // yields no array sets it. Either way the caller gets an array it can count without a null
    // check.
    if (!found) {
        if (failed && (error || context))
            *failed = true;
        return CLMutableArray::arrayWithCapacity(0);
    }
    return found;
}

XMLNode* last(XMLNode* context, const std::string& xpath, bool* failed, bool prefixMap) {
    CLArray* found = nodes(context, xpath, failed, prefixMap);
    return found->count() ? static_cast<XMLNode*>(found->lastObject()) : nullptr;
}

// A failed query looks the same as no match here, because the failure flag of last is not asked
// for. Only `found` tells a node with empty text from a missing node.
std::string lastString(XMLNode* context, const std::string& xpath, bool* found) {
    XMLNode* node = last(context, xpath);
    if (found)
        *found = node != nullptr;
    return node ? str(node->stringValue()) : std::string();
}

std::string str(CLString* value) {
    return value ? std::string(value->UTF8String()) : std::string();
}

// XMLString hands over a string that has to be released here, so its text is copied into the
// result first. The node must not be null.
std::string xmlText(XMLNode* node) {
    CLString* text = node->XMLString(); // a new string of the caller's
    std::string result = str(text);
    text->release();
    return result;
}

CLString* clstr(const std::string& value) {
    return CLString::stringWithUTF8String(value.c_str());
}

std::string escaped(const std::string& text) {
    return str(clstr(text)->stringByXMLEscapingEntities());
}

CLData* resource(QXConverter* converter, const char* name) {
    CLFileWrapper* resources = converter ? converter->resources() : nullptr;
    CLFileWrapper* file = resources ? resources->lookupFilenameRecursively(name, true) : nullptr;
    return file && file->isRegularFile() ? file->regularFileContents() : nullptr;
}

std::string resourceText(QXConverter* converter, const char* name) {
    CLData* data = resource(converter, name);
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : std::string();
}

XMLDocument* parse(const std::string& text) {
    if (text.empty())
        return nullptr;
    CLData* data = CLData::dataWithBytesLength(text.data(), text.size());
    XMLDocument* document = XMLDocument::alloc()->initWithDataOptionsError(data, 0, nullptr);
    if (!document)
        return nullptr;
    document->autorelease();
    // Text that parses but has no root is refused too, so parseElement can use rootElement without
    // a check.
    return document->rootElement() ? document : nullptr;
}

XMLElement* parseElement(const std::string& text) {
    XMLDocument* document = parse(text);
    if (!document)
        return nullptr;
    // The copy is separate from the parsed document, so it can join another tree and stays valid
    // when the pool releases that document.
    XMLElement* copy = document->rootElement()->copyElement();
    copy->autorelease();
    return copy;
}

std::string fill(const std::string& snippet, const std::vector<std::pair<std::string, std::string>>& values) {
    std::string result;
    size_t i = 0;
    while (i < snippet.size()) {
        const std::pair<std::string, std::string>* match = nullptr;
        // Placeholders are recognised only at an underscore, so their names must start with one.
        // Of several that fit, the longest wins: with "_A" and "_AB", the text "_ABC" becomes the
        // value of "_AB" followed by "C". For equal names the first pair counts.
        if (snippet[i] == '_') {
            for (const auto& value : values) {
                if (snippet.compare(i, value.first.size(), value.first) == 0 &&
                    (!match || value.first.size() > match->first.size()))
                    match = &value;
            }
        }
        if (match) {
            result += match->second;
            i += match->first.size();
        } else {
            result += snippet[i++];
        }
    }
    return result;
}

std::string lineEndingsToSpaces(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // CR LF is one ending, so "a\r\nb" gives "a b" with a single space.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            result += ' ';
        } else if (text[i] == '\n') {
            result += ' ';
        } else if (text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0) {
            result += ' ';
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "";
    // A file directly under the root has the folder "/"; cutting at the slash would give "", which
    // stands for a path without a slash.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string availablePath(const std::string& folder, const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    // A leading dot does not start an extension: ".rels" is all base and becomes ".rels_001",
    // while "a.tar.gz" splits at its last dot into "a.tar" and ".gz".
    const std::string base = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    const std::string extension = base.size() == fileName.size() ? "" : fileName.substr(dot);
    CLFileManager* manager = CLFileManager::defaultManager();
    std::string path = folder + "/" + fileName;
    for (unsigned n = 1; manager->fileExistsAtPath(path.c_str()); ++n) {
        char counter[16];
        // Three digits are the minimum width, so "_999" is followed by "_1000".
        std::snprintf(counter, sizeof(counter), "_%03u", n);
        path = folder + "/" + base + counter + extension;
    }
    return path;
}

std::string lastComponent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        std::string part = path.substr(start, slash - start);
        // Empty parts and "." are dropped, so "/ppt//./slides/" gives "ppt" and "slides"; ".." is
        // kept for the caller to handle.
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = slash + 1;
    }
    return parts;
}

} // namespace

std::string resolvePath(const std::string& folder, const std::string& target) {
    // A target that starts with "/" is already absolute, so the folder is ignored.
    std::vector<std::string> parts = target.starts_with("/") ? std::vector<std::string>() : components(folder);
    for (const std::string& part : components(target)) {
        if (part == "..") {
            // Going up from the root stays at the root: "/ppt" with "../../a.xml" gives "/a.xml".
            if (!parts.empty())
                parts.pop_back();
        } else {
            parts.push_back(part);
        }
    }
    std::string path;
    for (const std::string& part : parts)
        path += "/" + part;
    return path.empty() ? "/" : path;
}

std::string relativePath(const std::string& folder, const std::string& path) {
    std::vector<std::string> from = components(folder), to = components(path);
    size_t common = 0;
    // The last part of a path is not counted as common, so the result still ends in its name:
    // folder and path both "/ppt/slides" give "../slides", not "".
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common])
        ++common;
    std::string result;
    for (size_t i = common; i < from.size(); ++i)
        result += "../";
    for (size_t i = common; i < to.size(); ++i)
        result += (i > common ? "/" : "") + to[i];
    return result;
}

} // namespace pptx
