/*
 * Reads and edits single elements of the package XML through a thin wrapper that keeps no state
 * beyond the element pointer, so an edit is at once visible to every other wrapper of that
 * element. Named settings live as "p" entries in a "properties.list" child, and the export and
 * button flags are built on top of these. File references are read from a "filehandle" element and
 * resolved against a base folder before anything is opened. The free functions at the end produce
 * the id and path spellings which the XML uses.
 */
#include "converter/zvdx/zv3_node.h"

#include "converter/CVTUtilities.h"
#include "converter/QXConverter.h"
#include "core/CLException.h"
#include "core/CLFileManager.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLString.h"
#include "core/XMLElement.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The kind is tested before the name, so a true result makes it valid to cast the node to
// XMLElement. Null gives false.
bool isElementNamed(XMLNode* node, const char* name) {
    return node && node->kind() == XMLElementKind && std::strcmp(cvt::text(node->name()), name) == 0;
}

// "\" and "//" become "/"; double quotes go.
std::string standardised(const std::string& path) {
    std::string result;
    // Example: a\\b with two backslashes becomes a/b, as the first turns into "/" and the second
    // is then dropped as a repeat. A leading pair of slashes shrinks to one in the same way.
    for (char c : path) {
        if (c == '"')
            continue;
        if (c == '\\')
            c = '/';
        if (c == '/' && !result.empty() && result.back() == '/')
            continue;
        result += c;
    }
    return result;
}

// Accepts either the handle itself or an element that has one as a direct child. With several
// handles the last one is used, because subnode picks the last match.
XMLElement* fileHandleOf(XMLElement* element) {
    if (isElementNamed(element, "filehandle"))
        return element;
    return zv3_node(element).subnode("filehandle");
}

// Null counts as no file, so the result of pathInsideFolder can be passed in directly.
bool nodeIsRegularFile(CLString* path) {
    bool directory = false;
    return path && CLFileManager::defaultManager()->fileExistsAtPathIsDirectory(path, &directory) && !directory;
}

// An element named "pic" with the suffix ".export" gives "pic.export". An empty result means the
// element has no name, and callers must test for it before using it as a property name.
std::string flagName(XMLElement* element, const char* suffix) {
    CLString* name = element->name();
    return name && name->length() ? std::string(cvt::text(name)) + suffix : std::string();
}

} // namespace

XMLElement* zv3_node::obj() const {
    CL_PARAMETER_ASSERT(_instance, "_instance");
    return _instance;
}

// Reading can change the XML: an element without an OId is given a new one, so later calls return
// the same id. The attribute is read back so that the caller gets the stored string.
CLString* zv3_node::uid() const {
    XMLElement* element = obj();
    if (CLString* oid = element->stringValueForAttributeName("OId"))
        return oid;
    cvt::setAttribute(element, newOId(), "OId");
    CLString* oid = element->stringValueForAttributeName("OId");
    CL_PARAMETER_ASSERT(oid, "oid");
    return oid;
}

void zv3_node::setUid(cl_string uid) const {
    XMLElement* element = obj();
    CL_PARAMETER_ASSERT(!uid.isNull(), "uid");
    cvt::setAttribute(element, uid, "OId");
}

// Returns the last match, whereas firstChild returns the first. An empty path yields the element
// itself.
XMLElement* zv3_node::subnode(const char* path) const {
    CLMutableArray* found = elementsAtPath(obj(), path);
    return found->count() ? static_cast<XMLElement*>(found->lastObject()) : nullptr;
}

CLString* zv3_node::attributeValue(cl_string name) const {
    XMLElement* element = obj();
    CL_PARAMETER_ASSERT(!cvt::isEmpty(name), "name");
    return element->stringValueForAttributeName(name);
}

void zv3_node::setValueForAttribute(cl_string value, cl_string name) const {
    XMLElement* element = obj();
    CL_PARAMETER_ASSERT(!cvt::isEmpty(name) && !value.isNull(), "name && value");
    cvt::setAttribute(element, value, name);
}

// A missing attribute and a stored zero both give 0; use attributeValue where the difference
// matters.
int zv3_node::intForAttribute(cl_string name) const {
    CLString* value = attributeValue(name);
    return value ? value->intValue() : 0;
}

double zv3_node::floatForAttribute(cl_string name) const {
    CLString* value = attributeValue(name);
    return value ? value->doubleValue() : 0.0;
}

void zv3_node::setIntForAttribute(int value, cl_string name) const {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    setValueForAttribute(text, name);
}

void zv3_node::setFloatForAttribute(double value, cl_string name) const {
    char text[64];
    // Six decimals are written, so 1.5 is stored as 1.500000 and anything below half a millionth
    // rounds to zero.
    std::snprintf(text, sizeof text, "%f", value);
    setValueForAttribute(text, name);
}

// Searches the wrapped element unless another one is passed in. The default applies only when
// there is no list or no entry of that name.
CLString* zv3_node::propertyValue(cl_string name, cl_string defaultValue, XMLElement* element) const {
    XMLElement* list = firstChild(element ? element : obj(), "properties.list");
    if (list) {
        CLArray* children = list->children();
        for (size_t i = 0; i < children->count(); ++i) {
            auto* p = static_cast<XMLNode*>(children->objectAtIndex(i));
            if (!isElementNamed(p, "p"))
                continue;
            CLString* n = static_cast<XMLElement*>(p)->stringValueForAttributeName("n");
            // The first entry with the name decides, even if it has no "v" attribute; the default
            // is not used in that case.
            if (n && n->isEqualToString(name))
                return static_cast<XMLElement*>(p)->stringValueForAttributeName("v");
        }
    }
    return defaultValue.isNull() ? nullptr : defaultValue.clString();
}

// Null can mean that the property is missing or that it carries no type.
CLString* zv3_node::propertyType(cl_string name) const {
    XMLElement* list = firstChild(obj(), "properties.list");
    if (!list)
        return nullptr;
    CLArray* children = list->elementsForName("p");
    for (size_t i = 0; i < children->count(); ++i) {
        auto* p = static_cast<XMLElement*>(children->objectAtIndex(i));
        CLString* n = p->stringValueForAttributeName("n");
        if (n && n->isEqualToString(name))
            return p->stringValueForAttributeName("t");
    }
    return nullptr;
}

// Creates the list if needed, detaches each entry of that name and appends one new entry, so the
// name ends up unique and last. The old type goes with the old entry: a caller that passes no type
// leaves the property untyped.
void zv3_node::setPropertyValue(cl_string name, cl_string value, cl_string type, XMLElement* element) const {
    XMLElement* target = element ? element : obj();
    XMLElement* list = container(target, "properties.list");
    CLArray* old = list->elementsForName("p");
    for (size_t i = 0; i < old->count(); ++i) {
        auto* p = static_cast<XMLElement*>(old->objectAtIndex(i));
        CLString* n = p->stringValueForAttributeName("n");
        if (n && n->isEqualToString(name))
            p->detach();
    }
    XMLElement* p = newElement("p");
    cvt::setAttribute(p, name, "n");
    if (!cvt::isEmpty(type))
        cvt::setAttribute(p, type, "t");
    cvt::setAttribute(p, cvt::text(value), "v");
    list->addChild(p);
}

// Stops after the first match, while setPropertyValue clears duplicates too. It never creates a
// list.
void zv3_node::removeProperty(cl_string name, XMLElement* element) const {
    XMLElement* list = firstChild(element ? element : obj(), "properties.list");
    if (!list)
        return;
    CLArray* children = list->elementsForName("p");
    for (size_t i = 0; i < children->count(); ++i) {
        auto* p = static_cast<XMLElement*>(children->objectAtIndex(i));
        CLString* n = p->stringValueForAttributeName("n");
        if (n && n->isEqualToString(name)) {
            p->detach();
            return;
        }
    }
}

// Tries the embedded stream, then the full path, then the relative path, and finally asks the job.
// The embedded case is considered only if the caller passes a flag to receive it; the result is
// then the stream name with forward slashes, not a path checked on disk.
CLString* zv3_node::filePath(cl_string base, bool* embedded, QXConverter* job) const {
    if (embedded)
        *embedded = false;
    XMLElement* handle = fileHandleOf(obj());
    if (!handle)
        return nullptr;
    CLString* rawPath = handle->stringValueForAttributeName("filepath");
    CLString* relative = handle->stringValueForAttributeName("rel_filepath");
    CLString* stream = handle->stringValueForAttributeName("streamname");
    if (embedded && stream && zv3_node(handle).intForAttribute("embed") == -1) {
        *embedded = true;
        return CLString::stringWithUTF8String(standardised(cvt::text(stream)).c_str());
    }
    // Only files in the package's own folder are read: a path elsewhere, or one climbing out with
    // "..", could pull any file of the machine into the converted document.
    if (rawPath) {
        CLString* inside = pathInsideFolder(rawPath, base);
        if (nodeIsRegularFile(inside))
            return inside;
    }
    if (relative) {
        CLString* inside = pathInsideFolder(relative, base);
        if (nodeIsRegularFile(inside))
            return inside;
    }
    // Reached when neither recorded path leads to a regular file inside the base folder. Without a
    // job there is nobody to ask and the result is null.
    return job ? job->askMissingFile(rawPath ? rawPath : nullptr) : nullptr;
}

CLFileWrapper* zv3_node::fileWrapper(cl_string base, QXConverter* job) const {
    CLString* path = filePath(base, nullptr, job);
    // The check is repeated here because an answer from the job comes back from filePath untested.
    if (!path || !nodeIsRegularFile(path))
        return nullptr;
    return CLFileWrapper::alloc()->initWithPath(path)->autorelease();
}

// Returns the recorded path with its separators standardised, or null for an embedded file. Unlike
// filePath, it neither looks on disk nor compares the path with a base folder.
CLString* zv3_node::linkedPath() const {
    XMLElement* handle = fileHandleOf(obj());
    if (!handle || zv3_node(handle).intForAttribute("embed") == -1)
        return nullptr;
    CLString* path = handle->stringValueForAttributeName("filepath");
    return path ? CLString::stringWithUTF8String(standardised(cvt::text(path)).c_str()) : nullptr;
}

bool zv3_node::includeInExport() const {
    std::string name = flagName(obj(), ".export");
    if (name.empty())
        return true;
    CLString* value = propertyValue(name);
    // A missing property means included; only a stored value that reads as zero excludes the
    // element.
    return !value || value->intValue() != 0;
}

void zv3_node::setIncludeInExport(bool include) const {
    std::string name = flagName(obj(), ".export");
    // Including an element that is already included writes nothing, so the default stays implicit
    // and the XML does not grow.
    if (name.empty() || (include && includeInExport()))
        return;
    setPropertyValue(name, include ? "-1" : "0");
}

bool zv3_node::isButton() const {
    std::string name = flagName(obj(), ".exporttype");
    CLString* value = name.empty() ? nullptr : propertyValue(name);
    return value && value->intValue() == 2;
}

void zv3_node::setIsButton(bool button) const {
    std::string name = flagName(obj(), ".exporttype");
    if (name.empty())
        return;
    // Clearing the flag writes "1" only over an existing property, so an element that never had an
    // export type does not gain one.
    if (button)
        setPropertyValue(name, "2");
    else if (propertyValue(name))
        setPropertyValue(name, "1");
}

XMLElement* zv3_node::firstChild(XMLElement* element, const char* name) {
    if (!element)
        return nullptr;
    CLArray* children = element->children();
    for (size_t i = 0; i < children->count(); ++i) {
        auto* child = static_cast<XMLNode*>(children->objectAtIndex(i));
        if (isElementNamed(child, name))
            return static_cast<XMLElement*>(child);
    }
    return nullptr;
}

// The element must not be null here, although firstChild accepts null: a missing child is added to
// it directly.
XMLElement* zv3_node::container(XMLElement* element, const char* name) {
    if (XMLElement* found = firstChild(element, name))
        return found;
    XMLElement* created = newElement(name);
    element->addChild(created);
    return created;
}

// Ids are compared as exact text, so braces and letter case must match.
XMLElement* zv3_node::childWithOId(XMLElement* element, const char* name, cl_string oid) {
    CLArray* children = element->elementsForName(name);
    for (size_t i = 0; i < children->count(); ++i) {
        auto* child = static_cast<XMLElement*>(children->objectAtIndex(i));
        CLString* value = child->stringValueForAttributeName("OId");
        if (value && value->isEqualToString(oid))
            return child;
    }
    return nullptr;
}

// Walks the path one name at a time, keeping all matches of each level. For "a/b" it first
// collects every child "a", then every "b" below any of them, so the result can span several
// parents.
CLMutableArray* zv3_node::elementsAtPath(XMLElement* element, const char* path) {
    CLMutableArray* level = CLMutableArray::arrayWithCapacity(1);
    level->addObject(element);
    std::string rest = path;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string name = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        CLMutableArray* next = CLMutableArray::arrayWithCapacity(0);
        for (size_t i = 0; i < level->count(); ++i)
            next->addObjectsFromArray(
                static_cast<XMLElement*>(level->objectAtIndex(i))->elementsForName(name.c_str()));
        level = next;
    }
    return level;
}

XMLElement* zv3_node::newElement(const char* name) {
    return XMLNode::elementWithName(name);
}

CLString* newOId() {
    return CLString::stringWithFormat("{%s}", cvt::text(CLString::UUID()->uppercaseString()));
}

// Turns separators the opposite way from standardised and also drops double quotes, but leaves
// repeated separators alone.
CLString* backslashedPath(cl_string path) {
    std::string result;
    for (const char* c = cvt::text(path); *c; ++c) {
        if (*c != '"')
            result += *c == '/' ? '\\' : *c;
    }
    return CLString::stringWithUTF8String(result.c_str());
}

XMLElement* fileHandleElementWithPathEmbed(cl_string path, cl_string relativePath, bool embedded) {
    CL_PARAMETER_ASSERT(!path.isNull(), "path");
    XMLElement* handle = zv3_node::newElement("filehandle");
    cvt::setAttribute(handle, newOId(), "OId");
    if (embedded) {
        // Only the last path component is kept: /tmp/x/pic.png becomes Resources\pic.png in both
        // attributes. Two files with the same name in different folders therefore get the same
        // stream name.
        CLString* stream =
            cl_string("Resources").clString()->stringByAppendingPathComponent(path.clString()->lastPathComponent());
        cvt::setAttribute(handle, backslashedPath(stream), "streamname");
        cvt::setAttribute(handle, backslashedPath(stream), "filepath");
    } else {
        cvt::setAttribute(handle, backslashedPath(path), "filepath");
    }
    if (!relativePath.isNull())
        cvt::setAttribute(handle, backslashedPath(relativePath), "rel_filepath");
    // The value -1 is what filePath and linkedPath test for to recognise an embedded file.
    cvt::setAttribute(handle, embedded ? "-1" : "0", "embed");
    return handle;
}

// Text that is already in braces, or that does not hold exactly 32 hex digits once hyphens are
// removed, is returned unchanged. Otherwise the digits are regrouped as 8-4-4-4-12 in braces, with
// their letter case kept.
CLString* UUID2GUID(cl_string uid) {
    if (uid.isNull())
        return nullptr;
    const std::string text = cvt::text(uid);
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}')
        return uid.clString();
    std::string digits;
    for (char c : text) {
        if (c != '-')
            digits += c;
    }
    if (digits.size() != 32 || digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
        return uid.clString();
    const std::string guid = "{" + digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
                             digits.substr(16, 4) + "-" + digits.substr(20) + "}";
    return CLString::stringWithUTF8String(guid.c_str());
}

// Works on the text alone and never touches the disk, so a result may name a file that does not
// exist. The base must be absolute, or the answer is null.
CLString* pathInsideFolder(cl_string path, cl_string base) {
    const std::string folder = standardised(cvt::text(base));
    const std::string given = standardised(cvt::text(path));
    if (folder.empty() || folder.front() != '/' || given.empty())
        return nullptr;
    std::filesystem::path root = std::filesystem::path(folder).lexically_normal();
    // Normalising resolves ".." before the comparison below. With base /job/pkg, pics\a.png
    // becomes /job/pkg/pics/a.png and is accepted, while ../a.png becomes /job/a.png and is
    // refused.
    std::filesystem::path full =
        (given.front() == '/' ? std::filesystem::path(given) : root / given).lexically_normal();
    std::string rootText = root.string();
    // The closing slash keeps /job/pkg2/a.png from passing as a path inside /job/pkg.
    if (!rootText.ends_with('/'))
        rootText += '/';
    const std::string fullText = full.string();
    // The size comparison refuses the base folder itself, since only something below it can be a
    // file.
    if (!fullText.starts_with(rootText) || fullText.size() == rootText.size())
        return nullptr;
    return CLString::stringWithUTF8String(fullText.c_str());
}
