/*
 * Reads and edits one branch element of the XML document: its title, dates, tasks, pictures,
 * notes, links and child branches. The state lies in the attributes and children of the element
 * that obj() returns, so changes made through one handle are seen through another on the same
 * element. Targets carry a prefix for their kind, such as "branch:", "local:", "file:" or
 * "resource:", which the adding methods write and the readers match. Files are stored in the
 * packager's file wrapper, while the element keeps only the name they have there.
 */
#include "converter/qx_branch.h"

#include "converter/CVTUtilities.h"
#include "converter/QXPackager.h"
#include "converter/qx_reference.h"
#include "core/CLArray.h"
#include "core/CLData.h"
#include "core/CLException.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableString.h"
#include "core/CLString.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cstring>
#include <string>

namespace {

// A null node and nodes that are not elements give false. The walks towards the root rely on this:
// it ends them at the top and makes the cast to XMLElement valid.
bool branchNamed(XMLNode* node, const char* name) {
    return node && node->kind() == XMLElementKind && std::strcmp(cvt::text(node->name()), name) == 0;
}

// The root elements of "contents.xml" with the name whose connection points to the branch.
CLArray* floatingItems(XMLElement* branch, const char* name) {
    CLMutableArray* result = CLMutableArray::arrayWithCapacity(0);
    // Floating items are not children of the branch but name it in a connection, so they are found
    // by scanning the items under the root. A branch without a uid, or one outside a "document"
    // root, gets an empty array and not null.
    CLString* uid = branch->stringValueForAttributeName("uid");
    XMLDocument* document = branch->rootDocument();
    XMLElement* root = document ? document->rootElement() : nullptr;
    if (!uid || !root || !branchNamed(root, "document"))
        return result;
    // This is the form addConnection() writes, so the comparison needs the prefix as well as the
    // uid.
    std::string target = std::string("branch:") + cvt::text(uid);
    CLArray* items = root->elementsForName(name);
    for (size_t i = 0; i < items->count(); ++i) {
        auto* item = static_cast<XMLElement*>(items->objectAtIndex(i));
        CLArray* connections = item->elementsForName("connection");
        for (size_t j = 0; j < connections->count(); ++j) {
            CLString* t =
                static_cast<XMLElement*>(connections->objectAtIndex(j))->stringValueForAttributeName("target");
            if (t && target == cvt::text(t)) {
                result->addObject(item);
                // One match is enough; without the break an item with two connections to this
                // branch would be listed twice.
                break;
            }
        }
    }
    return result;
}

} // namespace

CLString* qx_branch::title() const {
    return qx_reference(obj()).title();
}

void qx_branch::setTitle(cl_string title) const {
    XMLElement* element = obj();
    // The title is kept in a child element. Removing the attribute of the same name leaves a
    // single source for it. Space is preserved because a title may begin or end with a blank, for
    // instance while the import builds it run by run.
    element->removeAttributeForName("title");
    preserveSpace(setChildText(element, "title", cvt::text(title)));
}

int qx_branch::level() const {
    // The level is stored and not computed from the tree, so whatever hangs a branch under another
    // has to write it, as addBranch() and addBranchWithTitle() do.
    return intForAttribute("level");
}

void qx_branch::setLevel(int level) const {
    setIntForAttribute(level, "level");
}

bool qx_branch::includeInExport() const {
    return qx_reference(obj()).includeInExport();
}

void qx_branch::setIncludeInExport(bool include) const {
    qx_reference(obj()).setIncludeInExport(include);
}

int qx_branch::percentcomplete() const {
    return intForAttribute("percentcomplete");
}

void qx_branch::setPercentcomplete(int percent) const {
    setIntForAttribute(percent, "percentcomplete");
}

int qx_branch::priority() const {
    // A missing attribute means 500. The test for its presence comes first so that a stored 0 is
    // returned as 0 and not taken for missing.
    return attributeValue("priority") ? intForAttribute("priority") : 500;
}

void qx_branch::setPriority(int priority) const {
    setIntForAttribute(priority, "priority");
}

CLString* qx_branch::comment() const {
    // Null means there is no comment element. This is the branch's own comment, a direct child,
    // unlike the ones floatingComments() finds under the root.
    XMLElement* comment = obj()->firstElementForName("comment");
    return comment ? childText(comment, "title") : nullptr;
}

void qx_branch::setComment(cl_string text) const {
    XMLElement* element = obj();
    // Empty text changes nothing, so an existing comment cannot be cleared through this method.
    if (cvt::isEmpty(text))
        return;
    XMLElement* comment = element->firstElementForName("comment");
    if (!comment) {
        comment = newElement("comment");
        element->addChild(comment);
        // The uid and the export flag are set only when the comment is created. A later call
        // changes the text and keeps both, so references to the uid stay valid.
        cvt::setAttribute(comment, CLString::bracketedUUID(), "uid");
        cvt::setAttribute(comment, "1", "export");
    }
    // The blanks are kept on the title, where the schema allows xml:space, as for every comment title.
    const bool hadTitle = comment->firstElementForName("title");
    // The earlier look for a title has to come before this call, which creates a missing one. The
    // space mark is then added just once, to a new title.
    XMLElement* title = setChildText(comment, "title", text);
    if (!hadTitle)
        preserveSpace(title);
}

XMLElement* qx_branch::picture() const {
    return obj()->firstElementForName("picture");
}

XMLElement* qx_branch::setPictureTitlePackage(CLFileWrapper* image, cl_string title, QXPackager* packager) const {
    XMLElement* element = obj();
    XMLElement* picture = element->firstElementForName("picture");
    CLFileWrapper* package = packager ? packager->fileWrapper() : nullptr;
    // A null image means removal. The packed file goes first, because its name is read from the
    // target of the element that is detached next.
    if (!image) {
        if (picture) {
            cvt::removePackedFile(package, qx_reference(picture).target());
            picture->detach();
        }
        return nullptr;
    }
    // Storing an image needs a package to put it in, so the requirement is checked here, after the
    // removal case has returned.
    CL_PARAMETER_ASSERT(package, "package");
    if (!picture) {
        picture = newElement("picture");
        element->addChild(picture);
    } else {
        // The picture is replaced: its old packed file would be left behind unused.
        cvt::removePackedFile(package, qx_reference(picture).target());
    }
    cvt::PoolScope pool;
    CLString* uuid = nullptr;
    // One call gives both the file name and the id, so the uid of the element and the packed file
    // belong together. The old file had to be removed earlier, since setTarget() below overwrites
    // the only record of its name.
    CLString* name = cvt::packedName(image, &uuid);
    // The contents go into a new wrapper, so giving it the packed name does not rename the
    // caller's file.
    CLFileWrapper* copy = CLFileWrapper::alloc()->initRegularFileWithContents(image->regularFileContents());
    copy->setPreferredFilename(name);
    qx_reference reference(picture);
    reference.setUid(uuid);
    reference.setTarget(CLString::stringWithFormat("local:%s", cvt::text(name)));
    // Without a title the one in the image's metadata is used. The import relies on this, as it
    // passes null.
    reference.setTitle(cvt::isEmpty(title) ? image->metadataString("title") : title.clString());
    package->addFileWrapper(copy);
    // This gives up the reference from alloc(); the package keeps its own.
    copy->release();
    return picture;
}

CLArray* qx_branch::icons() const {
    CLMutableArray* names = CLMutableArray::arrayWithCapacity(0);
    CLArray* icons = obj()->elementsForName("icon");
    for (size_t i = 0; i < icons->count(); ++i) {
        // Icons without a name attribute are left out, so the result can be shorter than the
        // number of icon elements.
        if (CLString* name = static_cast<XMLElement*>(icons->objectAtIndex(i))->stringValueForAttributeName("name"))
            names->addObject(name);
    }
    return names;
}

void qx_branch::addIcon(cl_string name) const {
    XMLElement* element = obj();
    // A null name adds nothing. There is no test for duplicates: adding a name twice gives two
    // icon elements.
    if (name.isNull())
        return;
    XMLElement* icon = newElement("icon");
    cvt::setAttribute(icon, name, "name");
    element->addChild(icon);
}

void qx_branch::setIcons(CLArray* names) const {
    // The names are added to the icons already there. A null list is accepted, and entries that
    // are not strings are passed over.
    for (size_t i = 0; names && i < names->count(); ++i) {
        if (auto* name = dynamic_cast<CLString*>(names->objectAtIndex(i)))
            addIcon(name);
    }
}

CLString* qx_branch::startDate() const {
    return attributeValue("start");
}

CLString* qx_branch::endDate() const {
    return attributeValue("end");
}

CLString* qx_branch::endDate2() const {
    return attributeValue("end2");
}

void qx_branch::setStartDate(cl_string date) const {
    cvt::setAttribute(obj(), cvt::text(date), "start");
}

void qx_branch::setEndDate(cl_string date) const {
    cvt::setAttribute(obj(), cvt::text(date), "end");
}

void qx_branch::setEndDate2(cl_string date) const {
    cvt::setAttribute(obj(), cvt::text(date), "end2");
}

void qx_branch::setDates(cl_string start, cl_string end, cl_string end2) const {
    // A start date is required: with only an end date nothing is written. An empty `end` or `end2`
    // leaves the stored value as it was.
    if (cvt::isEmpty(start))
        return;
    setStartDate(start);
    if (!cvt::isEmpty(end))
        setEndDate(end);
    if (!cvt::isEmpty(end2))
        setEndDate2(end2);
}

XMLElement* qx_branch::task(cl_string uid, bool create) const {
    XMLElement* element = obj();
    XMLElement* task = element->firstElementForName("task");
    // An existing task is returned with its own uid, and the one passed in is ignored. It counts
    // only when a task is created, where null asks for a fresh one.
    if (task || !create)
        return task;
    task = newElement("task");
    element->addChild(task);
    cvt::setAttribute(task, uid.isNull() ? CLString::bracketedUUID() : uid.clString(), "uid");
    return task;
}

namespace {

CLString* taskDate(XMLElement* task, const char* name, const char* resolutionName, CLString** resolution) {
    CLString* date = task ? task->stringValueForAttributeName(name) : nullptr;
    // Without a date the resolution is not reported either. `*resolution` is written only if the
    // attribute exists, so the caller has to give it a starting value.
    if (!date)
        return nullptr;
    if (resolution) {
        if (CLString* r = task->stringValueForAttributeName(resolutionName))
            *resolution = r;
    }
    return date;
}

} // namespace

CLString* qx_branch::startTaskDate(CLString** resolution) const {
    return taskDate(obj()->firstElementForName("task"), "start", "startresolution", resolution);
}

CLString* qx_branch::endTaskDate(CLString** resolution) const {
    return taskDate(obj()->firstElementForName("task"), "end", "endresolution", resolution);
}

CLString* qx_branch::endTaskDate2() const {
    XMLElement* task = obj()->firstElementForName("task");
    return task ? task->stringValueForAttributeName("end2") : nullptr;
}

bool qx_branch::IsManualTask() const {
    XMLElement* task = obj()->firstElementForName("task");
    // A missing task, a missing attribute and "0" all count as not manual.
    CLString* manual = task ? task->stringValueForAttributeName("manual") : nullptr;
    return manual && manual->intValue() != 0;
}

void qx_branch::setTaskDates(cl_string start, cl_string end, cl_string startResolution, cl_string endResolution) const {
    XMLElement* task = obj()->firstElementForName("task");
    // The dates need an existing task, so task() with `create` set has to be called first;
    // otherwise they are dropped.
    if (!task)
        return;
    cvt::setAttribute(task, cvt::text(start), "start");
    cvt::setAttribute(task, cvt::text(end), "end");
    cvt::setAttribute(task, cvt::text(startResolution), "startresolution");
    cvt::setAttribute(task, cvt::text(endResolution), "endresolution");
}

CLArray* qx_branch::taskResources() const {
    CLMutableArray* ids = CLMutableArray::arrayWithCapacity(0);
    CLArray* list = obj()->elementsForName("taskresource");
    for (size_t i = 0; i < list->count(); ++i) {
        CLString* target = static_cast<XMLElement*>(list->objectAtIndex(i))->stringValueForAttributeName("target");
        // The prefix "resource:" has 9 characters, so "resource:ab" gives "ab". The length test
        // leaves out a target that is only the prefix, which would give an empty id.
        if (cvt::startsWith(target, "resource:") && target->length() > 9)
            ids->addObject(target->substringFromIndex(9));
    }
    return ids;
}

XMLElement* qx_branch::addTaskResource(cl_string resource) const {
    XMLElement* element = obj();
    XMLElement* assignment = newElement("taskresource");
    // Both forms are accepted: "ab" and "resource:ab" are each stored as "resource:ab". Ids from
    // taskResources(), which come without the prefix, can thus be passed back in.
    cvt::setAttribute(assignment,
                      cvt::startsWith(resource, "resource:")
                          ? resource.clString()
                          : CLString::stringWithFormat("resource:%s", cvt::text(resource)),
                      "target");
    element->addChild(assignment);
    return assignment;
}

void qx_branch::setTaskResources(CLArray* resources) const {
    // Assignments are added to those already there, and a null list adds none.
    for (size_t i = 0; resources && i < resources->count(); ++i) {
        if (auto* id = dynamic_cast<CLString*>(resources->objectAtIndex(i)))
            addTaskResource(id);
    }
}

CLArray* qx_branch::subbranches() const {
    return obj()->elementsForName("branch");
}

CLArray* qx_branch::textNotes() const {
    return obj()->elementsForName("note");
}

CLArray* qx_branch::connections() const {
    // These are the connections that start at this branch. Those that point to it lie in other
    // elements, as floatingItems() shows.
    return obj()->elementsForName("connection");
}

CLArray* qx_branch::attachments() const {
    // Attachments and hyperlinks share the element name "reference"; the type and the target
    // prefix tell them apart.
    return obj()->elementsForName("reference");
}

CLArray* qx_branch::floatingComments() const {
    return floatingItems(obj(), "comment");
}

CLArray* qx_branch::floatingPictures() const {
    return floatingItems(obj(), "picture");
}

XMLElement* qx_branch::parentBranch() const {
    XMLNode* parent = obj()->parent();
    // A root branch sits under an element with another name, so it gives null. The import uses
    // this to stop its climb.
    return branchNamed(parent, "branch") ? static_cast<XMLElement*>(parent) : nullptr;
}

XMLElement* qx_branch::rootBranch() const {
    // A branch without a branch above it is its own root, so the result is not null for an
    // attached or a detached branch.
    XMLElement* current = obj();
    while (branchNamed(current->parent(), "branch"))
        current = static_cast<XMLElement*>(current->parent());
    return current;
}

XMLElement* qx_branch::addBranchWithTitle(cl_string title) const {
    XMLElement* element = obj();
    // An empty title is refused. A caller that wants to fill it in later passes a placeholder and
    // then calls setTitle(), which has no such check.
    CL_PARAMETER_ASSERT(!cvt::isEmpty(title), "title");
    XMLElement* branch = newElement("branch");
    element->addChild(branch);
    qx_branch child(branch);
    child.setTitle(title);
    child.setUid(CLString::bracketedUUID());
    // A child of a root at level 0 gets level 1. The value comes from this branch's stored level,
    // which must be right before children are added.
    child.setLevel(level() + 1);
    child.setIncludeInExport(true);
    return branch;
}

XMLElement* qx_branch::addBranch(XMLElement* branch) const {
    XMLElement* element = obj();
    CL_PARAMETER_ASSERT(branch, "branchEl");
    // The branch keeps the title and uid it came with; only its level and export flag are set to
    // fit the new place.
    element->addChild(branch);
    qx_branch child(branch);
    child.setLevel(level() + 1);
    child.setIncludeInExport(true);
    return branch;
}

void qx_branch::addTextNote(XMLElement* note) const {
    XMLElement* element = obj();
    CL_PARAMETER_ASSERT(note, "note");
    // The note goes behind the last child of these kinds, ahead of elements such as subbranches.
    // For the children title, note, branch the index becomes 1, then 2, and the new note lands
    // before the branch. A later name overrides an earlier one, so the list has to follow the
    // order of the children.
    long index = -1;
    for (const char* name : {"title", "note", "picture", "icon", "comment"}) {
        CLArray* list = element->elementsForName(name);
        if (list->count())
            index = cvt::elementIndex(element, static_cast<XMLElement*>(list->lastObject())) + 1;
    }
    // With none of these children, or when the place found is the end, the note is appended.
    if (index < 0 || static_cast<uint64_t>(index) >= element->childCount())
        element->addChild(note);
    else
        element->insertChildAtIndex(note, static_cast<uint64_t>(index));
}

XMLElement* qx_branch::addConnection(cl_string title, cl_string target) const {
    XMLElement* element = obj();
    XMLElement* connection = newElement("connection");
    element->addChild(connection);
    qx_reference reference(connection);
    reference.setTitle(title);
    // A bare uid and a full "branch:" target are both accepted; the import passes the bare uid.
    reference.setTarget(cvt::startsWith(target, "branch:")
                            ? target.clString()
                            : CLString::stringWithFormat("branch:%s", cvt::text(target)));
    return connection;
}

XMLElement* qx_branch::addAttachment(cl_string title, cl_string target, cl_string type) const {
    XMLElement* element = obj();
    CL_PARAMETER_ASSERT(!cvt::isEmpty(target), "target");
    std::string kind = cvt::text(type);
    CLString* adjusted;
    // The type decides how the target is read. Web targets go through validate_uri(), mail targets
    // stay as given, and "file:" targets are kept. A "local:" target is kept only if a type is
    // given. The rest is taken as a path, so "/a/b.pdf" becomes "file:/a/b.pdf".
    if (kind == "web")
        adjusted = QXPackager::validate_uri(target);
    else if (kind == "mail" || (!kind.empty() && cvt::startsWith(target, "local:")) || cvt::startsWith(target, "file:"))
        adjusted = target.clString();
    else
        adjusted = CLString::stringWithFormat("file:%s", cvt::text(target));
    XMLElement* reference = newElement("reference");
    element->addChild(reference);
    qx_reference handle(reference);
    handle.setTitle(cvt::isEmpty(title) ? cl_string("attachment") : title);
    handle.setUid(CLString::bracketedUUID());
    handle.setIncludeInExport(true);
    handle.setTarget(adjusted);
    // The type is written only when one was given, so a plain file path leaves the attribute out.
    if (!kind.empty())
        handle.setType(type);
    return reference;
}

XMLElement* qx_branch::addAttachmentFile(cl_string title, CLFileWrapper* file, QXPackager* packager) const {
    CL_PARAMETER_ASSERT(file, "file");
    CLFileWrapper* package = packager ? packager->fileWrapper() : nullptr;
    CL_PARAMETER_ASSERT(package, "package");
    // The target is built from the key the package returns and not from the file's own name, so
    // the link matches the entry in the package. Unlike the picture, the caller's wrapper itself
    // is stored, and its filename changes. The type "file" is what lets addAttachment() keep the
    // "local:" target.
    CLString* key = package->addFileWrapper(file);
    file->setFilename(key);
    return addAttachment(title, CLString::stringWithFormat("local:%s", cvt::text(key)), "file");
}

bool qx_branch::isMailAddress(cl_string text) {
    std::string value = cvt::text(text);
    // Exactly one @ is allowed, and not as the first character.
    const size_t at = value.find('@');
    if (at == std::string::npos || at == 0 || value.find('@', at + 1) != std::string::npos)
        return false;
    // A colon or slash marks a scheme, a password or a path, which a bare mail address does not
    // have.
    if (value.find(':') != std::string::npos || value.find('/') != std::string::npos)
        return false;
    // The domain needs a character before its first dot and one after it. With the @ at index 1,
    // the dot must be at index 3 or later and cannot be the last character.
    const size_t dot = value.find('.', at + 1);
    return dot != std::string::npos && dot > at + 1 && dot + 1 < value.size();
}

XMLElement* qx_branch::addHyperlink(cl_string title, cl_string target) const {
    // Only a bare e-mail address is a mail link: an address with user information stays a web link.
    if (isMailAddress(target))
        return addAttachment(title, CLString::stringWithFormat("mailto:%s", cvt::text(target)), "mail");
    return addAttachment(title, target, "web");
}
