/*
 * Carries a project document's tasks, links, resources, assignments and calendars into the
 * intermediate XML and back. On reading, readTaskResources has to come before readProject, which
 * matches further calendars to resources by name. readTask fills one branch's task but only parks
 * its predecessor links in m_pending, under m_mutex, because a predecessor may stand later in the
 * file; readLinks turns them into relations once the branches are known by identifier. The write
 * methods leave out several attributes whose absence the readers take as the default.
 */
#include "importexport/QXIntermediateProjectModelPart.h"

#include "importexport/QXIntermediateXML.h"
#include "importexport/QXPlexmoraExporter.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "model/QXWarning.h"
#include "project/QXCalendarNode.h"
#include "project/QXProjectNode.h"
#include "project/QXResourceAssignmentNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/QXTaskResourceNode.h"
#include "project/QXWeekDayNode.h"
#include "project/QXWorkingTimeNode.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/strong_components.hpp>

#include <charconv>
#include <cmath>
#include <set>
#include <unordered_map>

using namespace QXIntermediateXML;

namespace {

// The bar colours the format leaves out.
const platform::Color DefaultTaskFillColor = platform::Color::rgb(0.70588, 0.60392, 0.55686);
// The components are 153, 72 and 34 out of 255. writeTimeInfo uses each default twice, as the
// fallback handed to the style lookup and as the value not written, so both uses have to change
// together.
const platform::Color DefaultTaskBorderColor = platform::Color::rgb(0.6, 0.28235, 0.13333);

// The colour as a map colour, or the fallback when none; nothing when that text is the fallback's.
void setColorUnlessDefault(platform::XMLElement& element, const char* name, const std::optional<platform::Color>& color,
                           const platform::Color& fallback) {
    // The texts are compared and not the components, so a colour that differs from the fallback by
    // less than the text can express counts as the default.
    const std::string text = mapColorString(color.value_or(fallback));
    if (!text.empty() && text != mapColorString(fallback))
        element.setAttribute(name, text);
}

// Lag formats that count in percent of the predecessor's duration.
bool isPercentFormat(int32_t format) {
    // Reading and writing both ask this about LinkLag: for these four codes it is a plain whole
    // number, for the others an XML duration.
    return format == 19 || format == 20 || format == 51 || format == 52;
}

// The shortest text of a single-precision number ("12.5", "0").
std::string decimalText(double value) {
    // The shortest text of a float needs about half of the 32 characters, so the error code is not
    // tested. Narrowing first hides the noise of double arithmetic: 0.1 + 0.2 gives "0.3".
    // to_chars writes a decimal point whatever the locale.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    return std::string(buffer, result.ptr);
}

// An absent span is written as a zero duration, so the attribute is there either way and a reader
// cannot tell the two apart.
std::string durationText(const std::optional<HSTimeSpanTask>& span) {
    return timeSpanToXMLDuration(span ? span->duration() : 0);
}

void warn(QXDocumentNode& document, const std::string& message) {
    document.addWarning(QXWarning::warningWithMessageOwnerInfo(message, &document));
}

// Gives null both when the branch stores no task and when the stored object is of another class,
// so callers test one result.
std::shared_ptr<QXTaskNode> taskOf(const QXBranchNode& branch) {
    return std::dynamic_pointer_cast<QXTaskNode>(branch.storedTask());
}

// The "WorkingTimes" of a day element; none when missing or incomplete.
std::optional<std::vector<std::shared_ptr<QXWorkingTimeNode>>> readWorkingTimes(const platform::XMLElement& day) {
    // None and an empty list differ: an empty "WorkingTimes" gives a list with no periods, a
    // missing one gives none, at which readCalendarData stops.
    auto container = findChild(day, "WorkingTimes");
    if (!container)
        return std::nullopt;
    std::vector<std::shared_ptr<QXWorkingTimeNode>> times;
    for (const auto& element : container.childElements()) {
        auto from = xmlTimeToDateTime(attributeValue(element, "FromTime").value_or(""));
        auto to = xmlTimeToDateTime(attributeValue(element, "ToTime").value_or(""));
        // One unreadable end spoils the whole day rather than dropping the one period, so no day
        // gets only part of its hours.
        if (!from || !to)
            return std::nullopt;
        // A period that ends at midnight ("23:00" to "00:00", or all day) ends with the day.
        if (secondsOfDay(*to) == 0)
            to = timeOfDayWithSeconds(86399);
        // 86399 is 23:59:59. "00:00" to "00:00" thus becomes 0 to 86399 seconds, which keeps the
        // end after the start.
        times.push_back(QXWorkingTimeNode::workingTimeWithStartEndTime(*from, *to));
    }
    return times;
}

// Makes new nodes instead of sharing the pointers, so that each day of an exception period owns
// its hours and a change to one does not show in the others.
std::vector<std::shared_ptr<QXWorkingTimeNode>> copies(const std::vector<std::shared_ptr<QXWorkingTimeNode>>& times) {
    std::vector<std::shared_ptr<QXWorkingTimeNode>> result;
    for (const auto& time : times)
        result.push_back(std::make_shared<QXWorkingTimeNode>(*time));
    return result;
}

// A day off gets no hours. A working day gets its "WorkingTimes" even with no periods to put in
// it, as readCalendarData stops at a working day that lacks the element.
void writeDay(const QXWeekDayNode& day, platform::XMLElement& element) {
    element.setAttribute("DayWorking", day.isWorkingDay() ? "1" : "0");
    if (!day.isWorkingDay())
        return;
    auto times = QXPlexmoraExporter::XMLNode("WorkingTimes", &element);
    for (const auto& interval : day.workingTimes()) {
        auto time = QXPlexmoraExporter::XMLNode("WorkingTime", &times);
        time.setAttribute("FromTime", timeToXMLTime(timeOfDayWithSeconds(interval->startSeconds())));
        time.setAttribute("ToTime", timeToXMLTime(timeOfDayWithSeconds(interval->endSeconds())));
    }
}

// Compares period by period in stored order, so the same periods in another order count as
// different hours.
bool sameHours(const QXWeekDayNode& a, const QXWeekDayNode& b) {
    if (a.workingTimes().size() != b.workingTimes().size())
        return false;
    for (size_t i = 0; i < a.workingTimes().size(); ++i)
        if (!a.workingTimes()[i]->isEqual(*b.workingTimes()[i]))
            return false;
    return true;
}

// Whether `target` is among the predecessors, direct or not, of `task` in the links made so far.
bool reaches(QXTaskNode* task, QXTaskNode* target, const std::map<QXTaskNode*, std::vector<QXTaskNode*>>& links) {
    // A depth-first walk from the task towards its predecessors. With B after A and C after B
    // recorded, a request for A after C calls this with C and A: the walk goes C, B, A and returns
    // true. A task reaches itself at the first step, so a link from a task to itself is caught
    // too.
    std::vector<QXTaskNode*> stack{task};
    std::set<QXTaskNode*> seen;
    while (!stack.empty()) {
        auto* current = stack.back();
        stack.pop_back();
        if (current == target)
            return true;
        if (!seen.insert(current).second)
            continue;
        if (auto found = links.find(current); found != links.end())
            stack.insert(stack.end(), found->second.begin(), found->second.end());
    }
    return false;
}

// The tasks that lie on a cycle of all the links a file asks for, found once per import: a link between tasks of
// different strongly connected components can close no cycle among any of those links, so only the links inside
// a component need the walk of `reaches`.
class CycleCandidates {
public:
    // Builds a graph of the links that resolve to two tasks, with an edge from each task to its
    // predecessor. The lookups match those in readLinks, so a link that gets as far as the cycle
    // test there has both tasks numbered here.
    CycleCandidates(const QXIntermediateProjectModelPart::PendingLinks& pending,
                    const std::map<std::string, std::shared_ptr<QXBranchNode>>& branchesById) {
        using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;
        std::vector<std::pair<size_t, size_t>> edges;
        for (const auto& [task, links] : pending)
            for (const auto& link : links) {
                const auto& identifier = link.predecessor;
                auto found = identifier ? branchesById.find(*identifier) : branchesById.end();
                if (found == branchesById.end())
                    continue;
                if (auto predecessor = taskOf(*found->second))
                    edges.emplace_back(vertex(task.get()), vertex(predecessor.get()));
            }
        Graph graph(m_vertices.size());
        for (const auto& [from, to] : edges)
            boost::add_edge(from, to, graph);
        m_components.resize(m_vertices.size());
        // Boost writes one component number per vertex through this map, so m_components must
        // already have its full size. With A after B and B after C only, the three get three
        // numbers; adding C after A puts them in one.
        boost::strong_components(graph, boost::make_iterator_property_map(m_components.begin(),
                                                                          boost::get(boost::vertex_index, graph)));
    }

    // Whether a link between the two may close a cycle (always so for a task and itself).
    bool mayCloseCycle(QXTaskNode* predecessor, QXTaskNode* task) const {
        // A task with no number gives true, which leaves the decision to reaches instead of
        // letting the link through untested.
        auto from = m_vertices.find(predecessor), to = m_vertices.find(task);
        return from == m_vertices.end() || to == m_vertices.end() ||
               m_components[from->second] == m_components[to->second];
    }

private:
    // The size is taken before the insertion, so a new task gets the next free number and a known
    // one keeps its own. The numbers run from 0 without gaps, as the graph and m_components are
    // indexed by them.
    size_t vertex(QXTaskNode* task) { return m_vertices.try_emplace(task, m_vertices.size()).first->second; }

    std::unordered_map<QXTaskNode*, size_t> m_vertices;
    std::vector<size_t> m_components;
};

// The document's task resource of that name, made and added when there is none.
std::shared_ptr<QXTaskResourceNode> resourceNamed(QXDocumentNode& document, const std::string& name) {
    // The first resource of the name wins. The resource list and the assignments both come through
    // here, so neither adds a second resource of a name, whichever is read first.
    for (const auto& resource : document.taskResources())
        if (resource->name() == name)
            return resource;
    auto resource = QXTaskResourceNode::taskResourceWithName(name);
    document.addTaskResource(resource);
    return resource;
}

} // namespace

// --- Reading ---

void QXIntermediateProjectModelPart::readTaskResources(QXDocumentNode& document, const platform::XMLElement& root) {
    // Resources are merged by name into those the document already has. Apart from the type, which
    // is required, a missing attribute leaves the resource's value as it was.
    auto container = findChild(root, "TaskResources");
    if (!container)
        return;
    for (const auto& element : container.childElements()) {
        int type = intValueForAttributeValue(element, "Type", -1);
        if (type == -1)
            continue;
        if (type != QXTaskResourceNode::MaterialType && type != QXTaskResourceNode::WorkType) {
            // What was read before the unknown type stays: with work, unknown and work in turn,
            // the first is kept and the third is not reached.
            warn(document, "Task resources after one of the unknown type " + std::to_string(type) + " were not read.");
            return;
        }
        auto name = attributeValue(element, "Name");
        if (!name)
            continue;
        auto resource = resourceNamed(document, *name);
        resource->setType(type);
        auto email = attributeValue(element, "Email");
        // An address belongs to work resources and a label to material ones. The other kind's
        // attribute is ignored, and an empty one does not clear a value already there.
        if (type == QXTaskResourceNode::WorkType && email && !email->empty())
            resource->setAddress(*email);
        auto label = attributeValue(element, "MaterialLabel");
        if (type == QXTaskResourceNode::MaterialType && label && !label->empty())
            resource->setMaterialLabel(*label);
        if (attributeValue(element, "StandardRate"))
            resource->setStandardRate(doubleValueForAttributeValue(element, "StandardRate", resource->standardRate()));
        if (attributeValue(element, "StandardRateFormat"))
            resource->setStandardRateFormat(
                integerValueForAttributeValue(element, "StandardRateFormat", resource->standardRateFormat()));
    }
}

// The text of each element is the resource's name. The branch gets a reference even when it has no
// task, but work and units need a task to hold the assignment. Of what writeAssignments writes,
// only the name, Work and Units are read back.
void QXIntermediateProjectModelPart::readAssignments(QXBranchNode& branch, const platform::XMLElement& resources) {
    QXDocumentNode* document = branch.documentNode();
    if (!document)
        return;
    for (const auto& element : resources.childElements()) {
        // A name not listed under "TaskResources" makes a new resource here, so an assignment
        // survives even when that list was cut short at an unknown type.
        auto resource = resourceNamed(*document, element.stringValue());
        branch.addReferenceForTaskResource(resource);
        auto task = taskOf(branch);
        if (!task)
            continue;
        auto assignment = task->addResourceAssignmentForResource(resource->uniqueId());
        if (!assignment)
            continue;
        if (auto work = attributeValue(element, "Work"))
            if (auto seconds = xmlTimeSpanToSeconds(*work))
                assignment->setWork(HSTimeSpanTask(*seconds));
        if (attributeValue(element, "Units"))
            assignment->setUnitsWithoutEvaluate(doubleValueForAttributeValue(element, "Units", assignment->units()));
    }
}

// Returns true on every path, whether or not anything was read. A time info with neither date is
// not taken as a task, so its Hidden flag and "Task" element are ignored as well.
bool QXIntermediateProjectModelPart::readTask(QXBranchNode& branch, const platform::XMLElement& timeInfo) {
    auto start = attributeValue(timeInfo, "Start");
    auto end = attributeValue(timeInfo, "End");
    if (!start && !end)
        return true;
    // Outside a project document the branch keeps its dates and nothing of the task.
    auto task = std::dynamic_pointer_cast<QXTaskNode>(branch.task());
    if (!task)
        return true;
    task->setHidden(boolValueForAttributeValue(timeInfo, "Hidden", false));
    if (start) {
        task->setStartFormatResolution(5);
        task->setBeginDateWithoutEvaluate(xmlDateTimeToDateTime(*start));
    }
    if (end) {
        task->setEndFormatResolution(5);
        task->setEndDateWithoutEvaluate(xmlDateTimeToDateTime(*end));
    }
    auto element = findChild(timeInfo, "Task");
    if (!element)
        return true;
    if (attributeValue(element, "DurationFormat"))
        task->setDurationFormat(intValueForAttributeValue(element, "DurationFormat", task->durationFormat()));
    if (auto text = attributeValue(element, "Duration"))
        if (auto seconds = xmlTimeSpanToSeconds(*text))
            task->setDurationWithoutEvaluation(HSTimeSpanTask(*seconds));
    if (attributeValue(element, "Cost"))
        task->setCost(floatValueForAttributeValue(element, "Cost", static_cast<float>(task->cost())));
    task->setManual(boolValueForAttributeValue(element, "Manual", false));
    // True is the default because writeTimeInfo writes Active only for an inactive task. Manual
    // works the other way round and is written only when set.
    task->setActive(boolValueForAttributeValue(element, "Active", true));
    task->setEffortDriven(boolValueForAttributeValue(element, "EffortDriven", false));
    if (attributeValue(element, "ScheduleMode"))
        task->setSchedulingMode(intValueForAttributeValue(element, "ScheduleMode", 0));
    if (auto contact = attributeValue(element, "Contact"))
        task->setContact(*contact);
    // Written as a date and time; a date alone is read too.
    if (auto text = attributeValue(element, "CreateDate")) {
        auto date = xmlDateTimeToDateTime(*text);
        task->setCreateDate(date ? date : xmlDateToDateTime(*text));
    }
    if (auto text = attributeValue(element, "Deadline"))
        task->setDeadline(xmlDateTimeToDateTime(*text));
    if (attributeValue(element, "ConstraintType")) {
        int type = intValueForAttributeValue(element, "ConstraintType", 0);
        // Types 0 to 7 are accepted, and the date is read from 2 up, the same limit writeTimeInfo
        // uses. Type 4 sets type and date, type 1 sets the type and ignores a date, and type 9
        // changes nothing.
        if (type >= 0 && type <= 7) {
            task->setConstraintType(type);
            if (type >= 2)
                task->setConstraintDate(xmlDateTimeToDateTime(attributeValue(element, "ConstraintDate").value_or("")));
        }
    }
    // Only a task with colours of its own is given a custom style.
    const auto fillColor = colorFromString(attributeValue(element, "FillColor").value_or(""));
    const auto borderColor = colorFromString(attributeValue(element, "BorderColor").value_or(""));
    if (fillColor || borderColor)
        if (auto style = branch.style()) {
            if (fillColor)
                style->setTaskStandardFillColor(fillColor);
            if (borderColor)
                style->setTaskStandardBorderColor(borderColor);
        }
    auto predecessors = findChild(element, "Predecessors");
    if (predecessors && !predecessors.childElements().empty())
        if (QXDocumentNode* document = branch.documentNode()) {
            // Only the attributes are kept, as the predecessor's branch may not have been read
            // yet. readLinks resolves them.
            std::vector<PendingLink> links;
            for (const auto& link : predecessors.childElements()) {
                auto& read = links.emplace_back();
                read.predecessor = attributeValue(link, "Predecessor");
                read.type = intValueForAttributeValue(link, "Type", 1);
                // Left unset when missing, so that readLinks can tell a file that states format 3
                // from one that states none, and leave the relation's own format alone in the
                // second case.
                if (attributeValue(link, "LagFormat"))
                    read.lagFormat = intValueForAttributeValue(link, "LagFormat", 3);
                read.lag = attributeValue(link, "LinkLag");
                if (read.lag)
                    read.lagNumber = intValueForAttributeValue(link, "LinkLag", 0);
            }
            // The links are gathered outside the lock, which covers just the shared map. Entries
            // are keyed by the document's address, which keeps the links of several documents
            // apart, and they hold on to their tasks until readLinks collects them, so it has to
            // run for each document read.
            std::lock_guard lock(m_mutex);
            m_pending[document].emplace_back(task, std::move(links));
        }
    return true;
}

void QXIntermediateProjectModelPart::readLinks(
    QXDocumentNode& document, const std::map<std::string, std::shared_ptr<QXBranchNode>>& branchesById) {
    PendingLinks pending;
    {
        // Takes the document's links out of the map and frees the lock before the long part. A
        // second call for the same document finds nothing and makes no links.
        std::lock_guard lock(m_mutex);
        if (auto found = m_pending.find(&document); found != m_pending.end()) {
            pending = std::move(found->second);
            m_pending.erase(found);
        }
    }
    // Successor → predecessors of the links made here, to refuse a link that would close a cycle.
    std::map<QXTaskNode*, std::vector<QXTaskNode*>> links;
    // Judged over all the links the file asks for, including ones dropped further down, so it can
    // name too many candidates but does not miss one.
    const CycleCandidates candidates(pending, branchesById);
    for (const auto& [task, taskLinks] : pending) {
        for (const auto& link : taskLinks) {
            const auto& identifier = link.predecessor;
            if (!identifier)
                continue;
            auto found = branchesById.find(*identifier);
            auto predecessor = found == branchesById.end() ? nullptr : taskOf(*found->second);
            if (!predecessor) {
                warn(document, "Link dropped: the predecessor " + *identifier + " of \"" +
                                   static_cast<QXBranchNode*>(task->parentNode())->title() +
                                   "\" is not a task of the file.");
                continue;
            }
            // The component test is cheap and comes first. The walk sees just the links accepted
            // so far, so the earlier of two conflicting links stands: given "A after B" and then
            // "B after A", the first is made and the second dropped.
            if (candidates.mayCloseCycle(predecessor.get(), task.get()) &&
                reaches(predecessor.get(), task.get(), links)) {
                warn(document, "Link dropped: a link from \"" + found->second->title() + "\" to \"" +
                                   static_cast<QXBranchNode*>(task->parentNode())->title() + "\" would close a cycle.");
                continue;
            }
            platform::Error error;
            auto relation = task->addPredecessorTask(predecessor, link.type, &error);
            if (!relation) {
                warn(document, "Link dropped: " + error.failureReason);
                continue;
            }
            // Recorded only once the relation exists, so a refused link does not make a later one
            // look like a cycle.
            links[task.get()].push_back(predecessor.get());
            // Without LagFormat the lag is read as under format 3, as an XML duration, and the
            // relation's format is not touched.
            int32_t format = 3;
            if (link.lagFormat) {
                format = *link.lagFormat;
                relation->setDurationFormat(format);
            }
            if (const auto& lag = link.lag) {
                // Format 19 with "50" stores 50, and format 3 with "PT8H" stores 28800 seconds. A
                // duration that cannot be read leaves the relation's lag as it was.
                if (isPercentFormat(format))
                    relation->setDuration(link.lagNumber);
                else if (auto seconds = xmlTimeSpanToSeconds(*lag))
                    relation->setDuration(*seconds);
            }
        }
    }
}

// The project is itself a calendar: the direct "Calendar" child fills its own days, and those
// under "Calendars" fill the ones of resources. The result of readCalendarData is not used, so a
// calendar with an incomplete entry keeps the days read before it.
void QXIntermediateProjectModelPart::readProject(QXDocumentNode& document, const platform::XMLElement& element) {
    auto project = document.project();
    if (!project)
        return;
    if (auto calendar = findChild(element, "Calendar"))
        if (auto weekDays = findChild(calendar, "WeekDays"))
            readCalendarData(*project, weekDays, &document);
    // A further calendar named after a work resource is that resource's own calendar.
    if (auto calendars = findChild(element, "Calendars"))
        for (const auto& calendar : calendars.childElements()) {
            auto name = attributeValue(calendar, "Name");
            auto weekDays = findChild(calendar, "WeekDays");
            if (calendar.localName() != "Calendar" || !name || name->empty() || !weekDays)
                continue;
            // The resources must already be in the document. The search ends at the first work
            // resource of the name, and a calendar that matches none is ignored.
            for (const auto& resource : document.taskResources())
                if (resource->type() == QXTaskResourceNode::WorkType && resource->name() == name) {
                    if (auto own = project->taskCalendarForResource(resource, true))
                        readCalendarData(*own, weekDays, &document);
                    break;
                }
        }
    // The default of -1 doubles as the mark for a missing attribute, so a file that really says -1
    // is treated as saying nothing. The same goes for -100 further down.
    if (int64_t value = integerValueForAttributeValue(element, "WorkingTimePerDay", -1); value != -1)
        project->setWorkingTimePerDay(value);
    if (int64_t value = integerValueForAttributeValue(element, "WorkingTimePerWeek", -1); value != -1)
        project->setWorkingTimePerWeek(value);
    if (int64_t value = integerValueForAttributeValue(element, "WorkingDaysPerMonth", -1); value != -1)
        project->setWorkingDaysPerMonth(value);
    if (int value = intValueForAttributeValue(element, "WeekStartDay", -100); value != -100)
        project->setWeekStartDay(value);
    if (auto time = xmlTimeToDateTime(attributeValue(element, "DefaultStartTime").value_or("")))
        project->setDefaultStartTime(*time);
    if (auto time = xmlTimeToDateTime(attributeValue(element, "DefaultFinishTime").value_or("")))
        project->setDefaultFinishTime(*time);
    // The date given also sets the direction of scheduling. With both present the finish date
    // decides, being read last; writeProject writes just one of them.
    if (auto date = xmlDateTimeToDateTime(attributeValue(element, "StartDate").value_or(""))) {
        project->setScheduleFromStart(true);
        project->setProjectStartDate(*date);
    }
    if (auto date = xmlDateTimeToDateTime(attributeValue(element, "FinishDate").value_or(""))) {
        project->setScheduleFromStart(false);
        project->setProjectFinishDate(*date);
    }
    if (int value = intValueForAttributeValue(element, "DefaultDurationFormat", -1); value != -1)
        project->setDefaultDurationFormat(value);
    auto style = document.style();
    if (!style)
        return;
    if (auto symbol = attributeValue(element, "CurrencySymbol"))
        style->setDocumentCurrencySymbols(*symbol);
    if (int value = intValueForAttributeValue(element, "CurrencySymbolMode", -100); value != -100)
        style->setDocumentCurrencyMode(value);
    if (attributeValue(element, "CurrencyDecimals"))
        style->setDocumentCurrencyDecimals(integerValueForAttributeValue(element, "CurrencyDecimals", 0));
}

// Merges the entries into the calendar and returns false when it stopped at an incomplete one.
// Week days go into the calendar as they are read, while exceptions gather in a copy of the
// present ones and are set together at the end. A stop undoes neither, so the entries before it
// stay.
bool QXIntermediateProjectModelPart::readCalendarData(QXCalendarNode& calendar, const platform::XMLElement& weekDays,
                                                      QXDocumentNode* warnings) {
    auto exceptions = calendar.days();
    bool complete = true;
    for (const auto& entry : weekDays.childElements()) {
        int type = intValueForAttributeValue(entry, "DayType", -100);
        int working = intValueForAttributeValue(entry, "DayWorking", -100);
        if (type == -100 || working == -100) {
            complete = false;
            break;
        }
        std::vector<std::shared_ptr<QXWorkingTimeNode>> times;
        // A day off may lack "WorkingTimes". Whether a day is worked reaches its node only through
        // this list, which stays empty for a day off.
        if (working != 0) {
            auto read = readWorkingTimes(entry);
            if (!read) {
                complete = false;
                break;
            }
            times = std::move(*read);
        }
        // 0 to 6 are days of the week. Any other number, such as the -1 of writeCalendar, is taken
        // as a dated exception.
        if (type >= 0 && type <= 6) {
            auto day = std::make_shared<QXWeekDayNode>(type);
            day->setWorkingTimes(times);
            calendar.setDefaultDay(day);
            continue;
        }
        auto period = findChild(entry, "TimePeriod");
        auto fromText = period ? attributeValue(period, "FromDate") : std::nullopt;
        auto toText = period ? attributeValue(period, "ToDate") : std::nullopt;
        auto from = fromText && !fromText->empty() ? xmlDateToDateTime(*fromText) : std::nullopt;
        auto to = toText && !toText->empty() ? xmlDateToDateTime(*toText) : std::nullopt;
        if (!from || !to) {
            complete = false;
            break;
        }
        // Each day of the period is an exception with the period's working status and hours.
        int64_t days = std::max<int64_t>(0, (to->baseSeconds() - from->baseSeconds()) / 86400);
        // The variable counts the steps after the first day. From the 1st to the 3rd it is 2 and
        // the loop makes three days; a period that ends before it starts is raised to 0 and makes
        // one. Hence the cap of MaximumPeriodDays - 1, which allows MaximumPeriodDays days.
        if (days >= MaximumPeriodDays) {
            days = MaximumPeriodDays - 1;
            if (warnings)
                warn(*warnings, "Calendar exceptions from " + dateToXMLDate(*from) + " were cut after " +
                                    std::to_string(MaximumPeriodDays) + " days.");
        }
        for (int64_t i = 0; i <= days; ++i) {
            auto date = HSDateTime::dateTimeWithBaseSeconds(from->baseSeconds() + i * 86400);
            if (!date)
                break;
            // The 0 does not stand for a week day here: the date says what the exception is for,
            // and writeCalendar writes -1 for it.
            auto day = std::make_shared<QXWeekDayNode>(0);
            day->setDate(HSDateTime::withYearsMonthDay(date->year(), date->month(), date->day()));
            day->setWorkingTimes(copies(times));
            // The key is the date as text, so a later entry for the same day replaces an earlier
            // one, or one the calendar already had.
            exceptions[dateToXMLDate(*date)] = day;
        }
    }
    calendar.setDays(exceptions);
    return complete;
}

// --- Writing ---

void QXIntermediateProjectModelPart::writeTimeInfo(QXBranchNode& branch, platform::XMLElement& branchElement,
                                                   const std::map<const QXBranchNode*, std::string>& numbers) {
    // Start and End are not written here. A "TimeInfo" already on the element is added to, and it
    // needs one of the two dates for readTask to take the task in. The numbers map gives the text
    // by which links name a branch.
    auto task = taskOf(branch);
    if (!task)
        return;
    auto timeInfo = findChild(branchElement, "TimeInfo");
    if (!timeInfo)
        timeInfo = QXPlexmoraExporter::XMLNode("TimeInfo", &branchElement);
    if (task->hidden())
        timeInfo.setAttribute("Hidden", "1");
    auto element = QXPlexmoraExporter::XMLNode("Task", &timeInfo);
    setIntValueForAttribute(element, task->durationFormat(), "DurationFormat");
    element.setAttribute("Duration", durationText(task->duration()));
    if (task->contact() && !task->contact()->empty())
        element.setAttribute("Contact", *task->contact());
    if (task->createDate())
        element.setAttribute("CreateDate", dateTimeToXMLDateTime(*task->createDate()));
    // Milestone, the work figures, ActualCost, RemainingCost and TotalSlack go out only; readTask
    // does not take them back.
    element.setAttribute("Milestone", task->isMilestone() ? "1" : "0");
    if (task->deadline() && task->deadline()->baseSeconds() != 0)
        element.setAttribute("Deadline", dateTimeToXMLDateTime(*task->deadline()));
    setIntValueForAttribute(element, task->constraintType(), "ConstraintType");
    if (task->constraintType() >= 2 && task->constraintDate())
        element.setAttribute("ConstraintDate", dateTimeToXMLDateTime(*task->constraintDate()));
    element.setAttribute("Work", durationText(task->work()));
    element.setAttribute("ActualWork", durationText(task->actualWork()));
    element.setAttribute("RemainingWork", durationText(task->remainingWork()));
    element.setAttribute("Cost", decimalText(task->cost()));
    element.setAttribute("ActualCost", decimalText(task->actualCost()));
    element.setAttribute("RemainingCost", decimalText(task->remainingCost()));
    element.setAttribute("EffortDriven", task->effortDriven() ? "1" : "0");
    setIntValueForAttribute(element, task->schedulingMode() > 2 ? 0 : task->schedulingMode(), "ScheduleMode");
    element.setAttribute("TotalSlack", durationText(task->totalSlack()));
    if (auto style = branch.style()) {
        setColorUnlessDefault(element, "FillColor",
                              style->colorValueForAttributeDefaults("task.standard.fillcolor1", DefaultTaskFillColor),
                              DefaultTaskFillColor);
        setColorUnlessDefault(
            element, "BorderColor",
            style->colorValueForAttributeDefaults("task.standard.border.color", DefaultTaskBorderColor),
            DefaultTaskBorderColor);
    }
    if (!task->active())
        element.setAttribute("Active", "0");
    if (task->manual())
        element.setAttribute("Manual", "1");
    if (task->relations().empty())
        return;
    auto predecessors = QXPlexmoraExporter::XMLNode("Predecessors", &element);
    for (const auto& relation : task->relations()) {
        auto predecessor = relation->predecessorTask();
        // A predecessor whose branch is not in the numbers map has no identifier to write, so its
        // link is left out. If that happens to all of them the container stays empty, which
        // readTask passes over.
        auto* owner = predecessor ? dynamic_cast<QXBranchNode*>(predecessor->parentNode()) : nullptr;
        auto number = owner ? numbers.find(owner) : numbers.end();
        if (number == numbers.end())
            continue;
        auto link = QXPlexmoraExporter::XMLNode("TaskRelation", &predecessors);
        link.setAttribute("Predecessor", number->second);
        setIntValueForAttribute(link, relation->linkType(), "Type");
        setIntValueForAttribute(link, relation->durationFormat(), "LagFormat");
        link.setAttribute("LinkLag", isPercentFormat(relation->durationFormat())
                                         ? std::to_string(static_cast<int>(relation->duration()))
                                         : timeSpanToXMLDuration(relation->duration()));
    }
}

// The text of each element is the resource's name, and that is what readAssignments matches on;
// the unique identifiers serve only for the lookups here and are not written.
void QXIntermediateProjectModelPart::writeAssignments(QXBranchNode& branch, platform::XMLElement& branchElement) {
    if (branch.taskResourceReferences().empty())
        return;
    auto* document = branch.documentNode();
    auto task = taskOf(branch);
    auto container = QXPlexmoraExporter::XMLNode("Resources", &branchElement);
    for (const auto& reference : branch.taskResourceReferences()) {
        auto element = QXPlexmoraExporter::XMLNode("Resource", &container);
        std::shared_ptr<QXTaskResourceNode> resource;
        if (document)
            for (const auto& candidate : document->taskResources())
                if (branch.taskResourceForUID(candidate->uniqueId()) == reference) {
                    resource = candidate;
                    break;
                }
        if (!resource)
            continue;
        element.setStringValue(resource->name().value_or(std::string()));
        auto assignment = task ? task->resourceAssignmentForResource(resource->uniqueId()) : nullptr;
        if (!assignment)
            continue;
        setIntValueForAttribute(element, resource->type(), "Type");
        element.setAttribute("Work", durationText(assignment->work()));
        element.setAttribute("ActualWork", durationText(assignment->actualWork()));
        element.setAttribute("RemainingWork", durationText(assignment->remainingWork()));
        element.setAttribute("Units", decimalText(assignment->units()));
        element.setAttribute("Cost", decimalText(assignment->cost()));
        element.setAttribute("ActualCost", decimalText(assignment->actualCost()));
        element.setAttribute("RemainingCost", decimalText(assignment->remainingCost()));
    }
}

void QXIntermediateProjectModelPart::writeTaskResources(QXDocumentNode& document, platform::XMLElement& root) {
    if (document.taskResources().empty())
        return;
    auto container = QXPlexmoraExporter::XMLNode("TaskResources", &root);
    for (const auto& resource : document.taskResources()) {
        auto element = QXPlexmoraExporter::XMLNode("Resource", &container);
        if (resource->name() && !resource->name()->empty())
            element.setAttribute("Name", *resource->name());
        setIntValueForAttribute(element, resource->type(), "Type");
        if (resource->type() == QXTaskResourceNode::WorkType && resource->address() && !resource->address()->empty())
            element.setAttribute("Email", *resource->address());
        // Rounded to four decimals: 33.333333 times 10000 rounds to 333333, which is written as
        // "33.3333".
        element.setAttribute("StandardRate", decimalText(std::round(resource->standardRate() * 10000) / 10000));
        setIntegerValueForAttribute(element, resource->standardRateFormat(), "StandardRateFormat");
        if (resource->type() == QXTaskResourceNode::MaterialType && resource->materialLabel() &&
            !resource->materialLabel()->empty())
            element.setAttribute("MaterialLabel", *resource->materialLabel());
    }
}

void QXIntermediateProjectModelPart::writeProject(QXDocumentNode& document, platform::XMLElement& root) {
    auto project = document.project();
    if (!project)
        return;
    auto element = QXPlexmoraExporter::XMLNode("Project", &root);
    // The project's own calendar stands directly under "Project" and the others under "Calendars",
    // the two places where readProject looks.
    writeCalendar(*project, element);
    if (!project->calendars().empty()) {
        auto calendars = QXPlexmoraExporter::XMLNode("Calendars", &element);
        for (const auto& calendar : project->calendars())
            writeCalendar(*calendar, calendars);
    }
    setIntegerValueForAttribute(element, project->workingTimePerDay(), "WorkingTimePerDay");
    setIntegerValueForAttribute(element, project->workingTimePerWeek(), "WorkingTimePerWeek");
    setIntegerValueForAttribute(element, project->workingDaysPerMonth(), "WorkingDaysPerMonth");
    setIntValueForAttribute(element, project->weekStartDay(), "WeekStartDay");
    element.setAttribute("DefaultStartTime", timeToXMLTime(project->defaultStartTime()));
    element.setAttribute("DefaultFinishTime", timeToXMLTime(project->defaultFinishTime()));
    // Only the date that drives the schedule goes out, because readProject takes the direction
    // from which of the two is present.
    if (project->scheduleFromStart())
        element.setAttribute("StartDate", dateTimeToXMLDateTime(project->projectStartDate()));
    else
        element.setAttribute("FinishDate", dateTimeToXMLDateTime(project->projectFinishDate()));
    setIntValueForAttribute(element, project->defaultDurationFormat(), "DefaultDurationFormat");
    if (auto style = document.style()) {
        if (auto symbol = style->documentCurrencySymbols(); symbol && !symbol->empty())
            element.setAttribute("CurrencySymbol", *symbol);
        setIntValueForAttribute(element, style->documentCurrencyMode(), "CurrencySymbolMode");
        setIntegerValueForAttribute(element, style->documentCurrencyDecimals(), "CurrencyDecimals");
    }
}

void QXIntermediateProjectModelPart::writeCalendar(const QXCalendarNode& calendar, platform::XMLElement& parent) {
    auto element = QXPlexmoraExporter::XMLNode("Calendar", &parent);
    element.setAttribute("BaseCalendar", "1");
    if (calendar.resource())
        element.setAttribute("Name", calendar.name());
    platform::XMLElement weekDays;
    // Makes "WeekDays" at the first entry and hands the same element back afterwards, so a
    // calendar with no days gets none and readProject skips it.
    auto container = [&]() -> platform::XMLElement& {
        if (!weekDays)
            weekDays = QXPlexmoraExporter::XMLNode("WeekDays", &element);
        return weekDays;
    };
    // Goes by type so that the entries come out from 0 to 6 whatever the stored order, with the
    // first day of a type standing for it.
    for (int32_t type = 0; type <= 6; ++type)
        for (const auto& day : calendar.defaultDays())
            if (day->dayType() == type) {
                auto entry = QXPlexmoraExporter::XMLNode("WeekDay", &container());
                setIntValueForAttribute(entry, type, "DayType");
                writeDay(*day, entry);
                break;
            }
    // The days in date order; a period runs while the days follow each other with the same hours.
    const auto& days = calendar.days();
    // The header has no step because the inner loop moves the iterator: it takes in the days that
    // join the run and stops on the one that starts the next.
    for (auto it = days.begin(); it != days.end();) {
        auto first = it->second;
        auto last = first;
        for (++it; it != days.end(); ++it) {
            const auto& next = it->second;
            // The date is compared with the last day of the run, the hours with its first. Days
            // off on the 24th, 25th and 26th make one entry; were the 26th a working day there
            // would be two.
            if (!next->date() || !last->date() || next->date()->baseSeconds() - last->date()->baseSeconds() != 86400 ||
                next->isWorkingDay() != first->isWorkingDay() || !sameHours(*next, *first))
                break;
            last = next;
        }
        // An undated day ends its run at once and is dropped, having no period to be written
        // under.
        if (!first->date())
            continue;
        auto entry = QXPlexmoraExporter::XMLNode("WeekDays", &container());
        // -1 lies outside 0 to 6, which sends readCalendarData to the "TimePeriod", and it differs
        // from the -100 used there for a missing type.
        entry.setAttribute("DayType", "-1");
        auto period = QXPlexmoraExporter::XMLNode("TimePeriod", &entry);
        period.setAttribute("FromDate", dateTimeToXMLDateTime(*first->date()));
        period.setAttribute("ToDate", dateTimeToXMLDateTime(*last->date()));
        writeDay(*first, entry);
    }
}
