/*
 * Reads and edits the Plexmora map package for the converter: a directory wrapper whose main XML
 * part holds the document, with style, bibliography, legend and resource parts around it. An
 * import or export starts with a wrapper accepted by setFileWrapper, then a job object is given
 * this packager and calls back into it. Map accessors start from documentElement or _docNode, and
 * style accessors narrow step by step from part to group to list to property group. XML parts are
 * mostly reached through documentAtPath, while bibliography, legend and resource files are read
 * and replaced directly on the wrapper.
 */
#include "converter/zvdx/ZV3Packager.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXConverter.h"
#include "converter/zvdx/zv3_branch.h"
#include "converter/zvdx/zv3_export.h"
#include "converter/zvdx/zv3_import.h"
#include "core/CLData.h"
#include "core/CLError.h"
#include "core/CLException.h"
#include "core/CLFileWrapper.h"
#include "core/CLLog.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLString.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <string>

// Referenced by the job so that the linker keeps this registration.
extern const QXPackagerRegistration ZV3PackagerRegistration;
// A const object at namespace scope has internal linkage by default, so the extern declaration
// above is what lets another translation unit refer to this one.
const QXPackagerRegistration ZV3PackagerRegistration({"application/plexmora", "QXP", "ZV3", "ZVDX"},
                                                     &ZV3Packager::alloc);

namespace {

constexpr const char MainPart[] = "PlexmoraData";
// Written as "Owner.ref" on the style groups built by blankPackage and
// styleDocumentForLayoutCreatesIfNeeded; both must use the same value.
constexpr const char MissingOwner[] = "{0354EE5D-B3E2-4560-A200-28C375DADF21}";
// Drives both blankPackage and preloadStyles, so a name added here is written to new templates and
// also looked up when styles are preloaded.
const char* const StyleParts[] = {"common.styles", "shared.styles",   "mindmap.styles",   "topdown.styles",
                                  "right.styles",  "topdown1.styles", "user.styles",      "gantt.styles",
                                  "left.styles",   "timeline.styles", "timeline1.styles", "timeline2.styles",
                                  "outline.styles"};

// The "propertygroup" child of `list` whose "n" equals `name`, appended when missing and `create`.
XMLElement* propertyGroup(XMLElement* list, cl_string name, bool create) {
    // Children are scanned in order and the first match wins; a group without "n" is skipped and
    // never matches.
    CLArray* groups = list->elementsForName("propertygroup");
    for (size_t i = 0; i < groups->count(); ++i) {
        auto* group = static_cast<XMLElement*>(groups->objectAtIndex(i));
        CLString* n = group->stringValueForAttributeName("n");
        if (n && n->isEqualToString(name))
            return group;
    }
    if (!create)
        return nullptr;
    XMLElement* group = zv3_node::newElement("propertygroup");
    // cvt::setAttribute takes the value before the attribute name, so this writes n="<name>".
    // Swapped arguments would still compile when both are strings.
    cvt::setAttribute(group, name, "n");
    list->addChild(group);
    return group;
}

// A null element gives null even with `create`, so the style lookups can chain calls without
// testing each step.
XMLElement* childOrNew(XMLElement* element, const char* name, bool create) {
    if (!element)
        return nullptr;
    return create ? zv3_node::container(element, name) : zv3_node::firstChild(element, name);
}

} // namespace

QXPackager* ZV3Packager::alloc() {
    return new ZV3Packager();
}

// Builds 14 parts in memory: the main part and one for each of the 13 entries of StyleParts. The
// result is autoreleased, so a caller that keeps it must retain it.
CLFileWrapper* ZV3Packager::blankPackage() {
    auto* package = static_cast<CLZipFileWrapper*>(
        CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease());
    // Serialises the tree at the moment of the call, so a root must be complete before it is
    // passed; later changes to its elements would not reach the package.
    auto add = [&](const char* name, XMLElement* root) {
        CLData* data = XMLNode::documentWithRootElement(root)->XMLData();
        package->addRegularFileWithContentsPreferredFilename(data, name);
    };
    XMLElement* root = zv3_node::newElement("HLDocument3");
    XMLElement* document = zv3_node::newElement("document");
    cvt::setAttribute(document, newOId(), "OId");
    cvt::setAttribute(document, "standard", "timescale");
    root->addChild(document);
    document->addChild(zv3_node::newElement("properties.list"));
    XMLElement* docnode = zv3_node::container(document, "docnode");
    // The empty lists are written up front because some readers do not create them: taskResource,
    // for one, returns null when "resources.list" is absent, even when asked to create.
    docnode->addChild(zv3_node::newElement("subbranches.list"));
    docnode->addChild(zv3_node::newElement("branchresources.list"));
    zv3_node::container(zv3_node::container(document, "icons"), "embeddedicons.list");
    document->addChild(zv3_node::newElement("resources.list"));
    add(MainPart, root);
    for (const char* name : StyleParts) {
        XMLElement* styles = zv3_node::newElement("HLDocument3");
        XMLElement* group = zv3_node::container(styles, "stylegroup");
        cvt::setAttribute(group, name, "n");
        cvt::setAttribute(group, MissingOwner, "Owner.ref");
        cvt::setAttribute(group, newOId(), "OId");
        group->addChild(zv3_node::newElement("properties.list"));
        // Level groups "Level1" to "Level4" go into 12 of the 13 style parts; "user.styles" gets
        // only its empty "properties.list".
        if (std::string(name) != "user.styles") {
            XMLElement* levels = zv3_node::container(group, "LevelStyles.list");
            for (int level = 1; level <= 4; ++level)
                propertyGroup(levels, CLString::stringWithFormat("Level%d", level), true);
        }
        add(name, styles);
    }
    return package;
}

// The check runs before the base class stores the wrapper, so a rejected plain file leaves the
// current package in place.
void ZV3Packager::setFileWrapper(CLFileWrapper* wrapper) {
    CL_PARAMETER_ASSERT(wrapper, "file");
    if (!wrapper->isDirectory())
        CLException::raiseFormat(QXConverterException, "Invalid Plexmora file format");
    QXPackager::setFileWrapper(wrapper);
}

bool ZV3Packager::canConvertToDocument() {
    return true;
}

// The job is a local object and does its work inside perform, so the document, the converter and
// this packager need only outlive this call.
void ZV3Packager::convertToDocument(MMDocument* document) {
    CL_PARAMETER_ASSERT(document, "doc");
    CL_PARAMETER_ASSERT(_converter, "_converter");
    zv3_import job(_converter, document, this);
    job.perform();
}

bool ZV3Packager::canConvertFromDocumentUsingTemplate(QXPackager*) {
    return true;
}

// Installs a package to write into, from the given template or the converter's resources, and then
// runs the export job on it. Any wrapper set earlier on this packager is replaced.
void ZV3Packager::convertFromDocumentUsingTemplate(MMDocument* document, QXPackager* templatePackager) {
    CL_PARAMETER_ASSERT(document, "doc");
    CL_PARAMETER_ASSERT(_converter, "_converter");
    CLZipFileWrapper* package = nullptr;
    // A new directory wrapper is built from the template's children, so this packager does not
    // adopt the template packager's own top-level wrapper. A template packager without a wrapper
    // counts as no template.
    if (templatePackager && templatePackager->fileWrapper()) {
        package = static_cast<CLZipFileWrapper*>(
            CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(templatePackager->fileWrapper()->fileWrappers()));
    } else {
        // Without a template from the host, the package our own code writes into the resources.
        CLFileWrapper* resources = _converter->resources();
        // Missing resources and a missing template entry both end as a null `blank`, so the one
        // assertion below covers both.
        CLFileWrapper* blank = resources ? resources->lookupFileWrapperAtPath("zvdx/template.zvdx") : nullptr;
        CL_PARAMETER_ASSERT(blank, "pkg");
        package = CLZipFileWrapper::alloc()->initWithData(blank->regularFileContents());
    }
    CL_PARAMETER_ASSERT(package, "file");
    package->setPreferredFilename("template.zvdx");
    // `package` comes from alloc and this method owns that reference. It is given up on both
    // paths: here before rethrowing, and below once setFileWrapper has succeeded.
    try {
        setFileWrapper(package);
    } catch (...) {
        package->release();
        throw;
    }
    package->release();
    // The job receives this packager, so the package has to be installed before the job is
    // constructed and run.
    zv3_export job(_converter, document, this);
    job.perform();
}

// An empty layout gives null even with `create`. Otherwise the part is looked up first and built
// only when it is missing and `create` is set.
XMLDocument* ZV3Packager::styleDocumentForLayoutCreatesIfNeeded(cl_string layout, bool create) {
    if (cvt::isEmpty(layout))
        return nullptr;
    // The user part may be stored under a longer name that only ends in "user.styles", which an
    // exact lookup would miss. When userStyles finds nothing, the ordinary lookup below still
    // runs.
    if (std::string(cvt::text(layout)) == "user.styles") {
        if (XMLDocument* user = userStyles())
            return user;
    }
    if (XMLDocument* found = documentAtPath(layout))
        return found;
    if (!create)
        return nullptr;
    // A part made here starts with an empty "properties.list" and no "LevelStyles.list", unlike
    // those of blankPackage; styleNodeForLevelAndLayoutCreatesIfNeeded adds the level list on
    // demand.
    XMLElement* group = zv3_node::newElement("stylegroup");
    cvt::setAttribute(group, layout, "n");
    cvt::setAttribute(group, MissingOwner, "Owner.ref");
    group->addChild(zv3_node::newElement("properties.list"));
    cvt::setAttribute(group, newOId(), "OId");
    XMLElement* root = zv3_node::newElement("HLDocument3");
    root->addChild(group);
    XMLDocument* fresh = XMLNode::documentWithRootElement(root);
    // `fresh` only supplies the initial bytes. Callers must edit the document returned here,
    // because changes to `fresh` would go nowhere.
    return documentAtPathDefaultContents(layout, fresh->XMLData());
}

// Resolves the part first, then its "stylegroup". With `create` false nothing is added, and null
// can mean a missing part, root or group.
XMLElement* ZV3Packager::styleNodeForLayoutCreatesIfNeeded(cl_string layout, bool create) {
    XMLDocument* document = styleDocumentForLayoutCreatesIfNeeded(layout, create);
    XMLElement* root = document ? document->rootElement() : nullptr;
    if (!root)
        return nullptr;
    XMLElement* group = childOrNew(root, "stylegroup", create);
    // An existing part may have a group without this list, so creating callers get it added here,
    // before any level list is requested.
    if (group && create)
        zv3_node::container(group, "properties.list");
    return group;
}

// For example, level "Level2" in "mindmap.styles" resolves to stylegroup > LevelStyles.list > the
// propertygroup with n="Level2". With `create`, each missing step is added on the way.
XMLElement* ZV3Packager::styleNodeForLevelAndLayoutCreatesIfNeeded(cl_string level, cl_string layout, bool create) {
    XMLElement* group = styleNodeForLayoutCreatesIfNeeded(layout, create);
    XMLElement* list = childOrNew(group, "LevelStyles.list", create);
    return list ? propertyGroup(list, level, create) : nullptr;
}

// Per-object groups sit in "properties.list" with the object's identifier as "n". Both strings are
// checked first, so an empty identifier can never create a nameless group or a new style part.
XMLElement* ZV3Packager::styleNodeForUIDAndLayoutCreatesIfNeeded(cl_string uid, cl_string layout, bool create) {
    if (cvt::isEmpty(uid) || cvt::isEmpty(layout))
        return nullptr;
    XMLElement* group = styleNodeForLayoutCreatesIfNeeded(layout, create);
    XMLElement* list = childOrNew(group, "properties.list", create);
    return list ? propertyGroup(list, uid, create) : nullptr;
}

XMLElement* ZV3Packager::styleNodeForUIDAndLayout(cl_string uid, cl_string layout) {
    return styleNodeForUIDAndLayoutCreatesIfNeeded(uid, layout, false);
}

XMLElement* ZV3Packager::styleNodeForUID(cl_string uid) {
    return styleNodeForUIDAndLayoutCreatesIfNeeded(uid, "mindmap.styles", false);
}

XMLElement* ZV3Packager::styleNodeForUIDCreatesIfNeeded(cl_string uid, bool create) {
    return styleNodeForUIDAndLayoutCreatesIfNeeded(uid, "mindmap.styles", create);
}

// Returns null when there is no package or no matching regular file, which lets
// styleDocumentForLayoutCreatesIfNeeded fall back to its exact lookup.
XMLDocument* ZV3Packager::userStyles() {
    CLFileWrapper* package = fileWrapper();
    if (!package)
        return nullptr;
    CLString* found = nullptr;
    CLArray* keys = package->fileWrappers()->allKeys();
    for (size_t i = 0; i < keys->count(); ++i) {
        auto* key = static_cast<CLString*>(keys->objectAtIndex(i));
        // Keys are compared instead of relying on the dictionary's order, so the choice is stable:
        // of "1.user.styles" and "2.user.styles" the second is kept.
        if (key->hasSuffix("user.styles") && (!found || key->compareToString(found) > 0))
            found = key;
    }
    if (!found)
        return nullptr;
    CLFileWrapper* file = package->lookupFilename(found);
    if (!file || !file->isRegularFile())
        return nullptr;
    CLData* data = file->regularFileContents();
    // An empty file is reported as a damaged part, not treated as a missing one.
    if (!data || data->length() == 0)
        cvt::raiseXMLPartFailure(QXConverterException, package, found, nullptr);
    return documentAtPath(found);
}

// Results are dropped on purpose: the calls matter for loading the parts. `create` is false, so a
// style part the package lacks stays absent.
void ZV3Packager::preloadStyles() {
    for (const char* name : StyleParts)
        styleDocumentForLayoutCreatesIfNeeded(name, false);
}

XMLElement* ZV3Packager::documentElement() {
    XMLDocument* main = documentAtPath(MainPart);
    CL_PARAMETER_ASSERT(main, "document");
    XMLElement* element = zv3_node::firstChild(main->rootElement(), "document");
    CL_PARAMETER_ASSERT(element, "doc_el");
    return element;
}

// `failure` selects how a missing node is handled: with a name the assertion raises under that
// name, with null the method returns null and the caller must check.
XMLElement* ZV3Packager::_docNode(const char* failure) {
    XMLDocument* main = documentAtPath(MainPart);
    XMLElement* root = main ? main->rootElement() : nullptr;
    XMLElement* node = zv3_node::firstChild(zv3_node::firstChild(root, "document"), "docnode");
    CL_PARAMETER_ASSERT(node || !failure, failure ? failure : "");
    return node;
}

XMLElement* ZV3Packager::addRootBranchWithTitle(cl_string title) {
    return addRootBranchWithTitleUUID(title, nullptr);
}

// A null title raises, but an empty one is accepted. Without a "docnode" nothing is added and null
// is returned.
XMLElement* ZV3Packager::addRootBranchWithTitleUUID(cl_string title, cl_string uid) {
    CL_PARAMETER_ASSERT(!title.isNull(), "title");
    XMLElement* node = _docNode(nullptr);
    if (!node)
        return nullptr;
    XMLElement* branch = zv3_node::newElement("branch");
    zv3_node::container(node, "subbranches.list")->addChild(branch);
    zv3_branch(branch).setTitle(title);
    // The identifier is always set: the caller's when it is not empty, else a new one.
    cvt::setAttribute(branch, cvt::isEmpty(uid) ? newOId() : uid.clString(), "OId");
    return branch;
}

XMLElement* ZV3Packager::addIconItemPictureWithTitleFile(cl_string uid, cl_string title, cl_string path,
                                                         bool embedded) {
    // Checked ahead of documentElement so that a missing main part is reported as "doc" instead of
    // "document".
    XMLDocument* main = documentAtPath(MainPart);
    CL_PARAMETER_ASSERT(main, "doc");
    XMLElement* icons = zv3_node::container(documentElement(), "icons");
    XMLElement* list = zv3_node::container(icons, "embeddedicons.list");
    XMLElement* item = zv3_node::newElement("iconitem");
    cvt::setAttribute(item, cvt::text(title), "name");
    cvt::setAttribute(item, cvt::text(uid), "id");
    XMLElement* handle = fileHandleElementWithPathEmbed(path, nullptr, embedded);
    // The file handle is both nested in the item and named by "filehandle.ref", so it must exist
    // before this attribute is set, and the two identifiers have to stay equal.
    cvt::setAttribute(item, handle->stringValueForAttributeName("OId"), "filehandle.ref");
    item->addChild(handle);
    list->addChild(item);
    return item;
}

CLArray* ZV3Packager::floatingComments() {
    return zv3_node::elementsAtPath(_docNode("doc_node"), "branchresources.list/floatingtext");
}

CLArray* ZV3Packager::floatingPictures() {
    return zv3_node::elementsAtPath(_docNode("doc_node"), "branchresources.list/floatingpicture");
}

// Null means the part does not exist. A part that exists but is empty or does not parse goes to
// raiseXMLPartFailure instead.
CLData* ZV3Packager::_xmlPart(const char* name) {
    CLFileWrapper* file = fileWrapper() ? fileWrapper()->lookupFilename(name) : nullptr;
    if (!file)
        return nullptr;
    CLData* data = file->regularFileContents();
    CLError* error = nullptr;
    XMLDocument* parsed =
        data && data->length() ? XMLDocument::alloc()->initWithDataOptionsError(data, 0, &error) : nullptr;
    if (!parsed)
        cvt::raiseXMLPartFailure(QXConverterException, fileWrapper(), name, error);
    // The parsed tree serves only for validation and checkReadPart, then is released; callers
    // receive the raw bytes.
    checkReadPart(parsed, name);
    parsed->release();
    return data;
}

// Null data returns false before the package is touched, so a part already stored under the name
// stays as it was.
bool ZV3Packager::_setPart(const char* name, CLData* data) {
    // A part the source does not have (no bibliography, no legend) is simply not written.
    if (!data)
        return false;
    CLFileWrapper* package = fileWrapper();
    // The old entry is removed first so that the name is free; adding beside it could store the
    // new data under another key, which the comparison below reports as false.
    if (CLFileWrapper* existing = package->lookupFilename(name))
        package->removeFileWrapper(existing);
    CLString* key = package->addRegularFileWithContentsPreferredFilename(data, name);
    if (!key)
        return false;
    if (!key->isEqualToString(name)) {
        CLLog("Erorr: %s file not created", name);
        return false;
    }
    return true;
}

XMLDocument* ZV3Packager::bibliographySources() {
    CLData* data = bibliographySourcesData();
    // No error object is requested, since _xmlPart has already parsed these same bytes and
    // reported any failure.
    return data ? XMLDocument::alloc()->initWithDataOptionsError(data, 0, nullptr)->autorelease() : nullptr;
}

XMLDocument* ZV3Packager::bibliographyCitations() {
    CLData* data = bibliographyCitationsData();
    return data ? XMLDocument::alloc()->initWithDataOptionsError(data, 0, nullptr)->autorelease() : nullptr;
}

CLData* ZV3Packager::bibliographySourcesData() {
    return _xmlPart("bibliographysources");
}

CLData* ZV3Packager::bibliographyCitationsData() {
    return _xmlPart("citations");
}

CLData* ZV3Packager::legendData() {
    return _xmlPart("legend");
}

bool ZV3Packager::setBibliographySourcesData(CLData* data) {
    return _setPart("bibliographysources", data);
}

bool ZV3Packager::setBibliographyCitationsData(CLData* data) {
    return _setPart("citations", data);
}

bool ZV3Packager::setLegendData(CLData* data) {
    return _setPart("legend", data);
}

// Backs the document property getters. It goes through documentElement, so a package without a
// main part or "document" element raises instead of giving an empty value.
CLString* ZV3Packager::_documentProperty(const char* name) {
    return zv3_node(documentElement()).propertyValue(name, "");
}

void ZV3Packager::_setDocumentProperty(const char* name, cl_string value) {
    zv3_node(documentElement()).setPropertyValue(name, value);
}

CLString* ZV3Packager::documentAuthor() {
    return _documentProperty("document.author");
}
CLString* ZV3Packager::documentTitle() {
    return _documentProperty("document.title");
}
CLString* ZV3Packager::documentSubject() {
    return _documentProperty("document.subject");
}
CLString* ZV3Packager::documentManager() {
    return _documentProperty("document.manager");
}
CLString* ZV3Packager::documentCategory() {
    return _documentProperty("document.category");
}
CLString* ZV3Packager::documentComments() {
    return _documentProperty("document.comments");
}
CLString* ZV3Packager::documentKeywords() {
    return _documentProperty("document.keywords");
}
CLString* ZV3Packager::documentCompany() {
    return _documentProperty("document.company");
}
// Unlike the "document.*" properties, this one has no setter in this class.
CLString* ZV3Packager::documentStylePath() {
    return _documentProperty("stylepath");
}
void ZV3Packager::setDocumentAuthor(cl_string value) {
    _setDocumentProperty("document.author", value);
}
void ZV3Packager::setDocumentTitle(cl_string value) {
    _setDocumentProperty("document.title", value);
}
void ZV3Packager::setDocumentSubject(cl_string value) {
    _setDocumentProperty("document.subject", value);
}
void ZV3Packager::setDocumentManager(cl_string value) {
    _setDocumentProperty("document.manager", value);
}
void ZV3Packager::setDocumentCategory(cl_string value) {
    _setDocumentProperty("document.category", value);
}
void ZV3Packager::setDocumentComments(cl_string value) {
    _setDocumentProperty("document.comments", value);
}
void ZV3Packager::setDocumentKeywords(cl_string value) {
    _setDocumentProperty("document.keywords", value);
}
void ZV3Packager::setDocumentCompany(cl_string value) {
    _setDocumentProperty("document.company", value);
}

// The layout argument is ignored: the map is kept once per document, in "common.styles", in the
// group named by the document's identifier.
CLString* ZV3Packager::documentBaseStyle(cl_string) {
    XMLElement* group = styleNodeForUIDAndLayout(documentUID(), "common.styles");
    return group ? zv3_node(group).propertyValue("document.style.map") : nullptr;
}

void ZV3Packager::setDocumentBaseStyle(cl_string value, cl_string) {
    XMLElement* group =
        styleNodeForUIDAndLayoutCreatesIfNeeded(zv3_node(documentElement()).uid(), "common.styles", true);
    std::string text;
    // Every space is removed before storing, inner ones included: "a b; c" is saved as "ab;c".
    // Other whitespace such as tabs is kept.
    for (const char* c = cvt::text(value); *c; ++c) {
        if (*c != ' ')
            text += *c;
    }
    zv3_node(group).setPropertyValue("document.style.map", text);
}

CLString* ZV3Packager::documentUID() {
    XMLDocument* main = documentAtPath(MainPart);
    CL_PARAMETER_ASSERT(main, "doc");
    XMLElement* element = zv3_node::firstChild(main->rootElement(), "document");
    CL_PARAMETER_ASSERT(element, "del");
    return element->stringValueForAttributeName("OId");
}

// Set the identifier before the base style: documentBaseStyle finds its group by this value, and
// groups already in "common.styles" are not renamed here.
void ZV3Packager::setDocumentUID(cl_string uid) {
    XMLDocument* main = documentAtPath(MainPart);
    CL_PARAMETER_ASSERT(main, "doc");
    XMLElement* element = zv3_node::firstChild(main->rootElement(), "document");
    CL_PARAMETER_ASSERT(element, "del");
    CLString* old = element->stringValueForAttributeName("OId");
    // An unchanged identifier returns early and leaves the element untouched.
    if (old && old->isEqualToString(uid))
        return;
    cvt::setAttribute(element, uid, "OId");
}

// Callers must go on with the returned wrapper, which is an already stored one when name and bytes
// match. Null input is logged and gives null, while a directory raises.
CLFileWrapper* ZV3Packager::addResource(CLFileWrapper* file) {
    if (!file) {
        CLLog("Resource is NULL");
        return nullptr;
    }
    if (file->isDirectory())
        CLException::raiseFormat(QXConverterException, "Invalid Plexmora file format");
    CLFileWrapper* package = fileWrapper();
    CLFileWrapper* folder = package->lookupFilename("Resources");
    if (!folder)
        folder = package->addDirectoryWrapperAtPath("Resources");
    // Also catches a package in which "Resources" is a plain file, where nothing could be added.
    if (!folder || !folder->isDirectory())
        CLException::raiseFormat(QXConverterException, "Invalid Plexmora file format");
    CLString* name = file->preferredFilename() ? file->preferredFilename() : file->filename();
    // Only the entry under the file's own name is compared. If either side has no contents, the
    // two count as different.
    if (CLFileWrapper* existing = name ? folder->lookupFilename(name) : nullptr) {
        CLData* old = existing->regularFileContents();
        CLData* fresh = file->regularFileContents();
        if (old && fresh && old->isEqualToData(fresh))
            return existing;
    }
    CLString* key = folder->addFileWrapper(file);
    // addFileWrapper returns the key actually used, which may differ from the preferred name.
    // Copying it to the filename keeps the wrapper in step with the folder, so references built
    // from it resolve.
    file->setFilename(key);
    return file;
}

// Null covers an absent folder, a plain file called "Resources", an empty name and an unknown name
// alike.
CLFileWrapper* ZV3Packager::resourceForName(cl_string name) {
    CLFileWrapper* folder = fileWrapper() ? fileWrapper()->lookupFilename("Resources") : nullptr;
    if (!folder || !folder->isDirectory() || cvt::isEmpty(name))
        return nullptr;
    return folder->lookupFilename(name);
}

CLString* ZV3Packager::timescale() {
    return documentElement()->stringValueForAttributeName("timescale");
}

void ZV3Packager::setTimescale(cl_string type) {
    cvt::setAttribute(documentElement(), type, "timescale");
}

// An empty identifier matches the first project of any identifier; a given one must match exactly,
// so with `create` an unknown identifier appends a further project.
XMLElement* ZV3Packager::project(cl_string oid, bool create) {
    XMLElement* document = documentElement();
    XMLElement* found = cvt::isEmpty(oid) ? zv3_node::firstChild(document, "projectmanagement")
                                          : zv3_node::childWithOId(document, "projectmanagement", oid);
    if (found || !create)
        return found;
    XMLElement* project = zv3_node::newElement("projectmanagement");
    cvt::setAttribute(project, cvt::isEmpty(oid) ? CLString::bracketedUUID() : oid.clString(), "OId");
    document->addChild(project);
    // Set only when a project is created, so finding an existing one never changes which project
    // the document refers to.
    cvt::setAttribute(document, project->stringValueForAttributeName("OId"), "timetype.ref");
    return project;
}

// setTimescale("projectmanagement") has to come first: with any other time scale this returns null
// and creates nothing, even with `create`.
XMLElement* ZV3Packager::documentCalendar(cl_string oid, bool create) {
    CLString* scale = timescale();
    return scale && scale->isEqualToString("projectmanagement") ? project(oid, create) : nullptr;
}

CLArray* ZV3Packager::taskResources() {
    return zv3_node::elementsAtPath(documentElement(), "resources.list/resource");
}

// `create` covers the resource but not its list. A new resource carries only its identifier, and
// the caller fills in the rest.
XMLElement* ZV3Packager::taskResource(cl_string oid, bool create) {
    XMLElement* list = zv3_node::firstChild(documentElement(), "resources.list");
    if (!list)
        return nullptr;
    XMLElement* found = zv3_node::childWithOId(list, "resource", oid);
    if (found || !create)
        return found;
    XMLElement* resource = zv3_node::newElement("resource");
    cvt::setAttribute(resource, oid, "OId");
    list->addChild(resource);
    return resource;
}
