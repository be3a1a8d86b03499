/*
 * Reads and writes the task data of a branch: a "task" or "time" child with dates, and the
 * resources assigned to it. Dates go in as text with a resolution beside them, through writeDates,
 * and come back through taskParsed, which has a calendar parse both. addDate and addTaskDate share
 * the branch's "taskinfo.ref" attribute, so the last one to write decides which child it names,
 * and hasTask checks it. Resources are kept in two places: a list under the root's "document"
 * element and a string of OIds on the branch.
 */
#include "converter/zvdx/zv3_branch.h"

#include "converter/CVTUtilities.h"
#include "converter/QXCalendar.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLString.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

namespace {

// Gives the one list that all branches of a document share. Without a "document" child the result
// is null even with create set, so callers must check it.
XMLElement* documentResources(XMLElement* branch, bool create) {
    XMLDocument* document = branch->rootDocument();
    XMLElement* root = document ? document->rootElement() : nullptr;
    XMLElement* element = zv3_node::firstChild(root, "document");
    if (!element)
        return nullptr;
    return create ? zv3_node::container(element, "resources.list") : zv3_node::firstChild(element, "resources.list");
}

XMLElement* taskChild(XMLElement* branch, const char* name, bool create) {
    XMLElement* found = zv3_node::firstChild(branch, name);
    if (found || !create)
        return found;
    found = zv3_node::newElement(name);
    cvt::setAttribute(found, CLString::bracketedUUID(), "OId");
    branch->addChild(found);
    return found;
}

// An end resolution is written only together with an end. Both callers make sure first that start
// isn't empty.
XMLElement* writeDates(XMLElement* element, cl_string start, cl_string end, cl_string startResolution,
                       cl_string endResolution) {
    zv3_node node(element);
    node.setPropertyValue("task.start", start, "dt");
    if (!cvt::isEmpty(startResolution))
        node.setPropertyValue("task.startresolution", startResolution);
    if (!cvt::isEmpty(end)) {
        node.setPropertyValue("task.end", end, "dt");
        if (!cvt::isEmpty(endResolution))
            node.setPropertyValue("task.endresolution", endResolution);
    }
    return element;
}

// Common reader of the four date getters. "-1" stands in for a missing resolution, so a stored
// "-1" counts as missing too.
CLDateComponents* taskParsed(XMLElement* element, const char* date, const char* resolutionName, QXCalendar* calendar,
                             bool dayPrecise, CLString** resolutionOut) {
    if (!element)
        return nullptr;
    zv3_node node(element);
    CLString* text = node.propertyValue(date);
    CLString* resolution = node.propertyValue(resolutionName, "-1");
    if (cvt::isEmpty(text) || resolution->isEqualToString("-1"))
        return nullptr;
    // Task dates are never coarser than this: a stored "0" or "1" is parsed as "2", while "3"
    // stays "3".
    if (dayPrecise && resolution->intValue() <= 1)
        resolution = cl_string("2").clString();
    // When no date or resolution was found, the caller's variable keeps its old value, so it
    // should be initialised.
    if (resolutionOut)
        *resolutionOut = resolution;
    return calendar->parseZvRep(text, resolution);
}

} // namespace

XMLElement* zv3_branch::task(bool create) const {
    return taskChild(obj(), "task", create);
}

XMLElement* zv3_branch::time(bool create) const {
    return taskChild(obj(), "time", create);
}

bool zv3_branch::IsManualTask() const {
    XMLElement* element = task(false);
    CLString* manual = element ? zv3_node(element).propertyValue("task.manual") : nullptr;
    return manual && !manual->isEqualToString("0");
}

// An OId enters the document's list once, but the branch's string grows with each call. Without a
// document list that string stays untouched.
void zv3_branch::addTaskResource(cl_string oid) const {
    XMLElement* own = container(obj(), "resources.list");
    XMLElement* list = documentResources(obj(), true);
    if (!list)
        return;
    if (!childWithOId(list, "resource", oid)) {
        XMLElement* resource = newElement("resource");
        cvt::setAttribute(resource, oid, "OId");
        list->addChild(resource);
    }
    // A branch holding "a" that gets "b" ends with "a;b".
    CLString* old = own->stringValueForAttributeName("resources");
    cvt::setAttribute(own,
                      old && old->length() ? CLString::stringWithFormat("%s;%s", cvt::text(old), cvt::text(oid))
                                           : oid.clString(),
                      "resources");
}

// Adds to the resources the branch already has instead of replacing them; objects that aren't
// strings are skipped.
void zv3_branch::setTaskResources(CLArray* oids) const {
    for (size_t i = 0; oids && i < oids->count(); ++i) {
        if (auto* oid = dynamic_cast<CLString*>(oids->objectAtIndex(i)))
            addTaskResource(oid);
    }
}

// Keeps the order of the branch's string and drops OIds without an element in the document's list:
// "a;b;c" with no element for b gives a and c. Missing data gives an empty array, not null.
CLArray* zv3_branch::taskResources() const {
    CLMutableArray* result = CLMutableArray::arrayWithCapacity(0);
    XMLElement* own = firstChild(obj(), "resources.list");
    CLString* text = own ? own->stringValueForAttributeName("resources") : nullptr;
    XMLElement* list = documentResources(obj(), false);
    if (!text || !list)
        return result;
    CLArray* parts = text->componentsSeparatedByString(";");
    for (size_t i = 0; i < parts->count(); ++i) {
        auto* part = static_cast<CLString*>(parts->objectAtIndex(i));
        CLArray* children = list->children();
        for (size_t j = 0; j < children->count(); ++j) {
            auto* element = dynamic_cast<XMLElement*>(children->objectAtIndex(j));
            CLString* oid =
                element && element->kind() == XMLElementKind ? element->stringValueForAttributeName("OId") : nullptr;
            if (oid && oid->isEqualToString(part)) {
                result->addObject(part);
                break;
            }
        }
    }
    return result;
}

// Each successful call gives the "time" child a new OId, so "taskinfo.ref" has to be rewritten
// after it. An empty start changes nothing and returns the existing child, or null.
XMLElement* zv3_branch::addDate(cl_string start, cl_string end, cl_string startResolution,
                                cl_string endResolution) const {
    XMLElement* element = time(false);
    if (!element && cvt::isEmpty(start))
        return nullptr;
    if (!element)
        element = newElement("time");
    if (cvt::isEmpty(start))
        return element;
    writeDates(element, start, end, startResolution, endResolution);
    cvt::setAttribute(element, CLString::bracketedUUID(), "OId");
    if (!element->parent())
        obj()->addChild(element);
    cvt::setAttribute(obj(), element->stringValueForAttributeName("OId"), "taskinfo.ref");
    return element;
}

// Unlike addDate this keeps the identifier of an existing child, so other references to the task
// stay valid.
XMLElement* zv3_branch::addTaskDate(cl_string start, cl_string end, cl_string startResolution,
                                    cl_string endResolution) const {
    XMLElement* element = task(false);
    if (!element && cvt::isEmpty(start))
        return nullptr;
    if (!element)
        element = newElement("task");
    if (cvt::isEmpty(start))
        return element;
    writeDates(element, start, end, startResolution, endResolution);
    CLString* oid = zv3_node(element).uid();
    if (!element->parent())
        obj()->addChild(element);
    cvt::setAttribute(obj(), oid, "taskinfo.ref");
    return element;
}

// False once addDate has run last, since the reference then names the "time" child.
bool zv3_branch::hasTask() const {
    XMLElement* element = task(false);
    CLString* reference = attributeValue("taskinfo.ref");
    return element && reference && reference->isEqualToString(zv3_node(element).uid());
}

CLString* zv3_branch::duration() const {
    XMLElement* element = task(false);
    return element ? zv3_node(element).propertyValue("task.duration") : nullptr;
}

// Makes no "task" child, so the branch needs one before a duration can be stored.
void zv3_branch::setDuration(cl_string duration) const {
    zv3_node(task(false)).setPropertyValue("task.duration", duration, "dn");
}

CLDateComponents* zv3_branch::startDate(QXCalendar* calendar) const {
    CL_PARAMETER_ASSERT(calendar, "calendar");
    return taskParsed(time(false), "task.start", "task.startresolution", calendar, false, nullptr);
}

CLDateComponents* zv3_branch::endDate(QXCalendar* calendar) const {
    CL_PARAMETER_ASSERT(calendar, "calendar");
    return taskParsed(time(false), "task.end", "task.endresolution", calendar, false, nullptr);
}

CLDateComponents* zv3_branch::startTaskDate(CLString** resolution) const {
    return taskParsed(task(false), "task.start", "task.startresolution", QXCalendar::calendarWithIdentifier("standard"),
                      true, resolution);
}

CLDateComponents* zv3_branch::endTaskDate(CLString** resolution) const {
    return taskParsed(task(false), "task.end", "task.endresolution", QXCalendar::calendarWithIdentifier("standard"),
                      true, resolution);
}
