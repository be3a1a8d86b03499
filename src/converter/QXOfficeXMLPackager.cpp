/*
 * Adds Office Open XML bookkeeping to the part cache of QXPackager: content types, relationships
 * and document properties. New parts come from caller data or from the templates wrapper, and
 * their types are recorded in "[Content_Types].xml". Relationship parts are opened through that
 * same cache, while _rels maps a source part's path to its relationship document. Edits stay in
 * the parsed documents until commitAllDocuments puts them back into the file wrapper. A file
 * wrapper must be set before a part is opened, and a templates wrapper before a part is made from
 * a template.
 */
#include "converter/QXOfficeXMLPackager.h"

#include "converter/CVTUtilities.h"
#include "converter/QXConverter.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLDate.h"
#include "core/CLException.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "core/CLString.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

const char RelationshipNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char OfficePrefix[] = "application/vnd.openxmlformats-officedocument.";

// Accepts a short type or a full one. "extended-properties" becomes
// "application/vnd.openxmlformats-officedocument.extended-properties+xml", while text that already
// starts with the prefix passes through unchanged, so expanding twice does no harm.
std::string contentTypeFor(cl_string officeType) {
    std::string type = cvt::text(officeType);
    if (type.starts_with(OfficePrefix))
        return type;
    return std::string(OfficePrefix) + type + "+xml";
}

// The comparison is byte for byte and case-sensitive. An attribute without text never matches, not
// even against an empty value.
bool attributeIs(XMLElement* element, const char* name, cl_string value) {
    CLString* text = element->stringValueForAttributeName(name);
    return text && std::strcmp(cvt::text(text), cvt::text(value)) == 0;
}

// The first child element of `root` whose attribute equals the value.
XMLElement* childWith(XMLElement* root, const char* name, const char* attribute, cl_string value) {
    CLArray* children = root->elementsForName(name);
    for (size_t i = 0; i < children->count(); ++i) {
        auto* child = static_cast<XMLElement*>(children->objectAtIndex(i));
        if (attributeIs(child, attribute, value))
            return child;
    }
    return nullptr;
}

// Gives the `Override` (by part name) or `Default` (by extension) entry its content type, making the
// entry when `add` allows.
void setEntry(XMLElement* root, const char* kind, const char* keyName, cl_string key, cl_string contentType, bool add) {
    // Looking the key up first keeps one entry per key: setting a type again overwrites the old
    // one instead of adding a second entry.
    XMLElement* entry = childWith(root, kind, keyName, key);
    if (!entry) {
        // Without `add` an unregistered key stays unregistered, but an entry that was found still
        // gets the new type below.
        if (!add)
            return;
        entry = XMLNode::elementWithName(kind);
        cvt::setAttribute(entry, key, keyName);
        root->addChild(entry);
    }
    cvt::setAttribute(entry, contentType, "ContentType");
}

} // namespace

QXOfficeXMLPackager* QXOfficeXMLPackager::alloc() {
    return new QXOfficeXMLPackager();
}

// Releases what this class holds before the base releases its own members; the base call has to be
// last because it ends in CLObject::dealloc.
void QXOfficeXMLPackager::dealloc() {
    CLRelease(_templates);
    CLRelease(_rels);
    QXPackager::dealloc();
}

// Narrows the return type so that a chained call keeps the derived class.
QXOfficeXMLPackager* QXOfficeXMLPackager::autorelease() {
    CLObject::autorelease();
    return this;
}

void QXOfficeXMLPackager::setFileWrapper(CLFileWrapper* wrapper) {
    QXPackager::setFileWrapper(wrapper);
}

void QXOfficeXMLPackager::setTemplatesFileWrapper(CLFileWrapper* templates) {
    CLAssign(_templates, templates);
}

CLFileWrapper* QXOfficeXMLPackager::templatesFileWrapper() {
    return _templates;
}

// Returns null when the templates hold no file of that name, leaving the error to the caller,
// which can name what it was making. A templates wrapper that was never set fails the assertion
// instead.
CLData* QXOfficeXMLPackager::_template(cl_string name) {
    CL_PARAMETER_ASSERT(_templates, "_tmpls");
    CLFileWrapper* file = _templates->lookupFilename(name);
    return file ? file->regularFileContents() : nullptr;
}

// The registry is opened like any other part, without default contents, so it has to be in the
// package already; a missing one fails the assertion. Changes to the returned root are written by
// the next commit.
XMLElement* QXOfficeXMLPackager::_contentTypes() {
    XMLDocument* types = documentAtPath("[Content_Types].xml");
    XMLElement* root = types ? types->rootElement() : nullptr;
    CL_PARAMETER_ASSERT(root, "ct");
    return root;
}

// Opens the part, or makes it and registers its content type. For a new part the contents are
// `defaultContents` or, when that is null, the template named after the type, so
// "extended-properties" reads "extended-properties.xml". `addOverride` matters only for a new
// part: when false, an entry that already names the path is updated but none is added.
XMLDocument* QXOfficeXMLPackager::documentAtPathOfficeType(cl_string path, cl_string officeType, bool addOverride,
                                                           CLData* defaultContents) {
    if (XMLDocument* existing = documentAtPath(path)) {
        // Given contents replace those of a part that exists. Only the root element is swapped, so
        // the XMLDocument stays the same object and both the cache and pointers held by callers
        // remain valid. Contents that yield no document leave the part as it was, and the content
        // type is not touched on this path.
        if (defaultContents) {
            XMLDocument* replacement = XMLDocument::alloc()->initWithDataOptionsError(defaultContents, 0, nullptr);
            if (replacement) {
                XMLElement* root = replacement->rootElement()->copyElement();
                existing->setRootElement(root);
                // The copy is released here because the document now has the root; the temporary
                // document goes next.
                root->release();
                replacement->release();
            }
        }
        return existing;
    }
    CLData* contents = defaultContents;
    if (!contents) {
        contents = _template(CLString::stringWithFormat("%s.xml", cvt::text(officeType)));
        if (!contents)
            CLException::raiseFormat(QXConverterException, "Failed to load template for %s", cvt::text(officeType));
    }
    // The part is opened with its contents before it is registered, so a part that fails to parse
    // raises before any content type is written for it.
    XMLDocument* document = documentAtPathDefaultContents(path, contents);
    CL_PARAMETER_ASSERT(document, "doc");
    const std::string type = contentTypeFor(officeType);
    setEntry(_contentTypes(), "Override", "PartName", path, type, addOverride);
    return document;
}

// Finds parts by their own `Override` entries; those typed only through a `Default` extension are
// not listed. A short type is expanded first, as when a part is made. The result is an empty
// array, not null, when nothing matches.
CLArray* QXOfficeXMLPackager::pathsAtContentType(cl_string contentType) {
    const std::string type = contentTypeFor(contentType);
    CLMutableArray* paths = CLMutableArray::arrayWithCapacity(0);
    CLArray* entries = _contentTypes()->elementsForName("Override");
    for (size_t i = 0; i < entries->count(); ++i) {
        auto* entry = static_cast<XMLElement*>(entries->objectAtIndex(i));
        CLString* part = entry->stringValueForAttributeName("PartName");
        if (part && attributeIs(entry, "ContentType", type))
            paths->addObject(part);
    }
    return paths;
}

// Stores the type exactly as given. Unlike documentAtPathOfficeType it expands no short name, so
// pass the full content type.
void QXOfficeXMLPackager::setContentTypeForPath(cl_string contentType, cl_string path) {
    setEntry(_contentTypes(), "Override", "PartName", path, contentType, true);
}

// Looks for an entry with exactly this part name and returns null when there is none; it does not
// fall back to the `Default` entry of the extension.
CLString* QXOfficeXMLPackager::contentTypeForPath(cl_string path) {
    CLArray* children = _contentTypes()->children();
    for (size_t i = 0; i < children->count(); ++i) {
        auto* child = static_cast<XMLElement*>(children->objectAtIndex(i));
        if (attributeIs(child, "PartName", path)) {
            CLString* type = child->stringValueForAttributeName("ContentType");
            // Hands out an autoreleased copy, so the caller's string does not depend on the
            // registry entry.
            return type ? type->copy()->autorelease() : nullptr;
        }
    }
    return nullptr;
}

void QXOfficeXMLPackager::addExtensionContentType(cl_string extension, cl_string contentType) {
    setEntry(_contentTypes(), "Default", "Extension", extension, contentType, true);
}

// A null document stands for the package itself and leads to "_rels/.rels". For
// "/word/document.xml" the path becomes "/word/_rels/document.xml.rels". The relationship part is
// made from "rels.xml" when the package has none, so even a lookup can add a part. A document that
// this packager did not open has no path and fails the assertion.
XMLDocument* QXOfficeXMLPackager::relsForDocument(XMLDocument* document) {
    CLString* path = document ? pathForDocument(document) : CLString::stringWithCString("/");
    CL_PARAMETER_ASSERT(path, "path");
    CLString* relsPath =
        path->isEqualToString("/")
            ? CLString::stringWithCString("_rels/.rels")
            : path->stringByDeletingLastPathComponent()
                  ->stringByAppendingPathComponent("_rels")
                  ->stringByAppendingPathComponent(path->lastPathComponent()->stringByAppendingPathExtension("rels"));
    // The key is the path of the source part, not that of the relationship part, which saves
    // opening the part through its own path on later calls.
    if (_rels) {
        if (auto* cached = dynamic_cast<XMLDocument*>(_rels->objectForKey(path)))
            return cached;
    } else {
        _rels = CLMutableDictionary::alloc()->init();
    }
    XMLDocument* rels = documentAtPath(relsPath);
    if (!rels) {
        CLData* contents = _template("rels.xml");
        if (!contents)
            CLException::raiseFormat(QXConverterException, "Failed to load template for rels");
        rels = documentAtPathDefaultContents(relsPath, contents);
        CL_PARAMETER_ASSERT(rels, "rels");
    }
    _rels->setObjectForKey(rels, path);
    return rels;
}

// Returns the id of a relationship with the same target and type if there is one, otherwise adds
// it under a fresh id. Since the mode takes no part in that comparison, an existing relationship
// keeps the mode it has. A null document adds to the package's own relationships.
CLString* QXOfficeXMLPackager::addRelationshipDocumentTargetMode(cl_string type, XMLDocument* document,
                                                                 cl_string target, cl_string targetMode) {
    CL_PARAMETER_ASSERT(!cvt::isEmpty(type), "reltype");
    CL_PARAMETER_ASSERT(!cvt::isEmpty(target), "target");
    XMLDocument* rels = relsForDocument(document);
    XMLElement* root = rels ? rels->rootElement() : nullptr;
    CL_PARAMETER_ASSERT(root, "rels");
    // The namespace is prepended before the search below, so that "image" and its full address
    // count as the same type.
    const std::string fullType =
        cvt::startsWith(type, "http:") ? cvt::text(type) : std::string(RelationshipNamespace) + cvt::text(type);
    CLArray* relationships = root->elementsForName("Relationship");
    for (size_t i = 0; i < relationships->count(); ++i) {
        auto* relationship = static_cast<XMLElement*>(relationships->objectAtIndex(i));
        if (attributeIs(relationship, "Target", target) && attributeIs(relationship, "Type", fullType))
            return relationship->stringValueForAttributeName("Id");
    }
    // The last number given out is kept in the document's user info, so the existing ids are
    // scanned only on the first addition and an id is not handed out again after its relationship
    // is removed.
    CLString* key = CLString::stringWithCString("nextRelationshipId");
    auto* stored = dynamic_cast<CLNumber*>(rels->userInfo()->objectForKey(key));
    long last;
    if (stored) {
        last = static_cast<long>(stored->longLongValue());
    } else {
        // Starting from the count and raising it to the highest "rId" number keeps the new id
        // clear of the present ones. With rId1, rId7 and "abc" the count is 3, the scan raises it
        // to 7, and the new id is rId8.
        last = static_cast<long>(relationships->count());
        for (size_t i = 0; i < relationships->count(); ++i) {
            CLString* id = static_cast<XMLElement*>(relationships->objectAtIndex(i))->stringValueForAttributeName("Id");
            const char* text = cvt::text(id);
            // Only "rId" followed by nothing but digits counts; "rId" alone or "rId5a" is ignored,
            // since it cannot collide with a generated id.
            if (std::strncmp(text, "rId", 3) == 0 && text[3] &&
                std::strspn(text + 3, "0123456789") == std::strlen(text + 3)) {
                long n = std::atol(text + 3);
                if (n > last)
                    last = n;
            }
        }
    }
    const long next = last + 1;
    rels->userInfo()->setObjectForKey(CLNumber::numberWithLongLong(next), key);
    CLString* id = CLString::stringWithFormat("rId%ld", next);
    XMLElement* relationship = XMLNode::elementWithName("Relationship");
    cvt::setAttribute(relationship, id, "Id");
    cvt::setAttribute(relationship, fullType, "Type");
    cvt::setAttribute(relationship, target, "Target");
    // Internal is the default mode, so it is left out in whatever case it is written; other modes
    // are stored as given.
    if (!cvt::isEmpty(targetMode) &&
        !CLString::stringWithUTF8String(cvt::text(targetMode))->lowercaseString()->isEqualToString("internal"))
        cvt::setAttribute(relationship, targetMode, "TargetMode");
    root->addChild(relationship);
    return id;
}

// Serves the two lookups below. The document is required here, although relsForDocument takes null
// for the package, so package-level relationships cannot be looked up this way.
CLArray* QXOfficeXMLPackager::_relationshipsOf(XMLDocument* document) {
    CL_PARAMETER_ASSERT(document, "doc");
    XMLDocument* rels = relsForDocument(document);
    XMLElement* root = rels ? rels->rootElement() : nullptr;
    CL_PARAMETER_ASSERT(root, "rels");
    return root->children();
}

XMLElement* QXOfficeXMLPackager::relationshipForDocumentWithId(XMLDocument* document, cl_string rId) {
    CL_PARAMETER_ASSERT(!cvt::isEmpty(rId), "rId");
    CLArray* children = _relationshipsOf(document);
    for (size_t i = 0; i < children->count(); ++i) {
        auto* child = static_cast<XMLElement*>(children->objectAtIndex(i));
        if (attributeIs(child, "Id", rId))
            return child;
    }
    return nullptr;
}

// Compares short types, so ask for "image" rather than the full address. Returns null, not an
// empty array, when nothing matches.
CLArray* QXOfficeXMLPackager::relationshipForDocumentWithType(XMLDocument* document, cl_string type) {
    CL_PARAMETER_ASSERT(!cvt::isEmpty(type), "type");
    CLArray* children = _relationshipsOf(document);
    CLMutableArray* found = CLMutableArray::arrayWithCapacity(0);
    for (size_t i = 0; i < children->count(); ++i) {
        auto* child = static_cast<XMLElement*>(children->objectAtIndex(i));
        CLString* shortType = typeOfRelationship(child);
        if (shortType && shortType->isEqualToString(type))
            found->addObject(child);
    }
    return found->count() ? found : nullptr;
}

CLString* QXOfficeXMLPackager::typeOfRelationship(XMLElement* relationship) {
    CLString* type = relationship->stringValueForAttributeName("Type");
    if (!type)
        return nullptr;
    const std::string text = cvt::text(type);
    const size_t prefix = std::strlen(RelationshipNamespace);
    if (text.starts_with(RelationshipNamespace) && text.size() > prefix)
        return CLString::stringWithUTF8String(text.c_str() + prefix);
    if (text.starts_with("http://"))
        return type->lastPathComponent();
    return type;
}

CLString* QXOfficeXMLPackager::targetOfRelationship(XMLElement* relationship) {
    return relationship->stringValueForAttributeName("Target");
}

CLString* QXOfficeXMLPackager::targetModeOfRelationship(XMLElement* relationship) {
    return relationship->stringValueForAttributeName("TargetMode");
}

CLString* QXOfficeXMLPackager::idOfRelationship(XMLElement* relationship) {
    return relationship->stringValueForAttributeName("id");
}

// Writes UTC in the form the date properties take; a fraction of a second is dropped. Zero seconds
// gives "1970-01-01T00:00:00Z".
CLString* QXOfficeXMLPackager::formatDate(CLDate* date) {
    CL_PARAMETER_ASSERT(date, "tt");
    const time_t seconds = static_cast<time_t>(date->timeIntervalSince1970());
    struct tm parts {};
    CL_PARAMETER_ASSERT(gmtime_r(&seconds, &parts), "tt");
    // struct tm counts years from 1900 and months from 0, hence the two additions.
    return CLString::stringWithFormat("%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                                      parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

namespace {

// Replaces the first property element of that name by one holding the value, at the end of the part.
void replaceProperty(XMLDocument* part, cl_string value, cl_string name) {
    XMLElement* root = part ? part->rootElement() : nullptr;
    if (!root)
        return;
    if (XMLElement* old = root->firstElementForName(name))
        old->detach();
    XMLElement* element = XMLNode::elementWithName(name);
    element->setStringValue(cvt::text(value));
    root->addChild(element);
}

} // namespace

void QXOfficeXMLPackager::setCoreDocumentProperty(cl_string value, cl_string name) {
    replaceProperty(documentAtPathOfficeType("/docProps/core.xml", "core-properties", true, nullptr), value, name);
}

// Returns whether a property was there to remove. Opening goes through documentAtPathOfficeType,
// so a package without a core part gains one from the template even when the answer is false.
bool QXOfficeXMLPackager::removeCoreDocumentProperty(cl_string name) {
    XMLDocument* core = documentAtPathOfficeType("/docProps/core.xml", "core-properties", true, nullptr);
    XMLElement* old = core && core->rootElement() ? core->rootElement()->firstElementForName(name) : nullptr;
    if (!old)
        return false;
    old->detach();
    return true;
}

void QXOfficeXMLPackager::setAppDocumentProperty(cl_string value, cl_string name) {
    XMLDocument* app = nullptr;
    // Application properties are optional to the caller: when the part can be neither opened nor
    // made, for instance because its template is missing, the value is dropped. The core setter
    // lets the same failure through.
    try {
        app = documentAtPathOfficeType("/docProps/app.xml", "extended-properties", true, nullptr);
    } catch (const std::exception&) {
        return;
    }
    replaceProperty(app, value, name);
}

void QXOfficeXMLPackager::setDocumentTitle(cl_string value) {
    setCoreDocumentProperty(value, "dc:title");
}

void QXOfficeXMLPackager::setDocumentCreator(cl_string value) {
    setCoreDocumentProperty(value, "dc:creator");
}

// The text is stored as it comes; formatDate turns a CLDate into a suitable value.
void QXOfficeXMLPackager::setDocumentDateCreated(cl_string value) {
    setCoreDocumentProperty(value, "dcterms:created");
}

void QXOfficeXMLPackager::setDocumentDateModified(cl_string value) {
    setCoreDocumentProperty(value, "dcterms:modified");
}

void QXOfficeXMLPackager::setDocumentRevision(cl_string value) {
    setCoreDocumentProperty(value, "cp:revision");
}

// Sets who modified the document last, not when; the time belongs to setDocumentDateModified.
void QXOfficeXMLPackager::setDocumentLastModified(cl_string value) {
    setCoreDocumentProperty(value, "cp:lastModifiedBy");
}

// Dropping the lookup table loses no edits: the relationship documents are also in the base's
// cache, which the base call writes back.
void QXOfficeXMLPackager::commitAllDocuments() {
    CLRelease(_rels);
    QXPackager::commitAllDocuments();
}
