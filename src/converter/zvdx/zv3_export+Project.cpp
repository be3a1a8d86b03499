/*
 * Carries the project side of a native document into the package: its timescale, branch dates,
 * tasks, resources, and the project with its working calendars. setDocumentCalendar picks the
 * timescale and stores it in the packager, where both date writers read it, so it has to run
 * before them. Dates are parsed with the document's calendar and written again in the package's
 * form with a resolution; a start that can't be converted drops the whole entry. The rest is
 * mostly copied value by value through the zv3tasks tables, and absent values stay absent.
 */
#include "converter/zvdx/zv3_export.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXCalendar.h"
#include "converter/qx_branch.h"
#include "converter/zvdx/ZV3Packager.h"
#include "converter/zvdx/ZV3Support.h"
#include "converter/zvdx/ZV3TaskFields.h"
#include "converter/zvdx/zv3_branch.h"
#include "core/CLDateComponents.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLString.h"
#include "core/XMLElement.h"

#include <string>

using namespace zv3support;

namespace {

bool isTimescale(CLString* value, const char* name) {
    return value && value->isEqualToString(name);
}

// A native date in the package's form for the calendar, with the resolution it has; null without one.
CLString* packageDate(CLCalendar* calendar, cl_string text, CLString** resolution) {
    if (cvt::isEmpty(text))
        return nullptr;
    // The parser gets the address of this local pointer and may set another calendar. The date is
    // then written with whichever calendar is left in it, and the document's own calendar pointer
    // isn't changed.
    CLCalendar* slot = calendar;
    CLDateComponents* components = QXCalendar::parseQxdRep(text, &slot, nullptr);
    auto* used = dynamic_cast<QXCalendar*>(slot);
    return components && used ? used->zvRepFromDateComponents(components, resolution) : nullptr;
}

// A task resolution below day precision is written as day precision.
CLString* dayPrecise(CLString* resolution) {
    // Null, "0" and "1" all become "2"; "4" stays "4". The task date getters of zv3_branch apply
    // the same lower limit to stored values when reading.
    return !resolution || resolution->intValue() <= 1 ? cl_string("2").clString() : resolution;
}

// Serves ordinary weekdays and exception days alike: both become a "weekday" element, and only the
// list around it tells them apart. A day without working times gets no times list.
XMLElement* day(XMLElement* native) {
    XMLElement* day = zv3_node::newElement("weekday");
    copyAttribute(native, "daytype", day, "daytype");
    copyAttribute(native, "date", day, "weekdayxmldate");
    CLArray* times = native->elementsForName("workingtime");
    if (times->count()) {
        XMLElement* list = zv3_node::container(day, "workingtimes.list");
        for (size_t i = 0; i < times->count(); ++i) {
            auto* time = static_cast<XMLElement*>(times->objectAtIndex(i));
            XMLElement* made = zv3_node::newElement("workingtime");
            copyAttribute(time, "starttime", made, "starttime");
            copyAttribute(time, "endtime", made, "endtime");
            list->addChild(made);
        }
    }
    return day;
}

// Without a matching day no list is made, so the target never gets an empty one.
void days(XMLElement* native, const char* kind, XMLElement* target, const char* list) {
    CLArray* found = native->elementsForName(kind);
    if (!found->count())
        return;
    XMLElement* made = zv3_node::newElement(list);
    for (size_t i = 0; i < found->count(); ++i)
        made->addChild(day(static_cast<XMLElement*>(found->objectAtIndex(i))));
    target->addChild(made);
}

} // namespace

// Replaces the element that stands for the document's timescale and points "timetype.ref" at the
// new one. An unknown or missing calendar identifier falls back to "standard".
void zv3_export::setDocumentCalendar(CLCalendar* calendar) {
    CL_PARAMETER_ASSERT(calendar, "calendar");
    CLString* identifier = calendar->calendarIdentifier();
    const char* name = "standard";
    for (const char* candidate :
         {"standard", "daily", "weekly", "historic", "geological", "projectmanagement", "taskmanagement"}) {
        if (identifier && identifier->isEqualToString(candidate)) {
            name = candidate;
            break;
        }
    }
    _packager->setTimescale(name);
    CLString* oid = CLString::UUID()->uppercaseString();
    // A project timescale takes over the native project's uid, the same one exportProject later
    // hands to the packager, so both use one identifier. Other timescales, and a project without a
    // uid, get a new identifier.
    if (std::string(name) == "projectmanagement") {
        if (XMLElement* project = _document->project(nullptr, false)) {
            if (CLString* uid = project->stringValueForAttributeName("uid"))
                oid = uid;
        }
    }
    XMLElement* document = _packager->documentElement();
    // The old reference must be read before it is overwritten below, as it is the only clue to
    // which child to remove.
    if (CLString* old = document->stringValueForAttributeName("timetype.ref")) {
        CLArray* children = document->children();
        // Going backwards keeps the indexes still to be visited valid if detaching a child shrinks
        // the array.
        for (size_t i = children->count(); i-- > 0;) {
            auto* child = dynamic_cast<XMLElement*>(children->objectAtIndex(i));
            CLString* childOId =
                child && child->kind() == XMLElementKind ? child->stringValueForAttributeName("OId") : nullptr;
            if (childOId && childOId->isEqualToString(old))
                child->detach();
        }
    }
    cvt::setAttribute(document, oid, "timetype.ref");
    XMLElement* element = zv3_node::newElement(name);
    cvt::setAttribute(element, oid, "OId");
    document->addChild(element);
}

// Progress and priority go out for every calendar; the task itself and the resources only for the
// two management timescales.
void zv3_export::exportTask(qx_branch& source, zv3_branch& target) {
    target.setPercentcomplete(source.percentcomplete());
    target.setPriority(source.priority());
    CLString* identifier = _document->calendar()->calendarIdentifier();
    if (!isTimescale(identifier, "projectmanagement") && !isTimescale(identifier, "taskmanagement"))
        return;
    if (XMLElement* native = source.task(nullptr, false)) {
        XMLElement* task = target.task(true);
        zv3_node node(task);
        // A task without an identifier keeps the package's new one, so its fields are not lost.
        CLString* uid = native->stringValueForAttributeName("uid");
        if (uid)
            node.setUid(uid);
        // Set only after the uid is settled. Written earlier, the reference would name the
        // identifier that task(true) made, and hasTask would fail after the change.
        cvt::setAttribute(target.obj(), node.uid(), "taskinfo.ref");
        for (const zv3tasks::Field& field : zv3tasks::Task) {
            CLString* value = native->stringValueForAttributeName(field.native);
            if (!value)
                continue;
            // A native flag "1" becomes "-1" and "0" stays "0"; values of other fields pass
            // unchanged.
            if (field.flag)
                node.setPropertyValue(field.package, value->isEqualToString("0") ? "0" : "-1", field.type);
            else
                node.setPropertyValue(field.package, value, field.type);
        }
        CLArray* links = native->elementsForName("taskrelation");
        if (links->count()) {
            XMLElement* list = zv3_node::newElement("predecessors.list");
            for (size_t i = 0; i < links->count(); ++i) {
                auto* link = static_cast<XMLElement*>(links->objectAtIndex(i));
                XMLElement* made = zv3_node::newElement("taskrelation");
                copyAttribute(link, "uid", made, "OId");
                // In each pair the second name is the native one and the first the package's.
                for (const auto& pair : zv3tasks::Link)
                    copyAttribute(link, pair[1], made, pair[0]);
                list->addChild(made);
            }
            task->addChild(list);
        }
        if (XMLElement* successors = native->firstElementForName("successors")) {
            XMLElement* list = zv3_node::newElement("successors.list");
            // The native element holds its successors as text, while the package wants them in an
            // attribute of the list.
            cvt::setAttribute(list, cvt::text(successors->stringValue()), "successors");
            task->addChild(list);
        }
        CLArray* assignments = native->elementsForName("assignment");
        if (assignments->count()) {
            XMLElement* list = zv3_node::newElement("assignments.list");
            for (size_t i = 0; i < assignments->count(); ++i) {
                auto* assignment = static_cast<XMLElement*>(assignments->objectAtIndex(i));
                XMLElement* made = zv3_node::newElement("assignment");
                copyAttribute(assignment, "uid", made, "OId");
                copyAttribute(assignment, "resource.ref", made, "resource.ref");
                for (const zv3tasks::Field& field : zv3tasks::Assignment) {
                    if (CLString* value = assignment->stringValueForAttributeName(field.native))
                        zv3_node(made).setPropertyValue(field.package, value, field.type);
                }
                list->addChild(made);
            }
            task->addChild(list);
        }
    }
    // Outside the task block, so a branch without a native task still gets its resources.
    CLArray* resources = source.taskResources();
    if (resources->count())
        target.setTaskResources(resources);
}

// Task dates win over plain dates, which are used only when there is no task start. A second end
// sends the task dates through exportDates, since exportTaskDates has no place for one; the
// resolutions read here are then dropped and worked out again from the dates.
void zv3_export::exportBranchDates(qx_branch& source, zv3_branch& target) {
    CLString* startResolution = nullptr;
    if (CLString* start = source.startTaskDate(&startResolution)) {
        CLString* endResolution = nullptr;
        CLString* end = source.endTaskDate(&endResolution);
        if (CLString* end2 = source.endTaskDate2())
            exportDates(start, end, end2, target);
        else
            exportTaskDates(start, end, startResolution, endResolution, target);
    } else if (CLString* plain = source.startDate(); !cvt::isEmpty(plain)) {
        exportDates(plain, source.endDate(), source.endDate2(), target);
    }
}

// The start must not be empty. With a project timescale the dates land in the "task" child at day
// precision or finer, and the second end isn't written; otherwise they land in the "time" child
// with the resolutions found.
void zv3_export::exportDates(cl_string start, cl_string end, cl_string end2, zv3_branch& target) {
    CL_PARAMETER_ASSERT(!cvt::isEmpty(start), "startDate");
    CLCalendar* calendar = _document->calendar();
    CLString *startResolution = nullptr, *endResolution = nullptr, *end2Resolution = nullptr;
    CLString* zvStart = packageDate(calendar, start, &startResolution);
    CLString* zvEnd = packageDate(calendar, end, &endResolution);
    CLString* zvEnd2 = packageDate(calendar, end2, &end2Resolution);
    if (!zvStart)
        return;
    if (isTimescale(_packager->timescale(), "projectmanagement")) {
        // Without an end its resolution must be null as well, because dayPrecise would turn a
        // missing one into "2".
        target.addTaskDate(zvStart, zvEnd, dayPrecise(startResolution), zvEnd ? dayPrecise(endResolution) : nullptr);
        return;
    }
    // The reader takes "task.end" as the native end: the second end goes there only without an end.
    if (zvEnd)
        target.addDate(zvStart, zvEnd, startResolution, endResolution);
    else
        target.addDate(zvStart, zvEnd2, startResolution, end2Resolution);
}

void zv3_export::exportTaskDates(cl_string start, cl_string end, cl_string startResolution, cl_string endResolution,
                                 zv3_branch& target) {
    CL_PARAMETER_ASSERT(!cvt::isEmpty(start), "startDate");
    if (!isTimescale(_packager->timescale(), "projectmanagement"))
        return;
    CLCalendar* calendar = _document->calendar();
    // Conversion also yields resolutions, but the ones passed in by the caller are those written.
    CLString* ignored = nullptr;
    CLString* zvStart = packageDate(calendar, start, &ignored);
    CLString* zvEnd = packageDate(calendar, end, &ignored);
    if (!zvStart)
        return;
    target.addTaskDate(zvStart, zvEnd, dayPrecise(startResolution.clString()),
                       zvEnd ? dayPrecise(endResolution.clString()) : nullptr);
}

void zv3_export::exportTaskResources() {
    CLArray* resources = _document->taskResources();
    // Made up front; the return value isn't needed, only the list.
    if (!resources->count())
        return;
    // Every resource of the document goes out, used by a branch or not.
    zv3_node::container(_packager->documentElement(), "resources.list");
    for (size_t i = 0; i < resources->count(); ++i) {
        auto* native = static_cast<XMLElement*>(resources->objectAtIndex(i));
        CLString* uid = native->stringValueForAttributeName("uid");
        // Branches refer to resources by this identifier, so a resource without one could not be
        // assigned to any.
        if (!uid)
            continue;
        XMLElement* resource = _packager->taskResource(uid, true);
        // The first table fills XML attributes of the resource, the second its properties. Both
        // name the package side first and the native side second.
        for (const auto& pair : zv3tasks::ResourceAttributes)
            copyAttribute(native, pair[1], resource, pair[0]);
        for (const auto& pair : zv3tasks::ResourceProperties) {
            if (CLString* value = native->stringValueForAttributeName(pair[1]))
                zv3_node(resource).setPropertyValue(pair[0], value);
        }
    }
}

// Does nothing unless the document has the project timescale and already holds a project; none is
// created in the native document.
void zv3_export::exportProject() {
    if (!isTimescale(_document->timescale(), "projectmanagement"))
        return;
    XMLElement* native = _document->project(nullptr, false);
    if (!native)
        return;
    CLString* uid = native->stringValueForAttributeName("uid");
    XMLElement* project = _packager->project(uid, true);
    for (const char* name : zv3tasks::ProjectAttributes)
        copyAttribute(native, name, project, name);
    for (const char* name : zv3tasks::ProjectFlags) {
        // Any number other than 0 becomes "-1", so "1" goes out as "-1". A missing flag isn't
        // written, which keeps it distinct from "0".
        if (CLString* value = native->stringValueForAttributeName(name))
            cvt::setAttribute(project, value->intValue() != 0 ? "-1" : "0", name);
    }
    CLArray* calendars = native->elementsForName("calendar");
    if (calendars->count()) {
        XMLElement* list = zv3_node::newElement("calendars.list");
        // Each calendar brings its own weekdays and exceptions; its references to a base calendar
        // and a resource are copied as they are.
        for (size_t i = 0; i < calendars->count(); ++i) {
            auto* calendar = static_cast<XMLElement*>(calendars->objectAtIndex(i));
            XMLElement* made = zv3_node::newElement("calendar");
            copyAttribute(calendar, "uid", made, "OId");
            copyAttribute(calendar, "basecalendar.ref", made, "basecalendar.ref");
            copyAttribute(calendar, "resource.ref", made, "resource.ref");
            days(calendar, "weekday", made, "weekdays.list");
            days(calendar, "exceptionday", made, "exceptiondays.list");
            list->addChild(made);
        }
        project->addChild(list);
    }
    // Days that sit directly on the project, apart from those inside its calendars.
    days(native, "weekday", project, "weekdays.list");
    days(native, "exceptionday", project, "exceptiondays.list");
}
