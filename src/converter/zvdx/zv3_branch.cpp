/*
 * Reads and edits the contents of a branch element. They are spread over child lists: title and
 * picture under "branchcontent.list", notes, links and the like under "branchresources.list",
 * children under "subbranches.list"; single values such as the priority are properties of the
 * branch itself. The add methods for elements get their list through container, append a new
 * element and return it for further editing. Getters of single values answer missing data with
 * null or a default. Pictures and attachments carry their file as a handle child, which the parent
 * also names by OId.
 */
#include "converter/zvdx/zv3_branch.h"

#include "converter/CVTUtilities.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLString.h"
#include "core/XMLElement.h"

#include <cstdio>

namespace {

XMLElement* resourceList(XMLElement* branch) {
    return zv3_node::container(branch, "branchresources.list");
}

// An element with a file handle, built whole: the handle, its reference, then the properties.
XMLElement* pictureElement(const char* name, cl_string title, cl_string path, cl_string relativePath, bool embedded) {
    XMLElement* element = zv3_node::newElement(name);
    cvt::setAttribute(element, newOId(), "OId");
    XMLElement* handle = fileHandleElementWithPathEmbed(path, relativePath, embedded);
    // The reference repeats the OId the handle was given when it was made, so the handle has to
    // exist first.
    cvt::setAttribute(element, handle->stringValueForAttributeName("OId"), "filehandle.ref");
    element->addChild(handle);
    zv3_node node(element);
    // The element name is also the property prefix: "floatingpicture" gives
    // "floatingpicture.export" and "floatingpicture.text".
    node.setPropertyValue(CLString::stringWithFormat("%s.export", name), "-1");
    node.setPropertyValue(CLString::stringWithFormat("%s.text", name), cvt::text(title));
    return element;
}

} // namespace

XMLElement* zv3_branch::branchText() const {
    return subnode("branchcontent.list/branchtext");
}

CLString* zv3_branch::title() const {
    XMLElement* text = branchText();
    return text ? propertyValue("branchtext.text", nullptr, text) : nullptr;
}

// An existing title element is changed in place and keeps its OId; only a new one gets an OId
// here.
void zv3_branch::setTitle(cl_string title) const {
    if (XMLElement* text = branchText()) {
        setPropertyValue("branchtext.text", cvt::text(title), nullptr, text);
        return;
    }
    XMLElement* text = newElement("branchtext");
    container(obj(), "branchcontent.list")->addChild(text);
    setPropertyValue("branchtext.text", cvt::text(title), nullptr, text);
    cvt::setAttribute(text, newOId(), "OId");
}

XMLElement* zv3_branch::addBranchWithTitle(cl_string title) const {
    return addBranchWithTitleUUID(title, nullptr);
}

// Appends the branch as the last child. An empty uid gets a new OId; a given one is used as it is,
// without a check that it is unique.
XMLElement* zv3_branch::addBranchWithTitleUUID(cl_string title, cl_string uid) const {
    XMLElement* branch = newElement("branch");
    container(obj(), "subbranches.list")->addChild(branch);
    zv3_branch(branch).setTitle(title);
    cvt::setAttribute(branch, cvt::isEmpty(uid) ? newOId() : uid.clString(), "OId");
    return branch;
}

// A branch without the property counts as included, because "-1" is the default asked for.
bool zv3_branch::includeInExport() const {
    CLString* value = propertyValue("branch.export", "-1");
    return value->intValue() != 0;
}

// Including a branch that is already included writes nothing, so the default isn't stored
// needlessly. After an earlier "0" the change to "-1" is written.
void zv3_branch::setIncludeInExport(bool include) const {
    if (include && includeInExport())
        return;
    setPropertyValue("branch.export", include ? "-1" : "0");
}

CLArray* zv3_branch::subbranches() const {
    return elementsAtPath(obj(), "subbranches.list/branch");
}

CLArray* zv3_branch::floatingComments() const {
    return elementsAtPath(obj(), "branchresources.list/floatingtext");
}

CLArray* zv3_branch::floatingPictures() const {
    return elementsAtPath(obj(), "branchresources.list/floatingpicture");
}

CLArray* zv3_branch::textNotes() const {
    return elementsAtPath(obj(), "branchresources.list/branchtextnote");
}

CLArray* zv3_branch::attachments() const {
    return elementsAtPath(obj(), "branchresources.list/attachment");
}

CLArray* zv3_branch::hyperlinks() const {
    return elementsAtPath(obj(), "branchresources.list/hyperlink");
}

CLArray* zv3_branch::connections() const {
    return elementsAtPath(obj(), "branchresources.list/branchrelation");
}

// Null when the property is missing, so callers must check before looping.
CLArray* zv3_branch::icons() const {
    CLString* value = propertyValue("branch.icons");
    return value ? value->componentsSeparatedByString(";") : nullptr;
}

// The argument may itself hold several icons joined by ";": "a" plus "b;c" gives "a;b;c". Icons
// already present are not filtered out.
void zv3_branch::addIcon(cl_string icons) const {
    CLString* old = propertyValue("branch.icons");
    if (old && old->length())
        setPropertyValue("branch.icons", CLString::stringWithFormat("%s;%s", cvt::text(old), cvt::text(icons)));
    else
        setPropertyValue("branch.icons", cvt::text(icons));
}

XMLElement* zv3_branch::picture() const {
    return subnode("branchcontent.list/branchpicture");
}

// filePath also reports whether the file is embedded; that answer is dropped here.
CLString* zv3_branch::picturePath(cl_string base, QXConverter* job) const {
    XMLElement* element = picture();
    bool embedded = false;
    return element ? zv3_node(element).filePath(base, &embedded, job) : nullptr;
}

CLString* zv3_branch::comment() const {
    return propertyValue("branch.comment");
}

void zv3_branch::setComment(cl_string comment) const {
    setPropertyValue("branch.comment", comment);
}

int zv3_branch::percentcomplete() const {
    CLString* value = propertyValue("branch.percentcomplete");
    return value ? value->intValue() : 0;
}

void zv3_branch::setPercentcomplete(int percent) const {
    setPropertyValue("branch.percentcomplete", CLString::stringWithFormat("%d", percent));
}

// A branch without a stored priority reads as 500, so that value can't be told from an explicit
// 500. percentcomplete does the same with 0.
int zv3_branch::priority() const {
    CLString* value = propertyValue("branch.priority");
    return value ? value->intValue() : 500;
}

void zv3_branch::setPriority(int priority) const {
    setPropertyValue("branch.priority", CLString::stringWithFormat("%d", priority));
}

// The target is stored as given, with no check that such a branch exists. An empty label leaves
// the text property out.
XMLElement* zv3_branch::addConnection(cl_string target, cl_string label) const {
    XMLElement* list = resourceList(obj());
    XMLElement* relation = newElement("branchrelation");
    cvt::setAttribute(relation, newOId(), "OId");
    cvt::setAttribute(relation, cvt::text(target), "target");
    if (!cvt::isEmpty(label))
        setPropertyValue("branchrelation.text", label, nullptr, relation);
    list->addChild(relation);
    return relation;
}

XMLElement* zv3_branch::addHyperlink(cl_string title, cl_string address) const {
    XMLElement* list = resourceList(obj());
    XMLElement* link = newElement("hyperlink");
    setPropertyValue("hyperlink.text", cvt::text(title), nullptr, link);
    setPropertyValue("hyperlink.url", cvt::text(address), nullptr, link);
    list->addChild(link);
    return link;
}

XMLElement* zv3_branch::addAttachment(cl_string title, cl_string path, cl_string relativePath, bool embedded) const {
    XMLElement* list = resourceList(obj());
    XMLElement* attachment = newElement("attachment");
    XMLElement* handle = fileHandleElementWithPathEmbed(path, relativePath, embedded);
    cvt::setAttribute(attachment, handle->stringValueForAttributeName("OId"), "filehandle.ref");
    attachment->addChild(handle);
    // Only a null title falls back to the file name: null with "docs/plan.pdf" gives "plan.pdf",
    // while an empty title stays empty. The fallback reads the path, which must not be null then.
    cl_string text = !title.isNull() ? title : cl_string(path.clString()->lastPathComponent());
    setPropertyValue("attachment.text", cvt::text(text), nullptr, attachment);
    list->addChild(attachment);
    return attachment;
}

XMLElement* zv3_branch::addFloatingComment(cl_string text) const {
    XMLElement* list = resourceList(obj());
    XMLElement* comment = newElement("floatingtext");
    cvt::setAttribute(comment, newOId(), "OId");
    setPropertyValue("floatingtext.stringalignment", "1", nullptr, comment);
    setPropertyValue("floatingtext.text", cvt::text(text), nullptr, comment);
    setPropertyValue("floatingtext.wrapwidth", "200", nullptr, comment);
    list->addChild(comment);
    return comment;
}

XMLElement* zv3_branch::addFloatingPicture(cl_string title, cl_string path, cl_string relativePath,
                                           bool embedded) const {
    XMLElement* list = resourceList(obj());
    XMLElement* picture = pictureElement("floatingpicture", title, path, relativePath, embedded);
    list->addChild(picture);
    return picture;
}

// Goes to the content list, where picture() looks, and not to the resource list used for floating
// pictures. It appends and leaves an earlier picture in place.
XMLElement* zv3_branch::addBranchPicture(cl_string title, cl_string path, cl_string relativePath, bool embedded) const {
    XMLElement* list = container(obj(), "branchcontent.list");
    XMLElement* picture = pictureElement("branchpicture", title, path, relativePath, embedded);
    list->addChild(picture);
    return picture;
}
