/*
 * Reads and edits the main XML part, "contents.xml": its branches, floating items, tasks,
 * timescale and document properties. The methods reach the tree through contentsRoot and work on
 * live elements, so a change shows in the next lookup. New elements are placed by kind, branches
 * after the last branch and comments after the last picture, to keep the order of siblings.
 * Properties are plain attributes of the root, and the uid among them also links the document to
 * its own style.
 */
#include "converter/MMDocument.h"

#include "converter/CVTUtilities.h"
#include "converter/QXCalendar.h"
#include "converter/qx_branch.h"
#include "converter/qx_reference.h"
#include "core/CLArray.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLString.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cstring>

namespace {

// The last root child with one of the names, or null.
XMLElement* lastRootChild(XMLElement* root, const char* name) {
    // Only direct children count, so a branch nested in another branch is not found.
    CLArray* list = root->elementsForName(name);
    return list->count() ? static_cast<XMLElement*>(list->lastObject()) : nullptr;
}

// Inserts after `anchor` (a root child) or appends when there is none.
void insertAfter(XMLElement* root, XMLElement* anchor, XMLElement* element) {
    if (!anchor) {
        root->addChild(element);
        return;
    }
    // The anchor must be an element child of the root: at index 2 the new element goes in at 3,
    // while an anchor not found (-1) would put it at the front.
    root->insertChildAtIndex(element, static_cast<uint64_t>(cvt::elementIndex(root, anchor) + 1));
}

// Root children with the name that are attached to nothing.
CLArray* unattached(XMLElement* root, const char* name) {
    // Collects into a list of its own, so the tree stays as it is.
    CLMutableArray* result = CLMutableArray::arrayWithCapacity(0);
    CLArray* items = root->elementsForName(name);
    for (size_t i = 0; i < items->count(); ++i) {
        auto* item = static_cast<XMLElement*>(items->objectAtIndex(i));
        CLArray* connections = item->elementsForName("connection");
        // An item without connections is floating at once. Otherwise the loop stops at the first
        // connection without a target, so one such connection is enough even if another has a
        // target.
        bool floating = connections->count() == 0;
        for (size_t j = 0; !floating && j < connections->count(); ++j)
            floating = !static_cast<XMLElement*>(connections->objectAtIndex(j))->attributeForName("target");
        if (floating)
            result->addObject(item);
    }
    return result;
}

// The first root child with the name whose uid equals `uid` (any when `uid` is null).
XMLElement* rootChildWithUid(XMLElement* root, const char* name, cl_string uid) {
    CLArray* items = root->elementsForName(name);
    for (size_t i = 0; i < items->count(); ++i) {
        auto* item = static_cast<XMLElement*>(items->objectAtIndex(i));
        // A null uid accepts the first item, with or without a uid of its own. project relies on
        // this, while taskResource keeps null away from it.
        if (uid.isNull())
            return item;
        CLString* value = item->stringValueForAttributeName("uid");
        // Items without a uid cannot match a given one and are passed over.
        if (value && std::strcmp(cvt::text(value), cvt::text(uid)) == 0)
            return item;
    }
    return nullptr;
}

// Pairs the type stored in the document with a calendar identifier. calendar reads it from left to
// right and setCalendar from right to left, so each value must be unique in its column.
const struct {
    const char* timescale;
    const char* identifier;
} timescales[] = {{"standard", "standard"},
                  {"daily", "daily"},
                  {"weekly", "weekly"},
                  {"historic", "historic"},
                  {"geological", "geological"},
                  {"projectmanagement", "projectmanagement"},
                  {"taskmanagement", "taskmanagement"}};

} // namespace

MMDocument* MMDocument::alloc() {
    return new MMDocument();
}

// Drops the settings dictionary that uiSettings allocated; the base class's dealloc has to come
// last.
void MMDocument::dealloc() {
    CLRelease(_uiSettings);
    QXPackager::dealloc();
}

// Repeats the base method with this class's return type, so that alloc, init and autorelease can
// be chained without a cast.
MMDocument* MMDocument::autorelease() {
    CLObject::autorelease();
    return this;
}

MMDocument* MMDocument::initWithFormatConverter(cl_string format, QXConverter* converter) {
    QXPackager::initWithFormatConverter(format, converter);
    return this;
}

// Callers use the result without testing it, relying on the assertion here to stop a missing
// package, part or root element.
XMLElement* MMDocument::contentsRoot() {
    XMLDocument* document = _fileWrapper ? documentAtPath("contents.xml") : nullptr;
    XMLElement* root = document ? document->rootElement() : nullptr;
    CL_PARAMETER_ASSERT(root, "doc");
    return root;
}

CLString* MMDocument::timescale() {
    XMLElement* element = contentsRoot()->firstElementForName("timescale");
    return element ? element->stringValueForAttributeName("type") : nullptr;
}

// A missing timescale element is created as the root's first child, in front of the branches.
void MMDocument::setTimescale(cl_string type) {
    XMLElement* root = contentsRoot();
    XMLElement* element = root->firstElementForName("timescale");
    if (!element) {
        element = qx_node::newElement("timescale");
        root->insertChildAtIndex(element, 0);
    }
    CLString* current = element->stringValueForAttributeName("type");
    // Writes only when the type differs, so setting the same value again leaves the tree
    // untouched.
    if (!current || !current->isEqualToString(type))
        cvt::setAttribute(element, cvt::text(type), "type");
}

// A missing or unknown type falls back to the standard calendar, so the stored text need not be
// valid.
CLCalendar* MMDocument::calendar() {
    CLString* type = timescale();
    for (const auto& entry : timescales) {
        if (type && type->isEqualToString(entry.timescale))
            return QXCalendar::calendarWithIdentifier(entry.identifier);
    }
    return QXCalendar::calendarWithIdentifier("standard");
}

// Null leaves the timescale alone, but a calendar whose identifier is not in the table is stored
// as "standard". Reading it back then gives the standard calendar, not the one passed in.
void MMDocument::setCalendar(CLCalendar* calendar) {
    if (!calendar)
        return;
    CLString* identifier = calendar->calendarIdentifier();
    for (const auto& entry : timescales) {
        if (identifier && identifier->isEqualToString(entry.identifier)) {
            setTimescale(entry.timescale);
            return;
        }
    }
    setTimescale("standard");
}

CLArray* MMDocument::rootBranches() {
    return contentsRoot()->elementsForName("branch");
}

// Finds branches at any depth, not just root branches, and returns the first in document order if
// a uid occurs twice.
XMLElement* MMDocument::branchForId(cl_string uid) {
    // Checked ahead of contentsRoot, so that a missing document is reported by the assertion
    // below, together with the uid.
    XMLElement* root = _fileWrapper && documentAtPath("contents.xml") ? contentsRoot() : nullptr;
    CL_PARAMETER_ASSERT(root && !cvt::isEmpty(uid), "doc && uid");
    // Compared in code: an identifier from a document never becomes part of an XPath text.
    CLArray* found = cvt::descendantsNamed(root->rootDocument(), "branch", "uid", uid);
    return found->count() ? static_cast<XMLElement*>(found->objectAtIndex(0)) : nullptr;
}

XMLElement* MMDocument::addRootBranchWithTitle(cl_string title) {
    XMLElement* root = _fileWrapper && documentAtPath("contents.xml") ? contentsRoot() : nullptr;
    CL_PARAMETER_ASSERT(root && !cvt::isEmpty(title), "doc && title");
    XMLElement* branch = qx_node::newElement("branch");
    // With the children branch, branch, picture the new branch goes in at index 2, before the
    // picture; without any branch it is appended.
    insertAfter(root, lastRootChild(root, "branch"), branch);
    qx_branch handle(branch);
    handle.setTitle(title);
    handle.setUid(CLString::bracketedUUID());
    // Level 0 marks a root branch.
    handle.setLevel(0);
    handle.setIncludeInExport(true);
    return branch;
}

// Subbranches leave the tree with their parents, while floating pictures and comments stay. The
// loop counts upwards while detaching, so it depends on the list not shrinking as the tree
// changes; a live list would skip every second branch.
void MMDocument::removeAllRootBranches() {
    CLArray* branches = contentsRoot()->elementsForName("branch");
    for (size_t i = 0; i < branches->count(); ++i)
        static_cast<XMLElement*>(branches->objectAtIndex(i))->detach();
}

// Attached comments are left out; the connection elements decide, not the position in the tree.
CLArray* MMDocument::floatingComments() {
    return unattached(contentsRoot(), "comment");
}

CLArray* MMDocument::floatingPictures() {
    return unattached(contentsRoot(), "picture");
}

XMLElement* MMDocument::addFloatingComment(cl_string text) {
    XMLElement* root = _fileWrapper && documentAtPath("contents.xml") ? contentsRoot() : nullptr;
    CL_PARAMETER_ASSERT(!cvt::isEmpty(text) && root, "text && doc");
    XMLElement* comment = qx_node::newElement("comment");
    // Comments follow the last picture, so floating items stay grouped; with no picture the
    // comment goes to the end of the root.
    insertAfter(root, lastRootChild(root, "picture"), comment);
    qx_reference handle(comment);
    handle.setIncludeInExport(true);
    handle.setUid(CLString::bracketedUUID());
    handle.setTitle(text);
    return comment;
}

// Passes "" as the default, so a property that is not set reads as empty text and not as null.
CLString* MMDocument::_rootAttribute(const char* name) {
    return contentsRoot()->stringValueForAttributeName(name, "");
}

// Null is written as "", so clearing a property leaves an empty attribute behind instead of
// removing it.
void MMDocument::_setRootAttribute(const char* name, cl_string value) {
    cvt::setAttribute(contentsRoot(), cvt::text(value), name);
}

CLString* MMDocument::documentTitle() {
    return _rootAttribute("title");
}
CLString* MMDocument::documentSubject() {
    return _rootAttribute("subject");
}
CLString* MMDocument::documentAuthor() {
    return _rootAttribute("author");
}
CLString* MMDocument::documentManager() {
    return _rootAttribute("manager");
}
CLString* MMDocument::documentCompany() {
    return _rootAttribute("company");
}
CLString* MMDocument::documentCategory() {
    return _rootAttribute("category");
}
CLString* MMDocument::documentKeywords() {
    return _rootAttribute("keywords");
}
CLString* MMDocument::documentComments() {
    return _rootAttribute("comments");
}
// An empty result matters to the style lookups, which refuse an empty uid and then find no
// document style.
CLString* MMDocument::documentUID() {
    return _rootAttribute("uid");
}
void MMDocument::setDocumentTitle(cl_string value) {
    _setRootAttribute("title", value);
}
void MMDocument::setDocumentSubject(cl_string value) {
    _setRootAttribute("subject", value);
}
void MMDocument::setDocumentAuthor(cl_string value) {
    _setRootAttribute("author", value);
}
void MMDocument::setDocumentManager(cl_string value) {
    _setRootAttribute("manager", value);
}
void MMDocument::setDocumentCompany(cl_string value) {
    _setRootAttribute("company", value);
}
void MMDocument::setDocumentCategory(cl_string value) {
    _setRootAttribute("category", value);
}
void MMDocument::setDocumentKeywords(cl_string value) {
    _setRootAttribute("keywords", value);
}
void MMDocument::setDocumentComments(cl_string value) {
    _setRootAttribute("comments", value);
}
// The document style refers to the document by this value. Changing it afterwards leaves that
// style under the old uid, and numbering then falls back to its defaults.
void MMDocument::setDocumentUID(cl_string value) {
    _setRootAttribute("uid", value);
}

// Returns the attribute's text unparsed and, unlike the properties above, passes no "" default.
CLString* MMDocument::documentDate() {
    return contentsRoot()->stringValueForAttributeName("modified");
}

CLArray* MMDocument::taskResources() {
    return contentsRoot()->elementsForName("taskresource");
}

// A null uid skips the search: with create it always adds a resource under a new UUID, without
// create it gives null. A given uid that is not found is used for the new resource, so the next
// call with it finds the same element.
XMLElement* MMDocument::taskResource(cl_string uid, bool create) {
    XMLElement* root = contentsRoot();
    if (!uid.isNull()) {
        if (XMLElement* found = rootChildWithUid(root, "taskresource", uid))
            return found;
    }
    if (!create)
        return nullptr;
    XMLElement* resource = qx_node::newElement("taskresource");
    cvt::setAttribute(resource, uid.isNull() ? CLString::bracketedUUID() : uid.clString(), "uid");
    root->addChild(resource);
    return resource;
}

// Here a null uid means whichever project comes first. If there is none and create is true, the
// new one gets the uid "", and a second call with null returns that same element.
XMLElement* MMDocument::project(cl_string uid, bool create) {
    XMLElement* root = contentsRoot();
    if (XMLElement* found = rootChildWithUid(root, "projectmanagement", uid))
        return found;
    if (!create)
        return nullptr;
    XMLElement* project = qx_node::newElement("projectmanagement");
    cvt::setAttribute(project, cvt::text(uid), "uid");
    root->addChild(project);
    return project;
}

// Gives null for every branch; styles are reached through the lookups that take a slot, such as
// styleForBranchCreatesIfNeeded.
XMLElement* MMDocument::styleForBranch(XMLElement*) {
    return nullptr;
}

XMLElement* MMDocument::styleForId(cl_string) {
    return nullptr;
}
