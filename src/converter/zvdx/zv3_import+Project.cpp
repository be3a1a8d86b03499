/*
 * Carries the time data of a package into the native document: calendar, branch dates, tasks, task
 * resources and the project with its working days. The package's timescale steers all of it:
 * documentCalendar() turns it into a calendar once and keeps that in _calendar, and importDates()
 * and importTask() use the calendar to turn date components into native text. Full task elements
 * and the project are written for the "projectmanagement" timescale alone. Properties are mostly
 * copied through the name tables in zv3tasks, and uids are kept so that references between
 * elements still match.
 */
#include "converter/zvdx/zv3_import.h"

#include "converter/CVTUtilities.h"
#include "converter/MMDocument.h"
#include "converter/QXCalendar.h"
#include "converter/QXConverter.h"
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

// A package that names no timescale counts as "standard", so documentCalendar() finds a calendar
// for it instead of raising.
std::string timescaleOf(ZV3Packager* packager) {
    CLString* value = packager->timescale();
    return value ? cvt::text(value) : "standard";
}

// Working times move up a level: the package wraps them in workingtimes.list, while the native day
// holds them as direct children. The attribute weekdayxmldate becomes date.
XMLElement* nativeDay(XMLElement* day, const char* name) {
    XMLElement* made = qx_node::newElement(name);
    copyAttribute(day, "daytype", made, "daytype");
    copyAttribute(day, "weekdayxmldate", made, "date");
    CLArray* times = zv3_node::elementsAtPath(day, "workingtimes.list/workingtime");
    for (size_t i = 0; i < times->count(); ++i) {
        auto* time = static_cast<XMLElement*>(times->objectAtIndex(i));
        XMLElement* native = qx_node::newElement("workingtime");
        copyAttribute(time, "starttime", native, "starttime");
        copyAttribute(time, "endtime", native, "endtime");
        made->addChild(native);
    }
    return made;
}

// Both package lists hold weekday elements and differ by their parent. The native side has no such
// parents, so the element name has to tell an exceptionday from a weekday.
void nativeDays(XMLElement* source, XMLElement* target) {
    CLArray* weekdays = zv3_node::elementsAtPath(source, "weekdays.list/weekday");
    for (size_t i = 0; i < weekdays->count(); ++i)
        target->addChild(nativeDay(static_cast<XMLElement*>(weekdays->objectAtIndex(i)), "weekday"));
    CLArray* exceptions = zv3_node::elementsAtPath(source, "exceptiondays.list/weekday");
    for (size_t i = 0; i < exceptions->count(); ++i)
        target->addChild(nativeDay(static_cast<XMLElement*>(exceptions->objectAtIndex(i)), "exceptionday"));
}

// Date components in the native text of the calendar; null when there are none.
CLString* nativeDate(QXCalendar* calendar, CLDateComponents* components) {
    CLString* native = components ? calendar->qxdRepFromDateComponents(components) : nullptr;
    // Empty text counts as no date, which lets callers test for null alone.
    return cvt::isEmpty(native) ? nullptr : native;
}

} // namespace

CLCalendar* zv3_import::documentCalendar() {
    // Once _calendar is set, the timescale is not looked at again, so a later change of it in the
    // package has no effect here.
    if (_calendar)
        return _calendar;
    const std::string name = timescaleOf(_packager);
    for (const char* known :
         {"standard", "projectmanagement", "taskmanagement", "daily", "weekly", "historic", "geological"}) {
        if (name == known) {
            _calendar = QXCalendar::calendarWithIdentifier(known);
            return _calendar;
        }
    }
    // The name must match a listed one exactly, including case; anything else ends the import with
    // an exception that names it.
    CLException::raiseFormat(QXConverterException, "Unknown timescale format '%s'", name.c_str());
    return nullptr;
}

void zv3_import::importDates(zv3_branch& source, qx_branch& target) {
    // The cast relies on _calendar holding what QXCalendar::calendarWithIdentifier() returned.
    auto* calendar = static_cast<QXCalendar*>(documentCalendar());
    CL_PARAMETER_ASSERT(calendar, "calendar");
    CLString* start = nativeDate(calendar, source.startDate(calendar));
    // Without a start the end is not even read, so a branch that has just an end date gets no
    // dates.
    if (!start)
        return;
    CLString* end = nativeDate(calendar, source.endDate(calendar));
    target.setDates(start, end, nullptr);
}

// Works in two stages. The dates, resources, percentage and priority go to the branch under each
// timescale; then, for a project with a task element, a native task is made and filled field by
// field. The resolutions come back through pointers together with the dates.
void zv3_import::importTask(zv3_branch& source, qx_branch& target) {
    auto* calendar = static_cast<QXCalendar*>(documentCalendar());
    const bool project = timescaleOf(_packager) == "projectmanagement";
    XMLElement* task = source.task(false);
    CLString *startResolution = nullptr, *endResolution = nullptr;
    CLString* start = nativeDate(calendar, source.startTaskDate(&startResolution));
    CLString* end = start ? nativeDate(calendar, source.endTaskDate(&endResolution)) : nullptr;
    // In a project the branch's own dates are left alone and just the task dates are set.
    if (!project && start)
        target.setDates(start, end, nullptr);
    if (start)
        target.setTaskDates(start, end, startResolution, endResolution);

    CLArray* resources = source.taskResources();
    if (resources->count())
        target.setTaskResources(resources);
    target.setPercentcomplete(source.percentcomplete());
    target.setPriority(source.priority());
    // Everything below reads from the task element, so a branch without one must leave here.
    if (!project || !task)
        return;
    XMLElement* native = target.task(zv3_node(task).uid(), true);
    if (!native)
        return;
    // The new task gets its dates with their resolutions.
    if (start) {
        cvt::setAttribute(native, start, "start");
        cvt::setAttribute(native, startResolution, "startresolution");
        if (end) {
            cvt::setAttribute(native, end, "end");
            // An end without a resolution of its own takes that of the start.
            cvt::setAttribute(native, endResolution ? endResolution : startResolution, "endresolution");
        }
    }
    zv3_node node(task);
    for (const zv3tasks::Field& field : zv3tasks::Task) {
        CLString* value = node.propertyValue(field.package);
        // In fields marked yearOne, a date in year one means unset: "0001-01-01T00:00:00" is
        // skipped, while the same text in another field is copied.
        if (!value || (field.yearOne && value->hasPrefix("0001-01-01")))
            continue;
        // Flags become "0" or "1", and any text but exactly "0" counts as on, so "-1" turns into
        // "1".
        if (field.flag)
            cvt::setAttribute(native, value->isEqualToString("0") ? "0" : "1", field.native);
        else
            cvt::setAttribute(native, value, field.native);
    }
    if (source.IsManualTask()) {
        for (const char* name : zv3tasks::Manual) {
            // The property is looked up with the prefix "task." but written under the bare name.
            if (CLString* value = node.propertyValue(CLString::stringWithFormat("task.%s", name)))
                cvt::setAttribute(native, value, name);
        }
    }
    CLArray* links = zv3_node::elementsAtPath(task, "predecessors.list/taskrelation");
    for (size_t i = 0; i < links->count(); ++i) {
        auto* link = static_cast<XMLElement*>(links->objectAtIndex(i));
        XMLElement* made = qx_node::newElement("taskrelation");
        cvt::setAttribute(made, zv3_node(link).uid(), "uid");
        for (const auto& pair : zv3tasks::Link)
            copyAttribute(link, pair[0], made, pair[1]);
        native->addChild(made);
    }
    XMLElement* successors = zv3_node::firstChild(task, "successors.list");
    // The package keeps the successors as an attribute; natively they are the text of a child
    // element.
    if (CLString* text = successors ? successors->stringValueForAttributeName("successors") : nullptr)
        native->addChild(XMLNode::elementWithNameStringValue("successors", text));
    CLArray* assignments = zv3_node::elementsAtPath(task, "assignments.list/assignment");
    for (size_t i = 0; i < assignments->count(); ++i) {
        auto* assignment = static_cast<XMLElement*>(assignments->objectAtIndex(i));
        XMLElement* made = qx_node::newElement("assignment");
        cvt::setAttribute(made, zv3_node(assignment).uid(), "uid");
        CLString* resource = assignment->stringValueForAttributeName("resource.ref");
        // resource.ref is written even when the package has none, then as an empty string.
        cvt::setAttribute(made, resource ? resource : CLString::string(), "resource.ref");
        for (const zv3tasks::Field& field : zv3tasks::Assignment) {
            if (CLString* value = zv3_node(assignment).propertyValue(field.package))
                cvt::setAttribute(made, value, field.native);
        }
        native->addChild(made);
    }
}

void zv3_import::importTaskResources() {
    CLArray* resources = _packager->taskResources();
    for (size_t i = 0; i < resources->count(); ++i) {
        auto* resource = static_cast<XMLElement*>(resources->objectAtIndex(i));
        // The resource is asked for by its package uid, because importTask() copies resource.ref
        // into the assignments unchanged.
        XMLElement* native = _document->taskResource(zv3_node(resource).uid(), true);
        for (const auto& pair : zv3tasks::ResourceAttributes)
            copyAttribute(resource, pair[0], native, pair[1]);
        for (const auto& pair : zv3tasks::ResourceProperties) {
            if (CLString* value = zv3_node(resource).propertyValue(pair[0]))
                cvt::setAttribute(native, value, pair[1]);
        }
    }
}

void zv3_import::importProject() {
    if (timescaleOf(_packager) != "projectmanagement")
        return;
    XMLElement* project = _packager->project(nullptr, false);
    if (!project)
        return;
    XMLElement* native = _document->project(zv3_node(project).uid(), true);
    if (!native)
        return;
    for (const char* name : zv3tasks::ProjectAttributes)
        copyAttribute(project, name, native, name);
    for (const char* name : zv3tasks::ProjectFlags) {
        // Flags are read as numbers, so "-1" becomes "1" and "0" stays "0". A flag the package
        // lacks is not written.
        if (CLString* value = project->stringValueForAttributeName(name))
            cvt::setAttribute(native, value->intValue() != 0 ? "1" : "0", name);
    }
    // The project has days of its own besides those of its calendars, so nativeDays() runs here
    // and again for each calendar below.
    nativeDays(project, native);
    CLArray* calendars = zv3_node::elementsAtPath(project, "calendars.list/calendar");
    for (size_t i = 0; i < calendars->count(); ++i) {
        auto* calendar = static_cast<XMLElement*>(calendars->objectAtIndex(i));
        XMLElement* made = qx_node::newElement("calendar");
        cvt::setAttribute(made, zv3_node(calendar).uid(), "uid");
        copyAttribute(calendar, "basecalendar.ref", made, "basecalendar.ref");
        copyAttribute(calendar, "resource.ref", made, "resource.ref");
        nativeDays(calendar, made);
        native->addChild(made);
    }
}
